/*
 * Finds and runs an emulator on a menu ROM built into a temporary directory. On the command side,
 * the setting is split into words, its program is looked up along a search path and the ROM's path
 * is put in, giving either an argument list to run or a status that Describe puts into words. On
 * the build side, a private directory is made and marked with its owner before the normal build
 * writes there; its messages are then adapted, and the directory is removed by a separate call
 * once the try is over.
 */
#include "app/TryEmulator.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/FileProbe.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/TemporaryFileCleanup.h"

namespace tarvelin {

// Scans once, with quote holding the quote character now open, or 0. inWord is kept apart from
// word so that an empty quoted argument counts: `a '' b` gives three words, the second of them
// empty.
std::optional<std::vector<std::string>> SplitCommandWords(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (std::size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        // Inside single quotes a backslash is an ordinary character; only the next single quote
        // ends the section.
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                word += c;
        } else if (quote == '"') {
            // Inside double quotes a backslash escapes only a double quote, a backslash, a dollar
            // sign or a backquote. Before anything else it stays, so "a\b" keeps all three
            // characters.
            if (c == '"')
                quote = 0;
            else if (c == '\\' && i + 1 < command.size() && std::strchr("\"\\$`", command[i + 1]))
                word += command[++i];
            else
                word += c;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // starts.
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            // Opening a quote does not start a new word: `a"b c"d` becomes the single word `ab
            // cd`. A backslash outside quotes takes the next character literally, and one at the
            // very end of the command stands for itself.
            if (c == '\'' || c == '"')
                quote = c;
            else if (c == '\\' && i + 1 < command.size())
                word += command[++i];
            else
                word += c;
        }
    }
    if (quote != 0) return std::nullopt;
    // The last word has no blank after it to push it.
    if (inWord) words.push_back(std::move(word));
    return words;
}

namespace {

#ifndef _WIN32
constexpr char kSearchPathSeparator = ':';

// The regular-file test matters because directories usually carry execute permission and would
// pass access alone. stat follows symbolic links, so a link to a program counts.
bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}
#else
constexpr char kSearchPathSeparator = ';';

// Windows has no execute bit: a program is a regular file, named with or without its ".exe".
bool IsExecutableFile(std::string& path) {
    // The name is tried as given first. path is a reference so that the caller gets the name with
    // ".exe" added, the one that was actually found.
    if (CanOpenForReading(path)) return true;
    if (path.size() >= 4 && path.ends_with(".exe")) return false;
    path += ".exe";
    return CanOpenForReading(path);
}
#endif

// Every "%f" of word replaced by file; true when there was one.
bool SubstituteFile(std::string& word, const std::string& file) {
    bool found = false;
    // The search resumes after the inserted text, so a "%f" within the file's own name is not
    // replaced again, which could otherwise go on for ever.
    for (std::size_t at = word.find("%f"); at != std::string::npos; at = word.find("%f", at + file.size())) {
        word.replace(at, 2, file);
        found = true;
    }
    return found;
}

}  // namespace

std::optional<std::string> FindProgram(std::string_view program, std::string_view searchPath) {
    if (program.empty()) return std::nullopt;
    // A name with a separator is taken as a path, relative to the working directory if not
    // absolute, and searchPath is not consulted.
    if (program.find('/') != std::string_view::npos || program.find(kPathSeparator) != std::string_view::npos) {
        std::string path(program);
        return IsExecutableFile(path) ? std::optional(path) : std::nullopt;
    }
    std::size_t start = 0;
    for (;;) {
        // Without a further separator, find gives npos, which min turns into the end of the
        // string. "/a::/b" thus yields "/a", "." and "/b", and an empty searchPath yields one
        // entry, ".".
        const std::size_t end = std::min(searchPath.find(kSearchPathSeparator, start), searchPath.size());
        // An empty entry of PATH stands for the working directory.
        const std::string directory = end > start ? std::string(searchPath.substr(start, end - start)) : ".";
        std::string candidate = WithTrailingSeparator(directory) + std::string(program);
        if (IsExecutableFile(candidate)) return candidate;
        // Tested only after the candidate was tried, so the last directory is searched too.
        if (end >= searchPath.size()) return std::nullopt;
        start = end + 1;
    }
}

