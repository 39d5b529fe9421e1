// The main window grows: the list takes the room, the panel grows down beside it, the totals stay
// level with the list's bottom and the bottom row's two groups keep to their ends; it keeps its place,
// size and list view in tarvelw.win from one run to the next, fitted to the screen.
#include <map>

#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include "gui/GuiFixture.h"
#include "gui/MainWindowLayout.h"
#include "settings/WindowState.h"

using namespace tarvelin;
using namespace tarvelin::testing;

class WindowStateTest : public QObject {
    Q_OBJECT

private slots:
    void aLargerWindowStaysBalanced();
    void aKeptGeometryIsFittedToTheScreen();
    void theListsTitleRowIsWholeAtTheSmallestSize();
    void placeSizeAndViewAreKept();
    void theOldCartridgeSizeMovesToTheSettingsFile();
    void aDamagedStateFileOpensTheFirstSize();
    void theFrameIsFittedToTheScreen();
    void aWholeScreenOpensMaximised();
};

namespace {

// Where a control stands in the window, whichever group holds it, once the layouts (the window's and
// its groups') have settled.
QRect Geometry(const WindowUnderTest& w, const char* name) {
    for (int round = 0; round < 3; ++round) {
        w.window->layout()->activate();
        QCoreApplication::processEvents();
    }
    const QWidget* control = w.Find<QWidget>(name);
    return {control->mapTo(w.window.get(), QPoint(0, 0)), control->size()};
}

}  // namespace

void WindowStateTest::aLargerWindowStaysBalanced() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    const QSize first = w.window->size();
    QCOMPARE(w.window->minimumSize(), first);
    const char* const names[] = {"romList",       "listGroup", "romInfoGroup", "outputGroup", "nameBox",
                                 "totalSize",     "infoMode",  "up",           "makeRom",     "refresh",
                                 "browseRomPath", "options",   "help",         "exit"};
    std::map<std::string, QRect> before;
    for (const char* name : names) before[name] = Geometry(w, name);
    const QSize extra(300, 200);
    w.window->resize(first + extra);
    const auto now = [&](const char* name) { return Geometry(w, name); };
    struct Case {
        const char* name;
        QPoint moved;
        QSize grown = QSize(0, 0);
    };
    const QPoint right(extra.width(), 0), down(0, extra.height()), both(extra.width(), extra.height());
    const Case cases[] = {
        {"romList", QPoint(), extra},                       // the list takes the room
        {"romInfoGroup", right, QSize(0, extra.height())},  // the panel grows down beside it
        {"nameBox", right},                                 // its controls stay at its top
        {"outputGroup", both},                              // the totals stay at the bottom right
        {"totalSize", both},
        {"infoMode", down},  // below the list, inside its group
        {"up", down},
        {"makeRom", down},  // the bottom row's left group
        {"refresh", down},
        {"browseRomPath", down},
        {"options", both},  // and its right group, together
        {"help", both},
        {"exit", both},
    };
    for (const Case& c : cases) {
        const QRect was = before[c.name];
        QCOMPARE(now(c.name), QRect(was.topLeft() + c.moved, was.size() + c.grown));
    }
    // "Output File Info" ends level with the list's group, at both sizes.
    QCOMPARE(now("outputGroup").bottom(), now("listGroup").bottom());
    QCOMPARE(before["outputGroup"].bottom(), before["listGroup"].bottom());
    // Back to the first size, everything is where it was.
    w.window->resize(first);
    for (const char* name : names) QCOMPARE(now(name), before[name]);
}

