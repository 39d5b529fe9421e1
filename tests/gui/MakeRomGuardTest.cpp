// What the main window refuses or asks before it builds, and what it says of the scan: a ROM folder
// that could not be read, one without a ROM, a chosen folder too long for its setting, the files that
// the scan did not take, and names whose control characters must stay visible.
#include <filesystem>

#include <QDir>
#include <QLabel>
#include <QTest>

#include "gui/GuiFixture.h"

using namespace tarvelin;
using namespace tarvelin::testing;

// Qt Test runs the private slots as separate tests in the order declared here. Each one builds its
// own GuiHome, writes files into it and only then opens a WindowUnderTest on it, so nothing is
// carried from one test to the next. Dialogs end up in w.prompts.messages, which keeps growing
// through a test; later checks therefore either count the messages or look at back().
class MakeRomGuardTest : public QObject {
    Q_OBJECT

private slots:
    void makeRomAfterAFailedScanIsRefused();
    void makeRomWithoutARomAsksFirst();
    void aChosenFolderTooLongForItsSettingIsRefused();
    void theFilesTheScanDidNotTakeAreShown();
    void filesPastTheListsLimitAreSaidToBeNotTaken();
    void makeRomSaysHowManyRomsWillNotRun();
    void aPatchThatGrowsTheRomPastItsHeaderIsShown();
    void controlCharactersInNamesShowAsVisibleMarks();
    void messagesSayWhereTheyHappened();
};

void MakeRomGuardTest::makeRomAfterAFailedScanIsRefused() {
    GuiHome home;
    home.Write("kestrix.gba", std::string(64, 'k'));
    home.Write("KestrixMenu.gba", "a good menu ROM");
    // The folder named here is never created, so the scan that Start runs has nothing it can read.
    home.WriteIni([&](Settings& settings) { settings.rompath = home.Dir() + "unmounted/"; });
    WindowUnderTest w(home);
    w.Start();
    // The scan itself has already reported the failure before any click. The count is checked
    // before messages[0] is read, because a failing QCOMPARE returns from the test.
    QCOMPARE(w.prompts.messages.size(), std::size_t{1});
    QCOMPARE(w.prompts.messages[0].text, QString("Unable To Read\nFiles In Path"));
    w.ClickAndWait("makeRom");
    QCOMPARE(w.prompts.messages.size(), std::size_t{2});
    QCOMPARE(w.prompts.messages[1].text, QString("Unable To Read\nFiles In Path"));
    QCOMPARE(w.prompts.messages[1].caption, QString("Error!"));
    // The refusal must leave an earlier menu ROM on disk as it was, neither truncated nor
    // rewritten.
    QCOMPARE(QString::fromStdString(home.Read("KestrixMenu.gba")), QString("a good menu ROM"));
}

// An empty folder, and one whose only files are no ROM, alike.
void MakeRomGuardTest::makeRomWithoutARomAsksFirst() {
    // Four passes: an empty folder and one with useless files, each with Cancel and with OK. A
    // fresh home per pass is needed because the OK pass overwrites the menu ROM that the Cancel
    // pass expects to find untouched.
    for (const bool notRoms : {false, true})
        for (const Answer answer : {Answer::Cancel, Answer::Ok}) {
            GuiHome home;
            home.Write("kestrix.gba", std::string(64, 'k'));
            home.Write("KestrixMenu.gba", "a good menu ROM");
            if (notRoms) {
                home.Write("Readme.nes", "no ROM at all");
                home.Write("Empty.nes", "");
            }
            WindowUnderTest w(home);
            w.Start();
            // The answer has to be set before the click, since the question comes up while the
            // click is being handled.
            w.prompts.setNextAnswer(answer);
            w.ClickAndWait("makeRom");
            QVERIFY(!w.prompts.messages.empty());
            QCOMPARE(w.prompts.messages[0].text,
                     QString("There Is No Rom To Put Into The Menu Rom\nWrite The Kestrix Rom Alone?"));
            QCOMPARE(w.prompts.messages[0].style, MessageStyle::OkCancelQuestion);
            if (answer == Answer::Cancel) {
                QCOMPARE(w.prompts.messages.size(), std::size_t{1});
                QCOMPARE(QString::fromStdString(home.Read("KestrixMenu.gba")), QString("a good menu ROM"));
            } else {
                QCOMPARE(w.prompts.messages.back().text, QString("Done!"));
                // Exactly the 64 bytes of kestrix.gba: the old menu ROM is replaced as a whole,
                // and nothing from Readme.nes or Empty.nes is appended.
                QCOMPARE(home.Read("KestrixMenu.gba"), std::string(64, 'k'));
            }
        }
}

