// The list's context menu for the cartridge: "Try in Emulator" runs an emulator on a temporary menu
// ROM, "Make Roms (Split)..." writes a file per cartridge of the
// size the options set (and the next start finishes a set that a killed build left half in place),
// and "Keep One Version of Each Game..." asks, then excludes the other versions
// into the custom database.
#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "common/FileSet.h"
#include "gui/GuiFixture.h"
#ifndef _WIN32
#include "support/ChildProcess.h"
#include "support/KillingRename.h"
#endif

using namespace tarvelin;
using namespace tarvelin::testing;

class CartridgeCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void contextMenuOffersTheActions();
    void splitBuildWritesAFilePerCartridge();
#ifndef _WIN32  // a kill at a chosen point, in a forked child
    void theNextStartFinishesAKilledSplitBuild();
#endif
    void oneVersionOfEachGameAsksThenExcludes();
    void tryInEmulatorRunsItOnATemporaryMenuRom();
    void tryInEmulatorWaitsForTheChildOfAnEmulatorThatEnds();
    void tryInEmulatorSaysWhyAnEmulatorCouldNotBeStarted();
};

namespace {

// The menu lines are found by their exact text, which ends in the single ellipsis character and
// not in three dots.
const QString kSplit = QString::fromUtf8("Make Roms (Split)\u2026");
const QString kOneVersion = QString::fromUtf8("Keep One Version of Each Game\u2026");

// Picks the line and waits until its job is done, so that files and messages can be checked right
// after the call. An empty action opens the menu and picks nothing.
void ChooseFromListMenu(WindowUnderTest& w, const QString& action) {
    w.ChooseFromListMenu(action);
    w.window->WaitForJob();
}

// An iNES image of length bytes whose data follows seed.
std::string Image(std::size_t length, char seed) {
    // The header is filled up with zeros to 16 bytes, so a length below that still gives a whole
    // header.
    std::string image = {'N', 'E', 'S', '\x1a', 1, 0, 0, 0};
    image.resize(16, '\0');
    // The seed shifts all data bytes alike: the first one is 143 for seed 1 and 174 for seed 2.
    // Two images of different seeds thus differ in their data, as two games do.
    for (std::size_t i = 16; i < length; ++i) image.push_back(static_cast<char>((i * 7 + seed * 31) & 0xff));
    return image;
}

// An emulator image and two ROMs that fill a cartridge each, of the size that the options or
// `tarvelin set cartsize` kept.
void WriteTwoCartridges(const GuiHome& home) {
    home.Write("kestrix.gba", std::string(1024, '\x2e'));
    home.Write("Alpha.nes", Image(600000, 1));
    home.Write("Beta.nes", Image(600000, 2));
    home.Write("tarvelw.cfg", "cartsize=1M\r\n");
}

// A home with one ROM whose tryemulator is the stand-in script program, made there and executable.
void WriteTryHome(const GuiHome& home, const std::string& program, const std::string& script) {
    home.Write("kestrix.gba", std::string(1024, '\x2e'));
    home.WriteRom("Alpha.nes", 1);
    home.Write(program, script);
    QFile::setPermissions(QString::fromStdString(home.Path(program)), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    home.Write("tarvelw.cfg", "tryemulator='" + home.Path(program) + "' %f\r\n");
}

}  // namespace

void CartridgeCommandsTest::contextMenuOffersTheActions() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    ChooseFromListMenu(w, "");
    // The two come together, on.
    const auto& shown = w.prompts.menuShown;
    const auto split = std::find(shown.begin(), shown.end(), std::make_pair(kSplit, true));
    // Makes sure that the line exists and has one after it, before the next statement reads that
    // one.
    QVERIFY(split != shown.end() && split + 1 != shown.end());
    QCOMPARE(*(split + 1), std::make_pair(kOneVersion, true));
}

void CartridgeCommandsTest::splitBuildWritesAFilePerCartridge() {
    GuiHome home;
    WriteTwoCartridges(home);
    WindowUnderTest w(home);
    w.Start();
    QCOMPARE(w.state.CartSize(), int64_t{1048576});
    // Over the cartridge, the totals say so.
    QVERIFY(!w.Find<QLabel>("totalSize")->toolTip().isEmpty());
    ChooseFromListMenu(w, kSplit);
    QVERIFY(home.Exists("KestrixMenu-1.gba"));
    QVERIFY(home.Exists("KestrixMenu-2.gba"));
    QVERIFY(!home.Exists("KestrixMenu-3.gba"));
    QVERIFY(!home.Exists("KestrixMenu.gba"));
    QCOMPARE(home.Read("KestrixMenu-2.gba").substr(1024, 6), std::string("Beta\0\0", 6));
    QVERIFY(!w.prompts.messages.empty());
    QCOMPARE(w.prompts.messages.back().text,
             QString("Done!\n2 Menu Roms:\nKestrixMenu-1.gba: 1 Rom, 601072 bytes\nKestrixMenu-2.gba: 1 Rom, "
                     "601072 bytes"));
    QCOMPARE(w.prompts.messages.back().caption, QString("Rom Built"));
    QCOMPARE(w.prompts.messages.back().style, MessageStyle::OkInformation);
    QCOMPARE(w.window->windowTitle(), QString("Tarvelin v1.2a"));
    QVERIFY(w.Enabled("makeRom"));
}

