// Patches beside ROMs on the command line: `rom` names the patch, `list --report` names a patch that
// was not applied with its reason, `build` writes the patched image, and `set softpatch off` leaves
// every ROM as its file is.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/CliRun.h"

namespace tarvelin::testing {
namespace {

Bytes Ips(uint32_t offset, const std::string& bytes) {
    Bytes patch = TextBytes("PATCH");
    for (int shift : {16, 8, 0}) patch.push_back(uint8_t(offset >> shift));
    patch.push_back(uint8_t(bytes.size() >> 8));
    patch.push_back(uint8_t(bytes.size()));
    Append(patch, TextBytes(bytes + "EOF"));
    return patch;
}

TEST(CliPatch, ThePatchedImageIsListedNamedAndBuilt) {
    CliFolder folder;
    folder.Write("kestrix.gba", InesImage(1024, 9));
    const Bytes quest = InesImage(16400, 1);
    folder.Write("Quest (J).nes", quest);
    folder.Write("Quest (J).ips", Ips(16, "Translated"));
    folder.Write("Other (J).nes", InesImage(16400, 2));
    folder.Write("Other (J).bps", TextBytes("BPS1 is not enough"));
    Bytes patched = quest;
    const std::string text = "Translated";
    std::copy(text.begin(), text.end(), patched.begin() + 16);

    const RunResult rom = folder.Run({"rom", "Quest (J).nes"});
    EXPECT_EQ(rom.status, 0);
    EXPECT_NE(rom.out.find("File:                  Quest (J).nes\nPatch:                 Quest (J).ips\nCRC:"
                           "                   " +
                           KeyOf(patched) + "\n"),
              std::string::npos)
        << rom.out;

    EXPECT_EQ(folder.Run({"list", "--mark", "patch"}).out.substr(0, 21), "[patch] Quest (J).nes");
    const nlohmann::json json = nlohmann::json::parse(folder.Run({"list", "--json"}).out);
    EXPECT_EQ(json["entries"][1]["patch"], "Quest (J).ips");
    EXPECT_EQ(json["entries"][1]["marks"]["patch"], true);
    EXPECT_FALSE(json["entries"][0].contains("patch"));

    const RunResult report = folder.Run({"list", "--report"});
    EXPECT_NE(report.out.find("1 file not taken:\nOther (J).bps: patch not applied: damaged patch: CRC mismatch\n"),
              std::string::npos)
        << report.out;

    ASSERT_EQ(folder.Run({"build"}).status, 0);
    const Bytes menu = ReadBytes(folder.File("KestrixMenu.gba"));
    const Bytes other = InesImage(16400, 2);
    // The emulator image, then Other (J) and Quest (J) in title order, each behind its header.
    ASSERT_EQ(menu.size(), 1024u + 48 + other.size() + 48 + patched.size());
    EXPECT_EQ(Bytes(menu.end() - static_cast<long>(patched.size()), menu.end()), patched);

    ASSERT_EQ(folder.Run({"set", "softpatch", "off"}).status, 0);
    EXPECT_NE(folder.Run({"rom", "Quest (J).nes"}).out.find("CRC:                   " + KeyOf(quest) + "\n"),
              std::string::npos);
    EXPECT_EQ(folder.Run({"list", "--report"}).out.find("not taken"), std::string::npos);
}

// An IPS record far past the ROM's end: the ROM is taken as the patch makes it, and the report says
// that it is larger than its header's sizes.
TEST(CliPatch, AReportNamesAPatchThatGrowsTheRomPastItsHeader) {
    CliFolder folder;
    folder.Write("Giant (J).nes", InesImage(40976, 1));  // 2 PRG and 1 CHR banks, as its header says
    folder.Write("Giant (J).ips", Ips(0xF00000, "!"));
    const RunResult report = folder.Run({"list", "--report"});
    EXPECT_EQ(report.status, 0);
    EXPECT_NE(report.out.find("1 patched ROM larger than its header says:\nGiant (J).nes: 15728644 bytes with "
                              "Giant (J).ips, but its header's PRG and CHR sizes say 40976 bytes\n"),
              std::string::npos)
        << report.out;
    const nlohmann::json json = nlohmann::json::parse(folder.Run({"list", "--json", "--report"}).out);
    EXPECT_EQ(json["patchedPastHeader"],
              nlohmann::json::parse(R"([{"name": "Giant (J).nes", "size": 15728644, "headerSize": 40976}])"));
}

}  // namespace
}  // namespace tarvelin::testing
