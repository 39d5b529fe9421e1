// The main window: start-up with and without its files, the busy state during and after each job,
// the commands that start jobs, the ROM folder chooser, the options' outcomes, and closing.
#include <sys/stat.h>

#include <filesystem>

#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QEvent>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>

#include "catalogue/RomIdentity.h"
#include "common/DirectoryLock.h"
#include "database/CustomDatabase.h"
#include "gui/GuiFixture.h"
#include "gui/OptionsDialog.h"
#include "gui/WindowLock.h"
#include "settings/IniFile.h"
#ifndef _WIN32
#include "support/ChildProcess.h"
#endif

using namespace tarvelin;
using namespace tarvelin::testing;

namespace {

// In the order in which a job disables them.
const char* const kBusySet[] = {"infoMode", "menuMode",     "makeRom",    "help",         "ppuHack",
                                "cpuHack",  "followMemory", "palTiming",  "followBox",    "options",
                                "nameBox",  "refresh",      "excludeRom", "up",           "down",
                                "ok",       "cancel",       "reset",      "browseRomPath"};

// A snapshot of what a user can reach at one moment. Its list of names keeps the order of
// kBusySet, so two snapshots, or a snapshot and IdleEnabled(), can be compared with a plain ==.
struct Seen {
    QString title;
    QStringList enabled;  // the members of the busy set that are enabled
    bool listAndExitEnabled;
};

// Asks the live controls rather than any flag of the window. Find() ends the program through
// qFatal when a name matches no control, so a renamed control stops the run instead of counting as
// disabled.
Seen Take(const WindowUnderTest& w) {
    // The last member is one value for two controls: it is true only while the ROM list and "exit"
    // are both enabled. The names are left empty here and filled by the loop.
    Seen snapshot{w.window->windowTitle(), {}, w.Enabled("romList") && w.Enabled("exit")};
    for (const char* name : kBusySet)
        if (w.Enabled(name)) snapshot.enabled << name;
    return snapshot;
}

// The names that Take() lists when no job runs and no edit is open: the 19 of kBusySet without
// "ok", "cancel" and "reset", so 16. "up" and "down" are among them, which holds only once a ROM
// is selected.
QStringList IdleEnabled() {
    QStringList names;
    // The names are wrapped in QByteArray because == on two const char pointers would compare
    // addresses, not letters.
    for (const char* name : kBusySet)
        if (QByteArray(name) != "ok" && QByteArray(name) != "cancel" && QByteArray(name) != "reset") names << name;
    return names;
}

// What the window shows as a job runs, in order: "title ..." for each caption, "busy" once the whole
// busy set is off, "idle" once all of it but the edit buttons is on again, "message ..." for each
// message box with its caption.
class ScreenLog : public QObject {
public:
    // Hooks three sources into the one list of entries, so that captions, state changes and
    // messages stand in the order in which they happened. It takes over prompts.onMessage, so a
    // test that uses this log cannot set its own, and the log has to be alive whenever a message
    // is shown. Create it before Start(), or the first caption is missed.
    explicit ScreenLog(WindowUnderTest& w) : w_(w), captions_(w.window.get()) {
        captions_.onCaption = [this](const QString& caption) { entries << "title " + caption; };
        for (const char* name : kBusySet) w.Find<QWidget>(name)->installEventFilter(this);
        w.prompts.onMessage = [this](const ScriptedPrompts::Shown& shown) { entries << "message " + shown.caption; };
    }
    QStringList entries;

    // Runs for each control that changes, and looks at the whole busy set each time. While a job
    // switches the controls off one by one, the set is neither empty nor equal to IdleEnabled(),
    // so these steps give an empty state and no entry. Only the change that completes a state is
    // logged.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::EnabledChange) return false;
        const QStringList enabled = Take(w_).enabled;
        const QString state = enabled.isEmpty() ? "busy" : enabled == IdleEnabled() ? "idle" : QString();
        // A repeated state is dropped: once "idle" is logged, further changes that still leave the
        // set idle add nothing until "busy" has been seen.
        if (!state.isEmpty() && state != last_) entries << state;
        if (!state.isEmpty()) last_ = state;
        // False lets the event go on to the control; the log only watches.
        return false;
    }

private:
    WindowUnderTest& w_;
    CaptionLog captions_;
    // Starts as "idle" so that controls which settle into the idle state before the first job give
    // no entry of their own.
    QString last_ = "idle";
};

// Records the order in which controls change their enabled state.
class EnabledChanges : public QObject {
public:
    // Object names, one for each change to disabled. A control that goes off twice is listed
    // twice, and one that was off already is missing, since Qt sends no event without a change.
    QStringList disabled;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends EnabledChange after the state has changed, so a control that reads as disabled
        // here has just been switched off. The cast relies on the filter being installed on
        // widgets only.
        if (event->type() == QEvent::EnabledChange && !static_cast<QWidget*>(watched)->isEnabled())
            disabled << watched->objectName();
        return false;
    }
};

// Edits the first ROM so that "OK", "Cancel" and "Reset" are all enabled.
void MakeAllEditButtonsEnabled(WindowUnderTest& w) {
    // Two edits are needed. The new name is confirmed with "ok"; the click on "ppuHack" then
    // leaves a second edit open. Together they bring on the three buttons, which are off in the
    // idle state.
    w.TypeName("Changed");
    w.Click("ok");
    w.Find<QCheckBox>("ppuHack")->click();
    // QVERIFY returns from this helper only. On failure the test is marked as failed, but the
    // calling test function goes on with its next line.
    QVERIFY(w.Enabled("ok") && w.Enabled("cancel") && w.Enabled("reset"));
}

