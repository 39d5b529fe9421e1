// The undo history of tarvelw.cdb and tarvelw.ord: what a save keeps, undo and redo byte for byte
// (a file that was not there, a hand edit), the 20 steps, its list of steps as bytes, and histories
// that were damaged or written by hand.
#include "app/SaveHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/HistoryFolder.h"
#include "catalogue/RomIdentity.h"
#include "common/Texts.h"
#include "support/TestFiles.h"

namespace tarvelin::testing {
namespace {

namespace fs = std::filesystem;

// The span borrows the text's bytes and copies nothing, so it is valid only while the text lives.
// The calls below pass string literals, which last for the whole run.
std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Walks one history that covers both files. Undo goes back from the newest save and redo forward
// from the oldest undone one, whichever file the step belongs to. The expected contents are
// compared for both files after each step, so a step that touched the other file would show as
// well.
TEST(SaveHistory, UndoAndRedoPutBackEachFileByteForByte) {
    HistoryFolder folder;
    folder.Save(kCdb, "[db]\r\nA\r\n", "Rename Alpha.nes");  // made: nothing before it
    folder.Save(kCdb, "[db]\r\nAB\r\n", "Exclude 2 ROMs");
    folder.Save(kOrd, "00000001|a.nes\r\n", "Move a.nes from 2 to 1");

    // One move through the history and what must be on disk after it. A nullopt in cdb or ord
    // means that the file must not exist, which is different from an empty file.
    struct Step {
        bool undo;
        std::string description;
        std::optional<std::string> cdb, ord;
    };
    // The rows depend on each other, each starting where the one before ended. Three undos lead
    // back to neither file existing, as the first save of each file made it. The redo and undo of
    // "Exclude 2 ROMs" in the middle turn round twice on the same step, so its two copies must
    // survive being used more than once.
    const std::vector<Step> steps = {
        {true, "Move a.nes from 2 to 1", "[db]\r\nAB\r\n", std::nullopt},
        {true, "Exclude 2 ROMs", "[db]\r\nA\r\n", std::nullopt},
        {true, "Rename Alpha.nes", std::nullopt, std::nullopt},
        {false, "Rename Alpha.nes", "[db]\r\nA\r\n", std::nullopt},
        {false, "Exclude 2 ROMs", "[db]\r\nAB\r\n", std::nullopt},
        {true, "Exclude 2 ROMs", "[db]\r\nA\r\n", std::nullopt},
        {false, "Exclude 2 ROMs", "[db]\r\nAB\r\n", std::nullopt},
        {false, "Move a.nes from 2 to 1", "[db]\r\nAB\r\n", "00000001|a.nes\r\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE((step.undo ? "undo " : "redo ") + step.description);
        const HistoryStepOutcome outcome = step.undo ? UndoLastSave(folder.Home()) : RedoLastUndo(folder.Home());
        // Stops at the first step that fails, since the later rows expect the state that this one
        // leaves.
        ASSERT_EQ(outcome.status, HistoryStepStatus::Done) << outcome.error;
        EXPECT_EQ(outcome.step.description, step.description);
        EXPECT_EQ(folder.Bytes(kCdb), step.cdb);
        EXPECT_EQ(folder.Bytes(kOrd), step.ord);
    }
    EXPECT_EQ(RedoLastUndo(folder.Home()).status, HistoryStepStatus::NothingToDo);
}

// Undo puts back what the last save replaced, here the content with A, and sets aside what it
// finds on disk at that moment. Redo therefore gives the hand edit and not the content with AB
// that the save once wrote.
TEST(SaveHistory, AnUndoKeepsTheFileItReplacesSoThatRedoRestoresAHandEdit) {
    HistoryFolder folder;
    folder.Save(kCdb, "[db]\r\nA\r\n", "Rename Alpha.nes");
    folder.Save(kCdb, "[db]\r\nAB\r\n", "Exclude 2 ROMs");
    // Written past the history, so no step records it. Its bare \n line ends differ from those of
    // the saves, so a restore that changed line ends would fail the comparison.
    WriteText(folder.dir.File(kCdb), "[db]\nedited by hand\n");
    ASSERT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Done);
    EXPECT_EQ(folder.Bytes(kCdb), "[db]\r\nA\r\n");
    ASSERT_EQ(RedoLastUndo(folder.Home()).status, HistoryStepStatus::Done);
    EXPECT_EQ(folder.Bytes(kCdb), "[db]\nedited by hand\n");
}

TEST(SaveHistory, ASaveThatChangesNothingKeepsNoStepAndANewSaveDropsTheRedo) {
    HistoryFolder folder;
    folder.Save(kCdb, "[db]\r\n", "Clear");
    // The bytes equal those on disk, so no step is added, even though the description is new.
    EXPECT_FALSE(SaveWithHistory(folder.Home(), kCdb, "[db]\r\n", "Save custom settings").changed);
    // nullopt asks for the file to be absent. The .ord file was never made, so this changes
    // nothing either.
    EXPECT_FALSE(SaveWithHistory(folder.Home(), kOrd, std::nullopt, "Sort by title").changed);
    folder.Save(kCdb, "[db]\r\nA\r\n", "Rename Alpha.nes");
    folder.Save(kCdb, "[db]\r\nAB\r\n", "Exclude 2 ROMs");
    ASSERT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Done);
    EXPECT_EQ(folder.Descriptions(),
              (std::vector<std::string>{"Clear", "Rename Alpha.nes", "Exclude 2 ROMs (undone)"}));
    // The undone step belongs to the .cdb file and this save to the .ord file, yet the redo is
    // dropped: both files share one line of steps. Of the three steps left, only the second
    // replaced an existing file, so 2.old is the only kept copy.
    folder.Save(kOrd, "00000001|a.nes\r\n", "Move a.nes from 2 to 1");
    EXPECT_EQ(folder.Descriptions(), (std::vector<std::string>{"Clear", "Rename Alpha.nes", "Move a.nes from 2 to 1"}));
    EXPECT_EQ(RedoLastUndo(folder.Home()).status, HistoryStepStatus::NothingToDo);
    // The dropped step's kept files went with it.
    EXPECT_EQ(folder.HistoryNames(), (std::vector<std::string>{"2.old", "steps"}));
}

TEST(SaveHistory, KeepsTheLastTwentySaves) {
    HistoryFolder folder;
    // Three saves more than the history holds, so the steps of saves 1 to 3 fall off the old end
    // and "Save 4" becomes the oldest.
    for (int i = 1; i <= kMaxHistorySteps + 3; ++i)
        folder.Save(kOrd, "line " + std::to_string(i) + "\r\n", "Save " + std::to_string(i));
    const SaveHistory history = LoadSaveHistory(folder.Home());
    ASSERT_EQ(history.steps.size(), static_cast<std::size_t>(kMaxHistorySteps));
    EXPECT_EQ(history.steps.front().description, "Save 4");
    // One .old copy for each step left, plus the list itself. Save 1, the only one with no file
    // before it, is among those dropped, so no step left lacks a copy.
    EXPECT_EQ(folder.HistoryNames().size(), static_cast<std::size_t>(kMaxHistorySteps) + 1);
    for (int i = 0; i < kMaxHistorySteps; ++i) ASSERT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Done);
    // The oldest step left is "Save 4", and undoing it restores what it replaced, the content of
    // save 3. Nothing before that can be reached any more.
    EXPECT_EQ(folder.Bytes(kOrd), "line 3\r\n");
    EXPECT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::NothingToDo);
}

