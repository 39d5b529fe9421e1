// tarvelw.cfg, the settings that tarvelw.ini has no line for: its bytes, the lines of others that it
// keeps and the files it never writes over.
#include "settings/ConfigFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestFiles.h"

namespace tarvelin {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// Sets two of the seven settings and writes them to a path with no file yet. The other five still
// get a line with their default, in a fixed order below the heading comment, so a new file shows a
// user what can be changed. A size is written in megabytes: 8388608 / 1048576 = 8, hence "8M".
TEST(ConfigFile, ANewFileHoldsEverySettingAndReadsBack) {
    TempDir dir;
    const std::string path = dir.File("tarvelw.cfg");
    ConfigValues values;
    values.Set("cartsize", 8388608);
    values.Set("subfolders", 1);
    ASSERT_TRUE(WriteConfig(path, values));
    EXPECT_EQ(ReadText(path),
              "# Tarvelin settings that tarvelw.ini has no line for\r\n"
              "cartsize=8M\r\n"
              "subfolders=1\r\n"
              "nointrotitles=0\r\n"
              "softpatch=1\r\n"
              "autopal=0\r\n"
              "tryemulator=\r\n"
              "scancache=1\r\n");
    ConfigValues read;
    EXPECT_EQ(ReadConfig(path, read), ConfigRead::Read);
    EXPECT_EQ(read, values);
    // A missing file must leave the caller's values alone, so `read` still equals what the earlier
    // read put there and isn't reset to defaults.
    EXPECT_EQ(ReadConfig(dir.File("missing.cfg"), read), ConfigRead::Missing);
    EXPECT_EQ(read, values);
}

// A rewrite puts a known setting's new value on its first line, drops later lines of the same
// setting and appends the settings not found, in the order of a new file. In the "cannot be read"
// case cartsize and nointrotitles stay on top and subfolders comes third, because it had no line.
// An unended last line such as "# end" is closed with CR LF first, or the appended text would join
// it.
TEST(ConfigFile, ARewriteKeepsOtherLinesByteForByte) {
    struct Case {
        const char* name;
        const char* old;
        const char* written;
    };
    const Case cases[] = {
        {"comments, blanks, a later version's setting and LF line ends stay",
         "# mine\nlater=1\n\n  \r\nsubfolders=0\r\n# end",
         "# mine\nlater=1\n\n  \r\nsubfolders=1\r\n# "
         "end\r\ncartsize=32M\r\nnointrotitles=0\r\nsoftpatch=1\r\nautopal=0\r\ntryemulator=\r\nscancache=1\r\n"},
        {"a second line of a setting goes", "subfolders=0\r\nx=1\r\nsubfolders=1\r\n",
         "subfolders=1\r\nx=1\r\ncartsize=32M\r\nnointrotitles=0\r\nsoftpatch=1\r\nautopal=0\r\ntryemulator="
         "\r\nscancache=1\r\n"},
        {"a value that cannot be read is replaced", "cartsize=64M\r\nnointrotitles=yes\r\n",
         "cartsize=32M\r\nnointrotitles=0\r\nsubfolders=1\r\nsoftpatch=1\r\nautopal=0\r\ntryemulator=\r\nscancache="
         "1\r\n"},
        {"a key in another case is another program's", "Subfolders=0\r\n",
         "Subfolders=0\r\ncartsize=32M\r\nsubfolders=1\r\nnointrotitles=0\r\nsoftpatch=1\r\nautopal=0\r\ntryemulator="
         "\r\nscancache=1\r\n"},
        {"a last line cut after its CR gets its LF alone, so it stays blank", "subfolders=0\r\n\r",
         "subfolders=1\r\n\r\ncartsize=32M\r\nnointrotitles=0\r\nsoftpatch=1\r\nautopal=0\r\ntryemulator=\r\n"
         "scancache=1\r\n"},
        {"the byte-order mark stays", "\xEF\xBB\xBFsubfolders=0\r\n",
         "\xEF\xBB\xBFsubfolders=1\r\ncartsize=32M\r\nnointrotitles=0\r\nsoftpatch=1\r\nautopal=0\r\ntryemulator="
         "\r\nscancache=1\r\n"},
    };
    ConfigValues values;
    // Just subfolders differs from the defaults, so the other expected lines show default values,
    // such as cartsize=32M.
    values.Set("subfolders", 1);
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.File("tarvelw.cfg");
        WriteText(path, c.old);
        ASSERT_TRUE(WriteConfig(path, values)) << c.name;
        EXPECT_EQ(ReadText(path), c.written) << c.name;
    }
}