void MakeRomGuardTest::aChosenFolderTooLongForItsSettingIsRefused() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    const std::string before = w.state.settings.rompath;
    // 260 characters on top of the home folder make the path longer than 260 whatever folder the
    // test runs in.
    const QString tooLong = QString::fromStdString(home.Dir()) + QString(260, 'x');
    w.prompts.setNextFolder(tooLong);
    w.Click("browseRomPath");
    // The refusal comes before a scan is started, so a plain Click is enough and there is no job
    // to wait for.
    QVERIFY(!w.window->IsJobPending());
    QCOMPARE(w.prompts.messages.size(), std::size_t{1});
    QCOMPARE(w.prompts.messages[0].text, "Path Too Long For Its Setting\n" + tooLong);
    // Both the stored setting and the field on screen must keep the old folder; a change to just
    // one would leave them disagreeing.
    QCOMPARE(w.state.settings.rompath, before);
    QCOMPARE(w.Text("romPathField"), QString::fromStdString(before));
}

void MakeRomGuardTest::theFilesTheScanDidNotTakeAreShown() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    // With nothing to report the label is empty, without a link or a count of zero.
    QCOMPARE(w.Text("notTaken"), QString());
    home.Write("notes.zip", "not an archive");
    home.Write("other.zip", "nor this");
    w.ClickAndWait("refresh");
    QCOMPARE(w.Text("notTaken"), QString("<a href=\"#\">2 files not taken</a>"));
    QCOMPARE(w.Find<QLabel>("notTaken")->textFormat(), Qt::RichText);  // shown as a link, not as markup
    const QString tip = w.Find<QLabel>("notTaken")->toolTip();
    QVERIFY2(tip.contains("notes.zip: not a zip archive") && tip.contains("other.zip: not a zip archive"),
             qPrintable(tip));
    // Asked for with a click, the names and reasons come in a list.
    emit w.Find<QLabel>("notTaken")->linkActivated("#");
    // The refresh raised no dialog of its own; this one message is the list that the link opened.
    QCOMPARE(w.prompts.messages.size(), std::size_t{1});
    QCOMPARE(w.prompts.messages[0].caption, QString("2 files not taken"));
    QCOMPARE(w.prompts.messages[0].detail,
             QString("2 files not taken:\nnotes.zip: not a zip archive\nother.zip: not a zip archive"));

    // Files that are no ROM, exact copies and the folders below that hold ROMs are told of too.
    home.Write("readme.nes", "some text");
    // Same bytes under another name. A space sorts before a dot, so the copy's name comes first in
    // byte order, yet the copy is marked and Alpha.nes stays the original.
    home.Write("Alpha copy.nes", home.Read("Alpha.nes"));
    std::filesystem::create_directories(home.Path("Hacks"));
    // These 32 bytes carry no iNES header, and the folder is counted all the same.
    home.Write("Hacks/Alpha (Hack).nes", std::string(32, 'x'));
    w.ClickAndWait("refresh");
    // The two zip files from the first half are still in the folder, hence the 2 here.
    QCOMPARE(w.Text("notTaken"),
             QString("<a href=\"#\">2 files not taken, 1 file is no ROM, 1 exact copy, 1 subfolder not scanned</a>"));
    emit w.Find<QLabel>("notTaken")->linkActivated("#");
    QCOMPARE(w.prompts.messages.back().detail,
             QString("2 files not taken:\nnotes.zip: not a zip archive\nother.zip: not a zip archive\n"
                     "1 file is no ROM, marked [not]:\nreadme.nes: not an iNES image, left out of the menu ROM\n"
                     "1 exact copy, marked [dup]:\nAlpha copy.nes: the same ROM as Alpha.nes\n"
                     "1 subfolder not scanned: \"Scan Subfolders\" in the options scans them"));
    // value(0) gives an empty string when no line matches, so a missing line fails the check
    // instead of reading past the list.
    QVERIFY2(w.Lines().filter("readme.nes").value(0).endsWith("[not] readme.nes"), qPrintable(w.Lines().join('|')));
}

