// The table view: a third view beside "Info" and "Menu", with a column per detail of each ROM, sorted
// by a click on a header without touching the menu order; the filter, the selection, type-ahead and
// the commands work in it as in the list, and the choice is kept in tarvelw.win.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include "database/CrcKey.h"
#include "gui/GuiFixture.h"
#include "settings/WindowState.h"

using namespace tarvelin;
using namespace tarvelin::testing;

class TableViewTest : public QObject {
    Q_OBJECT

private slots:
    void showsAColumnPerDetail();
    void sortingOnlyShows();
    void selectionFilterAndTypeAheadAreTheLists();
    void theChoiceIsKept();
    void excludedRowsCarryTheInfoMark();
    void theColumnsFitTheirTextsAtTheFirstSize();
};

namespace {

// A ROM of banks 16 KB banks of PRG data, with the mapper in the header.
void WriteBigRom(const GuiHome& home, const std::string& name, int banks, uint8_t mapper) {
    std::string image = {'N', 'E', 'S', '\x1a', static_cast<char>(banks), 0, static_cast<char>(mapper << 4), 0};
    image.resize(16, '\0');
    for (int i = 0; i < banks * 16384; ++i) image.push_back(static_cast<char>((i * 13 + banks) & 0xff));
    home.Write(name, image);
}

QTableView* Table(const WindowUnderTest& w) { return w.Find<QTableView>("romTable"); }

// The texts of a column, in the order the table shows its rows.
QStringList Column(const WindowUnderTest& w, int column) {
    QStringList texts;
    const QAbstractItemModel* model = Table(w)->model();
    for (int row = 0; row < model->rowCount(); ++row) texts << model->index(row, column).data().toString();
    return texts;
}

void ClickRow(const WindowUnderTest& w, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTableView* table = Table(w);
    const QRect rect = table->visualRect(table->model()->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, rect.center());
    QCoreApplication::processEvents();  // the table hands its selection to the list once the click is done
}

}  // namespace

void TableViewTest::showsAColumnPerDetail() {
    GuiHome home;
    home.WriteStandardRoms();
    WriteBigRom(home, "Delta (E).nes", 8, 4);
    WindowUnderTest w(home);
    w.Start();
    QVERIFY(!Table(w)->isVisible());
    w.Click("tableMode");
    QVERIFY(Table(w)->isVisible());
    QVERIFY(!w.Find<QWidget>("romList")->isVisible());
    QStringList headers;
    for (int column = 0; column < Table(w)->model()->columnCount(); ++column)
        headers << Table(w)->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"Title", "File", "Country", "Size", "Mapper", "Status", "Flags", "Marks"}));
    QCOMPARE(Column(w, 0), QStringList({"Alpha", "Beta", "Delta", "Gamma"}));
    QCOMPARE(Column(w, 1), QStringList({"Alpha.nes", "Beta.nes", "Delta (E).nes", "Gamma.nes"}));
    QCOMPARE(Column(w, 2).at(2), QString("Europe"));
    QCOMPARE(Column(w, 3), QStringList({"16KB", "16KB", "128KB", "16KB"}));
    QCOMPARE(Column(w, 4), QStringList({"0", "0", "4", "0"}));
    // Flags and marks as the command line names them.
    w.ClickLine(0);
    w.Find<QAbstractButton>("palTiming")->click();
    w.Find<QAbstractButton>("excludeRom")->click();
    w.Click("ok");
    QCOMPARE(Column(w, 6).at(0), QString("pal"));
    QCOMPARE(Column(w, 7).at(0), QString("ex small"));
    QCOMPARE(Column(w, 7).at(2), QString("small"));  // under 192k
}

