// The settings table: every option and path once, found by its key, and tied to the right member of
// Settings, which the INI file shows.
#include "settings/SettingsTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "settings/IniFile.h"

namespace tarvelin {
namespace {

// A comment as the file holds it: each of its lines with CR LF.
std::string IniLines(const char* comment) {
    std::string lines;
    // A newline inside the comment becomes CR LF and the last line gets its own, so "a\nb" gives
    // "a\r\nb\r\n". An empty comment gives no line at all, not a blank one.
    for (const char* c = comment; *c; ++c) lines += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
    return *comment ? lines + "\r\n" : lines;
}

TEST(SettingsTable, EachSettingIsThereOnceAndFoundByItsKey) {
    // One set serves both loops, so a path that repeats an option's key fails too.
    std::set<std::string> keys;
    for (const OptionSetting& option : kOptionSettings) {
        EXPECT_TRUE(keys.insert(option.key).second) << option.key;
        // The count includes the option itself, so 1 means that no other entry points at the same
        // member.
        int sameField = 0;
        for (const OptionSetting& other : kOptionSettings) sameField += other.field == option.field;
        EXPECT_EQ(sameField, 1) << option.key;
        // Addresses are compared: the lookup must return the table's own entry, not an equal copy.
        EXPECT_EQ(FindOptionSetting(option.key), &option);
        EXPECT_EQ(FindPathSetting(option.key), nullptr);
        EXPECT_NE(std::string(option.iniComment), "") << option.key;
    }
    for (const PathSetting& path : kPathSettings) {
        EXPECT_TRUE(keys.insert(path.key).second) << path.key;
        int sameField = 0;
        for (const PathSetting& other : kPathSettings) sameField += other.field == path.field;
        EXPECT_EQ(sameField, 1) << path.key;
        EXPECT_EQ(FindPathSetting(path.key), &path);
        EXPECT_EQ(FindOptionSetting(path.key), nullptr);
    }
    // Keys match exactly: another case, a trailing blank or a trailing "=" finds nothing.
    for (const char* other : {"Number", "number ", "", "mappers", "rompath="}) {
        EXPECT_EQ(FindOptionSetting(other), nullptr) << other;
        EXPECT_EQ(FindPathSetting(other), nullptr) << other;
    }
}

TEST(SettingsTable, EachKeyNamesItsMemberInTheIniFile) {
    for (const OptionSetting& option : kOptionSettings) {
        Settings settings;
        // Options whose default is 1 would also write "=1", so all are cleared before the one
        // under test is set.
        for (const OptionSetting& each : kOptionSettings) settings.*each.field = 0;
        settings.*option.field = 1;
        const std::string text = FormatSettings(settings, MapperTable{});
        EXPECT_NE(text.find(IniLines(option.iniComment) + option.key + "=1\r\n"), std::string::npos) << option.key;
        // First and last match coincide only if a single line ends in "=1"; a value such as 10
        // does not match.
        EXPECT_EQ(text.find("=1\r\n"), text.rfind("=1\r\n")) << option.key;
    }
    for (const PathSetting& path : kPathSettings) {
        Settings settings;
        // The value carries the key, so a path tied to the wrong member shows up under another
        // key.
        settings.*path.field = std::string("/the/") + path.key + "/";
        const std::string text = FormatSettings(settings, MapperTable{});
        EXPECT_NE(text.find(IniLines(path.iniComment) + path.key + "=/the/" + path.key + "/\r\n"), std::string::npos)
            << path.key;
    }
}

}  // namespace
}  // namespace tarvelin
