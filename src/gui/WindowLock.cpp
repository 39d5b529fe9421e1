#include "gui/WindowLock.h"

#include <chrono>

#include "app/Messages.h"
#include "common/DirectoryLock.h"
#include "gui/Prompts.h"

namespace tarvelin {

bool LockProgramDirForWindow(DirectoryLock& lock, const std::string& programDir, Prompts& prompts) {
    constexpr std::chrono::seconds kCommandWait(30);
    const auto status = lock.AcquireWaitingForCommands(programDir, "window", kCommandWait);
    if (status == DirectoryLock::Status::Acquired) return true;
    const std::string text = status == DirectoryLock::Status::HeldByOther ? DirectoryInUseMessage(programDir)
                                                                          : LockUnavailableMessage(lock.Problem());
    prompts.Message(nullptr, QString::fromStdString(text), kCaptionError, MessageStyle::OkExclamation);
    return false;
}

}  // namespace tarvelin
