// The window's hold on its program directory: it writes its settings at closing, so while it is open
// no command may change them, and a second window on the directory would write over the first one's.
#pragma once

#include <string>

namespace tarvelin {

class DirectoryLock;
class Prompts;

// Takes the lock for the window, waiting a while for a command; false, after an error message, when
// another window holds it, a command does not let go, or the lock file cannot be used.
bool LockProgramDirForWindow(DirectoryLock& lock, const std::string& programDir, Prompts& prompts);

}  // namespace tarvelin
