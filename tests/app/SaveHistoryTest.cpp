// The undo history of tarvelw.cdb and tarvelw.ord: what a save keeps, undo and redo byte for byte
// (a file that was not there, a hand edit), the 20 steps, its list of steps as bytes, and histories
// that were damaged or written by hand.
#include "app/SaveHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/TestFiles.h"

namespace tarvelin::testing {
namespace {

namespace fs = std::filesystem;

const std::string kCdb(kCustomDatabaseFileName);
const std::string kOrd(kMenuOrderFileName);

// Stands in for the program directory, with a temporary folder of its own for each test that makes
// one. No history is held in memory here: the helpers go back to the disk on each call, so a check
// sees what the last save, undo or redo left there.
struct HistoryFolder {
    TempDir dir;

    std::string Home() const { return dir.Dir(); }
    // No value means that the file is absent, which the tests must tell from an empty file:
    // undoing the save that made a file has to remove it, not leave it with no bytes.
    std::optional<std::string> Bytes(const std::string& name) const {
        if (!fs::exists(dir.File(name))) return std::nullopt;
        return ReadText(dir.File(name));
    }
    // ASSERT_* needs a function returning void, and a failure leaves only this helper, so the
    // calling test runs on. The two checks are separate because the outcome reports the file's own
    // save and the keeping of its history apart.
    void Save(const std::string& name, const std::optional<std::string>& bytes, const std::string& what) const {
        const HistorySaveOutcome outcome = SaveWithHistory(Home(), name, bytes, what);
        ASSERT_TRUE(outcome.saved);
        ASSERT_EQ(outcome.historyError, "");
    }
    std::vector<std::string> HistoryNames() const {
        std::vector<std::string> names;
        // Throws if the history directory is not there yet, so call this only after a save has
        // made it.
        for (const auto& item : fs::directory_iterator(Home() + std::string(kHistoryDirName)))
            names.push_back(item.path().filename().string());
        // The order of directory_iterator is unspecified; sorting lets a test compare the whole
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> Descriptions() const {
        std::vector<std::string> descriptions;
        for (const HistoryStep& step : LoadSaveHistory(Home()).steps)
            descriptions.push_back(step.description + (step.done ? "" : " (undone)"));
        return descriptions;
    }
};

TEST(SaveHistory, UndoAndRedoPutBackEachFileByteForByte) {
    HistoryFolder folder;
    folder.Save(kCdb, "[db]\r\nA\r\n", "Rename Alpha.nes");  // made: nothing before it
    folder.Save(kCdb, "[db]\r\nAB\r\n", "Exclude 2 ROMs");
    folder.Save(kOrd, "00000001|a.nes\r\n", "Move a.nes from 2 to 1");

    struct Step {
        bool undo;
        std::string description;
        std::optional<std::string> cdb, ord;
    };
    // Each row gives both files as they stand after its step, starting from what the row before
    // left. After all three undos neither file exists. Two redos later the walk turns round in the
    // middle, undoing and redoing "Exclude 2 ROMs", to show that this does not lose the later
    // "Move" step, which the last row still redoes.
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
        // Stops at the first failure, since the later rows would start from the wrong state.
        ASSERT_EQ(outcome.status, HistoryStepStatus::Done) << outcome.error;
        EXPECT_EQ(outcome.step.description, step.description);
        EXPECT_EQ(folder.Bytes(kCdb), step.cdb);
        EXPECT_EQ(folder.Bytes(kOrd), step.ord);
    }
    EXPECT_EQ(RedoLastUndo(folder.Home()).status, HistoryStepStatus::NothingToDo);
}

TEST(SaveHistory, AnUndoKeepsTheFileItReplacesSoThatRedoRestoresAHandEdit) {
    HistoryFolder folder;
    folder.Save(kCdb, "[db]\r\nA\r\n", "Rename Alpha.nes");
    folder.Save(kCdb, "[db]\r\nAB\r\n", "Exclude 2 ROMs");
    // Written past the history, and with bare \n endings, so a redo that rebuilt the saved bytes
    // or converted line ends would be noticed.
    WriteText(folder.dir.File(kCdb), "[db]\nedited by hand\n");
    ASSERT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Done);
    EXPECT_EQ(folder.Bytes(kCdb), "[db]\r\nA\r\n");
    // The redo brings back what the undo found on disk, not the "AB" that the second save wrote.
    ASSERT_EQ(RedoLastUndo(folder.Home()).status, HistoryStepStatus::Done);
    EXPECT_EQ(folder.Bytes(kCdb), "[db]\nedited by hand\n");
}

TEST(SaveHistory, ASaveThatChangesNothingKeepsNoStepAndANewSaveDropsTheRedo) {
    HistoryFolder folder;
    folder.Save(kCdb, "[db]\r\n", "Clear");
    EXPECT_FALSE(SaveWithHistory(folder.Home(), kCdb, "[db]\r\n", "Save custom settings").changed);
    // No bytes asks for the file to be absent. It already is, so this too counts as no change.
    EXPECT_FALSE(SaveWithHistory(folder.Home(), kOrd, std::nullopt, "Sort by title").changed);
    folder.Save(kCdb, "[db]\r\nA\r\n", "Rename Alpha.nes");
    folder.Save(kCdb, "[db]\r\nAB\r\n", "Exclude 2 ROMs");
    ASSERT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Done);
    EXPECT_EQ(folder.Descriptions(),
              (std::vector<std::string>{"Clear", "Rename Alpha.nes", "Exclude 2 ROMs (undone)"}));
    folder.Save(kOrd, "00000001|a.nes\r\n", "Move a.nes from 2 to 1");
    EXPECT_EQ(folder.Descriptions(), (std::vector<std::string>{"Clear", "Rename Alpha.nes", "Move a.nes from 2 to 1"}));
    EXPECT_EQ(RedoLastUndo(folder.Home()).status, HistoryStepStatus::NothingToDo);
    // The dropped step's kept files went with it.
    EXPECT_EQ(folder.HistoryNames(), (std::vector<std::string>{"2.old", "steps"}));
}

