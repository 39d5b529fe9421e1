// The "Rom Info" panel right of the list: the selected ROM's name box, its two database lines, country,
// size, mapper and status, the four flag boxes, the follow value and its label, "Exclude Rom", and
// the edits' "OK", "Cancel" and "Reset". An edit goes into the window's selected entry at once;
// "OK" keeps it, "Cancel" drops it and "Reset" goes back to the ROM's defaults. The panel works on
// the main window's controls, which the window's template makes.
#pragma once

#include <array>

#include <QObject>

#include "gui/MainWindowLayout.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tarvelin {

struct AppState;
class Prompts;
class QtMainWindow;

class RomInfoPanel : public QObject {
    Q_OBJECT

public:
    RomInfoPanel(QtMainWindow& window, const RomInfoControls& controls, AppState& state, Prompts& prompts);

    // Shows the window's selected ROM; with no selection, an empty panel.
    void Show();
    void SetName(const QString& text);
    // "OK", "Cancel" and "Reset", which stay disabled after a job until an edit enables them.
    bool IsEditButton(const QWidget* control) const;

    // Before another line is selected: unconfirmed edits of the selected ROM are kept or dropped,
    // asked unless in expert mode, and the list shows the outcome. True when there were such edits:
    // the panel still shows them until ShowNewSelection.
    bool LeaveSelectedRom();
    // After another line is selected: its ROM is shown, with nothing to confirm.
    void ShowNewSelection();

private:
    void OnFlagBox();
    void OnNameChanged();
    void OnFollowChanged();
    void OnExcludeRom();
    void OnConfirm();
    void OnCancelEdits();
    void OnReset();

    int SelectedIndex() const;  // the window's selected entry, else -1
    void UpdateFollowLabel();
    void EnableConfirmWhenEdited();
    void SetEditButtons(bool confirm, bool reset);
    // After "OK", "Cancel" or "Reset": the list and the panel show the ROM's values.
    void ShowOutcome();

    QtMainWindow& window_;
    AppState& state_;
    Prompts& prompts_;

    std::array<QCheckBox*, kEmulatorFlags.size()> flagBoxes_;  // in the order of kEmulatorFlags
    QCheckBox *followMemory_, *excludeRom_;
    QLineEdit *nameBox_, *followBox_;
    QLabel *followLabel_, *fullName_, *comment_, *country_, *romSize_, *mapper_, *status_;
    QPushButton *ok_, *cancel_, *reset_;
};

}  // namespace tarvelin
