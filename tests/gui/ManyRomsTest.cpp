// Several ROMs at once: Shift and Ctrl select lines, the list's context menu changes every selected ROM
// after one question and commits the changes as "OK" does, and a drag of lines moves them within the
// list, the order kept in tarvelw.ord.
#include <memory>

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QTest>

#include "gui/GuiFixture.h"

using namespace tarvelin;
using namespace tarvelin::testing;

class ManyRomsTest : public QObject {
    Q_OBJECT

private slots:
    void shiftAndCtrlSelectSeveralAndThePanelKeepsItsRom();
    void aCtrlClickThatMovesOnlyTheFocusLeavesThePanelItsRom();
    void aChangeOfTheSelectedLinesLeavesThePanelItsRom();
    void menuChangesEverySelectedRomAfterOneQuestion();
    void onlyTheLinesTheFilterShowsAreChanged();
    void draggedLinesMoveAsOneBlockAndTheOrderIsKept();
    void thePanelKeepsItsRomInADraggedBlockElseTakesTheBlocksFirst();
    void aDragAfterTheQuestionShowsThePanelsRomAsItWasKept();
    void aDragWithNothingToAskLeavesThePanelAsItIs();
};

namespace {

std::string Record(uint32_t crc, const std::string& rest) { return CrcKeyText(crc) + "|" + rest; }

// The drag of these rows of the list, as the list makes it.
std::unique_ptr<QMimeData> DragOf(WindowUnderTest& w, const std::vector<int>& rows) {
    QAbstractItemModel* model = w.Find<QListView>("romList")->model();
    QModelIndexList indexes;
    for (int row : rows) indexes << model->index(row, 0);
    return std::unique_ptr<QMimeData>(model->mimeData(indexes));
}

// Drops a drag on the list, over the upper half of line onto (or below the lines).
bool Drop(WindowUnderTest& w, const QMimeData& mime, int onto) {
    QListView* list = w.Find<QListView>("romList");
    const QPoint at = onto < list->model()->rowCount()
                          ? list->visualRect(list->model()->index(onto, 0)).topLeft() + QPoint(2, 1)
                          : QPoint(2, list->viewport()->height() - 2);
    // The list's drags offer both, as its model does, and propose a move.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
    // The view must not remove the lines itself, as it would after a move.
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

bool DropRows(WindowUnderTest& w, const std::vector<int>& rows, int onto) { return Drop(w, *DragOf(w, rows), onto); }

}  // namespace

void ManyRomsTest::shiftAndCtrlSelectSeveralAndThePanelKeepsItsRom() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    w.ClickLine(0);
    w.ClickLine(2, Qt::ShiftModifier);
    QCOMPARE(w.window->SelectedListLines(), (std::vector<int>{0, 1, 2}));
    QCOMPARE(w.SelectedLine(), 2);  // the panel shows the ROM clicked last
    QCOMPARE(w.Text("nameBox"), QString("Gamma"));
    w.ClickLine(1, Qt::ControlModifier);
    QCOMPARE(w.window->SelectedListLines(), (std::vector<int>{0, 2}));
    // A ROM with unconfirmed edits is asked about when another one is taken into the selection.
    w.ClickLine(0);
    w.TypeName("Alpha Mine");
    w.prompts.setNextAnswer(Answer::Cancel);
    w.ClickLine(1, Qt::ControlModifier);
    QCOMPARE(w.prompts.Captions(), std::vector<QString>{"Custom INI"});
    QCOMPARE(w.window->SelectedListLines(), (std::vector<int>{0, 1}));
    QCOMPARE(w.Text("nameBox"), QString("Beta"));
    QCOMPARE(w.state.catalogue.entries[0].current.title, std::string("Alpha"));
}

