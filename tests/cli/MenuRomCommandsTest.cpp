// `tarvelin inspect`, `verify` and `extract` on menu ROMs that `tarvelin build` wrote: the list as text
// and as JSON, the faults and the ROMs that no longer match the folder, the files extracted.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli/CliRun.h"
#include "support/ChildProcess.h"

namespace tarvelin::testing {
namespace {

// Any bytes serve as the emulator image; these hold no iNES magic.
Bytes Emulator(std::size_t length) {
    Bytes image(length);
    for (std::size_t i = 0; i < length; ++i) image[i] = static_cast<uint8_t>((i * 37 + 11) & 0xFF);
    return image;
}

// A folder with two ROMs (one with a tag after its iNES end), a main database that knows the first,
// and the menu ROM built from them.
struct BuiltFolder : CliFolder {
    Bytes alpha = InesImage(16400, 1);
    Bytes beta = [] {
        Bytes image = InesImage(16400, 2, 0x20);
        Append(image, TextBytes("tag"));
        return image;
    }();

    BuiltFolder() {
        alpha[4] = beta[4] = 1;  // one 16 KiB bank, nothing else: the iNES sizes end them at 16400
        alpha[5] = beta[5] = 0;
        Write("kestrix.gba", Emulator(6001));
        Write("Alpha (U).nes", alpha);
        Write("Beta.nes", beta);
        WriteText("tarvelw.ini", "number=1\r\nlookupname=0\r\n");
        WriteText("tarvelw.mdb", MainDatabaseText({KeyOf(alpha) + "|Alpha Quest (U)|5|9 (c)"}));
        EXPECT_EQ(Run({"build"}).status, 0);
    }
};

// The emulator image of 6001 bytes, the settings given, and a ROM of 16400 bytes by each name, its
// data from the seeds 1, 2, 3 and so on in turn.
struct NamedRomsFolder : CliFolder {
    std::vector<Bytes> roms;

