/*
 * Holds the wording of the program's messages and builds the text that the window and the command
 * line show. A Message carries an id and string arguments: a builder function fills the arguments
 * in a fixed order, and MessageText later joins them to the table's text by position, so a builder
 * and its case must be changed together. WindowDetail and CommandLineHint add a second text for
 * their face, made from the settings passed in and, for a few ids, from the arguments. Nothing is
 * stored between calls, but the detail and the hint of a finished build look up the output file's
 * length on disk when they are called.
 */
#include "app/Messages.h"

#include "common/Paths.h"
#include "common/Texts.h"

#include <filesystem>

#include "app/SplitBuild.h"
#include "catalogue/GameVersions.h"
#include "catalogue/RomIdentity.h"
#include "common/FileProbe.h"
#include "common/ReplacingFile.h"
#include "common/Version.h"
#include "menurom/CartridgeFit.h"
#include "settings/MenuOrderFile.h"
#include "settings/ProgramFiles.h"
#include "settings/Settings.h"
#include "splash/Splash.h"

namespace tarvelin {

namespace {

// One row holds what is fixed about a message; what varies travels in the message's arguments.
struct MessageKind {
    MessageId id;
    const char* caption;
    MessageStyle style;
    const char* text;  // the whole text of a message without arguments, else what it starts with
};

constexpr MessageStyle kExclamation = MessageStyle::OkExclamation;
constexpr MessageStyle kQuestion = MessageStyle::OkCancelQuestion;
constexpr MessageStyle kInformation = MessageStyle::OkInformation;

// KindOf searches by id, so the order of the rows does not matter, save that the first one is the
// fallback. Where an argument follows the text directly, the text ends in the space or line break
// that parts them, as "Exclude " does. WillNotRun's begins with a space instead, because the count
// is put before it.
constexpr MessageKind kMessageKinds[] = {
    {MessageId::UnableToReadPath, kCaptionError, kExclamation, "Unable To Read\nFiles In Path"},
    {MessageId::UnableToOpenOutput, kCaptionError, kExclamation, "Unable To Open Output File"},
    {MessageId::KestrixNotFound, kCaptionError, kExclamation, "Kestrix Rom Not Found"},
    {MessageId::UnableToWriteOutput, kCaptionError, kExclamation, "Unable To Write Output File"},
    {MessageId::RomBuilt, "Rom Built", kExclamation, "Done!"},
    // News, not a warning: the single build's exclamation icon is its template's own.
    {MessageId::SplitBuilt, "Rom Built", kInformation, "Done!"},
    // The command line runs the caption and the text into one line: "Earlier Split Parts Removed:".
    {MessageId::StalePartsRemoved, "Earlier Split", kInformation, "Parts Removed"},
    {MessageId::StalePartsKept, kCaptionWarning, kExclamation,
     "Left Alone: Named Like A Part, But Not A Menu Rom Of This Emulator"},
    {MessageId::SplashLength, kCaptionWarning, kExclamation, "Splash File Left Out"},
    {MessageId::RomChanged, kCaptionError, kExclamation, "Rom File Changed Since The Last Refresh"},
    {MessageId::LeftOut, kCaptionWarning, kExclamation, "Roms Left Out Of The Menu Rom"},
    {MessageId::WillNotRun, kCaptionWarning, kExclamation, " In The Menu Rom Will Not Run"},
    {MessageId::RomTooLargeForCart, kCaptionError, kExclamation, "Rom Too Large For The Cartridge"},
    {MessageId::SplitPartNotWritten, kCaptionError, kExclamation, "Unable To Write Output File"},
    {MessageId::SplitPartNotPlaced, kCaptionError, kExclamation, "Unable To Put Output File In Place"},
    {MessageId::SplitSetFinished, "Rom Built", kInformation, "An Interrupted Split Build Was Finished"},
    {MessageId::SplitSetRolledBack, kCaptionWarning, kExclamation,
     "An Interrupted Split Build Was Taken Back\nThe Earlier Menu Roms Are As They Were"},
    {MessageId::SplitSetStuck, kCaptionError, kExclamation, "Unable To Finish An Interrupted Split Build"},
    {MessageId::OutputIsInputRefused, kCaptionError, kExclamation, "Output Rom File Is One Of The Input Files"},
    {MessageId::UnableToOpenTryFile, kCaptionError, kExclamation, "Unable To Open Output File"},
    {MessageId::UnableToWriteTryFile, kCaptionError, kExclamation, "Unable To Write Output File"},
    {MessageId::TryFolderNotMade, kCaptionError, kExclamation, "Unable To Make A Temporary Folder In "},
    {MessageId::MenuOrderCut, kCaptionWarning, kExclamation, "The Saved Menu Order Is Too Long:\nOnly Its First "},
    {MessageId::UnableToSaveCustom, kCaptionError, kExclamation, "Unable To Save Custom INI"},
    {MessageId::UnableToSaveIni, kCaptionError, kExclamation, "Unable To Save INI File"},
    {MessageId::UnableToSaveConfig, kCaptionError, kExclamation, "Unable To Save CFG File"},
    {MessageId::UnableToSaveOrder, kCaptionError, kExclamation, "Unable To Save The Menu Order"},
    {MessageId::HistoryNotKept, kCaptionWarning, kExclamation, ""},
    {MessageId::CustomDatabaseFull, kCaptionError, kExclamation,
     "Custom Database Is Full\nThe Rom's Settings Were Not Kept"},
    {MessageId::NoMainDatabase, kCaptionWarning, kExclamation, "Unable To Find Main Database"},
    {MessageId::NoSplash, kCaptionWarning, kExclamation, "Unable To Find Splash File"},
    {MessageId::NoKestrix, kCaptionWarning, kExclamation, "Unable To Find Kestrix Rom"},
    {MessageId::OutputIsInput, kCaptionWarning, kExclamation, "Output Rom File Is One Of The Input Files"},
    {MessageId::OutputIsFolder, kCaptionWarning, kExclamation, "Output Rom File Is A Folder"},
    {MessageId::NoRomToInclude, kCaptionWarning, kQuestion,
     "There Is No Rom To Put Into The Menu Rom\nWrite The Kestrix Rom Alone?"},
    {MessageId::SaveCustom, kCaptionQuestion, kQuestion, "Do You Want To Save Custom Settings?"},
    {MessageId::DeleteCustom, kCaptionQuestion, kQuestion, "Do You Want To Delete Custom Settings?"},
    {MessageId::DeleteAllCustom, kCaptionQuestion, kQuestion, "Delete All Custom Settings?"},
    {MessageId::NoOtherVersions, kCaptionOneVersion, kInformation,
     "Every Game Is There Once:\nNo Other Version To Exclude"},
    {MessageId::OtherVersions, kCaptionOneVersion, kQuestion, "Exclude "},
    {MessageId::DropWhat, kCaptionWarning, kExclamation,
     "Drop one folder to make it the Rom Path, or .nes, .zip and .7z files to copy them into it."},
    {MessageId::NothingToCopy, kCaptionWarning, kExclamation, "Nothing To Copy Into "},
    {MessageId::CopyRoms, "Copy Roms", kQuestion, "Copy "},
    {MessageId::CopyFailed, kCaptionError, kExclamation, "Unable To Copy Into "},
    {MessageId::DirectoryInUse, kCaptionError, kExclamation, "The Program Directory Is In Use By Another Tarvelin:\n"},
    {MessageId::LockUnavailable, kCaptionError, kExclamation, "Unable To Lock The Program Directory:\n"},
    {MessageId::DirectoryNotWritable, kCaptionError, kExclamation, "The Program Directory Cannot Be Written:\n"},
    {MessageId::PathTooLong, kCaptionError, kExclamation, "Path Too Long For Its Setting\n"},
    {MessageId::UnableToOpenMenuRom, kCaptionError, kExclamation, "Unable To Open Menu Rom"},
    {MessageId::MenuRomSound, "Verify", kInformation, "The Menu Rom Is Sound"},
    {MessageId::MenuRomFault, "Verify", kExclamation, "The Menu Rom Has A Fault"},
    {MessageId::MenuRomNotMatching, "Verify", kExclamation, "The Menu Rom No Longer Matches The Rom Folder"},
    {MessageId::RomsExtracted, "Extract", kInformation, "Roms Extracted"},
    {MessageId::RomsNotExtracted, "Extract", kExclamation, "Not Every Rom Could Be Extracted"},
};

// A linear search through a table with static lifetime, so the reference returned, and the caption
// pointer taken from it, stay valid for the whole run.
const MessageKind& KindOf(MessageId id) {
    for (const MessageKind& kind : kMessageKinds)
        if (kind.id == id) return kind;
    return kMessageKinds[0];  // every id is in the table; the table's test holds it there
}

// Reads back a count that a builder wrote with std::to_string. std::stoull throws when the text
// does not begin with a number, so an argument that is read here must be a decimal count.
std::size_t Count(const std::string& decimal) { return static_cast<std::size_t>(std::stoull(decimal)); }

// What a drop leaves aside, a line each.
std::string SkippedLines(const std::string& alreadyThere, const std::string& ignored, const std::string& unfit) {
    // Each line brings its own leading line break and a count of zero brings no line, so the
    // result can be appended as it is, even when empty. With 2 already there, 0 ignored and 1
    // unfit, the unfit file's line comes first, then the line of the 2 files, and nothing about
    // ignored items.
    std::string skipped;
    if (Count(unfit) > 0)
        skipped += "\n" + CountOf(Count(unfit), "file is", "files are") + " not a plain file of at most " +
                   MebibytesText(kMaxRomSize) + ", not copied.";
    if (Count(alreadyThere) > 0)
        skipped += "\n" + CountOf(Count(alreadyThere), "file is", "files are") + " already there, not overwritten.";
    if (Count(ignored) > 0)
        skipped += "\n" + CountOf(Count(ignored), "item is", "items are") + " not .nes, .zip or .7z, ignored.";
    return skipped;
}

// Worded to follow "check that", as both of its uses in CommandLineHint do.
constexpr const char* kTemporaryFolderAdvice =
    "the temporary folder has room and can be written, or set TMPDIR to another folder";

// Recognises the mark that SaveFailedMessage leaves: the disk-full reason as first argument. The
// empty test has to come first, as front() on an empty vector is undefined, and a save that failed
// for another reason has no arguments.
bool SaveFailedForFullDisk(const Message& message) {
    return !message.args.empty() && message.args.front() == kDiskFullReason;
}

// Where a save failed and what to do: a full disk needs room, anything else a folder that can be written.
std::string SaveFailedHint(const Message& message, const std::string& programDir, ProgramFile file) {
    // The path is rebuilt from the program directory and the kind of file, as the message itself
    // does not carry it.
    const std::string written = "could not write " + ProgramFilePath(programDir, file);
    if (SaveFailedForFullDisk(message)) return written + ": the disk is full; make room there, then try again";
    return written + "; check that the folder can be written";
}

// Puts a line break before each argument from index from on, so the result follows a colon
// directly. A from at or past the end gives an empty string.
std::string Lines(const std::vector<std::string>& args, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < args.size(); ++i) text += "\n" + args[i];
    return text;
}

}  // namespace

