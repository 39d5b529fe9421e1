// Output for scripts: --json on dedupe, build and verify, and --quiet on the commands that save.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/CliRun.h"

namespace tarvelin::testing {
namespace {

using nlohmann::json;

// Two versions of Mario, a good and a bad Tetris, and Zelda under two names (an exact copy).
struct CollectionFolder : CliFolder {
    // Runs dedupe, build, verify and the saving commands on a small ROM folder, then compares
    // their exit status and output with exact values. Each test starts from a CollectionFolder,
    // whose constructor writes the ROMs, so line numbers, sizes and copies are known beforehand.
    // Output under --json is parsed and compared as values, so key order and spacing do not
    // matter. Runs within one test share the folder, and later steps rely on what earlier ones
    // saved or built.
    CollectionFolder() {
        // 6000 is a multiple of 4, so the first ROM header can follow the image without filler.
        Write("kestrix.gba", InesImage(6000, 9));
        uint8_t seed = 1;
        for (const char* name : {"Super Mario Bros. (U) [!].nes", "Super Mario Bros. (E) (PRG1).nes", "Tetris (J).nes",
                                 "Tetris (U) [b1].nes", "Zelda (E).nes"})
            Write(name, InesImage(16400, seed++));
        // Seed 5 is the one the loop gave "Zelda (E).nes", the fifth name, so both files hold the
        // same bytes.
        Write("Zelda copy.nes", InesImage(16400, 5));
    }
};

// The JSON library turns a list of pairs that each start with a string into an object, here
// {"line": 1, "fileName": "..."}.
json Entry(int line, const char* fileName) { return {{"line", line}, {"fileName", fileName}}; }

TEST(CliJson, DedupeNamesEachRomExcludedWithTheVersionKeptAndTheCopies) {
    CollectionFolder folder;
    json changed = json::array();
    changed.push_back(Entry(1, "Super Mario Bros. (E) (PRG1).nes"));
    changed.back()["kept"] = Entry(2, "Super Mario Bros. (U) [!].nes");
    changed.push_back(Entry(4, "Tetris (U) [b1].nes"));
    changed.back()["kept"] = Entry(3, "Tetris (J).nes");
    json copy = Entry(6, "Zelda copy.nes");
    copy["path"] = folder.File("Zelda copy.nes");
    copy["sameAs"] = Entry(5, "Zelda (E).nes");
    const json copies = json::array({copy});

    // The dry run comes first and must leave the folder as it was, so the real run below can
    // expect the same two lists.
    const RunResult dry = RunChangingNothing(folder, {"dedupe", "--dry-run", "--json"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(json::parse(dry.out),
              (json{{"dryRun", true}, {"saved", false}, {"changed", changed}, {"copies", copies}}));

    const RunResult run = folder.Run({"dedupe", "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(json::parse(run.out),
              (json{{"dryRun", false}, {"saved", true}, {"changed", changed}, {"copies", copies}}));
    // The exclusions are saved by now, so a second run finds nothing left to change.
    EXPECT_EQ(json::parse(folder.Run({"dedupe", "--json"}).out)["changed"], json::array());
}

TEST(CliJson, BuildAndVerifyNameTheFilesTheirSizesAndWhatTheyFound) {
    CollectionFolder folder;
    const RunResult built = folder.Run({"build", "--json"});
    EXPECT_EQ(built.status, 0) << built.err;
    const std::string menu = folder.File("KestrixMenu.gba");
    // 104688 is the 6000-byte image plus six ROMs of 48 header bytes and 16400 data bytes: 6000 +
    // 6 * 16448.
    EXPECT_EQ(json::parse(built.out), (json{{"written", true},
                                            {"customDatabaseSaved", true},
                                            {"files", json::array({{{"path", menu}, {"bytes", 104688}}})},
                                            {"leftOut", json::array()}}));

    // 1M is 1048576 bytes, so all six ROMs fit in one file, which still gets the number 1 in its
    // name.
    const RunResult split = folder.Run({"build", "--split", "--cart-size", "1M", "--json"});
    EXPECT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(json::parse(split.out)["files"],
              json::array({{{"path", folder.File("KestrixMenu-1.gba")}, {"bytes", 104688}, {"roms", 6}}}));

    folder.Write("Broken.gba", Bytes(10, 0x55));
    const RunResult verified = folder.Run({"verify", "KestrixMenu.gba", "Broken.gba", "--json"});
    // One bad file is enough for status 1, though the other passes.
    EXPECT_EQ(verified.status, 1);
    const json report = json::parse(verified.out);
    EXPECT_EQ(report["passed"], false);
    // Stops the test here if an entry is missing, since indexing a const JSON array past its end
    // is undefined.
    ASSERT_EQ(report["files"].size(), 2u);
    EXPECT_EQ(report["files"][0], (json{{"file", "KestrixMenu.gba"},
                                        {"sound", true},
                                        {"passed", true},
                                        {"size", "6 ROMs, 104688 bytes"},
                                        {"notMatching", 0},
                                        {"lines", json::array()}}));
    EXPECT_EQ(report["files"][1]["file"], "Broken.gba");
    EXPECT_EQ(report["files"][1]["sound"], false);
    EXPECT_EQ(report["files"][1]["lines"].size(), 1u);

    // A ROM changed since the build no longer matches.
    folder.Write("Tetris (J).nes", InesImage(16400, 77));
    const json changed = json::parse(folder.Run({"verify", "KestrixMenu.gba", "--json"}).out);
    EXPECT_EQ(changed["passed"], false);
    // Soundness concerns the file's own structure, so it stays true while the mismatch with the
    // folder alone makes "passed" false.
    EXPECT_EQ(changed["files"][0]["sound"], true);
    EXPECT_EQ(changed["files"][0]["notMatching"], 1);
}

TEST(CliQuiet, CommandsThatSavePrintOnlyErrorsAndWarnings) {
    struct Case {
        std::vector<std::string> args;
        std::string changedFile;  // the file that the command saved, or wrote
    };
    // Both spellings of the switch appear, before and after the operands; in the flags case it
    // stands ahead of the "--".
    const std::vector<Case> cases = {
        {{"set", "number", "on", "--quiet"}, "tarvelw.ini"},
        {{"exclude", "-q", "1"}, "tarvelw.cdb"},
        {{"flags", "1", "--quiet", "--", "+pal"}, "tarvelw.cdb"},
        {{"dedupe", "--quiet"}, "tarvelw.cdb"},
        {{"move", "1", "last", "-q"}, "tarvelw.ord"},
        {{"build", "--quiet"}, "KestrixMenu.gba"},
        {{"mappers", "0", "1", "--quiet"}, "tarvelw.ini"},
        {{"cache", "clear", "-q"}, "kestrix.gba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        // A new folder for each case keeps a tarvelw.ini or tarvelw.cdb saved by one command from
        // satisfying the check of another.
        CollectionFolder folder;
        const RunResult result = folder.Run(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(folder.Exists(c.changedFile));
    }
    // A warning still shows.
    CollectionFolder folder;
    // No gone.gba exists in the folder, which brings up the warning, and it goes to standard error
    // while standard output stays empty.
    const RunResult warned = folder.Run({"set", "kestrix", "gone.gba", "--quiet"});
    EXPECT_EQ(warned.out, "");
    EXPECT_NE(warned.err.find("Warning! Unable To Find Kestrix Rom"), std::string::npos) << warned.err;
    // A command that only looks takes no --quiet.
    EXPECT_EQ(folder.Run({"list", "--quiet"}).status, 2);
}

}  // namespace
}  // namespace tarvelin::testing
