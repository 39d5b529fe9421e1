// The saved menu order's file, tarvelw.ord: junk lines, repeats and a missing file read, lines written.
#include "settings/MenuOrderFile.h"

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace tarvelin::testing {
namespace {

TEST(MenuOrderFile, LoadSkipsLinesThatNameNoRom) {
    TempDir dir;
    const std::string path = dir.File("tarvelw.ord");
    WriteText(path,
              "junk\r\n"
              "\r\n"
              "zzzzzzzz|Name.nes\r\n"
              "1234567|Short key.nes\r\n"
              "00000001 Alpha.nes\r\n"
              "00000001|Alpha.nes\r\n"
              "00000002|\r\n"
              "0000000A|Upper key.nes\n"
              "00000001|Alpha.nes\r\n"
              "00000003|A|B.nes");
    const MenuOrder expected = {{"00000001", "Alpha.nes"}, {"0000000a", "Upper key.nes"}, {"00000003", "A|B.nes"}};
    EXPECT_EQ(LoadMenuOrder(path), expected);
    EXPECT_EQ(LoadMenuOrder(dir.File("missing.ord")), MenuOrder{});
}

TEST(MenuOrderFile, WritesOneLineEachWithCrLf) {
    const MenuOrder order = {{"00000001", "Alpha.nes"}, {"0000000a", "A|B.nes"}, {"ffffffff", "\xC3\xA9t\xC3\xA9.zip"}};
    EXPECT_EQ(FormatMenuOrder(order), "00000001|Alpha.nes\r\n0000000a|A|B.nes\r\nffffffff|\xC3\xA9t\xC3\xA9.zip\r\n");
    EXPECT_EQ(FormatMenuOrder({}), "");
    TempDir dir;
    WriteText(dir.File("tarvelw.ord"), FormatMenuOrder(order));
    EXPECT_EQ(LoadMenuOrder(dir.File("tarvelw.ord")), order);
}

}  // namespace
}  // namespace tarvelin::testing