void WindowStateTest::aKeptGeometryIsFittedToTheScreen() {
    GuiHome probe;
    probe.WriteStandardRoms();
    QSize minimum;
    {
        WindowUnderTest w(probe);
        minimum = w.window->minimumSize();
    }
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QString geometry;
        QRect expected;
    };
    const Case cases[] = {
        // Within the screen: as it was.
        {"10,20,750,450", QRect(10, 20, 750, 450)},
        // Larger than the screen: the screen's size, on it.
        {"100,100,2400,1500", QRect(screen.topLeft(), screen.size().expandedTo(minimum))},
        {"0,0,99999,99999", QRect(screen.topLeft(), screen.size().expandedTo(minimum))},
        // Partly off the screen's right and bottom edges: moved in.
        {QString("%1,%2,%3,%4")
             .arg(screen.right() - 50)
             .arg(screen.bottom() - 50)
             .arg(minimum.width())
             .arg(minimum.height()),
         QRect(screen.right() + 1 - minimum.width(), screen.bottom() + 1 - minimum.height(), minimum.width(),
               minimum.height())},
        // Smaller than the smallest: the smallest.
        {"30,40,50,60", QRect(QPoint(30, 40), minimum)},
    };
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        home.Write("tarvelw.win", "geometry=" + c.geometry.toStdString() + "\r\nview=info\r\n");
        WindowUnderTest w(home);
        QCOMPARE(QRect(w.window->pos(), w.window->size()), c.expected);
    }
}

void WindowStateTest::theListsTitleRowIsWholeAtTheSmallestSize() {
    GuiHome home;
    home.WriteStandardRoms();
    for (const char* name : {"a.zip", "b.zip", "c.zip", "d.zip", "e.zip", "f.zip", "g.zip", "h.zip", "i.zip", "j.zip",
                             "k.zip", "l.zip", "m.zip"})
        home.Write(name, "not an archive");
    WindowUnderTest w(home);
    w.Start();
    w.Find<QLineEdit>("filter")->setText("a");
    QCOMPARE(w.Text("notTaken"), QString("3 of 3 shown \u00b7 <a href=\"#\">13 files not taken</a>"));
    w.window->resize(w.window->minimumSize());
    QCoreApplication::processEvents();
    auto* count = w.Find<QLabel>("notTaken");
    QVERIFY2(count->width() >= count->sizeHint().width(), qPrintable(QString::number(count->width())));
    // The marks button shows its whole text beside its arrow, and how many marks are chosen.
    auto* marks = w.Find<QPushButton>("marks");
    marks->menu()->actions().at(0)->setChecked(true);
    QCOMPARE(marks->text(), QString("Marks (1)"));
    QVERIFY(marks->font().bold());
    const int arrow = marks->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, marks);
    QVERIFY(marks->width() >= marks->fontMetrics().horizontalAdvance(marks->text()) + arrow);
}

void WindowStateTest::placeSizeAndViewAreKept() {
    GuiHome home;
    home.WriteStandardRoms();
    QSize larger;
    {
        WindowUnderTest w(home);
        w.Start();
        larger = w.window->size() + QSize(60, 80);
        w.window->resize(larger);
        w.Click("menuMode");
        w.window->close();
    }
    QVERIFY(home.Exists("tarvelw.win"));
    const auto kept = LoadWindowState(home.Path("tarvelw.win"));
    QVERIFY(kept.has_value());
    QCOMPARE(QSize(kept->width, kept->height), larger);
    QCOMPARE(kept->listMode, ListMode::Menu);
    // tarvelw.ini keeps its 45 lines.
    std::size_t lines = 0;
    for (const char c : home.Read("tarvelw.ini")) lines += c == '\n';
    QCOMPARE(lines, std::size_t{45});

    WindowUnderTest again(home);
    again.Start();
    QCOMPARE(again.window->size(), larger);
    QVERIFY(again.Checked("menuMode"));
    QCOMPARE(again.Lines().front(), QString("Alpha"));  // the menu view
}

void WindowStateTest::theOldCartridgeSizeMovesToTheSettingsFile() {
    GuiHome home;
    home.WriteStandardRoms();
    home.Write("tarvelw.win", "geometry=10,20,700,500\r\nview=info\r\ncartsize=8M\r\n");
    {
        WindowUnderTest w(home);
        w.Start();
        QCOMPARE(w.state.CartSize(), int64_t{8388608});
        w.window->close();
    }
    QCOMPARE(home.Read("tarvelw.cfg"), std::string("# Tarvelin settings that tarvelw.ini has no line for\r\n"
                                                   "cartsize=8M\r\nsubfolders=0\r\nnointrotitles=0\r\n"
                                                   "softpatch=1\r\nautopal=0\r\ntryemulator=\r\nscancache=1\r\n"));
    QVERIFY(home.Read("tarvelw.win").find("cartsize") == std::string::npos);
    WindowUnderTest again(home);
    again.Start();
    QCOMPARE(again.state.CartSize(), int64_t{8388608});
}

