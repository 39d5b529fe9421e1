// The main window: start-up with and without its files, the busy state during and after each job,
// the commands that start jobs, the ROM folder chooser, the options' outcomes, and closing.
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "catalogue/RomIdentity.h"
#include "database/CustomDatabase.h"
#include "gui/GuiFixture.h"
#include "settings/IniFile.h"
#include "ui/qt/OptionsDialog.h"

using namespace tarvelin;
using namespace tarvelin::testing;

namespace {

// In the order in which a job disables them.
const char* const kBusySet[] = {"infoMode", "menuMode",  "makeRom", "help",       "ppuHack", "cpuHack",
                                "followMemory", "palTiming", "followBox", "options", "nameBox", "refresh",
                                "excludeRom",   "up",        "down",      "ok",      "cancel",  "reset",
                                "browseRomPath"};

struct Snapshot {
    QString title;
    QStringList enabled;  // the members of the busy set that are enabled
    bool listAndExitEnabled;
};

Snapshot Take(const WindowUnderTest& w) {
    Snapshot snapshot{w.window->windowTitle(), {}, w.Enabled("romList") && w.Enabled("exit")};
    for (const char* name : kBusySet)
        if (w.Enabled(name)) snapshot.enabled << name;
    return snapshot;
}

QStringList IdleEnabled() {
    QStringList names;
    for (const char* name : kBusySet)
        if (QByteArray(name) != "ok" && QByteArray(name) != "cancel" && QByteArray(name) != "reset") names << name;
    return names;
}

// Records the order in which controls change their enabled state.
class EnabledChanges : public QObject {
public:
    QStringList disabled;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange && !static_cast<QWidget*>(watched)->isEnabled())
            disabled << watched->objectName();
        return false;
    }
};

// Edits the first ROM so that "OK", "Cancel" and "Reset" are all enabled.
void MakeAllEditButtonsEnabled(WindowUnderTest& w) {
    w.TypeName("Changed");
    w.Click("ok");
    w.Find<QCheckBox>("ppuHack")->click();
    QVERIFY(w.Enabled("ok") && w.Enabled("cancel") && w.Enabled("reset"));
}

}  // namespace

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
};

void MainWindowTest::startUpWithAndWithoutItsFiles() {
    struct Case {
        const char* name;
        bool ini, mdb, cdb;
        QString firstLine, secondLine, nameBox, fullName, comment;
        bool ppuHack, palTiming;
        QString follow;
    };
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
            Settings settings = AppState::ForProgramDir(home.Dir()).settings;
            settings.showsize = 1;
            home.WriteIni(settings);
        }
        if (c.mdb) home.WriteMainDatabase({CrcKeyText(home.alphaCrc) + "|Alpha Prime (U)|1|7 (from the main database)"});
        if (c.cdb) home.WriteCustomDatabase({CrcKeyText(home.alphaCrc) + "|Alpha Custom|4|9|0"});

        WindowUnderTest w(home);
        QCOMPARE(w.window->windowTitle(), QString("Tarvelin v1.2a"));
        QVERIFY(w.Checked("infoMode"));
        w.Start();

        QVERIFY2(w.Lines().size() == 3, c.name);
        QCOMPARE(w.Lines().at(0), c.firstLine);
        QCOMPARE(w.Lines().at(1), c.secondLine);
        QCOMPARE(w.SelectedLine(), 0);
        QCOMPARE(w.state.catalogue.selected, 0);
        QCOMPARE(w.Text("nameBox"), c.nameBox);
        QCOMPARE(w.Text("fullName"), c.fullName);
        QCOMPARE(w.Text("comment"), c.comment);
        QCOMPARE(w.Checked("ppuHack"), c.ppuHack);
        QCOMPARE(w.Checked("palTiming"), c.palTiming);
        QCOMPARE(w.Text("followBox"), c.follow);
        QCOMPARE(w.Text("romSize"), QString("16KB"));
        QCOMPARE(w.Text("totalRoms"), QString("3"));
        QCOMPARE(w.Text("romPathField"), QString::fromStdString(home.Dir()));
        const Snapshot idle = Take(w);
        QCOMPARE(idle.title, QString("Tarvelin v1.2a"));
        QCOMPARE(idle.enabled, IdleEnabled());
        QVERIFY(w.prompts.messages.empty());
    }
}

