// The main window's commands for several ROMs at once: Shift and Ctrl select lines, the list's context
// menu excludes, includes, resets or switches a flag of every selected ROM after one question, and a
// drag of the selected lines moves them within the list, the order kept in tarvelw.ord.
#include <QCheckBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListView>
#include <QMenu>

#include "app/Jobs.h"
#include "app/RomEdits.h"
#include "catalogue/RomCatalogue.h"
#include "gui/MainWindowLayout.h"
#include "gui/Prompts.h"
#include "gui/QtMainWindow.h"
#include "gui/RomInfoPanel.h"
#include "gui/VisibleText.h"

namespace tarvelin {

std::vector<int> QtMainWindow::SelectedListLines() const {
    std::vector<int> lines;
    for (const QModelIndex& index : romList_->selectionModel()->selectedIndexes())
        if (!romList_->isRowHidden(index.row())) lines.push_back(index.row());
    std::sort(lines.begin(), lines.end());
    return lines;
}

void QtMainWindow::SelectLines(const std::vector<int>& lines, int current) {
    SelectLine(current);
    ++selectingLine_;
    QItemSelection selection;
    for (int line : lines)
        if (line != current && line >= 0 && line < romLines_->rowCount())
            selection.select(romLines_->index(line), romLines_->index(line));
    romList_->selectionModel()->select(selection, QItemSelectionModel::Select);
    --selectingLine_;
}

QtMainWindow::MenuCommands QtMainWindow::AddSelectedRomsActions(QMenu& menu) {
    MenuCommands commands;
    const bool any = !SelectedListLines().empty();
    auto add = [&](QMenu& into, const QString& text, std::function<void()> run) {
        QAction* action = into.addAction(text);
        action->setEnabled(any);
        commands.emplace_back(action, std::move(run));
    };
    add(menu, QStringLiteral("Exclude Selected"),
        [this] { ChangeSelectedRoms(ExcludeChange(true), MessageId::SaveCustom, false); });
    add(menu, QStringLiteral("Include Selected"),
        [this] { ChangeSelectedRoms(ExcludeChange(false), MessageId::SaveCustom, false); });
    // As the panel's "Reset", asked about even for one ROM.
    add(menu, QStringLiteral("Reset Selected"),
        [this] { ChangeSelectedRoms(ResetChange(), MessageId::DeleteCustom, true); });
    for (const bool on : {true, false}) {
        QMenu* flags = menu.addMenu(on ? QStringLiteral("Flags On") : QStringLiteral("Flags Off"));
        flags->setEnabled(any);
        for (const EmulatorFlag& flag : kEmulatorFlags)
            add(*flags, Q(PlainLabel(flag)),
                [this, &flag, on] { ChangeSelectedRoms(FlagChange(flag.bit, on), MessageId::SaveCustom, false); });
    }
    return commands;
}

void QtMainWindow::ChangeSelectedRoms(const std::function<void(AppState&, int)>& change, MessageId question,
                                      bool alwaysAsk) {
    if (jobPending_) return;
    const std::vector<int> lines = SelectedListLines();
    const int current = SelectedListLine();
    if (lines.empty()) return;
    // The panel's own unconfirmed edits are settled first, as on leaving the ROM.
    panel_->LeaveSelectedRom();
    if (!state_.settings.expert && (alwaysAsk || lines.size() > 1) && Show(question) != Answer::Ok) {
        SelectLines(lines, current);
        return;
    }
    const ManyRomsOutcome outcome = ChangeRoms(state_, lines, change);
    RefreshRomList();
    SelectLines(lines, current);
    panel_->ShowNewSelection();
    if (outcome.notKept >= 0) Show(MessageId::CustomDatabaseFull);
}

bool QtMainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != romList_->viewport()) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (static_cast<RomListModel*>(romLines_)->RowsOf(drag->mimeData()).empty()) return false;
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
            if (static_cast<RomListModel*>(romLines_)->RowsOf(drop->mimeData()).empty()) return false;
            if (!DropListLines(drop->mimeData(), drop->position().toPoint())) {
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

bool QtMainWindow::DropListLines(const QMimeData* mime, const QPoint& at) {
    std::vector<int> rows = static_cast<RomListModel*>(romLines_)->RowsOf(mime);
    if (jobPending_ || rows.empty()) return false;
    std::erase_if(rows,
                  [this](int row) { return row < 0 || row >= romLines_->rowCount() || romList_->isRowHidden(row); });
    // Over a line, the drop goes before it or, on its lower half, after it; below the lines, at the end.
    const QModelIndex over = romList_->indexAt(at);
    int before = state_.catalogue.count();
    if (over.isValid()) {
        const QRect line = romList_->visualRect(over);
        before = over.row() + (at.y() >= line.center().y() ? 1 : 0);
    }
    panel_->LeaveSelectedRom();
    const int first = MoveEntriesBefore(state_.catalogue, rows, before);
    if (first < 0) return true;
    OrderChanged();
    // The moved lines are the selection afterwards; the panel keeps its ROM when that is among them.
    std::vector<int> moved;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) moved.push_back(first + i);
    const int selected = SelectedEntry(state_.catalogue);
    const bool keepsRom = std::find(moved.begin(), moved.end(), selected) != moved.end();
    SelectEntry(state_.catalogue, keepsRom ? selected : first);
    SelectLines(moved, SelectedEntry(state_.catalogue));
    if (!keepsRom) panel_->ShowNewSelection();
    return true;
}

}  // namespace tarvelin
