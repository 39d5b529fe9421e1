// The main window's commands of the menu order: the arrows, and the list's context menu with Move to
// Top, Move to Bottom and Sort by Title (and, after them, Open Menu ROM). Each move is kept in
// tarvelw.ord at once; Sort by Title removes the file, so that the next scan is a first scan's again.
#include <filesystem>
#include <system_error>

#include <QListView>
#include <QMenu>

#include "app/Jobs.h"
#include "app/MenuOrder.h"
#include "app/SaveHistory.h"
#include "app/Saves.h"
#include "gui/MenuRomDialog.h"
#include "gui/Prompts.h"
#include "gui/QtMainWindow.h"
#include "gui/VisibleText.h"

namespace tarvelin {

void QtMainWindow::OnMoveUp() {
    if (jobPending_) return;
    // A move takes the ROM's pending edits along and leaves the panel as it is.
    if (MoveEntryUp(state_.catalogue)) OrderChanged();
}

void QtMainWindow::OnMoveDown() {
    if (jobPending_) return;
    if (MoveEntryDown(state_.catalogue)) OrderChanged();
}

void QtMainWindow::OnListMenu(const QPoint& at) {
    if (jobPending_) return;
    QMenu menu(this);
    const int selected = SelectedEntry(state_.catalogue);
    const int last = state_.catalogue.count() - 1;
    QAction* top = menu.addAction(QStringLiteral("Move to Top"));
    QAction* bottom = menu.addAction(QStringLiteral("Move to Bottom"));
    top->setEnabled(selected > 0);
    bottom->setEnabled(selected >= 0 && selected < last);
    menu.addSeparator();
    QAction* sort = menu.addAction(QStringLiteral("Sort by Title"));
    sort->setEnabled(last >= 0);
    menu.addSeparator();
    MenuCommands commands = AddSelectedRomsActions(menu);
    for (auto& command : AddCartridgeActions(menu)) commands.push_back(std::move(command));
    // The window has no menu bar: opening an existing menu ROM lives here and on Ctrl+O.
    menu.addSeparator();
    QAction* open = menu.addAction(QString::fromUtf8(kOpenMenuRomText));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* chosen = prompts_.ChooseFromMenu(menu, romList_->viewport()->mapToGlobal(at));
    if (chosen == top) MoveSelectedTo(0);
    if (chosen == bottom) MoveSelectedTo(last);
    if (chosen == sort) SortListByTitle();
    for (const auto& [action, run] : commands)
        if (chosen == action) run();
    if (chosen == open) OpenMenuRomFile(this, state_, prompts_);
}

void QtMainWindow::MoveSelectedTo(int to) {
    if (MoveEntryTo(state_.catalogue, SelectedEntry(state_.catalogue), to)) OrderChanged();
}

void QtMainWindow::SortListByTitle() {
    // Back to the order of a first scan: no order file, the ROMs by title, the selection on its ROM.
    RomCatalogue& catalogue = state_.catalogue;
    const int selected = SelectedEntry(state_.catalogue);
    const RomEntry* keep = selected >= 0 ? &catalogue.entries[selected] : nullptr;
    const std::string file = keep ? keep->fileName : std::string();
    SortByTitle(catalogue);
    for (int i = 0; keep && i < catalogue.count(); ++i)
        if (catalogue.entries[i].fileName == file) catalogue.selected = i;
    Show(RemoveMenuOrderFile(state_));
    RefreshRomList();
}

void QtMainWindow::OrderChanged() {
    RefreshRomList();
    // The order is kept at once, so that the next scan or command finds it.
    // A failure names the file under the message.
    for (const Message& message : SaveMenuOrderFile(state_, "Move ROMs").messages)
        Show(message, message.id == MessageId::UnableToSaveOrder ? Q(state_.OrderPath()) : QString());
}

}  // namespace tarvelin
