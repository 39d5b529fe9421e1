// The options dialog: the outcome it leaves for the main window, the file checks and warnings of
// "OK", "Cancel", "Clear" and the choosers.
#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/OptionsEdit.h"
#include "catalogue/RomIdentity.h"
#include "database/CustomDatabase.h"
#include "gui/GuiFixture.h"
#include "gui/OptionsDialog.h"

using namespace tarvelin;
using namespace tarvelin::testing;

namespace {

// A program directory with a main database, an emulator image and a custom database of one record,
// and the options dialog opened on it.
struct OptionsUnderTest {
    // state is made from home.Dir(), which works because home is declared first and members are
    // initialised in the order of their declaration.
    OptionsUnderTest() : state(AppState::ForProgramDir(home.Dir())) {
        home.WriteMainDatabase({});
        // The tests need this file to be there or to be absent; its content plays no part in them.
        home.Write("kestrix.gba", std::string(64, '\0'));
        home.WriteCustomDatabase({"0a1b2c3d|Mine|0|0|0"});
        // Loads the record into memory as well, so that the test of "Clear" can see both the file
        // and the loaded entries go.
        LoadCustomDatabase(state.CustomDatabasePath(), state.customDatabase);
    }
    // Replaces an earlier dialog, so pointers to that one's widgets end here. state stays, which
    // lets a test reopen the dialog on the settings the last one left.
    OptionsDialog& Open() {
        dialog = std::make_unique<OptionsDialog>(state, prompts);
        return *dialog;
    }
    // QAbstractButton covers push buttons and check boxes alike. On a check box a click flips the
    // state, so what it sets depends on what was there before.
    void Click(const char* name) { dialog->findChild<QAbstractButton*>(name)->click(); }
    bool Checked(const char* name) { return dialog->findChild<QCheckBox*>(name)->isChecked(); }
    QString Box(const char* name) { return dialog->findChild<QLineEdit*>(name)->text(); }
    // Makes a full path from a name in the program directory. The file need not exist.
    QString Path(const char* name) { return QString::fromStdString(home.Path(name)); }

