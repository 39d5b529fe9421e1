// The main window's controls as its template lays them out: made in the template's order, which is
// also the order of the focus chain, with the settings they keep from the start.
#pragma once

class QWidget;

namespace tarvelin {

class DialogUnits;

// The list's lines are a QStringListModel; "OK", "Cancel", "Reset" and the two move buttons start
// disabled, "Info" checked and "Make Rom" the default button. The texts are fitted last.
void LayOutMainWindow(QWidget* window, DialogUnits& units);

}  // namespace tarvelin
