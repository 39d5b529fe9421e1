// The saved menu order: `tarvelin move` writes tarvelw.ord, every later scan (list, build, order)
// follows it, ROMs it does not name go where their titles place them, `order --reset` deletes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/CliRun.h"

namespace tarvelin::testing {
namespace {

// Three ROMs in title order: Alpha, Beta, Gamma.
struct OrderFolder : CliFolder {
    // The three images have one size and differ only in the second argument. They are kept as
    // members so that a test can build the expected line of a ROM from the same bytes that were
    // written to the folder.
    const Bytes alpha = InesImage(16400, 1);
    const Bytes beta = InesImage(16400, 2);
    const Bytes gamma = InesImage(16400, 3);

    OrderFolder() {
        WriteText("kestrix.gba", "KTRX");
        Write("Alpha.nes", alpha);
        Write("Beta.nes", beta);
        Write("Gamma.nes", gamma);
    }

    // Gives one record as tarvelw.ord holds it: the image's key, a bar, the file name and CR LF.
    // The name goes in as given, so a name with a line break must be passed in its escaped form.
    std::string Line(const Bytes& image, const std::string& fileName) const {
        return KeyOf(image) + "|" + fileName + "\r\n";
    }
};

TEST(CliOrder, MoveSavesTheOrderThatLaterScansFollow) {
    OrderFolder folder;
    const RunResult moved = folder.Run({"move", "Gamma.nes", "1"});
    EXPECT_EQ(moved.status, 0) << moved.err;
    EXPECT_EQ(moved.out, "moved  3 -> 1  Gamma.nes\n");
    // One move saves a line for every ROM, not just for the one that moved.
    EXPECT_EQ(folder.Text("tarvelw.ord"), folder.Line(folder.gamma, "Gamma.nes") +
                                              folder.Line(folder.alpha, "Alpha.nes") +
                                              folder.Line(folder.beta, "Beta.nes"));
    EXPECT_EQ(folder.Run({"order"}).out, "1  Gamma  Gamma.nes\n2  Alpha  Alpha.nes\n3  Beta  Beta.nes\n");
    // Three images of 16400 bytes are 49200 bytes or 393600 bits; divided by 1048576 that is
    // 0.375, shown as 0.38.
    EXPECT_EQ(folder.Run({"list", "--menu"}).out, "Gamma\nAlpha\nBeta\nTotal Roms: 3\nTotal Size: 0.38 mbit\n");
    // Line numbers follow the order too.
    EXPECT_EQ(folder.Run({"move", "1", "3"}).out, "moved  1 -> 3  Gamma.nes\n");
    EXPECT_EQ(folder.Run({"order"}).out, "1  Alpha  Alpha.nes\n2  Beta  Beta.nes\n3  Gamma  Gamma.nes\n");
    // The menu ROM is written in the same order: Beta's record comes before Alpha's.
    ASSERT_EQ(folder.Run({"move", "2", "1"}).status, 0);
    // The move just before turned Alpha Beta Gamma into Beta Alpha Gamma. That is not title order,
    // so a build that ignored the saved order would fail below.
    ASSERT_EQ(folder.Run({"build"}).status, 0);
    const std::string menu = folder.Text("KestrixMenu.gba");
    // find gives npos, the largest size_t, for a text that is absent, so Beta's position is
    // checked before it is compared.
    ASSERT_NE(menu.find("Beta"), std::string::npos);
    EXPECT_LT(menu.find("Beta"), menu.find("Alpha"));
}

// A file name with a line break keeps its place: its line in tarvelw.ord holds it whole.
TEST(CliOrder, ANameWithALineBreakKeepsItsPlace) {
    OrderFolder folder;
    const Bytes zeta = InesImage(16400, 4);
    folder.Write("Zeta\r\nX.nes", zeta);
    const RunResult moved = folder.Run({"move", "4", "2"});
    ASSERT_EQ(moved.status, 0) << moved.err;
    // CR and LF inside the name stand as //r and //n, because a raw line break would end the
    // record early.
    EXPECT_EQ(folder.Text("tarvelw.ord"),
              folder.Line(folder.alpha, "Alpha.nes") + folder.Line(zeta, "Zeta//r//nX.nes") +
                  folder.Line(folder.beta, "Beta.nes") + folder.Line(folder.gamma, "Gamma.nes"));
    const std::string order = folder.Run({"order"}).out;
    EXPECT_EQ(order.substr(0, order.find('\n', order.find('\n') + 1)).find("2  Zeta"), order.find('\n') + 1) << order;
    EXPECT_EQ(order.substr(order.find("3  ")), "3  Beta  Beta.nes\n4  Gamma  Gamma.nes\n") << order;
}

TEST(CliOrder, RomsTheFileDoesNotNameGoWhereTheirTitlesPlaceThem) {
    struct Case {
        const char* name;
        std::string file;  // "A", "B", "G" stand for the three ROMs' lines
        std::string order;
    };
    // In "GA" Beta is unnamed: Gamma is the first named ROM with a later title, so Beta goes
    // before it. In "BA" Gamma is unnamed and neither Beta nor Alpha sorts after it, so it goes
    // last.
    const std::vector<Case> cases = {
        {"no file: title order", "", "Alpha Beta Gamma"},
        {"every ROM named", "GBA", "Gamma Beta Alpha"},
        {"an unnamed ROM before the first named one whose title sorts after it", "GA", "Beta Gamma Alpha"},
        {"an unnamed ROM with no later title at the end", "BA", "Beta Alpha Gamma"},
        {"named ROMs missing from the folder and junk lines are passed over", "xGjA", "Beta Gamma Alpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrderFolder folder;
        // An empty string means that no tarvelw.ord is written at all, not that an empty one is.
        if (!c.file.empty()) {
            std::string text;
            for (char rom : c.file) {
                // A 'j' falls through to the last branch and adds two junk lines: one without a
                // bar, and one that is only a bar, with no key and no name.
                text += rom == 'A'   ? folder.Line(folder.alpha, "Alpha.nes")
                        : rom == 'B' ? folder.Line(folder.beta, "Beta.nes")
                        : rom == 'G' ? folder.Line(folder.gamma, "Gamma.nes")
                        : rom == 'x' ? folder.Line(InesImage(16400, 9), "Gone.nes")
                                     : std::string("not a line\r\n|\r\n");
            }
            folder.WriteText("tarvelw.ord", text);
        }
        const RunResult result = RunChangingNothing(folder, {"list", "--menu"});
        EXPECT_EQ(result.status, 0) << result.err;
        // Cutting at "Total" leaves one title per line. Each line break then becomes a space, the
        // last one too, which is why the expected text gets a space at its end.
        std::string out = result.out.substr(0, result.out.find("Total"));
        for (char& ch : out)
            if (ch == '\n') ch = ' ';
        EXPECT_EQ(out, c.order + " ");
    }
}

TEST(CliOrder, ANewRomLandsByTitleAndResetGoesBackToTitleOrder) {
    OrderFolder folder;
    ASSERT_EQ(folder.Run({"move", "1", "3"}).status, 0);  // Beta Gamma Alpha
    folder.Write("Delta.nes", InesImage(16400, 4));
    EXPECT_EQ(folder.Run({"order"}).out,
              "1  Beta  Beta.nes\n2  Delta  Delta.nes\n3  Gamma  Gamma.nes\n4  Alpha  Alpha.nes\n");
    const RunResult reset = folder.Run({"order", "--reset"});
    EXPECT_EQ(reset.status, 0) << reset.err;
    EXPECT_EQ(reset.out, "Cleared " + folder.File("tarvelw.ord") + "\n");
    EXPECT_FALSE(folder.Exists("tarvelw.ord"));
    EXPECT_EQ(folder.Run({"order"}).out,
              "1  Alpha  Alpha.nes\n2  Beta  Beta.nes\n3  Delta  Delta.nes\n4  Gamma  Gamma.nes\n");
    EXPECT_EQ(folder.Run({"order", "--reset"}).status, 0);  // no file: nothing to do
}

TEST(CliOrder, AnOrderLongerThanACatalogueIsReadAsFarAsItCanBeWithAWarning) {
    CliFolder folder;
    folder.Write("Alpha.nes", InesImage(64, 1));
    std::string lines;
    // The loop includes 4096 and so writes 4097 lines, one more than are read. At 20 bytes each
    // they come to 81940 bytes, far below 4 MB, so it is the number of lines that brings the
    // warning.
    for (int i = 0; i <= 4096; ++i) lines += "0000000" + std::to_string(i % 10) + "|Other.nes\r\n";
    folder.WriteText("tarvelw.ord", lines);
    const RunResult listed = folder.Run({"list"});
    // The warning goes to standard error only: the status stays 0 and the ROM is still listed.
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out.substr(0, 10), "Alpha.nes\n");
    EXPECT_EQ(listed.err, "Warning! The Saved Menu Order Is Too Long:\n  Only Its First 4096 Lines (4 MB) Were Read\n");
}

TEST(CliOrder, AWrongMoveChangesNothing) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // a part of standard error
    };
    // Status 2 goes with a position word that cannot be used, status 1 with a ROM or line number
    // that the list does not have.
    const std::vector<Case> cases = {
        {{"move", "1", "0"}, 2, "\"0\" is not a position: give a line number, first or last"},
        {{"move", "1", "-1"}, 2, "\"-1\" is not a position"},
        {{"move", "1", "top"}, 2, "\"top\" is not a position"},
        {{"move", "Delta.nes", "1"}, 1, "no ROM has the file name \"Delta.nes\""},
        {{"move", "4", "1"}, 1, "there is no line 4 in the list (it has 3 lines)"},
        // The words the wrong way round.
        {{"move", "first", "3"},
         1,
         "tarvelin: move: no ROM has the file name \"first\"; the ROM comes first and the position second: move 3 "
         "first\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        OrderFolder folder;
        const RunResult result = RunChangingNothing(folder, c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST(CliOrder, MoveTakesFirstLastAndAnyNumberPastTheEnd) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::vector<std::string> order;  // the file names in menu order afterwards
    };
    // The position is the line the ROM has afterwards. With three ROMs both 4 and 99999 come down
    // to 3, and the output reports the line reached, not the number typed. Moving a ROM to its own
    // line succeeds too.
    const std::vector<Case> cases = {
        {{"move", "1", "99999"}, "moved  1 -> 3  Alpha.nes\n", {"Beta.nes", "Gamma.nes", "Alpha.nes"}},
        {{"move", "1", "4"}, "moved  1 -> 3  Alpha.nes\n", {"Beta.nes", "Gamma.nes", "Alpha.nes"}},
        {{"move", "Gamma.nes", "first"}, "moved  3 -> 1  Gamma.nes\n", {"Gamma.nes", "Alpha.nes", "Beta.nes"}},
        {{"move", "2", "last"}, "moved  2 -> 3  Beta.nes\n", {"Alpha.nes", "Gamma.nes", "Beta.nes"}},
        {{"move", "2", "2"}, "moved  2 -> 2  Beta.nes\n", {"Alpha.nes", "Beta.nes", "Gamma.nes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        // Each case starts from a new folder in title order, so no case sees the order saved by
        // the one before.
        OrderFolder folder;
        const RunResult result = folder.Run(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
        std::string expected;
        // Rebuilds what `order` prints, such as "1  Beta  Beta.nes". Dropping the last 4
        // characters, ".nes", gives the title, which works because these ROMs are titled by their
        // file names.
        for (std::size_t i = 0; i < c.order.size(); ++i)
            expected +=
                std::to_string(i + 1) + "  " + c.order[i].substr(0, c.order[i].size() - 4) + "  " + c.order[i] + "\n";
        EXPECT_EQ(folder.Run({"order"}).out, expected);
    }
}

TEST(CliOrder, HelpWithExamplesInEightyColumns) {
    CliFolder folder;
    // The list holds C strings; making each a std::string lets it be joined to a literal with +
    // below.
    for (const std::string command : {"move", "order"}) {
        SCOPED_TRACE(command);
        const RunResult result = folder.Run({command, "--help"});
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.out.find("Examples:\n  tarvelin " + command), std::string::npos) << result.out;
        std::istringstream lines(result.out);
        // Line lengths are counted in bytes without the line break, and exactly 80 still passes.
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    }
}

}  // namespace
}  // namespace tarvelin::testing
