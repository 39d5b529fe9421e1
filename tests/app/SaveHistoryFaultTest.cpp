// The undo history under faults: a save, an undo or a redo killed at each change it makes, history
// files that are links or not files at all, kept copies that were damaged, new files that killed
// runs left behind, and lists of steps far larger than any the program writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

#include "app/HistoryFolder.h"
#include "app/SaveHistory.h"
#include "common/ReplacingFile.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

namespace tarvelin::testing {
namespace {

namespace fs = std::filesystem;

// tarvelw.cdb through a row of edits, as a user's renames and exclusions leave it.
const std::string kFirstCdb = "[db]\r\n00000001|Alpha|0|0|0|0|0|0\r\n";
// Each text is built from the one above it. Variables at namespace scope in one file are
// initialised in the order of their definitions, so these lines cannot be reordered.
const std::string kSecondCdb = kFirstCdb + "00000002|Bravo|0|0|0|0|0|0\r\n";
const std::string kThirdCdb = kSecondCdb + "00000003||1|0|0|0|0|0\r\n";
const std::string kFourthCdb = kThirdCdb + "00000004|Delta|0|0|0|0|0|0\r\n";

void SaveThreeEdits(const HistoryFolder& folder) {
    folder.Save(kCdb, kFirstCdb, "Rename G1.nes");
    folder.Save(kCdb, kSecondCdb, "Rename G2.nes");
    folder.Save(kCdb, kThirdCdb, "Exclude G3.nes");
}

// The steps as the user sees them, and tarvelw.cdb.
std::vector<std::string> HistoryView(const HistoryFolder& folder) {
    std::vector<std::string> view = folder.Descriptions();
    // A missing file shows as "(none)" and an empty one as nothing, so a removal cannot pass for
    // an emptied file.
    view.push_back("cdb: " + folder.Bytes(kCdb).value_or("(none)"));
    return view;
}

// The view, then every undo down to the first save and every redo back up, each with the file it
// leaves: two histories that walk alike keep the same files and steps.
std::vector<std::string> Walk(const HistoryFolder& folder) {
    // The walk is more than a look: it performs the undos and redos on the folder, so a folder can
    // be walked only once from the state under test.
    std::vector<std::string> seen = HistoryView(folder);
    for (const bool undo : {true, false}) {
        // One try more than the largest number of steps, so that a full history still gets to
        // NothingToDo. The bound also ends the walk if that answer never came.
        for (int i = 0; i <= kMaxHistorySteps; ++i) {
            const HistoryStepOutcome outcome = undo ? UndoLastSave(folder.Home()) : RedoLastUndo(folder.Home());
            if (outcome.status == HistoryStepStatus::NothingToDo) break;
            seen.push_back(std::string(undo ? "undo " : "redo ") + outcome.step.description + ": " +
                           folder.Bytes(kCdb).value_or("(none)") + outcome.error);
            if (outcome.status == HistoryStepStatus::Failed) return seen;
        }
    }
    return seen;
}

using Change = std::function<void(const HistoryFolder&, const HistoryFileChange&)>;

// Each change is run to its end once, then killed before its first file change, its second and so
// on, each time in a fresh folder. The walk afterwards must equal that of a folder where the
// change never ran, or that of one where it ran to the end. A mixture of the two fails.
TEST(SaveHistoryFault, ASaveUndoOrRedoKilledAtAnyChangeIsFinishedOrRolledBackByTheNext) {
    const auto threeEdits = [](const HistoryFolder& folder) { SaveThreeEdits(folder); };
    const auto oneUndone = [](const HistoryFolder& folder) {
        SaveThreeEdits(folder);
        ASSERT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Done);
    };
    const auto full = [](const HistoryFolder& folder) {
        for (int i = 1; i <= kMaxHistorySteps; ++i)
            folder.Save(kCdb, kFirstCdb + std::to_string(i) + "\r\n", "Save " + std::to_string(i));
    };
    const auto atTheTop = [](const HistoryFolder& folder) {
        SaveThreeEdits(folder);
        // The three steps take the last ids there are, so the next save finds no larger one to
        // give its step.
        folder.MoveIdsTo({kMaxStepId - 2, kMaxStepId - 1, kMaxStepId});
    };
    const Change undo = [](const HistoryFolder& folder, const HistoryFileChange& hook) {
        (void)UndoLastSave(folder.Home(), hook);
    };
    const Change redo = [](const HistoryFolder& folder, const HistoryFileChange& hook) {
        (void)RedoLastUndo(folder.Home(), hook);
    };
    const Change save = [](const HistoryFolder& folder, const HistoryFileChange& hook) {
        (void)SaveWithHistory(folder.Home(), kCdb, kFourthCdb, "Rename G4.nes", hook);
    };
    const Change removal = [](const HistoryFolder& folder, const HistoryFileChange& hook) {
        (void)SaveWithHistory(folder.Home(), kCdb, std::nullopt, "Clear custom settings", hook);
    };
    struct Case {
        const char* name;
        std::function<void(const HistoryFolder&)> setUp;
        Change change;
    };
    const std::vector<Case> cases = {
        {"an undo", threeEdits, undo},
        {"a redo", oneUndone, redo},
        {"a save", threeEdits, save},
        {"a save that drops the redo", oneUndone, save},
        {"a save that drops the oldest step", full, save},
        {"a removal", threeEdits, removal},
        {"a save past the largest id", atTheTop, save},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryFolder notDone, done;
        c.setUp(notDone);
        c.setUp(done);
        c.change(done, {});
        const std::vector<std::string> before = Walk(notDone);
        const std::vector<std::string> after = Walk(done);
        // If both walks were alike, the check in the loop could not tell a change rolled back from
        // one finished.
        ASSERT_NE(before, after);
        int changes = 0;
        // The number of changes is not known beforehand: the loop goes on until killAt is past the
        // last one and the child gets to its end.
        for (int killAt = 1;; ++killAt) {
            SCOPED_TRACE("killed before change " + std::to_string(killAt));
            HistoryFolder folder;
            c.setUp(folder);
            // The kill has to hit a child: SIGKILL cannot be caught and ends the whole process,
            // with no destructor run to tidy up. What it leaves on disk stays for the parent to
            // walk.
            const ChildResult child = RunInChild([&] {
                int calls = 0;
                c.change(folder, [&](const std::string&) {
                    // The hook is called before a change is made, so killAt 1 leaves the folder as
                    // it was set up, and killAt 2 leaves it with the first change alone.
                    if (++calls == killAt) ::raise(SIGKILL);
                });
                return std::string("finished");
            });
            const std::vector<std::string> walked = Walk(folder);
            EXPECT_TRUE(walked == before || walked == after) << ::testing::PrintToString(walked);
            if (child.report == "finished") break;
            EXPECT_EQ(child.signal, SIGKILL);
            ++changes;
            ASSERT_LT(changes, 50);
        }
        // The copy, the list under way, the file and the list settled, at the least.
        EXPECT_GE(changes, 4);
    }
}

// The third change puts tarvelw.cdb back and the fourth settles the list. A kill before the third
// leaves the file with "Bravo" and one before the fourth leaves it without, while the list shows
// the undo under way both times.
TEST(SaveHistoryFault, AnUndoKilledBeforeItsListIsWrittenLosesNoStep) {
    // Killed after it has put tarvelw.cdb back, and before that: the next undo and redo bring back
    // "Bravo" all the same.
    for (const int killAt : {3, 4}) {
        SCOPED_TRACE(killAt);
        HistoryFolder folder;
        folder.Save(kCdb, kFirstCdb, "Rename G1.nes");
        folder.Save(kCdb, kSecondCdb, "Rename G2.nes");
        const ChildResult child = RunInChild([&] {
            int calls = 0;
            (void)UndoLastSave(folder.Home(), [&](const std::string&) {
                if (++calls == killAt) ::raise(SIGKILL);
            });
            return std::string("finished");
        });
        ASSERT_EQ(child.signal, SIGKILL);
        ASSERT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Done);
        // How many steps can be redone depends on how the killed undo was settled, so the redo
        // runs until it has nothing left, not a fixed number of times.
        while (RedoLastUndo(folder.Home()).status == HistoryStepStatus::Done) {
        }
        EXPECT_EQ(folder.Bytes(kCdb), kSecondCdb);
        EXPECT_EQ(folder.Descriptions(), (std::vector<std::string>{"Rename G1.nes", "Rename G2.nes"}));
    }
}

