/*
 * Maps each outcome of taking the program directory's lock either to true or to one error message
 * followed by false, on which main ends with exit code 1.
 */
#include "gui/WindowLock.h"

#include <chrono>

#include "app/Messages.h"
#include "app/ProgramDir.h"
#include "common/DirectoryLock.h"
#include "gui/Prompts.h"

namespace tarvelin {

bool LockProgramDirForWindow(DirectoryLock& lock, const std::string& programDir, Prompts& prompts) {
    switch (LockProgramDir(lock, programDir, "window")) {
        case ProgramDirLock::Locked: return true;
        case ProgramDirLock::Unavailable: ShowMessage(prompts, nullptr, LockUnavailableMessage(lock.Problem())); break;
        case ProgramDirLock::NotWritable:
            ShowMessage(prompts, nullptr, DirectoryNotWritableMessage(programDir, lock.Problem().systemError));
            break;
        // Both holders get the same message, which is given the directory but not which kind of
        // holder has it.
        case ProgramDirLock::HeldByWindow:
        case ProgramDirLock::HeldByCommand: ShowMessage(prompts, nullptr, DirectoryInUseMessage(programDir)); break;
    }
    return false;
}

}  // namespace tarvelin
