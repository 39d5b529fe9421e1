// The list's filter: typed text and marks hide lines, the count says how many are shown, Ctrl+F
// goes to the box; moves, edits and the totals still act on the whole catalogue.
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "gui/GuiFixture.h"

using namespace tarvelin;
using namespace tarvelin::testing;

class FilterTest : public QObject {
    Q_OBJECT

private slots:
    void textAndMarksHideLinesAndTheCountSaysHowMany();
    void ctrlFGoesToTheFilter();
    void theSelectionStaysWhileItMatches();
    void hidingTheLineClickedLastKeepsTheOthersSelected();
    void lettersBeyondAsciiFoldToo();
};

namespace {

QStringList Shown(const WindowUnderTest& w) {
    QStringList shown;
    const QStringList lines = w.Lines();
    for (int row = 0; row < lines.size(); ++row)
        if (!w.Find<QListView>("romList")->isRowHidden(row)) shown << lines[row];
    return shown;
}

void CheckMark(WindowUnderTest& w, const QString& label, bool on) {
    for (QAction* action : w.Find<QPushButton>("marks")->menu()->actions())
        if (action->text() == label) action->setChecked(on);
}

}  // namespace

void FilterTest::textAndMarksHideLinesAndTheCountSaysHowMany() {
    GuiHome home;
    home.WriteStandardRoms();
    home.WriteRom("Delta (J) [b1].nes", 4);
    WindowUnderTest w(home);
    w.Start();
    const QString totals = w.Text("totalRoms");
    QCOMPARE(w.Text("notTaken"), QString());

    QTest::keyClicks(w.Find<QLineEdit>("filter"), "ALPHA");  // letter case does not count
    QCOMPARE(Shown(w), QStringList{"Alpha.nes"});
    QCOMPARE(w.Text("notTaken"), QString("1 of 4 shown"));
    QCOMPARE(w.Text("totalRoms"), totals);  // the totals are the whole catalogue's

    w.Find<QLineEdit>("filter")->clear();
    CheckMark(w, "Bad Dump [bad]", true);
    QCOMPARE(Shown(w), QStringList{"[bad] Delta (J) [b1].nes"});
    QCOMPARE(w.Text("notTaken"), QString("1 of 4 shown"));
    CheckMark(w, "Bad Dump [bad]", false);
    QCOMPARE(Shown(w).size(), 4);
    QCOMPARE(w.Text("notTaken"), QString());

    // A refill after a scan keeps the filter.
    QTest::keyClicks(w.Find<QLineEdit>("filter"), "a.nes");
    w.ClickAndWait("refresh");
    QCOMPARE(Shown(w), QStringList({"Alpha.nes", "Beta.nes", "Gamma.nes"}));
    QCOMPARE(w.Text("notTaken"), QString("3 of 4 shown"));
}

void FilterTest::lettersBeyondAsciiFoldToo() {
    GuiHome home;
    home.WriteStandardRoms();
    home.WriteRom("Pokémon (Unl).nes", 4);
    home.WriteRom("Тетрис (Russia).nes", 5);
    WindowUnderTest w(home);
    w.Start();
    w.Find<QLineEdit>("filter")->setText(QString::fromUtf8("POKÉMON"));
    QCOMPARE(Shown(w), QStringList{QString::fromUtf8("Pokémon (Unl).nes")});
    w.Find<QLineEdit>("filter")->setText(QString::fromUtf8("тЕТРИС"));
    QCOMPARE(Shown(w), QStringList{QString::fromUtf8("Тетрис (Russia).nes")});
}

void FilterTest::ctrlFGoesToTheFilter() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    w.window->activateWindow();
    QTest::keyClick(w.window.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w.Find<QLineEdit>("filter")->hasFocus());
}

void FilterTest::theSelectionStaysWhileItMatches() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    w.ClickLine(2);
    QTest::keyClicks(w.Find<QLineEdit>("filter"), "a.nes");
    QCOMPARE(w.SelectedLine(), 2);  // Gamma still matches
    QTest::keyClicks(w.Find<QLineEdit>("filter"), "x");
    QCOMPARE(w.SelectedLine(), 2);  // nothing is shown: the selection stays
    w.Find<QLineEdit>("filter")->setText("beta");
    QCOMPARE(w.SelectedLine(), 1);  // hidden: the first line shown takes its place
    QCOMPARE(w.Text("nameBox"), QString("Beta"));
    // A ROM with unconfirmed edits stays in the panel, hidden or not, and nothing is asked.
    w.TypeName("Beta Mine");
    w.Find<QLineEdit>("filter")->setText("alpha");
    QCOMPARE(w.SelectedLine(), 1);
    QCOMPARE(w.Text("nameBox"), QString("Beta Mine"));
    QVERIFY(w.prompts.messages.empty());
}

void FilterTest::hidingTheLineClickedLastKeepsTheOthersSelected() {
    GuiHome home;
    home.WriteRom("Alpha.nes", 1);
    home.WriteRom("Alpine.nes", 2);
    home.WriteRom("Gamma.nes", 3);
    home.Write("kestrix.gba", std::string(1024, 'k'));
    WindowUnderTest w(home);
    w.Start();
    w.ClickLine(0);
    w.ClickLine(2, Qt::ShiftModifier);  // Gamma clicked last
    QCOMPARE(w.Text("nameBox"), QString("Gamma"));
    QTest::keyClicks(w.Find<QLineEdit>("filter"), "Alp");
    QCOMPARE(Shown(w), QStringList({"Alpha.nes", "Alpine.nes"}));
    QCOMPARE(w.window->SelectedListLines(), (std::vector<int>{0, 1}));
    QCOMPARE(w.Text("nameBox"), QString("Alpha"));
    // With none of them shown, the first line shown takes their place.
    w.Find<QLineEdit>("filter")->setText("Gam");
    QCOMPARE(w.window->SelectedListLines(), (std::vector<int>{2}));
    QCOMPARE(w.Text("nameBox"), QString("Gamma"));
}

QTEST_MAIN(FilterTest)
#include "FilterTest.moc"