#ifndef _WIN32
void CartridgeCommandsTest::theNextStartFinishesAKilledSplitBuild() {
    GuiHome home;
    WriteTwoCartridges(home);
    std::vector<std::string> built;
    {
        WindowUnderTest w(home);
        w.Start();
        ChooseFromListMenu(w, kSplit);
        built = {home.Read("KestrixMenu-1.gba"), home.Read("KestrixMenu-2.gba")};
    }
    // The set again, staged over older files, and killed once its first new part is in place.
    const std::vector<std::string> parts = {home.Path("KestrixMenu-1.gba"), home.Path("KestrixMenu-2.gba")};
    for (const std::string& part : parts) {
        std::filesystem::rename(part, part + ".new");
        std::ofstream(part, std::ios::binary) << "old";
    }
    const auto child = RunInChild([&] {
        (void)PutFileSetInPlace({parts[0] + ".new", parts[1] + ".new"}, parts, KillingRename(3),
                                {.recordPath = home.Path("tarvelw.spl"), .thenRemove = {}});
        return std::string("survived");
    });
    QCOMPARE(child.signal, SIGKILL);
    QVERIFY(!home.Exists("KestrixMenu-2.gba"));

    WindowUnderTest w(home);
    w.Start();
    QVERIFY(!w.prompts.messages.empty());
    QCOMPARE(w.prompts.messages.front().text,
             QString("An Interrupted Split Build Was Finished:\nKestrixMenu-1.gba\nKestrixMenu-2.gba"));
    QCOMPARE(w.prompts.messages.front().style, MessageStyle::OkInformation);
    QCOMPARE(home.Read("KestrixMenu-1.gba"), built[0]);
    QCOMPARE(home.Read("KestrixMenu-2.gba"), built[1]);
    for (const char* name :
         {"tarvelw.spl", ".KestrixMenu-1.gba.old", ".KestrixMenu-2.gba.old", "KestrixMenu-2.gba.new"})
        QVERIFY2(!std::filesystem::exists(home.Path(name)), name);
}
#endif

void CartridgeCommandsTest::oneVersionOfEachGameAsksThenExcludes() {
    GuiHome home;
    home.Write("kestrix.gba", std::string(1024, '\x2e'));
    home.WriteRom("Game (E).nes", 1);
    home.WriteRom("Game (U) [!].nes", 2);
    home.WriteRom("Other (J).nes", 3);
    WindowUnderTest w(home);
    w.Start();
    // Kept to compare with after "Cancel", and to find the row by its plain name before the "[ex]"
    // is put in front.
    const QStringList before = w.Lines();

    // "Cancel" changes nothing.
    w.prompts.setNextAnswer(Answer::Cancel);
    ChooseFromListMenu(w, kOneVersion);
    QCOMPARE(w.prompts.messages.size(), std::size_t{1});
    QCOMPARE(w.prompts.messages[0].text,
             QString("Exclude 1 Rom That Is Another Version Of A Game?\nKept of each game: a clean dump, the "
                     "preferred region (U,E,J), a verified dump, the newest revision.\nInclude takes a Rom back."));
    // U comes before E in the preferred order, so the (E) version goes. "Other (J)" has no second
    // version and isn't mentioned.
    QCOMPARE(w.prompts.messages[0].detail, QString("Game (E).nes (keeping Game (U) [!].nes)"));
    QCOMPARE(w.prompts.messages[0].count, QString("1 Rom to exclude:"));
    QCOMPARE(w.prompts.messages[0].style, MessageStyle::OkCancelQuestion);
    QCOMPARE(w.Lines(), before);
    // After "Cancel" there may be no custom database or one without records, but no record.
    QVERIFY(!home.Exists("tarvelw.cdb") || home.Read("tarvelw.cdb") == CustomDatabaseText({}));

    // "OK" excludes it, as "Exclude Rom" and "OK" would.
    ChooseFromListMenu(w, kOneVersion);
    const int game = static_cast<int>(before.indexOf("Game (E).nes"));
    // indexOf() gives -1 for a missing line, which must not be used as an index. The same number
    // serves for the list's lines and for the catalogue's entries.
    QVERIFY(game >= 0);
    QCOMPARE(w.Lines()[game], QString("[ex] Game (E).nes"));
    // Exactly one record is written, for the version left out; the kept ones get none.
    QCOMPARE(home.Read("tarvelw.cdb"),
             CustomDatabaseText({CrcKeyText(w.state.catalogue.entries[game].crc) + "|Game|0|0|1"}));

    // Once done there is nothing more to exclude.
    ChooseFromListMenu(w, kOneVersion);
    QCOMPARE(w.prompts.messages.back().text, QString("Every Game Is There Once:\nNo Other Version To Exclude"));
    QCOMPARE(w.prompts.messages.back().style, MessageStyle::OkInformation);
}