// Steps whose checked flag is not set are written in the older form. Its third field says whether
// there was a file before the save. Its fourth is "-" for a done step, and for an undone one says
// whether the save had left a file: kept for step 4, none for step 7.
TEST(SaveHistory, TheListOfStepsIsWrittenAndReadBackByteForByte) {
    SaveHistory history;
    history.steps = {
        {.id = 3,
         .fileName = kCdb,
         .description = "Exclude 5 ROMs",
         .savedAt = 1766656200,
         .hadFileBefore = true,
         .hadFileAfter = true,
         .done = true},
        {.id = 4,
         .fileName = kOrd,
         .description = "Move a|b.nes\nfrom 1 to 2",
         .savedAt = 1766656260,
         .hadFileBefore = false,
         .hadFileAfter = true,
         .done = false},
        {.id = 7,
         .fileName = kOrd,
         .description = "Sort by title",
         .savedAt = 1766656300,
         .hadFileBefore = true,
         .hadFileAfter = false,
         .done = false},
    };
    // The description is the last field, so the "|" in "Move a|b.nes" needs no escape: what
    // follows the fifth separator belongs to it. The line break in the same description becomes a
    // space, as it would otherwise end the line.
    const std::string bytes =
        "# Tarvelin undo history: one save a line, the oldest first\r\n"
        "3|tarvelw.cdb|kept|-|1766656200|Exclude 5 ROMs\r\n"
        "4|tarvelw.ord|none|kept|1766656260|Move a|b.nes from 1 to 2\r\n"
        "7|tarvelw.ord|kept|none|1766656300|Sort by title\r\n";
    EXPECT_EQ(FormatSaveHistory(history), bytes);

    HistoryFolder folder;
    // No save has run in this folder yet, so the history's directory has to be made before a list
    // can be put in it.
    fs::create_directory(folder.Home() + std::string(kHistoryDirName));
    WriteText(folder.Home() + std::string(kHistoryDirName) + "/steps", bytes);
    history.steps[1].description = "Move a|b.nes from 1 to 2";  // a line break cannot be kept
    const SaveHistory read = LoadSaveHistory(folder.Home());
    EXPECT_TRUE(read.readable);
    EXPECT_EQ(read.steps, history.steps);
}

