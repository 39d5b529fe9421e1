// The ways a save of one of the program's files can fail, run against any save: the folder is missing,
// the folder is a file, the target is a folder, the disk is full (on Linux, where a file size limit
// stands for a full disk).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/TestFiles.h"

namespace tarvelin::testing {

// Each case starts from a fresh folder holding fileName with oldBytes, a file "plain" and a folder
// "sub". save writes to the path it is given; every failure must return false and leave every name and
// byte in the folder as it was.
inline void ExpectFailedSavesKeepTheOldFile(const std::string& fileName, const std::string& oldBytes,
                                            const std::function<bool(const std::string&)>& save) {
    struct Case {
        std::string name;
        std::string path;
        bool diskFull;
    };
    const Case cases[] = {
        {"directory missing", "missing/" + fileName, false},
        {"directory is a file", "plain/" + fileName, false},
        {"target is a directory", "sub", false},
#ifndef _WIN32
        {"disk full", fileName, true},
#endif
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteText(dir.File("plain"), "not a directory");
        WriteText(dir.File(fileName), oldBytes);
        std::filesystem::create_directory(dir.File("sub"));
        const auto before = NamesIn(dir);
        bool saved = true;
        {
#ifndef _WIN32
            std::optional<FileSizeLimit> limit;
            if (c.diskFull) limit.emplace(16);
#endif
            saved = save(dir.File(c.path));
        }
        EXPECT_FALSE(saved) << c.name;
        EXPECT_EQ(NamesIn(dir), before) << c.name;
        EXPECT_EQ(ReadText(dir.File(fileName)), oldBytes) << c.name;
        EXPECT_EQ(ReadText(dir.File("plain")), "not a directory") << c.name;
    }
}

}  // namespace tarvelin::testing
