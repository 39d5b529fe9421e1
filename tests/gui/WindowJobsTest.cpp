// The window while a job runs: what needs the state waits for the job's end (a change of the ROM
// folder during a scan is looked at only afterwards), and closing the window stops a long build,
// which leaves the earlier menu ROM as it was.
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "gui/GuiFixture.h"
#include "gui/RomFolderWatch.h"

using namespace tarvelin;
using namespace tarvelin::testing;

class WindowJobsTest : public QObject {
    Q_OBJECT

private slots:
    void aFolderChangedDuringAScanIsLookedAtWhenItHasEnded();
    void theScanReportAskedForDuringAScanComesWhenItHasEnded();
    void closingDuringALongBuildStopsItAndKeepsTheEarlierMenuRom();
};

namespace {

// count ROMs besides the standard three, so that a scan or a build takes a while; each a 16 KB bank.
void WriteManyRoms(GuiHome& home, int count) {
    home.WriteStandardRoms();
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Many %04d.nes", i);
        home.WriteRom(name, static_cast<uint8_t>(i));
    }
}

std::vector<std::string> FilesOf(const GuiHome& home) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(home.Dir()))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

void WindowJobsTest::aFolderChangedDuringAScanIsLookedAtWhenItHasEnded() {
    GuiHome home;
    WriteManyRoms(home, 1000);
    WindowUnderTest w(home);
    auto* watch = w.window->findChild<RomFolderWatch*>();
    // The notes settle at once, so that they come while the scan still runs.
    watch->SetSettleTime(0);
    QSignalSpy looks(watch, &RomFolderWatch::changed);
    w.Start();
    // The first look may have come while the start was waited for.
    QTRY_VERIFY(!looks.isEmpty());
    QCOMPARE(looks.takeLast().at(0).toBool(), false);

    // Whether a job was pending when the notes settled, and when the folder was looked at.
    std::vector<bool> settledInAJob, lookedInAJob;
    connect(watch, &RomFolderWatch::settled, [&] { settledInAJob.push_back(w.window->IsJobPending()); });
    connect(watch, &RomFolderWatch::changed, [&] { lookedInAJob.push_back(w.window->IsJobPending()); });
    bool changed = false;
    connect(w.window.get(), &QtMainWindow::jobStarted, [&] {
        if (changed) return;
        changed = true;
        // As the scan begins: a ROM changed and one added.
        home.WriteRom("Beta.nes", 77);
        home.WriteRom("Zulu.nes", 78);
    });
    QTest::keyClick(w.window.get(), Qt::Key_F5);
    w.window->WaitForJob();
    QVERIFY(changed);
    QVERIFY(std::find(settledInAJob.begin(), settledInAJob.end(), true) != settledInAJob.end());
    QVERIFY(std::find(lookedInAJob.begin(), lookedInAJob.end(), true) == lookedInAJob.end());
    // Looked at once the scan had ended: it saw the files as they are now.
    QVERIFY(!lookedInAJob.empty());
    QCOMPARE(looks.last().at(0).toBool(), false);
    QVERIFY(w.Find<QLabel>("folderChanged")->isHidden());
    const QStringList lines = w.Lines();
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString& line) { return line.endsWith("Zulu.nes"); }));
}

void WindowJobsTest::theScanReportAskedForDuringAScanComesWhenItHasEnded() {
    GuiHome home;
    home.WriteStandardRoms();
    home.Write("notes.zip", "not an archive");
    WindowUnderTest w(home);
    w.Start();
    home.Write("other.zip", "nor this");
    // Asked for twice as the scan begins; it is shown once, after the scan, with what it found.
    bool asked = false;
    std::vector<bool> shownInAJob;
    w.prompts.onMessage = [&](const ScriptedPrompts::Shown&) { shownInAJob.push_back(w.window->IsJobPending()); };
    connect(w.window.get(), &QtMainWindow::jobStarted, [&] {
        if (asked) return;
        asked = true;
        emit w.Find<QLabel>("notTaken")->linkActivated("#");
        emit w.Find<QLabel>("notTaken")->linkActivated("#");
    });
    w.ClickAndWait("refresh");
    QVERIFY(asked);
    QCOMPARE(shownInAJob, std::vector<bool>{false});
    QCOMPARE(w.prompts.messages[0].caption, QString("2 files not taken"));
    QCOMPARE(w.prompts.messages[0].detail,
             QString("2 files not taken:\nnotes.zip: not a zip archive\nother.zip: not a zip archive"));
}

void WindowJobsTest::closingDuringALongBuildStopsItAndKeepsTheEarlierMenuRom() {
    GuiHome home;
    // About 30 MB of ROMs: a build of them takes far longer than the stop.
    WriteManyRoms(home, 1800);
    home.Write("KestrixMenu.gba", "an earlier menu rom");
    WindowUnderTest w(home);
    w.Start();
    const std::vector<std::string> files = FilesOf(home);
    auto* progress = w.Find<QProgressBar>("progress");
    QString exitText;
    bool exitEnabled = true;
    qint64 stoppedAfterMs = -1;
    QElapsedTimer sinceExit;
    connect(w.window.get(), &QtMainWindow::jobEnded, [&] {
        stoppedAfterMs = sinceExit.elapsed();
        exitText = w.Text("exit");
        exitEnabled = w.Enabled("exit");
    });
    // Exit is pressed as soon as the build has reported how far it is.
    bool pressed = false;
    connect(progress, &QProgressBar::valueChanged, [&] {
        if (pressed || !w.window->IsJobPending()) return;
        pressed = true;
        QTimer::singleShot(0, w.window.get(), [&] {
            sinceExit.start();
            w.Click("exit");
        });
    });
    progress->reset();
    w.Click("makeRom");
    QTRY_VERIFY_WITH_TIMEOUT(!w.window->isVisible(), 60000);
    QVERIFY(pressed);
    QCOMPARE(exitText, QString("Closing..."));
    QVERIFY(!exitEnabled);
    // The build was stopped part way: it showed nothing, and the menu ROM and the folder are as they were.
    QVERIFY2(progress->value() < 100, qPrintable(QString::number(progress->value())));
    QVERIFY(!w.window->IsJobPending());
    for (const auto& message : w.prompts.messages) QVERIFY2(message.caption != "Rom Built", qPrintable(message.text));
    QCOMPARE(home.Read("KestrixMenu.gba"), std::string("an earlier menu rom"));
    // The saves of the closing came after it (the INI and the rest are new), and no temporary file is left.
    std::vector<std::string> after = FilesOf(home);
    std::erase_if(after, [&](const std::string& name) {
        return std::find(files.begin(), files.end(), name) == files.end() && name.rfind("tarvelw.", 0) == 0;
    });
    QCOMPARE(after, files);
    // Within a second, however slow the machine: the build stops at its next ROM.
    QVERIFY2(stoppedAfterMs >= 0 && stoppedAfterMs < 1000, qPrintable(QString::number(stoppedAfterMs)));
}

QTEST_MAIN(WindowJobsTest)
#include "WindowJobsTest.moc"
