// Enter, the focus and the keys of the main window, and what closing or a refresh do with edits not
// yet confirmed: Enter means Make Rom whatever was clicked, the focus never lands on a button the
// user did not choose, and no edit is dropped without a word.
#include <QApplication>
#include <QDialog>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "gui/GuiFixture.h"

using namespace tarvelin;
using namespace tarvelin::testing;

class WindowKeysTest : public QObject {
    Q_OBJECT

private slots:
    void enterMeansMakeRomWhateverWasClicked();
    void closingOrRefreshingAsksAboutUnconfirmedEdits();
    void exitDuringAJobSaysTheWindowWillClose();
    void keysOfTheCommands();
    void arrowKeysMoveTheSelectionAndThePanelFollows();
    void tabGoesFromTheFilterToTheListThePanelAndTheBottomRow();
    void altAndALetterClicksAButtonOrBox();
};

namespace {

// Gives the button the focus, as a person's click does, then clicks it.
void FocusAndClick(WindowUnderTest& w, const char* name) {
    QPushButton* button = w.Find<QPushButton>(name);
    button->setFocus(Qt::MouseFocusReason);
    button->click();
    w.window->WaitForJob();
}

std::size_t Builds(const WindowUnderTest& w) {
    std::size_t built = 0;
    for (const QString& caption : w.prompts.Captions()) built += caption == "Rom Built";
    return built;
}

}  // namespace

void WindowKeysTest::enterMeansMakeRomWhateverWasClicked() {
    GuiHome home;
    home.WriteStandardRoms();
    home.Write("kestrix.gba", std::string(64, 'k'));
    WindowUnderTest w(home);
    w.Start();

    // Refresh disables its button while it scans: the focus must not wander to Exit.
    FocusAndClick(w, "refresh");
    QVERIFY(QApplication::focusWidget() != w.Find<QWidget>("exit"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    w.window->WaitForJob();
    QVERIFY(w.window->isVisible());
    QCOMPARE(Builds(w), std::size_t{1});

    // OK disables itself: the focus must not land on the arrow that moves the ROM.
    w.TypeName("Alpha Mine");
    FocusAndClick(w, "ok");
    QVERIFY(QApplication::focusWidget() != w.Find<QWidget>("up"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    w.window->WaitForJob();
    QCOMPARE(Builds(w), std::size_t{2});
    QCOMPARE(w.Text("nameBox"), QString("Alpha Mine"));  // no ROM moved either
    QCOMPARE(w.Lines().front(), QString("Alpha.nes"));

    // A button that stays enabled keeps its focus, but Enter is still Make Rom.
    w.Find<QPushButton>("help")->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(w.Find<QPushButton>("help"), Qt::Key_Return);
    w.window->WaitForJob();
    QCOMPARE(Builds(w), std::size_t{3});
}

void WindowKeysTest::closingOrRefreshingAsksAboutUnconfirmedEdits() {
    struct Case {
        const char* name;
        bool close;  // else Refresh
        bool expert;
        Answer answer;
        bool kept;
    };
    const Case cases[] = {
        {"close, kept", true, false, Answer::Ok, true},
        {"close, dropped", true, false, Answer::Cancel, false},
        {"close, expert", true, true, Answer::Cancel, true},
        {"refresh, kept", false, false, Answer::Ok, true},
        {"refresh, dropped", false, false, Answer::Cancel, false},
        {"refresh, expert", false, true, Answer::Cancel, true},
    };
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        home.WriteIni([&](Settings& settings) { settings.expert = c.expert; });
        WindowUnderTest w(home);
        w.Start();
        w.TypeName("Alpha Mine");
        w.prompts.setNextAnswer(c.answer);
        if (c.close) {
            w.window->close();
        } else {
            w.ClickAndWait("refresh");
        }
        // Expert mode saves without asking, as on leaving the ROM.
        QCOMPARE(w.prompts.Captions(), std::vector<QString>(c.expert ? 0 : 1, "Custom INI"));
        if (!c.expert) QCOMPARE(w.prompts.messages[0].text, QString("Do You Want To Save Custom Settings?"));
        const bool saved =
            home.Exists("tarvelw.cdb") && home.Read("tarvelw.cdb").find("|Alpha Mine|") != std::string::npos;
        QVERIFY2(saved == c.kept, c.name);
    }
}

void WindowKeysTest::exitDuringAJobSaysTheWindowWillClose() {
    GuiHome home;
    home.WriteStandardRoms();
    home.WriteIni([&](Settings& settings) { settings.usesplash = 1; });
    WindowUnderTest w(home);
    w.window->show();
    int started = 0;
    QString exitTextAtTheEnd;
    bool exitEnabledAtTheEnd = true;
    QObject::connect(w.window.get(), &QtMainWindow::jobStarted, [&] {
        if (started++ > 0) return;
        // Pressed while the start-up load runs.
        QTimer::singleShot(0, w.window.get(), [&] { w.Click("exit"); });
    });
    // The job ends while the closing waits for it.
    QObject::connect(w.window.get(), &QtMainWindow::jobEnded, [&] {
        exitTextAtTheEnd = w.Text("exit");
        exitEnabledAtTheEnd = w.Enabled("exit");
    });
    w.window->StartUp();
    QTRY_VERIFY(!w.window->isVisible());
    QCOMPARE(exitTextAtTheEnd, QString("Closing..."));
    QVERIFY(!exitEnabledAtTheEnd);
    // The load ran to its end before the saves, and the scan after it was not begun.
    QCOMPARE(started, 1);
    QVERIFY(home.Read("tarvelw.ini").find("usesplash=1\r\n") != std::string::npos);
    QCOMPARE(Builds(w), std::size_t{0});
}

void WindowKeysTest::keysOfTheCommands() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    QTest::keyClick(w.window.get(), Qt::Key_F5);
    QVERIFY(w.window->IsJobPending());  // the scan started
    w.window->WaitForJob();
    bool helpShown = false;
    w.prompts.onDialog = [&](QDialog& dialog) {
        helpShown = dialog.windowTitle() == "About Tarvelw";
        dialog.reject();
    };
    QTest::keyClick(w.window.get(), Qt::Key_F1);
    QVERIFY(helpShown);
    QTest::keyClick(w.window.get(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!w.window->isVisible());
}

void WindowKeysTest::arrowKeysMoveTheSelectionAndThePanelFollows() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    QListView* list = w.Find<QListView>("romList");
    w.ClickLine(0);
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> selected;
        int entry;
        const char* name;
    };
    const Step steps[] = {
        {Qt::Key_Down, Qt::NoModifier, {1}, 1, "Beta"},
        {Qt::Key_Down, Qt::ShiftModifier, {1, 2}, 2, "Gamma"},  // the line reached is the panel's
        {Qt::Key_Up, Qt::NoModifier, {1}, 1, "Beta"},
        {Qt::Key_End, Qt::NoModifier, {2}, 2, "Gamma"},
        {Qt::Key_Home, Qt::ShiftModifier, {0, 1, 2}, 0, "Alpha"},
    };
    for (const Step& step : steps) {
        QTest::keyClick(list, step.key, step.modifiers);
        QCOMPARE(w.window->SelectedListLines(), step.selected);
        QCOMPARE(w.window->SelectedEntry(), step.entry);
        QCOMPARE(w.Text("nameBox"), QString(step.name));
    }
    // Unconfirmed edits are asked about before a key takes the panel to another ROM.
    w.TypeName("Alpha Mine");
    w.prompts.setNextAnswer(Answer::Cancel);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(w.prompts.Captions(), std::vector<QString>{"Custom INI"});
    QCOMPARE(w.window->SelectedEntry(), 1);
    QCOMPARE(w.state.catalogue.entries[0].current.title, std::string("Alpha"));
    QCOMPARE(w.Text("nameBox"), QString("Beta"));
}

void WindowKeysTest::tabGoesFromTheFilterToTheListThePanelAndTheBottomRow() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    QApplication::setActiveWindow(w.window.get());
    w.Find<QWidget>("filter")->setFocus(Qt::TabFocusReason);
    QStringList order;
    for (int step = 0; step < 40; ++step) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() == w.Find<QWidget>("filter")) break;
    }
    // The radio buttons are one stop, the checked one; "OK", "Cancel" and "Reset" are off until an edit.
    const QStringList expected = {"filter",        "marks",        "romList",    "infoMode", "up",
                                  "down",          "nameBox",      "excludeRom", "ppuHack",  "cpuHack",
                                  "palTiming",     "followMemory", "followBox",  "makeRom",  "refresh",
                                  "browseRomPath", "options",      "help",       "exit"};
    QCOMPARE(order, expected);
}

