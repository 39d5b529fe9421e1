// Edit > Undo and Redo in the window: they say what they take back, step through the history that
// the command line's undo and redo use, and the window shows the files as they are afterwards.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "app/SaveHistory.h"
#include "gui/GuiFixture.h"

using namespace tarvelin;
using namespace tarvelin::testing;

class WindowUndoTest : public QObject {
    Q_OBJECT

private slots:
    void undoAndRedoAChangeOfSeveralRoms();
    void undoTakesBackEditsConfirmedButNotSaved();
    void undoTakesBackAMove();
    void theEditMenuOffersNothingWhileAJobRuns();
};

namespace {

std::string Record(uint32_t crc, const std::string& rest) { return CrcKeyText(crc) + "|" + rest; }

// The Edit menu's item as it shows when the menu opens: its text without the Alt letter, and whether
// it is on.
std::pair<QString, bool> Item(WindowUnderTest& w, const char* name) {
    auto* edit = w.Find<QMenu>("editMenu");
    emit edit->aboutToShow();
    auto* action = w.window->findChild<QAction*>(name);
    const std::pair<QString, bool> shown{WithoutMnemonic(action->text()), action->isEnabled()};
    emit edit->aboutToHide();
    return shown;
}

void Choose(WindowUnderTest& w, const char* name) {
    w.window->findChild<QAction*>(name)->trigger();
    w.window->WaitForJob();
}

}  // namespace

void WindowUndoTest::undoAndRedoAChangeOfSeveralRoms() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    QCOMPARE(Item(w, "undo"), std::make_pair(QString("Undo"), false));
    QCOMPARE(Item(w, "redo"), std::make_pair(QString("Redo"), false));
    w.ClickLine(0);
    w.ClickLine(1, Qt::ControlModifier);
    w.ChooseFromListMenu("Exclude Selected");
    // The question keeps its text and says under it what it acts on.
    QCOMPARE(w.prompts.messages.size(), std::size_t{1});
    QCOMPARE(w.prompts.messages[0].text, QString("Do You Want To Save Custom Settings?"));
    QCOMPARE(w.prompts.messages[0].detail, QString("2 ROMs: Exclude"));
    // Saved at once, as one step of the history.
    const std::string excluded =
        CustomDatabaseText({Record(home.alphaCrc, "Alpha|0|0|1"), Record(home.betaCrc, "Beta|0|0|1")});
    QCOMPARE(home.Read("tarvelw.cdb"), excluded);
    QCOMPARE(Item(w, "undo"), std::make_pair(QString("Undo: Exclude 2 ROMs"), true));

    Choose(w, "undo");
    QCOMPARE(w.Lines(), QStringList({"Alpha.nes", "Beta.nes", "Gamma.nes"}));
    QVERIFY(!home.Exists("tarvelw.cdb"));  // there was none before
    QCOMPARE(Item(w, "redo"), std::make_pair(QString("Redo: Exclude 2 ROMs"), true));
    QCOMPARE(Item(w, "undo"), std::make_pair(QString("Undo"), false));

    Choose(w, "redo");
    QCOMPARE(w.Lines(), QStringList({"[ex] Alpha.nes", "[ex] Beta.nes", "Gamma.nes"}));
    QCOMPARE(home.Read("tarvelw.cdb"), excluded);
    // Closing saves the same bytes: nothing new to undo.
    w.window->close();
    QCOMPARE(LoadSaveHistory(home.Dir()).steps.back().description, std::string("Exclude 2 ROMs"));
}

void WindowUndoTest::undoTakesBackEditsConfirmedButNotSaved() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    w.ClickLine(0);
    w.TypeName("Alpha Mine");
    w.Click("ok");
    QCOMPARE(w.Lines().front(), QString("Alpha.nes"));
    // "OK" keeps the edit in memory; Undo takes back the save that it makes of it first.
    QCOMPARE(Item(w, "undo"), std::make_pair(QString("Undo: Save custom settings"), true));
    QCOMPARE(Item(w, "redo").second, false);
    QApplication::setActiveWindow(w.window.get());
    QTest::keyClick(w.window.get(), Qt::Key_Z, Qt::ControlModifier);
    w.window->WaitForJob();
    QCOMPARE(w.state.catalogue.entries[0].current.title, std::string("Alpha"));
    QCOMPARE(Item(w, "redo"), std::make_pair(QString("Redo: Save custom settings"), true));
    QTest::keyClick(w.window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    w.window->WaitForJob();
    QCOMPARE(w.state.catalogue.entries[0].current.title, std::string("Alpha Mine"));
}

void WindowUndoTest::undoTakesBackAMove() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    w.ClickLine(2);
    w.Click("up");
    QCOMPARE(w.Lines(), QStringList({"Alpha.nes", "Gamma.nes", "Beta.nes"}));
    QCOMPARE(Item(w, "undo"), std::make_pair(QString("Undo: Move ROMs"), true));
    Choose(w, "undo");
    QCOMPARE(w.Lines(), QStringList({"Alpha.nes", "Beta.nes", "Gamma.nes"}));
    QVERIFY(!home.Exists("tarvelw.ord"));
}

void WindowUndoTest::theEditMenuOffersNothingWhileAJobRuns() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    w.ClickLine(0);
    w.ChooseFromListMenu("Exclude Selected");
    QCOMPARE(Item(w, "undo"), std::make_pair(QString("Undo: Exclude Alpha.nes"), true));
    // While the scan runs the state is its own: the menu says nothing of it, and nothing is on.
    std::vector<std::pair<QString, bool>> during;
    QObject::connect(w.window.get(), &QtMainWindow::jobStarted, [&] { during = {Item(w, "undo"), Item(w, "redo")}; });
    w.ClickAndWait("refresh");
    QCOMPARE(during, (std::vector<std::pair<QString, bool>>{{"Undo", false}, {"Redo", false}}));
    QCOMPARE(Item(w, "undo"), std::make_pair(QString("Undo: Exclude Alpha.nes"), true));
}

QTEST_MAIN(WindowUndoTest)
#include "WindowUndoTest.moc"