void ManyRomsTest::aCtrlClickThatMovesOnlyTheFocusLeavesThePanelItsRom() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    w.ClickLine(0);
    w.ClickLine(2, Qt::ControlModifier);
    w.TypeName("Gamma Mine");
    // Alpha leaves the selection; the focus stays on its line, the panel on Gamma, nothing is asked.
    w.ClickLine(0, Qt::ControlModifier);
    QCOMPARE(w.window->SelectedListLines(), (std::vector<int>{2}));
    QCOMPARE(w.window->SelectedEntry(), 2);
    QCOMPARE(w.Text("nameBox"), QString("Gamma Mine"));
    QVERIFY(w.prompts.messages.empty());
    // Hidden by the filter, with its unconfirmed edit, Gamma is still the panel's: a flag goes to it.
    w.Find<QLineEdit>("filter")->setText("alpha");
    QVERIFY(w.Find<QListView>("romList")->isRowHidden(2));
    QCOMPARE(w.window->SelectedEntry(), 2);
    w.Find<QCheckBox>("palTiming")->click();
    QCOMPARE(w.state.catalogue.entries[2].current.flags, 4u);
    QCOMPARE(w.state.catalogue.entries[0].current.flags, 0u);
    QVERIFY(w.prompts.messages.empty());
}

// Ctrl and an arrow move only the focus: the panel keeps the ROM clicked last, also through a change
// of the selected lines, taken or declined, and an edit typed afterwards goes to the ROM it shows.
void ManyRomsTest::aChangeOfTheSelectedLinesLeavesThePanelItsRom() {
    struct Case {
        const char* name;
        Answer answer;
        QStringList lines;
    };
    const Case cases[] = {
        {"taken", Answer::Ok, {"[ex] Alpha.nes", "Beta.nes", "[ex] Gamma.nes"}},
        {"declined", Answer::Cancel, {"Alpha.nes", "Beta.nes", "Gamma.nes"}},
    };
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        WindowUnderTest w(home);
        w.Start();
        w.ClickLine(0);
        w.ClickLine(2, Qt::ControlModifier);
        QTest::keyClick(w.Find<QListView>("romList"), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(w.window->SelectedEntry(), 2);
        w.prompts.setNextAnswer(c.answer);
        w.ChooseFromListMenu("Exclude Selected");
        QVERIFY2(w.Lines() == c.lines, c.name);
        QCOMPARE(w.window->SelectedListLines(), (std::vector<int>{0, 2}));
        QCOMPARE(w.window->SelectedEntry(), 2);
        QCOMPARE(w.Text("nameBox"), QString("Gamma"));
        w.TypeName("Gamma Mine");
        QCOMPARE(w.state.catalogue.entries[2].current.title, std::string("Gamma Mine"));
        QCOMPARE(w.state.catalogue.entries[0].current.title, std::string("Alpha"));
        w.Click("cancel");
    }
}

void ManyRomsTest::menuChangesEverySelectedRomAfterOneQuestion() {
    struct Case {
        const char* name;
        QString action;
        bool expert, oneRom;
        bool palConfirmedFirst;  // Alpha has PAL timing confirmed before
        Answer answer;
        std::vector<QString> captions;  // of the questions asked
        QStringList lines;
        std::vector<std::string> records;  // tarvelw.cdb after the window closed
    };
    GuiHome names;  // for the CRC keys of the standard ROMs
    names.WriteStandardRoms();
    const uint32_t alpha = names.alphaCrc, beta = names.betaCrc;
    const QStringList plain = {"Alpha.nes", "Beta.nes", "Gamma.nes"};
    const Case cases[] = {
        {"exclude two: one question",
         "Exclude Selected",
         false,
         false,
         false,
         Answer::Ok,
         {"Custom INI"},
         {"[ex] Alpha.nes", "[ex] Beta.nes", "Gamma.nes"},
         {Record(alpha, "Alpha|0|0|1"), Record(beta, "Beta|0|0|1")}},
        {"Cancel changes nothing", "Exclude Selected", false, false, false, Answer::Cancel, {"Custom INI"}, plain, {}},
        {"expert mode asks nothing",
         "Exclude Selected",
         true,
         false,
         false,
         Answer::Cancel,
         {},
         {"[ex] Alpha.nes", "[ex] Beta.nes", "Gamma.nes"},
         {Record(alpha, "Alpha|0|0|1"), Record(beta, "Beta|0|0|1")}},
        {"one ROM is not asked about",
         "Exclude Selected",
         false,
         true,
         false,
         Answer::Cancel,
         {},
         {"[ex] Alpha.nes", "Beta.nes", "Gamma.nes"},
         {Record(alpha, "Alpha|0|0|1")}},
        {"a flag for two",
         "Flags On > Enable PAL Timing (4)",
         false,
         false,
         false,
         Answer::Ok,
         {"Custom INI"},
         plain,
         {Record(alpha, "Alpha|4|0|0"), Record(beta, "Beta|4|0|0")}},
        {"reset asks even for one", "Reset Selected", false, true, true, Answer::Ok, {"Custom INI"}, plain, {}},
    };
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        home.WriteIni([&](Settings& settings) { settings.expert = c.expert; });
        WindowUnderTest w(home);
        w.Start();
        if (c.palConfirmedFirst) {
            w.ClickLine(0);
            w.Find<QAbstractButton>("palTiming")->click();
            w.Click("ok");
        }
        w.ClickLine(0);
        if (!c.oneRom) w.ClickLine(1, Qt::ControlModifier);
        w.prompts.setNextAnswer(c.answer);
        w.ChooseFromListMenu(c.action);
        QVERIFY2(w.prompts.Captions() == c.captions, c.name);
        QVERIFY2(w.Lines() == c.lines, c.name);
        // The selection stays for the next command.
        QVERIFY2(w.window->SelectedListLines() == (c.oneRom ? std::vector<int>{0} : std::vector<int>{0, 1}), c.name);
        w.window->close();
        if (c.records.empty()) {
            QVERIFY2(!home.Exists("tarvelw.cdb") || home.Read("tarvelw.cdb") == CustomDatabaseText({}), c.name);
        } else {
            QVERIFY2(home.Read("tarvelw.cdb") == CustomDatabaseText(c.records), c.name);
        }
    }
}

