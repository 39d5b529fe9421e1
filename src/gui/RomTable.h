// The table view of the ROM list: a line per ROM in menu order, with columns for title, file,
// country, size, mapper, status, flags and marks, sorted by a click on a column's header. Sorting
// only shows: the menu order stays as it is. An excluded ROM's file carries the mark that the Info
// view puts before its name ("[ex] Alpha.nes"). The columns are as wide as their texts, and the file
// column takes the rest of the view's width. The list behind it stays the window's own: the table
// shows the lines that its filter shows, and a selection in either is the selection of both, so
// that every command works the same in each view. Typing finds a line by the column it is in.
//
//   RomTable table(tableView, romList);
//   table.Fill(state.catalogue);   // after each filling of the list
//   table.FollowFilter();          // after the filter hid lines of the list
#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QObject>
#include <QSortFilterProxyModel>
#include <QStringList>

class QListView;
class QTableView;

namespace tarvelin {

struct RomCatalogue;

// The rows, as texts taken when the list was filled: the catalogue is a job's while one runs.
class RomTableModel : public QAbstractTableModel {
public:
    enum Column { kTitle, kFile, kCountry, kSize, kMapper, kStatus, kFlags, kMarks, kColumns };
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // The text, and under Qt::UserRole what a column sorts by (sizes and mappers as numbers).
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void Fill(const RomCatalogue& catalogue);

private:
    struct Row {
        QStringList texts;
        QString fileName;  // what the file column sorts by: the name without its marks
        qint64 size;
        int mapper;
    };
    std::vector<Row> rows_;
};

class RomTable : public QObject {
    Q_OBJECT

public:
    RomTable(QTableView* view, QListView* list);

    void Fill(const RomCatalogue& catalogue);
    // The rows the list hides are hidden here too.
    void FollowFilter();

protected:
    // The view's width changes: the file column takes the rest again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The file column as wide as the view leaves it beside the others.
    void GiveFileTheRest();
    // The list's selection shown in the table, and the table's made the list's.
    void ShowListSelection();
    void TakeTableSelection();

    QTableView* view_;
    QWidget* viewport_;  // the view's, whose width the columns share
    QListView* list_;
    RomTableModel* model_;
    QSortFilterProxyModel* sorted_;
    bool mirroring_ = false;    // while one selection is copied to the other
    bool takePending_ = false;  // the table's selection is to be taken once the view is done
    bool sized_ = false;        // the columns have their first widths
};

}  // namespace tarvelin
