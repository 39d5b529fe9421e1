// The splash file in the options dialog: a picture made into the file with the scaling and dithering
// chosen, written where the user says, and any splash file shown as the GBA shows it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui/GuiFixture.h"
#include "gui/OptionsDialog.h"
#include "gui/SplashDialogs.h"
#include "splash/Splash.h"

using namespace tarvelin;
using namespace tarvelin::testing;

namespace {

// The channel order is the order of the braces in Pixel{...} and of the bytes that Rgba appends.
// Alpha 0 is fully transparent.
struct Pixel {
    uint8_t r, g, b, a;
};

// A picture of width x height whose pixel (x, y) is colour(x, y), as the test builds it and as a file.
struct Picture {
    int width, height;
    std::function<Pixel(int, int)> colour;

    // Goes row by row from the top and appends four bytes per pixel, so the 3 x 2 picture gives 3
    // * 2 * 4 = 24 bytes. This is the form SplashFromRgba takes when a case works out the bytes it
    // expects.
    RgbaImage Rgba() const {
        RgbaImage image{width, height, {}};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Pixel p = colour(x, y);
                image.pixels.insert(image.pixels.end(), {p.r, p.g, p.b, p.a});
            }
        return image;
    }
    // Writes the same pixels through Qt. The format has to be passed because the tests save under
    // a name ending in .img, from which Qt could not pick one.
    void Save(const QString& path, const char* format) const {
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Pixel p = colour(x, y);
                image.setPixel(x, y, qRgba(p.r, p.g, p.b, p.a));
            }
        QVERIFY(image.save(path, format));
    }
};

// Quadrants of the screen: red, green, blue, and a transparent white that shows black.
Pixel Quadrant(int x, int y) {
    // The borders at x = 120 and y = 80 halve the 240 x 160 screen, so the picture needs no
    // scaling and its four colours need no dithering.
    if (y < 80) return x < 120 ? Pixel{255, 0, 0, 255} : Pixel{0, 255, 0, 255};
    return x < 120 ? Pixel{0, 0, 255, 255} : Pixel{255, 255, 255, 0};
}

// The splash file of Quadrant, written out word by word.
std::string QuadrantBytes() {
    // Each pixel is a 15-bit word with red in bits 0 to 4, green in 5 to 9 and blue in 10 to 14,
    // low byte first. Red 0x001f becomes the bytes 1f 00, blue 0x7c00 becomes 00 7c. The whole is
    // 240 * 160 * 2 = 76800 bytes, made without the splash code so that it can check that code.
    std::string bytes;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x) {
            const uint16_t word = y < 80 ? (x < 120 ? 0x001f : 0x03e0) : (x < 120 ? 0x7c00 : 0x0000);
            bytes.push_back(static_cast<char>(word & 0xff));
            bytes.push_back(static_cast<char>(word >> 8));
        }
    return bytes;
}

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// An options dialog over a fresh home directory, with scripted answers. The files are written
// before the dialog is built. Whatever a test writes afterwards, such as splash.raw, appears while
// the dialog already exists.
struct OptionsOnHome {
    OptionsOnHome() : state(AppState::ForProgramDir(home.Dir())) {
        home.WriteMainDatabase({});
        home.Write("kestrix.gba", std::string(64, '\0'));
        dialog = std::make_unique<OptionsDialog>(state, prompts);
    }
    // The name must be that of a button in the dialog, since findChild gives a null pointer for
    // any other. The click runs its handler to the end before it returns, so answers have to be
    // queued beforehand and results can be checked right after.
    void Click(const char* name) { dialog->findChild<QAbstractButton*>(name)->click(); }
    QString Path(const std::string& name) const { return QString::fromStdString(home.Path(name)); }

    // The order of these members matters: state is initialised from home, and dialog, which is
    // given state and prompts, comes last so that it is destroyed before them.
    GuiHome home;
    AppState state;
    ScriptedPrompts prompts;
    std::unique_ptr<OptionsDialog> dialog;
};

}  // namespace

class SplashDialogTest : public QObject {
    Q_OBJECT

private slots:
    void pictureBecomesTheSplashFile();
    void pictureThatCannotBeRead();
    void previewShowsAnySplashFile();
    void theTextsStandBelowTheScreenAndTheDialogsResize();
};

