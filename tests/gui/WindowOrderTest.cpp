// The menu order from the window: the arrows and the list's context menu move a ROM and keep the
// order in tarvelw.ord, which the next scan follows; Sort by Title goes back to title order and
// removes the file.
#include <QListView>
#include <QTest>

#include "gui/GuiFixture.h"

using namespace tarvelin;
using namespace tarvelin::testing;

class WindowOrderTest : public QObject {
    Q_OBJECT

private slots:
    void arrowsKeepTheOrderForTheNextScan();
    void contextMenuMovesToTopOrBottomAndSortsByTitle();
};

void WindowOrderTest::arrowsKeepTheOrderForTheNextScan() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    QVERIFY(!home.Exists("tarvelw.ord"));
    w.ClickLine(2);
    w.Click("up");
    QCOMPARE(w.Lines(), QStringList({"Alpha.nes", "Gamma.nes", "Beta.nes"}));
    QCOMPARE(home.Read("tarvelw.ord"), CrcKeyText(home.alphaCrc) + "|Alpha.nes\r\n" + CrcKeyText(home.gammaCrc) +
                                           "|Gamma.nes\r\n" + CrcKeyText(home.betaCrc) + "|Beta.nes\r\n");
    w.ClickAndWait("refresh");
    QCOMPARE(w.Lines(), QStringList({"Alpha.nes", "Gamma.nes", "Beta.nes"}));
}

void WindowOrderTest::contextMenuMovesToTopOrBottomAndSortsByTitle() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    // The first ROM cannot go higher.
    w.ChooseFromListMenu("Move to Top");
    const std::vector<std::pair<QString, bool>> atTop = {
        {"Move to Top", false},
        {"Move to Bottom", true},
        {"Sort by Title", true},
        {"Exclude Selected", true},
        {"Include Selected", true},
        {"Reset Selected", true},
        {"Flags On", true},
        {"Flags Off", true},
        {"Try in Emulator", true},
        {QString::fromUtf8("Make Roms (Split)\u2026"), true},
        {QString::fromUtf8("Keep One Version of Each Game\u2026"), true},
        {QString::fromUtf8("Open Menu ROM\u2026"), true}};
    QCOMPARE(w.prompts.menuShown, atTop);
    QVERIFY(!home.Exists("tarvelw.ord"));

    w.ChooseFromListMenu("Move to Bottom");
    QCOMPARE(w.Lines(), QStringList({"Beta.nes", "Gamma.nes", "Alpha.nes"}));
    QCOMPARE(w.SelectedLine(), 2);  // the selection goes with the ROM
    QVERIFY(home.Exists("tarvelw.ord"));
    w.ChooseFromListMenu("Move to Top");
    QCOMPARE(w.Lines(), QStringList({"Alpha.nes", "Beta.nes", "Gamma.nes"}));
    w.ClickLine(0);
    w.ChooseFromListMenu("Move to Bottom");
    QCOMPARE(w.Lines(), QStringList({"Beta.nes", "Gamma.nes", "Alpha.nes"}));

    w.ChooseFromListMenu("Sort by Title");
    QCOMPARE(w.Lines(), QStringList({"Alpha.nes", "Beta.nes", "Gamma.nes"}));
    QCOMPARE(w.SelectedLine(), 0);  // still Alpha
    QVERIFY(!home.Exists("tarvelw.ord"));
    w.ClickAndWait("refresh");
    QCOMPARE(w.Lines(), QStringList({"Alpha.nes", "Beta.nes", "Gamma.nes"}));
}

QTEST_MAIN(WindowOrderTest)
#include "WindowOrderTest.moc"