const char* MessageCaption(MessageId id) { return KindOf(id).caption; }

MessageStyle MessageStyleOf(MessageId id) { return KindOf(id).style; }

// Single arguments are read with at(), which throws std::out_of_range when a message was built
// with too few; the loops over groups check the bound themselves and use []. A message that needs
// arguments should therefore be made by its builder below, not from the bare id.
std::string MessageText(const Message& message) {
    // A std::string and not the table's pointer, so that + joins it to the literals in the cases
    // below.
    const std::string start = KindOf(message.id).text;
    const std::vector<std::string>& a = message.args;
    switch (message.id) {
        case MessageId::MenuOrderCut:
            // The shift by 20 divides by 1048576 and drops the remainder, so the byte limit is
            // shown in whole megabytes.
            return start + std::to_string(kMenuOrderLimits.maxLines) + " Lines (" +
                   std::to_string(kMenuOrderLimits.maxBytes >> 20) + " MB) Were Read";
        case MessageId::SplashLength:
            return start + ": It Is " + a.at(0) + " Bytes Long, Not " + std::to_string(kSplashBytes);
        case MessageId::RomChanged: return start + ":\n" + a.at(0) + "\nRefresh And Make Rom Again";
        case MessageId::LeftOut: {
            std::string text = start + ":";
            // The arguments are pairs of file name and reason. Testing i + 1 keeps a[i + 1] inside
            // the vector, so a last name without a reason would be passed over.
            for (std::size_t i = 0; i + 1 < a.size(); i += 2) text += "\n" + a[i] + " (" + a[i + 1] + ")";
            return text;
        }
        case MessageId::WillNotRun:
            // The count leads here: "1" gives "1 Rom In The Menu Rom Will Not Run:" and then "Its
            // Mapper", while "2" gives "2 Roms" and "Their Mappers".
            return CountOf(Count(a.at(0)), "Rom", "Roms") + start + ":\nThe Emulator Does Not Support " +
                   (Count(a.at(0)) == 1 ? "Its Mapper" : "Their Mappers");
        case MessageId::SplitBuilt: {
            // Three arguments describe one file: name, number of ROMs, length in bytes. Six
            // arguments make "2 Menu Roms:" and two lines, with i at 0 and then at 3.
            std::string text = start + "\n" + CountOf(a.size() / 3, "Menu Rom", "Menu Roms") + ":";
            for (std::size_t i = 0; i + 2 < a.size(); i += 3)
                text += "\n" + a[i] + ": " + CountOf(Count(a[i + 1]), "Rom", "Roms") + ", " + a[i + 2] + " bytes";
            return text;
        }
        case MessageId::StalePartsRemoved:
        case MessageId::StalePartsKept: return start + ":" + Lines(a, 0);
        case MessageId::RomTooLargeForCart:
            // The cartridge size arrives as decimal bytes and is divided as an integer: 33554432
            // bytes read as 32 MiB, and a size between two whole MiB is shown rounded down.
            return start + ":\n" + a.at(0) + "\nWith the emulator image it comes to " + a.at(1) + " bytes, over the " +
                   a.at(2) + " bytes (" + std::to_string(std::stoll(a.at(2)) / kMebibyte) +
                   " MiB) of the cartridge size. Nothing was written.";
        case MessageId::SplitPartNotWritten:
            return start + ":\n" + a.at(0) + "\nThe Earlier Menu Roms Are As They Were";
        case MessageId::SplitPartNotPlaced:
            return start + ":\n" + a.at(0) + " (" + a.at(1) + ")\nThe Earlier Menu Roms Are As They Were";
        case MessageId::SplitSetFinished: return start + ":" + Lines(a, 0);
        // The one case here that works with or without arguments: none gives the plain text,
        // otherwise both the path and the reason are needed.
        case MessageId::SplitSetRolledBack: return a.empty() ? start : start + "\n" + a.at(0) + " (" + a.at(1) + ")";
        case MessageId::SplitSetStuck:
            return start + ":\n" + a.at(0) + " (" + a.at(1) + ")\nIt Is Tried Again At The Next Start";
        case MessageId::OtherVersions: {
            // The count is kept as a number because the verb depends on it: 1 gives "Exclude 1 Rom
            // That Is Another Version Of A Game?", 3 gives "Exclude 3 Roms That Are Other Versions
            // Of A Game?".
            const std::size_t count = Count(a.at(0));
            return start + CountOf(count, "Rom", "Roms") + " That " +
                   (count == 1 ? "Is Another Version" : "Are Other Versions") +
                   " Of A Game?\nKept of each game: a clean dump, the preferred region (" + a.at(1) +
                   "), a verified dump, the newest revision.\nInclude takes a Rom back.";
        }
        case MessageId::CopyRoms:
            return start + CountOf(Count(a.at(1)), "Rom File", "Rom Files") + " Into " + a.at(0) + "?" +
                   SkippedLines(a.at(2), a.at(3), a.at(4));
        // This message has no number of copies, so the three counts of what is left aside stand
        // one place earlier than in CopyRoms.
        case MessageId::NothingToCopy: return start + a.at(0) + SkippedLines(a.at(1), a.at(2), a.at(3));
        // Argument 0 is the folder, so the list of failed names starts at 1.
        case MessageId::CopyFailed: return start + a.at(0) + ":" + Lines(a, 1);
        case MessageId::TryFolderNotMade: return start + a.at(0) + "\n(" + a.at(1) + ")";
        case MessageId::DirectoryNotWritable:
            return start + a.at(0) + " (" + a.at(1) +
                   ")\nStart Tarvelin with --home DIR to keep its files in a folder that " + "you can write.";
        case MessageId::HistoryNotKept:
        case MessageId::DirectoryInUse:
        case MessageId::LockUnavailable:
        case MessageId::PathTooLong: return start + a.at(0);
        // Arguments of the remaining ids do not show in the text. The disk-full reason of a failed
        // save and the path of a try file reach the user through WindowDetail and CommandLineHint
        // instead. A new id whose text needs arguments has to get a case above.
        default: return start;
    }
}