TEST(SaveHistoryFault, ASaveKilledBeforeItsFileAndAnEditByHandAfterKeepBoth) {
    HistoryFolder folder;
    SaveThreeEdits(folder);
    // Killed with its copy and its list written, before the file was replaced.
    const ChildResult child = RunInChild([&] {
        int calls = 0;
        (void)SaveWithHistory(folder.Home(), kCdb, kFourthCdb, "Rename G4.nes", [&](const std::string& path) {
            // The path is checked besides the count: if the third change were not to tarvelw.cdb,
            // there would be no kill, and the check of the signal would fail instead of the test
            // going on from another state.
            if (++calls == 3 && path == folder.dir.File(kCdb)) ::raise(SIGKILL);
        });
        return std::string("finished");
    });
    ASSERT_EQ(child.signal, SIGKILL);
    // Neither the bytes from before the save nor those it was to write, so the file does not tell
    // whether the save came through.
    const std::string byHand = kThirdCdb + "00000005|By hand|0|0|0|0|0|0\r\n";
    WriteText(folder.dir.File(kCdb), byHand);
    EXPECT_EQ(folder.Descriptions(),
              (std::vector<std::string>{"Rename G1.nes", "Rename G2.nes", "Exclude G3.nes", "Rename G4.nes"}));
    ASSERT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Done);
    EXPECT_EQ(folder.Bytes(kCdb), kThirdCdb);
    ASSERT_EQ(RedoLastUndo(folder.Home()).status, HistoryStepStatus::Done);
    // The redo brings back the file as the undo found it, not kFourthCdb, which never reached the
    // file. The undo must therefore keep a fresh copy of the file before it replaces it.
    EXPECT_EQ(folder.Bytes(kCdb), byHand);
}