// The emulator image of a length that makes the estimate of the three standard ROMs come to estimate;
// sparse, so that a file of 32 MiB costs next to nothing.
void WriteEmulatorImageFor(const GuiHome& home, int64_t estimate) {
    // Each standard ROM counts with its 16400 bytes and 48 more, so the three take 49344. For an
    // estimate of 33554432 the emulator image becomes 33505088 bytes long. An estimate below 49344
    // must not be passed: the difference would be negative, and the cast would turn it into a huge
    // length.
    const int64_t roms = 3 * (16400 + 48);
    // resize_file needs a file that exists, hence the empty one. This also replaces the 1024 bytes
    // from WriteStandardRoms(), so call that first; called afterwards it would overwrite the
    // length set here.
    home.Write("kestrix.gba", "");
    std::filesystem::resize_file(home.Path("kestrix.gba"), static_cast<std::uintmax_t>(estimate - roms));
}

// Drops paths on the window as a file manager does; true when the window took the drag.
bool Drop(WindowUnderTest& w, const QStringList& paths) {
    // The events below hold only a pointer to this object. It can live on the stack because
    // sendEvent delivers at once and returns after the event is handled.
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    mime.setUrls(urls);
    // Onto the list, which takes drags of its own lines only and hands files on to the window.
    QWidget* list = w.Find<QListView>("romList")->viewport();
    const QPointF centre(list->width() / 2.0, list->height() / 2.0);
    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &enter);
    // A real drag that is refused on entry never gets as far as a drop, so no drop event is sent
    // and the result is false.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &drop);
    return drop.isAccepted();
}

}  // namespace

// Qt Test runs the private slots one after another as test functions. Each builds its own GuiHome
// and window, in most cases anew for each row of a table, so no files or settings pass from one
// test to the next.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void startUpWithAndWithoutItsFiles();
    void busySetDuringAndAfterEachJob();
    void busySetIsDisabledInItsOrder();
    void editButtonsAreDisabledAfterEveryJob();
    void jobCommandsAreRefusedWhileAJobIsPending();
    void romPathChooser();
    void optionsOutcomeIsActedOn();
    void closingSavesOnce();
    void closingDuringAJobSavesAfterIt();
    void escapeDoesNothingAndEnterMakesTheRom();
    void totalsWarnOverTheCartridgeLimit();
    void makeRomOverTheCartridgeLimitAsks();
    void droppedFolderBecomesTheRomPath();
    void droppedRomFilesAreCopiedIntoTheRomFolder();
    void aDropWhoseCopiesAllFailLeavesTheBusyState();
    void datImportReloadsTheMainDatabase();
    void windowStaysClosedWithoutItsLock();
#ifndef _WIN32  // permission bits, checked in a forked child
    void windowSaysThatAFolderThatCannotBeWrittenCannotBe();
#endif
};

// Goes through the eight combinations of INI, main database and custom database. The window is
// checked once as constructed and once after the load and the scan have run.
void MainWindowTest::startUpWithAndWithoutItsFiles() {
    struct Case {
        const char* name;
        bool ini, mdb, cdb;
        QString firstLine, secondLine, nameBox, fullName, comment;
        bool ppuHack, palTiming;
        QString follow;
    };
    // The main record "Alpha Prime (U)|1|7 (from the main database)" gives the full name, the
    // ppuHack tick from 1, the follow value 7 and the comment, whose opening bracket is lost and
    // whose closing one stays. The name box drops the "(U)". The custom record "Alpha
    // Custom|4|9|0" gives the palTiming tick from 4 and the follow value 9. With both, the custom
    // values replace the main ones and are not merged: ppuHack is off again, while full name and
    // comment still come from the main database. "[unk]" marks Beta, which a main database is
    // there for but does not hold.
    const Case cases[] = {
        {"none", false, false, false, "Alpha.nes", "Beta.nes", "Alpha", "Alpha", "", false, false, "0"},
        {"ini", true, false, false, "[16KB] Alpha.nes", "[16KB] Beta.nes", "Alpha", "Alpha", "", false, false, "0"},
        {"mdb", false, true, false, "Alpha.nes", "[unk] Beta.nes", "Alpha Prime", "Alpha Prime (U)",
         "from the main database)", true, false, "7"},
        {"cdb", false, false, true, "Alpha.nes", "Beta.nes", "Alpha Custom", "Alpha", "", false, true, "9"},
        {"ini cdb", true, false, true, "[16KB] Alpha.nes", "[16KB] Beta.nes", "Alpha Custom", "Alpha", "", false, true,
         "9"},
        {"ini mdb", true, true, false, "[16KB] Alpha.nes", "[16KB] [unk] Beta.nes", "Alpha Prime", "Alpha Prime (U)",
         "from the main database)", true, false, "7"},
        {"mdb cdb", false, true, true, "Alpha.nes", "[unk] Beta.nes", "Alpha Custom", "Alpha Prime (U)",
         "from the main database)", false, true, "9"},
        {"all", true, true, true, "[16KB] Alpha.nes", "[16KB] [unk] Beta.nes", "Alpha Custom", "Alpha Prime (U)",
         "from the main database)", false, true, "9"},
    };
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        if (c.ini) {
            // The callback changes the settings of a first start, so apart from showsize the INI
            // holds what a start without an INI would use. That keeps the "[16KB]" prefix the only
            // difference the file makes.
            home.WriteIni([&](Settings& settings) { settings.showsize = 1; });
        }
        if (c.mdb)
            home.WriteMainDatabase({CrcKeyText(home.alphaCrc) + "|Alpha Prime (U)|1|7 (from the main database)"});
        if (c.cdb) home.WriteCustomDatabase({CrcKeyText(home.alphaCrc) + "|Alpha Custom|4|9|0"});

        WindowUnderTest w(home);
        // These two checks come before Start(): the caption and the ticked infoMode are already
        // there when the window is constructed, without any job.
        QCOMPARE(w.window->windowTitle(), QString("Tarvelin v1.2a"));
        QVERIFY(w.Checked("infoMode"));
        w.Start();

        // Checked first because at(0) and at(1) below need the lines to exist; a failed QVERIFY2
        // leaves the test function before they are reached.
        QVERIFY2(w.Lines().size() == 3, c.name);
        QCOMPARE(w.Lines().at(0), c.firstLine);
        QCOMPARE(w.Lines().at(1), c.secondLine);
        QCOMPARE(w.SelectedLine(), 0);
        QCOMPARE(w.window->SelectedEntry(), 0);
        QCOMPARE(w.Text("nameBox"), c.nameBox);
        QCOMPARE(w.Text("fullName"), c.fullName);
        QCOMPARE(w.Text("comment"), c.comment);
        QCOMPARE(w.Checked("ppuHack"), c.ppuHack);
        QCOMPARE(w.Checked("palTiming"), c.palTiming);
        QCOMPARE(w.Text("followBox"), c.follow);
        QCOMPARE(w.Text("romSize"), QString("16KB"));
        QCOMPARE(w.Text("totalRoms"), QString("3"));
        QCOMPARE(w.Text("romPathField"), QString::fromStdString(home.Dir()));
        const Seen idle = Take(w);
        QCOMPARE(idle.title, QString("Tarvelin v1.2a"));
        QCOMPARE(idle.enabled, IdleEnabled());
        // Missing databases or a missing INI are no reason for a message box, in any of the eight
        // cases.
        QVERIFY(w.prompts.messages.empty());
    }
}

