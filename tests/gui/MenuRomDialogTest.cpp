// "Open Menu ROM…" from the list's context menu and from Ctrl+O: the dialog lists the ROMs of a menu
// ROM that Make Rom wrote, Verify reports it sound or names its fault and the ROMs whose files changed,
// Extract writes the ROMs into the folder chosen; a file that is no menu ROM gets a message.
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "gui/GuiFixture.h"
#include "gui/MenuRomDialog.h"

using namespace tarvelin;
using namespace tarvelin::testing;

// Each slot builds its own home and window, so the tests share no state and their order does not
// matter.
class MenuRomDialogTest : public QObject {
    Q_OBJECT

private slots:
    void listsTheRomsAndVerifies();
    void verifyNamesTheFaultAndChangedRoms();
    void extractWritesTheRomsIntoTheChosenFolder();
    void ctrlOAsksForTheFileAndAFileThatIsNoMenuRomGetsAMessage();
    void anEmptyListStillOffersToOpenAMenuRom();
    void theColumnsShowTheirWholeTexts();
};

namespace {

// One ellipsis character, not three dots. The text is both the menu choice handed to the prompts
// and the value compared with the menu entries shown, so it must equal the menu's text exactly.
const QString kOpen = QString::fromUtf8("Open Menu ROM\u2026");

// A window on the three standard ROMs, with the menu ROM that Make Rom wrote.
struct Built {
    // Declared before w, so that it is destroyed after the window that was built on it.
    GuiHome home;
    std::unique_ptr<WindowUnderTest> w;

    Built() {
        home.WriteStandardRoms();
        w = std::make_unique<WindowUnderTest>(home);
        w->Start();
        w->ClickAndWait("makeRom");
        // Drops what Make Rom reported, so that a test which counts messages counts only those of
        // its own steps.
        w->prompts.messages.clear();
    }
    // Opens the file from the list's context menu; body runs while the dialog is up.
    void Open(const std::string& name, const std::function<void(MenuRomDialog&)>& body) {
        w->prompts.setNextFileName(QString::fromStdString(home.Path(name)));
        // A failed QVERIFY inside the lambda leaves only the lambda. ran then stays false, as it
        // does when no dialog comes up at all, and the check at the end of Open reports either
        // case.
        bool ran = false;
        w->prompts.onDialog = [&](QDialog& dialog) {
            auto* menuRom = qobject_cast<MenuRomDialog*>(&dialog);
            QVERIFY(menuRom != nullptr);
            body(*menuRom);
            ran = true;
            dialog.reject();
        };
        // The choice and the handler must be in place before the signal below. Its slots run
        // within the emit, which stands in for a right click on the list.
        w->prompts.nextMenuChoice = kOpen;
        emit w->Find<QListView>("romList")->customContextMenuRequested(QPoint(1, 1));
        QVERIFY(ran);
    }
};

// Gives the texts of one column from top to bottom, top-level items only. An empty list gives an
// empty QStringList, so a comparison with the expected texts fails instead of crashing.
QStringList Column(QTreeWidget* list, int column) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
    return texts;
}

// name must be the object name of a QPushButton inside the dialog, because the result of findChild
// is used unchecked.
void Click(QDialog& dialog, const char* name) { dialog.findChild<QPushButton*>(name)->click(); }

}  // namespace

void MenuRomDialogTest::listsTheRomsAndVerifies() {
    Built b;
    b.Open("KestrixMenu.gba", [&](MenuRomDialog& dialog) {
        auto* list = dialog.findChild<QTreeWidget*>("roms");
        QCOMPARE(Column(list, 0), QStringList({"1", "2", "3"}));
        QCOMPARE(Column(list, 1), QStringList({"Alpha", "Beta", "Gamma"}));
        // 16400 bytes are the 16 bytes of an iNES header and 16384 bytes of ROM data.
        QCOMPARE(Column(list, 2), QStringList({"16400", "16400", "16400"}));
        QCOMPARE(Column(list, 5), QStringList({QString::fromStdString(CrcKeyText(b.home.alphaCrc)),
                                               QString::fromStdString(CrcKeyText(b.home.betaCrc)),
                                               QString::fromStdString(CrcKeyText(b.home.gammaCrc))}));
        const QString summary = dialog.findChild<QLabel*>("summary")->text();
        QVERIFY2(summary.contains("Emulator image: 1024 bytes (the ROMs found behind it)"), qPrintable(summary));
        QVERIFY(summary.contains("Splash: no"));
        // isVisibleTo asks whether the label itself is hidden within the dialog, so the answer
        // does not depend on the dialog being on the screen.
        QVERIFY(!dialog.findChild<QLabel*>("fault")->isVisibleTo(&dialog));

        Click(dialog, "verify");
        QCOMPARE(b.w->prompts.messages.size(), std::size_t{1});
        const auto& shown = b.w->prompts.messages.back();
        QCOMPARE(shown.text, QString("The Menu Rom Is Sound"));
        QCOMPARE(shown.caption, QString("Verify"));
        QCOMPARE(shown.style, MessageStyle::OkInformation);
        // The total is the 1024-byte emulator image and, for each ROM, a 48-byte header and 16400
        // bytes of data: 1024 + 3 * (48 + 16400) = 50368.
        QCOMPARE(shown.detail, QString("3 ROMs, 50368 bytes"));
    });
    // The context menu's last command.
    QCOMPARE(b.w->prompts.menuShown.back(), std::make_pair(QString(kOpen), true));
}

