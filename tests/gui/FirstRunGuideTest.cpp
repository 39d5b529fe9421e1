// The guide of a first run: where the ROM folder is empty or not there, or the emulator image is
// missing, the window says so in the list's place, with the buttons that open the choosers; the help
// says where this copy's files are.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "app/InstalledPaths.h"
#include "gui/GuiFixture.h"
#include "gui/SetupGuide.h"

using namespace tarvelin;
using namespace tarvelin::testing;

class FirstRunGuideTest : public QObject {
    Q_OBJECT

private slots:
    void anEmptyFolderWithoutTheEmulatorImage();
    void aFolderThatIsNotThere();
    void aFolderThatGoesAwayLeavesNoRomShown();
    void anInstalledCopysFirstRun();
    void theEmulatorImageMissingBesideTheRoms();
    void theChoosersAreOffWhileAJobRuns();
    void theHelpSaysWhereTheFilesAre();
};

namespace {

QWidget* Guide(const WindowUnderTest& w) { return w.Find<QWidget>("setupGuide"); }

// The guide's lines as they show, each text and path on its own.
QStringList GuideTexts(const WindowUnderTest& w) {
    QStringList texts;
    if (!Guide(w)->isVisible()) return texts;
    for (QLabel* label : Guide(w)->findChildren<QLabel*>())
        if (label->isVisible()) texts << label->text();
    return texts;
}

QPushButton* GuideButton(const WindowUnderTest& w, const char* name) {
    return Guide(w)->findChild<QPushButton*>(QString::fromLatin1(name));
}

}  // namespace

void FirstRunGuideTest::anEmptyFolderWithoutTheEmulatorImage() {
    GuiHome home;
    WindowUnderTest w(home);
    w.Start();
    // In the list's place, and in the table's.
    QVERIFY(Guide(w)->isVisible());
    QVERIFY(!w.Find<QWidget>("romList")->isVisible());
    QCOMPARE(GuideTexts(w), QStringList({"The ROM folder holds no NES ROM (.nes, .zip or .7z):", Q(home.Dir()),
                                         "The Kestrix emulator image is not there:", Q(home.Path("kestrix.gba"))}));
    QCOMPARE(GuideButton(w, "chooseRomFolder")->text(), QString("Choose the ROM folder\u2026"));
    QCOMPARE(GuideButton(w, "chooseEmulatorImage")->text(), QString("Choose the emulator image\u2026"));
    w.Click("tableMode");
    QVERIFY(Guide(w)->isVisible());
    QVERIFY(!w.Find<QWidget>("romTable")->isVisible());
    w.Click("infoMode");

    // The emulator image: taken and saved at once, and its line goes.
    home.Write("gba/kestrix.gba", "");
    QDir(Q(home.Dir())).mkdir("gba");
    home.Write("gba/kestrix.gba", std::string(2048, '\x2e'));
    w.prompts.setNextFileName(Q(home.Path("gba/kestrix.gba")));
    GuideButton(w, "chooseEmulatorImage")->click();
    QCOMPARE(w.prompts.filesAsked.back().filter, QString("Kestrix Rom (*.gba)"));
    QVERIFY(!w.prompts.filesAsked.back().mayBeNew);
    QCOMPARE(w.state.settings.kestrix, home.Path("gba/kestrix.gba"));
    QVERIFY(home.Read("tarvelw.ini").find(home.Path("gba/kestrix.gba")) != std::string::npos);
    QCOMPARE(w.Text("totalSize"), QString("0.02"));  // the emulator image's 2 KB, in mbit
    QCOMPARE(GuideTexts(w), QStringList({"The ROM folder holds no NES ROM (.nes, .zip or .7z):", Q(home.Dir())}));
    QVERIFY(!GuideButton(w, "chooseEmulatorImage"));

    // A cancelled chooser changes nothing; a folder with ROMs is scanned, and the list comes back.
    w.prompts.setNextFolder(QString());
    GuideButton(w, "chooseRomFolder")->click();
    QVERIFY(Guide(w)->isVisible());
    QDir(Q(home.Dir())).mkdir("roms");
    home.WriteRom("roms/Alpha.nes", 1);
    w.prompts.setNextFolder(Q(home.Path("roms")));
    GuideButton(w, "chooseRomFolder")->click();
    w.window->WaitForJob();
    QCOMPARE(w.prompts.folderTitles.back(), QString("Choose Rom Path"));
    QCOMPARE(w.state.settings.rompath, home.Path("roms/"));
    QVERIFY(!Guide(w)->isVisible());
    QVERIFY(w.Find<QWidget>("romList")->isVisible());
    QCOMPARE(w.Lines(), QStringList({"Alpha.nes"}));
}