TEST(SaveHistory, KeepsTheLastTwentySaves) {
    HistoryFolder folder;
    // With the limit at 20 this saves 23 times, so saves 1 to 3 fall off the front and "Save 4"
    // becomes the oldest.
    for (int i = 1; i <= kMaxHistorySteps + 3; ++i)
        folder.Save(kOrd, "line " + std::to_string(i) + "\r\n", "Save " + std::to_string(i));
    const SaveHistory history = LoadSaveHistory(folder.Home());
    ASSERT_EQ(history.steps.size(), static_cast<std::size_t>(kMaxHistorySteps));
    EXPECT_EQ(history.steps.front().description, "Save 4");
    // One old copy for each kept step, plus the list itself: the copies of the dropped steps must
    // go too, or the directory would grow with every save.
    EXPECT_EQ(folder.HistoryNames().size(), static_cast<std::size_t>(kMaxHistorySteps) + 1);
    for (int i = 0; i < kMaxHistorySteps; ++i) ASSERT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Done);
    EXPECT_EQ(folder.Bytes(kOrd), "line 3\r\n");
    EXPECT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::NothingToDo);
}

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
    // The fields are id, file, state before, state after, time and description. A done step has
    // "-" for the state after, as that copy is made only by an undo; it reads back as hadFileAfter
    // true. The description comes last, so the | in "a|b.nes" needs no escaping. Ids may skip, as
    // from 4 to 7, but must rise.
    const std::string bytes =
        "# Tarvelin undo history: one save a line, the oldest first\r\n"
        "3|tarvelw.cdb|kept|-|1766656200|Exclude 5 ROMs\r\n"
        "4|tarvelw.ord|none|kept|1766656260|Move a|b.nes from 1 to 2\r\n"
        "7|tarvelw.ord|kept|none|1766656300|Sort by title\r\n";
    EXPECT_EQ(FormatSaveHistory(history), bytes);

    HistoryFolder folder;
    fs::create_directory(folder.Home() + std::string(kHistoryDirName));
    WriteText(folder.Home() + std::string(kHistoryDirName) + "/steps", bytes);
    history.steps[1].description = "Move a|b.nes from 1 to 2";  // a line break cannot be kept
    const SaveHistory read = LoadSaveHistory(folder.Home());
    EXPECT_TRUE(read.readable);
    EXPECT_EQ(read.steps, history.steps);
}