// Readable values replace earlier ones and unreadable ones are passed over: "cartsize=8M" then
// "cartsize=33M" gives 8388608, since 33M is above the limit. Such a line still counts as
// understood, so the result stays Read.
TEST(ConfigFile, ReadingTakesTheLastReadableValueOfEachSetting) {
    struct Case {
        const char* text;
        int64_t cartSize, subfolders;
    };
    const Case cases[] = {
        {"cartsize=4M\r\nsubfolders=1\r\n", 4194304, 1},
        {"subfolders=1\nsubfolders=0\n", kCartridgeLimit, 0},
        {"subfolders=1\r\nsubfolders=on\r\n", kCartridgeLimit, 1},  // on is no value of the file
        {"cartsize=8M\r\ncartsize=33M\r\n", 8388608, 0},
        {"subfolders =1\r\n subfolders=1\r\n", kCartridgeLimit, 0},  // blanks make another key
        {"\xEF\xBB\xBFsubfolders=1", kCartridgeLimit, 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteText(dir.File("tarvelw.cfg"), c.text);
        // Fresh values for each case, so a setting without a readable line shows its default:
        // kCartridgeLimit or 0.
        ConfigValues values;
        EXPECT_EQ(ReadConfig(dir.File("tarvelw.cfg"), values), ConfigRead::Read) << c.text;
        EXPECT_EQ(values.Value("cartsize"), c.cartSize) << c.text;
        EXPECT_EQ(values.Value("subfolders"), c.subfolders) << c.text;
    }
}

TEST(ConfigFile, AFileThatIsNotOursIsNeverWrittenOver) {
    // One line that is neither blank, comment nor key=value spoils the whole file. The length 10
    // on the last string is needed because it holds zero bytes, where a plain literal would end.
    const std::string notOurs[] = {
        "just some words\r\n", "subfolders=1\r\nand a line without an equals sign\r\n", "=1\r\n",
        std::string("s\0u\0b\0=\0001\0", 10),  // UTF-16
    };
    for (const std::string& text : notOurs) {
        TempDir dir;
        const std::string path = dir.File("tarvelw.cfg");
        WriteText(path, text);
        ConfigValues values;
        EXPECT_EQ(ReadConfig(path, values), ConfigRead::NotUnderstood) << text;
        // The second text has a good subfolders=1 before its bad line, yet that value must not
        // reach the caller.
        EXPECT_EQ(values, ConfigValues()) << text;
        EXPECT_FALSE(WriteConfig(path, values)) << text;
        EXPECT_EQ(ReadText(path), text);
    }
    // A folder in its place is not read and not replaced.
    TempDir dir;
    std::filesystem::create_directory(dir.File("tarvelw.cfg"));
    ConfigValues values;
    EXPECT_EQ(ReadConfig(dir.File("tarvelw.cfg"), values), ConfigRead::NotUnderstood);
    EXPECT_FALSE(WriteConfig(dir.File("tarvelw.cfg"), values));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("tarvelw.cfg")));
}

TEST(ConfigFile, ATextSettingIsKeptAsItIsOnOneLine) {
    TempDir dir;
    const std::string path = dir.File("tarvelw.cfg");
    ConfigValues values;
    values.SetText(*FindConfigSetting("tryemulator"), "mgba-qt -f '%f' ; x=1");
    ASSERT_TRUE(WriteConfig(path, values));
    // The line breaks on both sides of the searched text prove that the value fills its line, with
    // nothing quoted, escaped or cut at the second equals sign.
    EXPECT_NE(ReadText(path).find("\r\ntryemulator=mgba-qt -f '%f' ; x=1\r\n"), std::string::npos);
    ConfigValues read;
    EXPECT_EQ(ReadConfig(path, read), ConfigRead::Read);
    EXPECT_EQ(read.Text("tryemulator"), "mgba-qt -f '%f' ; x=1");
    // One character over the limit is refused, and the value read before must survive the refusal.
    EXPECT_FALSE(ParseConfigValue(*FindConfigSetting("tryemulator"), std::string(kMaxConfigText + 1, 'x'), read));
    EXPECT_EQ(read.Text("tryemulator"), "mgba-qt -f '%f' ; x=1");
}

}  // namespace
}  // namespace tarvelin
