// Runs a GBA emulator on a menu ROM before it is flashed. The command is the `tryemulator` setting: a
// program and its arguments, split into words as a shell would split them (blanks, quotes, a
// backslash) but never run through a shell, so a file name is one argument whatever it holds. "%f"
// stands for the menu ROM's path; a command without it gets the path as its last argument. An empty
// setting takes the first of the known emulators found on PATH or in /usr/games.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "app/Jobs.h"
#include "common/ProcessGroup.h"

namespace tarvelin {

// The emulators looked for when the setting is empty, in this order.
inline constexpr std::string_view kKnownGbaEmulators[] = {"mgba-qt", "mgba", "visualboyadvance-m"};
// The Debian package named when none is found.
inline constexpr std::string_view kSuggestedEmulatorPackage = "mgba-qt";
// Where Debian installs emulators (mgba-qt among them), which root's PATH lacks: searched after PATH.
inline constexpr std::string_view kGamesFolder = "/usr/games";

enum class [[nodiscard]] TryCommandStatus{
    Ready,
    NoEmulatorFound,  // the setting is empty and none of the known emulators is on PATH
    ProgramNotFound,  // the setting's program is not on PATH, or is not an executable file
    Unbalanced,       // a quote of the setting is not closed
};

struct TryCommand {
    TryCommandStatus status = TryCommandStatus::NoEmulatorFound;
    std::vector<std::string> arguments;  // the program first, as found, then its arguments
};

// The words of a command, or nothing when a quote is left open.
std::optional<std::vector<std::string>> SplitCommandWords(std::string_view command);

// The executable file that a program name stands for: a name with a '/' as it is, else the first
// match in the directories of searchPath (PATH's form, ':' between directories).
std::optional<std::string> FindProgram(std::string_view program, std::string_view searchPath);

// The directories that programs are looked for in: those of path (PATH's value), then kGamesFolder
// when path does not name it.
std::string EmulatorSearchPath(std::string_view path);

// The command that runs the emulator on file.
TryCommand ResolveTryCommand(std::string_view setting, const std::string& file, std::string_view searchPath);

// What is wrong with a command that is not Ready, naming the setting and what to install.
std::string Describe(const TryCommand& command);

// What keeps a tryemulator setting from being run whatever is installed (a quote left open), as
// Describe says it; nothing for one that may be kept.
std::optional<std::string> TrySettingFault(std::string_view setting);

// A menu ROM built to be tried: in a directory of its own under the temporary directory ($TMPDIR, else
// /tmp), "tarvelin-try-" and six letters, named as romfile is, so that an emulator shows that name
// and keeps its save file beside it. The directory holds the process id of its maker in
// "tarvelin.pid": one whose maker is gone (killed outright, say) is removed by the next try.
inline constexpr std::string_view kTryFolderPrefix = "tarvelin-try-";
inline constexpr std::string_view kTryOwnerFile = "tarvelin.pid";
struct TryBuild {
    BuildOutcome build;
    std::string directory;  // empty when none could be made
    std::string file;
    // While it lives, a signal that ends the process (see InstallTemporaryFileCleanup) removes the
    // menu ROM, the owner file and the directory, when nothing else is in it.
    std::shared_ptr<const void> signalCleanup;
};

// Builds the menu ROM as RunBuild does, but into a new temporary directory: romfile is never written.
// The directories of earlier tries whose makers are gone are removed first.
[[nodiscard]] TryBuild RunTryBuild(AppState& state, const Progress& progress);

// Removes the tried menu ROM's directory and what the emulator left in it.
void RemoveTryBuild(const TryBuild& build);

// What a trial build says to the user: the build's messages, with those about the output naming the
// temporary file instead of romfile, which this build never writes, and without its "Done!", which
// would stand between the user and the emulator.
std::vector<Message> TryBuildMessages(const TryBuild& build);

using EmulatorRun = GroupRun;

// Why an emulator could not be started, in the words that follow "... could not be started: ".
std::string StartFailureText(const StartFailure& failure);

// How long an emulator is given to end on SIGTERM before it is killed.
inline constexpr std::chrono::seconds kEmulatorGrace{5};

// Starts the command in a process group of its own and waits until every process of the group has
// ended, so that an emulator that hands the file to a child of its own and ends at once still finds
// it. SIGTERM, SIGHUP (the terminal closed), SIGINT (Ctrl-C) and SIGQUIT end the emulator (its whole
// group) first; the run says which came, for the caller to remove the menu ROM and then end by it.
EmulatorRun RunEmulatorAndWait(const std::vector<std::string>& arguments);

}  // namespace tarvelin