// Each case gets its own home and dialog, so no file, setting or queued answer carries over. The
// import is driven from inside the click: the chooser takes the queued name, then RunDialog calls
// onDialog, which sets the lists, checks the screen and presses the write button.
void SplashDialogTest::pictureBecomesTheSplashFile() {
    const Picture quadrants{240, 160, Quadrant};
    // Odd sizes and colours that are no exact level, so that scaling and dithering both show.
    const Picture small{3, 2, [](int x, int y) {
                            return Pixel{uint8_t(40 + 70 * x), uint8_t(200 - 50 * y), uint8_t(13 * (x + y)), 255};
                        }};
    struct Case {
        const char* name;
        const Picture* picture;
        const char* format;
        // As the cases pair them, scaling 0 is fit, 1 fill and 2 stretch, and dither 0 is none, 1
        // ordered and 2 Floyd-Steinberg. Reordering either list in the dialog breaks these
        // indexes.
        int scaling, dither;  // indexes of the two lists
        bool writeAs;         // else "Write", at the splash file's path
        bool splashThere;     // a splash file exists there already
        // Queued in every case, but taken only where a splash file is there to be replaced; the
        // other cases check that no message came.
        Answer replaceAnswer;
        std::string bytes;  // of the splash file, written out
        bool written;
    };
    // As long as a real splash file, but made of a byte that QuadrantBytes never contains, so an
    // untouched file cannot pass for a new one.
    const std::string oldSplash(76800, '\x11');
    const Case cases[] = {
        {"240 x 160 PNG, pixel for pixel", &quadrants, "PNG", 2, 0, false, false, Answer::Ok, QuadrantBytes(), true},
        {"3 x 2 BMP, fit", &small, "BMP", 0, 0, false, false, Answer::Ok,
         Text(SplashFromRgba(small.Rgba(), SplashScaling::Fit, SplashDither::None)), true},
        {"3 x 2 PNG, fill, Floyd-Steinberg", &small, "PNG", 1, 2, false, false, Answer::Ok,
         Text(SplashFromRgba(small.Rgba(), SplashScaling::Fill, SplashDither::FloydSteinberg)), true},
        {"3 x 2 PNG, stretch, ordered, elsewhere", &small, "PNG", 2, 1, true, false, Answer::Ok,
         Text(SplashFromRgba(small.Rgba(), SplashScaling::Stretch, SplashDither::Ordered)), true},
        {"replacing the splash file, answered OK", &quadrants, "PNG", 0, 0, false, true, Answer::Ok, QuadrantBytes(),
         true},
        {"replacing the splash file, answered Cancel", &quadrants, "PNG", 0, 0, false, true, Answer::Cancel,
         QuadrantBytes(), false},
    };
    for (const Case& c : cases) {
        OptionsOnHome t;
        // PNG and BMP go under the same name, whose ending tells nothing, so the import has to
        // recognise the format by the contents.
        c.picture->Save(t.Path("picture.img"), c.format);
        if (c.splashThere) t.home.Write("splash.raw", oldSplash);
        const QString target = t.Path(c.writeAs ? "elsewhere.raw" : "splash.raw");
        t.prompts.setNextFileName(t.Path("picture.img"));
        t.prompts.setNextSaveName(target);
        t.prompts.setNextAnswer(c.replaceAnswer);
        QString preview;
        t.prompts.onDialog = [&](QDialog& dialog) {
            // The lists are set before the screen is read, and no events are processed in between,
            // so the picture must be redrawn within the index change itself.
            dialog.findChild<QComboBox*>("scaling")->setCurrentIndex(c.scaling);
            dialog.findChild<QComboBox*>("dither")->setCurrentIndex(c.dither);
            // The screen shows what is written.
            const QImage shown = dialog.findChild<QLabel*>("screen")->pixmap().toImage();
            QCOMPARE(shown.size(), QSize(240, 160));
            const std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
            // QImage counts the pixel format in a comparison, and the image from a pixmap has
            // whatever format the platform uses, hence the conversion first.
            QCOMPARE(shown.convertToFormat(QImage::Format_RGBA8888), ImageFromRgba(RenderSplash(bytes)));
            // After an answer of Cancel the file must stay as it was. RunDialog returns once this
            // function ends, whether or not the click has closed the dialog.
            dialog.findChild<QPushButton*>(c.writeAs ? "writeAs" : "write")->click();
        };
        t.Click("importSplash");
        QCOMPARE(t.prompts.filesAsked.size(), std::size_t{1});
        QCOMPARE(t.prompts.filesAsked[0].filter, QString("Picture (*.png *.bmp *.jpg *.jpeg)"));
        const bool written = c.written;
        const std::string file = c.writeAs ? "elsewhere.raw" : "splash.raw";
        // Where nothing is written, the old splash must still be there byte for byte; the screen
        // nevertheless showed the new picture.
        QVERIFY2(t.home.Read(file) == (written ? c.bytes : oldSplash), c.name);
        if (c.writeAs) {
            QCOMPARE(t.prompts.savesAsked.size(), std::size_t{1});
            QCOMPARE(t.prompts.savesAsked[0].filter, QString("Splash File (*.raw)"));
            QCOMPARE(t.prompts.savesAsked[0].startPath, t.Path("splash.raw"));
        }
        // The question comes once and names the file to be replaced. Writing to a path where no
        // file stands asks nothing.
        if (c.splashThere) {
            QCOMPARE(t.prompts.messages.size(), std::size_t{1});
            QCOMPARE(t.prompts.messages[0].style, MessageStyle::OkCancelQuestion);
            QVERIFY(t.prompts.messages[0].text.contains(t.Path("splash.raw")));
        } else {
            QVERIFY2(t.prompts.messages.empty(), c.name);
        }
        // A splash written is the splash used: its path and the splash option, until "Cancel".
        QCOMPARE(t.state.settings.splashfile, written ? t.home.Path(file) : t.home.Path("splash.raw"));
        QCOMPARE(t.dialog->findChild<QLineEdit*>("splashfile")->text(),
                 QString::fromStdString(t.state.settings.splashfile));
        // The box starts unticked and only a completed write ticks it, so a refused replacement
        // leaves it off.
        QVERIFY2(t.dialog->findChild<QCheckBox*>("usesplash")->isChecked() == written, c.name);
        // The settings have already changed at this point, so Cancel has to put back both the old
        // path and the unticked option.
        t.Click("cancel");
        QCOMPARE(t.state.settings.splashfile, t.home.Path("splash.raw"));
        QCOMPARE(t.state.settings.usesplash, 0);
    }
}