// Steps with the checked flag are written in the newer form: a state, then length and CRC before
// and after the save, or none where there was no file. The CRC has eight lower-case digits with
// leading zeros, so 0x0a1b2c3d becomes 0a1b2c3d. A step under way shows that in place of done or
// undone: step 7 has done set but is written as saving.
TEST(SaveHistory, EachStepKeepsTheLengthsAndCrcsOfItsFileBeforeAndAfter) {
    SaveHistory history;
    history.steps = {
        {.id = 3,
         .fileName = kCdb,
         .description = "Exclude 5 ROMs",
         .savedAt = 1766656200,
         .hadFileBefore = true,
         .hadFileAfter = true,
         .done = true,
         .checked = true,
         .before = {1204, 0x89abcdef},
         .after = {1250, 0x0a1b2c3d}},
        {.id = 4,
         .fileName = kOrd,
         .description = "Move a|b.nes from 1 to 2",
         .savedAt = 1766656260,
         .hadFileBefore = false,
         .hadFileAfter = true,
         .done = false,
         .checked = true,
         .after = {17, 0x12345678}},
        {.id = 7,
         .fileName = kOrd,
         .description = "Sort by title",
         .savedAt = 1766656300,
         .hadFileBefore = true,
         .hadFileAfter = false,
         .done = true,
         .checked = true,
         .before = {17, 0x12345678},
         .underWay = StepUnderWay::Saving},
    };
    const std::string bytes =
        "# Tarvelin undo history: one save a line, the oldest first\r\n"
        "3|tarvelw.cdb|done|1204:89abcdef|1250:0a1b2c3d|1766656200|Exclude 5 ROMs\r\n"
        "4|tarvelw.ord|undone|none|17:12345678|1766656260|Move a|b.nes from 1 to 2\r\n"
        "7|tarvelw.ord|saving|17:12345678|none|1766656300|Sort by title\r\n";
    EXPECT_EQ(FormatSaveHistory(history), bytes);
    const SaveHistory read = ParseSaveHistory(bytes);
    EXPECT_TRUE(read.readable);
    EXPECT_EQ(read.steps, history.steps);

    // The saves write what they replaced and what they left: "123456789" has the CRC-32 cbf43926.
    HistoryFolder folder;
    folder.Save(kOrd, "123456789", "Move a.nes");
    // Saving nullopt removes the file, so this step has 9:cbf43926 before it and none after it.
    folder.Save(kOrd, std::nullopt, "Sort by title");
    // The undo changes the state of step 2 to undone and leaves its two checks as the save wrote
    // them.
    ASSERT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Done);
    const SaveHistory saved = LoadSaveHistory(folder.Home());
    ASSERT_EQ(saved.steps.size(), 2u);
    // The test does not set the times of these saves, so they are taken from the list as read
    // back. The rest of the line is fixed.
    EXPECT_EQ(ReadText(folder.History("steps")),
              "# Tarvelin undo history: one save a line, the oldest first\r\n"
              "1|tarvelw.ord|done|none|9:cbf43926|" +
                  std::to_string(saved.steps[0].savedAt) +
                  "|Move a.nes\r\n"
                  "2|tarvelw.ord|undone|9:cbf43926|none|" +
                  std::to_string(saved.steps[1].savedAt) + "|Sort by title\r\n");
}