Message SplashLengthWarning(uint64_t length) { return {MessageId::SplashLength, {std::to_string(length)}}; }

Message RomChangedMessage(const std::string& fileName) { return {MessageId::RomChanged, {fileName}}; }

// Adds two arguments for each entry, the pairs that MessageText walks. The indexes are not
// checked, so leftOut must belong to this catalogue in its present order.
Message LeftOutMessage(const RomCatalogue& catalogue, const std::vector<LeftOutEntry>& leftOut) {
    Message message(MessageId::LeftOut);
    for (const LeftOutEntry& entry : leftOut) {
        message.args.push_back(catalogue.entries[entry.index].fileName);
        // NotAnImage alone has its own wording; any other outcome is told as a file that cannot be
        // read.
        message.args.push_back(entry.why == EntryOutcome::NotAnImage ? "not an iNES image" : "cannot be read");
    }
    return message;
}

Message WillNotRunMessage(std::size_t count) { return {MessageId::WillNotRun, {std::to_string(count)}}; }

Message RomTooLargeForCartMessage(const std::string& fileName, int64_t length, int64_t cartSize) {
    // Both sizes are written as plain decimal bytes, since MessageText parses the last one again
    // to work out its MiB.
    return {MessageId::RomTooLargeForCart, {fileName, std::to_string(length), std::to_string(cartSize)}};
}