void MainWindowTest::busySetDuringAndAfterEachJob() {
    // Each job shows its caption, then disables the busy set; its messages come while it is busy;
    // at its end the caption goes back and the controls come on again. The start-up load leaves the
    // window idle before the scan begins.
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    // Created before Start() so that it sees the load and the scan of the start-up as well as the
    // two jobs that are clicked.
    ScreenLog log(w);
    std::vector<Seen> started;
    // The signal comes once the controls are off, so each snapshot shows the window as it is
    // during the job.
    QObject::connect(w.window.get(), &QtMainWindow::jobStarted, [&] { started.push_back(Take(w)); });
    w.Start();
    w.ClickAndWait("refresh");
    w.ClickAndWait("makeRom");

    const QString idle = "title Tarvelin v1.2a";
    // In each job the new caption comes before "busy", and the plain caption is back before
    // "idle". The build changes its caption once more while busy, and "Rom Built" is shown before
    // the controls return. A step moved across one of these points changes the list and fails
    // here.
    QCOMPARE(log.entries, QStringList({
                              "title Tarvelin v1.2a - Loading Settings",
                              "busy",
                              idle,
                              "idle",
                              "title Tarvelin v1.2a - Loading Path",
                              "busy",
                              idle,
                              "idle",
                              "title Tarvelin v1.2a - Loading Path",
                              "busy",
                              idle,
                              "idle",
                              "title Tarvelin v1.2a - Building Rom - Adding KTRX Rom",
                              "busy",
                              "title Tarvelin v1.2a - Building Rom - Adding Roms",
                              "message Rom Built",
                              idle,
                              "idle",
                          }));
    // The four jobs are the start-up load, the scan after it, the scan of "refresh" and the build.
    QCOMPARE(started.size(), std::size_t{4});
    for (const Seen& busy : started) {
        QCOMPARE(busy.enabled, QStringList());
        // The ROM list and "exit" are outside the busy set and stay usable during a job, so the
        // user can still scroll and leave.
        QVERIFY(busy.listAndExitEnabled);
    }
    const Seen after = Take(w);
    QCOMPARE(after.title, QString("Tarvelin v1.2a"));
    QCOMPARE(after.enabled, IdleEnabled());
    QVERIFY(after.listAndExitEnabled);
    QVERIFY(home.Exists("KestrixMenu.gba"));
}

void MainWindowTest::busySetIsDisabledInItsOrder() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    // A control that is off already sends no event when a job disables it. Without this step "ok",
    // "cancel" and "reset" would be missing from the recorded order.
    MakeAllEditButtonsEnabled(w);
    EnabledChanges changes;
    // The filters go on only now, after the edits, so that the list holds the changes of the
    // refresh and nothing from the start-up.
    for (const char* name : kBusySet) w.Find<QWidget>(name)->installEventFilter(&changes);
    w.ClickAndWait("refresh");
    QStringList expected;
    for (const char* name : kBusySet) expected << name;
    // Equality also shows that each control goes off exactly once: a second switch-off, for
    // example of "ok" at the end of the job, would add a name.
    QCOMPARE(changes.disabled, expected);
}

// A job replaces what the edit buttons refer to, so an edit that was open before it must not leave
// them enabled. Three jobs are tried, each from a window on which all three buttons are on.
void MainWindowTest::editButtonsAreDisabledAfterEveryJob() {
    struct Case {
        const char* name;
        std::function<void(WindowUnderTest&)> runJob;
    };
    const Case cases[] = {
        {"Refresh", [](WindowUnderTest& w) { w.ClickAndWait("refresh"); }},
        {"Make Rom", [](WindowUnderTest& w) { w.ClickAndWait("makeRom"); }},
        {"Options reload",
         [](WindowUnderTest& w) {
             // Both the answer and the dialog script have to be in place before "options" is
             // clicked, since they serve the dialog which that click opens. "clear" takes effect
             // at once, so closing the dialog with "cancel" afterwards still leads to a reload.
             w.prompts.setNextAnswer(Answer::Ok);
             w.prompts.onDialog = [](QDialog& dialog) {
                 dialog.findChild<QPushButton*>("clear")->click();
                 dialog.findChild<QPushButton*>("cancel")->click();
             };
             w.ClickAndWait("options");
         }},
    };
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        WindowUnderTest w(home);
        w.Start();
        MakeAllEditButtonsEnabled(w);
        c.runJob(w);
        QVERIFY2(!w.window->IsJobPending(), c.name);
        QVERIFY2(!w.Enabled("ok") && !w.Enabled("cancel") && !w.Enabled("reset"), c.name);
        // Shows that the window has left the busy state. Without it, the check above would also
        // pass on a window where everything is still disabled.
        QVERIFY2(w.Enabled("makeRom"), c.name);
    }
}

