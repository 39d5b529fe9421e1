// What files and folders dropped on the main window come to: one folder alone becomes the ROM path;
// ".nes", ".zip" and ".7z" files are copied into the ROM folder, after one question, except those
// whose name is there already or was dropped before, or that are no regular file of at most a ROM's
// 64 MiB (a device, a sparse file of gigabytes); anything else is left out. The window reads the drop
// and shows the prompt; the plan decides, and the copies are made on the window's worker.
//
//   const DropPlan plan = PlanDrop(droppedPaths, state.settings.rompath);
//   if (plan.action == DropAction::AskToCopy && Ask(plan.prompt)) failed = CopyDroppedRoms(plan.copies, percent);
#pragma once

#include <functional>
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

// Makes the copies, in order, checking each source again (a regular file of at most 64 MiB) and
// never replacing a file that turned up in the ROM folder meanwhile; percent hears how much of all
// their bytes is done. The names of the copies that could not be made, none of which is left half
// written.
std::vector<std::string> CopyDroppedRoms(const std::vector<DroppedRomCopy>& copies,
                                         const std::function<void(int)>& percent = {});

}  // namespace tarvelin