Message SplitPartFailedMessage(const std::string& path, const std::string& reason) {
    // An empty reason chooses the message of a part that could not be written; with a reason the
    // part could not be put in place, and that message shows the reason in brackets after the
    // path.
    if (reason.empty()) return {MessageId::SplitPartNotWritten, {path}};
    return {MessageId::SplitPartNotPlaced, {path, reason}};
}

Message SplitBuiltMessage(const std::vector<SplitFile>& files) {
    Message message(MessageId::SplitBuilt);
    for (const SplitFile& file : files) {
        // Only the file name is kept, without its folder; the three arguments must stay in this
        // order for MessageText to group them.
        message.args.push_back(TextOf(PathOf(file.path).filename()));
        message.args.push_back(std::to_string(file.roms));
        message.args.push_back(std::to_string(file.length));
    }
    return message;
}

Message OtherVersionsQuestion(std::size_t count, const std::string& regions) {
    return {MessageId::OtherVersions, {std::to_string(count), regions}};
}

std::vector<std::string> OtherVersionsLines(const RomCatalogue& catalogue, const VersionPlan& plan) {
    std::vector<std::string> lines;
    for (const OtherVersion& other : plan.excluded)
        lines.push_back(catalogue.entries[other.index].fileName + " (keeping " +
                        catalogue.entries[other.kept].fileName + ")");
    return lines;
}

