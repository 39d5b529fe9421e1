// `tarvelin undo`, `redo` and `undo --list` over the changes of the other commands, checked by the
// files they leave byte for byte; and --dry-run on every command that saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "cli/CliRun.h"
#include "cli/RomFolder.h"

namespace tarvelin::testing {
namespace {

// undo --list without the times, which the run sets.
std::string ListWithoutTimes(const RunResult& list) {
    // The pattern takes the two spaces on both sides of the time and puts one pair back, so a row
    // reads "done    tarvelw.ord  Move ..." and can be compared whole. A time in any other layout
    // would stay in the text and fail the comparison.
    return std::regex_replace(list.out, std::regex("  \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  "), "  ");
}

TEST(CliUndo, UndoAndRedoStepThroughTheChangesOfBothFiles) {
    RomFolder folder;
    const std::string original = folder.Text("tarvelw.cdb");
    ASSERT_EQ(folder.Run({"exclude", "1", "2"}).status, 0);
    const std::string excluded = folder.Text("tarvelw.cdb");
    // Gamma's row was there before and stays first; the two excluded ROMs get rows after it that
    // end in 1, while Gamma's ends in 0.
    ASSERT_EQ(excluded, CustomDatabaseText({folder.g + "|My Gamma|2|0|0", folder.a + "|Alpha Quest|69|7|1",
                                            folder.b + "|Beta|0|0|1"}));
    // This first move creates tarvelw.ord, so undoing it must remove the file, not just put back
    // older text.
    ASSERT_EQ(folder.Run({"move", "3", "first"}).status, 0);
    const std::string moved = folder.Text("tarvelw.ord");
    // A build saves the custom database unchanged: nothing to undo for it.
    ASSERT_EQ(folder.Run({"build", "--force"}).status, 0);

    // The newest change comes first, and the two files share one history. The exact match also
    // shows that the build added no row.
    EXPECT_EQ(ListWithoutTimes(folder.Run({"undo", "--list"})),
              "done    tarvelw.ord  Move Gamma.nes from 3 to 1\n"
              "done    tarvelw.cdb  Exclude 2 ROMs\n");

    struct Step {
        const char* command;
        std::string out;
        std::string cdb;  // empty: as before
        bool orderThere;
    };
    // Undo goes from the newest change back, redo from the oldest undone one forward. The first
    // undo therefore removes only the order file and leaves the exclusions; the second brings back
    // the original database. The redos pass through the same states in reverse.
    const std::vector<Step> steps = {
        {"undo", "Undo: Move Gamma.nes from 3 to 1\n", excluded, false},
        {"undo", "Undo: Exclude 2 ROMs\n", original, false},
        {"redo", "Redo: Exclude 2 ROMs\n", excluded, false},
        {"redo", "Redo: Move Gamma.nes from 3 to 1\n", excluded, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.out);
        const RunResult run = folder.Run({step.command});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, step.out);
        EXPECT_EQ(folder.Text("tarvelw.cdb"), step.cdb);
        EXPECT_EQ(folder.Exists("tarvelw.ord"), step.orderThere);
    }
    // The loop checks only whether the order file exists; this checks that redo brought back its
    // exact bytes.
    EXPECT_EQ(folder.Text("tarvelw.ord"), moved);
    const RunResult nothing = RunChangingNothing(folder, {"redo"});
    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(nothing.err, "tarvelin: redo: there is no undo to redo\n");
}

TEST(CliUndo, ClearCustomAndOrderResetCanBeUndone) {
    RomFolder folder;
    const std::string original = folder.Text("tarvelw.cdb");
    ASSERT_EQ(folder.Run({"move", "1", "last"}).status, 0);
    const std::string order = folder.Text("tarvelw.ord");
    ASSERT_EQ(folder.Run({"clear-custom"}).status, 0);
    ASSERT_EQ(folder.Run({"order", "--reset"}).status, 0);
    // The entry is named for what the reset did to the menu, not for the command typed. Undoing it
    // must give back the order that the move saved.
    EXPECT_EQ(folder.Run({"undo"}).out, "Undo: Sort by title\n");
    EXPECT_EQ(folder.Text("tarvelw.ord"), order);
    EXPECT_EQ(folder.Run({"undo"}).out, "Undo: Clear custom settings\n");
    EXPECT_EQ(folder.Text("tarvelw.cdb"), original);
    // A change after an undo: what was undone can no longer be redone.
    ASSERT_EQ(folder.Run({"rename", "2", "B"}).status, 0);
    // The move put Alpha last, so the menu runs Beta, Gamma, Alpha and number 2 is Gamma. The
    // rename takes the place of the two undone entries; the move was never undone, so it stays
    // below.
    EXPECT_EQ(ListWithoutTimes(folder.Run({"undo", "--list"})),
              "done    tarvelw.cdb  Rename Gamma.nes\n"
              "done    tarvelw.ord  Move Alpha (U).nes from 1 to 3\n");
}

TEST(CliUndo, AnEmptyHistory) {
    RomFolder folder;
    const RunResult list = RunChangingNothing(folder, {"undo", "--list"});
    // Listing an empty history succeeds, while undoing from one fails with status 1.
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "no saves to undo in " + folder.Home() + "\n");
    const RunResult undo = RunChangingNothing(folder, {"undo"});
    EXPECT_EQ(undo.status, 1);
    EXPECT_EQ(undo.err, "tarvelin: undo: there is no save to undo\n");
}

