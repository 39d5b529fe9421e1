// The ways a save of one of the program's files can fail, run against any save: the folder is missing,
// the folder is a file, the target is a folder, the disk is full.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "TestFiles.h"
#include "app/MainWindow.h"
#include "support/RecordingWindow.h"

namespace tarvelin::testing {

// Each case starts from a fresh folder holding fileName with oldBytes, a file "plain" and a folder
// "sub". save writes to the path it is given and reports through window; every failure must return
// false, show message as the one error (no message at all when message is empty: the core's saves
// only return their status), and leave every name and byte in the folder as it was.
inline void ExpectFailedSavesKeepTheOldFile(const std::string& fileName, const std::string& oldBytes,
                                            const std::string& message,
                                            const std::function<bool(const std::string&, RecordingWindow&)>& save) {
    struct Case {
        std::string name;
        std::string path;
        bool diskFull;
    };
    const Case cases[] = {
        {"directory missing", "missing/" + fileName, false},
        {"directory is a file", "plain/" + fileName, false},
        {"target is a directory", "sub", false},
        {"disk full", fileName, true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteText(dir.File("plain"), "not a directory");
        WriteText(dir.File(fileName), oldBytes);
        std::filesystem::create_directory(dir.File("sub"));
        const auto before = NamesIn(dir);
        RecordingWindow window;
        bool saved = true;
        {
            std::optional<FileSizeLimit> limit;
            if (c.diskFull) limit.emplace(16);
            saved = save(dir.File(c.path), window);
        }
        EXPECT_FALSE(saved) << c.name;
        if (message.empty()) {
            EXPECT_TRUE(window.messages.empty()) << c.name;
        } else {
            ASSERT_EQ(window.messages.size(), 1u) << c.name;
            EXPECT_EQ(window.messages[0].text, message);
            EXPECT_EQ(window.messages[0].caption, "Error!");
            EXPECT_EQ(window.messages[0].style, MessageStyle::OkExclamation);
        }
        EXPECT_EQ(NamesIn(dir), before) << c.name;
        EXPECT_EQ(ReadText(dir.File(fileName)), oldBytes) << c.name;
        EXPECT_EQ(ReadText(dir.File("plain")), "not a directory") << c.name;
    }
}

}  // namespace tarvelin::testing