void MainWindowTest::jobCommandsAreRefusedWhileAJobIsPending() {
    // Between the start-up job's end and the scan's start the controls are enabled for a moment; a
    // command that starts a job then does nothing, not even its save.
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    CaptionLog log(w.window.get());
    // The watched control comes on twice, after the load and after the scan. The flag limits the
    // attempt to the first time, and it is set before the clicks so that nothing they cause can
    // enter again.
    bool tried = false;
    // The moment the first job has left the busy state: the last control of the busy set is on again.
    class OnEnabled : public QObject {
    public:
        std::function<void()> then;
        // Reacts only when the control has become enabled; the same event type arrives when it is
        // switched off.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::EnabledChange && static_cast<QWidget*>(watched)->isEnabled()) then();
            return false;
        }
    } lastOn;
    lastOn.then = [&] {
        if (tried) return;
        tried = true;
        // The caption is back already at this point, so the window looks idle although the scan is
        // still to come. That is the gap in which a user could click.
        QCOMPARE(w.window->windowTitle(), QString("Tarvelin v1.2a"));
        w.Click("refresh");
        w.Click("makeRom");
        w.Click("options");
    };
    // "browseRomPath" is the last name of kBusySet. A control from the middle of the set would
    // fire while others, perhaps the buttons to be clicked, are still off.
    w.Find<QWidget>("browseRomPath")->installEventFilter(&lastOn);
    w.Start();
    QVERIFY(tried);
    // Exactly two pairs of captions, load and scan. A refresh that was let through would add
    // another "Loading Path", and a build its own captions.
    QCOMPARE(log.captions, QStringList({"Tarvelin v1.2a - Loading Settings", "Tarvelin v1.2a",
                                        "Tarvelin v1.2a - Loading Path", "Tarvelin v1.2a"}));
    // The custom database is written by the save that precedes a job, so its absence shows that
    // the commands were turned away before that step.
    QVERIFY(!home.Exists("tarvelw.cdb"));
    QVERIFY(!home.Exists("KestrixMenu.gba"));
}

void MainWindowTest::romPathChooser() {
    // Paths relative to the program directory.
    struct Case {
        const char* name;
        QString start;   // the ROM path before
        QString chosen;  // "-" cancels the chooser
        bool rescans;
        QString field;  // the ROM path afterwards
    };
    // An empty start is the program directory itself. Choosing "more" from there is stored as
    // "more/", while choosing "more" when "more/" is set counts as the same folder and starts no
    // scan. "MORE" against "more/" counts as a change, so the comparison respects letter case.
    const Case cases[] = {
        {"cancelled", "", "-", false, ""},
        {"same folder", "", "", false, ""},
        {"same folder without its separator", "more/", "more", false, "more/"},
        {"another folder gets a separator", "", "more", true, "more/"},
        {"another folder with its separator", "", "more/", true, "more/"},
        {"other letter case names another folder", "more/", "MORE", true, "MORE/"},
    };
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        const QString dir = QString::fromStdString(home.Dir());
        QDir(dir).mkdir("more");
        QDir(dir).mkdir("MORE");
        // The folder has to exist first: writing a file creates no directories, and the failure
        // would go unnoticed here.
        home.WriteRom("more/Delta.nes", 4);
        home.WriteIni([&](Settings& settings) { settings.rompath = (dir + c.start).toStdString(); });
        WindowUnderTest w(home);
        w.Start();
        QCOMPARE(w.Text("romPathField"), dir + c.start);
        // For "-" no folder is handed to the prompts, and the chooser then ends as if it had been
        // cancelled.
        if (c.chosen != "-") w.prompts.setNextFolder(dir + c.chosen);
        // A plain Click, not ClickAndWait: whether a job was started has to be read before it is
        // waited for.
        w.Click("browseRomPath");
        QCOMPARE(w.prompts.folderTitles, std::vector<QString>{"Choose Rom Path"});
        QVERIFY2(w.window->IsJobPending() == c.rescans, c.name);
        w.window->WaitForJob();
        QCOMPARE(w.Text("romPathField"), dir + c.field);
        QCOMPARE(QString::fromStdString(w.state.settings.rompath), dir + c.field);
    }
}

// Each way of leaving the options dialog leads to the least work that fits: nothing, a refill of
// the list, a scan, or a full reload. The captions tell which jobs ran, and the first line tells
// what the list shows.
void MainWindowTest::optionsOutcomeIsActedOn() {
    struct Case {
        const char* name;
        std::function<void(QDialog&)> inDialog;
        QStringList jobTitles;
        QString firstLine;
    };
    auto click = [](QDialog& dialog, const char* name) { dialog.findChild<QAbstractButton*>(name)->click(); };
    // The same tick on showsize has no effect with "cancel" and shows "[16KB]" with "ok", without
    // a job. Changing cleanlist needs the folder read again, hence one "Loading Path". After
    // "clear" the settings are loaded too, and a scan follows as at start-up.
    const Case cases[] = {
        {"Cancel",
         [&](QDialog& d) {
             click(d, "showsize");
             click(d, "cancel");
         },
         {},
         "Alpha.nes"},
        {"OK refills",
         [&](QDialog& d) {
             click(d, "showsize");
             click(d, "ok");
         },
         {},
         "[16KB] Alpha.nes"},
        {"OK rescans",
         [&](QDialog& d) {
             click(d, "cleanlist");
             click(d, "ok");
         },
         {"Tarvelin v1.2a - Loading Path"},
         "Alpha.nes"},
        {"Clear then Cancel reloads",
         [&](QDialog& d) {
             click(d, "clear");
             click(d, "cancel");
         },
         {"Tarvelin v1.2a - Loading Settings", "Tarvelin v1.2a - Loading Path"},
         "Alpha.nes"},
    };
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        WindowUnderTest w(home);
        w.Start();
        // Created after Start(), so the captions of the start-up jobs are not counted.
        CaptionLog log(w.window.get());
        // The emulator image is measured again after the dialog, whatever its outcome.
        home.Write("kestrix.gba", std::string(2048, '\x2e'));
        // The start-up writes no INI, so the one found after the dialog was written because of the
        // "options" command.
        QVERIFY(!home.Exists("tarvelw.ini"));
        w.prompts.onDialog = c.inDialog;
        w.ClickAndWait("options");
        QStringList jobTitles;
        for (const QString& caption : log.captions)
            if (caption != "Tarvelin v1.2a") jobTitles << caption;
        QCOMPARE(jobTitles, c.jobTitles);
        QCOMPARE(w.Lines().at(0), c.firstLine);
        QCOMPARE(w.state.emulatorImageSize, int64_t{2048});
        // Both files exist after each of the four outcomes, "cancel" included.
        QVERIFY2(home.Exists("tarvelw.ini"), c.name);
        QVERIFY2(home.Exists("tarvelw.cfg"), c.name);
        QCOMPARE(w.window->windowTitle(), QString("Tarvelin v1.2a"));
    }
}

