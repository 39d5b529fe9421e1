// The main window grows: the list takes the room, the panel and the buttons keep their places
// beside it; and it keeps its place, size and list view in tarvelw.win from one run to the next.
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/WindowState.h"
#include "gui/GuiFixture.h"

using namespace tarvelin;
using namespace tarvelin::testing;

class WindowStateTest : public QObject {
    Q_OBJECT

private slots:
    void theListTakesTheRoomOfALargerWindow();
    void placeSizeAndViewAreKept();
    void theOldCartridgeSizeMovesToTheSettingsFile();
    void aDamagedStateFileOpensTheFirstSize();
};

namespace {

QRect Geometry(const WindowUnderTest& w, const char* name) { return w.Find<QWidget>(name)->geometry(); }

}  // namespace

void WindowStateTest::theListTakesTheRoomOfALargerWindow() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    const QSize first = w.window->size();
    QCOMPARE(w.window->minimumSize(), first);
    struct Moved {
        const char* name;
        QRect before;
    };
    std::vector<Moved> controls;
    for (const char* name : {"romList", "exit", "makeRom", "infoMode", "nameBox", "totalSize", "up", "options"})
        controls.push_back({name, Geometry(w, name)});
    w.window->resize(first + QSize(200, 100));
    const auto now = [&](const char* name) { return Geometry(w, name); };
    QCOMPARE(now("romList"), QRect(controls[0].before.topLeft(), controls[0].before.size() + QSize(200, 100)));
    QCOMPARE(now("exit"), controls[1].before.translated(200, 100));    // right of the list and below it
    QCOMPARE(now("makeRom"), controls[2].before.translated(0, 100));   // below it
    QCOMPARE(now("infoMode"), controls[3].before.translated(0, 100));  // below it, inside its group
    QCOMPARE(now("nameBox"), controls[4].before.translated(200, 0));   // the panel, beside it
    QCOMPARE(now("totalSize"), controls[5].before.translated(200, 0));
    QCOMPARE(now("up"), controls[6].before.translated(0, 100));
    QCOMPARE(now("options"), controls[7].before.translated(0, 100));
    // Back to the first size, everything is where the template puts it.
    w.window->resize(first);
    for (const Moved& control : controls) QCOMPARE(now(control.name), control.before);
}

void WindowStateTest::placeSizeAndViewAreKept() {
    GuiHome home;
    home.WriteStandardRoms();
    QSize larger;
    {
        WindowUnderTest w(home);
        w.Start();
        larger = w.window->size() + QSize(150, 80);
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
                                                   "cartsize=8M\r\nsubfolders=0\r\nnointrotitles=0\r\n"));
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

QTEST_MAIN(WindowStateTest)
#include "WindowStateTest.moc"
