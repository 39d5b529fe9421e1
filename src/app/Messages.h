// The program's messages as ids with arguments: a job's outcome, a rule of both faces or a command
// says which message and with what, and the text, caption, style, the window's detail and the
// command line's hint are each a function of the id. The window shows a message in a message box, the
// command line as one line on standard error with its hint under it.
//
//   const Message message = RomChangedMessage("Alpha.nes");
//   Show(MessageText(message), MessageCaption(message.id), MessageStyleOf(message.id));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/GameVersions.h"
#include "catalogue/PathScan.h"
#include "catalogue/RomCatalogue.h"
#include "common/DirectoryLock.h"
#include "menurom/MenuRomWriter.h"

namespace tarvelin {

struct Settings;

enum class MessageStyle {
    OkCancelQuestion = 0x21,  // OK and Cancel, question icon
    OkExclamation = 0x30,     // OK, exclamation icon
    OkStop = 0x10,            // OK, stop icon
    OkInformation = 0x40,     // OK, information icon: the windows' own reports of what was done
};

enum class Answer { Ok = 1, Cancel = 2 };  // only Ok counts as yes

enum class MessageId {
    // The jobs'.
    UnableToReadPath,
    UnableToOpenOutput,
    KestrixNotFound,
    UnableToWriteOutput,
    RomBuilt,
    SplitBuilt,         // the files written: a name, its ROMs and its bytes each
    StalePartsRemoved,  // the parts of an earlier split that were removed, by name
    StalePartsKept,     // the files named like such parts that were left alone
    SplashLength,       // the splash file's length
    RomChanged,         // the ROM's file name
    LeftOut,            // a file name and why, for each ROM
    // ROMs written whose mapper the emulator does not support (their count): they go in, as the list
    // marks them, but will not run.
    WillNotRun,
    RomTooLargeForCart,  // the file name, the length it comes to, the cartridge size
    // A part of a split build that could not be written (its path), or put in its place (its path
    // and why): the earlier set of files is as it was.
    SplitPartNotWritten,
    SplitPartNotPlaced,
    OutputIsInputRefused,  // a build refused: the output would replace one of its inputs
    // A trial build's output in its temporary folder (its path) that could not be created or written,
    // and the temporary folder that could not be made (the folder it was to be made in, and why).
    UnableToOpenTryFile,
    UnableToWriteTryFile,
    TryFolderNotMade,
    // A split build ended while it put its files in place, found at the next start: its files put in
    // place (their names), or the earlier ones back (with the step that failed, if one did), or a
    // step that failed and is tried again at the next start (the path and why).
    SplitSetFinished,
    SplitSetRolledBack,
    SplitSetStuck,
    // The saved menu order holds more lines than a catalogue has ROMs: the rest is passed over.
    MenuOrderCut,
    // The saves'.
    UnableToSaveCustom,
    UnableToSaveIni,
    UnableToSaveConfig,
    UnableToSaveOrder,
    // A change was saved, but its step could not be kept for undo (why, as the history says it).
    HistoryNotKept,
    // The custom database holds 16384 records; a ROM without one gets none once it is full.
    CustomDatabaseFull,
    // The options' warnings.
    NoMainDatabase,
    NoSplash,
    NoKestrix,
    // The output path names one of the files that a build reads or the program keeps: writing the
    // menu ROM there would destroy it.
    OutputIsInput,
    // The output path names a folder, in whose place no build can write the menu ROM.
    OutputIsFolder,
    // Make Rom after a scan that found nothing to put into the menu ROM.
    NoRomToInclude,
    // The per-ROM and options questions.
    SaveCustom,
    DeleteCustom,
    DeleteAllCustom,
    // Keeping one version of each game: nothing to do, or the question (the count and the regions).
    NoOtherVersions,
    OtherVersions,
    // Dropping files on the window: the ROM folder and the counts of the drop; CopyFailed the folder
    // and the names that could not be copied.
    DropWhat,
    NothingToCopy,
    CopyRoms,
    CopyFailed,
    // Another window or a command that does not end holds the program directory (its path).
    DirectoryInUse,
    // The program directory's lock file cannot be used (what is wrong with it): without the lock a
    // command could write over what the window saves.
    LockUnavailable,
    // The program directory cannot be written at all (its path, the system's reason): a read-only
    // folder of a portable copy, a read-only --home.
    DirectoryNotWritable,
    // A path chosen for a setting that its field cannot hold whole (the path).
    PathTooLong,
    // A menu ROM opened in the window.
    UnableToOpenMenuRom,
    MenuRomSound,
    MenuRomFault,
    MenuRomNotMatching,  // sound, but a ROM no longer matches its file in the ROM folder
    RomsExtracted,
    RomsNotExtracted,
};

struct Message {
    MessageId id;
    std::vector<std::string> args;  // what the text names, in the order its id gives

