// The captions that app/ keeps for the core's vocabularies: a row for each core row, the texts that
// the faces build from them, and the build-time check that holds the two tables in step.
#include <gtest/gtest.h>

#include <string>

#include "app/FlagCaptions.h"
#include "app/MarkCaptions.h"
#include "app/SettingCaptions.h"

namespace tarvelin {
namespace {

template <typename Rows>
void ExpectEverySettingCaptioned(const Rows& rows) {
    for (const auto& row : rows) {
        const SettingCaption& caption = CaptionOf(row);
        EXPECT_EQ(std::string(caption.key), row.key);
        EXPECT_NE(std::string(caption.label), "") << row.key;
        EXPECT_NE(std::string(caption.tooltip), "") << row.key;
    }
}

TEST(Captions, EverySettingHasItsLabelAndTooltip) {
    ExpectEverySettingCaptioned(kOptionSettings);
    ExpectEverySettingCaptioned(kPathSettings);
    ExpectEverySettingCaptioned(kConfigSettings);
    EXPECT_EQ(std::string(CaptionOf(*FindOptionSetting("padsize")).label), "Pad Rom Size");
    EXPECT_EQ(std::string(CaptionOf(*FindPathSetting("varsfile")).tooltip),
              "Main database with rom names and variables");
    EXPECT_EQ(std::string(CaptionOf(*FindConfigSetting("scancache")).label), "Scan Cache");
}

TEST(Captions, TheFilterMenuLinesShowTheInfoLineWords) {
    struct Case {
        RomMark mark;
        const char* filterLine;
    };
    const Case cases[] = {
        {RomMark::Bad, "Bad Dump [bad]"},       {RomMark::Incompatible, "Incompatible Mapper [inc]"},
        {RomMark::Unknown, "Unknown [unk]"},    {RomMark::Excluded, "Excluded [ex]"},
        {RomMark::Overdump, "Over Dump [ovr]"}, {RomMark::Small, "Small (under 192k)"},
        {RomMark::NotInes, "Not A Rom [not]"},  {RomMark::Copy, "Exact Copy [dup]"},
        {RomMark::Patched, "Patched [patch]"},
    };
    ASSERT_EQ(std::size(cases), kListMarks.size());
    for (const Case& c : cases) EXPECT_EQ(FilterLabel(ListMarkOf(c.mark)), c.filterLine);
    for (const ListMark& mark : kListMarks)
        EXPECT_EQ(CaptionOf(mark).helpText == nullptr, mark.place == MarkPlace::NotShown) << mark.name;
}

TEST(Captions, TheFlagLabelsNameTheirBits) {
    struct Case {
        uint32_t bit;
        const char* label;
        const char* plain;
    };
    const Case cases[] = {
        {kFlagPpuHack, "Enable &PPU Hack (1)", "Enable PPU Hack (1)"},
        {kFlagNoCpuHack, "Disable &CPU Hack (2)", "Disable CPU Hack (2)"},
        {kFlagPalTiming, "Enable PA&L Timing (4)", "Enable PAL Timing (4)"},
        {kFlagFollowMemory, "&Follow Memory (32)", "Follow Memory (32)"},
    };
    ASSERT_EQ(std::size(cases), kEmulatorFlags.size());
    for (const Case& c : cases) {
        EXPECT_EQ(FlagLabel(EmulatorFlagOf(c.bit)), c.label);
        EXPECT_EQ(PlainLabel(EmulatorFlagOf(c.bit)), c.plain);
        EXPECT_NE(std::string(CaptionOf(EmulatorFlagOf(c.bit)).tooltip), "") << c.bit;
    }
}

// A core table of three rows and caption tables that follow it, miss a row, add one, swap two or leave
// the last row empty: only the first builds with its check.
struct Row {
    const char* key;
};
struct Caption {
    const char* key;
    const char* label;
};
constexpr std::array<Row, 3> kRows{{{"a"}, {"b"}, {"c"}}};
constexpr auto kKeyOf = [](const auto& row) { return Key(row.key); };
static_assert(InStep(kRows, std::to_array<Caption>({{"a", "A"}, {"b", "B"}, {"c", "C"}}), kKeyOf));
static_assert(!InStep(kRows, std::to_array<Caption>({{"a", "A"}, {"b", "B"}}), kKeyOf));
static_assert(!InStep(kRows, std::to_array<Caption>({{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}}), kKeyOf));
static_assert(!InStep(kRows, std::to_array<Caption>({{"a", "A"}, {"c", "C"}, {"b", "B"}}), kKeyOf));
static_assert(!InStep(kRows, std::array<Caption, 3>{{{"a", "A"}, {"b", "B"}}}, kKeyOf));

}  // namespace
}  // namespace tarvelin