void ManyRomsTest::onlyTheLinesTheFilterShowsAreChanged() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    w.ClickLine(0);
    w.ClickLine(2, Qt::ShiftModifier);
    QTest::keyClicks(w.Find<QLineEdit>("filter"), "mma");  // Gamma alone stays in sight
    QCOMPARE(w.window->SelectedListLines(), (std::vector<int>{2}));
    w.ChooseFromListMenu("Exclude Selected");
    QCOMPARE(w.Lines(), QStringList({"Alpha.nes", "Beta.nes", "[ex] Gamma.nes"}));
}

void ManyRomsTest::draggedLinesMoveAsOneBlockAndTheOrderIsKept() {
    GuiHome home;
    home.WriteStandardRoms();
    home.WriteRom("Delta.nes", 4);
    WindowUnderTest w(home);
    w.Start();
    // Beta and Delta onto Alpha: before it, in their order.
    QVERIFY(DropRows(w, {1, 2}, 0));
    QCOMPARE(w.Lines(), QStringList({"Beta.nes", "Delta.nes", "Alpha.nes", "Gamma.nes"}));
    QCOMPARE(w.window->SelectedListLines(), (std::vector<int>{0, 1}));
    const std::string kept = home.Read("tarvelw.ord");
    QVERIFY(kept.find("|Beta.nes\r\n") < kept.find("|Delta.nes\r\n"));
    QVERIFY(kept.find("|Delta.nes\r\n") < kept.find("|Alpha.nes\r\n"));
    // Below the lines: at the end; the next scan keeps the order.
    QVERIFY(DropRows(w, {0}, 4));
    QCOMPARE(w.Lines(), QStringList({"Delta.nes", "Alpha.nes", "Gamma.nes", "Beta.nes"}));
    w.ClickAndWait("refresh");
    QCOMPARE(w.Lines(), QStringList({"Delta.nes", "Alpha.nes", "Gamma.nes", "Beta.nes"}));
    // A drag from before the list was filled again names lines that are other ROMs' now.
    const std::unique_ptr<QMimeData> stale = DragOf(w, {0});
    w.ClickAndWait("refresh");
    QVERIFY(!Drop(w, *stale, 2));
    QCOMPARE(w.Lines(), QStringList({"Delta.nes", "Alpha.nes", "Gamma.nes", "Beta.nes"}));
    // While a job runs the catalogue is the job's.
    w.Click("refresh");
    QVERIFY(!DropRows(w, {0}, 2));
    w.window->WaitForJob();
}