std::string OtherVersionsCount(std::size_t count) { return CountOf(count, "Rom", "Roms") + " to exclude:"; }

Message CopyRomsQuestion(const std::string& romFolder, std::size_t copies, std::size_t alreadyThere,
                         std::size_t ignored, std::size_t unfit) {
    // The four counts share one type, so swapped values would compile and give a wrong text. The
    // order is copies, already there, ignored, unfit, which is how MessageText hands them on to
    // SkippedLines.
    return {MessageId::CopyRoms,
            {romFolder, std::to_string(copies), std::to_string(alreadyThere), std::to_string(ignored),
             std::to_string(unfit)}};
}

Message NothingToCopyMessage(const std::string& romFolder, std::size_t alreadyThere, std::size_t ignored,
                             std::size_t unfit) {
    return {MessageId::NothingToCopy,
            {romFolder, std::to_string(alreadyThere), std::to_string(ignored), std::to_string(unfit)}};
}

Message CopyFailedMessage(const std::string& romFolder, const std::vector<std::string>& failedNames) {
    Message message(MessageId::CopyFailed, {romFolder});
    // The names go behind the folder, one argument each, so each of them gets a line of its own in
    // the text.
    message.args.insert(message.args.end(), failedNames.begin(), failedNames.end());
    return message;
}