void MakeRomGuardTest::filesPastTheListsLimitAreSaidToBeNotTaken() {
    GuiHome home;
    home.Write("kestrix.gba", std::string(64, 'k'));
    // 4098 names: a file that is no archive and 4097 ROMs, each its own; the last two in byte order
    // are past the 4096 that the list holds.
    home.Write("!notes.zip", "not an archive");
    home.WriteRom("0000.nes", 1);
    const std::string rom = home.Read("0000.nes");
    // The number goes into the first two bytes after the 16-byte iNES header, low byte first: 4096
    // is 0x1000 and gives 0x00, 0x10. The header stays valid and these ROMs all differ from one
    // another; identical ones would be reported as exact copies. The zero-padded names make byte
    // order the same as numeric order.
    for (int i = 1; i < 4097; ++i) {
        std::string own = rom;
        own[16] = static_cast<char>(i & 0xFF);
        own[17] = static_cast<char>(i >> 8);
        home.Write(QString::asprintf("%04d.nes", i).toStdString(), own);
    }
    WindowUnderTest w(home);
    w.Start();
    // "!" sorts before "0", so the archive uses one of the 4096 places though it is not taken.
    // 0000.nes to 4094.nes fill the other 4095, which leaves 4095.nes and 4096.nes outside: 2 past
    // the limit and 1 archive make 3.
    QCOMPARE(w.Text("notTaken"),
             QString("<a href=\"#\">3 files not taken (2 past the 4096 files that the list holds)</a>"));
    emit w.Find<QLabel>("notTaken")->linkActivated("#");
    QCOMPARE(w.prompts.messages.back().detail,
             QString("3 files not taken:\n4095.nes: past the 4096 files that the list holds\n4096.nes: past the 4096 "
                     "files that the list holds\n!notes.zip: not a zip archive"));
}

// The warning informs and does not stop the build. The size proves that Beta went in: 64 bytes of
// kestrix.gba plus two ROMs at 48 + 16400 bytes each is 32960, where Alpha alone would give 16512.
void MakeRomGuardTest::makeRomSaysHowManyRomsWillNotRun() {
    GuiHome home;
    home.Write("kestrix.gba", std::string(64, 'k'));
    home.WriteRom("Alpha.nes", 1);
    home.WriteRom("Beta.nes", 2, 5);  // mapper 5: not one the emulator supports
    WindowUnderTest w(home);
    w.Start();
    w.ClickAndWait("makeRom");
    QCOMPARE(w.prompts.messages.size(), std::size_t{2});
    QCOMPARE(w.prompts.messages[0].caption, QString("Warning!"));
    QCOMPARE(w.prompts.messages[0].text,
             QString("1 Rom In The Menu Rom Will Not Run:\nThe Emulator Does Not Support Its Mapper"));
    QCOMPARE(w.prompts.messages[1].text, QString("Done!"));
    // It went in all the same.
    QCOMPARE(home.Read("KestrixMenu.gba").size(), std::size_t{64 + 2 * (48 + 16400)});
}

