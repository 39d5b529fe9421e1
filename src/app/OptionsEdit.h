// The options dialog's rules without the dialog: what "OK" checks and stores, what "Cancel" undoes,
// and the outcome that tells the main window what to do once the dialog has closed.
#pragma once

#include <string>
#include <vector>

#include "app/Messages.h"
#include "settings/ConfigTable.h"
#include "settings/Settings.h"
#include "settings/SettingsTable.h"

namespace tarvelin {

// What the main window does after the dialog.
enum class OptionsOutcome {
    Nothing,
    Refill,  // refill the list
    Rescan,  // rescan the ROM path
    Reload,  // reload settings and databases, then rescan
};

// The five paths as they stood when the dialog opened.
struct SettingsPaths {
    std::string rompath, kestrix, romfile, varsfile, splashfile;

    static SettingsPaths FromSettings(const Settings& settings);
    void RestoreInto(Settings& settings) const;
};

// With OkRefusal::StoresTheRest (the command line, which has no dialog to keep open), a refusal still
// stores the chosen settings, the options it switched off among them, as a second "OK" in the dialog
// would: unless the opening's output path is refused too.
enum class OkRefusal { KeepsTheDialogOpen, StoresTheRest };

// What "OK" is given.
struct OptionsRequest {
    Settings opened;             // as they stood when the dialog opened (or the command started)
    Settings chosen;             // the options and the five paths as the user chose them
    bool customCleared = false;  // "Clear" or a DAT import changed the databases' files
    std::string programDir;      // the program's own files, which the output path must not name
    std::string scanCacheDir;    // the scan cache's files, ditto
    OkRefusal refusal = OkRefusal::KeepsTheDialogOpen;
};

struct OptionsConfirmation {
    std::vector<Message> warnings;                     // to show in this order
    bool closes = false;                               // false: the dialog stays open
    OptionsOutcome outcome = OptionsOutcome::Nothing;  // meaningful when closes
    // The chosen settings with the options switched off for want of their files and a refused output
    // path put back: what the dialog's boxes show when it stays open.
    Settings chosen;
    // The settings for the caller to store, however "OK" ended: chosen once they are taken (the dialog
    // closes, or a refusal with OkRefusal::StoresTheRest stores the rest); otherwise the opened ones with
    // only those options switched off and the paths as chosen, the output path put back, since these
    // take effect at once.
    Settings settings;
};

// "OK". A missing main database (with a look-up option on) or splash file (with the splash on) is
// warned about, and its options go off at once; the dialog then stays open. Otherwise the chosen
// settings are taken and the outcome worked out; a missing emulator image is warned about but does not
// keep the dialog open. Missing is whatever CanOpenForReading of common/FileProbe.h refuses: a
// directory or a FIFO as well.
// An output path that is a folder, or one of the files a build reads (the emulator image, the splash, the main
// database) or one of the program's own files in programDir (tarvelw.ini, .cdb, .mdb, .ord, .win,
// .lock, readme.txt) or a scan cache file of scanCacheDir is warned about and goes back to the
// opening's, and the dialog stays open; so does a splash file of the wrong length, whose option goes
// off. With OkRefusal::StoresTheRest, closes says whether nothing was refused.
// Nothing of the caller's changes: it stores the confirmation's settings.
OptionsConfirmation ConfirmOptions(const OptionsRequest& request);

// The files that the output path must not name: the build's inputs and the program's own files.
std::vector<std::string> FilesTheOutputMustNotBe(const Settings& settings, const std::string& programDir);

// True when romfile is the same file as one of inputs (or would be, once written).
bool OutputIsAnInput(const Settings& settings, const std::vector<std::string>& inputs);

// True when path, where a splash file is to be written, names another file that the program reads or
// keeps: the emulator image, the main database, one of its own files in programDir, a path in its
// undo history or a file of the scan cache in scanCacheDir. The splash would destroy it.
bool SplashTargetIsAnotherFile(const Settings& settings, const std::string& programDir, const std::string& scanCacheDir,
                               const std::string& path);

// True when romfile is a ROM of the ROM folder, or a file there that the next scan would take for
// one (a ".nes", ".zip" or ".7z"): writing the menu ROM there would destroy a ROM, or scan itself.
bool OutputIsARomOfTheFolder(const Settings& settings);

// "OK" once ConfirmOptions let the dialog close, for the settings of tarvelw.cfg: chosen is stored,
// and outcome grows to a refill for a changed setting (the totals follow the cartridge size) and to a
// rescan for one that changes what the scan derives.
OptionsOutcome ConfirmConfig(ConfigValues& config, const ConfigValues& chosen, OptionsOutcome outcome);

// "Cancel": the paths go back to those of the opening; the outcome is OptionsOutcome::Nothing, or
// OptionsOutcome::Reload once the custom database was cleared.
OptionsOutcome CancelOptions(Settings& settings, const SettingsPaths& opened, bool customCleared);

}  // namespace tarvelin