void MainWindowTest::closingSavesOnce() {
    struct Case {
        const char* name;
        std::function<void(WindowUnderTest&)> close;
    };
    const Case cases[] = {
        {"Exit", [](WindowUnderTest& w) { w.Click("exit"); }},
        {"close box", [](WindowUnderTest& w) { w.window->close(); }},
    };
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        WindowUnderTest w(home);
        w.Start();
        // The first name is confirmed and has to reach the custom database; the second is left
        // open, so closing has something to ask about.
        w.TypeName("Alpha Mine");
        w.Click("ok");
        w.TypeName("Not Confirmed");
        // Closing asks about the unconfirmed edit, as leaving the ROM does; Cancel drops it.
        w.prompts.setNextAnswer(Answer::Cancel);
        c.close(w);
        QVERIFY2(!w.window->isVisible(), c.name);
        QCOMPARE(w.prompts.Captions(), std::vector<QString>{"Custom INI"});
        QCOMPARE(home.Read("tarvelw.ini"), FormatSettings(w.state.settings, w.state.mappers));
        // Holds "Alpha Mine", not "Not Confirmed". The line ends are compared as well, since
        // Read() opens the file in binary mode.
        QCOMPARE(home.Read("tarvelw.cdb"),
                 "# TARVELW Custom DataBase INI\r\n\r\n[db]\r\n" + CrcKeyText(home.alphaCrc) + "|Alpha Mine|0|0|0\r\n");
        // With the files gone, a second save would show by creating them again. Neither another
        // close() nor the destruction of the window may do so.
        home.Remove("tarvelw.ini");
        home.Remove("tarvelw.cdb");
        w.window->close();
        w.window.reset();
        QVERIFY2(!home.Exists("tarvelw.ini") && !home.Exists("tarvelw.cdb"), c.name);
    }
}

void MainWindowTest::closingDuringAJobSavesAfterIt() {
    // The start-up load reads the INI, whose splash option is on where a first start has it off; the
    // INI saved at closing has it on, so the save came after the job. (A build is stopped by the
    // closing: see WindowJobsTest.)
    GuiHome home;
    home.WriteStandardRoms();
    home.WriteIni([&](Settings& settings) { settings.usesplash = 1; });
    WindowUnderTest w(home);
    // Before StartUp() the state holds first-start values, even with an INI in the directory. A
    // save at this point would therefore write usesplash=0 over the user's 1.
    QCOMPARE(w.state.settings.usesplash, 0);
    // Start() cannot be used here, because it waits for the jobs and the window would then close
    // idle.
    w.window->show();
    QSignalSpy started(w.window.get(), &QtMainWindow::jobStarted);
    w.window->StartUp();
    QVERIFY(w.window->IsJobPending());
    // A second close while the first waits for the job saves nothing yet.
    bool secondClose = false;
    // The timer fires only when events are processed again, which happens inside the close() below
    // while it waits for the job. So the second close is nested in the first.
    QTimer::singleShot(0, w.window.get(), [&] {
        secondClose = true;
        const std::string before = home.Read("tarvelw.ini");
        w.window->close();
        QCOMPARE(home.Read("tarvelw.ini"), before);
    });
    w.window->close();
    // Proves that the timer ran. Otherwise the comparison inside it might never have been made.
    QVERIFY(secondClose);
    QVERIFY(!w.window->IsJobPending());
    QVERIFY(!w.window->isVisible());
    // The scan that follows the load is not begun once the window closes.
    QCOMPARE(started.count(), 1);
    QVERIFY(!home.Exists("KestrixMenu.gba"));
    // The line end belongs to the pattern, so that the value is exactly 1 and not a longer number
    // that begins with it.
    QVERIFY(home.Read("tarvelw.ini").find("usesplash=1\r\n") != std::string::npos);
}

void MainWindowTest::escapeDoesNothingAndEnterMakesTheRom() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    // Escape is tried first, while neither file exists; after the build their absence could no
    // longer be checked.
    QTest::keyClick(w.window.get(), Qt::Key_Escape);
    QVERIFY(w.window->isVisible());
    QVERIFY(!home.Exists("tarvelw.ini"));
    QVERIFY(!home.Exists("KestrixMenu.gba"));
    QTest::keyClick(w.window.get(), Qt::Key_Return);
    w.window->WaitForJob();
    QVERIFY(home.Exists("KestrixMenu.gba"));
    QCOMPARE(w.prompts.messages.back().text, QString("Done!"));
}