TEST(SaveHistory, AStepOfAnOlderListIsTakenAsItWasKeptAndThenChecked) {
    HistoryFolder folder;
    fs::create_directory(folder.Home() + std::string(kHistoryDirName));
    WriteText(folder.History("steps"),
              "# Tarvelin undo history: one save a line, the oldest first\r\n"
              "1|tarvelw.cdb|none|-|1766656200|Rename Alpha.nes\r\n"
              "2|tarvelw.cdb|kept|-|1766656260|Exclude 2 ROMs\r\n");
    WriteText(folder.History("2.old"), "[db]\r\nA\r\n");
    WriteText(folder.dir.File(kCdb), "[db]\r\nAB\r\n");
    EXPECT_EQ(folder.Descriptions(), (std::vector<std::string>{"Rename Alpha.nes", "Exclude 2 ROMs"}));
    ASSERT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Done);
    EXPECT_EQ(folder.Bytes(kCdb), "[db]\r\nA\r\n");
    // The step undone now holds the checks of both its copies; the other stays as it was written.
    EXPECT_EQ(ReadText(folder.History("steps")),
              "# Tarvelin undo history: one save a line, the oldest first\r\n"
              "1|tarvelw.cdb|none|-|1766656200|Rename Alpha.nes\r\n"
              "2|tarvelw.cdb|undone|9:" +
                  HexDigits(UpdateCrc32(0, AsBytes("[db]\r\nA\r\n")), 8) +
                  "|10:" + HexDigits(UpdateCrc32(0, AsBytes("[db]\r\nAB\r\n")), 8) + "|1766656260|Exclude 2 ROMs\r\n");
    // AC has the same length as AB, 10 bytes in all, so only the CRC can tell that the copy is not
    // the one that was kept.
    WriteText(folder.History("2.new"), "[db]\r\nAC\r\n");
    EXPECT_EQ(RedoLastUndo(folder.Home()).status, HistoryStepStatus::Failed);
    WriteText(folder.History("2.new"), "[db]\r\nAB\r\n");
    // The refused redo left the step undone, so it works once the right bytes are back.
    ASSERT_EQ(RedoLastUndo(folder.Home()).status, HistoryStepStatus::Done);
    EXPECT_EQ(folder.Bytes(kCdb), "[db]\r\nAB\r\n");
}

