// What a drop on the main window comes to: the ROM path, a refusal, nothing to copy, or the question
// with the copies it would make.
#include "app/DropPlan.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "support/TestFiles.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteText;

// The ROM folder "roms/" holds Alpha.nes; "incoming/" and "incoming2/" hold what is dropped.
class DropPlanTest : public ::testing::Test {
protected:
    // Builds the folders before the files, and "incoming" before what lies in it, because
    // create_directory makes one level only. Golf.nes is a folder in spite of its name. Each small
    // file holds its own relative path as text, which lets a test tell whose bytes a copy has.
    DropPlanTest() {
        for (const char* dir : {"roms", "incoming", "incoming2", "incoming/more", "incoming/Golf.nes"})
            fs::create_directory(home_.File(dir));
        for (const char* file :
             {"roms/Alpha.nes", "incoming/Alpha.nes", "incoming/Delta.nes", "incoming/Echo.NES", "incoming/Foxtrot.zip",
              "incoming/Golf Kit.7Z", "incoming/notes.txt", "incoming/Hotel.nes.bak", "incoming2/Delta.nes"})
            WriteText(home_.File(file), file);
        // A pipe, a sparse file of 3 GiB, and one of exactly the 64 MiB that a ROM may have.
        ::mkfifo(home_.File("incoming/Pipe.nes").c_str(), 0644);
        // resize_file needs an existing file, so an empty one is written first. Growing it to
        // 3221225472 bytes writes no data.
        WriteText(home_.File("incoming/Sparse.nes"), "");
        fs::resize_file(home_.File("incoming/Sparse.nes"), uintmax_t{3} << 30);
        WriteText(home_.File("incoming/Just64.nes"), "");
        // 67108864 bytes, the largest size still taken; the copying test later adds one byte to go
        // past it.
        fs::resize_file(home_.File("incoming/Just64.nes"), uintmax_t{64} << 20);
    }

    // Ends in a slash, because targets are compared with this text and the name simply joined.
    std::string RomFolder() const { return home_.Dir() + "roms/"; }
    // A name starting with "../" leads out again: "../incoming2/Delta.nes" becomes
    // "incoming/../incoming2/Delta.nes".
    std::string Incoming(const std::string& name) const { return home_.File("incoming/" + name); }

    // gtest makes a new fixture for each test, so files that one test adds or grows do not reach
    // the next. The cases inside EachKindOfDrop do share one.
    TempDir home_;
};

