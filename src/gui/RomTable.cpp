#include "gui/RomTable.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QTableView>

#include "catalogue/EmulatorFlags.h"
#include "catalogue/RomCatalogue.h"
#include "gui/VisibleText.h"
#include "menurom/ListMarks.h"

namespace tarvelin {

namespace {

// The list's filter, for the table: a row shows while the list shows its line.
class ListFilterProxy : public QSortFilterProxyModel {
public:
    // The list is borrowed and asked again at each filtering, so it has to outlive the proxy's
    // use.
    ListFilterProxy(const QListView* list, QObject* parent) : QSortFilterProxyModel(parent), list_(list) {}
    // Hiding a line of the list changes no model data, so the proxy gets no signal of it and has
    // to be told.
    void Refilter() { invalidateFilter(); }

protected:
    // The row is the source model's, before sorting, and so the list's line number.
    bool filterAcceptsRow(int row, const QModelIndex&) const override { return !list_->isRowHidden(row); }

private:
    const QListView* list_;
};

// Names come in the order of kEmulatorFlags. A bit without an entry there adds nothing, and no
// flags give an empty text.
QString FlagsText(uint32_t flags) {
    QStringList names;
    for (const EmulatorFlag& flag : kEmulatorFlags)
        if (flags & flag.bit) names << QString::fromLatin1(flag.name);
    return names.join(QLatin1Char(' '));
}

// The marks the Info view puts right before the file name, then the name: "[ex] Alpha.nes".
QString FileText(const RomEntry& entry) {
    QString marks;
    for (const ListMark& mark : kListMarks)
        if (mark.place == MarkPlace::BeforeName && mark.carries(entry))
            marks += QStringLiteral("[%1] ").arg(QString::fromLatin1(mark.InfoWord()));
    return marks + VisibleText(entry.fileName);
}

QString MarksText(const RomEntry& entry) {
    QStringList names;
    for (const ListMark& mark : kListMarks)
        if (mark.carries(entry)) names << QString::fromLatin1(mark.name);
    return names.join(QLatin1Char(' '));
}

}  // namespace

// The table is flat: a valid parent is a cell, and a cell has no children.
int RomTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RomTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant RomTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    const bool number = index.column() == kSize || index.column() == kMapper;
    switch (role) {
        case Qt::DisplayRole: return row.texts[index.column()];
        case Qt::UserRole:
            if (index.column() == kSize) return row.size;
            if (index.column() == kMapper) return row.mapper;
            if (index.column() == kFile) return row.fileName.toLower();
            return row.texts[index.column()].toLower();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        default: return {};
    }
}

QVariant RomTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const kHeaders[kColumns] = {"Title",  "File",   "Country", "Size",
                                                   "Mapper", "Status", "Flags",   "Marks"};
    return section >= 0 && section < kColumns ? QString::fromLatin1(kHeaders[section]) : QVariant();
}

void RomTableModel::Fill(const RomCatalogue& catalogue) {
    beginResetModel();
    rows_.clear();
    rows_.reserve(catalogue.entries.size());
    for (const RomEntry& entry : catalogue.entries) {
        const RomMenuInfo& info = entry.current;
        const auto kb = static_cast<int32_t>(info.size) / 1024;
        rows_.push_back({{VisibleText(info.title), FileText(entry), VisibleText(info.country),
                          QStringLiteral("%1KB").arg(kb), QString::number(static_cast<int32_t>(info.mapper)),
                          QString::fromUtf8(DumpStatusText(info.status)), FlagsText(info.flags), MarksText(entry)},
                         VisibleText(entry.fileName),
                         static_cast<qint64>(info.size),
                         static_cast<int>(info.mapper)});
    }
    endResetModel();
}

RomTable::RomTable(QTableView* view, QListView* list)
    : QObject(view), view_(view), viewport_(view->viewport()), list_(list), model_(new RomTableModel(this)),
      sorted_(new ListFilterProxy(list, this)) {
    sorted_->setSourceModel(model_);
    sorted_->setSortRole(Qt::UserRole);
    view_->setModel(sorted_);
    // The file column takes what the others leave, at every width of the view; the others keep the
    // widths of their texts, or those the user gives them.
    view_->horizontalHeader()->setStretchLastSection(false);
    viewport_->installEventFilter(this);
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column != RomTableModel::kFile) GiveFileTheRest();
    });
    view_->setSortingEnabled(true);
    // Unsorted at first: the menu's order, until a header is clicked.
    view_->sortByColumn(-1, Qt::AscendingOrder);
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &RomTable::ShowListSelection);
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, &RomTable::ShowListSelection);
    // A click or a key changes the table's current line and its selection one after the other: both
    // are taken together, once the view has made them.
    auto later = [this] {
        if (mirroring_ || takePending_) return;
        takePending_ = true;
        QMetaObject::invokeMethod(
            this, [this] { TakeTableSelection(); }, Qt::QueuedConnection);
    };
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, later);
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, later);
}

