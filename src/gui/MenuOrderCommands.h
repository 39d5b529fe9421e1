// The main window's commands of the menu order: the arrows, Move to Top, Move to Bottom and Sort by
// Title in the list's context menu, and a drag of the selected lines within the list. Each move is
// kept in tarvelw.ord at once; Sort by Title removes the file, so that the next scan is a first
// scan's again.
//
//   MenuOrderCommands order(window, state);
//   connect(up, &QPushButton::clicked, [&] { order.MoveUp(); });
#pragma once

#include "gui/MenuCommands.h"

class QMenu;
class QMimeData;
class QPoint;

namespace tarvelin {

struct AppState;
class QtMainWindow;

class MenuOrderCommands {
public:
    MenuOrderCommands(QtMainWindow& window, AppState& state) : window_(window), state_(state) {}

    // A move takes the ROM's pending edits along and leaves the panel as it is.
    void MoveUp();
    void MoveDown();
    // Move to Top, Move to Bottom and Sort by Title.
    MenuCommands AddActions(QMenu& menu);
    // A drop of the list's own lines at a place of its viewport; false when it is not one.
    bool DropLines(const QMimeData* mime, const QPoint& at);

private:
    void MoveSelectedTo(int to);
    void SortByTitle();
    // After a move: the list again, with the line selected that the selected ROM has moved to, and
    // the order kept in tarvelw.ord.
    void OrderChanged(int selected);

    QtMainWindow& window_;
    AppState& state_;
};

}  // namespace tarvelin