void CartridgeCommandsTest::tryInEmulatorRunsItOnATemporaryMenuRom() {
    GuiHome home;
    home.Write("kestrix.gba", std::string(1024, '\x2e'));
    home.WriteRom("Alpha.nes", 1);
    const std::string record = home.Dir() + "record", copy = home.Dir() + "copy.gba";
    home.Write("emulator", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + ".new'\ncp \"$1\" '" + copy + "'\nmv '" +
                               record + ".new' '" + record + "'\n");
    // A file just written is not executable, and without this the script could not be started.
    QFile::setPermissions(QString::fromStdString(home.Dir() + "emulator"),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    home.Write("tarvelw.cfg", "tryemulator=no-such-emulator-here %f\r\n");
    {
        // A program that can't be found must give a message that names it. This window is closed
        // before the settings are rewritten for the next one.
        WindowUnderTest missing(home);
        missing.Start();
        ChooseFromListMenu(missing, "Try in Emulator");
        QVERIFY(!missing.prompts.messages.empty());
        QVERIFY(missing.prompts.messages.back().text.contains("no-such-emulator-here, which is not a program on PATH"));
        missing.window->close();
    }
    // The quotes keep a folder name with blanks in one piece, and %f stands for the ROM file.
    home.Write("tarvelw.cfg", "tryemulator='" + home.Dir() + "emulator' %f\r\n");
    WindowUnderTest w(home);
    w.Start();
    ChooseFromListMenu(w, "Try in Emulator");
    // The emulator is a process of its own and may still be running when the menu call returns, so
    // this checks again and again for a while.
    QTRY_VERIFY(home.Exists("record"));
    // Drops the line feed that the script prints after its only argument, leaving the bare path.
    const std::string file = home.Read("record").substr(0, home.Read("record").size() - 1);
    QVERIFY(file.ends_with("/KestrixMenu.gba"));
    QVERIFY(!home.Exists("KestrixMenu.gba"));  // never romfile
    // The copy shows that the ROM was complete while the emulator ran: the first name follows the
    // 1024 bytes of kestrix.gba.
    QCOMPARE(home.Read("copy.gba").substr(1024, 5), std::string("Alpha"));
    QTRY_VERIFY(!QFile::exists(QString::fromStdString(file)));  // removed once the emulator ended
    QVERIFY(w.Enabled("makeRom"));
}

void CartridgeCommandsTest::tryInEmulatorWaitsForTheChildOfAnEmulatorThatEnds() {
    GuiHome home;
    // As a launcher does: the child reads the file once its parent has ended and been waited for.
    const std::string copy = home.Dir() + "copy.gba", done = home.Dir() + "done";
    WriteTryHome(home, "launcher",
                 "#!/bin/sh\nf=$1\np=$$\n(while kill -0 $p 2>/dev/null; do sleep 0.05; done\nsleep 0.1\ncp \"$f\" '" +
                     copy + "'\necho \"$f\" > '" + done + "') &\nexit 0\n");
    WindowUnderTest w(home);
    w.Start();
    ChooseFromListMenu(w, "Try in Emulator");
    QTRY_VERIFY_WITH_TIMEOUT(home.Exists("done"), 30000);
    QVERIFY(home.Read("copy.gba").size() > 1029);  // the file was still there for the child
    QCOMPARE(home.Read("copy.gba").substr(1024, 5), std::string("Alpha"));
    const std::string file = home.Read("done").substr(0, home.Read("done").size() - 1);
    // Removed once the child has ended too (an orphan counts until the system's init has reaped it).
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(QString::fromStdString(file)), 30000);
}

void CartridgeCommandsTest::tryInEmulatorSaysWhyAnEmulatorCouldNotBeStarted() {
    GuiHome home;
    // An executable file whose interpreter is not there: found, but it cannot be run.
    WriteTryHome(home, "broken", "#!/nonexistent/interpreter\n");
    WindowUnderTest w(home);
    w.Start();
    ChooseFromListMenu(w, "Try in Emulator");
    QTRY_VERIFY(!w.prompts.messages.empty());
    QCOMPARE(w.prompts.messages.back().caption, QString("Warning!"));
    QCOMPARE(w.prompts.messages.back().text,
             QString::fromStdString(home.Dir() + "broken could not be started: No such file or directory"));
    QVERIFY(w.Enabled("makeRom"));
    // Its temporary folder is gone again: none left names this process as its owner.
    for (const QString& name : QDir(QDir::tempPath()).entryList({"tarvelin-try-*"}, QDir::Dirs)) {
        std::string owner;
        std::getline(std::ifstream((QDir::tempPath() + "/" + name + "/tarvelin.pid").toStdString()), owner);
        QVERIFY2(owner != std::to_string(QCoreApplication::applicationPid()), qPrintable(name));
    }
}

QTEST_MAIN(CartridgeCommandsTest)
#include "CartridgeCommandsTest.moc"
