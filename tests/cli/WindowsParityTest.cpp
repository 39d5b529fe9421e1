// The Windows program writes what the Linux program writes: the same fixture homes, built and edited by
// build/tarvelin and by tarvelin.exe under Wine, end with the same menu ROMs, settings files and
// databases, byte for byte, and `list --json` says the same of them. Runs when the Windows test run
// names the program (TARVELIN_WINDOWS_EXECUTABLE, and TARVELIN_WINE_RUN to start it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli/CliRun.h"

namespace tarvelin::testing {
namespace {

namespace fs = std::filesystem;

// Each case fills two fresh homes with one make function and runs its commands in turn on both,
// the Linux program first. The exit status is compared after every command, the files only once,
// after the last one. HomeFiles reads a home into a map from file name to bytes and evens out what
// must differ, and the Linux home's map serves as the expected one. The JSON listing is compared
// last, once the files have been read.
const std::string kParitySource = TARVELIN_SOURCE_DIR;

// A home's files, with what two homes cannot share made the same: the home's own path, as each
// program spells it (the settings hold absolute paths), and the time of each step of the undo history
// (a field of ten digits). Every other byte counts.
std::map<std::string, Bytes> HomeFiles(const CliFolder& folder, const std::string& spelling) {
    // The snapshot is a copy in memory, so the replacements below leave the files on disk as they
    // are.
    auto files = Snapshot(folder.dir.Path());
    for (auto& [name, bytes] : files) {
        std::string text(bytes.begin(), bytes.end());
        // The search starts again from the beginning after each replacement, so it ends only
        // because spelling is not empty and does not occur in "HOME/".
        for (std::size_t at; (at = text.find(spelling)) != std::string::npos;)
            text.replace(at, spelling.size(), "HOME/");
        if (name == "tarvelw.undo/steps") {
            // The bar that closes one field may open the next, so the search resumes one character
            // after the last bar found, not after the field.
            for (std::size_t at = 0; (at = text.find('|', at)) != std::string::npos; ++at) {
                const std::size_t end = text.find_first_of("|\n", at + 1);
                // Ten characters lie between the bars when end is at + 11, and all are digits when
                // the first non-digit is end itself. In "|1700000000|" at is 0 and both searches
                // give 11. A shorter number, or one with no bar or line end after it, stays and is
                // compared.
                if (end == at + 11 && text.find_first_not_of("0123456789", at + 1) == end)
                    text.replace(at + 1, 10, "TIME");
            }
        }
        bytes = TextBytes(text);
    }
    return files;
}

void CopyInto(const CliFolder& folder, const std::string& from) {
    // Subdirectories are not entered. copy_file throws if the name is already in the home, so a
    // copied file must not share a name with one the case wrote before.
    for (const auto& item : fs::directory_iterator(from))
        if (item.is_regular_file()) fs::copy_file(item.path(), folder.dir.Path() / item.path().filename());
}

// build/tarvelin on folder, whichever program the other tests run.
RunResult RunOnLinux(const CliFolder& folder, const std::vector<std::string>& command) {
    // The home goes before the command's own words, in the same order as in the Windows run.
    std::vector<std::string> args = {"--home", folder.Home()};
    args.insert(args.end(), command.begin(), command.end());
    ::setenv("XDG_CACHE_HOME", folder.cacheHome.Path().c_str(), 1);
    return RunProgram(TARVELIN_EXECUTABLE, args, folder.dir.Path());
}

// One scenario. The name only labels failures. make runs twice, once for each home, so it must
// write the same bytes both times. No command may be empty, because its first word is used in the
// failure message.
struct Case {
    const char* name;
    std::function<void(const CliFolder&)> make;
    std::vector<std::vector<std::string>> commands;  // run in turn; each ends as it does on Linux
};

// The bytes are escaped so that the name does not depend on the compiler's character set. An
// escape runs on over any hex digits after it, so the character following the last one must not be
// one; here it is a space.
const std::string kParityJapanese = "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0 (J).nes";  // ゲーム (J).nes

const Case kParityCases[] = {
    {"plain ROMs, named in UTF-8",
     [](const CliFolder& f) {
         f.Write("kestrix.gba", InesImage(1024, 9));
         f.Write("Alpha Quest (U) [!].nes", InesImage(16400, 1));
         f.Write(kParityJapanese, InesImage(24592, 2));
         f.Write("Caf\xC3\xA9 Racer (F).nes", InesImage(40976, 3, 1));
         f.Write("Zeta (E).nes", InesImage(16400, 4, 0x10));
     },
     {{"build"},
      {"rename", "2", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E Title"},
      {"flags", "1", "-ppu"},
      {"move", "4", "1"},
      {"build"},
      {"extract", "KestrixMenu.gba", "out"}}},
    {"zip and 7z archives of every method, and damaged and encrypted ones",
     [](const CliFolder& f) {
         f.Write("kestrix.gba", InesImage(1024, 9));
         // The copy comes first, into a home that holds only kestrix.gba, and the two archives
         // with generated contents are added to it.
         CopyInto(f, kParitySource + "/tests/support/archives");
         f.Write("\xC3\x84rger.zip", ZippedRomBytes("\xC3\x84rger.nes", InesImage(16400, 5)));
         f.Write("Sieben.7z", SevenZippedRomBytes("Sieben.nes", InesImage(16400, 6)));
     },
     {{"build"}}},
    {"soft patches beside their ROMs",
     [](const CliFolder& f) {
         f.Write("kestrix.gba", InesImage(1024, 9));
         f.Write("Quest (J).nes", InesImage(16400, 1));
         // The length is given because the text holds zero bytes, at which a plain C string would
         // end. It is 5 for PATCH, 3 for the offset, 2 for the size, 10 for the data and 3 for
         // EOF, together 23. The offset 00 00 10 is 16, the first byte after an iNES header.
         f.Write("Quest (J).ips", TextBytes(std::string("PATCH\x00\x00\x10\x00\x0ATranslatedEOF", 23)));
         f.Write("\xE6\x97\xA5 (J).nes", InesImage(16400, 2));
         // Counted the same way: 5 + 3 + 2 + 2 + 3 = 15, with two bytes of data for offset 32.
         f.Write("\xE6\x97\xA5 (J).ips", TextBytes(std::string("PATCH\x00\x00\x20\x00\x02OKEOF", 15)));
     },
     {{"build"}, {"set", "softpatch", "off"}, {"build"}}},
    {"splash pictures of every kind, and a menu ROM with one",
     [](const CliFolder& f) {
         f.Write("kestrix.gba", InesImage(1024, 9));
         f.Write("Alpha.nes", InesImage(16400, 1));
         // The splash commands below name pictures from this directory, so renaming one there
         // breaks this case.
         CopyInto(f, kParitySource + "/fuzz/corpus/picture");
     },
     {{"splash", "import", "png_rgba.png", "a.raw"},
      {"splash", "import", "png_gray_alpha16_interlaced.png", "b.raw", "--scale", "stretch"},
      {"splash", "import", "png_palette_trns.png", "c.raw", "--dither", "floyd"},
      {"splash", "import", "png_gray1.png", "d.raw"},
      {"splash", "import", "jpeg_baseline.jpg", "e.raw"},
      {"splash", "import", "jpeg_progressive_exif.jpg", "f.raw"},
      {"splash", "import", "jpeg_gray.jpg", "g.raw"},
      {"splash", "import", "jpeg_cmyk.jpg", "h.raw"},
      {"splash", "import", "bmp_24.bmp", "i.raw"},
      {"splash", "import", "jpeg_baseline.jpg"},
      {"set", "usesplash", "on"},
      {"build"}}},
    {"a custom database and a main database",
     [](const CliFolder& f) {
         f.Write("kestrix.gba", InesImage(1024, 9));
         // The images are kept in variables because the database lines need the keys of exactly
         // the bytes written as ROMs.
         const Bytes alpha = InesImage(16400, 1), beta = InesImage(16400, 2), gamma = InesImage(16400, 3);
         f.Write("Alpha (U).nes", alpha);
         f.Write("Beta (E).nes", beta);
         f.Write("Gamma.nes", gamma);
         f.WriteText("tarvelw.mdb", MainDatabaseText({KeyOf(alpha) + "|Alpha Quest (U)|69|7 (x)"}));
         // Alpha is listed in the main database and Gamma in the custom one. Beta is in neither,
         // and is the one the pattern B* excludes.
         f.WriteText("tarvelw.cdb", CustomDatabaseText({KeyOf(gamma) + "|My \xC3\x9F Gamma|2|0|0"}));
     },
     {{"exclude", "--match", "B*"}, {"set", "number", "on"}, {"build"}, {"undo"}, {"build"}}},
};

TEST(WindowsParity, TheSameHomesEndWithTheSameBytes) {
    const auto windows = WindowsProgramUnderTest();
    // GTEST_SKIP returns from the test, so windows is only dereferenced below when it holds a
    // value.
    if (!windows) GTEST_SKIP() << "no Windows program named (scripts/windows-tests.sh)";
    const std::string exe = windows->exe, wine = windows->wine;
    for (const Case& c : kParityCases) {
        // Made anew for each case, so no case sees the files or settings of the one before.
        CliFolder linuxHome, windowsHome;
        c.make(linuxHome);
        c.make(windowsHome);
        for (const auto& command : c.commands) {
            const RunResult onLinux = RunOnLinux(linuxHome, command);
            // The program started is Wine, so the Windows executable is its first argument and the
            // home and command follow.
            std::vector<std::string> args = {exe, "--home", windowsHome.Home()};
            args.insert(args.end(), command.begin(), command.end());
            const RunResult onWindows = RunProgram(wine, args, windowsHome.dir.Path());
            // The Linux status is the measure, not zero: a command that fails alike on both
            // passes. The check does not stop the test, so the later commands still run.
            EXPECT_EQ(onWindows.status, onLinux.status) << c.name << ": " << command.front() << "\n" << onWindows.err;
        }
        // Each home is searched for its own path as its program writes it, so both maps end up
        // with the same "HOME/".
        const auto made = HomeFiles(windowsHome, WineSpelling(windowsHome.Home())),
                   expected = HomeFiles(linuxHome, linuxHome.Home());
        std::vector<std::string> madeNames, expectedNames;
        for (const auto& [name, bytes] : made) madeNames.push_back(name);
        for (const auto& [name, bytes] : expected) expectedNames.push_back(name);
        // The names are compared on their own because the loop below walks only the expected files
        // and would miss an extra one in the Windows home.
        EXPECT_EQ(madeNames, expectedNames) << c.name;
        // count is asked first because at throws for a missing name.
        for (const auto& [name, bytes] : expected)
            EXPECT_TRUE(made.count(name) && made.at(name) == bytes) << c.name << ": " << name << " differs";
        const RunResult listed =
            RunProgram(wine, {exe, "--home", windowsHome.Home(), "list", "--json"}, windowsHome.dir.Path());
        // This output is compared as it is, without the replacements HomeFiles makes.
        EXPECT_EQ(listed.out, RunOnLinux(linuxHome, {"list", "--json"}).out) << c.name;
        // Two listings that fail alike could have equal output, so success is checked separately.
        EXPECT_EQ(listed.status, 0) << c.name << "\n" << listed.err;
    }
}

}  // namespace
}  // namespace tarvelin::testing
