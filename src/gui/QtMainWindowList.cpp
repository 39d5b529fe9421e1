// The main window's list: the selection that the panel follows, the three views, the context menu of
// the controllers' commands, and drags of the list's own lines.
#include <algorithm>

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListView>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>

#include "app/RomEdits.h"
#include "catalogue/RomCatalogue.h"
#include "gui/CartridgeCommands.h"
#include "gui/MenuOrderCommands.h"
#include "gui/MenuRomDialog.h"
#include "gui/Prompts.h"
#include "gui/QtMainWindow.h"

#include "gui/RomInfoPanel.h"
#include "gui/SelectedRomsCommands.h"
#include "gui/SetupGuide.h"

namespace tarvelin {

void QtMainWindow::SelectLine(int index) {
    // Set first: the selection's change that follows is then the window's own, and passes.
    shownLine_ = index;
    QItemSelectionModel* selection = romList_->selectionModel();
    if (index >= 0 && index < romLines_->rowCount()) {
        const QModelIndex line = romLines_->index(index);
        selection->setCurrentIndex(line, QItemSelectionModel::ClearAndSelect);
        romList_->scrollTo(line);
    } else {
        selection->clearSelection();
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

void QtMainWindow::FocusList() {
    (ui_.tableMode->isChecked() ? static_cast<QWidget*>(ui_.romTable) : romList_)->setFocus(Qt::OtherFocusReason);
}

void QtMainWindow::ShowView() {
    const bool table = ui_.tableMode->isChecked();
    const bool hadFocus = romList_->hasFocus() || ui_.romTable->hasFocus();
    // The guide may stand in the place of both.
    const bool guide = ui_.guide->StandsAlone();
    ui_.romTable->setVisible(table && !guide);
    romList_->setVisible(!table && !guide);
    if (hadFocus) FocusList();
}

int QtMainWindow::SelectedEntry() const {
    return shownLine_ >= 0 && shownLine_ < romLines_->rowCount() ? shownLine_ : -1;
}

int QtMainWindow::SelectedListLine() const {
    const QItemSelectionModel* selection = romList_->selectionModel();
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isSelected(current)) return current.row();
    const std::vector<int> lines = SelectedListLines();
    return lines.empty() ? -1 : lines.front();
}

void QtMainWindow::OnSelectionChange() {
    // The window's own selecting names its line first, so that its change keeps the panel's ROM here.
    const int pending = SelectedListLine();
    if (jobPending_ || pending < 0) {
        // While a job runs the list keeps the job's selection; and a click beside the lines selects
        // nothing, so the selection stays.
        SelectLine(shownLine_);
        return;
    }
    // More lines or fewer with Shift or Ctrl, and the panel's ROM still among them: it stays.
    if (pending == shownLine_) return;
    const std::vector<int> lines = SelectedListLines();
    panel_->LeaveSelectedRom();
    SelectLines(lines, pending);
    panel_->ShowNewSelection();
}

void QtMainWindow::OnListMode() {
    if (jobPending_) return;
    // The table's hidden list holds the Info lines.
    state_.listMode = ui_.menuMode->isChecked() ? ListMode::Menu : ListMode::Info;
    ShowView();
    RefreshRomList();
}

std::vector<int> QtMainWindow::SelectedListLines() const {
    std::vector<int> lines;
    for (const QModelIndex& index : romList_->selectionModel()->selectedIndexes())
        if (!romList_->isRowHidden(index.row())) lines.push_back(index.row());
    std::sort(lines.begin(), lines.end());
    return lines;
}

void QtMainWindow::SelectLines(const std::vector<int>& lines, int current) {
    SelectLine(current);
    QItemSelection selection;
    for (int line : lines)
        if (line != current && line >= 0 && line < romLines_->rowCount())
            selection.select(romLines_->index(line), romLines_->index(line));
    romList_->selectionModel()->select(selection, QItemSelectionModel::Select);
}

void QtMainWindow::OnListMenu(const QPoint& at) { ShowListMenu(romList_->viewport()->mapToGlobal(at)); }

void QtMainWindow::ShowListMenu(const QPoint& at) {
    if (jobPending_) return;
    QMenu menu(this);
    MenuCommands commands = order_->AddActions(menu);
    menu.addSeparator();
    for (auto& command : selectedRoms_->AddActions(menu)) commands.push_back(std::move(command));
    for (auto& command : cartridge_->AddActions(menu)) commands.push_back(std::move(command));
    // Opening an existing menu ROM lives here and on Ctrl+O.
    menu.addSeparator();
    QAction* open = menu.addAction(QString::fromUtf8(kOpenMenuRomText));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* chosen = prompts_.ChooseFromMenu(menu, at);
    for (const auto& [action, run] : commands)
        if (chosen == action) run();
    if (chosen == open) OpenMenuRomFile(this, state_, prompts_);
}

bool QtMainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != romList_->viewport()) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (romLines_->RowsOf(drag->mimeData()).empty()) return false;
            // While a job runs the catalogue is the job's: lines cannot move.
            if (jobPending_) {
                drag->ignore();
                return true;
            }
            // A copy to the list's eyes: the view must not remove the dragged lines itself.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (romLines_->RowsOf(drop->mimeData()).empty()) return false;
            if (!order_->DropLines(drop->mimeData(), drop->position().toPoint())) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            return true;
        }
        default: return false;
    }
}

}  // namespace tarvelin
