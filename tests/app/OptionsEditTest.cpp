// The options' "OK" without the dialog: what it warns of, whether the dialog closes, the outcome, and
// the settings it returns to store, while the settings it is given stay as they were.
#include "app/OptionsEdit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "settings/SettingsTable.h"
#include "splash/Splash.h"
#include "support/TestFiles.h"

namespace tarvelin {
namespace {

using testing::TempDir;

// The options and the paths, a line each, so that a difference shows which.
std::string Lines(const Settings& settings) {
    std::string text;
    for (const OptionSetting& option : kOptionSettings)
        text += std::string(option.key) + "=" + std::to_string(settings.*option.field) + "\n";
    for (const PathSetting& path : kPathSettings) text += std::string(path.key) + "=" + settings.*path.field + "\n";
    return text;
}

// A folder with an emulator image, a main database and a splash file, and settings that name them,
// every option off.
struct OptionsFolder {
    OptionsFolder() {
        testing::WriteText(dir.File("kestrix.gba"), std::string(64, '\0'));
        testing::WriteText(dir.File("tarvelw.mdb"), "");
        testing::WriteText(dir.File("other.mdb"), "");
        testing::WriteText(dir.File("splash.raw"), std::string(kSplashBytes, '\0'));
        for (const OptionSetting& option : kOptionSettings) settings.*option.field = 0;
        settings.rompath = dir.Dir() + "roms/";
        settings.kestrix = dir.File("kestrix.gba");
        settings.romfile = dir.File("menu.gba");
        settings.varsfile = dir.File("tarvelw.mdb");
        settings.splashfile = dir.File("splash.raw");
    }

