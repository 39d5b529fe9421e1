/*
 * Turns a picture into splash bytes with a live preview, and shows what an existing splash file
 * holds. ReadPicture delivers the picture; the import dialog converts it to bytes_ at the start
 * and on each change of a choice, and both write buttons end in WriteTo, which accepts the dialog
 * only once the file is written. The preview dialog reads its file once and only shows it. Both
 * dialogs draw through ShowScreen, so a splash looks the same before writing and after.
 */
#include "gui/SplashDialogs.h"

#include <cstring>
#include <utility>

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Messages.h"
#include "app/SplashReport.h"
#include "common/Paths.h"
#include "gui/DialogUnits.h"
#include "gui/Prompts.h"
#include "splash/PictureFile.h"

namespace tarvelin {

namespace {

constexpr const char* kSplashFileFilter = "Splash File (*.raw)";

// A 240 x 160 screen in a thin frame, pixel for pixel.
QLabel* AddScreen(QWidget* parent) {
    auto* screen = new QLabel(parent);
    screen->setObjectName("screen");
    screen->setFrameStyle(QFrame::Box | QFrame::Plain);
    screen->setLineWidth(1);
    screen->setAlignment(Qt::AlignCenter);
    // The frame takes 1 pixel on each side: 240 + 2 by 160 + 2 makes 242 x 162 and leaves the
    // picture uncovered.
    screen->setFixedSize(kSplashWidth + 2, kSplashHeight + 2);
    return screen;
}

void ShowScreen(QLabel* screen, std::span<const uint8_t> raw) {
    screen->setPixmap(QPixmap::fromImage(ImageFromRgba(RenderSplash(raw))));
}

QLabel* AddText(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Paths and file texts go in here; plain text keeps a < or & in them from being read as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // At least the screen's width, so that a long path wraps below it instead of widening the dialog;
    // a wider dialog gives it more.
    label->setMinimumWidth(kSplashWidth + 2);
    return label;
}

// The screen centred at its size, the texts and choices below it, the buttons at the bottom. The
// dialog may be made larger; it is never smaller than its contents.
QVBoxLayout* DialogLayout(QDialog& dialog, QLabel* screen) {
    auto* layout = new QVBoxLayout(&dialog);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(screen, 0, Qt::AlignHCenter);
    return layout;
}

void SetUpDialog(QDialog& dialog, const QString& title) {
    // CustomizeWindowHint switches off the platform's default buttons, so the title bar has just
    // what is named here: the title and the close button.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setWindowTitle(title);
    dialog.setWindowIcon(ProgramIcon());
    dialog.setFont(DialogFont());
    dialog.setModal(true);
}

}  // namespace

QImage ImageFromRgba(const RgbaImage& image) {
    // An invalid image gives a null QImage, which ShowScreen turns into an empty pixmap.
    if (!image.IsValid()) return {};
    QImage result(image.width, image.height, QImage::Format_RGBA8888);
    const std::size_t rowBytes = std::size_t(image.width) * 4;
    // Row by row, as QImage lays out its own scan lines while the source rows follow each other
    // without gaps: with a width of 240 a row is 960 bytes and row 2 starts at byte 1920. The copy
    // owns its pixels and does not depend on image afterwards.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(result.scanLine(y), image.pixels.data() + rowBytes * y, rowBytes);
    return result;
}

// picture and fileSize are set only on success, error only on failure, so the caller's values
// survive the other case.
bool ReadPicture(const QString& path, RgbaImage& picture, QString& error, QSize* fileSize) {
    // The core's reader, so that the window takes and refuses the very files the command line does.
    PictureRead read = ReadPictureFile(path.toStdString());
    if (!read.ok()) {
        // Both values go in with one arg call, so a %2 inside the path is not taken for the place
        // of the reason.
        error = QStringLiteral("Unable To Read Picture\n%1\n(%2)")
                    .arg(path, QString::fromStdString(PictureRefusalText(read.refusal)));
        return false;
    }
    picture = std::move(read.image);
    // The width and height are still valid after the move above, which took the image alone.
    if (fileSize) *fileSize = QSize(read.width, read.height);
    return true;
}

// --- import ------------------------------------------------------------------------------------

SplashImportDialog::SplashImportDialog(RgbaImage picture, const QString& target, Prompts& prompts, QWidget* parent,
                                       QSize fileSize)
    : QDialog(parent), picture_(std::move(picture)), target_(target), prompts_(prompts) {
    // Without a valid fileSize the text below names the picture's own size.
    if (!fileSize.isValid()) fileSize = QSize(picture_.width, picture_.height);
    SetUpDialog(*this, QStringLiteral("Splash Screen From Picture"));

    screen_ = AddScreen(this);
    // Measured on picture_, which is what gets converted, not on fileSize, which is only shown.
    const bool exact = picture_.width == kSplashWidth && picture_.height == kSplashHeight;
    QLabel* size = AddText(
        "pictureSize",
        exact ? QStringLiteral("240 x 160 pixels: taken pixel for pixel")
              : QStringLiteral("%1 x %2 pixels, scaled to 240 x 160").arg(fileSize.width()).arg(fileSize.height()),
        this);

    scaling_ = new QComboBox(this);
    scaling_->setObjectName("scaling");
    // Each item carries its enum value as data, which Convert reads, so the order of the items is
    // free.
    scaling_->addItem(QStringLiteral("Fit With Borders"), int(SplashScaling::Fit));
    scaling_->addItem(QStringLiteral("Fill And Crop"), int(SplashScaling::Fill));
    scaling_->addItem(QStringLiteral("Stretch"), int(SplashScaling::Stretch));
    scaling_->setToolTip(
        QStringLiteral("Fit: the whole picture on black borders; Fill: covers the screen, cropped; Stretch: "
                       "to 240 x 160 whatever its shape"));
    // A picture of the screen's size is never scaled.
    scaling_->setEnabled(!exact);
    dither_ = new QComboBox(this);
    dither_->setObjectName("dither");
    dither_->addItem(QStringLiteral("None"), int(SplashDither::None));
    dither_->addItem(QStringLiteral("Ordered"), int(SplashDither::Ordered));
    dither_->addItem(QStringLiteral("Floyd-Steinberg"), int(SplashDither::FloydSteinberg));
    dither_->setToolTip(
        QStringLiteral("Dithering smooths gradients, which the GBA's 32 levels a colour show as bands"));

    auto* choices = new QFormLayout;
    choices->addRow(QStringLiteral("Scaling:"), scaling_);
    choices->addRow(QStringLiteral("Dithering:"), dither_);

    QLabel* where =
        AddText("target", target_.isEmpty() ? QString() : QStringLiteral("Write puts it into %1").arg(target_), this);

    auto* write = new QPushButton(QStringLiteral("Write"), this);
    write->setObjectName("write");
    write->setToolTip(QStringLiteral("Write the splash file at the Splash File path"));
    write->setEnabled(!target_.isEmpty());
    write->setDefault(true);
    auto* writeAs = new QPushButton(QStringLiteral("Write As..."), this);
    writeAs->setObjectName("writeAs");
    writeAs->setToolTip(QStringLiteral("Write the splash file elsewhere and use it"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName("cancel");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(write);
    buttons->addWidget(writeAs);
    buttons->addWidget(cancel);

    QVBoxLayout* layout = DialogLayout(*this, screen_);
    layout->addWidget(size);
    layout->addLayout(choices);
    layout->addWidget(where);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // Run once by hand, so that bytes_ and the screen are filled before Write can be clicked. The
    // signals are connected after it: adding the first item to a combo box changes its index, and
    // would convert too early.
    Convert();
    connect(scaling_, &QComboBox::currentIndexChanged, this, &SplashImportDialog::Convert);
    connect(dither_, &QComboBox::currentIndexChanged, this, &SplashImportDialog::Convert);
    connect(write, &QPushButton::clicked, this, &SplashImportDialog::OnWrite);
    connect(writeAs, &QPushButton::clicked, this, &SplashImportDialog::OnWriteAs);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Starts from picture_ each time, not from the last bytes_, so trying several choices loses
// nothing.
void SplashImportDialog::Convert() {
    // What the screen shows is rendered from the very bytes that a write puts into the file.
    bytes_ = SplashFromRgba(picture_, static_cast<SplashScaling>(scaling_->currentData().toInt()),
                            static_cast<SplashDither>(dither_->currentData().toInt()));
    ShowScreen(screen_, bytes_);
}

void SplashImportDialog::OnWrite() {
    if (target_.isEmpty()) return;
    // A splash file may have been made by hand; it is replaced only when the user says so.
    if (QFileInfo::exists(target_) &&
        prompts_.Message(this, QStringLiteral("Replace The Splash File?\n%1").arg(target_), windowTitle(),
                         MessageStyle::OkCancelQuestion) != Answer::Ok)
        return;
    WriteTo(target_);
}

void SplashImportDialog::OnWriteAs() {
    const QString chosen = prompts_.ChooseSaveFile(this, QString::fromLatin1(kSplashFileFilter), target_);
    if (chosen.isEmpty()) return;
    // The file becomes the splashfile path, which holds no more than this; a longer one would be cut
    // and name another file.
    if (chosen.toStdString().size() > kPathMax) {
        // The length tested is in UTF-8 bytes, not characters: an é counts as 2. The dialog stays
        // open for another choice.
        prompts_.Message(this, QStringLiteral("Path Too Long For The Splash File\n%1").arg(chosen),
                         QStringLiteral("Error!"), MessageStyle::OkExclamation);
        return;
    }
    WriteTo(chosen);
}

bool SplashImportDialog::WriteTo(const QString& path) {
    // On failure the dialog stays open with bytes_ unchanged, so another place can be tried.
    if (!WriteSplashFile(path.toStdString(), bytes_)) {
        prompts_.Message(this, QStringLiteral("Unable To Write Splash File\n%1").arg(path), QStringLiteral("Error!"),
                         MessageStyle::OkExclamation);
        return false;
    }
    // Set before accept, which ends the dialog, so a caller that sees it accepted finds the path
    // here.
    written_ = path;
    accept();
    return true;
}

// --- preview -------------------------------------------------------------------------------------

SplashPreviewDialog::SplashPreviewDialog(const std::string& path, QWidget* parent) : QDialog(parent) {
    SetUpDialog(*this, QStringLiteral("Splash Screen"));
    const SplashFile splash = ReadSplashFile(path);

    QLabel* screen = AddScreen(this);
    // Drawn even when the file could not be opened; the note below then says so.
    ShowScreen(screen, splash.bytes);
    QLabel* file = AddText("path", QString::fromStdString(path), this);
    const QString note = splash.opened ? QString::fromStdString(SplashLengthNote(splash.length))
                                       : QStringLiteral("Unable To Read Splash File");
    QLabel* noteLabel = AddText("note", note, this);
    // An empty note is hidden, so the layout leaves no gap for it.
    noteLabel->setVisible(!note.isEmpty());

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName("close");
    close->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    QVBoxLayout* layout = DialogLayout(*this, screen);
    layout->addWidget(file);
    layout->addWidget(noteLabel);
    layout->addStretch(1);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace tarvelin