    NamedRomsFolder(const std::vector<std::string>& names, const std::string& ini) {
        Write("kestrix.gba", Emulator(6001));
        for (std::size_t i = 0; i < names.size(); ++i) {
            roms.push_back(InesImage(16400, static_cast<uint8_t>(i + 1)));
            Write(names[i], roms.back());
        }
        WriteText("tarvelw.ini", ini);
    }
};

TEST(CliMenuRom, InspectListsTheRoms) {
    BuiltFolder folder;
    const RunResult result = RunChangingNothing(folder, {"inspect", "KestrixMenu.gba"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    char line[2][160];
    std::snprintf(line[0], sizeof line[0], "%5d  %-31s  %8u  %5u  %10u  %-8s  %6u  %s\n", 1, "1. Alpha", 16400, 5, 9,
                  KeyOf(folder.alpha).c_str(), 0, "Alpha Quest (U)");
    std::snprintf(line[1], sizeof line[1], "%5d  %-31s  %8u  %5u  %10u  %-8s  %6u  %s\n", 2, "2. Beta", 16404, 0, 0,
                  KeyOf(folder.beta).c_str(), 2, "");
    EXPECT_EQ(result.out, std::string("Emulator image: 6001 bytes (the ROMs found behind it)\n"
                                      "Splash: no\n"
                                      "ROMs: 2\n"
                                      "    #  Title                                Size  Flags      Follow  CRC       "
                                      "Mapper  Database name\n") +
                              line[0] + line[1] + "Padding: 0 bytes\nTotal: 38904 bytes\n");
}

TEST(CliMenuRom, InspectAsJson) {
    BuiltFolder folder;
    // Another emulator image in the settings: the file does not begin with it, so it is searched.
    folder.Write("kestrix.gba", Emulator(7000));
    const RunResult result = folder.Run({"inspect", "KestrixMenu.gba", "--json"});
    EXPECT_EQ(result.status, 0);
    const auto json = nlohmann::json::parse(result.out);
    EXPECT_EQ(json["emulatorImage"], 6004);
    EXPECT_EQ(json["foundBy"], "search");
    EXPECT_EQ(json["splash"], false);
    EXPECT_EQ(json["padding"], 0);
    EXPECT_EQ(json["total"], 38904);
    EXPECT_EQ(json["fault"], nullptr);
    ASSERT_EQ(json["roms"].size(), 2u);
    EXPECT_EQ(json["roms"][0], nlohmann::json({{"number", 1},
                                               {"offset", 6004},
                                               {"title", "1. Alpha"},
                                               {"size", 16400},
                                               {"flags", 5},
                                               {"follow", 9},
                                               {"crc", KeyOf(folder.alpha)},
                                               {"mapper", 0},
                                               {"length", 16400},
                                               {"name", "Alpha Quest (U)"}}));
    EXPECT_EQ(json["roms"][1]["length"], 16403);

    // Given, the image counts whatever the file begins with.
    folder.Write("other.gba", Emulator(6001));
    const auto given =
        nlohmann::json::parse(folder.Run({"inspect", "KestrixMenu.gba", "--json", "--emulator", "other.gba"}).out);
    EXPECT_EQ(given["emulatorImage"], 6001);
    EXPECT_EQ(given["foundBy"], "image");
}

TEST(CliMenuRom, VerifySoundAndChangedRoms) {
    BuiltFolder folder;
    RunResult result = RunChangingNothing(folder, {"verify", "KestrixMenu.gba"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "KestrixMenu.gba is sound: 2 ROMs, 38904 bytes\n");

    // A ROM file changed since the build is named; the file itself is still sound.
    Bytes changed = folder.beta;
    changed[100] ^= 1;
    // No file of the folder has it now: its header's whole size counts, the filler zero included.
    Bytes filled = folder.beta;
    filled.push_back(0);
    folder.Write("Beta.nes", changed);
    std::filesystem::remove(folder.File("Alpha (U).nes"));
    result = folder.Run({"verify", "KestrixMenu.gba"});
    // Sound, but not what the folder would build: `verify && flash` must not flash it.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "KestrixMenu.gba is sound: 2 ROMs, 38904 bytes\n"
              "ROM 1 \"1. Alpha\" matches no file in the ROM folder by CRC or name (CRC " +
                  KeyOf(folder.alpha) +
                  ")\n"
                  "ROM 2 \"2. Beta\": Beta.nes in the ROM folder changed since the build (CRC " +
                  KeyOf(filled) + ", the file's " + KeyOf(changed) + ")\n");
    EXPECT_EQ(result.err, "tarvelin: verify: KestrixMenu.gba: 2 ROMs no longer match the ROM folder\n");
}

// One byte changed in one of three ROMs named alike: the one to blame is the file that went into
// the menu under the ROM's name, never an excluded file of the same title; the others match by CRC.
TEST(CliMenuRom, VerifyBlamesTheFileOfTheRomsName) {
    const NamedRomsFolder folder({"Mappy (Asia) (En) (Pirate).nes", "Mappy (Europe).nes", "Mappy (Japan) (En).nes"},
                                 "number=1\r\ncleanlist=1\r\nlookupname=0\r\n");
    const Bytes& japan = folder.roms[2];
    ASSERT_EQ(folder.Run({"exclude", "Mappy (Asia) (En) (Pirate).nes"}).status, 0);
    ASSERT_EQ(folder.Run({"build"}).status, 0);
    EXPECT_EQ(folder.Run({"verify", "KestrixMenu.gba"}).status, 0);

    Bytes changed = japan;
    changed[100] ^= 1;
    folder.Write("Mappy (Japan) (En).nes", changed);
    const RunResult result = folder.Run({"verify", "KestrixMenu.gba"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "KestrixMenu.gba is sound: 2 ROMs, 38900 bytes\nROM 2 \"2. Mappy\": Mappy (Japan) (En).nes in "
              "the ROM folder changed since the build (CRC " +
                  KeyOf(japan) + ", the file's " + KeyOf(changed) + ")\n");
    EXPECT_EQ(result.err, "tarvelin: verify: KestrixMenu.gba: 1 ROM no longer matches the ROM folder\n");

    // The help names the rule, however its lines are wrapped.
    std::string help = folder.Run({"verify", "--help"}).out;
    std::replace(help.begin(), help.end(), '\n', ' ');
    EXPECT_NE(help.find("by its CRC first, then by its name"), std::string::npos) << help;
    EXPECT_NE(help.find("\"changed since the build\""), std::string::npos) << help;
    EXPECT_NE(help.find("or a ROM that no longer matches the ROM folder"), std::string::npos) << help;
}

TEST(CliMenuRom, VerifyTakesTheCartridgeSize) {
    BuiltFolder folder;
    // Bigger than the size given, or than the one `set cartsize` kept: a fault.
    Bytes large = ReadBytes(folder.File("KestrixMenu.gba"));
    large.resize(2097152, 0);  // padded to 2 MiB
    folder.Write("large.gba", large);
    RunResult result = folder.Run({"verify", "large.gba", "--cart-size", "1M"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "tarvelin: verify: large.gba: the file is 2097152 bytes, over the 1048576 bytes (1 MiB) of the "
              "cartridge size\n");
    ASSERT_EQ(folder.Run({"set", "cartsize", "1M"}).status, 0);
    EXPECT_EQ(folder.Run({"verify", "large.gba"}).status, 1);
    EXPECT_EQ(folder.Run({"verify", "large.gba", "--cart-size", "2M"}).status, 0);
}

TEST(CliMenuRom, VerifyFailsNamingTheFirstFault) {
    BuiltFolder folder;
    Bytes damaged = ReadBytes(folder.File("KestrixMenu.gba"));
    damaged[6004 + 48 + 16400 + 48 + 1] = 'X';  // the second ROM's magic
    folder.Write("damaged.gba", damaged);
    RunResult result = folder.Run({"verify", "damaged.gba"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "tarvelin: verify: damaged.gba: ROM 2's data (at offset 22500) does not begin with the "
              "iNES magic \"NES\" 0x1A\n");

    // inspect shows what comes before the fault, then fails the same way.
    result = folder.Run({"inspect", "damaged.gba"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("ROMs: 1\n"), std::string::npos);
    EXPECT_EQ(result.err,
              "tarvelin: inspect: damaged.gba: ROM 2's data (at offset 22500) does not begin with the "
              "iNES magic \"NES\" 0x1A\n");

    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"verify", "missing.gba"}, "tarvelin: verify: missing.gba: the file cannot be opened or read\n"},
        {{"verify", "KestrixMenu.gba", "--emulator", "missing.gba"},
         "tarvelin: verify: cannot read the emulator image missing.gba\n"},
        {{"verify", "Alpha (U).nes"},
         "tarvelin: verify: Alpha (U).nes: no chain of ROM headers was found: the file is no menu ROM, or its "
         "first header is damaged\n"},
    };
    for (const Case& c : cases) {
        result = folder.Run(c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.err);
    }
}

// A file name with a control character goes into the menu ROM as it stands: the file still verifies,
// and its title is shown escaped. rename refuses to put one there.
// Far from the ROM folder, a ROM is named after its title without its menu number, at its header's
// whole size unless the main database knows it shorter; a number tells copies apart.
TEST(CliMenuRom, ExtractAwayFromTheFolder) {
    BuiltFolder folder;
    Bytes twice = ReadBytes(folder.File("KestrixMenu.gba"));
    folder.Write("copy.gba", twice);
    folder.WriteText("tarvelw.ini", "number=1\r\nlookupname=0\r\nrompath=" + folder.File("gone") + "/\r\n");
    RunResult result = folder.Run({"extract", "copy.gba", "out"});
    EXPECT_EQ(result.status, 0);
    // The database knows Alpha, whose size is its own; Beta is unknown: its filler zero stays.
    EXPECT_EQ(result.out, "Wrote out/Alpha.nes (16400 bytes)\nWrote out/Beta.nes (16404 bytes)\n");
    Bytes filled = folder.beta;
    filled.push_back(0);
    EXPECT_EQ(ReadBytes(folder.File("out/Beta.nes")), filled);
    // Known to the database, Beta comes out at its own length.
    folder.WriteText("tarvelw.mdb", MainDatabaseText({KeyOf(folder.beta) + "|Beta (E)|0|0"}));
    result = folder.Run({"extract", "copy.gba", "again"});
    EXPECT_EQ(result.out, "Wrote again/Alpha.nes (16400 bytes)\nWrote again/Beta.nes (16403 bytes)\n");
    EXPECT_EQ(ReadBytes(folder.File("again/Beta.nes")), folder.beta);
}

// Five real ROMs of a public test set end in zeros past their iNES sizes, at a length that is a
// multiple of 4: the whole length is the ROM, however many zeros end it.
TEST(CliMenuRom, ExtractKeepsTheZerosThatEndARom) {
    CliFolder folder;
    folder.Write("kestrix.gba", Emulator(6001));
    Bytes rom = InesImage(16400 + 16, 3);
    rom[4] = 1;
    rom[5] = 0;
    std::fill(rom.end() - 7, rom.end(), 0);
    folder.Write("Zeros.nes", rom);
    folder.WriteText("tarvelw.ini", "lookupname=0\r\n");
    ASSERT_EQ(folder.Run({"build"}).status, 0);
    EXPECT_EQ(folder.Run({"extract", "KestrixMenu.gba", "out"}).out, "Wrote out/Zeros.nes (16416 bytes)\n");
    EXPECT_EQ(ReadBytes(folder.File("out/Zeros.nes")), rom);
    const auto json = nlohmann::json::parse(folder.Run({"inspect", "KestrixMenu.gba", "--json"}).out);
    EXPECT_EQ(json["roms"][0]["crc"], KeyOf(rom));
}

// Clean Rom Names leaves nothing of "(U) [!].nes": its header holds an empty title, which the menu
// shows as an empty line, and the ROMs after it are read back as usual.
TEST(CliMenuRom, AnEmptyTitleIsReadAsATitle) {
    const NamedRomsFolder folder({"Alpha (U).nes", "(U) [!].nes", "Gamma (E).nes"},
                                 "number=0\r\ncleanlist=1\r\nlookupname=0\r\n");
    const Bytes &alpha = folder.roms[0], &blank = folder.roms[1], &gamma = folder.roms[2];
    ASSERT_EQ(folder.Run({"move", "(U) [!].nes", "2"}).status, 0);
    ASSERT_EQ(folder.Run({"build"}).status, 0);
    Bytes expected = Emulator(6001);
    expected.resize(6004, 0);
    for (const auto& [title, rom] : {std::pair{"Alpha", &alpha}, std::pair{"", &blank}, std::pair{"Gamma", &gamma}}) {
        Append(expected, ExpectedHeader(title, 16400));
        Append(expected, *rom);
    }
    ASSERT_EQ(ReadBytes(folder.File("KestrixMenu.gba")), expected);

    RunResult result = folder.Run({"verify", "KestrixMenu.gba"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "KestrixMenu.gba is sound: 3 ROMs, 55348 bytes\n");
    result = folder.Run({"inspect", "KestrixMenu.gba", "--json"});
    EXPECT_EQ(result.status, 0) << result.err;
    const auto json = nlohmann::json::parse(result.out);
    ASSERT_EQ(json["roms"].size(), 3u);
    EXPECT_EQ(json["roms"][1]["title"], "");
    EXPECT_EQ(json["roms"][2]["title"], "Gamma");
    result = folder.Run({"extract", "KestrixMenu.gba", "out"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "Wrote out/Alpha (U).nes (16400 bytes)\nWrote out/(U) [!].nes (16400 bytes)\n"
              "Wrote out/Gamma (E).nes (16400 bytes)\n");
    EXPECT_EQ(ReadBytes(folder.File("out/(U) [!].nes")), blank);
    EXPECT_EQ(ReadBytes(folder.File("out/Gamma (E).nes")), gamma);
    // Found by search too, without the image it was built with.
    folder.Write("kestrix.gba", Emulator(7000));
    result = folder.Run({"verify", "KestrixMenu.gba"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "KestrixMenu.gba is sound: 3 ROMs, 55348 bytes\n");
}

// A ROM that ends in a zero byte and a copy of it one byte shorter fill the same 40976 bytes in the
// menu ROM. The whole size is a file of the ROM folder, so both come out whole, named after it: a
// shorter length counts only where the whole one is known to nobody.
TEST(CliMenuRom, ExtractKeepsTheWholeSizeWhenItsCrcIsKnown) {
    CliFolder folder;
    folder.Write("kestrix.gba", Emulator(6001));
    Bytes whole = InesImage(40976, 4);
    whole.back() = 0;
    const Bytes shorter(whole.begin(), whole.end() - 1);
    folder.Write("Whole.nes", whole);
    folder.Write("Shorter.nes", shorter);
    folder.WriteText("tarvelw.ini", "lookupname=0\r\n");
    ASSERT_EQ(folder.Run({"build"}).status, 0);
    RunResult result = folder.Run({"extract", "KestrixMenu.gba", "out"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Wrote out/Whole.nes (40976 bytes)\nWrote out/Whole (2).nes (40976 bytes)\n");
    EXPECT_EQ(ReadBytes(folder.File("out/Whole.nes")), whole);
    EXPECT_EQ(ReadBytes(folder.File("out/Whole (2).nes")), whole);
    const auto json = nlohmann::json::parse(folder.Run({"inspect", "KestrixMenu.gba", "--json"}).out);
    for (const auto& rom : json["roms"]) {
        EXPECT_EQ(rom["crc"], KeyOf(whole));
        EXPECT_EQ(rom["length"], 40976);
    }
}

// verify takes several files: one line for each, and exit status 1 when any has a fault.
TEST(CliMenuRom, VerifyTakesSeveralFiles) {
    BuiltFolder folder;
    Bytes damaged = ReadBytes(folder.File("KestrixMenu.gba"));
    damaged[6004 + 48 + 1] = 'X';
    folder.Write("damaged.gba", damaged);
    RunResult result = folder.Run({"verify", "KestrixMenu.gba", "damaged.gba", "KestrixMenu.gba"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "KestrixMenu.gba is sound: 2 ROMs, 38904 bytes\nKestrixMenu.gba is sound: 2 ROMs, 38904 bytes\n");
    EXPECT_EQ(result.err,
              "tarvelin: verify: damaged.gba: ROM 1's data (at offset 6052) does not begin with the iNES magic "
              "\"NES\" 0x1A\n");
    EXPECT_EQ(folder.Run({"verify", "KestrixMenu.gba", "KestrixMenu.gba"}).status, 0);
}

// Far from its ROM folder a menu ROM is only checked; a folder that is there but cannot be listed
// fails as the scan of every command fails, for the ROMs could not be matched. Root lists any folder:
// the runs are made as the unprivileged user "nobody", from a copy of the program that anyone may run.
TEST(CliMenuRom, VerifyFailsWhenTheRomFolderIsThereButCannotBeListed) {
    BuiltFolder folder;
    TempDir bin;
    std::filesystem::permissions(bin.Path(), std::filesystem::perms::all);
    const std::string program = bin.File("tarvelin");
    std::filesystem::copy_file(TARVELIN_EXECUTABLE, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                              std::filesystem::perms::others_exec | std::filesystem::perms::group_read |
                                              std::filesystem::perms::others_read);
    const std::string unlisted = "Error! Unable To Read Files In Path\n  could not list " + folder.Home() +
                                 "; set the ROM folder with: tarvelin set rompath DIR\n";
    struct Case {
        const char* name;
        std::string rompath;
        std::vector<std::string> args;
        std::string report;  // the status, standard output and standard error
    };
    const Case cases[] = {
        {"a folder that is gone",
         folder.File("gone") + "/",
         {"verify", "KestrixMenu.gba"},
         "0\nKestrixMenu.gba is sound: 2 ROMs, 38904 bytes\n|"},
        {"a folder that cannot be listed", folder.Home(), {"verify", "KestrixMenu.gba"}, "1\n|" + unlisted},
        {"the same, as JSON", folder.Home(), {"verify", "KestrixMenu.gba", "--json"}, "1\n|" + unlisted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.WriteText("tarvelw.ini", "number=1\r\nlookupname=0\r\nrompath=" + c.rompath + "\r\n");
        // Its files can be opened by name, but no one can list it.
        ::chmod(folder.dir.Path().c_str(), 0311);
        const ChildResult child = RunInChild([&] {
            if (!BecomeUnprivileged()) return std::string("cannot drop privileges");
            std::vector<std::string> args = {"--home", folder.Home()};
            args.insert(args.end(), c.args.begin(), c.args.end());
            const RunResult result = RunProgram(program, args, folder.dir.Path());
            return std::to_string(result.status) + "\n" + result.out + "|" + result.err;
        });
        ::chmod(folder.dir.Path().c_str(), 0700);
        EXPECT_EQ(child.report, c.report);
    }
}

TEST(CliMenuRom, TitlesWithControlCharactersReadBackShownEscaped) {
    CliFolder folder;
    folder.Write("kestrix.gba", Emulator(6001));
    folder.Write("Bell\aGame.nes", InesImage(16400, 1));
    folder.Write("Tab\tHere.nes", InesImage(16400, 2));
    folder.WriteText("tarvelw.ini", "lookupname=0\r\n");
    ASSERT_EQ(folder.Run({"build"}).status, 0);
    EXPECT_EQ(folder.Run({"verify", "KestrixMenu.gba"}).out, "KestrixMenu.gba is sound: 2 ROMs, 38900 bytes\n");
    const RunResult inspected = folder.Run({"inspect", "KestrixMenu.gba"});
    EXPECT_EQ(inspected.status, 0);
    EXPECT_NE(inspected.out.find("  Bell\\x07Game  "), std::string::npos) << inspected.out;
    EXPECT_NE(inspected.out.find("  Tab\\x09Here  "), std::string::npos) << inspected.out;

    for (const char* title : {"Tab\there", "Bell\a", "Del\x7F"}) {
        const RunResult renamed = folder.Run({"rename", "1", title});
        EXPECT_EQ(renamed.status, 2) << title;
        EXPECT_NE(renamed.err.find("rename: a menu title cannot hold a control character"), std::string::npos);
    }
}

// The file names and database names that inspect, verify and extract print show their controls, C0
// and C1 alike, as list does: an escape, a CSI or an OSC in a name cannot drive the terminal.
TEST(CliMenuRom, NamesTheyPrintShowTheirControlsEscaped) {
    const std::string csiName =
        "Csi\xc2\x9b"
        "2J (U).nes";
    const std::string escName = "Esc\x1b[31m (U).nes";
    const NamedRomsFolder folder({csiName, escName}, "lookupname=0\r\n");
    folder.WriteText("tarvelw.mdb", MainDatabaseText({KeyOf(folder.roms[0]) + "|Osc \x1b]0;t\x07 Name|0|0"}));
    ASSERT_EQ(folder.Run({"build"}).status, 0);
    const auto raw = [](const std::string& text) {
        return text.find('\x1b') != std::string::npos || text.find('\x07') != std::string::npos ||
               text.find("\xc2\x9b") != std::string::npos;
    };

    const RunResult inspected = folder.Run({"inspect", "KestrixMenu.gba"});
    EXPECT_EQ(inspected.status, 0);
    EXPECT_FALSE(raw(inspected.out)) << inspected.out;
    EXPECT_NE(inspected.out.find("  Osc \\x1B]0;t\\x07 Name\n"), std::string::npos) << inspected.out;

    const RunResult extracted = folder.Run({"extract", "KestrixMenu.gba", "out"});
    EXPECT_EQ(extracted.status, 0);
    EXPECT_FALSE(raw(extracted.out)) << extracted.out;
    EXPECT_NE(extracted.out.find("Wrote out/Csi\\xC2\\x9B2J (U).nes (16400 bytes)\n"), std::string::npos)
        << extracted.out;
    // The file itself is written by its name.
    EXPECT_EQ(ReadBytes(folder.File("out/" + csiName)), folder.roms[0]);

    Bytes changed = folder.roms[1];
    changed[100] ^= 1;
    folder.Write(escName, changed);
    const RunResult verified = folder.Run({"verify", "KestrixMenu.gba"});
    EXPECT_EQ(verified.status, 1);
    EXPECT_FALSE(raw(verified.out)) << verified.out;
    EXPECT_NE(verified.out.find(": Esc\\x1B[31m (U).nes in the ROM folder changed since the build"), std::string::npos)
        << verified.out;
}

// A C1 control is a control character as a C0 one is: no menu title holds one.
TEST(CliMenuRom, RenameRefusesC1Controls) {
    const NamedRomsFolder folder({"Alpha (U).nes"}, "lookupname=0\r\n");
    const std::string titles[] = {
        "Csi\xc2\x9b"
        "2J",
        std::string(29, 'A') + "\xc2\x9b[2J",
        "Raw\x9b"
        "2J"};
    for (const std::string& title : titles) {
        const RunResult renamed = folder.Run({"rename", "1", title});
        EXPECT_EQ(renamed.status, 2) << title;
        EXPECT_NE(renamed.err.find("rename: a menu title cannot hold a control character"), std::string::npos)
            << renamed.err;
        EXPECT_EQ(renamed.err.find("\xc2\x9b"), std::string::npos) << renamed.err;
        EXPECT_FALSE(std::filesystem::exists(folder.File("tarvelw.cdb")));
    }
    // Other characters beyond ASCII are titles as any other.
    EXPECT_EQ(folder.Run({"rename", "1", "Pok\xc3\xa9mon \xe3\x83\x9d"}).status, 0);
}

TEST(CliMenuRom, ExtractWritesEachRomAndNeverOverwrites) {
    BuiltFolder folder;
    RunResult result = folder.Run({"extract", "KestrixMenu.gba", "out"});
    EXPECT_EQ(result.status, 0);
    // Named after the files of the folder that have their CRCs.
    EXPECT_EQ(result.out, "Wrote out/Alpha (U).nes (16400 bytes)\nWrote out/Beta.nes (16403 bytes)\n");
    EXPECT_EQ(ReadBytes(folder.File("out/Alpha (U).nes")), folder.alpha);
    EXPECT_EQ(ReadBytes(folder.File("out/Beta.nes")), folder.beta);

    result = folder.Run({"extract", "KestrixMenu.gba", "out"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Wrote out/Alpha (U) (2).nes (16400 bytes)\nWrote out/Beta (2).nes (16403 bytes)\n");
    EXPECT_EQ(ReadBytes(folder.File("out/Beta.nes")), folder.beta);

    // A DIR that is a file: one message, nothing written.
    result = folder.Run({"extract", "KestrixMenu.gba", "Beta.nes"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "tarvelin: extract: Beta.nes is not a folder\n");
}

}  // namespace
}  // namespace tarvelin::testing
