// The main window's Edit menu: Undo (Ctrl+Z) and Redo (Ctrl+Shift+Z) step through the history of the
// saves of tarvelw.cdb and tarvelw.ord that the command line's `undo` and `redo` use, and say what
// they take back ("Undo: Exclude 5 ROMs"). Edits confirmed but not saved yet are saved first, as a
// step of their own, so that Undo takes back the last thing done; the window then loads the files
// again.
//
//   UndoCommands undo(window, state, prompts);
//   undo.AddTo(*menuBar->addMenu("&Edit"));
#pragma once

class QAction;
class QMenu;

namespace tarvelin {

struct AppState;
class Prompts;
class QtMainWindow;

class UndoCommands {
public:
    UndoCommands(QtMainWindow& window, AppState& state, Prompts& prompts)
        : window_(window), state_(state), prompts_(prompts) {}

    void AddTo(QMenu& edit);

private:
    // The two items' texts and enabled states from the history, while the menu shows.
    void ShowSteps();
    void Step(bool undo);

    QtMainWindow& window_;
    AppState& state_;
    Prompts& prompts_;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
};

}  // namespace tarvelin
