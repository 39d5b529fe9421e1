// The cartridge size on the command line: `set cartsize` keeps it in tarvelw.cfg, `list` and `build`
// take it from there or from --cart-size, and `build --split` writes a file per cartridge; a set of
// files that a killed build left half in place is finished by the next command, even one that only
// looks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>

#include "cli/CliRun.h"
#include "common/FileSet.h"
#include "support/ChildProcess.h"
#include "support/KillingRename.h"

namespace tarvelin::testing {
namespace {

// An emulator image and three ROMs of 400016 bytes: two of them fit a 1 MiB cartridge.
struct SplitFolder : CliFolder {
    // These 6000 bytes open each menu ROM, so they are part of every size expected below. With n
    // ROMs of 400016 bytes and the 48-byte header before each, a file comes to 6000 + n * 400064
    // bytes.
    Bytes kestrix = InesImage(6000, 9);
    std::vector<Bytes> roms;

    // The default length lets two ROMs share a 1 MiB cartridge but not three. A test that wants a
    // ROM too big for any part passes a greater length.
    explicit SplitFolder(std::size_t romLength = 400016) {
        Write("kestrix.gba", kestrix);
        for (const char* name : {"Alpha", "Beta", "Gamma"}) {
            // The size is read before the push, so the ROMs get 1, 2 and 3, none of them the 9 of
            // the emulator image. The copies kept in roms are what the tests later compare the
            // built files with, in the order Alpha, Beta, Gamma.
            roms.push_back(InesImage(romLength, static_cast<uint8_t>(roms.size() + 1)));
            Write(std::string(name) + ".nes", roms.back());
        }
    }
};

// The order of the steps carries the test: the first look sees the older file alone, then the save
// brings tarvelw.cfg into being, and from there on the new file decides.
TEST(CliCartSize, SetKeepsItInTheSettingsFile) {
    CliFolder folder;
    // The size that an older version kept in tarvelw.win counts until tarvelw.cfg is there.
    folder.WriteText("tarvelw.win", "geometry=1,2,640,480\r\nview=info\r\ncartsize=4M\r\n");
    EXPECT_NE(folder.Run({"options"}).out.find("\ncartsize    4M   Cartridge Size\n"), std::string::npos);
    const RunResult set = folder.Run({"set", "cartsize", "8M"});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out, "cartsize    8M   Cartridge Size\n");
    // One changed setting writes out the whole file, the other keys with the values in force and
    // CRLF line ends, so a new key in tarvelw.cfg has to be added to this text as well.
    EXPECT_EQ(folder.Text("tarvelw.cfg"),
              "# Tarvelin settings that tarvelw.ini has no line for\r\ncartsize=8M\r\nsubfolders=0\r\n"
              "nointrotitles=0\r\nsoftpatch=1\r\nautopal=0\r\ntryemulator=\r\nscancache=1\r\n");
    // The older file still says 4M after the save. That is what gives the next look its meaning:
    // 8M can then come from tarvelw.cfg only.
    EXPECT_EQ(folder.Text("tarvelw.win"), "geometry=1,2,640,480\r\nview=info\r\ncartsize=4M\r\n");
    // tarvelw.ini keeps its lines: the size is not one of them.
    EXPECT_FALSE(folder.Exists("tarvelw.ini"));
    EXPECT_NE(folder.Run({"options"}).out.find("\ncartsize    8M   Cartridge Size\n"), std::string::npos);