void MainWindowTest::busySetDuringAndAfterEachJob() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    std::vector<std::pair<QString, Snapshot>> seen;
    QObject::connect(w.window.get(), &QtMainWindow::operationDone, [&](const QString& operation) {
        if (operation == "DisableControls" || operation == "NotifyJobFinished") seen.emplace_back(operation, Take(w));
    });
    w.Start();
    w.ClickAndWait("refresh");
    w.ClickAndWait("makeRom");

    const QString jobTitles[] = {"Tarvelin v1.2a - Loading Settings", "Tarvelin v1.2a - Loading Path",
                                 "Tarvelin v1.2a - Loading Path", "Tarvelin v1.2a - Building Rom - Adding KTRX Rom"};
    QCOMPARE(seen.size(), std::size(jobTitles) * 2);
    for (std::size_t job = 0; job < std::size(jobTitles); ++job) {
        const auto& [during, busy] = seen[2 * job];
        QCOMPARE(during, QString("DisableControls"));
        QCOMPARE(busy.title, jobTitles[job]);
        QCOMPARE(busy.enabled, QStringList());
        QVERIFY(busy.listAndExitEnabled);
        const auto& [after, idle] = seen[2 * job + 1];
        QCOMPARE(after, QString("NotifyJobFinished"));
        QCOMPARE(idle.title, QString("Tarvelin v1.2a"));
        QCOMPARE(idle.enabled, IdleEnabled());
        QVERIFY(idle.listAndExitEnabled);
    }
    QVERIFY(home.Exists("KestrixMenu.gba"));
}

void MainWindowTest::busySetIsDisabledInItsOrder() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    MakeAllEditButtonsEnabled(w);
    EnabledChanges changes;
    for (const char* name : kBusySet) w.Find<QWidget>(name)->installEventFilter(&changes);
    w.ClickAndWait("refresh");
    QStringList expected;
    for (const char* name : kBusySet) expected << name;
    QCOMPARE(changes.disabled, expected);
}

void MainWindowTest::editButtonsAreDisabledAfterEveryJob() {
    struct Case {
        const char* name;
        std::function<void(WindowUnderTest&)> runJob;
    };
    const Case cases[] = {
        {"Refresh", [](WindowUnderTest& w) { w.ClickAndWait("refresh"); }},
        {"Make Rom", [](WindowUnderTest& w) { w.ClickAndWait("makeRom"); }},
        {"Options reload", [](WindowUnderTest& w) {
             w.prompts.setNextAnswer(kAnswerOk);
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
        QVERIFY2(w.Enabled("makeRom"), c.name);
    }
}

void MainWindowTest::jobCommandsAreRefusedWhileAJobIsPending() {
    // Between the start-up job's end and the scan's start the controls are enabled for a moment; a
    // command that starts a job then does nothing, not even its save.
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    QStringList titles;
    bool tried = false;
    QObject::connect(w.window.get(), &QtMainWindow::operationDone, [&](const QString& operation) {
        if (operation == "SetStatusTitle") titles << w.window->windowTitle();
        if (operation == "NotifyJobFinished" && !tried) {
            tried = true;
            QVERIFY(w.Enabled("refresh"));
            w.Click("refresh");
            w.Click("makeRom");
            w.Click("options");
        }
    });
    w.Start();
    QVERIFY(tried);
    QCOMPARE(titles, QStringList({"Tarvelin v1.2a - Loading Settings", "Tarvelin v1.2a - Loading Path"}));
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
        QString field;   // the ROM path afterwards
    };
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
        home.WriteRom("more/Delta.nes", 4);
        Settings settings = AppState::ForProgramDir(home.Dir()).settings;
        settings.rompath = (dir + c.start).toStdString();
        home.WriteIni(settings);
        WindowUnderTest w(home);
        w.Start();
        QCOMPARE(w.Text("romPathField"), dir + c.start);
        if (c.chosen != "-") w.prompts.setNextFolder(dir + c.chosen);
        w.Click("browseRomPath");
        QCOMPARE(w.prompts.folderTitles, std::vector<QString>{"Choose Rom Path"});
        QVERIFY2(w.window->IsJobPending() == c.rescans, c.name);
        w.window->WaitForJob();
        QCOMPARE(w.Text("romPathField"), dir + c.field);
        QCOMPARE(QString::fromStdString(w.state.settings.rompath), dir + c.field);
    }
}