void MenuRomDialogTest::verifyNamesTheFaultAndChangedRoms() {
    Built b;
    // Beta changes after the build, and the list is scanned again.
    b.home.WriteRom("Beta.nes", 9);
    // Scans the folder only and does not build again. The catalogue now holds Beta's new CRC while
    // the menu ROM still holds the old one, which is the difference Verify has to find.
    b.w->ClickAndWait("refresh");
    b.w->prompts.messages.clear();
    b.Open("KestrixMenu.gba", [&](MenuRomDialog& dialog) {
        Click(dialog, "verify");
        // Sound, but no longer what the folder builds: not shown as sound.
        const auto& shown = b.w->prompts.messages.back();
        QCOMPARE(shown.text, QString("The Menu Rom No Longer Matches The Rom Folder"));
        QCOMPARE(shown.style, MessageStyle::OkExclamation);
        // The message counts ROMs from 1 and the catalogue from 0, so ROM 2 is entries[1]. betaCrc
        // is still the CRC from before the change.
        QCOMPARE(shown.detail,
                 QString::fromStdString("3 ROMs, 50368 bytes\nROM 2 \"Beta\": Beta.nes in the ROM folder changed since "
                                        "the build (CRC " +
                                        CrcKeyText(b.home.betaCrc) + ", the file's " +
                                        CrcKeyText(b.w->state.catalogue.entries[1].crc) + ")"));
    });

    // A damaged second header: the first ROM is listed, the fault shown under the list and by Verify.
    std::string bytes = b.home.Read("KestrixMenu.gba");
    // 1024 (image) + 48 (header) + 16400 (Alpha) + 48 (header) = 17520, where Beta's data begins
    // and the offset the fault text gives. Three bytes further is the 0x1A that ends the iNES
    // magic.
    bytes[1024 + 48 + 16400 + 48 + 3] = 'X';
    b.home.Write("damaged.gba", bytes);
    b.w->prompts.messages.clear();
    b.Open("damaged.gba", [&](MenuRomDialog& dialog) {
        // The listing ends at the fault. Gamma is left out as well, although its own bytes are
        // untouched.
        QCOMPARE(Column(dialog.findChild<QTreeWidget*>("roms"), 1), QStringList({"Alpha"}));
        const QString fault = "ROM 2's data (at offset 17520) does not begin with the iNES magic \"NES\" 0x1A";
        QCOMPARE(dialog.findChild<QLabel*>("fault")->text(), fault);
        QVERIFY(dialog.findChild<QLabel*>("fault")->isVisibleTo(&dialog));
        Click(dialog, "verify");
        const auto& shown = b.w->prompts.messages.back();
        QCOMPARE(shown.text, QString("The Menu Rom Has A Fault"));
        QCOMPARE(shown.style, MessageStyle::OkExclamation);
        QCOMPARE(shown.detail, fault);
    });
}

void MenuRomDialogTest::extractWritesTheRomsIntoTheChosenFolder() {
    Built b;
    const std::string out = b.home.Path("out");
    b.Open("KestrixMenu.gba", [&](MenuRomDialog& dialog) {
        // A cancelled chooser writes nothing.
        b.w->prompts.setNextFolder(QString());
        Click(dialog, "extract");
        QVERIFY(b.w->prompts.messages.empty());

        b.w->prompts.setNextFolder(QString::fromStdString(out));
        Click(dialog, "extract");
        const auto& shown = b.w->prompts.messages.back();
        QCOMPARE(shown.text, QString("Roms Extracted"));
        QCOMPARE(shown.detail,
                 QString::fromStdString("Wrote " + out + "/Alpha.nes (16400 bytes)\nWrote " + out +
                                        "/Beta.nes (16400 bytes)\nWrote " + out + "/Gamma.nes (16400 bytes)"));
    });
    // Two titles, because the cancelled chooser counts as asked too.
    QCOMPARE(b.w->prompts.folderTitles, std::vector<QString>(2, "Extract The Roms To"));
    // Compares whole files with the ROMs the menu ROM was built from, so a missing iNES header or
    // padding left at the end would show.
    for (const char* name : {"Alpha.nes", "Beta.nes", "Gamma.nes"})
        QCOMPARE(b.home.Read(std::string("out/") + name), b.home.Read(name));
}

