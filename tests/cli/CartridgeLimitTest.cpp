// The 32 MiB that a GBA cartridge addresses: `tarvelin list` warns after its totals, `--json` says
// "fitsCartridge", and `tarvelin build` refuses a menu ROM over it unless --force is given.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "cli/CliRun.h"

namespace tarvelin::testing {
namespace {

// Builds program directories whose menu ROM comes to exactly 32 MiB or a few bytes more, and
// checks that `list`, `list --json` and `build` draw the line at the same byte. LimitFolder sizes
// the emulator image so that the image, one header and one ROM reach the wanted total. The two
// warning texts serve as the expected end of the list, and the refusal of `build` is cut out of
// the first one, so their wording and the sizes in them must change together.
constexpr std::uintmax_t kLimit = 33554432;
// The ROM that LimitFolder writes and its 48-byte header. The 16400 must stay equal to the length
// given to InesImage there, or the total misses the limit.
constexpr std::uintmax_t kRomAndHeader = 16400 + 48;

// One ROM and an emulator image (sparse: only its length matters) that bring the estimate to
// kLimit + over bytes.
struct LimitFolder : CliFolder {
    // When ini is empty no tarvelw.ini is written, and the program runs on its defaults.
    explicit LimitFolder(std::intmax_t over, const std::string& ini = "") {
        Write("Alpha.nes", InesImage(16400, 1));
        Write("kestrix.gba", {});
        // The file has to exist before it can be resized, hence the empty write above. With over =
        // 4 the image gets 33554432 - 16448 + 4 = 33537988 bytes, and the total is 33554436.
        std::filesystem::resize_file(File("kestrix.gba"), kLimit - kRomAndHeader + over);
        if (!ini.empty()) WriteText("tarvelw.ini", ini);
    }
};

// The total for over = 4. BuildRefusesUnlessForced cuts off the 9 characters of "Warning: " and
// the final line break by position, so both must stay as they are.
const std::string kOverWarning =
    "Warning: Too big for a GBA cartridge: the menu ROM comes to 33554436 bytes, over the 33554432 bytes (32 MiB) "
    "that a cartridge can address. Exclude some ROMs.\n";
// For a menu ROM of exactly 32 MiB with padding on: it pads to 64 MiB, 67108864 bytes, which is
// too big although the unpadded one fits.
const std::string kPaddedWarning =
    "Warning: Too big for a GBA cartridge: padded, the menu ROM comes to 67108864 bytes, over the 33554432 bytes "
    "(32 MiB) that a cartridge can address. Without padding it fits.\n";

TEST(CliCartridgeLimit, ListWarnsAfterTheTotals) {
    struct Case {
        const char* name;
        std::intmax_t over;
        std::string ini;
        std::string tail;  // the end of standard output
        bool fits;
    };
    // Four bytes more still print as 256.00 mbit after rounding, so the totals line alone cannot
    // tell the first two cases apart; the warning does.
    const Case cases[] = {
        {"exactly 32 MiB", 0, "", "Total Size: 256.00 mbit\n", true},
        {"four bytes more", 4, "", "Total Size: 256.00 mbit\n" + kOverWarning, false},
        {"exactly 32 MiB, padded to 64", 0, "padsize=1\r\n", "Total Size: 256.00/512.00 mbit\n" + kPaddedWarning,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LimitFolder folder(c.over, c.ini);
        const RunResult listed = folder.Run({"list"});
        EXPECT_EQ(listed.status, 0);
        // Stops the case if the output is shorter than the expected tail, as the subtraction on
        // the next line would wrap around.
        ASSERT_GE(listed.out.size(), c.tail.size());
        EXPECT_EQ(listed.out.substr(listed.out.size() - c.tail.size()), c.tail);
        // The JSON must reach the same verdict as the text, the padded size included.
        const RunResult json = folder.Run({"list", "--json"});
        EXPECT_EQ(json.status, 0);
        EXPECT_EQ(nlohmann::json::parse(json.out).at("fitsCartridge"), c.fits);
    }
}

TEST(CliCartridgeLimit, BuildRefusesUnlessForced) {
    LimitFolder folder(4);
    const RunResult refused = RunChangingNothing(folder, {"build"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    // Starts after the 9 characters of "Warning: " and takes 10 fewer than the whole, which also
    // drops the line break, since here the sentence goes on.
    EXPECT_EQ(refused.err, "tarvelin: build: " + kOverWarning.substr(9, kOverWarning.size() - 10) +
                               " Nothing was written; --force writes it anyway, --split writes several.\n");

    // The same folder as the refused run, so --force alone makes the difference. The message is
    // still given, now with "is" for "comes to", since the file has been written.
    const RunResult forced = folder.Run({"build", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(forced.out, folder.Home() + "KestrixMenu.gba\n");
    EXPECT_NE(forced.err.find("tarvelin: build: Too big for a GBA cartridge: the menu ROM is 33554436 bytes"),
              std::string::npos)
        << forced.err;
    EXPECT_EQ(std::filesystem::file_size(folder.File("KestrixMenu.gba")), kLimit + 4);
}

// The limit itself is allowed: 33554432 bytes build without --force, and the file has just that
// length, so the estimate and the written size agree.
TEST(CliCartridgeLimit, BuildAtTheLimitNeedsNoForce) {
    LimitFolder folder(0);
    const RunResult built = folder.Run({"build"});
    EXPECT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.out, folder.Home() + "KestrixMenu.gba\n");
    EXPECT_EQ(std::filesystem::file_size(folder.File("KestrixMenu.gba")), kLimit);
}

}  // namespace
}  // namespace tarvelin::testing