Message DirectoryInUseMessage(const std::string& dir) { return {MessageId::DirectoryInUse, {dir}}; }

Message PathTooLongMessage(const std::string& path) { return {MessageId::PathTooLong, {path}}; }

Message HistoryNotKeptMessage(const std::string& why) { return {MessageId::HistoryNotKept, {why}}; }

// None and a value without a case give the bare path, so the text names the file whatever the
// fault is. systemError is used only where opening failed.
std::string LockProblemText(const LockProblem& problem) {
    switch (problem.fault) {
        case LockFileFault::None: break;
        case LockFileFault::Directory: return problem.path + " is a directory";
        case LockFileFault::SymbolicLink: return problem.path + " is a symbolic link";
        case LockFileFault::CannotOpen: return problem.path + " cannot be opened: " + problem.systemError;
        case LockFileFault::NotRegularFile: return problem.path + " is not a regular file";
        case LockFileFault::HardLink: return problem.path + " is another file's second name (a hard link)";
    }
    return problem.path;
}

Message LockUnavailableMessage(const LockProblem& problem) {
    // The problem is put into words here, so the message carries one finished sentence and
    // MessageText needs to know nothing of lock faults.
    return {MessageId::LockUnavailable, {LockProblemText(problem)}};
}

Message TryFolderNotMadeMessage(const std::string& parent, const std::string& reason) {
    return {MessageId::TryFolderNotMade, {parent, reason}};
}

Message DirectoryNotWritableMessage(const std::string& dir, const std::string& reason) {
    return {MessageId::DirectoryNotWritable, {dir, reason}};
}

// The same facts as DirectoryNotWritableMessage in one sentence without a line break, beginning in
// lower case so that it can follow other words.
std::string DirectoryNotWritableText(const std::string& dir, const std::string& reason) {
    return "the program directory " + dir + " cannot be written (" + reason +
           "); keep the program's files in a folder that you can write with --home DIR";
}

// A full disk is marked by the reason as sole argument; any other error returns the bare id, which
// converts to a message without arguments. The id must therefore be one whose text reads no
// argument, such as the four UnableToSave ids, or MessageText would throw.
Message SaveFailedMessage(MessageId id, int errorNumber) {
    if (IsDiskFull(errorNumber)) return {id, {kDiskFullReason}};
    return id;
}