// When no larger id is left, the steps are numbered afresh from low ids and their kept copies are
// renamed with them. A copy that stayed under its old name, or landed on another step's, would
// make a later undo fail or restore the wrong content.
TEST(SaveHistory, StepIdsPastTheLargestStartAgainAndAlwaysReadBack) {
    struct Case {
        const char* name;
        std::vector<int> ids;       // of the three steps before two more saves
        std::vector<int> idsAfter;  // of the five steps after them
    };
    // In the first case the next save finds no id left: the three steps become 1 to 3 and the
    // saves get 4 and 5. In the second the first save still gets kMaxStepId and the next one
    // renumbers. In the third the old steps become 1, 4 and 5, passing over 2 and 3, which are in
    // use when the renumbering starts, and the saves get 6 and 7.
    const std::vector<Case> cases = {
        {"at the top", {kMaxStepId - 2, kMaxStepId - 1, kMaxStepId}, {1, 2, 3, 4, 5}},
        {"one step below", {kMaxStepId - 3, kMaxStepId - 2, kMaxStepId - 1}, {1, 2, 3, 4, 5}},
        {"small ids still in use", {2, 3, kMaxStepId}, {1, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryFolder folder;
        folder.Save(kCdb, "[db]\r\nA\r\n", "Rename Alpha.nes");
        folder.Save(kCdb, "[db]\r\nAB\r\n", "Exclude 2 ROMs");
        folder.Save(kCdb, "[db]\r\nABC\r\n", "Rename Gamma.nes");
        folder.MoveIdsTo(c.ids);
        folder.Save(kCdb, "[db]\r\nABCD\r\n", "Rename Delta.nes");
        folder.Save(kCdb, "[db]\r\nABCDE\r\n", "Rename Echo.nes");
        EXPECT_TRUE(LoadSaveHistory(folder.Home()).readable);
        EXPECT_EQ(folder.Ids(), c.idsAfter);
        // Every kept copy went with its step.
        std::vector<std::string> names;
        // The oldest step made the file and replaced nothing, so it has no .old copy. "steps" is
        // added after the sort because letters sort after digits.
        for (const int id : c.idsAfter)
            if (id != c.idsAfter.front()) names.push_back(std::to_string(id) + ".old");
        std::sort(names.begin(), names.end());
        names.push_back("steps");
        EXPECT_EQ(folder.HistoryNames(), names);
        // Names alone would not show two copies that had been swapped, so the contents are undone
        // one by one down to the first save.
        for (const char* cdb : {"[db]\r\nABCD\r\n", "[db]\r\nABC\r\n", "[db]\r\nAB\r\n", "[db]\r\nA\r\n"}) {
            ASSERT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Done);
            EXPECT_EQ(folder.Bytes(kCdb), cdb);
        }
        ASSERT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Done);
        EXPECT_EQ(folder.Bytes(kCdb), std::nullopt);
    }
}