TEST(SaveHistory, ADamagedHistoryChangesNoFile) {
    const std::string header = "# Tarvelin undo history: one save a line, the oldest first\r\n";
    struct Case {
        const char* name;
        std::string steps;
        bool readable;
    };
    // The first six lists must be refused whole: a step may name only the two files with a
    // history, and done steps come before undone ones. The last list is well formed, so it loads,
    // but there is no 1.old to put back and the undo fails later.
    const std::vector<Case> cases = {
        {"a step of another file", header + "1|../tarvelw.ini|kept|-|0|x\r\n", false},
        {"a step of the settings", header + "1|tarvelw.ini|kept|-|0|x\r\n", false},
        {"a field missing", header + "1|tarvelw.cdb|kept|0|x\r\n", false},
        {"an unknown state", header + "1|tarvelw.cdb|kept|maybe|0|x\r\n", false},
        {"a done step after an undone one", header + "1|tarvelw.cdb|kept|kept|0|x\r\n2|tarvelw.cdb|kept|-|0|y\r\n",
         false},
        {"ids out of order", header + "2|tarvelw.cdb|kept|-|0|x\r\n1|tarvelw.cdb|kept|-|0|y\r\n", false},
        {"the kept copy missing", header + "1|tarvelw.cdb|kept|-|0|x\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryFolder folder;
        // Gives the undo something to spoil: a wrong restore or removal would show in the bytes
        // compared below.
        WriteText(folder.dir.File(kCdb), "[db]\r\nmine\r\n");
        fs::create_directory(folder.Home() + std::string(kHistoryDirName));
        WriteText(folder.Home() + std::string(kHistoryDirName) + "/steps", c.steps);
        EXPECT_EQ(LoadSaveHistory(folder.Home()).readable, c.readable);
        const HistoryStepOutcome outcome = UndoLastSave(folder.Home());
        // Failed, not NothingToDo: the user must learn that the history is unusable rather than
        // empty.
        EXPECT_EQ(outcome.status, HistoryStepStatus::Failed);
        EXPECT_NE(outcome.error, "");
        EXPECT_EQ(folder.Bytes(kCdb), "[db]\r\nmine\r\n");
        EXPECT_FALSE(fs::exists(folder.dir.File("tarvelw.ini")));
    }
}

TEST(SaveHistory, ASaveAfterADamagedHistoryStartsANewOne) {
    HistoryFolder folder;
    fs::create_directory(folder.Home() + std::string(kHistoryDirName));
    WriteText(folder.Home() + std::string(kHistoryDirName) + "/steps", "junk\r\n");
    // Save also asserts an empty historyError, so replacing an unreadable list is not reported as
    // an error.
    folder.Save(kCdb, "[db]\r\n", "Clear");
    EXPECT_EQ(folder.Descriptions(), std::vector<std::string>{"Clear"});
    ASSERT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Done);
    EXPECT_EQ(folder.Bytes(kCdb), std::nullopt);
}

TEST(SaveHistory, AFileThatCannotBeWrittenKeepsNoStep) {
    HistoryFolder folder;
    // A directory where the file should be: neither written nor replaced.
    fs::create_directory(folder.dir.File(kOrd));
    const HistorySaveOutcome outcome = SaveWithHistory(folder.Home(), kOrd, "x\r\n", "Move");
    EXPECT_FALSE(outcome.saved);
    // A step left by a failed save would offer an undo for a change that never happened.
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
    // Paths are compared once resolved, and by whole names. "tarvelw.undone" begins with the
    // directory's name but is outside it, and "tarvelw.undo/../KestrixMenu.gba" passes through the
    // directory yet ends beside it. None of these files exists here, so the answer cannot depend
    // on their being there.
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