    TempDir dir;
    Settings settings;
};

using Change = std::function<void(Settings&, const OptionsFolder&)>;

TEST(OptionsEdit, ConfirmReturnsTheChangeAndLeavesTheSettingsGiven) {
    struct Case {
        const char* name;
        const char* missing;  // a file of the folder taken away first, or nullptr
        Change opened;        // from the folder's settings
        Change chosen;        // from the opened ones
        OkRefusal refusal;
        std::vector<Message> warnings;
        bool closes;
        OptionsOutcome outcome;
        Change shown;   // the chosen settings as returned, from the chosen ones
        Change stored;  // the settings to store, from the opened ones
    };
    const Change none = [](Settings&, const OptionsFolder&) {};
    const Change numberAndCleanNames = [](Settings& s, const OptionsFolder&) { s.number = s.cleanlist = 1; };
    const Change otherDatabase = [](Settings& s, const OptionsFolder& f) { s.varsfile = f.dir.File("other.mdb"); };
    const Change lookUps = [](Settings& s, const OptionsFolder&) { s.lookupname = s.usevars = 1; };
    const Change splash = [](Settings& s, const OptionsFolder&) { s.usesplash = 1; };
    const Change outputIsTheImage = [](Settings& s, const OptionsFolder&) {
        s.number = 1;
        s.rompath += "more/";
        s.romfile = s.kestrix;
    };
    const OkRefusal keepsOpen = OkRefusal::KeepsTheDialogOpen;
    const Case cases[] = {
        {"a changed option is taken",
         nullptr,
         none,
         numberAndCleanNames,
         keepsOpen,
         {},
         true,
         OptionsOutcome::Rescan,
         none,
         numberAndCleanNames},
        {"another main database reloads",
         nullptr,
         none,
         otherDatabase,
         keepsOpen,
         {},
         true,
         OptionsOutcome::Reload,
         none,
         otherDatabase},
        {"a missing emulator image is warned of and the dialog closes",
         "kestrix.gba",
         none,
         numberAndCleanNames,
         keepsOpen,
         {MessageId::NoKestrix},
         true,
         OptionsOutcome::Rescan,
         none,
         numberAndCleanNames},
        // The splash, on at the opening, goes off in what is stored; the number chosen is not stored yet.
        {"no splash file: its option goes off at once, the rest waits",
         "splash.raw",
         splash,
         [](Settings& s, const OptionsFolder&) { s.number = 1; },
         keepsOpen,
         {MessageId::NoSplash},
         false,
         OptionsOutcome::Nothing,
         [](Settings& s, const OptionsFolder&) { s.usesplash = 0; },
         [](Settings& s, const OptionsFolder&) { s.usesplash = 0; }},
        // The path goes back in both; the other path chosen stands, as the dialog's choosers take it at once.
        {"an output that is an input goes back",
         nullptr,
         none,
         outputIsTheImage,
         keepsOpen,
         {MessageId::OutputIsInput},
         false,
         OptionsOutcome::Nothing,
         [](Settings& s, const OptionsFolder& f) { s.romfile = f.dir.File("menu.gba"); },
         [](Settings& s, const OptionsFolder&) { s.rompath += "more/"; }},
        {"the command line stores the rest of a refusal",
         "tarvelw.mdb",
         lookUps,
         outputIsTheImage,
         OkRefusal::StoresTheRest,
         {MessageId::OutputIsInput, MessageId::NoMainDatabase},
         false,
         OptionsOutcome::Rescan,
         [](Settings& s, const OptionsFolder& f) {
             s.lookupname = s.usevars = 0;
             s.romfile = f.dir.File("menu.gba");
         },
         [](Settings& s, const OptionsFolder&) {
             s.number = 1;
             s.lookupname = s.usevars = 0;
             s.rompath += "more/";
         }},
        {"an opening's output refused too stores only what went off",
         "splash.raw",
         [](Settings& s, const OptionsFolder&) {
             s.usesplash = 1;
             s.romfile = s.kestrix;
         },
         [](Settings& s, const OptionsFolder&) {
             s.number = 1;
             s.romfile = s.varsfile;
         },
         OkRefusal::StoresTheRest,
         {MessageId::OutputIsInput, MessageId::NoSplash, MessageId::OutputIsInput},
         false,
         OptionsOutcome::Nothing,
         [](Settings& s, const OptionsFolder&) {
             s.usesplash = 0;
             s.romfile = s.kestrix;
         },
         [](Settings& s, const OptionsFolder&) { s.usesplash = 0; }},
    };
    for (const Case& c : cases) {
        OptionsFolder folder;
        if (c.missing) std::filesystem::remove(folder.dir.File(c.missing));
        Settings opened = folder.settings;
        c.opened(opened, folder);
        Settings chosen = opened;
        c.chosen(chosen, folder);
        const OptionsRequest request{.opened = opened,
                                     .chosen = chosen,
                                     .programDir = folder.dir.Dir(),
                                     .scanCacheDir = folder.dir.Dir() + "cache/",
                                     .refusal = c.refusal};

        const OptionsConfirmation result = ConfirmOptions(request);
        // What it was given stays as it was.
        EXPECT_EQ(Lines(request.opened), Lines(opened)) << c.name;
        EXPECT_EQ(Lines(request.chosen), Lines(chosen)) << c.name;
        EXPECT_EQ(result.warnings, c.warnings) << c.name;
        EXPECT_EQ(result.closes, c.closes) << c.name;
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        Settings shown = request.chosen;
        c.shown(shown, folder);
        EXPECT_EQ(Lines(result.chosen), Lines(shown)) << c.name;
        Settings stored = request.opened;
        c.stored(stored, folder);
        EXPECT_EQ(Lines(result.settings), Lines(stored)) << c.name;
    }
}

// No build can write the menu ROM in a folder's place: a folder as the output path goes back, as an
// input does, with its own warning.
TEST(OptionsEdit, AnOutputThatIsAFolderGoesBack) {
    for (const OkRefusal refusal : {OkRefusal::KeepsTheDialogOpen, OkRefusal::StoresTheRest}) {
        OptionsFolder folder;
        std::filesystem::create_directory(folder.dir.File("card"));
        Settings chosen = folder.settings;
        chosen.number = 1;
        for (const std::string& path : {folder.dir.File("card"), folder.dir.Dir() + "card/"}) {
            chosen.romfile = path;
            const OptionsConfirmation result = ConfirmOptions({.opened = folder.settings,
                                                               .chosen = chosen,
                                                               .programDir = folder.dir.Dir(),
                                                               .scanCacheDir = folder.dir.Dir() + "cache/",
                                                               .refusal = refusal});
            EXPECT_EQ(result.warnings, std::vector<Message>{MessageId::OutputIsFolder}) << path;
            EXPECT_FALSE(result.closes) << path;
            EXPECT_EQ(result.chosen.romfile, folder.settings.romfile) << path;
            EXPECT_EQ(result.settings.romfile, folder.settings.romfile) << path;
            // Stored all the same where the refusal stores the rest.
            EXPECT_EQ(result.settings.number, refusal == OkRefusal::StoresTheRest ? 1 : 0) << path;
        }
    }
}

}  // namespace
}  // namespace tarvelin