void WindowKeysTest::altAndALetterClicksAButtonOrBox() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    QApplication::setActiveWindow(w.window.get());
    // Each box's letter switches it for the selected ROM, as a click does.
    struct Case {
        Qt::Key letter;
        const char* box;
    };
    const Case boxes[] = {{Qt::Key_X, "excludeRom"},
                          {Qt::Key_P, "ppuHack"},
                          {Qt::Key_C, "cpuHack"},
                          {Qt::Key_L, "palTiming"},
                          {Qt::Key_F, "followMemory"}};
    for (const Case& c : boxes) {
        const bool before = w.Checked(c.box);
        QTest::keyClick(w.window.get(), c.letter, Qt::AltModifier);
        // A letter presses the button as a click does, once it has shown it pressed.
        QTRY_VERIFY2(w.Checked(c.box) != before, c.box);
    }
    QVERIFY(w.Enabled("ok"));
    QCOMPARE(w.state.catalogue.entries[0].current.excluded, uint8_t{1});
    QCOMPARE(w.Text("followLabel"), QString("Memory Value"));
    // The name's and the value's labels take the focus to their boxes.
    QTest::keyClick(w.window.get(), Qt::Key_N, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), w.Find<QWidget>("nameBox"));
    QTest::keyClick(w.window.get(), Qt::Key_V, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), w.Find<QWidget>("followBox"));
    // Alt+K confirms, Alt+U shows the menu, and the bottom row's Alt+R scans again.
    QTest::keyClick(w.window.get(), Qt::Key_K, Qt::AltModifier);
    QTRY_VERIFY(!w.Enabled("ok"));
    QCOMPARE(w.state.catalogue.entries[0].committed.excluded, uint8_t{1});
    QTest::keyClick(w.window.get(), Qt::Key_U, Qt::AltModifier);
    QTRY_VERIFY(w.Checked("menuMode"));
    QSignalSpy scans(w.window.get(), &QtMainWindow::jobStarted);
    QTest::keyClick(w.window.get(), Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(scans.count(), 1);
    w.window->WaitForJob();
    bool optionsShown = false;
    w.prompts.onDialog = [&](QDialog& dialog) {
        optionsShown = dialog.windowTitle() == "Options";
        dialog.reject();
    };
    QTest::keyClick(w.window.get(), Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(optionsShown);
    // The texts show as the window's texts: the letter is only underlined.
    QCOMPARE(w.Text("makeRom"), QString("Make Rom"));
    QCOMPARE(w.Text("exit"), QString("Exit"));
}

QTEST_MAIN(WindowKeysTest)
#include "WindowKeysTest.moc"