void MenuRomDialogTest::ctrlOAsksForTheFileAndAFileThatIsNoMenuRomGetsAMessage() {
    Built b;
    auto& prompts = b.w->prompts;
    prompts.setNextFileName(QString());  // cancelled
    QTest::keyClick(b.w->window.get(), Qt::Key_O, Qt::ControlModifier);
    // Built clears the messages but not this list, so the count also shows that Make Rom asked for
    // no file.
    QCOMPARE(prompts.filesAsked.size(), std::size_t{1});
    QCOMPARE(prompts.filesAsked[0].filter, QString(kMenuRomFilter));
    // Only a file that exists can be opened, so the chooser must not accept a new name.
    QVERIFY(!prompts.filesAsked[0].mayBeNew);
    QVERIFY(prompts.messages.empty());

    prompts.setNextFileName(QString::fromStdString(b.home.Path("Alpha.nes")));
    QTest::keyClick(b.w->window.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(prompts.messages.size(), std::size_t{1});
    QCOMPARE(prompts.messages[0].text, QString("Unable To Open Menu Rom"));
    QCOMPARE(prompts.messages[0].caption, QString("Error!"));
    // A plain ROM is a readable file without the chain of headers, so the reason follows the path
    // on a line of its own.
    QCOMPARE(prompts.messages[0].detail,
             QString::fromStdString(b.home.Path("Alpha.nes")) +
                 "\nno chain of ROM headers was found: the file is no menu ROM, or its first header is damaged");
}

void MenuRomDialogTest::anEmptyListStillOffersToOpenAMenuRom() {
    GuiHome home;
    // An emulator image alone, with no ROM beside it, so the window starts with an empty list.
    home.Write("kestrix.gba", std::string(1024, '\x2e'));
    WindowUnderTest w(home);
    w.Start();
    QVERIFY(w.Lines().isEmpty());
    w.prompts.nextMenuChoice = kOpen;
    emit w.Find<QListView>("romList")->customContextMenuRequested(QPoint(1, 1));
    // Every other command is off, with no ROM to act on.
    for (const auto& [text, enabled] : w.prompts.menuShown) QVERIFY2(enabled == (text == kOpen), qPrintable(text));
    // No file name is scripted here. That the chooser was asked is enough to show that the command
    // ran.
    QCOMPARE(w.prompts.filesAsked.size(), std::size_t{1});
}

void MenuRomDialogTest::theColumnsShowTheirWholeTexts() {
    Built b;
    // The longest title last, below the first screenful of lines.
    for (int i = 0; i < 40; ++i) b.home.WriteRom("Game " + std::to_string(10 + i) + ".nes", uint8_t(10 + i));
    // Sorts after Alpha, Beta, Gamma and the forty Game titles. A column width measured from the
    // lines in view alone would miss this text and cut it off.
    b.home.WriteRom("Zelda Adventure Of A Long Name.nes", 7);
    // The scan must come before Make Rom, which otherwise would build from the list without the
    // new files.
    b.w->ClickAndWait("refresh");
    b.w->ClickAndWait("makeRom");
    b.Open("KestrixMenu.gba", [&](MenuRomDialog& dialog) {
        auto* list = dialog.findChild<QTreeWidget*>("roms");
        QCOMPARE(Column(list, 1).back(), QString("Zelda Adventure Of A Long Name"));
        // Checks all seven columns, 0 to 6. The width must be greater than the text's own, not
        // equal to it, because a cell also needs room for its margins.
        for (int column = 0; column < 7; ++column)
            for (const QString& text : Column(list, column))
                QVERIFY2(list->columnWidth(column) > list->fontMetrics().horizontalAdvance(text), qPrintable(text));
    });
}

// Supplies main() with a QApplication and runs the private slots as tests. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MenuRomDialogTest)
#include "MenuRomDialogTest.moc"