void MainWindowTest::totalsWarnOverTheCartridgeLimit() {
    // 32 times 1024 times 1024 bytes. The limit itself still fits; one byte more does not.
    constexpr int64_t kLimit = 33554432;
    const QString tooBig =
        "Too big for a GBA cartridge: the menu ROM comes to 33554433 bytes, over the 33554432 "
        "bytes (32 MiB) that a cartridge can address. Exclude some ROMs.";
    const QString paddedTooBig =
        "Too big for a GBA cartridge: padded, the menu ROM comes to 67108864 bytes, over the "
        "33554432 bytes (32 MiB) that a cartridge can address. Without padding it fits.";
    struct Case {
        const char* name;
        int64_t estimate;
        bool padsize;
        QString tip;  // empty: it fits, and the value has the usual colour
    };
    // With padding, 33554431 grows to 33554432 and fits, but 33554432 grows to 67108864: a size
    // that is exactly 32 MiB is not left as it is. The last row therefore warns about the padding
    // alone, with a text that says the ROM would fit without it.
    const Case cases[] = {
        {"at the limit", kLimit, false, ""},
        {"a byte over", kLimit + 1, false, tooBig},
        {"padded to the limit", kLimit - 1, true, ""},
        {"padded past the limit", kLimit, true, paddedTooBig},
    };
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        WriteEmulatorImageFor(home, c.estimate);
        home.WriteIni([&](Settings& settings) {
            settings.padsize = c.padsize;
            settings.usembyte = 1;
        });
        WindowUnderTest w(home);
        w.Start();
        // The scan's totals, which the job shows from its own thread.
        QCOMPARE(w.Text("totalSize"), QString(c.padsize ? (c.tip.isEmpty() ? "32.00/32.00" : "32.00/64.00") : "32.00"));
        auto* size = w.Find<QLabel>("totalSize");
        // The tool tip is rich text, so it is turned into plain text before it is compared with
        // the expected words.
        QVERIFY2(QTextDocumentFragment::fromHtml(size->toolTip()).toPlainText() == c.tip, c.name);
        const QColor usual = w.window->palette().color(QPalette::WindowText);
        // The colour differs from the window's usual one exactly when there is a tip; either
        // without the other fails.
        QVERIFY2((size->palette().color(QPalette::WindowText) == usual) == c.tip.isEmpty(), c.name);
        QVERIFY(usual != QColor(0xc0, 0, 0));
        // Excluding a ROM brings the size back under the limit; the warning goes with the next refill.
        w.Find<QCheckBox>("excludeRom")->click();
        // "ok" confirms the exclusion and refills the totals. Without the 16448 bytes of one ROM,
        // 33554433 becomes 33537985, and the padded case comes to 33554432 again, so all four
        // cases fit.
        w.Click("ok");
        QVERIFY2(size->toolTip().isEmpty(), c.name);
        QCOMPARE(size->palette().color(QPalette::WindowText), usual);
    }
}

void MainWindowTest::makeRomOverTheCartridgeLimitAsks() {
    constexpr int64_t kLimit = 33554432;
    struct Case {
        const char* name;
        int64_t estimate;
        Answer answer;
        bool expert;
        bool asked, built;
    };
    // The estimate at the limit builds without a question, one byte more asks. Expert mode does
    // not skip the question, and "OK" builds in spite of the size.
    const Case cases[] = {
        {"fits: no question", kLimit, Answer::Ok, false, false, true},
        {"too big, Cancel", kLimit + 1, Answer::Cancel, false, true, false},
        {"too big, Cancel, expert mode", kLimit + 1, Answer::Cancel, true, true, false},
        {"too big, OK", kLimit + 1, Answer::Ok, false, true, true},
    };
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        WriteEmulatorImageFor(home, c.estimate);
        home.WriteIni([&](Settings& settings) { settings.expert = c.expert; });
        WindowUnderTest w(home);
        w.Start();
        w.prompts.setNextAnswer(c.answer);
        w.Click("makeRom");
        // Read before waiting: after a Cancel no job may have been started at all.
        QVERIFY2(w.window->IsJobPending() == c.built, c.name);
        w.window->WaitForJob();
        QVERIFY2(!w.prompts.messages.empty(), c.name);
        const auto& first = w.prompts.messages.front();
        QVERIFY2((first.caption == "Warning!") == c.asked, c.name);
        if (c.asked) {
            QCOMPARE(first.text, QString("Too big for a GBA cartridge: the menu ROM comes to 33554433 bytes, over the "
                                         "33554432 bytes (32 MiB) that a cartridge can address. Exclude some "
                                         "ROMs.\n\nWrite it anyway?"));
            QCOMPARE(first.style, MessageStyle::OkCancelQuestion);
        }
        QVERIFY2(home.Exists("KestrixMenu.gba") == c.built, c.name);
        // After a Cancel the question is also the last message, so its text is not "Done!".
        QVERIFY2((w.prompts.messages.back().text == "Done!") == c.built, c.name);
        // Cancel does nothing at all, not even the save that comes before a build.
        QVERIFY2(home.Exists("tarvelw.cdb") == c.built, c.name);
    }
}

void MainWindowTest::droppedFolderBecomesTheRomPath() {
    // Paths relative to the program directory, as the ".." chooser's cases.
    struct Case {
        const char* name;
        QStringList dropped;
        bool duringAJob;
        bool taken, rescans;
        QString field;
    };
    // Two folders are accepted as a drag but change nothing and give one message. During a job the
    // drag itself is refused, so nothing is dropped and no message appears.
    const Case cases[] = {
        {"another folder rescans", {"more"}, false, true, true, "more/"},
        {"the same folder does not", {""}, false, true, false, ""},
        {"the same folder without its separator does not", {"-"}, false, true, false, ""},
        {"refused while a job runs", {"more"}, true, false, false, ""},
        {"two folders are no ROM path", {"more", "other"}, false, true, false, ""},
    };
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        const QString dir = QString::fromStdString(home.Dir());
        QDir(dir).mkdir("more");
        QDir(dir).mkdir("other");
        home.WriteRom("more/Delta.nes", 4);
        // "-" is the program directory as file managers give a folder, without its separator.
        WindowUnderTest w(home);
        w.Start();
        // Every drop of files is the window's: no control but the list takes drops, and the list
        // takes its own lines only.
        QListView* list = w.Find<QListView>("romList");
        for (QWidget* child : w.window->findChildren<QWidget*>())
            QVERIFY2(child == list || child == list->viewport() || !child->acceptDrops(),
                     qPrintable(child->objectName()));
        // The refresh is not waited for, so it is still pending when the drop arrives.
        if (c.duringAJob) w.Click("refresh");
        QStringList paths;
        // Dir() ends with a separator, so an empty name gives the folder with it and "-" the same
        // folder without it. Both have to be recognised as the current ROM path.
        for (const QString& path : c.dropped) paths << (path == "-" ? dir.chopped(1) : dir + path);
        QVERIFY2(Drop(w, paths) == c.taken, c.name);
        QVERIFY2(w.window->IsJobPending() == (c.rescans || c.duringAJob), c.name);
        w.window->WaitForJob();
        QCOMPARE(w.Text("romPathField"), dir + c.field);
        QCOMPARE(QString::fromStdString(w.state.settings.rompath), dir + c.field);
        // "more" holds only Delta.nes, so the list shows whether the new folder was really scanned
        // or only its name was taken over.
        QVERIFY2(w.Lines() == QStringList(c.rescans ? QStringList{"Delta.nes"}
                                                    : QStringList{"Alpha.nes", "Beta.nes", "Gamma.nes"}),
                 c.name);
        QVERIFY2(w.prompts.messages.size() == (c.dropped.size() > 1 ? 1u : 0u), c.name);
    }
}