void ManyRomsTest::thePanelKeepsItsRomInADraggedBlockElseTakesTheBlocksFirst() {
    GuiHome home;
    home.WriteStandardRoms();
    home.WriteRom("Delta.nes", 4);
    WindowUnderTest w(home);
    w.Start();
    // The panel's Gamma is not dragged: the block is selected, its first ROM the panel's.
    w.ClickLine(3);
    QVERIFY(DropRows(w, {0, 1}, 4));
    QCOMPARE(w.Lines(), QStringList({"Delta.nes", "Gamma.nes", "Alpha.nes", "Beta.nes"}));
    QCOMPARE(w.window->SelectedListLines(), (std::vector<int>{2, 3}));
    QCOMPARE(w.window->SelectedEntry(), 2);
    QCOMPARE(w.Text("nameBox"), QString("Alpha"));
    // Beta, clicked last, is dragged with Alpha: it stays the panel's at its new place.
    w.ClickLine(2);
    w.ClickLine(3, Qt::ControlModifier);
    QCOMPARE(w.Text("nameBox"), QString("Beta"));
    QVERIFY(DropRows(w, {2, 3}, 0));
    QCOMPARE(w.Lines(), QStringList({"Alpha.nes", "Beta.nes", "Delta.nes", "Gamma.nes"}));
    QCOMPARE(w.window->SelectedListLines(), (std::vector<int>{0, 1}));
    QCOMPARE(w.window->SelectedEntry(), 1);
    QCOMPARE(w.Text("nameBox"), QString("Beta"));
    // A drag onto itself moves nothing and leaves the selection as it was.
    QVERIFY(DropRows(w, {0, 1}, 1));
    QCOMPARE(w.Lines(), QStringList({"Alpha.nes", "Beta.nes", "Delta.nes", "Gamma.nes"}));
    QCOMPARE(w.window->SelectedEntry(), 1);
}

// A drag first asks about the panel's unconfirmed edit; the panel then shows its ROM as the answer left
// it, kept or dropped, whether the drag moves it or not.
void ManyRomsTest::aDragAfterTheQuestionShowsThePanelsRomAsItWasKept() {
    struct Case {
        const char* name;
        Answer answer;
        std::vector<int> rows;
        int onto;
        QStringList lines;
        int entry;       // the panel's, afterwards
        uint32_t flags;  // its flags, as the box shows them
    };
    const QStringList moved = {"Gamma.nes", "Alpha.nes", "Beta.nes"};
    const QStringList unmoved = {"Alpha.nes", "Beta.nes", "Gamma.nes"};
    const Case cases[] = {
        {"kept, moved", Answer::Ok, {2}, 0, moved, 0, 4},
        {"dropped, moved", Answer::Cancel, {2}, 0, moved, 0, 0},
        {"dropped, another line moved", Answer::Cancel, {0}, 2, {"Beta.nes", "Alpha.nes", "Gamma.nes"}, 1, 0},
        {"dropped, moved onto itself", Answer::Cancel, {2}, 2, unmoved, 2, 0},
    };
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        WindowUnderTest w(home);
        w.Start();
        w.ClickLine(2);
        w.Find<QCheckBox>("palTiming")->click();
        w.prompts.setNextAnswer(c.answer);
        QVERIFY2(DropRows(w, c.rows, c.onto), c.name);
        QCOMPARE(w.prompts.messages.size(), std::size_t{1});
        QVERIFY2(w.Lines() == c.lines, c.name);
        QCOMPARE(w.window->SelectedEntry(), c.entry);
        QCOMPARE(w.state.catalogue.entries[c.entry].current.flags, c.flags);
        QVERIFY2(w.Checked("palTiming") == (c.flags != 0), c.name);
        QVERIFY2(!w.Enabled("ok"), c.name);
    }
}

// A flag set and cleared again leaves "OK" on with nothing to ask about: a drag of the panel's ROM,
// moved or not, leaves the panel as it is.
void ManyRomsTest::aDragWithNothingToAskLeavesThePanelAsItIs() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    w.ClickLine(2);
    w.Find<QCheckBox>("palTiming")->click();
    w.Find<QCheckBox>("palTiming")->click();
    QVERIFY(w.Enabled("ok"));
    for (const int onto : {2, 0}) {
        QVERIFY(DropRows(w, {w.window->SelectedEntry()}, onto));
        QVERIFY(w.prompts.messages.empty());
        QCOMPARE(w.Text("nameBox"), QString("Gamma"));
        QVERIFY(w.Enabled("ok"));
    }
    QCOMPARE(w.Lines(), QStringList({"Gamma.nes", "Alpha.nes", "Beta.nes"}));
}

QTEST_MAIN(ManyRomsTest)
#include "ManyRomsTest.moc"
