// The window operations: the only way in which the jobs reach a surface. JobReport is what every job
// says (its caption, progress, messages, start and end); the command line carries it out on the
// console. RomListView is the list, the totals and the info panel that only the window has. Every
// call is synchronous and takes effect in call order; a caller on a worker thread goes on only once
// the surface has done it.
#pragma once

#include <string>
#include <vector>

#include "app/Messages.h"

namespace tarvelin {

class JobReport {
public:
    virtual ~JobReport() = default;

    virtual void SetStatusTitle(const std::string& text) = 0;
    // Enters the busy state: the controls that start jobs, open dialogs or edit ROMs are disabled.
    virtual void DisableControls() = 0;
    // The running job has ended: the caption is back to kTitleIdle and the busy state is left.
    virtual void NotifyJobFinished() = 0;
    virtual void SetProgress(int percent) = 0;
    // A modal message; returns the button pressed (Answer::Ok is the only yes).
    virtual Answer ShowMessage(const std::string& text, const std::string& caption, MessageStyle style) = 0;

    Answer ShowMessage(const Message& message) { return ShowMessage(message.text, message.caption, message.style); }
};

class RomListView {
public:
    virtual ~RomListView() = default;

    virtual void ShowRomPath(const std::string& path) = 0;
    virtual void ClearRomList() = 0;
    // Appends the lines in order.
    virtual void AddRomListLines(const std::vector<std::string>& lines) = 0;
    // An index outside the list leaves no line selected.
    virtual void SelectRomListLine(int index) = 0;
    virtual void ShowOutputInfo(const std::string& count, const std::string& size, const std::string& unit) = 0;
    virtual void SetNameBox(const std::string& text) = 0;
    // Shows the catalogue's selected ROM in the info panel; with no selection, an empty panel.
    virtual void ShowRomInfo() = 0;
};

class MainWindow : public JobReport, public RomListView {
public:
    // Leaves the busy state; "OK", "Cancel" and "Reset" stay disabled until an edit enables them.
    virtual void EnableControls() = 0;
};

}  // namespace tarvelin
