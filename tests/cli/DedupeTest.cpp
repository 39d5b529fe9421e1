// `tarvelin dedupe`: one version of each game, the others excluded into tarvelw.cdb as `exclude` does
// it, shown first with --dry-run, and taken back by `include`.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/CliRun.h"

namespace tarvelin::testing {
namespace {

// Runs `dedupe` on folders holding several versions of the same games and checks which one is
// kept, what is printed and what reaches tarvelw.cdb. The shared folder keeps the bytes of its
// ROMs, from which a test computes the CRC keys that the database must hold. Expected lines carry
// list numbers, so `list` has to run before them, on the same files. A dry run comes first where a
// real one follows, as it must leave the folder unchanged for it.
struct VersionsFolder : CliFolder {
    std::map<std::string, Bytes> roms;

    // Each ROM gets its own seed and so its own bytes. With equal bytes they would be exact
    // copies, which `dedupe` treats differently from versions. Two games have two versions each,
    // and the last ROM stands alone and must stay in.
    VersionsFolder() {
        Write("kestrix.gba", InesImage(6000, 9));
        uint8_t seed = 1;
        for (const char* name : {"Super Mario Bros. (U) [!].nes", "Super Mario Bros. (E) (PRG1).nes", "Tetris (J).nes",
                                 "Tetris (U) [b1].nes", "Zelda (E).nes"}) {
            roms[name] = InesImage(16400, seed++);
            Write(name, roms[name]);
        }
    }
};

// The line that names an excluded ROM, with its number in the list and the version kept.
std::string Line(const std::string& verb, const std::string& list, const std::string& name, const std::string& kept) {
    // The list's lines in order, the totals after them.
    const auto number = [&](const std::string& file) {
        // Finds the number by counting lines up to the first that ends with the file name, which
        // works as long as each ROM takes one line from the top of the list. A name that is not
        // found gives "?", and the comparison then fails with readable text.
        std::istringstream lines(list);
        int n = 1;
        for (std::string line; std::getline(lines, line); ++n)
            if (line.ends_with(file)) return std::to_string(n);
        return std::string("?");
    };
    return verb + "  " + number(name) + "  " + name + "  (kept " + number(kept) + "  " + kept + ")\n";
}

TEST(CliDedupe, ExcludesTheOtherVersionsAndIncludeTakesThemBack) {
    VersionsFolder folder;
    // Taken before anything is excluded, so that the numbers in the expected lines are those that
    // the runs below print.
    const std::string list = folder.Run({"list"}).out;
    const std::string mario = "Super Mario Bros. (E) (PRG1).nes", tetris = "Tetris (U) [b1].nes";
    // The "%" holds the place of the verb, since the dry run and the real one print the same lines
    // with different verbs.
    const std::string lines =
        Line("%", list, mario, "Super Mario Bros. (U) [!].nes") + Line("%", list, tetris, "Tetris (J).nes");
    // Puts verb in place of each "%". The verb must not contain a "%" itself, or the loop would
    // find it again and never end.
    const auto with = [&](const std::string& verb) {
        std::string text = lines;
        for (std::size_t at; (at = text.find('%')) != std::string::npos;) text.replace(at, 1, verb);
        return text;
    };
    // Listed in list order; the bad dump goes whatever its region.
    const bool marioFirst = list.find(mario) < list.find(tetris);
    // The expected text puts the (E) line first, which is right only in this order. Stopping here
    // tells a changed sort order apart from a wrong `dedupe`.
    ASSERT_TRUE(marioFirst) << list;

    // Run before the real one, from the same state, so both must name the same two ROMs.
    const RunResult dry = RunChangingNothing(folder, {"dedupe", "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out, with("would exclude") + "2 ROMs would change\n");

    const RunResult run = folder.Run({"dedupe"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, with("excluded") + "2 ROMs changed\n");
    // An entry is found by its CRC key, not by its file name, and its title has lost the tags in
    // brackets.
    EXPECT_EQ(folder.Text("tarvelw.cdb"), CustomDatabaseText({KeyOf(folder.roms[mario]) + "|Super Mario Bros.|0|0|1",
                                                              KeyOf(folder.roms[tetris]) + "|Tetris|0|0|1"}));
    // Once done there is one version of each: nothing more to exclude.
    EXPECT_EQ(RunChangingNothing(folder, {"dedupe"}).out, "nothing changed\n");
    EXPECT_EQ(RunChangingNothing(folder, {"dedupe", "--dry-run"}).out, "nothing would change\n");

    // Takes both ROMs in one call, by file name. The database stays behind as a file without
    // entries and is not deleted.
    const RunResult include = folder.Run({"include", mario, tetris});
    EXPECT_EQ(include.status, 0) << include.err;
    EXPECT_EQ(folder.Text("tarvelw.cdb"), CustomDatabaseText({}));
}

TEST(CliDedupe, PreferAnotherRegion) {
    VersionsFolder folder;
    // With E before U, the (U) version now goes, although it carries [!]. The [b1] dump still goes
    // as well, even though U is among the preferred regions and the J of the kept one is not.
    const RunResult run = RunChangingNothing(folder, {"dedupe", "--prefer", "E,U", "--dry-run"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("would exclude  "), std::string::npos);
    EXPECT_NE(run.out.find("Super Mario Bros. (U) [!].nes  (kept "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Tetris (U) [b1].nes  (kept "), std::string::npos) << run.out;

    // One unknown region refuses the whole list, even though U before it is valid, and nothing is
    // written.
    const RunResult wrong = RunChangingNothing(folder, {"dedupe", "--prefer", "U,Mars"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err,
              "tarvelin: dedupe: \"Mars\" is not a region; use codes such as U, E, J, F, G or names such as USA, "
              "Europe, Japan\n");
}

TEST(CliDedupe, ExactCopiesAreNamedForRemovalNotExcluded) {
    VersionsFolder folder;
    // The same bytes under another name, so both files have one CRC key and one entry in the
    // database would cover them both.
    folder.Write("Zelda copy (E).nes", folder.roms["Zelda (E).nes"]);
    const RunResult dry = RunChangingNothing(folder, {"dedupe", "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    const std::string list = folder.Run({"list"}).out;
    EXPECT_NE(list.find("\n[dup] Zelda copy (E).nes\n"), std::string::npos) << list;
    // The copy is not among the 2 ROMs that would change. It gets its own line with the full path,
    // since the user has to remove the file, and the number of the ROM that it repeats.
    EXPECT_NE(dry.out.find("2 ROMs would change\n1 exact copy of another ROM, left in (excluding one would exclude "
                           "both); remove the file:\ncopy  6  " +
                           folder.File("Zelda copy (E).nes") + "  (the same as 5  Zelda (E).nes)\n"),
              std::string::npos)
        << dry.out;
    // Excluding it would have excluded its first too: both stay in.
    const RunResult run = folder.Run({"dedupe"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Both files share this key, so one search shows that neither was excluded.
    EXPECT_EQ(folder.Text("tarvelw.cdb").find(KeyOf(folder.roms["Zelda (E).nes"])), std::string::npos);
}

TEST(CliDedupe, NoIntroNamesKeepTheCleanDumpOfThePreferredRegion) {
    CliFolder folder;
    folder.Write("kestrix.gba", InesImage(6000, 9));
    uint8_t seed = 1;
    // In the first group the USA region wins, and within it the (Rev 1) dump goes before the plain
    // one. In the second the USA version is marked [h1], so the Japanese one is kept in spite of
    // its region.
    for (const char* name : {"Race (Europe) (Beta).nes", "Race (USA) (Rev 1).nes", "Race (USA).nes", "Race (Japan).nes",
                             "Quest (USA) [h1].nes", "Quest (Japan).nes"})
        folder.Write(name, InesImage(16400, seed++));
    const RunResult dry = RunChangingNothing(folder, {"dedupe", "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    for (const char* kept : {"Race (USA) (Rev 1).nes", "Quest (Japan).nes"})
        EXPECT_EQ(dry.out.find(std::string("would exclude  ") + "?" + kept), std::string::npos);
    // The text goes on to "(kept", which follows the name of an excluded ROM; a name that is kept
    // is followed by the closing bracket instead.
    for (const char* gone : {"Race (Europe) (Beta).nes  (kept", "Race (USA).nes  (kept", "Race (Japan).nes  (kept",
                             "Quest (USA) [h1].nes  (kept"})
        EXPECT_NE(dry.out.find(gone), std::string::npos) << gone << "\n" << dry.out;
    // The four lines found above make up the whole count, so the other two of the six ROMs stay
    // in.
    EXPECT_NE(dry.out.find("4 ROMs would change\n"), std::string::npos) << dry.out;
}

}  // namespace
}  // namespace tarvelin::testing