TEST(SaveHistoryFault, HistoryFilesThatAreNotFilesOfTheirOwnAreNeverWrittenThrough) {
    enum class Run { Undo, Redo, Save };
    struct Case {
        const char* name;
        bool undoFirst;     // the last step is undone before the file is planted
        std::string plant;  // the history's file that is planted
        char kind;          // 's' a link to the file outside, 'h' a second name of it, 'p' a FIFO, 'd' a folder
        Run run;
        bool refused;  // an undo or redo refuses; a save is done but keeps no step
    };
    // Step 2 is the last one, so undoing it reads 2.old and writes 2.new for a later redo, and
    // redoing it does the reverse. A new save makes 3.old, and a link planted there is the one
    // case that stops nothing: the save keeps its step, and the file outside still stays as it
    // was.
    const std::vector<Case> cases = {
        {"the kept copy an undo writes links outside", false, "2.new", 's', Run::Undo, true},
        {"the kept copy an undo reads links outside", false, "2.old", 's', Run::Undo, true},
        {"the kept copy an undo reads is a second name", false, "2.old", 'h', Run::Undo, true},
        {"the kept copy an undo reads is a FIFO", false, "2.old", 'p', Run::Undo, true},
        {"the kept copy an undo reads is a folder", false, "2.old", 'd', Run::Undo, true},
        {"the kept copy a redo writes links outside", true, "2.old", 's', Run::Redo, true},
        {"the kept copy a redo writes is a second name", true, "2.old", 'h', Run::Redo, true},
        {"the kept copy a redo reads links outside", true, "2.new", 's', Run::Redo, true},
        {"the list links outside, for an undo", false, "steps", 's', Run::Undo, true},
        {"the list links outside, for a save", false, "steps", 's', Run::Save, true},
        {"the list is a second name, for a save", false, "steps", 'h', Run::Save, true},
        {"the next step's copy links outside", false, "3.old", 's', Run::Save, false},
        {"the folder links outside, for an undo", false, "", 's', Run::Undo, true},
        {"the folder links outside, for a save", false, "", 's', Run::Save, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryFolder folder;
        TempDir outside;
        folder.Save(kCdb, kFirstCdb, "Rename G1.nes");
        folder.Save(kCdb, kSecondCdb, "Rename G2.nes");
        if (c.undoFirst) {
            ASSERT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Done);
        }
        const std::string victim = outside.File("victim");
        const std::string victimBytes = "another home's file\r\n";
        WriteText(victim, victimBytes);
        std::string planted = folder.History(c.plant);
        if (c.plant.empty()) {
            // The whole folder, moved outside and linked to.
            planted = folder.Home() + std::string(kHistoryDirName);
            // Moved before the link is made, as the link takes over its name. rename works within
            // one file system only, so both temporary folders have to be on the same one.
            fs::rename(planted, outside.File("history"));
            fs::create_directory_symlink(outside.File("history"), planted);
        } else {
            // The name may not exist yet, as with 2.new before an undo or 3.old before a save;
            // remove then returns false and raises no error.
            fs::remove(planted);
            switch (c.kind) {
                case 's': fs::create_symlink(victim, planted); break;
                case 'h': fs::create_hard_link(victim, planted); break;
                // Opening a FIFO to read normally waits for a writer, and none comes here: the
                // undo has to notice the kind of file without hanging.
                case 'p': ASSERT_EQ(::mkfifo(planted.c_str(), 0644), 0); break;
                default: fs::create_directory(planted); break;
            }
        }
        // Taken after the planting, so that a name that appears or goes later, such as a new file
        // made through the link, is the run's doing.
        const std::vector<std::string> outsideNames = NamesIn(outside);
        const auto movedNames = [&] {
            std::vector<std::string> names;
            for (const auto& item : fs::directory_iterator(outside.File("history")))
                names.push_back(item.path().filename().string());
            std::sort(names.begin(), names.end());
            return names;
        };
        // Only the cases with an empty plant have a folder "history" outside; for the others the
        // iterator would throw.
        const std::vector<std::string> moved = c.plant.empty() ? movedNames() : std::vector<std::string>{};
        const std::optional<std::string> cdb = folder.Bytes(kCdb);
        if (c.run == Run::Save) {
            const HistorySaveOutcome outcome = SaveWithHistory(folder.Home(), kCdb, kThirdCdb, "Exclude G3.nes");
            // Saving goes on without the history: tarvelw.cdb gets its new bytes in every case,
            // and historyError alone tells that no step was kept.
            EXPECT_TRUE(outcome.saved);
            EXPECT_EQ(outcome.historyError.empty(), !c.refused) << outcome.historyError;
            EXPECT_EQ(folder.Bytes(kCdb), kThirdCdb);
        } else {
            const HistoryStepOutcome outcome =
                c.run == Run::Undo ? UndoLastSave(folder.Home()) : RedoLastUndo(folder.Home());
            EXPECT_EQ(outcome.status, HistoryStepStatus::Failed);
            EXPECT_NE(outcome.error.find("not a file of its own"), std::string::npos) << outcome.error;
            EXPECT_EQ(folder.Bytes(kCdb), cdb);
        }
        EXPECT_EQ(ReadText(victim), victimBytes);
        EXPECT_EQ(NamesIn(outside), outsideNames);
        if (c.plant.empty()) {
            EXPECT_EQ(movedNames(), moved);
            EXPECT_EQ(ReadText(outside.File("history/2.old")), kFirstCdb);
        }
    }
}

