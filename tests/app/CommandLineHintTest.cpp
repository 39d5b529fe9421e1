// The command line's hint under each of the program's messages: where it happened, from the settings'
// paths, and what to run next.
#include "app/Messages.h"

#include <gtest/gtest.h>

#include <cerrno>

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
        Message message;
        std::vector<std::string> parts;  // each somewhere in the hint
    };
    const std::vector<Case> cases = {
        {MessageId::KestrixNotFound, {"/r/kestrix.gba", "tarvelin set kestrix PATH"}},
        {MessageId::NoKestrix, {"/r/kestrix.gba", "tarvelin set kestrix PATH"}},
        {MessageId::UnableToReadPath, {"/r/roms/", "tarvelin set rompath DIR"}},
        {MessageId::UnableToOpenOutput, {"/r/no-such-dir/menu.gba", "tarvelin set romfile PATH"}},
        {MessageId::UnableToWriteOutput, {"/r/no-such-dir/menu.gba", "tarvelin set romfile PATH"}},
        {MessageId::UnableToSaveCustom, {"/home/tarvelw.cdb"}},
        {MessageId::UnableToSaveIni, {"/home/tarvelw.ini"}},
        {MessageId::UnableToSaveOrder, {"/home/tarvelw.ord", "check that the folder can be written"}},
        {MessageId::NoMainDatabase, {"/r/tarvelw.mdb", "lookupname and usevars", "tarvelin set varsfile PATH"}},
        {MessageId::NoSplash, {"/r/splash.raw", "tarvelin splash import IMAGE", "tarvelin set splashfile PATH"}},
        {MessageId::OutputIsInput, {"tarvelin set romfile PATH"}},
        {SplashLengthWarning(500), {"/r/splash.raw", "tarvelin splash import IMAGE"}},
        {RomChangedMessage("Alpha.nes"), {"run the command again"}},
        {MessageId::RomBuilt, {"/r/no-such-dir/menu.gba"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(MessageText(c.message));
        const std::string hint = CommandLineHint(c.message, settings, "/home/");
        for (const std::string& part : c.parts) EXPECT_NE(hint.find(part), std::string::npos) << hint;
        // A hint is no second message.
        for (const char* caption : {"Error!", "Warning!", "Rom Built"}) EXPECT_NE(hint.rfind(caption, 0), 0u) << hint;
    }
    // Known by its id, not its text: the build's refusal shares the options' text and hint, and a
    // message without a hint has none.
    EXPECT_EQ(CommandLineHint(MessageId::OutputIsInputRefused, settings, "/home/"),
              CommandLineHint(MessageId::OutputIsInput, settings, "/home/"));
    EXPECT_EQ(MessageText(MessageId::OutputIsInputRefused), MessageText(MessageId::OutputIsInput));
    EXPECT_EQ(CommandLineHint(MessageId::SplitBuilt, settings, "/home/"), "");
    EXPECT_EQ(CommandLineHint(MessageId::CustomDatabaseFull, settings, "/home/"), "");
}

TEST(CommandLineHint, ASaveOnAFullDiskSaysThatTheDiskIsFull) {
    struct Case {
        MessageId id;
        const char* file;
    };
    const Case cases[] = {
        {MessageId::UnableToSaveCustom, "tarvelw.cdb"},
        {MessageId::UnableToSaveIni, "tarvelw.ini"},
        {MessageId::UnableToSaveConfig, "tarvelw.cfg"},
        {MessageId::UnableToSaveOrder, "tarvelw.ord"},
    };
    const Settings settings;
    for (const Case& c : cases) {
#ifdef EDQUOT
        for (const int full : {ENOSPC, EDQUOT}) {
#else
        for (const int full : {ENOSPC}) {  // Windows has no disk quota error of its own
#endif
            const Message message = SaveFailedMessage(c.id, full);
            EXPECT_EQ(MessageText(message), MessageText(c.id));
            EXPECT_EQ(CommandLineHint(message, settings, "/home/"),
                      std::string("could not write /home/") + c.file +
                          ": the disk is full; make room there, then try again");
            EXPECT_EQ(WindowDetail(message, settings), "The Disk Is Full");
        }
        for (const int other : {0, EACCES, EROFS, EFBIG}) {
            const std::string hint = CommandLineHint(SaveFailedMessage(c.id, other), settings, "/home/");
            EXPECT_TRUE(hint.starts_with(std::string("could not write /home/") + c.file +
                                         "; check that the folder can be written"))
                << hint;
            EXPECT_EQ(WindowDetail(SaveFailedMessage(c.id, other), settings), "");
        }
    }
}

TEST(CommandLineHint, ATrialBuildNamesItsTemporaryFileNotTheRomfile) {
    Settings settings;
    settings.romfile = "/r/KestrixMenu.gba";
    const std::string file = "/tmp/tarvelin-try-abc123/KestrixMenu.gba";
    struct Case {
        Message message;
        std::string text, hint, detail;
    };
    const Case cases[] = {
        {Message(MessageId::UnableToOpenTryFile, {file}), "Unable To Open Output File",
         "could not create " + file +
             "; check that the temporary folder has room and can be written, or set TMPDIR to another folder",
         "The Temporary File: " + file},
        {Message(MessageId::UnableToWriteTryFile, {file}), "Unable To Write Output File",
         "writing " + file + " failed; check the free space there, or set TMPDIR to a folder with room",
         "The Temporary File: " + file},
        {TryFolderNotMadeMessage("/tmp/", "No space left on device"),
         "Unable To Make A Temporary Folder In /tmp/\n(No space left on device)",
         "check that the temporary folder has room and can be written, or set TMPDIR to another folder", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageText(c.message), c.text);
        EXPECT_EQ(MessageCaption(c.message.id), std::string("Error!"));
        EXPECT_EQ(CommandLineHint(c.message, settings, "/home/"), c.hint);
        EXPECT_EQ(WindowDetail(c.message, settings), c.detail);
    }
}

TEST(CommandLineHint, DoneTellsHowBigTheMenuRomIs) {
    testing::TempDir dir;
    testing::WriteBytes(dir.File("menu.gba"), testing::Bytes(1234, 'x'));
    Settings settings;
    settings.romfile = dir.File("menu.gba");
    EXPECT_EQ(CommandLineHint(MessageId::RomBuilt, settings, "/home/"),
              "the menu ROM is " + dir.File("menu.gba") + " (1234 bytes)");
}

}  // namespace
}  // namespace tarvelin