void WindowStateTest::aDamagedStateFileOpensTheFirstSize() {
    for (const char* text : {"", "geometry=1,2\r\n", "geometry=0,0,-5,100\r\nview=menu\r\n", "\x01\x02 junk"}) {
        GuiHome home;
        home.WriteStandardRoms();
        home.Write("tarvelw.win", text);
        WindowUnderTest w(home);
        w.Start();
        QCOMPARE(w.window->size(), w.window->minimumSize());
        QVERIFY(w.Checked("infoMode"));
    }
}

void WindowStateTest::theFrameIsFittedToTheScreen() {
    // A title bar of 20 and borders of 1, 1 and 5, as openbox draws them, on a screen of 1280 x 800
    // with a panel of 30 at its top; the window inside never below 600 x 400.
    const QMargins margins(1, 20, 1, 5);
    const QRect available(0, 30, 1280, 770);
    const QSize minimum(600, 400);
    struct Case {
        const char* name;
        QRect frame, expected;
    };
    const Case cases[] = {
        {"within the screen", QRect(10, 40, 800, 500), QRect(10, 40, 800, 500)},
        {"larger than the screen", QRect(100, 100, 2402, 1525), available},
        {"as large as the screen, its frame over the edges", QRect(0, 30, 1282, 795), available},
        {"over the right and bottom edges", QRect(900, 600, 700, 450), QRect(580, 350, 700, 450)},
        {"above the panel", QRect(10, 0, 700, 450), QRect(10, 30, 700, 450)},
        {"smaller than the smallest", QRect(10, 40, 300, 200), QRect(10, 40, 602, 425)},
    };
    for (const Case& c : cases) QVERIFY2(FitFrameToScreen(c.frame, margins, available, minimum) == c.expected, c.name);
    QVERIFY(TakesWholeScreen(QSize(1280, 770), available));
    QVERIFY(TakesWholeScreen(QSize(2400, 1500), available));
    QVERIFY(!TakesWholeScreen(QSize(1280, 769), available));
    QVERIFY(!TakesWholeScreen(QSize(1279, 1500), available));
}

void WindowStateTest::aWholeScreenOpensMaximised() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const std::string whole = "geometry=" + std::to_string(screen.x()) + "," + std::to_string(screen.y()) + "," +
                              std::to_string(screen.width()) + "," + std::to_string(screen.height()) +
                              "\r\nview=info\r\n";
    struct Case {
        std::string kept;
        bool maximised;
        std::string keptAfter;  // tarvelw.win once the window has closed
    };
    const Case cases[] = {
        {"geometry=10,20,750,450\r\nview=info\r\n", false, "geometry=10,20,750,450\r\nview=info\r\n"},
        {whole, true, whole},
        {"geometry=100,100,2400,1500\r\nview=info\r\n", true, whole},
    };
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        home.Write("tarvelw.win", c.kept);
        {
            WindowUnderTest w(home);
            w.Start();
            QCOMPARE(w.window->isMaximized(), c.maximised);
            w.window->close();
        }
        QCOMPARE(home.Read("tarvelw.win"), c.keptAfter);
        WindowUnderTest again(home);
        again.Start();
        QCOMPARE(again.window->isMaximized(), c.maximised);
    }
    // A window maximised by the user is kept so.
    GuiHome home;
    home.WriteStandardRoms();
    {
        WindowUnderTest w(home);
        w.Start();
        QVERIFY(!w.window->isMaximized());
        w.window->showMaximized();
        w.window->close();
    }
    QCOMPARE(home.Read("tarvelw.win"), whole);
}

QTEST_MAIN(WindowStateTest)
#include "WindowStateTest.moc"
