#include "gui/MenuOrderCommands.h"

#include <algorithm>

#include <QListView>
#include <QMenu>

#include "app/Jobs.h"
#include "app/MenuOrder.h"
#include "app/Saves.h"
#include "gui/MainWindowLayout.h"
#include "gui/QtMainWindow.h"
#include "gui/RomInfoPanel.h"
#include "gui/VisibleText.h"

namespace tarvelin {

void MenuOrderCommands::MoveUp() {
    if (window_.IsJobPending()) return;
    const int selected = window_.SelectedEntry();
    if (const int moved = MoveEntryUp(state_.catalogue, selected); moved != selected) OrderChanged(moved);
}

void MenuOrderCommands::MoveDown() {
    if (window_.IsJobPending()) return;
    const int selected = window_.SelectedEntry();
    if (const int moved = MoveEntryDown(state_.catalogue, selected); moved != selected) OrderChanged(moved);
}

MenuCommands MenuOrderCommands::AddActions(QMenu& menu) {
    const int selected = window_.SelectedEntry();
    const int last = state_.catalogue.count() - 1;
    QAction* top = menu.addAction(QStringLiteral("Move to Top"));
    QAction* bottom = menu.addAction(QStringLiteral("Move to Bottom"));
    top->setEnabled(selected > 0);
    bottom->setEnabled(selected >= 0 && selected < last);
    menu.addSeparator();
    QAction* sort = menu.addAction(QStringLiteral("Sort by Title"));
    sort->setEnabled(last >= 0);
    return {{top, [this] { MoveSelectedTo(0); }}, {bottom, [this, last] { MoveSelectedTo(last); }}, {sort, [this] {
                                                                                                         SortByTitle();
                                                                                                     }}};
}

void MenuOrderCommands::MoveSelectedTo(int to) {
    const int selected = window_.SelectedEntry();
    if (const int moved = MoveEntryTo(state_.catalogue, selected, to); moved != selected) OrderChanged(moved);
}

void MenuOrderCommands::SortByTitle() {
    // Back to the order of a first scan: no order file, the ROMs by title, the selection on its ROM.
    RomCatalogue& catalogue = state_.catalogue;
    int selected = window_.SelectedEntry();
    const bool keep = selected >= 0;
    const std::string file = keep ? catalogue.entries[selected].fileName : std::string();
    tarvelin::SortByTitle(catalogue);
    for (int i = 0; keep && i < catalogue.count(); ++i)
        if (catalogue.entries[i].fileName == file) selected = i;
    window_.Show(RemoveMenuOrderFile(state_));
    window_.RefreshRomList(selected);
}

void MenuOrderCommands::OrderChanged(int selected) {
    window_.RefreshRomList(selected);
    // The order is kept at once, so that the next scan or command finds it.
    // A failure names the file under the message.
    for (const Message& message : SaveMenuOrderFile(state_, "Move ROMs").messages)
        window_.Show(message, message.id == MessageId::UnableToSaveOrder ? Q(state_.OrderPath()) : QString());
}

bool MenuOrderCommands::DropLines(const QMimeData* mime, const QPoint& at) {
    QListView* list = window_.RomList();
    const RomListModel* lines = window_.RomLines();
    std::vector<int> rows = lines->RowsOf(mime);
    if (window_.IsJobPending() || rows.empty()) return false;
    std::erase_if(rows, [&](int row) { return row < 0 || row >= lines->rowCount() || list->isRowHidden(row); });
    // Over a line, the drop goes before it or, on its lower half, after it; below the lines, at the end.
    const QModelIndex over = list->indexAt(at);
    int before = state_.catalogue.count();
    if (over.isValid()) {
        const QRect line = list->visualRect(over);
        before = over.row() + (at.y() >= line.center().y() ? 1 : 0);
    }
    const bool settled = window_.Panel().LeaveSelectedRom();
    const int count = state_.catalogue.count();
    const int first = MoveEntriesBefore(state_.catalogue, rows, before);
    // The panel shows its ROM as the question about its edits left it, kept or dropped.
    if (first < 0) {
        if (settled) window_.Panel().ShowNewSelection();
        return true;
    }
    const int selected = PlaceAfterMove(count, rows, before, window_.SelectedEntry());
    OrderChanged(selected);
    // The moved lines are the selection afterwards; the panel keeps its ROM when that is among them.
    std::vector<int> moved;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) moved.push_back(first + i);
    const bool keepsRom = std::find(moved.begin(), moved.end(), selected) != moved.end();
    window_.SelectLines(moved, keepsRom ? selected : first);
    if (!keepsRom || settled) window_.Panel().ShowNewSelection();
    return true;
}

}  // namespace tarvelin