void TableViewTest::sortingOnlyShows() {
    GuiHome home;
    home.WriteStandardRoms();
    WriteBigRom(home, "Delta.nes", 8, 4);
    WindowUnderTest w(home);
    w.Start();
    w.Click("tableMode");
    const QStringList lines = w.Lines();
    // By size, as numbers: 128 KB after 16 KB.
    Table(w)->sortByColumn(3, Qt::DescendingOrder);
    QCOMPARE(Column(w, 0).front(), QString("Delta"));
    QTest::mouseClick(Table(w)->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(Table(w)->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    const QStringList byTitle = Column(w, 0);
    QVERIFY(byTitle == QStringList({"Alpha", "Beta", "Delta", "Gamma"}) ||
            byTitle == QStringList({"Gamma", "Delta", "Beta", "Alpha"}));
    Table(w)->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(Column(w, 0), QStringList({"Gamma", "Delta", "Beta", "Alpha"}));
    // The menu keeps its order, and nothing is written for it.
    QCOMPARE(w.Lines(), lines);
    QCOMPARE(w.state.catalogue.entries[0].fileName, std::string("Alpha.nes"));
    QVERIFY(!home.Exists("tarvelw.ord"));
    // A move in the table moves the ROM in the menu: the arrow acts on the selected ROM.
    ClickRow(w, 0);  // Gamma, last in the menu
    QCOMPARE(w.Text("nameBox"), QString("Gamma"));
    w.Click("up");
    QCOMPARE(w.state.catalogue.entries[2].fileName, std::string("Gamma.nes"));
    QCOMPARE(Column(w, 0), QStringList({"Gamma", "Delta", "Beta", "Alpha"}));  // still sorted
}

void TableViewTest::selectionFilterAndTypeAheadAreTheLists() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    w.Click("tableMode");
    Table(w)->sortByColumn(0, Qt::DescendingOrder);  // Gamma, Beta, Alpha
    ClickRow(w, 0);
    ClickRow(w, 2, Qt::ControlModifier);
    QCOMPARE(w.window->SelectedListLines(), (std::vector<int>{0, 2}));
    QCOMPARE(w.Text("nameBox"), QString("Alpha"));  // the ROM clicked last
    // The list's commands act on the table's selection.
    w.prompts.setNextAnswer(Answer::Ok);
    emit Table(w)->customContextMenuRequested(QPoint(1, 1));
    QVERIFY(!w.prompts.menuShown.empty());
    w.ChooseFromListMenu("Exclude Selected");
    QCOMPARE(w.Lines(), QStringList({"[ex] Alpha.nes", "Beta.nes", "[ex] Gamma.nes"}));
    QCOMPARE(Table(w)->selectionModel()->selectedRows().size(), 2);
    // The filter hides rows of the table as it hides lines of the list.
    QTest::keyClicks(w.Find<QLineEdit>("filter"), "mm");
    QCOMPARE(Column(w, 0), QStringList({"Gamma"}));
    w.Find<QLineEdit>("filter")->clear();
    QCOMPARE(Column(w, 0), QStringList({"Gamma", "Beta", "Alpha"}));
    // Typing the start of a title in the table goes to its line.
    ClickRow(w, 0);
    Table(w)->setFocus();
    QTest::keyClicks(Table(w), "Be");
    QCoreApplication::processEvents();
    QCOMPARE(w.Text("nameBox"), QString("Beta"));
    QCOMPARE(w.SelectedLine(), 1);
}

void TableViewTest::theChoiceIsKept() {
    GuiHome home;
    home.WriteStandardRoms();
    {
        WindowUnderTest w(home);
        w.Start();
        w.Click("tableMode");
        w.window->close();
    }
    QVERIFY(home.Read("tarvelw.win").find("view=table\r\n") != std::string::npos);
    const auto kept = LoadWindowState(home.Path("tarvelw.win"));
    QVERIFY(kept && kept->tableView);
    WindowUnderTest again(home);
    again.Start();
    QVERIFY(again.Checked("tableMode"));
    QVERIFY(Table(again)->isVisible());
    QCOMPARE(again.Lines().front(), QString("Alpha.nes"));  // Info's lines behind it
    again.Click("menuMode");
    QVERIFY(!Table(again)->isVisible());
    again.window->close();
    QVERIFY(home.Read("tarvelw.win").find("view=menu\r\n") != std::string::npos);
}

void TableViewTest::excludedRowsCarryTheInfoMark() {
    GuiHome home;
    home.WriteStandardRoms();
    home.WriteIni([](Settings&) {});
    home.WriteCustomDatabase({std::string(CrcKeyText(home.alphaCrc)) + "|Alpha|0|0|1"});
    WindowUnderTest w(home);
    w.Start();
    w.Click("tableMode");
    QCOMPARE(w.Lines().front(), QString("[ex] Alpha.nes"));
    // The file as the Info line shows it; the marks column says it too.
    QCOMPARE(Column(w, 1), QStringList({"[ex] Alpha.nes", "Beta.nes", "Gamma.nes"}));
    QCOMPARE(Column(w, 7).front(), QString("ex small"));
    // Sorted by the names, not by the marks before them.
    Table(w)->sortByColumn(1, Qt::DescendingOrder);
    QCOMPARE(Column(w, 1), QStringList({"Gamma.nes", "Beta.nes", "[ex] Alpha.nes"}));
    // Taken back, the row looks as the others.
    Table(w)->sortByColumn(1, Qt::AscendingOrder);
    ClickRow(w, 0);
    w.Find<QAbstractButton>("excludeRom")->click();
    w.Click("ok");
    QCOMPARE(Column(w, 1), QStringList({"Alpha.nes", "Beta.nes", "Gamma.nes"}));
}

void TableViewTest::theColumnsFitTheirTextsAtTheFirstSize() {
    GuiHome home;
    home.Write("kestrix.gba", std::string(1024, '\x2e'));
    // Long file names as ROM sets name them, and a row with many marks.
    home.WriteRom("Legend of the Ghost Lion, The (USA) (Rev 1) (Virtual Console).nes", 1);
    home.WriteRom("Kid Icarus - Angel Land Story (Japan) (Famicom Disk System Conversion).nes", 2);
    const uint32_t copy = home.WriteRom("Zanac (USA) (Namcot Collection).nes", 3);
    home.WriteRom("Zanac (USA) (Namcot Collection) (Copy).nes", 3);
    home.WriteIni([](Settings&) {});
    home.WriteCustomDatabase({std::string(CrcKeyText(copy)) + "|Zanac|0|0|1"});
    WindowUnderTest w(home);
    w.Start();
    QCOMPARE(w.window->size(), w.window->minimumSize());  // the first size
    w.Click("tableMode");
    QTableView* table = Table(w);
    QHeaderView* header = table->horizontalHeader();
    QVERIFY(Column(w, 7).contains("ex small dup"));
    // Every text but the file's has the room it needs, on every row, and so has every title.
    QStyleOptionViewItem option;
    option.initFrom(table);
    for (int column = 0; column < header->count(); ++column) {
        if (column == 1) continue;
        QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column), qPrintable(QString::number(column)));
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QModelIndex cell = table->model()->index(row, column);
            QVERIFY2(header->sectionSize(column) >= table->itemDelegate()->sizeHint(option, cell).width(),
                     qPrintable(cell.data().toString()));
        }
    }
    // The others take more than the first size's width: the file column keeps room for its title,
    // and the view scrolls to the rest.
    QCOMPARE(header->sectionSize(1), header->sectionSizeHint(1));
    // A wider window gives the file column the rest: every column ends within the view, the marks last.
    const int title = header->sectionSize(0);
    w.window->resize(1400, w.window->height());
    QCoreApplication::processEvents();
    QCOMPARE(header->sectionSize(0), title);
    QCOMPARE(header->length(), table->viewport()->width());
    QCOMPARE(header->sectionViewportPosition(7) + header->sectionSize(7), table->viewport()->width());
    const int file = header->sectionSize(1);
    QVERIFY(file > header->sectionSizeHint(1));
    // A column the user widens takes its room from the file column.
    header->resizeSection(0, title + 40);
    QCOMPARE(header->sectionSize(1), file - 40);
    QCOMPARE(header->length(), table->viewport()->width());
}

QTEST_MAIN(TableViewTest)
#include "TableViewTest.moc"
