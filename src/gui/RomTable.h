// The table view of the ROM list: a line per ROM in menu order, with columns for title, file,
// country, size, mapper, status, flags and marks, sorted by a click on a column's header. Sorting
// only shows: the menu order stays as it is. The list behind it stays the window's own: the table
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

private:
    // The list's selection shown in the table, and the table's made the list's.
    void ShowListSelection();
    void TakeTableSelection();

    QTableView* view_;
    QListView* list_;
    RomTableModel* model_;
    QSortFilterProxyModel* sorted_;
    bool mirroring_ = false;  // while one selection is copied to the other
    bool takePending_ = false;
    bool sized_ =
        false;  // the columns have their first widths  // the table's selection is to be taken once the view is done
};

}  // namespace tarvelin
