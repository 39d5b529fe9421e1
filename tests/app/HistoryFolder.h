// A program directory with an undo history, as the history tests fill it: its files' bytes, saves
// that must succeed, the history folder's names, and the steps as the user sees them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/SaveHistory.h"
#include "support/RomFixtures.h"

namespace tarvelin::testing {

inline const std::string kCdb(kCustomDatabaseFileName);
inline const std::string kOrd(kMenuOrderFileName);

struct HistoryFolder {
    TempDir dir;

    std::string Home() const { return dir.Dir(); }
    std::string History(const std::string& name) const { return Home() + std::string(kHistoryDirName) + "/" + name; }
    std::optional<std::string> Bytes(const std::string& name) const {
        if (!std::filesystem::exists(dir.File(name))) return std::nullopt;
        return ReadText(dir.File(name));
    }
    void Save(const std::string& name, const std::optional<std::string>& bytes, const std::string& what) const {
        const HistorySaveOutcome outcome = SaveWithHistory(Home(), name, bytes, what);
        ASSERT_TRUE(outcome.saved);
        ASSERT_EQ(outcome.historyError, "");
    }
    std::vector<std::string> HistoryNames() const {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(Home() + std::string(kHistoryDirName)))
            names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<int> Ids() const {
        std::vector<int> ids;
        for (const HistoryStep& step : LoadSaveHistory(Home()).steps) ids.push_back(step.id);
        return ids;
    }
    // Gives the steps these ids, none smaller than the one it has, and their kept files with them,
    // as a history saved that often has them.
    void MoveIdsTo(const std::vector<int>& ids) const {
        SaveHistory history = ParseSaveHistory(ReadText(History("steps")));
        ASSERT_TRUE(history.readable);
        ASSERT_EQ(history.steps.size(), ids.size());
        for (std::size_t i = ids.size(); i-- > 0;) {
            HistoryStep& step = history.steps[i];
            for (const char* kind : {".old", ".new"}) {
                const std::string from = History(std::to_string(step.id) + kind);
                if (std::filesystem::exists(from))
                    std::filesystem::rename(from, History(std::to_string(ids[i]) + kind));
            }
            step.id = ids[i];
        }
        WriteText(History("steps"), FormatSaveHistory(history));
    }
    std::vector<std::string> Descriptions() const {
        std::vector<std::string> descriptions;
        for (const HistoryStep& step : LoadSaveHistory(Home()).steps)
            descriptions.push_back(step.description + (step.done ? "" : " (undone)"));
        return descriptions;
    }
};

}  // namespace tarvelin::testing