void MainWindowTest::droppedRomFilesAreCopiedIntoTheRomFolder() {
    struct Case {
        const char* name;
        QStringList dropped;  // in the folder "incoming"
        Answer answer;
        QString caption, text;  // of the one message; "%1" is the ROM folder
        QStringList lines;      // the list afterwards
    };
    const QStringList before = {"Alpha.nes", "Beta.nes", "Gamma.nes"};
    // In the first case four files are dropped: Delta.nes and Echo.NES are new, which makes 2 to
    // copy, Alpha.nes is there already, and notes.txt is no ROM. The upper-case ending counts as
    // .nes. With two files named Delta.nes, the second is reported as already there, as if the
    // first had been copied.
    const Case cases[] = {
        {"new and existing ROMs and another file, OK",
         {"Delta.nes", "Alpha.nes", "Echo.NES", "notes.txt"},
         Answer::Ok,
         "Copy Roms",
         "Copy 2 Rom Files Into %1?\n1 file is already there, not overwritten.\n1 item is not .nes, .zip or .7z, "
         "ignored.",
         {"Alpha.nes", "Beta.nes", "Delta.nes", "Echo.NES", "Gamma.nes"}},
        {"Cancel copies nothing", {"Delta.nes"}, Answer::Cancel, "Copy Roms", "Copy 1 Rom File Into %1?", before},
        {"two of one name: the first is copied",
         {"Delta.nes", "../incoming2/Delta.nes"},
         Answer::Ok,
         "Copy Roms",
         "Copy 1 Rom File Into %1?\n1 file is already there, not overwritten.",
         {"Alpha.nes", "Beta.nes", "Delta.nes", "Gamma.nes"}},
        {"only ROMs that are there already",
         {"Alpha.nes", "Beta.nes"},
         Answer::Ok,
         "Warning!",
         "Nothing To Copy Into %1\n2 files are already there, not overwritten.",
         before},
        {"no ROM at all",
         {"notes.txt"},
         Answer::Ok,
         "Warning!",
         "Drop one folder to make it the Rom Path, or .nes, .zip and .7z files to copy them into it.",
         before},
    };
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        const std::string alpha = home.Read("Alpha.nes");
        QDir(QString::fromStdString(home.Dir())).mkdir("incoming");
        QDir(QString::fromStdString(home.Dir())).mkdir("incoming2");
        // The two Delta.nes files have different seeds and so different bytes. Comparing the copy
        // with the one in "incoming" shows which of them was taken.
        home.WriteRom("incoming2/Delta.nes", 11);
        home.WriteRom("incoming/Delta.nes", 4);
        home.WriteRom("incoming/Echo.NES", 5);
        home.WriteRom("incoming/Alpha.nes", 9);  // another ROM of the same name
        home.WriteRom("incoming/Beta.nes", 10);
        home.Write("incoming/notes.txt", "not a ROM");
        WindowUnderTest w(home);
        w.Start();
        w.prompts.setNextAnswer(c.answer);
        QStringList paths;
        for (const QString& name : c.dropped) paths << QString::fromStdString(home.Path("incoming/")) + name;
        QVERIFY(Drop(w, paths));
        w.window->WaitForJob();
        QVERIFY2(w.prompts.messages.size() == 1, c.name);
        QCOMPARE(w.prompts.messages[0].caption, c.caption);
        // The text is copied first because replace() changes the string it is called on, and the
        // cases are const.
        QCOMPARE(w.prompts.messages[0].text, QString(c.text).replace("%1", QString::fromStdString(home.Dir())));
        QCOMPARE(w.Lines(), c.lines);
        // A copy is the dropped file byte for byte, and a ROM that was there stays as it was.
        for (const QString& line : c.lines)
            if (!before.contains(line))
                QCOMPARE(home.Read(line.toStdString()), home.Read("incoming/" + line.toStdString()));
        QCOMPARE(home.Read("Alpha.nes"), alpha);
        QVERIFY(!home.Exists("notes.txt"));
    }
}

void MainWindowTest::aDropWhoseCopiesAllFailLeavesTheBusyState() {
    GuiHome home;
    home.WriteStandardRoms();
    QDir(QString::fromStdString(home.Dir())).mkdir("incoming");
    home.WriteRom("incoming/Delta.nes", 4);
    WindowUnderTest w(home);
    w.Start();
    // The file goes while the question is asked: its copy fails, and there is nothing new to scan.
    w.prompts.onMessage = [&](const ScriptedPrompts::Shown& shown) {
        // Tied to the caption so that the file is removed at the question and not at the message
        // that follows.
        if (shown.caption == "Copy Roms") home.Remove("incoming/Delta.nes");
    };
    QVERIFY(Drop(w, {QString::fromStdString(home.Path("incoming/Delta.nes"))}));
    w.window->WaitForJob();
    // The question, and then one message after the copy has failed.
    QCOMPARE(w.prompts.messages.size(), std::size_t{2});
    QCOMPARE(w.prompts.messages[0].caption, QString("Copy Roms"));
    QCOMPARE(w.Lines(), QStringList({"Alpha.nes", "Beta.nes", "Gamma.nes"}));
    QCOMPARE(w.window->windowTitle(), QString("Tarvelin v1.2a"));
    // With no new file there is no scan whose end would switch the controls on again, so the drop
    // has to leave the busy state by itself.
    QVERIFY(w.Enabled("makeRom"));
    QVERIFY(w.Enabled("refresh"));
    QVERIFY(!home.Exists("Delta.nes"));
}

