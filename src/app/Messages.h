// Every caption and message text that the jobs and the rules of both faces show, in one place, with
// the message box styles and answers. The window shows them in message boxes, the command line as
// one line on standard error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/PathScan.h"
#include "catalogue/RomCatalogue.h"
#include "menurom/MenuRomWriter.h"

namespace tarvelin {

enum class MessageStyle {
    OkCancelQuestion = 0x21,  // OK and Cancel, question icon
    OkExclamation = 0x30,     // OK, exclamation icon
    OkStop = 0x10,            // OK, stop icon
    OkInformation = 0x40,     // OK, information icon: the windows' own reports of what was done
};

enum class Answer { Ok = 1, Cancel = 2 };  // only Ok counts as yes

struct Message {
    const char* text;
    const char* caption;
    MessageStyle style = MessageStyle::OkExclamation;
};

inline constexpr const char* kCaptionError = "Error!";
inline constexpr const char* kCaptionWarning = "Warning!";
inline constexpr const char* kCaptionQuestion = "Custom INI";

// The jobs' messages.
inline constexpr Message kMessageUnableToReadPath{"Unable To Read\nFiles In Path", kCaptionError};
inline constexpr Message kMessageUnableToOpenOutput{"Unable To Open Output File", kCaptionError};
inline constexpr Message kMessageKestrixNotFound{"Kestrix Rom Not Found", kCaptionError};
inline constexpr Message kMessageUnableToWriteOutput{"Unable To Write Output File", kCaptionError};
inline constexpr Message kMessageRomBuilt{"Done!", "Rom Built"};
inline constexpr Message kMessageUnableToSaveCustom{"Unable To Save Custom INI", kCaptionError};
inline constexpr Message kMessageUnableToSaveIni{"Unable To Save INI File", kCaptionError};
inline constexpr Message kMessageUnableToSaveConfig{"Unable To Save CFG File", kCaptionError};
inline constexpr Message kMessageUnableToSaveOrder{"Unable To Save The Menu Order", kCaptionError};
// The custom database holds 16384 records; a ROM without one gets none once it is full.
inline constexpr Message kMessageCustomDatabaseFull{"Custom Database Is Full\nThe Rom's Settings Were Not Kept",
                                                    kCaptionError};

// The options' warnings.
inline constexpr Message kMessageNoMainDatabase{"Unable To Find Main Database", kCaptionWarning};
inline constexpr Message kMessageNoSplash{"Unable To Find Splash File", kCaptionWarning};
inline constexpr Message kMessageNoKestrix{"Unable To Find Kestrix Rom", kCaptionWarning};
// The output path names one of the files that a build reads or the program keeps: writing the menu
// ROM there would destroy it.
inline constexpr Message kMessageOutputIsInput{"Output Rom File Is One Of The Input Files", kCaptionWarning};

// Make Rom after a scan that found nothing to put into the menu ROM.
inline constexpr Message kQuestionNoRomToInclude{
    "There Is No Rom To Put Into The Menu Rom\nWrite The Kestrix Rom Alone?", kCaptionWarning,
    MessageStyle::OkCancelQuestion};

// The per-ROM and options questions.
inline constexpr Message kQuestionSaveCustom{"Do You Want To Save Custom Settings?", kCaptionQuestion,
                                             MessageStyle::OkCancelQuestion};
inline constexpr Message kQuestionDeleteCustom{"Do You Want To Delete Custom Settings?", kCaptionQuestion,
                                               MessageStyle::OkCancelQuestion};
inline constexpr Message kQuestionDeleteAllCustom{"Delete All Custom Settings?", kCaptionQuestion,
                                                  MessageStyle::OkCancelQuestion};

// The texts of what a build left out or refused, with the names and numbers they give.
std::string SplashLengthWarning(uint64_t length);
std::string RomChangedMessage(const std::string& fileName);
std::string LeftOutMessage(const RomCatalogue& catalogue, const std::vector<LeftOutEntry>& leftOut);
// The split build's: a ROM that no file can hold, and the files written with their ROMs and sizes.
struct SplitFile;
std::string RomTooLargeForCartMessage(const std::string& fileName, int64_t length, int64_t cartSize);
std::string SplitBuiltMessage(const std::vector<SplitFile>& files);
// Keeping one version of each game: nothing to do, or the question with the ROMs that would go, a
// line each with the version kept.
inline constexpr const char* kCaptionOneVersion = "One Version Of Each Game";
inline constexpr Message kMessageNoOtherVersions{"Every Game Is There Once:\nNo Other Version To Exclude",
                                                 kCaptionOneVersion, MessageStyle::OkInformation};
struct VersionPlan;
std::string OtherVersionsQuestion(std::size_t count, const std::string& regions);
std::string OtherVersionsDetail(const RomCatalogue& catalogue, const VersionPlan& plan);
// Dropping files on the window.
inline constexpr const char* kCaptionCopyRoms = "Copy Roms";
inline constexpr Message kMessageDropWhat{
    "Drop one folder to make it the Rom Path, or .nes, .zip and .7z files to copy them into it.", kCaptionWarning};
std::string CopyRomsQuestionText(const std::string& romFolder, std::size_t copies, std::size_t alreadyThere,
                                 std::size_t ignored);
std::string NothingToCopyText(const std::string& romFolder, std::size_t alreadyThere, std::size_t ignored);
std::string CopyFailedText(const std::string& romFolder, const std::vector<std::string>& failedNames);

// The window's, when another window or a command that does not end holds the program directory.
std::string DirectoryInUseMessage(const std::string& dir);
// The window's, when the program directory's lock file cannot be used (DirectoryLock::Problem()):
// without the lock a command could write over what the window saves.
std::string LockUnavailableMessage(const std::string& problem);
// A path chosen for a setting that its field cannot hold whole.
std::string PathTooLongMessage(const std::string& path);
// The files that the last scan did not take: "3 files not taken", and one line a file with why.
std::string NotTakenSummary(std::size_t count);
std::string NotTakenDetail(const std::vector<NotTakenFile>& notTaken);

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

// Status texts shown in the window's caption.
inline constexpr const char* kTitleIdle = "Tarvelin v1.2a";
inline constexpr const char* kTitleLoadingSettings = "Tarvelin v1.2a - Loading Settings";
inline constexpr const char* kTitleLoadingPath = "Tarvelin v1.2a - Loading Path";
inline constexpr const char* kTitleAddingKtrx = "Tarvelin v1.2a - Building Rom - Adding KTRX Rom";
inline constexpr const char* kTitleAddingRoms = "Tarvelin v1.2a - Building Rom - Adding Roms";
inline constexpr const char* kTitlePadding = "Tarvelin v1.2a - Building Rom - Padding Rom";

// The window's detail under a message: the file or folder it is about ("Looked for /x/kestrix.gba",
// where the menu ROM went and how large it is); empty for a message without one.
std::string WindowDetail(const std::string& text, const Settings& settings);

// The command line's second line under a message: where it happened (the paths as settings hold
// them, the program's files in programDir) and what to run next; empty for a message without one.
struct Settings;
std::string CommandLineHint(const std::string& text, const Settings& settings, const std::string& programDir);

}  // namespace tarvelin