std::string EmulatorSearchPath(std::string_view path) {
    // Appending to an empty path would give ":/usr/games", whose empty first entry FindProgram
    // would read as the working directory.
    if (path.empty()) return std::string(kGamesFolder);
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        // Trailing slashes are dropped before the comparison, so "/usr/games/" counts as already
        // listed; the size test keeps a lone "/" intact.
        std::string_view directory = path.substr(start, end - start);
        while (directory.size() > 1 && directory.ends_with('/')) directory.remove_suffix(1);
        if (directory == kGamesFolder) return std::string(path);
        if (end >= path.size()) break;
        start = end + 1;
    }
    return std::string(path) + ":" + std::string(kGamesFolder);
}

// What arguments holds depends on the status: the whole command for Ready, just the name looked
// for when ProgramNotFound, and nothing otherwise.
TryCommand ResolveTryCommand(std::string_view setting, const std::string& file, std::string_view searchPath) {
    TryCommand command;
    const auto words = SplitCommandWords(setting);
    if (!words) {
        command.status = TryCommandStatus::Unbalanced;
        return command;
    }
    // A setting of blanks alone has no words either. One of `''` has a single empty word, so it
    // goes on to the lookup below and ends as ProgramNotFound.
    if (words->empty()) {
        for (std::string_view known : kKnownGbaEmulators)
            if (auto found = FindProgram(known, searchPath)) {
                command.status = TryCommandStatus::Ready;
                command.arguments = {*found, file};
                return command;
            }
        command.status = TryCommandStatus::NoEmulatorFound;
        return command;
    }
    const auto program = FindProgram(words->front(), searchPath);
    if (!program) {
        command.status = TryCommandStatus::ProgramNotFound;
        command.arguments = {words->front()};
        return command;
    }
    command.arguments.push_back(*program);
    bool named = false;
    for (std::size_t i = 1; i < words->size(); ++i) {
        std::string word = (*words)[i];
        // Substitution comes after splitting, so blanks or quotes in the file's path cannot break
        // the argument apart. The |= keeps an earlier match while each later word is still
        // substituted.
        named |= SubstituteFile(word, file);
        command.arguments.push_back(std::move(word));
    }
    if (!named) command.arguments.push_back(file);
    command.status = TryCommandStatus::Ready;
    return command;
}

// For ProgramNotFound, arguments must not be empty, since its first element is the name shown.
std::string Describe(const TryCommand& command) {
    const std::string install = "install the Debian package " + std::string(kSuggestedEmulatorPackage) +
                                ", or name an emulator with `tarvelin set tryemulator 'PROGRAM %f'`";
    switch (command.status) {
        case TryCommandStatus::Ready: return {};
        case TryCommandStatus::NoEmulatorFound:
            return "no GBA emulator was found on PATH or in " + std::string(kGamesFolder) +
                   " (mgba-qt, mgba, visualboyadvance-m): " + install;
        case TryCommandStatus::ProgramNotFound:
            return "the tryemulator setting names " + command.arguments.front() +
                   ", which is not a program on PATH or in " + std::string(kGamesFolder) + ": " + install;
        case TryCommandStatus::Unbalanced: return "the tryemulator setting leaves a quote open";
    }
    return {};
}

// Checks the quoting only and looks for no program. The command made here carries just a status,
// which is all Describe needs for Unbalanced.
std::optional<std::string> TrySettingFault(std::string_view setting) {
    if (SplitCommandWords(setting)) return std::nullopt;
    TryCommand command;
    command.status = TryCommandStatus::Unbalanced;
    return Describe(command);
}

namespace {

// The temporary files of a try, for the signal handlers: the menu ROM, then the owner file with the
// directory.
struct TryCleanup {
    TemporaryFileGuard file, owner;