TEST(SaveHistoryFault, AKeptCopyThatIsNotTheFileThatWasKeptIsRefused) {
    struct Case {
        const char* name;
        bool redo;         // the step is undone first, and its copy for redo damaged
        std::string copy;  // the damaged copy
        std::function<std::string(const std::string&)> damage;
    };
    // The first 20 bytes end right after "Alpha", in the middle of a line.
    const auto cut = [](const std::string& bytes) { return bytes.substr(0, 20); };
    const auto flipped = [](std::string bytes) {
        // 3.old holds kSecondCdb, 62 bytes, so byte 31 changes: a '0' in Alpha's line becomes '1'.
        // The length and the layout of the line stay right, and only a check of the contents can
        // notice it.
        bytes[bytes.size() / 2] ^= 1;
        return bytes;
    };
    const auto longer = [](const std::string& bytes) { return bytes + "00000009|Extra|0|0|0|0|0|0\r\n"; };
    const std::vector<Case> cases = {
        {"cut to 20 bytes", false, "3.old", cut},
        {"one bit changed", false, "3.old", flipped},
        {"a line added", false, "3.old", longer},
        {"the copy for redo cut", true, "3.new", cut},
        {"the copy for redo changed", true, "3.new", flipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryFolder folder;
        SaveThreeEdits(folder);
        if (c.redo) {
            // 3.new is written by this undo, so there is no copy for redo to damage before it.
            ASSERT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Done);
        }
        const std::string copy = folder.History(c.copy);
        WriteText(copy, c.damage(ReadText(copy)));
        // Read after the damage and before the run. The list must be the same afterwards, so a
        // refused step is neither dropped nor marked as undone or redone.
        const std::string steps = ReadText(folder.History("steps"));
        const std::optional<std::string> cdb = folder.Bytes(kCdb);
        const HistoryStepOutcome outcome = c.redo ? RedoLastUndo(folder.Home()) : UndoLastSave(folder.Home());
        EXPECT_EQ(outcome.status, HistoryStepStatus::Failed);
        EXPECT_NE(outcome.error.find("kept copy " + copy + " is damaged"), std::string::npos) << outcome.error;
        EXPECT_EQ(folder.Bytes(kCdb), cdb);
        EXPECT_EQ(ReadText(folder.History("steps")), steps);
    }
}

// Leaves the new file of a write of target as a process killed outright in the middle of it would.
void LeaveNewFile(const std::string& target) {
    // Killed from inside, after some bytes are written and before the new file takes the target's
    // name. No destructor runs, so the unfinished file stays in the folder under a name of its
    // own.
    Child child([&](int) {
        ReplacingFile file(target);
        if (file.Open()) file.Write("partial");
        ::raise(SIGKILL);
    });
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait().signal, SIGKILL);
}