// The extra line for the window, or an empty string when there is nothing to add. The paths are
// taken from the settings at the time of the call, so these should still be the ones that the job
// ran with.
std::string WindowDetail(const Message& message, const Settings& settings) {
    switch (message.id) {
        case MessageId::KestrixNotFound:
        case MessageId::NoKestrix: return "Looked for " + settings.kestrix;
        case MessageId::UnableToReadPath: return "The Rom Path: " + settings.rompath;
        case MessageId::NoSplash: return "Looked for " + settings.splashfile;
        case MessageId::NoMainDatabase: return "Looked for " + settings.varsfile;
        case MessageId::WillNotRun:
            return "They are marked [inc] in the list (Marks: Incompatible Mapper); exclude them, or add their mapper "
                   "to the supported ones when the emulator runs it";
        case MessageId::UnableToOpenOutput:
        case MessageId::UnableToWriteOutput: return "The Output Rom File: " + settings.romfile;
        case MessageId::UnableToOpenTryFile:
        // The try file's path is in no setting, so the message has to carry it; without that
        // argument at() throws.
        case MessageId::UnableToWriteTryFile: return "The Temporary File: " + message.args.at(0);
        case MessageId::UnableToSaveCustom:
        case MessageId::UnableToSaveIni:
        case MessageId::UnableToSaveConfig:
        case MessageId::UnableToSaveOrder: return SaveFailedForFullDisk(message) ? "The Disk Is Full" : "";
        case MessageId::RomBuilt: {
            // The length is measured now, not taken from the build, so this has to be called once
            // the output is in place. When no length is found, the brackets are left out and the
            // path stands alone.
            const auto length = RegularFileLength(settings.romfile);
            return "Written to " + settings.romfile + (length ? " (" + std::to_string(*length) + " bytes)" : "");
        }
        default: return {};
    }
}

// The command line's counterpart to WindowDetail: phrases in lower case that mostly name the
// command to run next. programDir serves only the hints that name one of the program's own files;
// an empty result means that there is no hint.
std::string CommandLineHint(const Message& message, const Settings& settings, const std::string& programDir) {
    // Both endings begin with a semicolon, so they can be added to a finished phrase. The romfile
    // one goes on with "or", since it follows an advice to check something first.
    const std::string setKestrix = "; set another with: tarvelin set kestrix PATH";
    const std::string setRomfile = "; or set another with: tarvelin set romfile PATH";
    switch (message.id) {
        case MessageId::KestrixNotFound: return "looked for " + settings.kestrix + setKestrix;
        case MessageId::NoKestrix: return "looked for " + settings.kestrix + "; a build needs it" + setKestrix;
        case MessageId::UnableToReadPath:
            return "could not list " + settings.rompath + "; set the ROM folder with: tarvelin set rompath DIR";
        case MessageId::UnableToOpenOutput:
            return "could not create " + settings.romfile + "; check that its folder is there and can be written" +
                   setRomfile;
        case MessageId::UnableToWriteOutput:
            return "writing " + settings.romfile + " failed; check the free space there" + setRomfile;
        case MessageId::UnableToOpenTryFile:
            return "could not create " + message.args.at(0) + "; check that " + kTemporaryFolderAdvice;
        case MessageId::UnableToWriteTryFile:
            return "writing " + message.args.at(0) +
                   " failed; check the free space there, or set TMPDIR to a folder "
                   "with room";
        case MessageId::TryFolderNotMade: return std::string("check that ") + kTemporaryFolderAdvice;
        case MessageId::SplitPartNotWritten: return "check the free space there, then build again";
        case MessageId::SplitPartNotPlaced: return "give the file its name back or move it away, then build again";
        case MessageId::SplitSetStuck:
            return "the record of the set is " + ProgramFilePath(programDir, ProgramFile::SplitRecord) +
                   "; make the file's place free, then run any command";
        case MessageId::UnableToSaveCustom: return SaveFailedHint(message, programDir, ProgramFile::CustomDatabase);
        case MessageId::UnableToSaveIni: return SaveFailedHint(message, programDir, ProgramFile::Settings);
        case MessageId::UnableToSaveOrder: return SaveFailedHint(message, programDir, ProgramFile::MenuOrder);
        case MessageId::UnableToSaveConfig:
            // The advice about the file's content is left out for a full disk, where it would not
            // help. Otherwise it is added to the hint's end, which then reads "check that the
            // folder can be written and that the file holds only comments and name=value lines".
            if (SaveFailedForFullDisk(message)) return SaveFailedHint(message, programDir, ProgramFile::Config);
            return SaveFailedHint(message, programDir, ProgramFile::Config) +
                   " and that the file holds only comments and name=value lines";
        case MessageId::NoMainDatabase:
            return "looked for " + settings.varsfile +
                   "; lookupname and usevars stay off; set the path with: tarvelin set varsfile PATH";
        case MessageId::NoSplash:
            return "looked for " + settings.splashfile +
                   "; usesplash stays off; make one with: tarvelin splash import IMAGE, or set the path with: "
                   "tarvelin set splashfile PATH";
        case MessageId::OutputIsInput:
        case MessageId::OutputIsInputRefused:
            return "the romfile must be none of the files that a build reads or the program keeps; set another "
                   "with: tarvelin set romfile PATH";
        case MessageId::OutputIsFolder:
            return "the romfile names the menu ROM's file, never a folder; set one with: tarvelin set romfile PATH";
        case MessageId::SplashLength:
            return settings.splashfile + " is not one 240 x 160 screen; make one with: tarvelin splash import IMAGE";
        case MessageId::RomChanged:
            return "run the command again: it reads that file anew; should it stop the same way, run it with "
                   "--no-cache, or run tarvelin cache clear first";
        case MessageId::WillNotRun:
            return "they are marked [inc]: tarvelin list --mark inc names them, tarvelin exclude --mark inc leaves "
                   "them out, tarvelin mappers adds a mapper the emulator supports";
        case MessageId::RomBuilt: {
            const auto length = RegularFileLength(settings.romfile);
            // Without a length the sentence still names the file, so the hint of a finished build
            // is never empty.
            if (!length) return "the menu ROM is " + settings.romfile;
            return "the menu ROM is " + settings.romfile + " (" + std::to_string(*length) + " bytes)";
        }
        default: return {};
    }
}