// The patch belongs to Beta.nes by its base name. Its record holds offset 0x100000, length 1 and
// the byte "!", so the data ends at 1048577; the expected 1048580 is the next multiple of four.
// The explicit length of 14 is needed because the patch contains zero bytes, at which a plain C
// string would end.
void MakeRomGuardTest::aPatchThatGrowsTheRomPastItsHeaderIsShown() {
    GuiHome home;
    home.WriteStandardRoms();
    // One IPS record a MiB out: Beta comes to 1048580 bytes, where its header says 16400.
    home.Write("Beta.ips", std::string("PATCH\x10\x00\x00\x00\x01!EOF", 14));
    WindowUnderTest w(home);
    w.Start();
    QCOMPARE(w.Text("notTaken"), QString("<a href=\"#\">1 patched ROM larger than its header says</a>"));
    emit w.Find<QLabel>("notTaken")->linkActivated("#");
    QCOMPARE(w.prompts.messages.size(), std::size_t{1});
    QCOMPARE(w.prompts.messages[0].detail,
             QString("1 patched ROM larger than its header says:\nBeta.nes: 1048580 bytes with Beta.ips, but its "
                     "header's PRG and CHR sizes say 16400 bytes"));
}

// C0 controls show their Control Pictures; C1 controls, which have none (U+0085 is a line end to Qt's
// text layout, U+009B the CSI), show the replacement character.
void MakeRomGuardTest::controlCharactersInNamesShowAsVisibleMarks() {
    struct Case {
        const char* name;
        std::string file;
        QString line, fullName;
    };
    // The names are raw UTF-8: C2 9B is U+009B and C2 85 is U+0085. The C1 literal is split after
    // \x9b because the digit 2 that follows would otherwise be read as part of the hex escape. The
    // line in the list keeps the extension, the full name drops it.
    const Case cases[] = {
        {"C0", "Evil\x1b[2JRed\nLine.nes", QString::fromUtf8("Evil\u241b[2JRed\u240aLine.nes"),
         QString::fromUtf8("Evil\u241b[2JRed\u240aLine")},
        {"C1",
         "Csi\xc2\x9b"
         "2J Nel\xc2\x85Line\xc2\x80.nes",
         QString::fromUtf8("Csi\ufffd2J Nel\ufffdLine\ufffd.nes"),
         QString::fromUtf8("Csi\ufffd2J Nel\ufffdLine\ufffd")},
    };
    for (const Case& c : cases) {
        GuiHome home;
        // The file really gets this name on disk, so the test needs a file system that accepts
        // control characters in names.
        home.WriteRom(c.file, 1);
        WindowUnderTest w(home);
        w.Start();
        // QVERIFY2 prints the case's name on failure, which tells the two passes apart.
        QVERIFY2(w.Lines() == QStringList{c.line}, c.name);
        QVERIFY2(w.Text("fullName") == c.fullName, c.name);
    }
}

void MakeRomGuardTest::messagesSayWhereTheyHappened() {
    GuiHome home;
    home.WriteStandardRoms();
    home.Remove("kestrix.gba");
    WindowUnderTest w(home);
    w.Start();
    w.ClickAndWait("makeRom");
    QCOMPARE(w.prompts.messages.back().text, QString("Kestrix Rom Not Found"));  // the program's text stays
    QCOMPARE(w.prompts.messages.back().detail, QString::fromStdString("Looked for " + home.Path("kestrix.gba")));
    // No refresh follows: the build looks for kestrix.gba anew at each click, so putting the file
    // back is enough.
    home.Write("kestrix.gba", std::string(64, 'k'));
    w.ClickAndWait("makeRom");
    QCOMPARE(w.prompts.messages.back().text, QString("Done!"));
    // Measured on disk after the build, so the size in the message has to match the file as
    // written.
    const auto length = std::filesystem::file_size(home.Path("KestrixMenu.gba"));
    QCOMPARE(w.prompts.messages.back().detail, QString::fromStdString("Written to " + home.Path("KestrixMenu.gba") +
                                                                      " (" + std::to_string(length) + " bytes)"));
}

QTEST_MAIN(MakeRomGuardTest)
#include "MakeRomGuardTest.moc"
