// The ROM list in both views, the menu line, the output totals and the emulator image's length, as a
// window sees them.
#include "app/Jobs.h"
#include "menurom/MenuList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "app/AppState.h"
#include "support/TestFiles.h"

namespace tarvelin {
namespace {

using testing::TempDir;
using testing::WriteText;

// The tables below fill this by position, so the field order matters, and a row may stop early and
// take the defaults. The default size is 40 * 1024 + 16 bytes, which the Info view rounds down to
// 40KB.
struct Rom {
    std::string fileName, title;
    uint32_t size = 40976;
    uint32_t excluded = 0;
    DumpStatus status = DumpStatus::Good;
    bool notInes = false;
};

// Entries keep the order given here; nothing sorts them. The position of a Rom in the argument is
// therefore the index of its line in the lists that the tests compare.
AppState StateWith(const std::vector<Rom>& roms) {
    AppState state;
    for (const auto& rom : roms) {
        RomEntry entry;
        entry.fileName = rom.fileName;
        entry.current.title = rom.title;
        entry.current.size = rom.size;
        entry.current.excluded = rom.excluded;
        entry.current.status = rom.status;
        entry.notInes = rom.notInes;
        // The lists must read the current values. Should one take its title from the defaults or
        // the committed values instead, this text turns up in the line and the comparison fails.
        entry.defaults.title = entry.committed.title = "not shown";
        state.catalogue.entries.push_back(entry);
    }
    return state;
}

// The mark depends on size alone: 191996 bytes still gets "* ", while 192000 gets two spaces, so
// titles stay aligned. Without showsmall there is neither mark nor padding. The number comes from
// the caller and is left out when the number setting is 0.
TEST(MenuList, MenuLine) {
    struct Case {
        int number, showsmall;
        uint32_t size;
        int n;
        std::string line;
    };
    const std::string longTitle(31, 't');
    const Case cases[] = {
        {0, 0, 100, 1, "Title"},      {1, 0, 100, 12, "12. Title"}, {0, 1, 191996, 1, "* Title"},
        {0, 1, 192000, 1, "  Title"}, {1, 1, 100, 1, "* 1. Title"}, {1, 1, 192000, 12, "  12. Title"},
    };
    for (const auto& c : cases) {
        Settings settings;
        settings.number = c.number;
        settings.showsmall = c.showsmall;
        AppState state = StateWith({{"f.nes", "Title", c.size}});
        EXPECT_EQ(BuildMenuLine(state.catalogue.entries[0], c.n, MenuLineStyle::Of(settings)), c.line) << c.line;
    }
    // The prefix "* 100. " takes 7 bytes, so with the 31 of the title the line has 38.
    // BuildMenuLine returns it whole; the limit of 31 shows up only in the Menu lines of
    // RomListLines.
    Settings both;
    both.number = both.showsmall = 1;
    AppState state = StateWith({{"f.nes", longTitle, 100}});
    EXPECT_EQ(BuildMenuLine(state.catalogue.entries[0], 100, MenuLineStyle::Of(both)),
              "* 100. " + longTitle);  // not cut here
}

// The parts come in a fixed order: size, status, exclusion, file name. A good dump gets no status
// mark, and the title never appears. Kilobytes are whole and rounded down: 262160 / 1024 gives
// 256, and 1023 bytes give 0KB.
TEST(MenuList, InfoLinesShowSizeStatusAndExclusionMarks) {
    struct Case {
        Rom rom;
        int showsize;
        std::string line;
    };
    const Case cases[] = {
        {{"name.nes", "T", 262160, 1, DumpStatus::BadDump}, 1, "[256KB] [bad] [ex] name.nes"},
        {{"name.nes", "T", 262160, 1, DumpStatus::BadDump}, 0, "[bad] [ex] name.nes"},
        {{"x.nes", "T", 40976, 0, DumpStatus::Good}, 1, "[40KB] x.nes"},
        {{"x.nes", "T", 1023, 0, DumpStatus::Good}, 1, "[0KB] x.nes"},
        {{"x.zip", "T", 40976, 0, DumpStatus::Incompatible}, 0, "[inc] x.zip"},
        {{"x.nes", "T", 40976, 0, DumpStatus::Unknown}, 0, "[unk] x.nes"},
        {{"x.nes", "T", 40976, 1, DumpStatus::OverDump}, 0, "[ovr] [ex] x.nes"},
        {{"x.nes", "T", 100, 0, DumpStatus::Good}, 0, "x.nes"},  // number and showsmall are for the menu only
    };
    for (const auto& c : cases) {
        AppState state = StateWith({c.rom});
        state.settings.showsize = c.showsize;
        // Both menu switches are on for every case, so a number or small mark leaking into the
        // Info view would break the expected lines.
        state.settings.number = state.settings.showsmall = 1;
        EXPECT_EQ(RomListLines(state.catalogue, ListDisplay::Of(state.settings), ListMode::Info),
                  std::vector<std::string>{c.line})
            << c.line;
    }
}

// An excluded ROM keeps an empty line rather than being dropped, so line indices still match
// catalogue indices. Numbers count included ROMs only: Gamma is third in the catalogue but gets 2.
TEST(MenuList, MenuViewLeavesExcludedLinesEmptyAndNumbersTheRest) {
    AppState state = StateWith({{"a.nes", "Alpha", 300000, 0, DumpStatus::BadDump},
                                {"b.nes", "Beta", 100, 1, DumpStatus::Good},
                                {"c.nes", "Gamma", 100, 0, DumpStatus::Unknown}});
    state.settings.number = 1;
    // Set to show that the Menu view ignores it: no size is expected in the lines, nor a status
    // mark for the bad dump.
    state.settings.showsize = 1;
    EXPECT_EQ(RomListLines(state.catalogue, ListDisplay::Of(state.settings), ListMode::Menu),
              (std::vector<std::string>{"1. Alpha", "", "2. Gamma"}));
    EXPECT_EQ(ComputeOutputTotals(state.catalogue, ListDisplay::Of(state.settings), 0).countText, "2");

    // The mark goes before the number. Alpha, at 300000 bytes, gets the two spaces and Gamma, at
    // 100, the star.
    state.settings.showsmall = 1;
    EXPECT_EQ(RomListLines(state.catalogue, ListDisplay::Of(state.settings), ListMode::Menu),
              (std::vector<std::string>{"  1. Alpha", "", "* 2. Gamma"}));
}

// A file that is no ROM goes into no menu ROM: like an excluded one, it has an empty Menu line, takes
// no number and stays out of the totals.
TEST(MenuList, NoRomTakesNoNumberAndStaysOutOfTheTotals) {
    AppState state = StateWith({{"a.nes", "Alpha", 1000},
                                {"readme.nes", "Readme", 2000, 0, DumpStatus::Unknown, true},
                                {"c.nes", "Gamma", 3000}});
    state.settings.number = 1;
    state.settings.usembyte = 1;
    EXPECT_EQ(RomListLines(state.catalogue, ListDisplay::Of(state.settings), ListMode::Menu),
              (std::vector<std::string>{"1. Alpha", "", "2. Gamma"}));
    // The image is 4096 bytes short of 1 MiB, and the two ROMs add 1000 + 48 and 3000 + 48, which
    // is exactly 4096. Counting the readme would add 2048 more.
    const OutputTotals totals = ComputeOutputTotals(state.catalogue, ListDisplay::Of(state.settings), 1048576 - 4096);
    EXPECT_EQ(totals.countText, "2");
    EXPECT_EQ(totals.estimate, 1048576 - 4096 + 1048 + 3048);
}

// The Menu view shows the line as the header holds it: 31 bytes, cut before a UTF-8 character.
TEST(MenuList, MenuViewShowsWhatTheHeaderHolds) {
    struct Case {
        const char* name;
        std::string title;
        int number, showsmall;
        std::string line;
    };
    const std::string kana = "\xE3\x83\x86";  // one character of three bytes
    // Ten characters of three bytes make 30 bytes. After "2. " nine of them end at byte 30 and a
    // tenth would end at 33, so the line stops one byte short of the limit. After "* 2. " eight
    // end at 29.
    std::string thirty;
    for (int i = 0; i < 10; ++i) thirty += kana;
    const Case cases[] = {
        {"29 bytes and a number: the last byte is cut", "Twenty-Nine Bytes Long Title!", 1, 0,
         "2. Twenty-Nine Bytes Long Title"},
        {"29 bytes alone: whole", "Twenty-Nine Bytes Long Title!", 0, 0, "Twenty-Nine Bytes Long Title!"},
        {"a number before 30 bytes of kana: the ninth character is the last", thirty, 1, 0,
         "2. " + thirty.substr(0, 27)},
        {"the small mark and a number before them", thirty, 1, 1, "* 2. " + thirty.substr(0, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The title under test sits in the middle, so its number is 2 and its line has index 1.
        AppState state = StateWith({{"a.nes", "A", 100}, {"b.nes", c.title, 100}, {"c.nes", "C", 100}});
        state.settings.number = c.number;
        state.settings.showsmall = c.showsmall;
        const std::vector<std::string> lines =
            RomListLines(state.catalogue, ListDisplay::Of(state.settings), ListMode::Menu);
        // Must be an ASSERT: with fewer lines, the index below would read past the end of the
        // vector.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[1], c.line);
    }
}

// A megabit here is 131072 bytes and a megabyte 1048576, so 4194304 bytes read as 32.00 or 4.00.
// With padsize the padded length follows after a slash, in the same unit.
TEST(MenuList, Totals) {
    struct Case {
        const char* name;
        int64_t emulator;
        std::vector<Rom> roms;
        int usesplash, usembyte, padsize;
        std::string count, size, unit;
    };
    const std::vector<Rom> none;
    // 4194304 bytes in all: the image, and 1000 + 48 and 2000 + 48 for the two included ROMs.
    const std::vector<Rom> three = {{"a", "A", 1000}, {"b", "B", 5000, 1}, {"c", "C", 2000}};
    // Chosen so that the sum lands exactly on a power of two, where padding must still go up to
    // the next one. The excluded ROM of 5000 bytes adds nothing.
    const int64_t besideThree = 4194304 - 1048 - 2048;
    // The exact halves matter because 0.125 and 0.625 are exact in binary, and formatting that
    // rounds halves to even would give 0.12 and 0.62. The 2 GiB case pads to 4 GiB, which no
    // longer fits in 32 bits.
    const Case cases[] = {
        {"empty", 0, none, 0, 0, 0, "0", "0.00", " mbit"},
        {"empty, padded", 0, none, 0, 1, 1, "0", "0.00/0.00", " mbyte"},
        {"image only", 4194304, none, 0, 0, 0, "0", "32.00", " mbit"},
        {"4 MiB in megabytes", besideThree, three, 0, 1, 0, "2", "4.00", " mbyte"},
        {"4 MiB padded: the next power of two", besideThree, three, 0, 1, 1, "2", "4.00/8.00", " mbyte"},
        {"4 MiB in megabits, padded", besideThree, three, 0, 0, 1, "2", "32.00/64.00", " mbit"},
        {"splash counts 76800", 4194304 - 76800, none, 1, 1, 1, "0", "4.00/8.00", " mbyte"},
        {"one below 4 MiB pads to 4 MiB", 4194303, none, 0, 1, 1, "0", "4.00/4.00", " mbyte"},
        {"exact half rounds up: 0.125", 131072, none, 0, 1, 0, "0", "0.13", " mbyte"},
        {"exact half rounds up: 0.625", 655360, none, 0, 1, 0, "0", "0.63", " mbyte"},
        {"exact half rounds up: 0.375", 393216, none, 0, 1, 0, "0", "0.38", " mbyte"},
        {"exact half in megabits", 16384, none, 0, 0, 0, "0", "0.13", " mbit"},
        {"just below a half rounds down", 131071, none, 0, 1, 1, "0", "0.12/0.13", " mbyte"},
        {"one byte pads to two", 1, none, 0, 1, 1, "0", "0.00/0.00", " mbyte"},
        {"beyond 32 bits", int64_t{1} << 31, none, 0, 1, 1, "0", "2048.00/4096.00", " mbyte"},
    };
    for (const auto& c : cases) {
        AppState state = StateWith(c.roms);
        state.emulatorImageSize = c.emulator;
        state.settings.usesplash = c.usesplash;
        state.settings.usembyte = c.usembyte;
        state.settings.padsize = c.padsize;
        const OutputTotals totals =
            ComputeOutputTotals(state.catalogue, ListDisplay::Of(state.settings), state.emulatorImageSize);
        EXPECT_EQ(totals.countText, c.count) << c.name;
        EXPECT_EQ(totals.sizeText, c.size) << c.name;
        EXPECT_EQ(totals.unitText, c.unit) << c.name;
    }
}

// A selection outside the list, whether -1 or one past the end, falls back to the first line. Only
// an empty list yields -1.
TEST(MenuList, TheSnapshotKeepsTheSelection) {
    struct Case {
        int roms, selected;
        int selectedLine;
    };
    const Case cases[] = {
        {3, 1, 1}, {3, 2, 2}, {3, -1, 0}, {3, 3, 0}, {0, -1, -1},  // an empty list has nothing to select
    };
    for (const auto& c : cases) {
        // ROMs of size 0 still cost 48 bytes each. Three make 144 bytes, about 0.001 megabit,
        // which is why the text below reads 0.00 for every case.
        AppState state = StateWith(std::vector<Rom>(c.roms, Rom{"f.nes", "T", 0}));
        const ListSnapshot list = Snapshot(state, c.selected);
        EXPECT_EQ(list.lines.size(), static_cast<std::size_t>(c.roms));
        EXPECT_EQ(list.totals.countText + " " + list.totals.sizeText + list.totals.unitText,
                  std::to_string(c.roms) + " 0.00 mbit");
        EXPECT_EQ(list.cartridgeWarning, "");
        EXPECT_EQ(list.selected, c.selectedLine) << c.selected;
    }
}

// One state is used throughout and the steps depend on their order: the first measurement leaves
// 12345, and the failing paths after it must leave that value alone.
TEST(MenuList, MeasuresTheEmulatorImageWhenItIsAFile) {
    TempDir dir;
    WriteText(dir.File("kestrix.gba"), std::string(12345, 'k'));
    WriteText(dir.File("empty.gba"), "");
    std::filesystem::create_directory(dir.File("dir.gba"));
    AppState state;
    state.settings.kestrix = dir.File("kestrix.gba");
    MeasureEmulatorImage(state);
    EXPECT_EQ(state.emulatorImageSize, 12345);
    for (const char* kept : {"missing.gba", "dir.gba"}) {
        state.settings.kestrix = dir.File(kept);
        MeasureEmulatorImage(state);
        EXPECT_EQ(state.emulatorImageSize, 12345) << kept;
    }
    // An empty file is still a file, so its length of 0 replaces the old value, unlike a missing
    // path or a directory.
    state.settings.kestrix = dir.File("empty.gba");
    MeasureEmulatorImage(state);
    EXPECT_EQ(state.emulatorImageSize, 0);
}

// The result is the smallest power of two strictly greater than the length, and at least 1. So 3
// goes to 4, but 4194304 goes to 8388608, and a negative length gives 1.
TEST(MenuList, PaddingIsTheNextPowerOfTwo) {
    struct Case {
        int64_t length, padded;
    };
    const Case cases[] = {{-5, 1},
                          {0, 1},
                          {1, 2},
                          {2, 4},
                          {3, 4},
                          {4194303, 4194304},
                          {4194304, 8388608},
                          {int64_t{1} << 40, int64_t{1} << 41}};
    for (const auto& c : cases) EXPECT_EQ(PaddedLength(c.length), c.padded) << c.length;
    // The next power of two would be 2^63, which int64_t cannot hold. No exact value is expected
    // here, only a positive one.
    EXPECT_GT(PaddedLength(std::numeric_limits<int64_t>::max()), 0);  // ends, without overflow
}

}  // namespace
}  // namespace tarvelin