std::string IdleTitle() { return std::string("Tarvelin ") + kCaptionVersion; }

// The stage's words are added to the idle title, so the program's name and version lead each
// caption. A value without a case falls back to the idle title.
std::string StageTitle(JobStage stage) {
    switch (stage) {
        case JobStage::LoadingSettings: return IdleTitle() + " - Loading Settings";
        case JobStage::LoadingPath: return IdleTitle() + " - Loading Path";
        case JobStage::AddingKtrx: return IdleTitle() + " - Building Rom - Adding KTRX Rom";
        case JobStage::AddingRoms: return IdleTitle() + " - Building Rom - Adding Roms";
        case JobStage::Padding: return IdleTitle() + " - Building Rom - Padding Rom";
        case JobStage::CopyingRoms: return IdleTitle() + " - Copying Roms";
    }
    return IdleTitle();
}

std::string LicenceText() {
    return std::string("Tarvelin ") + kVersion +
           "\nCopyright (c) 2026 the Tarvelin developers\n"
           "Free software under the MIT License, whose text comes with it.";
}

std::string ThirdPartyLicencesText() {
    std::string text = "Built with:";
    // Makes one line for each row of the table, "name: licence (use)", so a library added there
    // appears here without a change to this function.
    for (const ThirdPartyLibrary& library : kThirdPartyLibraries)
        text += std::string("\n") + library.name + ": " + library.licence + " (" + library.use + ")";
    return text;
}

// Empty when the preference has no fault, so a caller can take a non-empty text as the refusal.
// word is read only for NotARegion, where it is the entry that was not understood.
std::string RegionPreferenceFaultText(const RegionPreference& preference) {
    switch (preference.fault) {
        case RegionPreferenceFault::None: break;
        case RegionPreferenceFault::NotARegion:
            return "\"" + preference.word +
                   "\" is not a region; use codes such as U, E, J, F, G or names such as USA, Europe, Japan";
        case RegionPreferenceFault::NoRegion: return "no region is given; for example U,E,J";
    }
    return {};
}

}  // namespace tarvelin
