// The window operations: the only way in which the jobs and the list presentation reach a surface.
// The Qt window, the console and the tests each carry them out. Every call is synchronous and takes
// effect in call order; a caller on a worker thread goes on only once the surface has done it.
#pragma once

#include <string>
#include <vector>

namespace tarvelin {

// Message box styles and answers.
inline constexpr int kStyleOkCancelQuestion = 0x21;
inline constexpr int kStyleOkExclamation = 0x30;
inline constexpr int kStyleOkStop = 0x10;
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;

// Status texts shown in the window's caption.
inline constexpr const char* kTitleIdle = "Tarvelin v1.2a";
inline constexpr const char* kTitleLoadingSettings = "Tarvelin v1.2a - Loading Settings";
inline constexpr const char* kTitleLoadingPath = "Tarvelin v1.2a - Loading Path";
inline constexpr const char* kTitleAddingKtrx = "Tarvelin v1.2a - Building Rom - Adding KTRX Rom";
inline constexpr const char* kTitleAddingRoms = "Tarvelin v1.2a - Building Rom - Adding Roms";
inline constexpr const char* kTitlePadding = "Tarvelin v1.2a - Building Rom - Padding Rom";

class MainWindow {
public:
    virtual ~MainWindow() = default;

    virtual void SetStatusTitle(const std::string& text) = 0;
    // Enters the busy state: the controls that start jobs, open dialogs or edit ROMs are disabled.
    virtual void DisableControls() = 0;
    // Leaves the busy state; "OK", "Cancel" and "Reset" stay disabled until an edit enables them.
    virtual void EnableControls() = 0;
    // The running job has ended: the caption is back to kTitleIdle and EnableControls has run.
    virtual void NotifyJobFinished() = 0;
    virtual void SetProgress(int percent) = 0;
    // A modal message; returns the button pressed (kAnswerOk is the only yes).
    virtual int ShowMessage(const std::string& text, const std::string& caption, int style) = 0;
    virtual void ShowRomPath(const std::string& path) = 0;
    virtual void ClearRomList() = 0;
    virtual void AddRomListLine(const std::string& line) = 0;
    // Appends many lines at once; a surface may do this in one step, the effect is that of
    // AddRomListLine for each line in order.
    virtual void AddRomListLines(const std::vector<std::string>& lines) {
        for (const auto& line : lines) AddRomListLine(line);
    }
    // An index outside the list leaves no line selected.
    virtual void SelectRomListLine(int index) = 0;
    // The selected line, or -1 when none is.
    virtual int GetSelectedRomListLine() = 0;
    virtual void ShowOutputInfo(const std::string& count, const std::string& size, const std::string& unit) = 0;
    virtual bool IsInfoModeSelected() = 0;
    virtual void SetNameBox(const std::string& text) = 0;
    // Shows the catalogue's selected ROM in the info panel; with no selection, an empty panel.
    virtual void ShowRomInfo() = 0;
};

}  // namespace tarvelin
