// What files and folders dropped on the main window come to: one folder alone becomes the ROM path;
// ".nes", ".zip" and ".7z" files are copied into the ROM folder, after one question, except those
// whose name is there already or was dropped before; anything else is left out. The window reads the drop and
// shows the prompt; the plan decides.
//
//   const DropPlan plan = PlanDrop(droppedPaths, state.settings.rompath);
//   if (plan.action == DropAction::AskToCopy && Ask(plan.prompt)) for (auto& copy : plan.copies) ...
#pragma once

#include <string>
#include <vector>

#include "app/Messages.h"

namespace tarvelin {

enum class DropAction {
    TakeRomPath,    // folder is the new ROM path, taken as the folder chooser's choice
    Refuse,         // no ROM file: prompt says what a drop may be
    NothingToCopy,  // every ROM file's name is taken: prompt says so
    AskToCopy,      // prompt asks whether the copies are to be made
};

struct DroppedRomCopy {
    std::string source;  // the dropped file
    std::string target;  // the file of its name in the ROM folder
    std::string name;
};

struct DropPlan {
    DropAction action = DropAction::Refuse;
    std::string folder;                    // TakeRomPath
    std::vector<DroppedRomCopy> copies;    // AskToCopy, in the drop's order
    Message prompt = MessageId::DropWhat;  // every action but TakeRomPath
};

// paths are the dropped local files and folders in the drop's order; romFolder is the ROM path as
// settings hold it. A ROM file counts as there when anything of its name is in the folder.
DropPlan PlanDrop(const std::vector<std::string>& paths, const std::string& romFolder);

}  // namespace tarvelin