void MainWindowTest::datImportReloadsTheMainDatabase() {
    // The options dialog's DAT import, then "Cancel": the main window loads the changed database.
    GuiHome home;
    home.WriteStandardRoms();
    home.WriteMainDatabase({});
    // The entry carries the CRC that WriteRom() returned for Alpha.nes. Its size of 16384 is the
    // data without the 16 bytes of header.
    home.Write("set.dat",
               "clrmamepro ( name \"Set\" header \"nes.xml\" )\ngame ( name \"Alpha From A DAT\" rom ( "
               "name \"Alpha.nes\" size 16384 crc " +
                   CrcKeyText(home.alphaCrc) + " ) )\n");
    WindowUnderTest w(home);
    w.Start();
    // The main database is still empty, so the name comes from the file name. This is the value
    // that the import has to change.
    QCOMPARE(w.Text("nameBox"), QString("Alpha"));
    w.prompts.setNextFileName(QString::fromStdString(home.Path("set.dat")));
    w.prompts.onDialog = [](QDialog& dialog) {
        dialog.findChild<QAbstractButton*>("importDat")->click();
        // The import goes on after the click returns. QTRY_VERIFY processes events until it has
        // ended, or fails after its timeout; only then is the dialog closed.
        QTRY_VERIFY(!static_cast<OptionsDialog&>(dialog).IsImporting());
        dialog.findChild<QAbstractButton*>("cancel")->click();
    };
    w.ClickAndWait("options");
    QCOMPARE(w.prompts.messages.size(), std::size_t{1});
    QCOMPARE(w.prompts.messages[0].caption, QString("Import DAT"));
    QCOMPARE(w.Text("nameBox"), QString("Alpha From A DAT"));
    // No "[unk]" stands before the name, so the ROM is now found in the main database.
    QCOMPARE(w.Lines().at(0), QString("Alpha.nes"));
}

void MainWindowTest::windowStaysClosedWithoutItsLock() {
    struct Case {
        const char* name;
        bool heldByAnotherWindow;
        QString text;  // "%1" is the program directory
    };
    const Case cases[] = {
        {"another window", true, "The Program Directory Is In Use By Another Tarvelin:\n%1"},
        {"a lock file that is a directory", false,
         "Unable To Lock The Program Directory:\n%1tarvelw.lock is a directory"},
    };
    for (const Case& c : cases) {
        GuiHome home;
        DirectoryLock other;
        if (c.heldByAnotherWindow) {
            // Held by "other" until the end of this pass of the loop, so the attempt below meets a
            // lock that is taken.
            QCOMPARE(other.Acquire(home.Dir(), "window", std::chrono::milliseconds(0)),
                     DirectoryLock::Status::Acquired);
        } else {
            // A directory under the lock file's name cannot be opened as a file, so locking fails
            // although nobody holds the lock. The message has to differ from the one about another
            // Tarvelin.
            std::filesystem::create_directory(home.Path("tarvelw.lock"));
        }
        ScriptedPrompts prompts;
        DirectoryLock lock;
        QVERIFY2(!LockProgramDirForWindow(lock, home.Dir(), prompts), c.name);
        QCOMPARE(prompts.messages.size(), std::size_t{1});
        QCOMPARE(prompts.messages[0].caption, QString("Error!"));
        QCOMPARE(prompts.messages[0].text, QString(c.text).arg(QString::fromStdString(home.Dir())));
    }
    // The counterpart: in a directory that nobody uses, the lock is obtained and no message is
    // shown. Without it, a function that refuses each time would pass the cases above.
    GuiHome free;
    ScriptedPrompts prompts;
    DirectoryLock lock;
    QVERIFY(LockProgramDirForWindow(lock, free.Dir(), prompts));
    QVERIFY(prompts.messages.empty());
}

#ifndef _WIN32
void MainWindowTest::windowSaysThatAFolderThatCannotBeWrittenCannotBe() {
    // Root writes wherever it likes: the lock is tried as the unprivileged user "nobody".
    GuiHome top;
    // A temporary directory is open to its owner only. The child runs as another user and has to
    // pass through this one to reach the folder inside.
    std::filesystem::permissions(top.Dir(), std::filesystem::perms::all);
    const std::string dir = top.Path("readonly/");
    // Created first and then set to 0555, which lets others list and enter the folder but create
    // no lock file in it.
    std::filesystem::create_directory(dir);
    ::chmod(dir.c_str(), 0555);
    // The checks cannot be made inside the child, whose results Qt Test in this process would not
    // see. The child returns a string instead, and each early way out has its own text, so a
    // failed comparison tells how far it came.
    const testing::ChildResult child = testing::RunInChild([&] {
        if (!testing::BecomeUnprivileged()) return std::string("cannot drop privileges");
        ScriptedPrompts prompts;
        DirectoryLock lock;
        if (LockProgramDirForWindow(lock, dir, prompts) || prompts.messages.size() != 1) return std::string("locked");
        return (prompts.messages[0].caption + "|" + prompts.messages[0].text).toStdString();
    });
    ::chmod(dir.c_str(), 0755);
    QCOMPARE(QString::fromStdString(child.report),
             QString("Error!|The Program Directory Cannot Be Written:\n%1 (Permission denied)\nStart Tarvelin with "
                     "--home DIR to keep its files in a folder that you can write.")
                 .arg(QString::fromStdString(dir)));
}
#endif

// Supplies main() with a QApplication, which widgets need. The .moc file is included after it
// because a class with Q_OBJECT in a .cpp file has its generated code compiled in that same file.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