TEST_F(DropPlanTest, EachKindOfDrop) {
    struct Case {
        const char* name;
        std::vector<std::string> dropped;  // in "incoming/"; "../" reaches the other folders
        bool deltaThere;                   // the ROM folder also holds a Delta.nes
        DropAction action;
        std::vector<std::string> copied;  // the names copied, in order
        std::string text;                 // of the prompt; "%" is the ROM folder
    };
    // Shared by the three cases at the end, where the drop holds neither a ROM file nor exactly
    // one folder.
    const std::string refusal =
        "Drop one folder to make it the Rom Path, or .nes, .zip and .7z files to copy them into it.";
    // Each dropped item that is not copied is counted under one reason. In the mixed case four
    // items give one copy and three ignored. In "only names that are there", Alpha.nes and both
    // Delta.nes files make three already there, which needs deltaThere, as otherwise the first
    // Delta.nes would be copied.
    const Case cases[] = {
        {"one folder", {"more"}, false, DropAction::TakeRomPath, {}, ""},
        {"a folder named like a ROM", {"Golf.nes"}, false, DropAction::TakeRomPath, {}, ""},
        {"ROM files in any letter case",
         {"Delta.nes", "Echo.NES", "Foxtrot.zip", "Golf Kit.7Z"},
         false,
         DropAction::AskToCopy,
         {"Delta.nes", "Echo.NES", "Foxtrot.zip", "Golf Kit.7Z"},
         "Copy 4 Rom Files Into %?"},
        {"one ROM file", {"Delta.nes"}, false, DropAction::AskToCopy, {"Delta.nes"}, "Copy 1 Rom File Into %?"},
        {"mixed: folders and other files are ignored",
         {"more", "Echo.NES", "notes.txt", "Hotel.nes.bak"},
         false,
         DropAction::AskToCopy,
         {"Echo.NES"},
         "Copy 1 Rom File Into %?\n3 items are not .nes, .zip or .7z, ignored."},
        {"a file gone before the drop is ignored",
         {"Delta.nes", "Missing.nes"},
         false,
         DropAction::AskToCopy,
         {"Delta.nes"},
         "Copy 1 Rom File Into %?\n1 item is not .nes, .zip or .7z, ignored."},
        {"the first of two dropped with one name",
         {"Delta.nes", "../incoming2/Delta.nes"},
         false,
         DropAction::AskToCopy,
         {"Delta.nes"},
         "Copy 1 Rom File Into %?\n1 file is already there, not overwritten."},
        {"a name that is in the ROM folder",
         {"Alpha.nes", "Echo.NES", "more"},
         false,
         DropAction::AskToCopy,
         {"Echo.NES"},
         "Copy 1 Rom File Into %?\n1 file is already there, not overwritten.\n1 item is not .nes, .zip or .7z, "
         "ignored."},
        {"only names that are there",
         {"Alpha.nes", "../incoming2/Delta.nes", "Delta.nes"},
         true,
         DropAction::NothingToCopy,
         {},
         "Nothing To Copy Into %\n3 files are already there, not overwritten."},
        {"a ROM name that is no plain file or too large for a ROM",
         {"Delta.nes", "Pipe.nes", "Sparse.nes", "Just64.nes"},
         false,
         DropAction::AskToCopy,
         {"Delta.nes", "Just64.nes"},
         "Copy 2 Rom Files Into %?\n2 files are not a plain file of at most 64 MiB, not copied."},
        {"only ROM files too large",
         {"Sparse.nes"},
         false,
         DropAction::NothingToCopy,
         {},
         "Nothing To Copy Into %\n1 file is not a plain file of at most 64 MiB, not copied."},
        {"no ROM file", {"notes.txt"}, false, DropAction::Refuse, {}, refusal},
        {"two folders", {"more", "Golf.nes"}, false, DropAction::Refuse, {}, refusal},
        {"nothing there", {"Missing.nes"}, false, DropAction::Refuse, {}, refusal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be there before the planning, which looks into the ROM folder for names already
        // taken.
        if (c.deltaThere) WriteText(home_.File("roms/Delta.nes"), "there");
        std::vector<std::string> paths;
        for (const std::string& name : c.dropped) paths.push_back(Incoming(name));

        const DropPlan plan = PlanDrop(paths, RomFolder());

        EXPECT_EQ(plan.action, c.action);
        std::vector<std::string> copied;
        for (const DroppedRomCopy& copy : plan.copies) {
            copied.push_back(copy.name);
            EXPECT_EQ(fs::path(copy.source).filename(), copy.name);
            // Compares the folders themselves and not their spelling. It also proves that of two
            // files named Delta.nes the first dropped wins, since the other lies in "incoming2".
            EXPECT_TRUE(fs::equivalent(fs::path(copy.source).parent_path(), home_.File("incoming")));
            EXPECT_EQ(copy.target, RomFolder() + copy.name);
        }
        EXPECT_EQ(copied, c.copied);
        // A folder is taken without a question, so there is no prompt to check, only the path
        // itself.
        if (c.action == DropAction::TakeRomPath) {
            EXPECT_EQ(plan.folder, paths.front());
        } else {
            std::string text = c.text;
            // The temporary folder's path is known only at run time. The refusal has no "%", and
            // replacing at npos would throw, hence the test.
            if (const auto at = text.find('%'); at != std::string::npos) text.replace(at, 1, RomFolder());
            EXPECT_EQ(MessageText(plan.prompt), text);
            // Only a drop with something to copy asks; a refusal and nothing to copy share the
            // warning's caption and its single OK button.
            const bool asks = c.action == DropAction::AskToCopy;
            EXPECT_STREQ(MessageCaption(plan.prompt.id), asks ? "Copy Roms" : "Warning!");
            EXPECT_EQ(MessageStyleOf(plan.prompt.id),
                      asks ? MessageStyle::OkCancelQuestion : MessageStyle::OkExclamation);
        }
        // The cases share one ROM folder, and a later one expects Delta.nes to be copied, so it
        // must not stay behind.
        if (c.deltaThere) fs::remove(home_.File("roms/Delta.nes"));
    }
}

TEST_F(DropPlanTest, PlanningCopiesNothing) {
    // The copies are the window's to make, after its question.
    PlanDrop({Incoming("Delta.nes"), Incoming("Echo.NES")}, RomFolder());
    EXPECT_FALSE(fs::exists(home_.File("roms/Delta.nes")));
    EXPECT_FALSE(fs::exists(home_.File("roms/Echo.NES")));
}

// The copies: byte for byte, none over a file that turned up meanwhile, none of a file that grew
// past a ROM's size since the plan, and the progress up to 100.
TEST_F(DropPlanTest, CopiesAreMadeWholeOrNotAtAll) {
    // All three can be copied at this point. What spoils two of them happens after the plan, so
    // the copying has to check the target and the size again itself.
    const DropPlan plan = PlanDrop({Incoming("Delta.nes"), Incoming("Echo.NES"), Incoming("Just64.nes")}, RomFolder());
    ASSERT_EQ(plan.copies.size(), 3u);
    WriteText(home_.File("roms/Echo.NES"), "came meanwhile");
    // One byte past the limit, 67108865 in all.
    fs::resize_file(home_.File("incoming/Just64.nes"), (uintmax_t{64} << 20) + 1);
    std::vector<int> heard;
    const std::vector<std::string> failed =
        CopyDroppedRoms(plan.copies, [&](int percent) { heard.push_back(percent); });
    // A failure does not end the run: Just64.nes is still tried after Echo.NES, and the names come
    // back in the plan's order.
    EXPECT_EQ(failed, (std::vector<std::string>{"Echo.NES", "Just64.nes"}));
    EXPECT_EQ(testing::ReadText(home_.File("roms/Delta.nes")), "incoming/Delta.nes");
    EXPECT_EQ(testing::ReadText(home_.File("roms/Echo.NES")), "came meanwhile");
    // The refused file leaves nothing behind under its name, not even a part.
    EXPECT_FALSE(fs::exists(home_.File("roms/Just64.nes")));
    // Stops the test here if no progress was heard, because back() on an empty vector is
    // undefined.
    ASSERT_FALSE(heard.empty());
    // Repeated percentages are allowed, falling ones are not. The last must be 100 even though two
    // of the three copies failed.
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_EQ(heard.back(), 100);
}

// The names follow in the order given, one to a line, with no line break after the last.
TEST_F(DropPlanTest, CopyFailedNamesEachFileOnALine) {
    const Message prompt = CopyFailedMessage("/roms/", {"Delta.nes", "Echo.NES"});
    EXPECT_EQ(MessageText(prompt), "Unable To Copy Into /roms/:\nDelta.nes\nEcho.NES");
    EXPECT_STREQ(MessageCaption(prompt.id), "Error!");
    EXPECT_EQ(MessageStyleOf(prompt.id), MessageStyle::OkExclamation);
}

}  // namespace
}  // namespace tarvelin