void MainWindowTest::optionsOutcomeIsActedOn() {
    struct Case {
        const char* name;
        std::function<void(QDialog&)> inDialog;
        QStringList jobTitles;
        QString firstLine;
    };
    auto click = [](QDialog& dialog, const char* name) { dialog.findChild<QAbstractButton*>(name)->click(); };
    const Case cases[] = {
        {"Cancel", [&](QDialog& d) { click(d, "showsize"); click(d, "cancel"); }, {}, "Alpha.nes"},
        {"OK refills", [&](QDialog& d) { click(d, "showsize"); click(d, "ok"); }, {}, "[16KB] Alpha.nes"},
        {"OK rescans", [&](QDialog& d) { click(d, "cleanlist"); click(d, "ok"); }, {"Tarvelin v1.2a - Loading Path"},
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
        QStringList titles;
        QObject::connect(w.window.get(), &QtMainWindow::operationDone, [&](const QString& operation) {
            if (operation == "SetStatusTitle") titles << w.window->windowTitle();
        });
        // The emulator image is measured again after the dialog, whatever its outcome.
        home.Write("kestrix.gba", std::string(2048, '\x2e'));
        QVERIFY(!home.Exists("tarvelw.ini"));
        w.prompts.onDialog = c.inDialog;
        w.ClickAndWait("options");
        QCOMPARE(titles, c.jobTitles);
        QCOMPARE(w.Lines().at(0), c.firstLine);
        QCOMPARE(w.state.emulatorImageSize, int64_t{2048});
        QVERIFY2(home.Exists("tarvelw.ini"), c.name);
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
        w.TypeName("Alpha Mine");
        w.Click("ok");
        w.TypeName("Not Confirmed");
        c.close(w);
        QVERIFY2(!w.window->isVisible(), c.name);
        QCOMPARE(home.Read("tarvelw.ini"), FormatSettings(w.state.settings, w.state.mappers));
        QCOMPARE(home.Read("tarvelw.cdb"), "# TARVELW Custom DataBase INI\r\n\r\n[db]\r\n" +
                                               CrcKeyText(home.alphaCrc) + "|Alpha Mine|0|0|0\r\n");
        home.Remove("tarvelw.ini");
        home.Remove("tarvelw.cdb");
        w.window->close();
        w.window.reset();
        QVERIFY2(!home.Exists("tarvelw.ini") && !home.Exists("tarvelw.cdb"), c.name);
    }
}

void MainWindowTest::closingDuringAJobSavesAfterIt() {
    // The build switches the splash off when its file is missing; the INI saved at closing has it off,
    // so the save came after the job.
    GuiHome home;
    home.WriteStandardRoms();
    Settings settings = AppState::ForProgramDir(home.Dir()).settings;
    settings.usesplash = 1;
    home.WriteIni(settings);
    WindowUnderTest w(home);
    w.Start();
    QCOMPARE(w.state.settings.usesplash, 1);
    // The job's last message comes while the closing waits; a second close then saves nothing yet.
    bool shown = false;
    w.prompts.onMessage = [&](const ScriptedPrompts::Shown& message) {
        if (message.text != "Done!") return;
        shown = true;
        w.window->close();
        QVERIFY(home.Read("tarvelw.ini").find("usesplash=1\r\n") != std::string::npos);
    };
    w.Click("makeRom");
    QVERIFY(w.window->IsJobPending());
    w.window->close();
    QVERIFY(shown);
    QVERIFY(!w.window->IsJobPending());
    QVERIFY(!w.window->isVisible());
    QVERIFY(home.Exists("KestrixMenu.gba"));
    QVERIFY(home.Read("tarvelw.ini").find("usesplash=0\r\n") != std::string::npos);
}

void MainWindowTest::escapeDoesNothingAndEnterMakesTheRom() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    QTest::keyClick(w.window.get(), Qt::Key_Escape);
    QVERIFY(w.window->isVisible());
    QVERIFY(!home.Exists("tarvelw.ini"));
    QVERIFY(!home.Exists("KestrixMenu.gba"));
    QTest::keyClick(w.window.get(), Qt::Key_Return);
    w.window->WaitForJob();
    QVERIFY(home.Exists("KestrixMenu.gba"));
    QCOMPARE(w.prompts.messages.back().text, QString("Done!"));
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