    GuiHome home;
    AppState state;
    ScriptedPrompts prompts;
    // Declared last and so destroyed first, while the state and the prompts it was given are still
    // there.
    std::unique_ptr<OptionsDialog> dialog;
};

#ifndef _WIN32
// Should something wait to read the FIFO at path for longer than a while, opens it for writing, which
// lets the reader go on: a test that would hang fails on what it sees instead.
class FifoWatchdog {
public:
    explicit FifoWatchdog(std::string path) : path_(std::move(path)), thread_([this] { Watch(); }) {}
    ~FifoWatchdog() {
        // Must be set before the join, since Watch() loops until it sees the flag. It looks about
        // every 10 ms, so the destructor waits only briefly. Without the join, destroying a
        // running std::thread would end the program.
        done_ = true;
        thread_.join();
    }
    // Tells whether a reader had to be released. Ask while the watchdog still exists and after the
    // step under test has returned.
    bool Fired() const { return fired_; }

private:
    void Watch() {
        // Twenty seconds is far longer than a click on "OK" needs, so a slow machine does not set
        // it off. The steady clock keeps changes of the system time out of it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Goes on after the first release, because the same step may open the FIFO for reading
        // again and would then wait again.
        while (!done_) {
            if (std::chrono::steady_clock::now() >= deadline) {
                // Opened without blocking, this succeeds only while a reader waits.
                const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                // With no reader the open fails at once and the loop tries again. With one, the
                // reader's own open returns, and the close that follows lets it read the end of
                // the file.
                if (fd >= 0) {
                    fired_ = true;
                    ::close(fd);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    const std::string path_;
    // Atomic because both threads use them: the destructor sets done_ for the watching thread, and
    // that thread sets fired_ for the test.
    std::atomic<bool> done_{false}, fired_{false};
    std::thread thread_;  // last: it starts once the rest is there
};
#endif

}  // namespace

class OptionsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void opensWithTheSettings();
    void outcomes();
    void warningsOfOk();
#ifndef _WIN32  // FIFOs, which Windows' file systems do not have
    void okTakesAFifoForAMissingFile();
#endif
    void okRefusesAnOutputThatIsAnInput();
    void clearAsksFirstEvenInExpertMode();
    void fileChoosers();
    void romPathChooserAddsTheSeparator();
    void datImportIntoTheMainDatabase();
    void datImportRunsInTheBackgroundAndCancelStopsIt();
    void cartridgeSizeAndTheOtherSettings();
};

void OptionsDialogTest::opensWithTheSettings() {
    OptionsUnderTest t;
    // Two settings given by hand before the dialog opens show that the boxes follow the state. The
    // other rows of the table below show the values a new program directory starts with.
    t.state.settings.showsize = 1;
    t.state.settings.cleanlist = 0;
    t.Open();
    QCOMPARE(t.dialog->windowTitle(), QString("Options"));
    const std::pair<const char*, bool> boxes[] = {
        {"number", false},  {"showsmall", false}, {"lookupname", true}, {"cleanlist", false}, {"usevars", true},
        {"padsize", false}, {"usesplash", false}, {"usembyte", false},  {"expert", false},    {"showsize", true}};
    for (const auto& [name, checked] : boxes) QVERIFY2(t.Checked(name) == checked, name);
    QCOMPARE(t.Box("rompath"), QString::fromStdString(t.home.Dir()));
    QCOMPARE(t.Box("kestrix"), t.Path("kestrix.gba"));
    // Neither the output file nor the splash file exists at this point. The boxes show the paths
    // from the settings whether or not there is a file behind them.
    QCOMPARE(t.Box("romfile"), t.Path("KestrixMenu.gba"));
    QCOMPARE(t.Box("varsfile"), t.Path("tarvelw.mdb"));
    QCOMPARE(t.Box("splashfile"), t.Path("splash.raw"));
    // The path cannot be typed, so it changes through the chooser, which sees to the separator at
    // its end.
    QVERIFY(t.dialog->findChild<QLineEdit*>("rompath")->isReadOnly());
    // The texts of the template.
    const std::pair<const char*, const char*> labels[] = {{"number", "Number Roms"},
                                                          {"showsmall", "Mark Small Roms"},
                                                          {"lookupname", "Look Up Database Name"},
                                                          {"cleanlist", "Clean Rom Names"},
                                                          {"usevars", "Look Up Variables"},
                                                          {"padsize", "Pad Rom Size"},
                                                          {"usesplash", "Use Splash Screen"},
                                                          {"usembyte", "Show Sizes In Mbyte"},
                                                          {"expert", "Use Expert Mode"},
                                                          {"showsize", "Show File Size In Rom List"}};
    for (const auto& [name, label] : labels) QCOMPARE(t.dialog->findChild<QCheckBox*>(name)->text(), QString(label));
    QStringList groups;
    for (const QGroupBox* group : t.dialog->findChildren<QGroupBox*>()) groups << group->title();
    // findChildren follows the order of the widget tree. Sorting keeps the comparison independent
    // of how the dialog is laid out.
    groups.sort();
    QCOMPARE(groups, QStringList({"Custom Names/Variables", "Kestrix Rom", "Main Database", "More Options", "Options",
                                  "Output Rom File", "Rom Path", "Splash File"}));
}

// Plays short scripts of clicks and checks how the dialog ended and which outcome it left. Where
// several changes meet, the outcome that asks for the most work wins: Reload over Rescan, Rescan
// over Refill.
void OptionsDialogTest::outcomes() {
    struct Case {
        const char* name;
        std::function<void(OptionsUnderTest&)> act;
        bool accepted;
        OptionsOutcome outcome;
    };
    auto click = [](const char* name) { return [name](OptionsUnderTest& t) { t.Click(name); }; };
    // Runs a and then b as one step. Both are captured by value because the step is called long
    // after both() has returned. The result can be passed to both() again, which makes longer
    // scripts.
    auto both = [](std::function<void(OptionsUnderTest&)> a, std::function<void(OptionsUnderTest&)> b) {
        return [a, b](OptionsUnderTest& t) {
            a(t);
            b(t);
        };
    };
    // Copies the main database to another name. The content is the same, so the Reload expected
    // afterwards comes from the changed path alone.
    auto chooseDatabase = [](OptionsUnderTest& t) {
        t.home.WriteMainDatabase({});
        t.home.Write("other.mdb", t.home.Read("tarvelw.mdb"));
        t.prompts.setNextFileName(t.Path("other.mdb"));
        t.Click("browseVarsfile");
    };
    // relative is appended to the program directory. An empty one chooses the directory that is
    // the ROM path already, which must not count as a change.
    auto chooseRomPath = [](const QString& relative) {
        return [relative](OptionsUnderTest& t) {
            t.prompts.setNextFolder(QString::fromStdString(t.home.Dir()) + relative);
            t.Click("browseRompath");
        };
    };
    // The answer has to be scripted first, because "Clear" asks its question within the click.
    auto clearAnswered = [](OptionsUnderTest& t) {
        t.prompts.setNextAnswer(Answer::Ok);
        t.Click("clear");
    };
    // "Clear" is the one step here whose effect outlasts "Cancel": the custom settings are gone at
    // once, so the main window must reload even though the dialog was rejected.
    const Case cases[] = {
        {"OK with no change refills", click("ok"), true, OptionsOutcome::Refill},
        {"Number Roms refills", both(click("number"), click("ok")), true, OptionsOutcome::Refill},
        {"Show File Size refills", both(click("showsize"), click("ok")), true, OptionsOutcome::Refill},
        {"Clean Rom Names rescans", both(click("cleanlist"), click("ok")), true, OptionsOutcome::Rescan},
        {"Look Up Variables rescans", both(click("usevars"), click("ok")), true, OptionsOutcome::Rescan},
        {"Look Up Database Name rescans", both(click("lookupname"), click("ok")), true, OptionsOutcome::Rescan},
        {"another ROM path rescans", both(chooseRomPath("roms"), click("ok")), true, OptionsOutcome::Rescan},
        {"the same ROM path rescans not", both(chooseRomPath(""), click("ok")), true, OptionsOutcome::Refill},
        {"another main database reloads", both(chooseDatabase, click("ok")), true, OptionsOutcome::Reload},
        {"another main database and clean names reload", both(both(click("cleanlist"), chooseDatabase), click("ok")),
         true, OptionsOutcome::Reload},
        {"Clear then OK reloads", both(clearAnswered, click("ok")), true, OptionsOutcome::Reload},
        {"Cancel does nothing", both(click("cleanlist"), click("cancel")), false, OptionsOutcome::Nothing},
        {"Clear then Cancel reloads", both(clearAnswered, click("cancel")), false, OptionsOutcome::Reload},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so that settings taken or files deleted by one do not reach
        // the next.
        OptionsUnderTest t;
        t.Open();
        c.act(t);
        QVERIFY2(t.dialog->result() == (c.accepted ? QDialog::Accepted : QDialog::Rejected), c.name);
        QVERIFY2(t.dialog->Outcome() == c.outcome, c.name);
        // "Custom INI" is the caption of the question "Clear" asks. Any other caption would be a
        // warning or an error that the case did not mean to cause.
        for (const QString& caption : t.prompts.Captions()) QVERIFY2(caption == "Custom INI", c.name);
    }
}

// Sets up which files exist and which options are on, presses "OK" and compares the warnings. A
// missing database or splash file matters only while an option needs it, and then keeps the dialog
// open. A missing emulator image is warned about but does not hold "OK" back.
void OptionsDialogTest::warningsOfOk() {
    struct Case {
        const char* name;
        bool mainDatabase, splash, kestrix;
        bool lookups, useSplash;
        // In the order shown. With both files missing the database comes first and the splash file
        // second, so one "OK" must report both and not stop at the first failure.
        QStringList warnings;
        bool closes;
        // The length "OK" accepts. As the last member with a default it can be left out of the
        // rows, and only the case of a wrong length gives its own.
        std::size_t splashLength = 76800;
    };
    const QString noDatabase = "Unable To Find Main Database", noSplash = "Unable To Find Splash File",
                  noKestrix = "Unable To Find Kestrix Rom";
    const Case cases[] = {
        {"all there", true, true, true, true, true, {}, true},
        {"no main database", false, true, true, true, false, {noDatabase}, false},
        {"no main database, look-ups off", false, true, true, false, false, {}, true},
        {"no splash file", true, false, true, true, true, {noSplash}, false},
        {"no splash file, splash off", true, false, true, true, false, {}, true},
        {"neither", false, false, true, true, true, {noDatabase, noSplash}, false},
        {"no emulator image", true, true, false, true, false, {noKestrix}, true},
        {"a splash file of the wrong length",
         true,
         true,
         true,
         true,
         true,
         {"Splash File Left Out: It Is 500 Bytes Long, Not 76800"},
         false,
         500},
    };
    for (const Case& c : cases) {
        OptionsUnderTest t;
        if (!c.mainDatabase) t.home.Remove("tarvelw.mdb");
        // The fixture writes no splash file, so this one is created where the others are removed.
        if (c.splash) t.home.Write("splash.raw", std::string(c.splashLength, '\0'));
        if (!c.kestrix) t.home.Remove("kestrix.gba");
        t.state.settings.lookupname = c.lookups;
        t.state.settings.usevars = c.lookups;
        t.Open();
        // The box starts unchecked, so one click switches the splash screen on.
        if (c.useSplash) t.Click("usesplash");
        t.Click("ok");
        QStringList warnings;
        for (const auto& shown : t.prompts.messages) {
            QCOMPARE(shown.caption, QString("Warning!"));
            QCOMPARE(shown.style, MessageStyle::OkExclamation);
            warnings << shown.text;
        }
        QVERIFY2(warnings == c.warnings, c.name);
        QVERIFY2((t.dialog->result() == QDialog::Accepted) == c.closes, c.name);
        if (c.closes) {
            QCOMPARE(t.dialog->Outcome(), OptionsOutcome::Refill);
            // QCOMPARE wants the same type on both sides, and the setting is an int32_t: 1 with
            // the splash screen on, 0 without.
            QCOMPARE(t.state.settings.usesplash, int32_t{c.useSplash});
            continue;
        }
        // What failed is switched off at once, in the settings and in the dialog.
        if (!c.mainDatabase) {
            QVERIFY(!t.Checked("lookupname") && !t.Checked("usevars"));
            QCOMPARE(t.state.settings.lookupname, 0);
            QCOMPARE(t.state.settings.usevars, 0);
        }
        // A file of the wrong length counts as a failure just like a missing one and switches the
        // option off in the same way.
        if (!c.splash || c.splashLength != 76800) {
            QVERIFY(!t.Checked("usesplash"));
            QCOMPARE(t.state.settings.usesplash, 0);
        }
        // A second "OK" closes the dialog now that the failed options are off.
        t.prompts.messages.clear();
        // The files are still missing or wrong. This "OK" passes only because no option asks for
        // them any more.
        t.Click("ok");
        QVERIFY2(t.dialog->result() == QDialog::Accepted, c.name);
        QVERIFY(t.prompts.messages.empty());
        // The failed options went off in the settings already, so they count as no change.
        QCOMPARE(t.dialog->Outcome(), OptionsOutcome::Refill);
    }
    // A "Cancel" after a failed check leaves the options off.
    OptionsUnderTest t;
    // Both look-ups are on at the start, so without the database the "OK" below must fail and
    // leave the dialog open for "Cancel".
    t.home.Remove("tarvelw.mdb");
    t.Open();
    t.Click("ok");
    t.Click("cancel");
    // "Cancel" takes back changes made in the dialog, but not these two: the failed check wrote
    // them to the settings itself.
    QCOMPARE(t.state.settings.lookupname, 0);
    QCOMPARE(t.state.settings.usevars, 0);
}

#ifndef _WIN32
// Opening a FIFO for reading normally blocks until somebody opens it for writing. The file checks
// must therefore treat one as a missing file without waiting on it, and give the same warnings and
// results as for a file that is not there.
void OptionsDialogTest::okTakesAFifoForAMissingFile() {
    struct Case {
        const char* file;  // made a FIFO that nobody writes
        bool useSplash;
        QString warning;
        bool closes;
    };
    const Case cases[] = {
        {"kestrix.gba", false, "Unable To Find Kestrix Rom", true},
        {"tarvelw.mdb", false, "Unable To Find Main Database", false},
        {"splash.raw", true, "Unable To Find Splash File", false},
    };
    for (const Case& c : cases) {
        OptionsUnderTest t;
        // mkfifo fails when the name is taken, so the fixture's regular file has to go first.
        t.home.Remove(c.file);
        QVERIFY2(::mkfifo(t.home.Path(c.file).c_str(), 0600) == 0, c.file);
        t.Open();
        if (c.useSplash) t.Click("usesplash");
        {
            // The inner block limits the watchdog to the click. Its thread is joined at the
            // closing brace, also when the check inside fails and returns early.
            FifoWatchdog watchdog(t.home.Path(c.file));
            t.Click("ok");
            QVERIFY2(!watchdog.Fired(), c.file);  // "OK" waited for a writer
        }
        QCOMPARE(t.prompts.messages.size(), std::size_t{1});
        QCOMPARE(t.prompts.messages[0].text, c.warning);
        QVERIFY2((t.dialog->result() == QDialog::Accepted) == c.closes, c.file);
    }
}
#endif

// Writing the menu ROM over one of its own sources would destroy that source. The chooser still
// takes such a path, and the refusal comes with "OK".
void OptionsDialogTest::okRefusesAnOutputThatIsAnInput() {
    for (const char* input : {"kestrix.gba", "tarvelw.mdb", "tarvelw.cdb", "tarvelw.ini"}) {
        OptionsUnderTest t;
        // The fixture writes the other three inputs but no settings file. With this one all four
        // exist.
        t.home.Write("tarvelw.ini", "number=0\r\n");
        // A copy taken before the chooser changes the setting, to compare with once "OK" has put
        // the old path back.
        const std::string before = t.state.settings.romfile;
        t.Open();
        t.prompts.setNextFileName(t.Path(input));
        t.Click("browseRomfile");
        t.Click("ok");
        QCOMPARE(t.prompts.messages.size(), std::size_t{1});
        QCOMPARE(t.prompts.messages[0].text, QString("Output Rom File Is One Of The Input Files"));
        QVERIFY2(t.dialog->result() != QDialog::Accepted, input);
        // The path goes back, in the settings and in its box; a second "OK" closes.
        QCOMPARE(t.state.settings.romfile, before);
        QCOMPARE(t.Box("romfile"), QString::fromStdString(before));
        t.Click("ok");
        QVERIFY2(t.dialog->result() == QDialog::Accepted, input);
    }
}

void OptionsDialogTest::clearAsksFirstEvenInExpertMode() {
    struct Case {
        const char* name;
        Answer answer;
        bool cleared;
    };
    const Case cases[] = {{"OK", Answer::Ok, true}, {"Cancel", Answer::Cancel, false}};
    for (const Case& c : cases) {
        OptionsUnderTest t;
        // Expert mode is on in both cases, and the question must be asked all the same.
        t.state.settings.expert = 1;
        t.Open();
        t.prompts.setNextAnswer(c.answer);
        t.Click("clear");
        QCOMPARE(t.prompts.messages.size(), std::size_t{1});
        QCOMPARE(t.prompts.messages[0].text, QString("Delete All Custom Settings?"));
        QCOMPARE(t.prompts.messages[0].caption, QString("Custom INI"));
        QCOMPARE(t.prompts.messages[0].style, MessageStyle::OkCancelQuestion);
        // The file goes at once, before the dialog closes.
        QVERIFY2(t.home.Exists("tarvelw.cdb") != c.cleared, c.name);
        // The fixture's custom database holds one record, so the count is 1 if the question was
        // declined and 0 if the records were deleted.
        QCOMPARE(t.state.customDatabase.count(), c.cleared ? 0 : 1);
        t.Click("cancel");
        // "Cancel" cannot bring the deleted records back, so the outcome must still tell the main
        // window to reload.
        QCOMPARE(t.dialog->Outcome(), c.cleared ? OptionsOutcome::Reload : OptionsOutcome::Nothing);
        QCOMPARE(t.state.customDatabase.count(), c.cleared ? 0 : 1);
    }
}

void OptionsDialogTest::fileChoosers() {
    struct Case {
        const char* button;
        const char* box;
        // A pointer to the member of Settings that the button changes, so one loop can serve all
        // four choosers. settings.*c.field reads that member of the given object.
        std::string Settings::*field;
        QString filter;
        bool mayBeNew;
    };
    const Case cases[] = {
        // Every chooser takes a name that does not exist yet, as the template's choosers do.
        {"browseSplashfile", "splashfile", &Settings::splashfile, "Splash File (*.raw)", true},
        {"browseKestrix", "kestrix", &Settings::kestrix, "Kestrix Rom (*.gba)", true},
        {"browseRomfile", "romfile", &Settings::romfile, "Kestrix Menu Rom (*.gba)", true},
        {"browseVarsfile", "varsfile", &Settings::varsfile, "Main Database (*.mdb)", true},
    };
    for (const Case& c : cases) {
        OptionsUnderTest t;
        t.Open();
        const std::string before = t.state.settings.*c.field;
        // A cancelled chooser keeps the path.
        t.Click(c.button);
        // No file name was scripted for the first click, and the prompts answer that as a
        // cancelled chooser.
        QCOMPARE(t.state.settings.*c.field, before);
        QCOMPARE(t.Box(c.box), QString::fromStdString(before));
        // A choice is taken at once.
        t.prompts.setNextFileName(t.Path("chosen.file"));
        t.Click(c.button);
        // The name exists nowhere and has none of the filters' extensions. It must arrive as
        // given, with no extension added.
        QCOMPARE(t.state.settings.*c.field, t.home.Path("chosen.file"));
        QCOMPARE(t.Box(c.box), t.Path("chosen.file"));
        // The cancelled chooser counts as well, so the one that gave a name is the second, at
        // index 1.
        QCOMPARE(t.prompts.filesAsked.size(), std::size_t{2});
        QCOMPARE(t.prompts.filesAsked[1].filter, c.filter);
        QVERIFY2(t.prompts.filesAsked[1].mayBeNew == c.mayBeNew, c.button);
        // "Cancel" puts it back.
        t.Click("cancel");
        // The chooser wrote the path to the settings at once, so "Cancel" must restore the one
        // from before.
        QCOMPARE(t.state.settings.*c.field, before);
    }
}

// The ROM path must end in a separator so that file names can be appended directly. The chooser
// adds one where it is missing and never a second.
void OptionsDialogTest::romPathChooserAddsTheSeparator() {
    struct Case {
        const char* name;
        QString chosen;  // relative to the program directory; "-" cancels
        QString rompath;
    };
    const Case cases[] = {
        {"cancelled", "-", ""},
        {"without separator", "roms", "roms/"},
        {"with separator", "roms/", "roms/"},
    };
    for (const Case& c : cases) {
        OptionsUnderTest t;
        t.Open();
        const QString dir = QString::fromStdString(t.home.Dir());
        // For the cancelled case nothing is scripted, and the path has to stay the program
        // directory.
        if (c.chosen != "-") t.prompts.setNextFolder(dir + c.chosen);
        t.Click("browseRompath");
        QCOMPARE(t.prompts.folderTitles, std::vector<QString>{"Choose Rom Path"});
        QCOMPARE(QString::fromStdString(t.state.settings.rompath), dir + c.rompath);
        QCOMPARE(t.Box("rompath"), dir + c.rompath);
    }
    // The root stays as it is.
    OptionsUnderTest t;
    t.Open();
    // The root already ends in a separator. Adding one would give "//".
    t.prompts.setNextFolder("/");
    t.Click("browseRompath");
    QCOMPARE(t.state.settings.rompath, std::string("/"));
}

// Imports a DAT through the button and checks the one message, the bytes of the database file and
// the outcome. The import writes the file when it runs, so "Cancel" does not undo it and the
// outcome stays Reload. When nothing was added, the outcome is the one the dialog would have had
// without the import.
void OptionsDialogTest::datImportIntoTheMainDatabase() {
    // CRCs taken without the header, as the header-skip rule says; Beta's row is headered all the same
    // (16 bytes over a multiple of 1024).
    const std::string dat = R"dat(<?xml version="1.0"?>
<datafile>
	<header><name>Test Set</name><clrmamepro header="nes.xml"/></header>
	<game name="Alpha (USA)"><rom name="Alpha (USA).nes" size="16384" crc="0A0B0C0D"/></game>
	<game name="Beta (USA)"><rom name="Beta (USA).nes" size="16400" crc="01020304"/></game>
	<game name="Gamma (Europe)"><rom name="Gamma (Europe).nes" size="32768" crc="deadbeef"/></game>
</datafile>
)dat";
    // No header-skip rule here, and the only ROM is 16400 bytes long, 16 over 16 * 1024. It counts
    // as headered, so nothing is left to add.
    const std::string headeredOnly = R"dat(<?xml version="1.0"?>
<datafile><header><name>Headered</name></header>
	<game name="Delta"><rom name="Delta.nes" size="16400" crc="11111111"/></game>
</datafile>
)dat";
    // What the fixture's empty main database contains, byte for byte. Cases that add nothing
    // compare the file with exactly this.
    const std::string existing = "Tarvelin main database\r\n- Sprite following Variables\r\n";
    // The rows follow the order of the DAT, with CRCs in lower case (0A0B0C0D becomes 0a0b0c0d),
    // zeros in the last two fields and CRLF line ends. Beta is missing: 16400 is 16 over a
    // multiple of 1024, while 16384 and 32768 are exact multiples.
    const std::string imported = "0a0b0c0d|Alpha (USA)|0|0\r\ndeadbeef|Gamma (Europe)|0|0\r\n";
    // Expected only with the look-ups off, when the imported rows would have no effect on the
    // list.
    const QString hint =
        "\n\nNames and values are taken from it with \"Look Up Database Name\" and \"Look Up "
        "Variables\" on.";
    struct Case {
        const char* name;
        std::string datBytes;  // "-": the chooser is cancelled; "missing": a file that is not there
        bool otherDatabase;    // the database box names new.mdb, which does not exist yet
        bool lookups;
        bool cancel;            // the dialog ends with "Cancel", else "OK"
        QString caption, text;  // of the one message; "" when none; "%1" the database, "%2" the DAT
        std::string database;   // the database file afterwards
        OptionsOutcome outcome;
    };
    const Case cases[] = {
        {"added, then OK", dat, false, true, false, "Import DAT", "Added 2 ROMs to %1, kept 0, skipped 1 (1 headered).",
         existing + imported, OptionsOutcome::Reload},
        {"added, then Cancel", dat, false, true, true, "Import DAT",
         "Added 2 ROMs to %1, kept 0, skipped 1 (1 headered).", existing + imported, OptionsOutcome::Reload},
        {"added with look-ups off", dat, false, false, false, "Import DAT",
         "Added 2 ROMs to %1, kept 0, skipped 1 (1 headered)." + hint, existing + imported, OptionsOutcome::Reload},
        {"into the database the box names", dat, true, true, false, "Import DAT",
         "Created %1 with 2 ROMs, kept 0, skipped 1 (1 headered).",
         "Tarvelin main database, imported from Test Set\r\nOne known ROM a line: crc|name|flags|follow "
         "(comment)\r\n- Sprite following Variables\r\n" +
             imported,
         OptionsOutcome::Reload},
        {"nothing to add", headeredOnly, false, true, false, "Import DAT",
         "Nothing to add: %1 is unchanged, kept 0, skipped 1 (1 headered).", existing, OptionsOutcome::Refill},
        {"nothing to add, then Cancel", headeredOnly, false, true, true, "Import DAT",
         "Nothing to add: %1 is unchanged, kept 0, skipped 1 (1 headered).", existing, OptionsOutcome::Nothing},
        {"a DAT that cannot be read", "missing", false, true, false, "Error!", "Cannot read the DAT file %2", existing,
         OptionsOutcome::Refill},
        {"chooser cancelled", "-", false, true, true, "", "", existing, OptionsOutcome::Nothing},
    };
    for (const Case& c : cases) {
        OptionsUnderTest t;
        t.state.settings.lookupname = c.lookups;
        t.state.settings.usevars = c.lookups;
        // For "missing" the name of set.dat is still chosen below, but no file is written, which
        // leads to the read error.
        if (c.datBytes != "-" && c.datBytes != "missing") t.home.Write("set.dat", c.datBytes);
        t.Open();
        const QString database = t.Path(c.otherDatabase ? "new.mdb" : "tarvelw.mdb");
        // The import goes into the database named in the box, so the other path has to be chosen
        // before the button is pressed.
        if (c.otherDatabase) {
            t.prompts.setNextFileName(database);
            t.Click("browseVarsfile");
        }
        if (c.datBytes != "-") t.prompts.setNextFileName(t.Path("set.dat"));
        t.Click("importDat");
        // The import runs beside the dialog. This keeps handling events until it has ended; checks
        // of the message or the file made earlier could run too soon.
        QTRY_VERIFY2(!t.dialog->IsImporting(), c.name);
        QCOMPARE(t.prompts.filesAsked.back().filter, QString("ROM-set DAT (*.dat *.xml)"));
        QVERIFY2(t.prompts.messages.size() == (c.caption.isEmpty() ? 0u : 1u), c.name);
        if (!c.caption.isEmpty()) {
            QCOMPARE(t.prompts.messages[0].caption, c.caption);
            // c is const, so the text is copied before replace() edits it in place. The paths are
            // known only now, because each case has its own home.
            const QString text = QString(c.text).replace("%1", database).replace("%2", t.Path("set.dat"));
            QCOMPARE(t.prompts.messages[0].text, text);
            QCOMPARE(t.prompts.messages[0].style,
                     c.caption == "Error!" ? MessageStyle::OkExclamation : MessageStyle::OkInformation);
        }
        // Read before the dialog is closed, so the rows must be in the file by the end of the
        // import and not wait for "OK".
        QVERIFY2(t.home.Read(c.otherDatabase ? "new.mdb" : "tarvelw.mdb") == c.database, c.name);
        t.Click(c.cancel ? "cancel" : "ok");
        QVERIFY2(t.dialog->Outcome() == c.outcome, c.name);
    }
}

void OptionsDialogTest::datImportRunsInTheBackgroundAndCancelStopsIt() {
    OptionsUnderTest t;
    t.home.Write("set.dat", "clrmamepro ( name \"headerless\" )\n");
    const std::string database = t.home.Read("tarvelw.mdb");
    t.Open();
    // The stand-in has read 40 % and goes on until it is stopped (or the test gives up on it).
    std::atomic<bool> giveUp{false};
    bool ran = false;
    t.dialog->SetDatImporter([&](const std::string&, const std::string&, const DatProgress& progress) {
        ran = true;
        DatImportResult result;
        while (progress(40) && !giveUp.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Cancelled is reported only when progress() ended the loop. If the test gave up, the
        // result keeps its default status.
        if (!giveUp.load()) result.status = DatImportStatus::Cancelled;
        return result;
    });
    // Meanwhile the dialog's events go on: the progress dialog shows how far it is, and its Cancel
    // button is pressed.
    bool shown = false;
    // The moment the progress dialog appears is not known, so a timer looks for it every 20 ms.
    QTimer look;
    connect(&look, &QTimer::timeout, [&] {
        auto* progress = t.dialog->findChild<QProgressDialog*>("importProgress");
        // Waiting for exactly 40 shows that the importer's report reached the dialog before the
        // button is pressed.
        if (!progress || !progress->isVisible() || progress->value() != 40) return;
        shown = true;
        // The only push button a QProgressDialog has by default is its Cancel button.
        progress->findChild<QPushButton*>()->click();
    });
    look.start(20);
    QTimer::singleShot(10000, [&] { giveUp.store(true); });
    t.prompts.setNextFileName(t.Path("set.dat"));
    t.Click("importDat");
    // The click returns at once; the import ends on its own.
    QVERIFY(t.dialog->IsImporting());
    QTRY_VERIFY_WITH_TIMEOUT(!t.dialog->IsImporting(), 20000);
    // The three flags tell failures apart: the importer was never called, the progress dialog was
    // never seen at 40, or the loop ended by the time limit and not by the button.
    QVERIFY(ran);
    QVERIFY(shown);
    QVERIFY(!giveUp.load());
    // Stopped by the person: no message, and the database as it was.
    QVERIFY(t.prompts.messages.empty());
    QCOMPARE(t.home.Read("tarvelw.mdb"), database);
    t.Click("cancel");
    // A stopped import leaves nothing behind, so the main window has nothing to do.
    QCOMPARE(t.dialog->Outcome(), OptionsOutcome::Nothing);
}

void OptionsDialogTest::cartridgeSizeAndTheOtherSettings() {
    OptionsUnderTest t;
    t.Open();
    auto* combo = t.dialog->findChild<QComboBox*>("cartSize");
    QVERIFY(combo);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    QCOMPARE(items, QStringList({"4M", "8M", "16M", "32M"}));
    QCOMPARE(combo->currentText(), QString("32M"));
    const std::pair<const char*, const char*> labels[] = {{"subfolders", "Scan Subfolders"},
                                                          {"nointrotitles", "No-Intro Titles"}};
    for (const auto& [name, label] : labels) {
        QCOMPARE(t.dialog->findChild<QCheckBox*>(name)->text(), QString(label));
        QVERIFY(!t.Checked(name));
    }

    // "Cancel" keeps the settings as they were.
    combo->setCurrentIndex(combo->findText("8M"));
    // With the size changed above, two kinds of control are altered, and "Cancel" must drop both.
    // The comparison with a fresh ConfigValues shows that no value was set.
    t.Click("subfolders");
    t.Click("cancel");
    QCOMPARE(t.state.config, ConfigValues());
    QCOMPARE(t.dialog->Outcome(), OptionsOutcome::Nothing);

    // "OK" takes them: the size refills the list (its totals), the subfolders and the titles rescan.
    struct Case {
        const char* name;
        std::function<void(OptionsUnderTest&)> act;
        OptionsOutcome outcome;
    };
    const Case cases[] = {
        {"cartridge size",
         [](OptionsUnderTest& u) {
             // Looked up again in each run, because Open() destroys the earlier dialog together
             // with its combo box.
             auto* sizes = u.dialog->findChild<QComboBox*>("cartSize");
             sizes->setCurrentIndex(sizes->findText("8M"));
         },
         OptionsOutcome::Refill},
        {"subfolders", [](OptionsUnderTest& u) { u.Click("subfolders"); }, OptionsOutcome::Rescan},
        {"titles", [](OptionsUnderTest& u) { u.Click("nointrotitles"); }, OptionsOutcome::Rescan},
    };
    ConfigValues expected;
    // All cases share one fixture, so the values add up in the configuration. Each run changes a
    // single control, and its outcome therefore belongs to that change alone.
    for (const Case& c : cases) {
        t.Open();
        c.act(t);
        t.Click("ok");
        QVERIFY2(t.dialog->Outcome() == c.outcome, c.name);
    }
    // The size is kept in bytes: "8M" is 8 * 1024 * 1024 = 8388608.
    expected.Set("cartsize", 8388608);
    expected.Set("subfolders", 1);
    expected.Set("nointrotitles", 1);
    QCOMPARE(t.state.config, expected);
    t.Open();
    QCOMPARE(t.dialog->findChild<QComboBox*>("cartSize")->currentText(), QString("8M"));
    QVERIFY(t.Checked("subfolders") && t.Checked("nointrotitles"));
    // Nothing was changed this time. Values that differ from the defaults but were there when the
    // dialog opened do not count as a change, so the result is a plain Refill.
    t.Click("ok");
    QCOMPARE(t.dialog->Outcome(), OptionsOutcome::Refill);

    // A size from the command line that the list does not offer stays through "OK".
    t.state.config.Set("cartsize", 2097152);
    t.Open();
    // The pointer from the top of the test belonged to a dialog that is gone, so it is fetched
    // again.
    combo = t.dialog->findChild<QComboBox*>("cartSize");
    QCOMPARE(combo->currentText(), QString("2M"));
    // The four standard sizes and one more for the present value: 2097152 / 1048576 = 2, shown as
    // "2M". Without that entry "OK" would have to replace the size with one from the list.
    QCOMPARE(combo->count(), 5);
    t.Click("ok");
    QCOMPARE(t.state.CartSize(), int64_t{2097152});
}

// The macro's main() creates the QApplication that the widgets and timers need. The moc file has
// to be included here because OptionsDialogTest is declared with Q_OBJECT in a source file.
QTEST_MAIN(OptionsDialogTest)
#include "OptionsDialogTest.moc"
