// The per-ROM commands: how a SELECTOR names a ROM (or several), `tarvelin rom`, and the edits,
// checked by the custom database file they leave, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "cli/CliRun.h"
#include "cli/RomFolder.h"
#include "common/DirectoryLock.h"

namespace tarvelin::testing {
namespace {

// Each case starts from the same folder, runs its commands one after another and then compares the
// whole of tarvelw.cdb, so a record that should have gone, a changed order or a stray line fails
// as surely as a wrong value. A record holds the key, title, flags, follow value and exclusion,
// parted by bars.
TEST(CliRomEdits, LeaveTheCustomDatabaseAsTheInfoPanelWould) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> commands;
        std::vector<std::string> records;  // with "A", "B" and "G" for the three CRC keys
    };
    // Gamma's record stays first and a ROM edited for the first time is added after it. Alpha's
    // scanned flags are 69, that is 64 + 4 + 1: the flags command keeps only the boxes 1, 2, 4 and
    // 32, so 69 becomes 5, and -pal leaves 1. A record that ends up equal to the scanned values is
    // dropped: Gamma goes from "My Gamma" with flags 2 to "Gamma" with 2, then to "Gamma" with 0,
    // and no record is left.
    const std::vector<Case> cases = {
        {"a title with blanks and brackets is kept as it stands",
         {{"rename", "2", " [Beta]  (U) "}},
         {"G|My Gamma|2|0|0", "B| [Beta]  (U) |0|0|0"}},
        {"flags become the four boxes: the database's bit 64 goes",
         {{"flags", "1", "+ppu", "-pal"}},
         {"G|My Gamma|2|0|0", "A|Alpha Quest|1|7|0"}},
        {"flags by number, on a ROM named by its file name",
         {{"flags", "Beta (E).nes", "+2", "+32"}},
         {"G|My Gamma|2|0|0", "B|Beta|34|0|0"}},
        {"the last change of a flag wins",
         {{"flags", "2", "+pal", "-pal", "+nocpu"}},
         {"G|My Gamma|2|0|0", "B|Beta|2|0|0"}},
        {"an existing record is updated in place", {{"flags", "3", "-nocpu", "+memory"}}, {"G|My Gamma|32|0|0"}},
        {"the follow value", {{"follow", "2", "12"}}, {"G|My Gamma|2|0|0", "B|Beta|0|12|0"}},
        {"exclusion", {{"exclude", "2"}}, {"G|My Gamma|2|0|0", "B|Beta|0|0|1"}},
        {"excluded and included again: no record repeats the scanned values",
         {{"exclude", "2"}, {"include", "2"}},
         {"G|My Gamma|2|0|0"}},
        {"renamed back to the scanned title", {{"rename", "3", "Gamma"}, {"flags", "3", "-nocpu"}}, {}},
        {"edits add up over commands",
         {{"rename", "2", "B"}, {"follow", "2", "5"}, {"flags", "2", "+pal"}},
         {"G|My Gamma|2|0|0", "B|B|4|5|0"}},
        {"reset drops the record", {{"reset", "3"}}, {}},
        {"reset of a ROM without a record changes nothing", {{"reset", "1"}}, {"G|My Gamma|2|0|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The edits are stored in the folder, so each case needs a new one; a shared folder would
        // carry the records of one case into the next.
        RomFolder folder;
        for (const auto& command : c.commands) {
            const RunResult result = folder.Run(command);
            EXPECT_EQ(result.status, 0) << command[0] << ": " << result.err;
            // A change that works is silent on standard error, so an unexpected warning fails the
            // case even when the status is 0.
            EXPECT_EQ(result.err, "");
        }
        std::vector<std::string> records;
        for (std::string record : c.records) {
            // The CRC keys are worked out from the images when the folder is built, so the table
            // has a letter in their place: "B|Beta|34|0|0" becomes Beta's key followed by
            // "|Beta|34|0|0". A first letter other than A or B counts as Gamma.
            const std::string key = record.substr(0, 1) == "A"   ? folder.a
                                    : record.substr(0, 1) == "B" ? folder.b
                                                                 : folder.g;
            records.push_back(key + record.substr(1));
        }
        EXPECT_EQ(folder.Text("tarvelw.cdb"), CustomDatabaseText(records));
        // These edits belong to the custom database alone; one that saved the settings as well
        // would leave a tarvelw.ini here.
        EXPECT_FALSE(folder.Exists("tarvelw.ini"));
    }
}

// One command changes several ROMs, prints a line for each ROM that really changed and then their
// count. A ROM that already has the wanted value is neither listed nor counted, and it gets no
// record.
TEST(CliRomEdits, SeveralRomsChangeWithOneSave) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::vector<std::string> records;  // with "A", "B" and "G" for the three CRC keys
    };
    // ROMs picked in two ways count once: "2" and "Beta*" both name Beta, and one ROM is changed.
    // Excluding Alpha keeps its flags at 69, whereas +memory through the flags command drops 64
    // first and gives 5 + 32 = 37. Clearing Gamma's flag 2 leaves a record with flags 0, because
    // the title "My Gamma" still differs from the scanned one. The "--" marks where the changes
    // begin, which lets two list numbers stand before +ppu.
    const std::vector<Case> cases = {
        {{"exclude", "1", "3"},
         "excluded  1  Alpha (U).nes\nexcluded  3  Gamma.nes\n2 ROMs changed\n",
         {"G|My Gamma|2|0|1", "A|Alpha Quest|69|7|1"}},
        {{"exclude", "--mark", "unk"},
         "excluded  2  Beta (E).nes\nexcluded  3  Gamma.nes\n2 ROMs changed\n",
         {"G|My Gamma|2|0|1", "B|Beta|0|0|1"}},
        {{"exclude", "--match", "*(?)*"},
         "excluded  1  Alpha (U).nes\nexcluded  2  Beta (E).nes\n2 ROMs changed\n",
         {"G|My Gamma|2|0|0", "A|Alpha Quest|69|7|1", "B|Beta|0|0|1"}},
        {{"exclude", "2", "--match", "Beta*"},
         "excluded  2  Beta (E).nes\n1 ROM changed\n",
         {"G|My Gamma|2|0|0", "B|Beta|0|0|1"}},
        {{"include", "--all"}, "nothing changed\n", {"G|My Gamma|2|0|0"}},
        {{"reset", "--all"}, "reset  3  Gamma.nes\n1 ROM changed\n", {}},
        {{"reset", "1", "2"}, "nothing changed\n", {"G|My Gamma|2|0|0"}},
        {{"flags", "--mark", "unk", "+pal"},
         "flags set  2  Beta (E).nes\nflags set  3  Gamma.nes\n2 ROMs changed\n",
         {"G|My Gamma|6|0|0", "B|Beta|4|0|0"}},
        {{"flags", "1", "2", "--", "+ppu"},
         "flags set  1  Alpha (U).nes\nflags set  2  Beta (E).nes\n2 ROMs changed\n",
         {"G|My Gamma|2|0|0", "A|Alpha Quest|5|7|0", "B|Beta|1|0|0"}},
        {{"flags", "--match=Gamma*", "-nocpu"}, "flags set  3  Gamma.nes\n1 ROM changed\n", {"G|My Gamma|0|0|0"}},
        {{"flags", "--mark", "unk", "--", "-nocpu"}, "flags set  3  Gamma.nes\n1 ROM changed\n", {"G|My Gamma|0|0|0"}},
        {{"flags", "--all", "--", "+memory"},
         "flags set  1  Alpha (U).nes\nflags set  2  Beta (E).nes\nflags set  3  Gamma.nes\n3 ROMs changed\n",
         {"G|My Gamma|34|0|0", "A|Alpha Quest|37|7|0", "B|Beta|32|0|0"}},
    };
    for (const Case& c : cases) {
        // The second argument exists in each of these cases, since a command here has at least one
        // selector or option after its name.
        SCOPED_TRACE(c.args[1]);
        RomFolder folder;
        const RunResult result = folder.Run(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        // Standard output is compared whole, so the order of the lines is checked too: the ROMs
        // come in list order, with the count last.
        EXPECT_EQ(result.out, c.out);
        std::vector<std::string> records;
        for (const std::string& record : c.records)
            records.push_back((record[0] == 'A'   ? folder.a
                               : record[0] == 'B' ? folder.b
                                                  : folder.g) +
                              record.substr(1));
        EXPECT_EQ(folder.Text("tarvelw.cdb"), CustomDatabaseText(records));
    }
}

// A command is taken as a whole: one selector that fits no ROM refuses it, and the ROMs named
// correctly beside it stay as they were. In "exclude 1 9" the 1 is good and Alpha is still not
// excluded.
TEST(CliRomEdits, ASelectorThatNamesNoRomChangesNothing) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // a part of standard error
    };
    // Status 1 stands for a well-formed command whose selector finds nothing in this folder,
    // status 2 for a command that is wrong whatever the folder holds. Without "--" only the first
    // plain argument of flags is a selector, so in "flags 1 2 +ppu" the 2 is read as a change and
    // refused.
    const std::vector<Case> cases = {
        {{"exclude", "1", "9"}, 1, "there is no line 9 in the list (it has 3 lines)"},
        {{"exclude", "--mark", "bad"}, 1, "no ROM has the mark bad"},
        {{"include", "--match", "*(J)*"}, 1, "no ROM's file name matches \"*(J)*\""},
        {{"reset", "3", "--mark", "ovr,bad"}, 1, "no ROM has the mark ovr,bad"},
        {{"flags", "--mark", "ex", "+ppu"}, 1, "no ROM has the mark ex"},
        {{"exclude"}, 2, "name the ROMs: a SELECTOR, --mark MARKS, --match GLOB or --all"},
        {{"exclude", "--mark", "unk,bogus"},
         2,
         "\"bogus\" is not a mark; use bad, inc, unk, ex, ovr, small, notines, dup or patch\n"},
        {{"flags", "1", "2", "+ppu"}, 2, "\"2\" is not a change"},
        {{"flags", "+pal", "2"}, 2, "flags: the ROMs come before the changes, e.g. tarvelin flags 2 +pal\n"},
        {{"flags", "+pal", "-ppu", "2"}, 2, "the ROMs come before the changes, e.g. tarvelin flags 2 +pal -ppu\n"},
        {{"flags", "--all"}, 2, "give a ROM and at least one change"},
        {{"flags", "--mark"}, 2, "--mark needs a value"},
    };
    for (const Case& c : cases) {
        // The last argument names the case, since "exclude" alone has no second one to show.
        SCOPED_TRACE(c.args.back());
        RomFolder folder;
        const RunResult result = RunChangingNothing(folder, c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST(CliRomEdits, FlagsHelpHasOneUsageLine) {
    const RunResult help = RomFolder().Run({"flags", "--help"});
    EXPECT_EQ(help.status, 0);
    const std::string usage = "Usage: tarvelin flags [SELECTOR...] [OPTIONS] [--] CHANGE...\n";
    EXPECT_NE(help.out.find(usage), std::string::npos) << help.out;
    // The first and the last place of "Usage:" are the same only when the word occurs once; that
    // it occurs at all is known from the check of the usage line above.
    EXPECT_EQ(help.out.find("Usage:"), help.out.rfind("Usage:")) << help.out;
    EXPECT_NE(help.out.find("OPTIONS: --mark MARKS, --match GLOB, --all"), std::string::npos);
    std::istringstream lines(help.out);
    // The line break is not part of the string that getline gives, so 80 counts the visible bytes
    // of a terminal line.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// A menu title holds at most 31 bytes. The title that the command prints, the one in the file and
// the one a later command reads back must be the same string, cut or not.
TEST(CliRomEdits, TheTitleShownIsTheTitleStored) {
    const std::string latin30 = "abcdefghijklmnopqrstuvwxyz0123";  // 30 bytes
    struct Case {
        const char* name;
        std::string title, stored;
        bool warned;
    };
    // The cut falls on a character's edge. Thirty letters and a two-byte character make 32 bytes;
    // cutting at 31 would leave half of it, so the title ends at 30. With 29 letters the same
    // character ends at byte 31 and stays. A three-byte character and 30 letters make 33, cut to 3
    // + 28. The bar parts the fields of a record, so it is replaced, and that alone gives no
    // warning.
    const std::vector<Case> cases = {
        {"a | becomes a blank", "A|B|C", "A B C", false},
        {"a long title keeps its first 31 bytes", "An Alpha title that is far too long",
         "An Alpha title that is far too ", true},
        {"never half of a character at the cut", latin30 + "\xC3\xA9", latin30, true},
        {"a character that ends at byte 31 stays", latin30.substr(1) + "\xC3\xA9", latin30.substr(1) + "\xC3\xA9",
         false},
        {"three-byte characters", "\xE2\x82\xAC" + latin30, "\xE2\x82\xAC" + latin30.substr(0, 28), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RomFolder folder;
        const RunResult result = folder.Run({"rename", "1", c.title});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err,
                  c.warned ? "tarvelin: rename: the title was cut to 31 bytes: \"" + c.stored + "\"\n" : "");
        EXPECT_NE(result.out.find("Name:                  " + c.stored + "\n"), std::string::npos) << result.out;
        // A new title leaves the other values as scanned: the flags stay 69, bit 64 included,
        // since only the flags command reduces them to the four boxes.
        EXPECT_EQ(folder.Text("tarvelw.cdb"),
                  CustomDatabaseText({folder.g + "|My Gamma|2|0|0", folder.a + "|" + c.stored + "|69|7|0"}));
        // A second run loads the saved record from the file, so this checks the reading of the
        // multi-byte titles as well as their writing.
        const nlohmann::json rom = nlohmann::json::parse(folder.Run({"rom", folder.a, "--json"}).out);
        EXPECT_EQ(rom["current"]["title"], c.stored);
    }
}

// The steps build on one another in one folder: Beta is excluded, excluding it again finds nothing
// to do, and the dry run names a change without storing it. The list at the end still shows the
// [ex] mark, which it would not if the dry run had saved.
TEST(CliRomEdits, ExcludeSaysWhatChanged) {
    RomFolder folder;
    const RunResult excluded = folder.Run({"exclude", "Beta (E).nes"});
    EXPECT_EQ(excluded.status, 0);
    EXPECT_EQ(excluded.out, "excluded  2  Beta (E).nes\n1 ROM changed\n");
    EXPECT_EQ(folder.Run({"exclude", "2"}).out, "nothing changed\n");
    EXPECT_EQ(folder.Run({"include", "2", "--dry-run"}).out,
              "would be included  2  Beta (E).nes\n1 ROM would change\n");
    // The next scan applies the record: the ROM is marked in the list and counts no more.
    EXPECT_EQ(folder.Run({"list"}).out,
              "Alpha (U).nes\n[unk] [ex] Beta (E).nes\n[unk] Gamma.nes\nTotal Roms: 2\nTotal Size: 0.25 mbit\n");
}

TEST(CliRomEdits, FailsWhenTheCustomDatabaseCannotBeSaved) {
    RomFolder folder;
    // The fixture has written a file of this name, and a directory cannot be made in its place
    // until it is gone. A directory stops the save for root too, for whom missing write permission
    // would be no obstacle.
    std::filesystem::remove(folder.File("tarvelw.cdb"));
    std::filesystem::create_directory(folder.File("tarvelw.cdb"));
    const RunResult result = folder.Run({"rename", "1", "X"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Error! Unable To Save Custom INI\n  could not write " + folder.File("tarvelw.cdb") +
                              "; check that the folder can be written\n");
    // The ROM's values are not shown after a failed save, so a script cannot take the output for a
    // change that was stored.
    EXPECT_EQ(result.out, "");
}

// A record is one line of the custom database, so a title with a line break would split it in two.
// The command is refused as wrongly given, with status 2, before anything is written.
TEST(CliRomEdits, RefuseATitleWithALineBreak) {
    RomFolder folder;
    const RunResult result = folder.Run({"rename", "1", "Two\nLines"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(folder.Text("tarvelw.cdb"), CustomDatabaseText({folder.g + "|My Gamma|2|0|0"}));
}

// An empty title would be a blank line in the menu, and is most often an empty variable: refused,
// with the way back to the scanned title; the custom database stays as it was.
TEST(CliRomEdits, RefuseAnEmptyTitle) {
    RomFolder folder;
    const std::string before = folder.Text("tarvelw.cdb");
    // ROM 1 has no record and ROM 3 has one, so the refusal is checked both where a record would
    // be added and where one would be changed. The hint repeats the selector as it was typed.
    for (const char* selector : {"1", "3"}) {
        SCOPED_TRACE(selector);
        const RunResult result = folder.Run({"rename", selector, ""});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, std::string("tarvelin: rename: a menu title cannot be empty; to give the ROM back its "
                                          "scanned title and values: tarvelin reset ") +
                                  selector + "\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(folder.Text("tarvelw.cdb"), before);
    }
}

TEST(CliRomEdits, ClearCustomDeletesTheFile) {
    RomFolder folder;
    const RunResult result = folder.Run({"clear-custom"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Cleared " + folder.File("tarvelw.cdb") + "\n");
    EXPECT_FALSE(folder.Exists("tarvelw.cdb"));
    EXPECT_NE(folder.Run({"list", "--menu"}).out.find("Gamma\n"), std::string::npos);
}

TEST(CliRom, ShowsTheInfoPanelsValues) {
    RomFolder folder;
    // The boxes are the bits of Alpha's flags: 69 holds 1 and 4, so the PPU hack and PAL timing
    // are on, and 2 and 32 are off; the remaining 64 has no line here. The name is the full name
    // without its "(U)". The size follows from 16400 bytes, a 16-byte iNES header and 16384 bytes
    // of program.
    const std::string expected =
        "File:                  Alpha (U).nes\n"
        "CRC:                   " +
        folder.a +
        "\n"
        "Name:                  Alpha Quest\n"
        "Full name:             Alpha Quest (U)\n"
        "Comment:               x)\n"
        "Country:               USA\n"
        "Size:                  16KB\n"
        "Mapper:                0\n"
        "Status:\n"
        "Exclude Rom:           off\n"
        "Enable PPU Hack (1):   on\n"
        "Disable CPU Hack (2):  off\n"
        "Enable PAL Timing (4): on\n"
        "Follow Memory (32):    off\n"
        "Sprite Value:          7\n"
        "Custom settings:       no\n";
    std::string upper = folder.a;
    // The cast to unsigned char is needed because toupper is undefined for a negative value other
    // than EOF, which a plain char can hold.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Five ways to name one ROM must give the same text: its list number, the number with a
    // leading zero, its file name, and its key in small and in capital letters.
    for (const std::string& selector :
         {std::string("1"), std::string("01"), std::string("Alpha (U).nes"), folder.a, upper}) {
        SCOPED_TRACE(selector);
        const RunResult result = folder.Run({"rom", selector});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, expected);
    }
    // The JSON form holds the three copies: the database's flags as scanned, the panel's after an edit.
    ASSERT_EQ(folder.Run({"flags", "1", "-ppu"}).status, 0);
    // The flags command has just taken 69 to the boxes' 5 and then to 4. The defaults keep 69,
    // which is what a reset needs to go back to, while the follow value 7 is not touched by the
    // change.
    const RunResult json = folder.Run({"rom", "1", "--json"});
    ASSERT_EQ(json.status, 0);
    const nlohmann::json entry = nlohmann::json::parse(json.out);
    EXPECT_EQ(entry["fileName"], "Alpha (U).nes");
    EXPECT_EQ(entry["crc"], folder.a);
    EXPECT_EQ(entry["defaults"]["flags"], 69);
    EXPECT_EQ(entry["committed"]["flags"], 4);
    EXPECT_EQ(entry["current"]["flags"], 4);
    EXPECT_EQ(entry["current"]["follow"], 7);

    // With the box of value 32 on, the follow value is shown as a memory value instead of a sprite
    // value; for Gamma it is 0.
    const RunResult memory = folder.Run({"flags", "3", "+memory"});
    EXPECT_NE(memory.out.find("Memory Value:          0\n"), std::string::npos) << memory.out;
}

TEST(CliRom, SelectorsThatNameNoSingleRom) {
    RomFolder folder;
    // The zip holds the very bytes of Alpha, so the list grows to 4 lines and two ROMs have one
    // CRC key.
    WriteZippedRom(folder.File("Alpha copy.zip"), "Alpha copy.nes", folder.alpha);
    struct Case {
        const char* selector;
        std::string err;
    };
    // List numbers run from 1 to 4 here, so 0 and 5 are the nearest wrong ones. A file name must
    // match in letter case and with its extension. Eight hexadecimal digits are taken for a key,
    // which is why the last message speaks of a key and not of a file name.
    const std::vector<Case> cases = {
        {"0", "tarvelin: rom: there is no line 0 in the list (it has 4 lines)\n"},
        {"5", "tarvelin: rom: there is no line 5 in the list (it has 4 lines)\n"},
        {"alpha (u).nes", "tarvelin: rom: no ROM has the file name \"alpha (u).nes\"\n"},
        {"Alpha (U)", "tarvelin: rom: no ROM has the file name \"Alpha (U)\"\n"},
        {"0badf00d", "tarvelin: rom: no ROM has the CRC key \"0badf00d\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        const RunResult result = folder.Run({"rom", c.selector});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
    // A plain and a zipped copy of one image share their CRC key: the key names neither.
    const RunResult shared = folder.Run({"exclude", folder.a});
    EXPECT_EQ(shared.status, 1);
    // Searching backwards from position 0 can match only there, so this checks how the message
    // starts; the two file names follow further on in it.
    EXPECT_EQ(shared.err.rfind("tarvelin: exclude: the CRC key " + folder.a + " belongs to 2 ROMs", 0), 0u)
        << shared.err;
    EXPECT_NE(shared.err.find("  Alpha (U).nes\n"), std::string::npos);
    EXPECT_NE(shared.err.find("  Alpha copy.zip\n"), std::string::npos);
    EXPECT_EQ(folder.Text("tarvelw.cdb"), CustomDatabaseText({folder.g + "|My Gamma|2|0|0"}));
    // The file name still tells the two copies apart, so the ROM that its key could not name can
    // be excluded this way.
    EXPECT_EQ(folder.Run({"exclude", "Alpha copy.zip"}).status, 0);
}

TEST(CliRomEdits, AFullCustomDatabaseRefusesANewRecord) {
    CliFolder folder;
    folder.Write("Alpha.nes", InesImage(64, 1));
    std::vector<std::string> records;
    // The file gets 16384 records with the keys 10000000 to 10003fff, each of them different.
    // Alpha has no record, so its new title would need one more, and the refusal must leave the
    // file byte for byte as it was.
    for (int i = 0; i < 16384; ++i) {
        // Eight hexadecimal digits and the closing zero byte fill the nine characters exactly.
        char key[9];
        std::snprintf(key, sizeof key, "%08x", 0x10000000 + i);
        records.push_back(std::string(key) + "|Other|0|0|0");
    }
    const std::string full = CustomDatabaseText(records);
    folder.WriteText("tarvelw.cdb", full);
    const RunResult result = folder.Run({"rename", "1", "Mine"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Error! Custom Database Is Full The Rom's Settings Were Not Kept\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(folder.Text("tarvelw.cdb"), full);
}

// Seven renames run at once, each of which reads the custom database and saves it again. If two of
// them overlapped, the later save would drop the other's title, so all seven titles must be in the
// file at the end.
TEST(CliConcurrency, CommandsAtTheSameTimeKeepEveryChange) {
    CliFolder folder;
    constexpr int kRoms = 7;
    // A different second argument for each ROM keeps the images, and so the CRC keys, apart; equal
    // images would share one key and one record.
    for (int i = 0; i < kRoms; ++i)
        folder.Write("Rom" + std::to_string(i) + ".nes", InesImage(64, static_cast<uint8_t>(i + 1)));
    std::vector<std::thread> commands;
    // The results are made before the threads start: each thread then writes its own element, and
    // the vector does not grow while others use it.
    std::vector<RunResult> results(kRoms);
    // The loop's counter is captured by value, since it moves on while the threads run; the folder
    // and the results are captured by reference and outlive them, as the threads are joined below.
    for (int i = 0; i < kRoms; ++i)
        commands.emplace_back([&, i] {
            results[i] = folder.Run({"rename", "Rom" + std::to_string(i) + ".nes", "Mine " + std::to_string(i)});
        });
    for (auto& command : commands) command.join();
    for (const RunResult& result : results) EXPECT_EQ(result.status, 0) << result.err;
    const std::string cdb = folder.Text("tarvelw.cdb");
    // The bars on both sides make the whole title field match, not just a part of a longer title.
    for (int i = 0; i < kRoms; ++i) EXPECT_NE(cdb.find("|Mine " + std::to_string(i) + "|"), std::string::npos) << cdb;
}

TEST(CliConcurrency, AChangeIsRefusedWhileTheWindowHasTheDirectoryOpen) {
    CliFolder folder;
    folder.Write("Alpha.nes", InesImage(64, 1));
    const std::string custom = CustomDatabaseText({});
    folder.WriteText("tarvelw.cdb", custom);
    DirectoryLock window;
    // The test itself plays the window and holds the lock until the end of the scope. Without it
    // the rename would succeed, so a failed lock ends the test here.
    ASSERT_EQ(window.Acquire(folder.Home(), "window", std::chrono::milliseconds(0)), DirectoryLock::Status::Acquired);
    const RunResult rename = folder.Run({"rename", "1", "Mine"});
    EXPECT_EQ(rename.status, 1);
    EXPECT_EQ(rename.err, "tarvelin: rename: the Tarvelin window has " + folder.Home() +
                              " open; close it, then run the command again\n");
    EXPECT_EQ(folder.Text("tarvelw.cdb"), custom);
    // Looking changes nothing, and needs no lock.
    EXPECT_EQ(folder.Run({"list"}).status, 0);
}

// Without the lock, two commands at once would each save over the other's change.
TEST(CliConcurrency, AChangeIsRefusedWhenTheLockFileCannotBeUsed) {
    struct Case {
        const char* name;
        std::function<void(CliFolder&)> arrange;
        std::string problem;
    };
    // The link points to a file that exists and has text in it: the command must neither lock
    // through the link nor change the file behind it, which the last check of notes.txt shows.
    const Case cases[] = {
        {"a directory", [](CliFolder& f) { std::filesystem::create_directory(f.Home() + "tarvelw.lock"); },
         " is a directory"},
        {"a symbolic link",
         [](CliFolder& f) { std::filesystem::create_symlink(f.Home() + "notes.txt", f.Home() + "tarvelw.lock"); },
         " is a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder folder;
        folder.Write("Alpha.nes", InesImage(64, 1));
        folder.WriteText("notes.txt", "my notes\n");
        const std::string custom = CustomDatabaseText({});
        folder.WriteText("tarvelw.cdb", custom);
        // This comes after the files are written, so that the link has its target, and before the
        // rename, which is the first command to need the lock.
        c.arrange(folder);
        const RunResult rename = folder.Run({"rename", "1", "Mine"});
        EXPECT_EQ(rename.status, 1);
        EXPECT_EQ(rename.err, "tarvelin: rename: cannot lock the program directory: " + folder.Home() + "tarvelw.lock" +
                                  c.problem + "; remove or repair it, then run the command again\n");
        EXPECT_EQ(folder.Text("tarvelw.cdb"), custom);
        EXPECT_EQ(folder.Text("notes.txt"), "my notes\n");
    }
}

}  // namespace
}  // namespace tarvelin::testing
