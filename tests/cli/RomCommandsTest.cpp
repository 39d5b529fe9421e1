// The per-ROM commands: how a SELECTOR names a ROM, `tarvelin rom`, and the edits, checked by the
// custom database file they leave, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "cli/CliRun.h"
#include "common/DirectoryLock.h"

namespace tarvelin::testing {
namespace {

// Three ROMs in list order: Alpha Quest (in the main database, with flag bits beyond the four boxes),
// Beta (unknown) and My Gamma (renamed in the custom database).
struct RomFolder : CliFolder {
    const Bytes alpha = InesImage(16400, 1);
    const Bytes beta = InesImage(16400, 2);
    const Bytes gamma = InesImage(16400, 3);
    const std::string a = KeyOf(alpha), b = KeyOf(beta), g = KeyOf(gamma);

    RomFolder() {
        WriteText("kestrix.gba", "KTRX");
        Write("Alpha (U).nes", alpha);
        Write("Beta (E).nes", beta);
        Write("Gamma.nes", gamma);
        WriteText("tarvelw.mdb", MainDatabaseText({a + "|Alpha Quest (U)|69|7 (x)"}));
        WriteText("tarvelw.cdb", CustomDatabaseText({g + "|My Gamma|2|0|0"}));
    }
};

TEST(CliRomEdits, LeaveTheCustomDatabaseAsTheInfoPanelWould) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> commands;
        std::vector<std::string> records;  // with "A", "B" and "G" for the three CRC keys
    };
    const std::vector<Case> cases = {
        {"a long title keeps its first 31 characters",
         {{"rename", "1", "An Alpha title that is far too long"}},
         {"G|My Gamma|2|0|0", "A|An Alpha title that is far too |69|7|0"}},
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
        RomFolder folder;
        for (const auto& command : c.commands) {
            const RunResult result = folder.Run(command);
            EXPECT_EQ(result.status, 0) << command[0] << ": " << result.err;
            EXPECT_EQ(result.err, "");
        }
        std::vector<std::string> records;
        for (std::string record : c.records) {
            const std::string key = record.substr(0, 1) == "A"   ? folder.a
                                    : record.substr(0, 1) == "B" ? folder.b
                                                                 : folder.g;
            records.push_back(key + record.substr(1));
        }
        EXPECT_EQ(folder.Text("tarvelw.cdb"), CustomDatabaseText(records));
        EXPECT_FALSE(folder.Exists("tarvelw.ini"));
    }
}

TEST(CliRomEdits, ShowTheRomAfterTheChange) {
    RomFolder folder;
    const RunResult excluded = folder.Run({"exclude", "Beta (E).nes"});
    EXPECT_EQ(excluded.status, 0);
    EXPECT_NE(excluded.out.find("Exclude Rom:           on\n"), std::string::npos) << excluded.out;
    EXPECT_NE(excluded.out.find("Custom settings:       yes\n"), std::string::npos);
    // The next scan applies the record: the ROM is marked in the list and counts no more.
    EXPECT_EQ(folder.Run({"list"}).out,
              "Alpha (U).nes\n[unk] [ex] Beta (E).nes\n[unk] Gamma.nes\nTotal Roms: 2\nTotal Size: 0.25 mbit\n");
}

