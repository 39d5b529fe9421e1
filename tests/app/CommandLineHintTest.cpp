// The command line's hint under each of the program's messages: where it happened, from the settings'
// paths, and what to run next.
#include "app/Messages.h"

#include <gtest/gtest.h>

#include "settings/Settings.h"
#include "support/TestFiles.h"

namespace tarvelin {
namespace {

TEST(CommandLineHint, NamesThePathAndTheNextCommand) {
    Settings settings;
    settings.rompath = "/r/roms/";
    settings.kestrix = "/r/kestrix.gba";
    settings.romfile = "/r/no-such-dir/menu.gba";
    settings.varsfile = "/r/tarvelw.mdb";
    settings.splashfile = "/r/splash.raw";
    struct Case {
        std::string text;
        std::vector<std::string> parts;  // each somewhere in the hint
    };
    const std::vector<Case> cases = {
        {kMessageKestrixNotFound.text, {"/r/kestrix.gba", "tarvelin set kestrix PATH"}},
        {kMessageNoKestrix.text, {"/r/kestrix.gba", "tarvelin set kestrix PATH"}},
        {kMessageUnableToReadPath.text, {"/r/roms/", "tarvelin set rompath DIR"}},
        {kMessageUnableToOpenOutput.text, {"/r/no-such-dir/menu.gba", "tarvelin set romfile PATH"}},
        {kMessageUnableToWriteOutput.text, {"/r/no-such-dir/menu.gba", "tarvelin set romfile PATH"}},
        {kMessageUnableToSaveCustom.text, {"/home/tarvelw.cdb"}},
        {kMessageUnableToSaveIni.text, {"/home/tarvelw.ini"}},
        {kMessageNoMainDatabase.text, {"/r/tarvelw.mdb", "lookupname and usevars", "tarvelin set varsfile PATH"}},
        {kMessageNoSplash.text, {"/r/splash.raw", "tarvelin splash import IMAGE", "tarvelin set splashfile PATH"}},
        {kMessageOutputIsInput.text, {"tarvelin set romfile PATH"}},
        {SplashLengthWarning(500), {"/r/splash.raw", "tarvelin splash import IMAGE"}},
        {RomChangedMessage("Alpha.nes"), {"run the command again"}},
        {kMessageRomBuilt.text, {"/r/no-such-dir/menu.gba"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string hint = CommandLineHint(c.text, settings, "/home/");
        for (const std::string& part : c.parts) EXPECT_NE(hint.find(part), std::string::npos) << hint;
        // A hint is no second message.
        for (const char* caption : {"Error!", "Warning!", "Rom Built"}) EXPECT_NE(hint.rfind(caption, 0), 0u) << hint;
    }
    EXPECT_EQ(CommandLineHint("Some Other Text", settings, "/home/"), "");
}

TEST(CommandLineHint, DoneTellsHowBigTheMenuRomIs) {
    testing::TempDir dir;
    testing::WriteBytes(dir.File("menu.gba"), testing::Bytes(1234, 'x'));
    Settings settings;
    settings.romfile = dir.File("menu.gba");
    EXPECT_EQ(CommandLineHint(kMessageRomBuilt.text, settings, "/home/"),
              "the menu ROM is " + dir.File("menu.gba") + " (1234 bytes)");
}

}  // namespace
}  // namespace tarvelin