// A BMP wider than the picture reader takes, as Qt writes one.
std::string WideBmp() {
    // One pixel over the limit of 8192, and a single row high to keep the file small.
    QImage image(8193, 1, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes.toStdString();
}

// Each refusal must come before the import dialog opens, with exactly one message and no splash
// file left behind.
void SplashDialogTest::pictureThatCannotBeRead() {
    struct Case {
        const char* name;
        std::string bytes;  // of the chosen file; "-" chooses none
        QString reason;
    };
    // The window reads pictures as the command line does, and refuses what it refuses.
    const Case cases[] = {
        {"not a picture", "just text", "unknown picture format"},
        {"missing", "-", "no such file"},
        {"wider than 8192 pixels", WideBmp(), "the picture is 8193 x 1 pixels, more than 8192 on a side"}};
    for (const Case& c : cases) {
        OptionsOnHome t;
        if (c.bytes != "-") t.home.Write("picture.png", c.bytes);
        // The chooser returns this path in every case. With "-" no file was written there, which
        // is what brings about "no such file".
        t.prompts.setNextFileName(t.Path("picture.png"));
        bool opened = false;
        t.prompts.onDialog = [&](QDialog&) { opened = true; };
        t.Click("importSplash");
        QVERIFY2(!opened, c.name);
        QCOMPARE(t.prompts.messages.size(), std::size_t{1});
        QCOMPARE(t.prompts.messages[0].caption, QString("Error!"));
        QCOMPARE(t.prompts.messages[0].text,
                 "Unable To Read Picture\n" + t.Path("picture.png") + "\n(" + c.reason + ")");
        QVERIFY(!t.home.Exists("splash.raw"));
    }
    // A cancelled chooser does nothing at all.
    OptionsOnHome t;
    // No file name is queued, so the chooser returns an empty string, which stands for a cancelled
    // one.
    t.Click("importSplash");
    QVERIFY(t.prompts.messages.empty());
}

void SplashDialogTest::previewShowsAnySplashFile() {
    struct Case {
        const char* name;
        std::string bytes;  // "-": no file
        // The colours expected at (0, 0), (1, 0) and (239, 159): the first two words of the file
        // and the last word of the screen.
        QRgb first, second, last;
        QString note;
    };
    const QRgb black = qRgb(0, 0, 0), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    std::string screen;
    // White is 0x7fff, stored as ff 7f, and 38400 of these words fill 240 x 160 pixels.
    for (int i = 0; i < 38400; ++i) screen += "\xff\x7f";
    // The strings with zero bytes are given their length, or they would end at the first zero. A
    // single byte 1f is half a word and shows black, not red. In the longest case one red word
    // pushes the white along by a pixel, making 76802 bytes, and the last pixel shown is still
    // white.
    const Case cases[] = {
        {"one screen", screen, white, white, white, ""},
        {"two pixels", std::string("\x1f\x00\x00\x7c", 4), red, blue, black,
         "The splash file is 4 bytes, not 76800: what it lacks of the screen shows black."},
        {"an odd byte", std::string("\x1f", 1), black, black, black,
         "The splash file is 1 bytes, not 76800: what it lacks of the screen shows black."},
        {"empty", "", black, black, black,
         "The splash file is 0 bytes, not 76800: what it lacks of the screen shows black."},
        {"longer than a screen", std::string("\x1f\x00", 2) + screen, red, white, white,
         "The splash file is 76802 bytes, not 76800: only its first 76800 bytes are shown, but the menu ROM takes "
         "it whole."},
        {"missing", "-", black, black, black, "Unable To Read Splash File"},
    };
    for (const Case& c : cases) {
        OptionsOnHome t;
        if (c.bytes != "-") t.home.Write("splash.raw", c.bytes);
        // The checks of the picture run only inside onDialog, so without this flag a preview that
        // never opened would pass.
        bool shown = false;
        t.prompts.onDialog = [&](QDialog& dialog) {
            shown = true;
            const QImage image = dialog.findChild<QLabel*>("screen")->pixmap().toImage();
            QCOMPARE(image.size(), QSize(240, 160));
            QVERIFY2(image.pixel(0, 0) == c.first, c.name);
            QVERIFY2(image.pixel(1, 0) == c.second, c.name);
            QVERIFY2(image.pixel(239, 159) == c.last, c.name);
            QCOMPARE(dialog.findChild<QLabel*>("path")->text(), t.Path("splash.raw"));
            auto* note = dialog.findChild<QLabel*>("note");
            QCOMPARE(note->text(), c.note);
            // RunDialog does not show the dialog here, so isVisible could not tell the cases
            // apart. isHidden asks whether the label itself was hidden.
            QVERIFY2(note->isHidden() == c.note.isEmpty(), c.name);
            dialog.findChild<QPushButton*>("close")->click();
        };
        t.Click("previewSplash");
        QVERIFY2(shown, c.name);
        // Looking changes nothing.
        QVERIFY(t.prompts.messages.empty());
        // Previewing a missing file must not create it.
        QCOMPARE(t.home.Exists("splash.raw"), c.bytes != "-");
    }
}

void SplashDialogTest::theTextsStandBelowTheScreenAndTheDialogsResize() {
    // 640 * 480 * 4 bytes, all 0x80. The dialogs are built directly here and really shown, because
    // geometry means little before a layout has run.
    RgbaImage picture{640, 480, std::vector<uint8_t>(640 * 480 * 4, 0x80)};
    ScriptedPrompts prompts;
    SplashImportDialog import(picture, "/tmp/a-rather-long-folder-name/another-one/splash.raw", prompts);
    SplashPreviewDialog preview("/tmp/a-rather-long-folder-name/another-one/missing-splash.raw");
    for (QDialog* dialog : {static_cast<QDialog*>(&import), static_cast<QDialog*>(&preview)}) {
        dialog->show();
        // Lets the layout settle before positions and heights are read.
        QCoreApplication::processEvents();
        // Equal minimum and maximum sizes would mean a dialog of fixed size.
        QVERIFY(dialog->minimumSize() != dialog->maximumSize());
        const QRect screen = dialog->findChild<QLabel*>("screen")->geometry();
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            // Hidden and empty labels are passed over, as they show no text that could cover the
            // screen or be cut off.
            if (label->objectName() == "screen" || !label->isVisible() || label->text().isEmpty()) continue;
            QVERIFY2(!label->geometry().intersects(screen), qPrintable(label->text()));
            // Each text has the height its wrapped lines take.
            const int needed =
                label->hasHeightForWidth() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            QVERIFY2(label->height() >= needed, qPrintable(label->text()));
        }
        // Larger, the screen stays pixel for pixel.
        dialog->resize(dialog->size() + QSize(200, 100));
        QCoreApplication::processEvents();
        // Two pixels more than the picture in each direction, and unchanged although the dialog
        // grew by 200 x 100.
        QCOMPARE(dialog->findChild<QLabel*>("screen")->size(), QSize(242, 162));
    }
    QCOMPARE(import.findChild<QLabel*>("pictureSize")->text(), QString("640 x 480 pixels, scaled to 240 x 160"));
    // A large JPEG comes decoded smaller: the text names the picture's own size.
    SplashImportDialog reduced(picture, "splash.raw", prompts, nullptr, QSize(5120, 3840));
    // The pixels passed are still 640 x 480, an eighth of this size each way; the text must follow
    // the size given as the last argument. Without that argument, as above, it names the size of
    // the pixels.
    QCOMPARE(reduced.findChild<QLabel*>("pictureSize")->text(), QString("5120 x 3840 pixels, scaled to 240 x 160"));
}

// Supplies a main function that creates the application object the widgets need and runs the
// private slots as tests. The moc file is included below because the class with Q_OBJECT is
// defined in a source file.
QTEST_MAIN(SplashDialogTest)
#include "SplashDialogTest.moc"