TEST(CliRomEdits, FailsWhenTheCustomDatabaseCannotBeSaved) {
    RomFolder folder;
    std::filesystem::remove(folder.File("tarvelw.cdb"));
    std::filesystem::create_directory(folder.File("tarvelw.cdb"));
    const RunResult result = folder.Run({"rename", "1", "X"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Error! Unable To Save Custom INI\n");
    EXPECT_EQ(result.out, "");
}

TEST(CliRomEdits, RefuseATitleWithALineBreak) {
    RomFolder folder;
    const RunResult result = folder.Run({"rename", "1", "Two\nLines"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(folder.Text("tarvelw.cdb"), CustomDatabaseText({folder.g + "|My Gamma|2|0|0"}));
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
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const std::string& selector :
         {std::string("1"), std::string("01"), std::string("Alpha (U).nes"), folder.a, upper}) {
        SCOPED_TRACE(selector);
        const RunResult result = folder.Run({"rom", selector});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, expected);
    }
    // The JSON form holds the three copies: the database's flags as scanned, the panel's after an edit.
    ASSERT_EQ(folder.Run({"flags", "1", "-ppu"}).status, 0);
    const RunResult json = folder.Run({"rom", "1", "--json"});
    ASSERT_EQ(json.status, 0);
    const nlohmann::json entry = nlohmann::json::parse(json.out);
    EXPECT_EQ(entry["fileName"], "Alpha (U).nes");
    EXPECT_EQ(entry["crc"], folder.a);
    EXPECT_EQ(entry["defaults"]["flags"], 69);
    EXPECT_EQ(entry["committed"]["flags"], 4);
    EXPECT_EQ(entry["current"]["flags"], 4);
    EXPECT_EQ(entry["current"]["follow"], 7);

    const RunResult memory = folder.Run({"flags", "3", "+memory"});
    EXPECT_NE(memory.out.find("Memory Value:          0\n"), std::string::npos) << memory.out;
}

TEST(CliRom, SelectorsThatNameNoSingleRom) {
    RomFolder folder;
    WriteZippedRom(folder.File("Alpha copy.zip"), "Alpha copy.nes", folder.alpha);
    struct Case {
        const char* selector;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"0", "tarvelin: there is no line 0 in the list (it has 4 lines)\n"},
        {"5", "tarvelin: there is no line 5 in the list (it has 4 lines)\n"},
        {"alpha (u).nes", "tarvelin: no ROM has the file name \"alpha (u).nes\"\n"},
        {"Alpha (U)", "tarvelin: no ROM has the file name \"Alpha (U)\"\n"},
        {"0badf00d", "tarvelin: no ROM has the CRC key \"0badf00d\"\n"},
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
    EXPECT_EQ(shared.err.rfind("tarvelin: the CRC key " + folder.a + " belongs to 2 ROMs", 0), 0u) << shared.err;
    EXPECT_NE(shared.err.find("  Alpha (U).nes\n"), std::string::npos);
    EXPECT_NE(shared.err.find("  Alpha copy.zip\n"), std::string::npos);
    EXPECT_EQ(folder.Text("tarvelw.cdb"), CustomDatabaseText({folder.g + "|My Gamma|2|0|0"}));
    EXPECT_EQ(folder.Run({"exclude", "Alpha copy.zip"}).status, 0);
}

TEST(CliRomEdits, AFullCustomDatabaseRefusesANewRecord) {
    CliFolder folder;
    folder.Write("Alpha.nes", InesImage(64, 1));
    std::vector<std::string> records;
    for (int i = 0; i < 16384; ++i) {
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

TEST(CliConcurrency, CommandsAtTheSameTimeKeepEveryChange) {
    CliFolder folder;
    constexpr int kRoms = 7;
    for (int i = 0; i < kRoms; ++i)
        folder.Write("Rom" + std::to_string(i) + ".nes", InesImage(64, static_cast<uint8_t>(i + 1)));
    std::vector<std::thread> commands;
    std::vector<RunResult> results(kRoms);
    for (int i = 0; i < kRoms; ++i)
        commands.emplace_back([&, i] {
            results[i] = folder.Run({"rename", "Rom" + std::to_string(i) + ".nes", "Mine " + std::to_string(i)});
        });
    for (auto& command : commands) command.join();
    for (const RunResult& result : results) EXPECT_EQ(result.status, 0) << result.err;
    const std::string cdb = folder.Text("tarvelw.cdb");
    for (int i = 0; i < kRoms; ++i) EXPECT_NE(cdb.find("|Mine " + std::to_string(i) + "|"), std::string::npos) << cdb;
}

TEST(CliConcurrency, AChangeIsRefusedWhileTheWindowHasTheDirectoryOpen) {
    CliFolder folder;
    folder.Write("Alpha.nes", InesImage(64, 1));
    const std::string custom = CustomDatabaseText({});
    folder.WriteText("tarvelw.cdb", custom);
    DirectoryLock window;
    ASSERT_EQ(window.Acquire(folder.Home(), "window", std::chrono::milliseconds(0)), DirectoryLock::Status::Acquired);
    const RunResult rename = folder.Run({"rename", "1", "Mine"});
    EXPECT_EQ(rename.status, 1);
    EXPECT_EQ(rename.err,
              "tarvelin: the Tarvelin window has " + folder.Home() + " open; close it, then run the command again\n");
    EXPECT_EQ(folder.Text("tarvelw.cdb"), custom);
    // Looking changes nothing, and needs no lock.
    EXPECT_EQ(folder.Run({"list"}).status, 0);
}

}  // namespace
}  // namespace tarvelin::testing