    // Takes both paths from tried as it is now, so its directory and file must be set beforehand.
    explicit TryCleanup(const TryBuild& tried)
        : file(tried.file), owner(WithTrailingSeparator(tried.directory) + std::string(kTryOwnerFile),
                                  TemporaryFileGuard::Kind::FolderOwner) {}
};

Message TryFileMessage(const Message& message, const std::string& file) {
    switch (message.id) {
        case MessageId::UnableToOpenOutput: return {MessageId::UnableToOpenTryFile, {file}};
        case MessageId::UnableToWriteOutput: return {MessageId::UnableToWriteTryFile, {file}};
        default: return message;
    }
}

}  // namespace

TryBuild RunTryBuild(AppState& state, const Progress& progress) {
    TryBuild tried;
    const std::string parent = WithTrailingSeparator(TemporaryFolder());
    RemoveOrphanedFolders(parent, kTryFolderPrefix, kTryOwnerFile);
    int error = 0;
    if (const auto folder = MakeTemporaryFolder(std::string(kTryFolderPrefix), &error)) {
        tried.directory = *folder;
        // Written before anything else: a directory without it is one being made, which no other try removes.
        error = WriteOwnerFile(WithTrailingSeparator(tried.directory), kTryOwnerFile);
        // Must run while tried.directory is still set: RemoveTryBuild does nothing for an empty
        // one, and the field is cleared just below.
        if (error != 0) RemoveTryBuild(tried);
    }
    if (error != 0 || tried.directory.empty()) {
        tried.directory.clear();
        tried.build.result.status = BuildStatus::UnableToOpenOutput;
        // EIO stands in when no folder was made and no error number was given, so that the message
        // does not report success.
        tried.build.messages = {TryFolderNotMadeMessage(parent, std::strerror(error != 0 ? error : EIO))};
        return tried;
    }
    const std::string name = TextOf(PathOf(state.settings.romfile).filename());
    // A romfile without a file name, such as an empty setting, would otherwise make the output
    // path the directory itself.
    tried.file = WithTrailingSeparator(tried.directory) + (name.empty() ? std::string("menu.gba") : name);
    // Set up before the build, so that the cleanup is already in place while the ROM is being
    // written. A shared_ptr to void still destroys the real type, which lets TryCleanup stay
    // private to this source.
    tried.signalCleanup = std::make_shared<const TryCleanup>(tried);
    // The build's output only: what the state keeps of romfile stays as it was.
    BuildRequest request = BuildRequest::Of(state.settings);
    request.output = tried.file;
    tried.build = RunBuild(state, request, progress);
    return tried;
}

void RemoveTryBuild(const TryBuild& build) {
    if (build.directory.empty()) return;
    std::error_code error;
    // With an error code passed, remove_all reports a failed removal there instead of throwing,
    // and the result is not looked at.
    std::filesystem::remove_all(PathOf(build.directory), error);
}

std::vector<Message> TryBuildMessages(const TryBuild& build) {
    std::vector<Message> shown;
    for (const Message& message : build.build.messages)
        if (message.id != MessageId::RomBuilt) shown.push_back(TryFileMessage(message, build.file));
    return shown;
}

std::string StartFailureText(const StartFailure& failure) {
    // None has no wording of its own and falls to the last return, which gives whatever
    // systemError holds.
    switch (failure.fault) {
        case StartFault::None: break;
        case StartFault::NoCommand: return "no command";
        case StartFault::NoProcessGroups: return "programs cannot be run in a group of their own on this system";
        case StartFault::SystemError: return failure.systemError;
        case StartFault::WindowsError: return "error " + std::to_string(failure.windowsError);
    }
    return failure.systemError;
}

EmulatorRun RunEmulatorAndWait(const std::vector<std::string>& arguments) {
#ifdef _WIN32
    // ProgramRun is a different type from EmulatorRun, so the fields are copied one by one; those
    // not named here keep their initial values.
    EmulatorRun run;
    if (arguments.empty()) {
        run.failure.fault = StartFault::NoCommand;
        return run;
    }
    const ProgramRun started = RunProgramAndWait(arguments);
    run.started = started.started;
    run.exitStatus = started.exitStatus;
    run.failure = started.failure;
    return run;
#else
    return RunInProcessGroupAndWait(arguments, kEmulatorGrace);
#endif
}

}  // namespace tarvelin