void FirstRunGuideTest::aFolderThatIsNotThere() {
    GuiHome home;
    home.Write("kestrix.gba", std::string(1024, '\x2e'));
    home.WriteIni([&](Settings& settings) { settings.rompath = home.Path("gone/"); });
    WindowUnderTest w(home);
    w.Start();
    QCOMPARE(GuideTexts(w), QStringList({"The ROM folder is not there:", Q(home.Path("gone/"))}));
    QVERIFY(!w.Find<QWidget>("romList")->isVisible());
    QVERIFY(GuideButton(w, "chooseRomFolder"));
    // Made meanwhile with a ROM in it: a Refresh finds it, and the guide goes.
    QDir(Q(home.Dir())).mkdir("gone");
    home.WriteRom("gone/Beta.nes", 2);
    w.ClickAndWait("refresh");
    QVERIFY(!Guide(w)->isVisible());
    QCOMPARE(w.Lines(), QStringList({"Beta.nes"}));
}

void FirstRunGuideTest::aFolderThatGoesAwayLeavesNoRomShown() {
    GuiHome home;
    home.Write("kestrix.gba", std::string(1024, '\x2e'));
    QDir(Q(home.Dir())).mkdir("roms");
    home.WriteRom("roms/Alpha.nes", 1);
    home.WriteRom("roms/Beta.nes", 2);
    home.WriteIni([&](Settings& settings) { settings.rompath = home.Path("roms/"); });
    WindowUnderTest w(home);
    w.Start();
    QCOMPARE(w.Text("totalRoms"), QString("2"));
    QCOMPARE(w.Text("nameBox"), QString("Alpha"));
    // The folder goes while the window is open: a Refresh cannot read it, and nothing of the ROMs
    // that were in it is shown any longer, neither in the panel nor in the totals.
    QVERIFY(QDir(Q(home.Path("roms"))).removeRecursively());
    w.ClickAndWait("refresh");
    QCOMPARE(GuideTexts(w), QStringList({"The ROM folder is not there:", Q(home.Path("roms/"))}));
    QCOMPARE(w.Lines(), QStringList());
    QCOMPARE(w.Text("totalRoms"), QString("0"));
    QCOMPARE(w.Text("totalSize"), QString("0.01"));  // the emulator image's 1 KB, in mbit
    QCOMPARE(w.Text("nameBox"), QString());
    QCOMPARE(w.Text("fullName"), QString());
}

void FirstRunGuideTest::anInstalledCopysFirstRun() {
    GuiHome home;
    WindowUnderTest w(home);
    w.state.copyKind = CopyKind::Installed;
    SetInstalledStartupPaths(w.state.settings);
    w.Start();
    // Nothing was scanned, and no error said so: the guide asks for the folder alone.
    QVERIFY(w.prompts.messages.empty());
    QCOMPARE(GuideTexts(w), QStringList({"No ROM folder is chosen yet."}));
    QVERIFY(!w.Find<QWidget>("romList")->isVisible());
    // A folder of ROMs without the emulator image: the image is looked for beside the ROMs.
    QDir(Q(home.Dir())).mkdir("roms");
    home.WriteRom("roms/Alpha.nes", 1);
    w.prompts.setNextFolder(Q(home.Path("roms")));
    GuideButton(w, "chooseRomFolder")->click();
    w.window->WaitForJob();
    QCOMPARE(GuideTexts(w),
             QStringList({"The Kestrix emulator image is not there:", Q(home.Path("roms/kestrix.gba"))}));
    QVERIFY(w.Find<QWidget>("romList")->isVisible());
    QCOMPARE(w.Lines(), QStringList({"Alpha.nes"}));
}