    Message(MessageId messageId, std::vector<std::string> arguments = {})  // NOLINT: an id is a message
        : id(messageId), args(std::move(arguments)) {}
    bool operator==(const Message&) const = default;
};

inline constexpr const char* kCaptionError = "Error!";
inline constexpr const char* kCaptionWarning = "Warning!";
inline constexpr const char* kCaptionQuestion = "Custom INI";

std::string MessageText(const Message& message);
const char* MessageCaption(MessageId id);
MessageStyle MessageStyleOf(MessageId id);

// The window's detail under a message: the file or folder it is about ("Looked for /x/kestrix.gba",
// where the menu ROM went and how large it is); empty for a message without one.
std::string WindowDetail(const Message& message, const Settings& settings);

// The command line's second line under a message: where it happened (the paths as settings hold
// them, the program's files in programDir) and what to run next; empty for a message without one.
std::string CommandLineHint(const Message& message, const Settings& settings, const std::string& programDir);

// The messages with arguments, from what they name.
Message SplashLengthWarning(uint64_t length);
Message RomChangedMessage(const std::string& fileName);
Message LeftOutMessage(const RomCatalogue& catalogue, const std::vector<LeftOutEntry>& leftOut);
Message WillNotRunMessage(std::size_t count);
struct SplitFile;
Message SplitBuiltMessage(const std::vector<SplitFile>& files);
// reason empty: the part could not be written; else it could not be put in place, for that reason.
Message SplitPartFailedMessage(const std::string& path, const std::string& reason);
Message RomTooLargeForCartMessage(const std::string& fileName, int64_t length, int64_t cartSize);
Message OtherVersionsQuestion(std::size_t count, const std::string& regions);
// unfit: the ROM files that are not regular files or are larger than a ROM may be.
Message CopyRomsQuestion(const std::string& romFolder, std::size_t copies, std::size_t alreadyThere,
                         std::size_t ignored, std::size_t unfit = 0);
Message NothingToCopyMessage(const std::string& romFolder, std::size_t alreadyThere, std::size_t ignored,
                             std::size_t unfit = 0);
Message CopyFailedMessage(const std::string& romFolder, const std::vector<std::string>& failedNames);
Message DirectoryInUseMessage(const std::string& dir);
// The words for a lock file that cannot be used: its path and what is wrong with it.
std::string LockProblemText(const LockProblem& problem);
Message LockUnavailableMessage(const LockProblem& problem);
Message DirectoryNotWritableMessage(const std::string& dir, const std::string& reason);
Message TryFolderNotMadeMessage(const std::string& parent, const std::string& reason);
// The command line's words for the same.
std::string DirectoryNotWritableText(const std::string& dir, const std::string& reason);
Message PathTooLongMessage(const std::string& path);
Message HistoryNotKeptMessage(const std::string& why);
// A save that failed (UnableToSaveCustom, UnableToSaveIni, UnableToSaveConfig, UnableToSaveOrder),
// with the error number of what failed: a full disk or quota is said so, not taken for a folder that
// cannot be written.
Message SaveFailedMessage(MessageId id, int errorNumber);
inline constexpr const char* kDiskFullReason = "disk full";

// Keeping one version of each game: the ROMs that would go, a line each with the version kept.
inline constexpr const char* kCaptionOneVersion = "One Version Of Each Game";
struct VersionPlan;
std::vector<std::string> OtherVersionsLines(const RomCatalogue& catalogue, const VersionPlan& plan);
// Their count above them: "912 Roms to exclude:".
std::string OtherVersionsCount(std::size_t count);

// Tarvelin's own licence and the libraries that the two programs are built with, for the about box;
// the README lists the same libraries.
struct ThirdPartyLibrary {
    const char* name;
    const char* licence;
    const char* use;
};
inline constexpr ThirdPartyLibrary kThirdPartyLibraries[] = {
    {"Qt 6", "GNU LGPL 3.0", "the window"},
    {"zlib", "zlib License", "deflated data"},
    {"minizip", "zlib License", "zip archives"},
    {"libarchive", "BSD 2-Clause License", "archives"},
    {"libdeflate", "MIT License", "fast inflation"},
    {"libpng", "PNG Reference Library License version 2", "PNG splash pictures"},
    {"libjpeg-turbo", "IJG License and BSD 3-Clause License", "JPEG splash pictures"},
    {"Expat", "MIT License", "DAT files in XML"},
    {"CLI11", "BSD 3-Clause License", "the command line"},
    {"JSON for Modern C++", "MIT License", "JSON output"},
};
inline constexpr const char* kCaptionLicences = "Licences";
// "Tarvelin 1.2.1 ... MIT License ...", then the libraries, a line each: "Qt 6: GNU LGPL 3.0 (the window)".
std::string LicenceText();
std::string ThirdPartyLicencesText();

// What the window's caption shows: the program's title while no job runs, else the running job's
// stage after it ("Tarvelin v1.2a - Loading Path").
enum class JobStage { LoadingSettings, LoadingPath, AddingKtrx, AddingRoms, Padding, CopyingRoms };
std::string IdleTitle();
std::string StageTitle(JobStage stage);

// Why a region preference (dedupe --prefer) is refused: "\"X\" is not a region; use codes such as ...".
std::string RegionPreferenceFaultText(const RegionPreference& preference);

}  // namespace tarvelin
