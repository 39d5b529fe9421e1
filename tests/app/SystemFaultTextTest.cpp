// The words for what the system refused, which the core gives as a fault with its values: a lock file
// that cannot be used, a split build's part that cannot be put in place, and an emulator that cannot
// be started. Each text is the one the user sees, byte for byte.
#include <gtest/gtest.h>

#include "app/Messages.h"
#include "app/SplitBuild.h"
#include "app/TryEmulator.h"
#include "common/DirectoryLock.h"
#include "common/FileSet.h"
#include "common/Process.h"

namespace tarvelin {
namespace {

TEST(SystemFaultText, ALockFileThatCannotBeUsedIsNamedWithWhatIsWrong) {
    const std::string lock = "/home/ann/.config/tarvelin/tarvelw.lock";
    struct Case {
        LockProblem problem;
        std::string text;
    };
    const Case cases[] = {
        {{LockFileFault::Directory, lock, ""}, lock + " is a directory"},
        {{LockFileFault::SymbolicLink, lock, ""}, lock + " is a symbolic link"},
        {{LockFileFault::CannotOpen, lock, "Permission denied"}, lock + " cannot be opened: Permission denied"},
        {{LockFileFault::NotRegularFile, lock, ""}, lock + " is not a regular file"},
        {{LockFileFault::HardLink, lock, ""}, lock + " is another file's second name (a hard link)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LockProblemText(c.problem), c.text);
        EXPECT_EQ(MessageText(LockUnavailableMessage(c.problem)), "Unable To Lock The Program Directory:\n" + c.text);
    }
}

TEST(SystemFaultText, APartThatCannotBePutInPlaceSaysWhy) {
    struct Case {
        FileSetFault fault;
        std::string systemError;
        std::string text;
    };
    const Case cases[] = {
        {FileSetFault::TargetIsFolder, "", "it is a folder"},
        {FileSetFault::TargetIsNotFile, "", "it is not a file"},
        {FileSetFault::RecordNotWritten, "", "the record of the set cannot be written"},
        {FileSetFault::RenameFailed, "Permission denied", "Permission denied"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileSetFaultText(c.fault, c.systemError), c.text);
        EXPECT_EQ(MessageText(SplitPartFailedMessage("/roms/menu-2.gba", FileSetFaultText(c.fault, c.systemError))),
                  "Unable To Put Output File In Place:\n/roms/menu-2.gba (" + c.text +
                      ")\nThe Earlier Menu Roms Are As They Were");
    }
}

TEST(SystemFaultText, AnEmulatorThatCannotBeStartedSaysWhy) {
    struct Case {
        StartFailure failure;
        std::string text;
    };
    const Case cases[] = {
        {{StartFault::NoCommand, "", 0}, "no command"},
        {{StartFault::NoProcessGroups, "", 0}, "programs cannot be run in a group of their own on this system"},
        {{StartFault::SystemError, "No such file or directory", 0}, "No such file or directory"},
        {{StartFault::WindowsError, "", 2}, "error 2"},
    };
    for (const Case& c : cases) EXPECT_EQ(StartFailureText(c.failure), c.text);
}

}  // namespace
}  // namespace tarvelin