TEST(SaveHistoryFault, NewFilesOfKilledRunsAreRemovedWhenTheHistoryIsOpened) {
    for (const bool bySave : {false, true}) {
        SCOPED_TRACE(bySave ? "a save" : "an undo");
        HistoryFolder folder;
        SaveThreeEdits(folder);
        // The copies of steps that are no longer in the list, and of the list itself.
        for (const char* name : {"7.new", "8.old", "steps", "2.old"}) LeaveNewFile(folder.History(name));
        // One being written now by a process that runs: left alone.
        ReplacingFile running(folder.History("9.new"));
        // Held open in this process while the history is opened. The clean-up has to tell it from
        // what dead processes left, though its name is formed in the same way.
        ASSERT_TRUE(running.Open());
        ASSERT_TRUE(running.Write("being written"));
        const auto hiddenNames = [&] {
            std::vector<std::string> hidden;
            for (const std::string& name : folder.HistoryNames())
                if (name.front() == '.') hidden.push_back(name);
            return hidden;
        };
        ASSERT_EQ(hiddenNames().size(), 5u);
        if (bySave) {
            folder.Save(kCdb, kFourthCdb, "Rename G4.nes");
        } else {
            ASSERT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Done);
        }
        const std::vector<std::string> hidden = hiddenNames();
        ASSERT_EQ(hidden.size(), 1u) << ::testing::PrintToString(hidden);
        EXPECT_TRUE(hidden[0].starts_with(".9.new.")) << hidden[0];
        running.Abandon();
    }
}

TEST(SaveHistoryFault, ListsOfStepsFarLargerThanAnyWrittenAreRefusedInLittleMemory) {
    const std::string header = "# Tarvelin undo history: one save a line, the oldest first\r\n";
    const auto steps = [&](int count) {
        std::string text = header;
        for (int i = 1; i <= count; ++i) text += std::to_string(i) + "|tarvelw.ord|kept|-|1766656200|Move\r\n";
        return text;
    };
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> write;
    };
    const std::vector<Case> cases = {
        {"one line of 300 MB",
         [](const std::string& path) {
             WriteText(path, "1|tarvelw.ord|kept|-|1766656200|");
             // 300 << 20 is 314572800 bytes. Lengthening the file with truncate spares the test
             // from building and writing a string of that size.
             ASSERT_EQ(::truncate(path.c_str(), 300 << 20), 0);  // NUL bytes, no line end
         }},
        {"3,000,000 steps", [&](const std::string& path) { WriteText(path, steps(3'000'000)); }},
        {"one step more than are kept", [&](const std::string& path) { WriteText(path, steps(kMaxHistorySteps + 1)); }},
        {"a step more than are kept and a save under way",
         [&](const std::string& path) {
             // A save under way is something the next opening would normally settle; with too many
             // steps before it, the list is refused all the same.
             WriteText(path, steps(kMaxHistorySteps + 1) + "99|tarvelw.ord|saving|none|none|1766656200|Move\r\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryFolder folder;
        fs::create_directory(folder.Home() + std::string(kHistoryDirName));
        c.write(folder.History("steps"));
        // Each in a child of its own, so that the memory it costs can be measured.
        const auto memoryOf = [](const std::function<void()>& body) {
            const long extra = ExtraPeakMemory(body);
            // A negative result stands for a child that died. It would pass the upper bound below,
            // so it needs a check of its own.
            EXPECT_GE(extra, 0) << "the process died";
            // 16 MB, widened by a factor for sanitizer builds, is far less than the 300 MB line,
            // so reading that list whole into memory fails here.
            EXPECT_LT(extra, 16L * (1 << 20) * kSanitizerMemoryFactor);
        };
        // What the calls return in the child is thrown away, so they are made again below for
        // their results.
        memoryOf([&] { (void)LoadSaveHistory(folder.Home()); });
        memoryOf([&] { (void)UndoLastSave(folder.Home()); });
        EXPECT_FALSE(LoadSaveHistory(folder.Home()).readable);
        // Failed, not NothingToDo: a list that cannot be read must not pass for an empty one.
        EXPECT_EQ(UndoLastSave(folder.Home()).status, HistoryStepStatus::Failed);
        // Made only once, since it replaces the planted list. The child's save is on disk, and the
        // parent reads the new list from there.
        memoryOf([&] { (void)SaveWithHistory(folder.Home(), kOrd, "00000001|a.nes\r\n", "Move a.nes"); });
        // The save started a new history.
        EXPECT_EQ(folder.Descriptions(), std::vector<std::string>{"Move a.nes"});
    }
}

}  // namespace
}  // namespace tarvelin::testing