void FirstRunGuideTest::theEmulatorImageMissingBesideTheRoms() {
    GuiHome home;
    home.WriteStandardRoms();
    home.Remove("kestrix.gba");
    WindowUnderTest w(home);
    w.Start();
    // Above the list, which keeps its lines.
    QCOMPARE(GuideTexts(w), QStringList({"The Kestrix emulator image is not there:", Q(home.Path("kestrix.gba"))}));
    QVERIFY(w.Find<QWidget>("romList")->isVisible());
    QVERIFY(Guide(w)->geometry().bottom() < w.Find<QWidget>("romList")->geometry().top());
    QCOMPARE(w.Lines().size(), 3);
    // Put there and chosen, the guide goes.
    home.Write("kestrix.gba", std::string(1024, '\x2e'));
    w.prompts.setNextFileName(Q(home.Path("kestrix.gba")));
    GuideButton(w, "chooseEmulatorImage")->click();
    QVERIFY(!Guide(w)->isVisible());
    // A file removed while the window is open is told after the next job.
    home.Remove("kestrix.gba");
    w.ClickAndWait("refresh");
    QCOMPARE(GuideTexts(w).size(), 2);
}

void FirstRunGuideTest::theChoosersAreOffWhileAJobRuns() {
    GuiHome home;
    QDir(Q(home.Dir())).mkdir("roms");
    home.WriteRom("roms/Alpha.nes", 1);
    WindowUnderTest w(home);
    w.Start();
    QVERIFY(GuideButton(w, "chooseRomFolder")->isEnabled());
    // While the scan of the chosen folder runs, the guide stays as it was and its buttons are off.
    QStringList during;
    bool enabled = true;
    QObject::connect(w.window.get(), &QtMainWindow::jobStarted, [&] {
        during = GuideTexts(w);
        enabled = GuideButton(w, "chooseRomFolder")->isEnabled() || GuideButton(w, "chooseEmulatorImage")->isEnabled();
    });
    w.prompts.setNextFolder(Q(home.Path("roms")));
    GuideButton(w, "chooseRomFolder")->click();
    w.window->WaitForJob();
    QCOMPARE(during.size(), 4);
    QVERIFY(!enabled);
    // The ROM folder's line went with the scan's end; the emulator image's is there still, enabled.
    QCOMPARE(GuideTexts(w), QStringList({"The Kestrix emulator image is not there:", Q(home.Path("kestrix.gba"))}));
    QVERIFY(GuideButton(w, "chooseEmulatorImage")->isEnabled());
}

void FirstRunGuideTest::theHelpSaysWhereTheFilesAre() {
    GuiHome home;
    home.Write("kestrix.gba", std::string(1024, '\x2e'));
    QDir(Q(home.Dir())).mkdir("roms");
    home.WriteRom("roms/Alpha.nes", 1);
    WindowUnderTest w(home);
    w.Start();
    QString text;
    w.prompts.onDialog = [&](QDialog& dialog) { text = dialog.findChild<QLabel*>("aboutText")->text(); };
    w.Click("help");
    QVERIFY(text.contains("- Put kestrix.gba and a bunch of nes roms/zips in that same directory\n"));
    w.prompts.setNextFolder(Q(home.Path("roms")));
    GuideButton(w, "chooseRomFolder")->click();
    w.window->WaitForJob();
    w.Click("help");
    QVERIFY(!text.contains("in that same directory"));
    QVERIFY(text.contains(Q("- Put a bunch of nes roms/zips in the rom folder " + home.Path("roms/") + "\n")));
    QVERIFY(text.contains("[dup] = exact copy of a rom before it\n"));
}

QTEST_MAIN(FirstRunGuideTest)
#include "FirstRunGuideTest.moc"