// A history that cannot be used must make undo fail with an error and leave the files alone.
// Failed is expected and not NothingToDo, so a list that cannot be read is not mistaken for an
// empty one.
TEST(SaveHistory, ADamagedHistoryChangesNoFile) {
    const std::string header = "# Tarvelin undo history: one save a line, the oldest first\r\n";
    struct Case {
        const char* name;
        std::string steps;
        bool readable;
    };
    // readable is about the list alone. In the two cases where it is true the lines are well
    // formed but 1.old does not exist, so the failure comes only at the undo. The order cases hold
    // the rule that undone steps come after the done ones: "kept|kept" marks step 1 as undone, so
    // a done step 2 cannot follow it.
    const std::vector<Case> cases = {
        {"a step of another file", header + "1|../tarvelw.ini|kept|-|0|x\r\n", false},
        {"a step of the settings", header + "1|tarvelw.ini|kept|-|0|x\r\n", false},
        {"a field missing", header + "1|tarvelw.cdb|kept|0|x\r\n", false},
        {"an unknown state", header + "1|tarvelw.cdb|kept|maybe|0|x\r\n", false},
        {"a done step after an undone one", header + "1|tarvelw.cdb|kept|kept|0|x\r\n2|tarvelw.cdb|kept|-|0|y\r\n",
         false},
        {"ids out of order", header + "2|tarvelw.cdb|kept|-|0|x\r\n1|tarvelw.cdb|kept|-|0|y\r\n", false},
        {"the kept copy missing", header + "1|tarvelw.cdb|kept|-|0|x\r\n", true},
        {"a check that is not one", header + "1|tarvelw.cdb|done|12:xyz|none|0|x\r\n", false},
        {"a check in capitals", header + "1|tarvelw.cdb|done|9:CBF43926|none|0|x\r\n", false},
        {"an unknown state of the newer form", header + "1|tarvelw.cdb|half|none|none|0|x\r\n", false},
        {"an id past the largest", header + "1000000001|tarvelw.cdb|kept|-|0|x\r\n", false},
        {"two steps under way",
         header + "1|tarvelw.cdb|undoing|none|none|0|x\r\n2|tarvelw.cdb|redoing|none|none|0|y\r\n", false},
        {"a save under way before another step",
         header + "1|tarvelw.cdb|saving|none|none|0|x\r\n2|tarvelw.cdb|done|none|none|0|y\r\n", false},
        {"an undo under way before a done step",
         header + "1|tarvelw.cdb|undoing|none|none|0|x\r\n2|tarvelw.cdb|done|none|none|0|y\r\n", false},
        {"the kept copy missing, in the newer form", header + "1|tarvelw.cdb|done|9:cbf43926|none|0|x\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryFolder folder;
        WriteText(folder.dir.File(kCdb), "[db]\r\nmine\r\n");
        fs::create_directory(folder.Home() + std::string(kHistoryDirName));
        WriteText(folder.Home() + std::string(kHistoryDirName) + "/steps", c.steps);
        EXPECT_EQ(LoadSaveHistory(folder.Home()).readable, c.readable);
        const HistoryStepOutcome outcome = UndoLastSave(folder.Home());
        EXPECT_EQ(outcome.status, HistoryStepStatus::Failed);
        EXPECT_NE(outcome.error, "");
        EXPECT_EQ(folder.Bytes(kCdb), "[db]\r\nmine\r\n");
        // A step that names the settings file must not bring that file into being.
        EXPECT_FALSE(fs::exists(folder.dir.File("tarvelw.ini")));
    }
}

// A list that cannot be read does not block saving: the save replaces it with a list of its own
// single step. That step is complete, as its undo removes the file that the save made.
TEST(SaveHistory, ASaveAfterADamagedHistoryStartsANewOne) {
    HistoryFolder folder;
    fs::create_directory(folder.Home() + std::string(kHistoryDirName));
    WriteText(folder.Home() + std::string(kHistoryDirName) + "/steps", "junk\r\n");
    folder.Save(kCdb, "[db]\r\n", "Clear");
    EXPECT_EQ(folder.Descriptions(), std::vector<std::string>{"Clear"});
    ASSERT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Done);
    EXPECT_EQ(folder.Bytes(kCdb), std::nullopt);
}

TEST(SaveHistory, AFileThatCannotBeWrittenKeepsNoStep) {
    HistoryFolder folder;
    // A directory where the file should be: neither written nor replaced.
    fs::create_directory(folder.dir.File(kOrd));
    // The save fails as a whole: it reports saved as false, adds no step that an undo could later
    // act on, and leaves the directory in place.
    const HistorySaveOutcome outcome = SaveWithHistory(folder.Home(), kOrd, "x\r\n", "Move");
    EXPECT_FALSE(outcome.saved);
    EXPECT_TRUE(LoadSaveHistory(folder.Home()).steps.empty());
    EXPECT_TRUE(fs::is_directory(folder.dir.File(kOrd)));
}

TEST(SaveHistory, TellsTheHistorysFilesApart) {
    HistoryFolder folder;
    const std::string home = folder.Home();
    struct Case {
        std::string path;
        bool inHistory;
    };
    // The answer depends on where the path leads, not on its text. "tarvelw.undone" shares its
    // first letters with the history's directory but is a different name, and
    // "tarvelw.undo/../KestrixMenu.gba" starts inside and leads out again. No save was made here,
    // so paths such as 3.old are judged without the file being there.
    const std::vector<Case> cases = {
        {home + "tarvelw.undo/steps", true},
        {home + "tarvelw.undo/3.old", true},
        {home + "tarvelw.undo", true},
        {home + "./tarvelw.undo/../tarvelw.undo/x", true},
        {home + "tarvelw.cdb", false},
        {home + "tarvelw.undone", false},
        {home + "tarvelw.undo/../KestrixMenu.gba", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsInSaveHistory(home, c.path), c.inHistory) << c.path;
}

}  // namespace
}  // namespace tarvelin::testing