    // One value for each way to be wrong: above the range, below it, another unit than MiB, and no
    // number.
    for (const char* wrong : {"64M", "0", "8K", "big"}) {
        const RunResult refused = RunChangingNothing(folder, {"set", "cartsize", wrong});
        EXPECT_EQ(refused.status, 2) << wrong;
        EXPECT_EQ(refused.err, std::string("tarvelin: set: the cartridge size is a whole number of MiB from 1M to "
                                           "32M, such as 8M, not \"") +
                                   wrong + "\"\n");
    }
}

TEST(CliCartSize, ListAndBuildTakeTheKeptSizeOrTheOption) {
    SplitFolder folder;
    // Puts `list --json` before the given options and returns the verdict with the size it was
    // measured against. at() throws when a key is missing and parse() when the output is not JSON,
    // so a changed format fails the test instead of passing as false or 0.
    const auto fits = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"list", "--json"});
        const RunResult run = folder.Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        const auto json = nlohmann::json::parse(run.out);
        return std::make_pair(json.at("fitsCartridge").get<bool>(), json.at("cartSize").get<int64_t>());
    };
    // With nothing set and no option the size is 32 MiB, 32 * 1048576 = 33554432 bytes, which the
    // 1206192 bytes of all three ROMs fit easily.
    EXPECT_EQ(fits({}), std::make_pair(true, int64_t{33554432}));
    EXPECT_EQ(fits({"--cart-size", "1M"}), std::make_pair(false, int64_t{1048576}));
    // The later steps rest on this kept size, hence the assertion that stops the test here.
    ASSERT_EQ(folder.Run({"set", "cartsize", "1M"}).status, 0);
    EXPECT_EQ(fits({}), std::make_pair(false, int64_t{1048576}));
    // The option wins over the kept 1M: 1206192 bytes are over 1048576 but under 2097152.
    EXPECT_EQ(fits({"--cart-size", "2M"}), std::make_pair(true, int64_t{2097152}));

    const RunResult list = folder.Run({"list"});
    // 1206192 is 6000 + 3 * (48 + 400016). For list the excess is a warning and its status is not
    // at stake; build below treats the same excess as an error.
    EXPECT_NE(list.out.find("\nWarning: Too big for a 1 MiB cartridge: the menu ROM comes to 1206192 bytes, over the "
                            "1048576 bytes (1 MiB) that the cartridge holds. Exclude some ROMs.\n"),
              std::string::npos)
        << list.out;

    // Status 1, not 2: the command line is in order, but the job cannot be done. The snapshots
    // taken before and after also show that no half-written output stays behind.
    const RunResult refused = RunChangingNothing(folder, {"build"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "tarvelin: build: Too big for a 1 MiB cartridge: the menu ROM comes to 1206192 bytes, over the 1048576 "
              "bytes (1 MiB) that the cartridge holds. Exclude some ROMs. Nothing was written; --force writes it "
              "anyway, --split writes several.\n");

    // A bad option value is a usage error with status 2. Only the part of the message about the
    // size is compared here.
    const RunResult wrong = RunChangingNothing(folder, {"list", "--cart-size", "40M"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("a cartridge size is a whole number of MiB from 1M to 32M, such as 8M, not \"40M\""),
              std::string::npos)
        << wrong.err;
}

TEST(CliCartSize, SplitBuildWritesAFilePerCartridge) {
    SplitFolder folder;
    // Alpha and Beta come to 6000 + 2 * 400064 = 806128 bytes. Gamma would bring that to 1206192,
    // over 1048576, so it opens a second file of 6000 + 400064 = 406064 bytes.
    const RunResult run = folder.Run({"build", "--split", "--cart-size", "1M"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string first = folder.File("KestrixMenu-1.gba"), second = folder.File("KestrixMenu-2.gba");
    // The files on standard output, the message once on standard error, a line per file.
    EXPECT_EQ(run.out, first + "\n" + second + "\n");
    EXPECT_EQ(run.err,
              "Rom Built Done! 2 Menu Roms:\n"
              "  KestrixMenu-1.gba: 2 Roms, 806128 bytes\n"
              "  KestrixMenu-2.gba: 1 Rom, 406064 bytes\n");

    Bytes expected = folder.kestrix;
    Append(expected, ExpectedHeader("Alpha", 400016));
    Append(expected, folder.roms[0]);
    Append(expected, ExpectedHeader("Beta", 400016));
    Append(expected, folder.roms[1]);
    EXPECT_EQ(ReadBytes(first), expected);
    // The second part starts again with the emulator image, so each part is a complete menu ROM
    // and not a slice of one large file.
    expected = folder.kestrix;
    Append(expected, ExpectedHeader("Gamma", 400016));
    Append(expected, folder.roms[2]);
    EXPECT_EQ(ReadBytes(second), expected);
    // A split build leaves the unnumbered name alone and numbers no further than the parts it
    // needs.
    EXPECT_FALSE(folder.Exists("KestrixMenu.gba"));
    EXPECT_FALSE(folder.Exists("KestrixMenu-3.gba"));
}

// -o names this build's output, or the base of its parts, and romfile stays as it was.
TEST(CliCartSize, OutputNamesThisBuildsFiles) {
    SplitFolder folder;
    // The folder has to be made first, as build does not create it; the last step of this test
    // shows the refusal.
    std::filesystem::create_directory(folder.File("card"));
    const RunResult one = folder.Run({"build", "-o", "card/menu.gba", "--force"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, folder.File("card/menu.gba") + "\n");
    EXPECT_TRUE(folder.Exists("card/menu.gba"));
    EXPECT_FALSE(folder.Exists("KestrixMenu.gba"));
    // The settings file would appear here if the option were saved like `set romfile`.
    EXPECT_FALSE(folder.Exists("tarvelw.ini"));

    // The number goes between the stem and the extension, so card/part.gba becomes
    // card/part-1.gba. Standard output gives full paths for scripts, the message on standard error
    // the bare names.
    const RunResult split = folder.Run({"build", "--split", "--cart-size", "1M", "--output", "card/part.gba"});
    EXPECT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.out, folder.File("card/part-1.gba") + "\n" + folder.File("card/part-2.gba") + "\n");
    EXPECT_EQ(split.err,
              "Rom Built Done! 2 Menu Roms:\n"
              "  part-1.gba: 2 Roms, 806128 bytes\n"
              "  part-2.gba: 1 Rom, 406064 bytes\n");
    EXPECT_FALSE(folder.Exists("KestrixMenu-1.gba"));
    EXPECT_FALSE(folder.Exists("tarvelw.ini"));
    EXPECT_NE(folder.Run({"options"}).out.find("romfile     " + folder.File("KestrixMenu.gba") + "\n"),
              std::string::npos);

    // A folder that is not there is refused before anything is read.
    const RunResult missing = RunChangingNothing(folder, {"build", "-o", "gone/menu.gba"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "tarvelin: build: the folder " + folder.File("gone") + " is not there: make it first\n");
}

TEST(CliCartSize, APartOfAnEarlierSplitRemovedIsSaidOnALineOfItsOwn) {
    SplitFolder folder;
    // The leftover holds the emulator image and a ROM, and its number is the one after the two
    // parts that this build makes. It would otherwise lie beside the new set as if it belonged to
    // it.
    Bytes earlier = folder.kestrix;
    Append(earlier, folder.roms[0]);
    folder.Write("KestrixMenu-3.gba", earlier);
    const RunResult run = folder.Run({"build", "--split", "--cart-size", "1M"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("\nEarlier Split Parts Removed:\n  KestrixMenu-3.gba\n"), std::string::npos) << run.err;
    EXPECT_FALSE(folder.Exists("KestrixMenu-3.gba"));
}

TEST(CliCartSize, SplitBuildNamesARomThatFitsNoCartridge) {
    // A ROM of 1048016 bytes is itself below the limit of 1048576. Only with the header and the
    // emulator image, 1048016 + 48 + 6000 = 1054064, does it go over, and no way of splitting can
    // help.
    SplitFolder folder(1048016);
    const RunResult run = folder.Run({"build", "--split", "--cart-size", "1M"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "Error! Rom Too Large For The Cartridge:\n  Alpha.nes\n  With the emulator image it comes to 1054064 "
              "bytes, over the 1048576 bytes (1 MiB) of the cartridge size. Nothing was written.\n");
    EXPECT_FALSE(folder.Exists("KestrixMenu-1.gba"));
    // No staged .new file is left either, so the next command finds nothing to finish.
    EXPECT_FALSE(folder.Exists("KestrixMenu-1.gba.new"));
}

TEST(CliCartSize, TheNextCommandFinishesASplitSetThatWasKilled) {
    SplitFolder folder;
    ASSERT_EQ(folder.Run({"build", "--split", "--cart-size", "1M"}).status, 0);
    const std::vector<std::string> parts = {folder.File("KestrixMenu-1.gba"), folder.File("KestrixMenu-2.gba")};
    // The good bytes are read before the files are moved aside below; they are the yardstick for
    // the finished set.
    const std::vector<Bytes> built = {ReadBytes(parts[0]), ReadBytes(parts[1])};
    // The set again, as a build leaves it staged, over older files; killed once its first new part is in
    // place, with the record that the build keeps in the program directory.
    for (std::size_t k = 0; k < parts.size(); ++k) {
        std::filesystem::rename(parts[k], parts[k] + ".new");
        // Three bytes that no build makes stand for the older files, so the check at the end can
        // tell new parts from old ones put back.
        WriteBytes(parts[k], {1, 2, static_cast<uint8_t>(k)});
    }
    // The kill has to strike a child process, since SIGKILL cannot be caught and would end the
    // test program too.
    const auto child = RunInChild([&] {
        (void)PutFileSetInPlace({parts[0] + ".new", parts[1] + ".new"}, parts, KillingRename(3),
                                {.recordPath = folder.File("tarvelw.spl"), .thenRemove = {}});
        return std::string("survived");
    });
    ASSERT_EQ(child.signal, SIGKILL) << child.report;
    // Confirms the half-done state before the repair is tried: with the second part still in place
    // there would be nothing to prove.
    ASSERT_FALSE(folder.Exists("KestrixMenu-2.gba"));

    // verify only reads menu ROMs, yet it must finish the set first, or it would find no second
    // file.
    const RunResult verify = folder.Run({"verify", parts[0], parts[1]});
    EXPECT_EQ(verify.status, 0) << verify.err;
    // rfind with position 0 asks whether the text starts with this message; whatever follows it is
    // left open.
    EXPECT_EQ(verify.err.rfind("Rom Built An Interrupted Split Build Was Finished:\n  KestrixMenu-1.gba\n  "
                               "KestrixMenu-2.gba\n",
                               0),
              0u)
        << verify.err;
    // The set is carried forward to the new parts, not rolled back to the older files.
    for (std::size_t k = 0; k < parts.size(); ++k) EXPECT_EQ(ReadBytes(parts[k]), built[k]) << k;
    for (const char* name :
         {".KestrixMenu-1.gba.old", ".KestrixMenu-2.gba.old", "KestrixMenu-2.gba.new", "tarvelw.spl"})
        EXPECT_FALSE(folder.Exists(name)) << name;
}

}  // namespace
}  // namespace tarvelin::testing