void RomTable::Fill(const RomCatalogue& catalogue) {
    mirroring_ = true;
    model_->Fill(catalogue);
    // The columns as wide as their texts, every row's, once; after that they keep the widths the
    // user gives them.
    if (!sized_ && model_->rowCount() > 0) {
        view_->horizontalHeader()->setResizeContentsPrecision(-1);
        view_->resizeColumnsToContents();
        sized_ = true;
        GiveFileTheRest();
    }
    mirroring_ = false;
    ShowListSelection();
}

bool RomTable::eventFilter(QObject* watched, QEvent* event) {
    // Compared, not asked of the view: events come while the view is being destroyed too.
    if (event->type() == QEvent::Resize && watched == viewport_) GiveFileTheRest();
    return QObject::eventFilter(watched, event);
}

void RomTable::GiveFileTheRest() {
    QHeaderView* header = view_->horizontalHeader();
    if (!sized_ || header->count() != RomTableModel::kColumns) return;
    int others = 0;
    for (int column = 0; column < header->count(); ++column)
        if (column != RomTableModel::kFile && !header->isSectionHidden(column)) others += header->sectionSize(column);
    // Where the others take the whole width, the file column keeps room for its title and the view
    // scrolls.
    const int rest = view_->viewport()->width() - others;
    header->resizeSection(RomTableModel::kFile, qMax(rest, header->sectionSizeHint(RomTableModel::kFile)));
}

void RomTable::FollowFilter() {
    mirroring_ = true;
    // The cast holds because the constructor puts nothing but a ListFilterProxy into sorted_.
    static_cast<ListFilterProxy*>(sorted_)->Refilter();
    mirroring_ = false;
    ShowListSelection();
}

void RomTable::ShowListSelection() {
    if (mirroring_) return;
    mirroring_ = true;
    QItemSelection selection;
    for (const QModelIndex& line : list_->selectionModel()->selectedIndexes()) {
        const QModelIndex row = sorted_->mapFromSource(model_->index(line.row(), 0));
        // The row is selected across all its columns, because selectedRows() in TakeTableSelection
        // returns only rows selected in full.
        if (row.isValid()) selection.select(row, sorted_->index(row.row(), RomTableModel::kColumns - 1));
    }
    QItemSelectionModel* shown = view_->selectionModel();
    const QModelIndex current = list_->selectionModel()->currentIndex();
    const QModelIndex currentRow =
        current.isValid() ? sorted_->mapFromSource(model_->index(current.row(), 0)) : QModelIndex();
    // NoUpdate moves the current line without touching the selection, which the next call replaces
    // as a whole.
    shown->setCurrentIndex(currentRow, QItemSelectionModel::NoUpdate);
    shown->select(selection, QItemSelectionModel::ClearAndSelect);
    if (currentRow.isValid()) view_->scrollTo(currentRow);
    mirroring_ = false;
}

void RomTable::TakeTableSelection() {
    // Cleared before anything else, so that a later change in the table can queue a new take.
    takePending_ = false;
    if (mirroring_) return;
    mirroring_ = true;
    QItemSelection selection;
    QAbstractItemModel* lines = list_->model();
    for (const QModelIndex& row : view_->selectionModel()->selectedRows()) {
        // Back from sorted row to list line. Lines hidden by the filter have no row here, so they
        // drop out of the list's selection when it is replaced below.
        const int line = sorted_->mapToSource(row).row();
        selection.select(lines->index(line, 0), lines->index(line, 0));
    }
    const QModelIndex current = view_->selectionModel()->currentIndex();
    // The current line is set while mirroring_ still holds. Otherwise its signal would run
    // ShowListSelection and overwrite the table's new selection with the list's old one.
    QItemSelectionModel* listSelection = list_->selectionModel();
    if (current.isValid())
        listSelection->setCurrentIndex(lines->index(sorted_->mapToSource(current).row(), 0),
                                       QItemSelectionModel::NoUpdate);
    mirroring_ = false;
    // The list's change runs the window's selection handling, which may keep or move it; the table
    // then shows what it kept.
    listSelection->select(selection, QItemSelectionModel::ClearAndSelect);
    // Called outright, since select() emits no signal when the list's selection was already the
    // same.
    ShowListSelection();
}

}  // namespace tarvelin
