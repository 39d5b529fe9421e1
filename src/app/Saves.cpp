/*
 * Turns a request to save, clear or reorder into a file write and a SaveOutcome to show. Changes
 * to the custom database and the menu order go through SaveWithHistory, which takes the new text,
 * or std::nullopt to remove the file, and OutcomeOf maps its result; settings and config are
 * written directly. LoadConfig sets configUnderstood, which WriteConfigFile tests, so the load has
 * to come first.
 */
#include "app/Saves.h"

#include <fstream>
#include <iterator>

#include "app/MenuOrder.h"
#include "app/SaveHistory.h"
#include "common/Texts.h"
#include "database/CustomDatabase.h"
#include "settings/ConfigFile.h"
#include "settings/IniFile.h"
#include "settings/WindowState.h"

namespace tarvelin {

namespace {

SaveOutcome Failed(MessageId failed, int errorNumber = 0) { return {false, {SaveFailedMessage(failed, errorNumber)}}; }

// A saved change that the history could not keep is done, but without undo.
SaveOutcome OutcomeOf(const HistorySaveOutcome& outcome, MessageId failed) {
    // Failure is tested first, so a history error beside an unsaved file is not passed off as a
    // mere warning.
    if (!outcome.saved) return Failed(failed, outcome.errorNumber);
    if (!outcome.historyError.empty()) return {true, {HistoryNotKeptMessage(outcome.historyError)}};
    return {};
}

}  // namespace

bool CustomDatabaseUnsaved(const AppState& state) {
    // A file that could not be understood is never written over: there is nothing to save.
    if (!state.customDatabase.understood) return false;
    // Binary, because the comparison below is byte for byte: a line ending translated on reading
    // could make an unchanged database look unsaved.
    std::ifstream file(state.CustomDatabasePath(), std::ios::binary);
    if (!file) return state.customDatabase.count() > 0;
    const std::string saved{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return saved != FormatCustomDatabase(state.customDatabase);
}

SaveOutcome SaveCustomDatabaseFile(const AppState& state, const std::string& description) {
    if (!state.customDatabase.understood) return Failed(MessageId::UnableToSaveCustom);
    return OutcomeOf(SaveWithHistory(state.programDir, kCustomDatabaseFileName,
                                     FormatCustomDatabase(state.customDatabase), description),
                     MessageId::UnableToSaveCustom);
}

SaveOutcome ClearCustomDatabaseFile(AppState& state) {
    SaveOutcome outcome =
        OutcomeOf(SaveWithHistory(state.programDir, kCustomDatabaseFileName, std::nullopt, "Clear custom settings"),
                  MessageId::UnableToSaveCustom);
    // Memory follows the file: a failed removal leaves the table filled. A history warning still
    // has saved true, so the table is emptied then too.
    if (outcome.saved) ClearCustomDatabase(state.CustomDatabasePath(), state.customDatabase);
    return outcome;
}

SaveOutcome SaveMenuOrderFile(const AppState& state, const std::string& description) {
    return OutcomeOf(
        SaveWithHistory(state.programDir, kMenuOrderFileName, FormatMenuOrder(state.catalogue), description),
        MessageId::UnableToSaveOrder);
}

SaveOutcome RemoveMenuOrderFile(const AppState& state) {
    return OutcomeOf(SaveWithHistory(state.programDir, kMenuOrderFileName, std::nullopt, "Sort by title"),
                     MessageId::UnableToSaveOrder);
}

SaveOutcome WriteSettingsFile(const AppState& state) {
    int errorNumber = 0;
    // When iniUnderstood is false, WriteSettings does not run and the message carries error number
    // 0.
    if (state.iniUnderstood && WriteSettings(state.IniPath(), state.settings, state.mappers, &errorNumber)) return {};
    return Failed(MessageId::UnableToSaveIni, errorNumber);
}

SavedRomsChange ChangeRomsAndSave(AppState& state, const std::vector<int>& indices, const RomChange& change,
                                  const std::string& action) {
    SavedRomsChange done{ChangeRoms(state, indices, change), {}};
    // Described by what changed, not by what was asked: five indices of which three changed give
    // "Exclude 3 ROMs". With nothing changed no save is tried, and save keeps its default, saved
    // true.
    if (!done.outcome.changed.empty())
        done.save = SaveCustomDatabaseFile(state, ChangeDescription(action, state, done.outcome.changed));
    if (done.outcome.notKept >= 0)
        done.save.messages.insert(done.save.messages.begin(), Message(MessageId::CustomDatabaseFull));
    return done;
}

void LoadConfig(AppState& state) {
    const ConfigRead read = ReadConfig(state.ConfigPath(), state.config);
    // A missing file counts as understood, so that WriteConfigFile may create it.
    state.configUnderstood = read != ConfigRead::NotUnderstood;
    if (read == ConfigRead::Missing) state.config.Set("cartsize", LoadCartSize(state.WindowStatePath()));
}

SaveOutcome WriteConfigFile(const AppState& state) {
    int errorNumber = 0;
    if (state.configUnderstood && WriteConfig(state.ConfigPath(), state.config, &errorNumber)) return {};
    return Failed(MessageId::UnableToSaveConfig, errorNumber);
}

std::string ChangeDescription(const std::string& action, const AppState& state, const std::vector<int>& indices) {
    // A single index outside the catalogue falls through to the count, so entries is not read out
    // of range.
    if (indices.size() == 1 && indices.front() >= 0 && indices.front() < state.catalogue.count())
        return action + " " + state.catalogue.entries[indices.front()].fileName;
    return action + " " + CountOf(indices.size(), "ROM", "ROMs");
}

}  // namespace tarvelin
