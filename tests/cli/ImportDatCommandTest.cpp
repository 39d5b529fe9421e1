// `tarvelin import-dat`: a DAT into the main database at the varsfile path or elsewhere, the counts it
// prints, and that the next scan names ROMs from it.
#include <gtest/gtest.h>

#include "cli/CliRun.h"
#include "common/DirectoryLock.h"

namespace tarvelin::testing {
namespace {

// A clrmamepro DAT with a header-skip rule: the Beta row names the folder's ROM; the second row still
// carries its header (its size is 16 over a multiple of 1024) and is skipped.
std::string SetDat(const Bytes& beta) {
    // The Beta row gives 16384 bytes, the 16400 of the folder's image less its 16-byte header.
    // Gamma's 16400 is 16 * 1024 + 16, which is what makes the import count it as headered. Each
    // import of this text therefore has one usable row and one skipped row.
    return "clrmamepro (\n\tname \"Test Set\"\n\theader \"nes-header.xml\"\n)\n"
           "game (\n\tname \"Beta Racer (E)\"\n\trom ( name \"Beta Racer (E).nes\" size 16384 crc " +
           KeyOf(beta) +
           " )\n)\n"
           "game (\n\tname \"Gamma\"\n\trom ( name \"Gamma.nes\" size 16400 crc 12345678 )\n)\n";
}

struct DatFolder : CliFolder {
    // Declared as a member so that it is ready before the constructor body runs: the same bytes go
    // into Beta.nes and supply the crc in set.dat. Were the two to differ, the scan would not find
    // the imported name.
    const Bytes beta = InesImage(16400, 2);

    DatFolder() {
        Write("kestrix.gba", Bytes(4096, 0xAA));
        Write("Beta.nes", beta);
        WriteText("set.dat", SetDat(beta));
    }
};

TEST(CliImportDat, CreatesTheMainDatabaseThatTheScanUses) {
    DatFolder folder;
    const RunResult imported = folder.Run({"import-dat", "set.dat"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "Created " + folder.Home() + "tarvelw.mdb with 1 ROM, kept 0, skipped 1 (1 headered).\n");
    EXPECT_EQ(imported.err, "");
    // The whole file is compared, so the order of the header lines counts too. The third line is
    // the marker that a later import demands of an existing database. The DAT has no flags or
    // follow values, so the new record gets 0 for both.
    EXPECT_EQ(folder.Text("tarvelw.mdb"),
              CrLfLines({"Tarvelin main database, imported from Test Set",
                         "One known ROM a line: crc|name|flags|follow (comment)", "- Sprite following Variables",
                         KeyOf(folder.beta) + "|Beta Racer (E)|0|0"}));

    // The file is called Beta.nes, so the title "Beta Racer" can only have come from the imported
    // record. The 11 characters are the ten of the title and the line break.
    const RunResult listed = folder.Run({"list", "--menu"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out.substr(0, 11), "Beta Racer\n");

    // The record made by the first run now counts as kept, and the headered row is skipped again.
    const RunResult again = folder.Run({"import-dat", "set.dat"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out,
              "Nothing to add: " + folder.Home() + "tarvelw.mdb is unchanged, kept 1, skipped 1 (1 headered).\n");
}

TEST(CliImportDat, IntoAnotherFileAndTheTipForLookUpsThatAreOff) {
    DatFolder folder;
    folder.WriteText("tarvelw.ini", "lookupname=0\r\nusevars=0\r\n");
    // This record has values and a comment of its own, which the import must carry over unchanged;
    // the new record goes after it.
    folder.WriteText("mine.mdb", MainDatabaseText({"abcdef01|Mine (U)|3|4 (kept)"}));
    const RunResult into = folder.Run({"import-dat", "set.dat", "--into", "mine.mdb"});
    EXPECT_EQ(into.status, 0) << into.err;
    EXPECT_EQ(into.out, "Added 1 ROM to mine.mdb, kept 0, skipped 1 (1 headered).\n");
    EXPECT_EQ(folder.Text("mine.mdb"),
              MainDatabaseText({"abcdef01|Mine (U)|3|4 (kept)", KeyOf(folder.beta) + "|Beta Racer (E)|0|0"}));

    // The lookups were off in the run above as well, but only an import into the varsfile path
    // prints the tip. That run wrote to mine.mdb alone, so this one still reports "Created".
    const RunResult varsfile = folder.Run({"import-dat", "set.dat"});
    EXPECT_EQ(varsfile.status, 0);
    EXPECT_EQ(varsfile.out,
              "Created " + folder.Home() +
                  "tarvelw.mdb with 1 ROM, kept 0, skipped 1 (1 headered).\n"
                  "Names and values come from it with lookupname and usevars on: tarvelin set lookupname on; "
                  "tarvelin set usevars on\n");
}

TEST(CliImportDat, FailuresLeaveTheFilesAlone) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // Compared as a prefix of the error output, so a case may leave out the end of a message,
        // as "not a DAT" does.
        std::string err;
    };
    const Case cases[] = {
        {"no DAT file", {"import-dat", "missing.dat"}, "tarvelin: import-dat: Cannot read the DAT file missing.dat\n"},
        {"not a DAT",
         {"import-dat", "kestrix.gba"},
         "tarvelin: import-dat: kestrix.gba is not a DAT file that can be read"},
        {"no marker line",
         {"import-dat", "set.dat", "--into", "notes.txt"},
         "tarvelin: import-dat: notes.txt is not a main database: it has no line \"- Sprite following Variables\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DatFolder folder;
        folder.WriteText("notes.txt", "just notes\r\n");
        const RunResult result = RunChangingNothing(folder, c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.substr(0, c.err.size()), c.err);
    }
}

TEST(CliImportDat, IsRefusedWhileTheWindowHasTheDirectoryOpen) {
    DatFolder folder;
    // Declared after the folder, so it is destroyed first and the lock is gone before the folder
    // is.
    DirectoryLock window;
    ASSERT_EQ(window.Acquire(folder.Home(), "window", std::chrono::milliseconds(0)), DirectoryLock::Status::Acquired);
    const RunResult result = folder.Run({"import-dat", "set.dat"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tarvelin: import-dat: the Tarvelin window has " + folder.Home() +
                              " open; close it, then run the command again\n");
    EXPECT_FALSE(folder.Exists("tarvelw.mdb"));
}

}  // namespace
}  // namespace tarvelin::testing