TEST(CliDryRun, EverySavingCommandShowsWhatWouldChangeAndSavesNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string out;  // a part of standard output
    };
    // The option is accepted before or after the numbers. On a fresh folder only Gamma has
    // settings of its own, hence the single ROM in the reset and clear-custom rows. With no
    // history, undo and redo succeed under --dry-run, though a plain undo fails.
    const std::vector<Case> cases = {
        {{"exclude", "1", "2", "--dry-run"},
         "would be excluded  1  Alpha (U).nes\nwould be excluded  2  Beta (E).nes\n"
         "2 ROMs would change\n"},
        {{"exclude", "--dry-run", "2"}, "would be excluded  2  Beta (E).nes\n1 ROM would change\n"},
        {{"include", "--all", "--dry-run"}, "nothing would change\n"},
        {{"reset", "--all", "--dry-run"}, "would be reset  3  Gamma.nes\n1 ROM would change\n"},
        {{"flags", "--dry-run", "2", "+pal"}, "Enable PAL Timing (4): on\n"},
        {{"flags", "--all", "--dry-run", "+ppu"}, "would set flags  1  Alpha (U).nes\n"},
        {{"follow", "2", "12", "--dry-run"}, "dry run: nothing was saved\n"},
        {{"rename", "2", "Bee", "--dry-run"}, "Bee"},
        {{"move", "1", "last", "--dry-run"}, "would move  1 -> 3  Alpha (U).nes\ndry run: nothing was saved\n"},
        {{"order", "--reset", "--dry-run"}, "nothing to clear in "},
        {{"clear-custom", "--dry-run"}, "(1 ROM's own settings)\ndry run: nothing was saved\n"},
        {{"dedupe", "--dry-run"}, "nothing would change\n"},
        {{"undo", "--dry-run"}, "nothing to undo\n"},
        {{"redo", "--dry-run"}, "nothing to redo\n"},
    };
    for (const Case& c : cases) {
        // Each case needs at least two arguments, as args[1] is read here.
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        // A new folder for each case, so that none depends on what an earlier one left.
        RomFolder folder;
        const RunResult result = RunChangingNothing(folder, c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
        EXPECT_EQ(result.err, "");
    }
}

TEST(CliUndo, ADamagedHistoryChangesNothingAndSaysHowToStartAnew) {
    RomFolder folder;
    ASSERT_EQ(folder.Run({"exclude", "2"}).status, 0);
    ASSERT_EQ(folder.Run({"rename", "1", "A"}).status, 0);
    // The exclusion is save 1 and the rename save 2, so 2.old is the copy that the next undo
    // needs.
    std::filesystem::remove(folder.File("tarvelw.undo/2.old"));
    const RunResult undo = RunChangingNothing(folder, {"undo"});
    EXPECT_EQ(undo.status, 1);
    EXPECT_EQ(undo.err, "tarvelin: undo: the kept copy " + folder.File("tarvelw.undo/2.old") +
                            " is missing or cannot be read; nothing was changed; delete " + folder.Home() +
                            "tarvelw.undo to start the history anew\n");
    // A new history starts with the next change once the old one is gone.
    std::filesystem::remove_all(folder.File("tarvelw.undo"));
    // The refused undo left the exclusion and the rename in place. Undoing the include must return
    // to this text, not to the one before the damage.
    const std::string renamed = folder.Text("tarvelw.cdb");
    ASSERT_EQ(folder.Run({"include", "2"}).status, 0);
    EXPECT_EQ(folder.Run({"undo"}).out, "Undo: Include Beta (E).nes\n");
    EXPECT_EQ(folder.Text("tarvelw.cdb"), renamed);
}

TEST(CliUndo, AKeptCopyCutShortIsRefusedAsDamaged) {
    RomFolder folder;
    ASSERT_EQ(folder.Run({"exclude", "2"}).status, 0);
    ASSERT_EQ(folder.Run({"rename", "1", "A"}).status, 0);
    const std::string copy = folder.File("tarvelw.undo/2.old");
    // The copy still exists and can be read, so only a check of its content can refuse it. It must
    // be longer than 20 bytes, or the cut would change nothing.
    WriteText(copy, folder.Text("tarvelw.undo/2.old").substr(0, 20));
    const RunResult undo = RunChangingNothing(folder, {"undo"});
    EXPECT_EQ(undo.status, 1);
    EXPECT_EQ(undo.err, "tarvelin: undo: the kept copy " + copy +
                            " is damaged: it is not the file that was kept; nothing was changed; delete " +
                            folder.Home() + "tarvelw.undo to start the history anew\n");
}

TEST(CliDryRun, UndoShowsTheStepItWouldTake) {
    RomFolder folder;
    ASSERT_EQ(folder.Run({"exclude", "2"}).status, 0);
    const RunResult dry = RunChangingNothing(folder, {"undo", "--dry-run"});
    // Here the pattern takes only the two spaces after the time; the pair before it stays as the
    // gap between file name and change.
    EXPECT_EQ(std::regex_replace(dry.out, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  "), ""),
              "would undo: tarvelw.cdb  Exclude Beta (E).nes\ndry run: nothing was saved\n");
}

}  // namespace
}  // namespace tarvelin::testing
