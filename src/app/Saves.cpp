#include "app/Saves.h"

#include "database/CustomDatabase.h"
#include "settings/IniFile.h"

namespace tarvelin {

std::optional<Message> SaveCustomDatabaseFile(const AppState& state) {
    if (SaveCustomDatabase(state.CustomDatabasePath(), state.customDatabase)) return std::nullopt;
    return Message(MessageId::UnableToSaveCustom);
}

std::optional<Message> WriteSettingsFile(const AppState& state) {
    if (state.iniUnderstood && WriteSettings(state.IniPath(), state.settings, state.mappers)) return std::nullopt;
    return Message(MessageId::UnableToSaveIni);
}

SavedRomsChange ChangeRomsAndSave(AppState& state, const std::vector<int>& indices, const RomChange& change) {
    SavedRomsChange saved{ChangeRoms(state, indices, change), true, {}};
    if (saved.outcome.notKept >= 0) saved.messages.push_back(MessageId::CustomDatabaseFull);
    if (saved.outcome.changed.empty()) return saved;
    if (auto failed = SaveCustomDatabaseFile(state)) {
        saved.saved = false;
        saved.messages.push_back(std::move(*failed));
    }
    return saved;
}

}  // namespace tarvelin
