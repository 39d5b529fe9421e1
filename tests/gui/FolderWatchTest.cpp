// The ROM folder while the window is open: a ROM file added, removed or changed puts the line "The ROM
// folder has changed: Refresh (F5)" above the list, and nothing is rescanned on its own; other files
// do not; a refresh takes the line away. The start and a refresh use the scan cache.
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <functional>

#include "app/Jobs.h"
#include "app/ScanCacheFiles.h"
#include "catalogue/ScanCache.h"
#include "gui/GuiFixture.h"
#include "gui/RomFolderWatch.h"
#include "support/SettledFiles.h"

using namespace tarvelin;
using namespace tarvelin::testing;

class FolderWatchTest : public QObject {
    Q_OBJECT

private slots:
    void aChangedRomFileIsShownAndNotRescanned();
    void aRomAddedInAFolderBelowIsShownWithSubfolders();
    void theStartAndARefreshUseTheScanCache();
};

namespace {

// Starts the window and waits for its first look at the folder, so that the next look is a change's.
void StartAndLetItLook(WindowUnderTest& w, QSignalSpy& looks) {
    w.Start();
    QVERIFY(looks.wait());
    QCOMPARE(looks.takeLast().at(0).toBool(), false);
}

}  // namespace

void FolderWatchTest::aChangedRomFileIsShownAndNotRescanned() {
    struct Case {
        const char* name;
        std::function<void(const GuiHome&)> change;
        bool shown;
    };
    const Case cases[] = {
        {"a ROM added", [](const GuiHome& home) { home.WriteRom("Delta.nes", 4); }, true},
        {"a ROM removed", [](const GuiHome& home) { std::filesystem::remove(home.Dir() + "Beta.nes"); }, true},
        {"a ROM changed", [](const GuiHome& home) { home.WriteRom("Gamma.nes", 9); }, true},
        {"a patch added beside a ROM", [](const GuiHome& home) { home.Write("Alpha.ips", "PATCHEOF"); }, true},
        {"another file", [](const GuiHome& home) { home.Write("notes.txt", "mine"); }, false},
    };
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        WindowUnderTest w(home);
        QSignalSpy looks(w.window->findChild<RomFolderWatch*>(), &RomFolderWatch::changed);
        StartAndLetItLook(w, looks);
        const QStringList lines = w.Lines();
        auto* line = w.Find<QLabel>("folderChanged");
        QVERIFY(line->isHidden());

        c.change(home);
        QVERIFY2(looks.wait(), c.name);
        QCOMPARE(looks.takeLast().at(0).toBool(), c.shown);
        QCOMPARE(line->isVisible(), c.shown);
        QCOMPARE(w.Lines(), lines);  // nothing rescanned
        if (!c.shown) continue;
        QCOMPARE(line->text(), QStringLiteral("The ROM folder has changed: <a href=\"refresh\">Refresh (F5)</a>"));

        QTest::keyClick(w.window.get(), Qt::Key_F5);
        w.window->WaitForJob();
        QVERIFY(line->isHidden());
        QVERIFY(!RomFolderChangedSinceScan(w.state));
        QVERIFY(looks.wait());
        QVERIFY(line->isHidden());
    }
}

void FolderWatchTest::aRomAddedInAFolderBelowIsShownWithSubfolders() {
    GuiHome home;
    home.WriteStandardRoms();
    home.Write("tarvelw.cfg", "subfolders=1\r\n");
    std::filesystem::create_directory(home.Dir() + "USA");
    home.WriteRom("USA/Delta.nes", 4);
    WindowUnderTest w(home);
    QSignalSpy looks(w.window->findChild<RomFolderWatch*>(), &RomFolderWatch::changed);
    StartAndLetItLook(w, looks);
    QCOMPARE(w.Lines().size(), 4);  // the folder below was scanned
    QVERIFY(w.Find<QLabel>("folderChanged")->isHidden());

    home.WriteRom("USA/Epsilon.nes", 5);
    QVERIFY(looks.wait());
    QCOMPARE(looks.takeLast().at(0).toBool(), true);
    QVERIFY(w.Find<QLabel>("folderChanged")->isVisible());
}

void FolderWatchTest::theStartAndARefreshUseTheScanCache() {
    GuiHome home;
    home.WriteStandardRoms();
    std::vector<std::string> roms;
    for (const char* name : {"Alpha.nes", "Beta.nes", "Gamma.nes"}) {
        std::filesystem::last_write_time(home.Dir() + name,
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        roms.push_back(home.Dir() + name);
    }
    testing::WaitUntilChangedAgo(roms, std::chrono::nanoseconds(kSettledNs));
    QTemporaryDir cache;
    const std::string cacheDir = cache.path().toStdString() + "/";
    const std::string file = ScanCacheFileFor(cacheDir, home.Dir());
    QStringList lines;
    std::filesystem::file_time_type written;
    {
        WindowUnderTest w(home);
        w.state.scanCacheDir = cacheDir;
        w.Start();
        lines = w.Lines();
        QVERIFY(std::filesystem::exists(file));
        written = std::filesystem::last_write_time(file);
    }
    // The next start and a refresh find every file in the cache as it is: nothing to write again.
    WindowUnderTest w(home);
    w.state.scanCacheDir = cacheDir;
    w.Start();
    QCOMPARE(w.Lines(), lines);
    w.ClickAndWait("refresh");
    QCOMPARE(w.Lines(), lines);
    QVERIFY(std::filesystem::last_write_time(file) == written);
    // Without the option the window reads every file and leaves the cache alone.
    std::filesystem::remove(file);
    w.state.config.Set("scancache", 0);
    w.ClickAndWait("refresh");
    QCOMPARE(w.Lines(), lines);
    QVERIFY(!std::filesystem::exists(file));
}

QTEST_MAIN(FolderWatchTest)
#include "FolderWatchTest.moc"
