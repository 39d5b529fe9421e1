// "Open Menu ROM…": an existing menu ROM shown as a list of its ROMs, with Verify (the checks, and
// the ROMs that no longer match their files in the ROM folder) and Extract (the ROMs written into a
// folder as .nes files).
//
//   OpenMenuRomFile(this, state, prompts);  // asks for the file, then runs the dialog
#pragma once

#include <string>

#include <QDialog>

#include "menurom/MenuRomReader.h"

class QLabel;
class QTreeWidget;

namespace tarvelin {

struct AppState;
class Prompts;

// The action's text, in the list's context menu.
inline constexpr const char* kOpenMenuRomText = "Open Menu ROM\u2026";

// The file filter of the menu ROM chooser.
inline constexpr const char* kMenuRomFilter = "Menu Rom (*.gba);;All Files (*)";

class MenuRomDialog : public QDialog {
    Q_OBJECT

public:
    // The contents as ReadMenuRom gave them for the file at path; state gives the catalogue that
    // Verify compares with and the main database's names.
    MenuRomDialog(std::string path, MenuRomContents contents, const AppState& state, Prompts& prompts,
                  QWidget* parent = nullptr);

    void OnVerify();
    void OnExtract();

private:
    std::string path_;
    MenuRomContents contents_;
    const AppState& state_;
    Prompts& prompts_;
};

// Asks for a menu ROM, reads it behind the kestrix setting's image or by search, and shows it; a file
// that cannot be read at all gets a message instead.
void OpenMenuRomFile(QWidget* parent, const AppState& state, Prompts& prompts);

}  // namespace tarvelin
