// Fuzzes the classification of a ROM by its names: the title cleaning, the country and dump status
// read from the full name, and a whole classification against a main and a custom record made from
// the input. Each rule is checked against a plain restatement, and every field against its width.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "catalogue/Classification.h"
#include "catalogue/Regions.h"
#include "catalogue/RomIdentity.h"
#include "common/Texts.h"
#include "common/Utf8.h"
#include "database/CustomDatabase.h"
#include "database/MainDatabase.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"

using namespace tarvelin;

namespace {

// The title rule, position by position.
std::string ExpectedTitle(const std::string& title, bool cleanlist) {
    // Only the first 32 characters are searched: a bracket or comma at index 32 or later is
    // ignored, and the title falls through to the cut at 31.
    const std::size_t window = title.size() < 32 ? title.size() : 32;
    if (cleanlist) {
        for (std::size_t i = 0; i < window; ++i) {
            const char c = title[i];
            // One space before the mark goes too: in "Game (U)" the mark is at index 5 and
            // title[4] is a space, so "Game" is left. A mark at index 0 gives an empty title, and
            // testing i > 0 first keeps title[i - 1] inside the string.
            if (c == '[' || c == '(' || c == ',') return title.substr(0, i > 0 && title[i - 1] == ' ' ? i - 1 : i);
        }
    }
    // Cut to the field between characters, never through one (common/Utf8.h).
    return title.substr(0, Utf8CutLength(std::string_view(title).substr(0, window), 31));
}

bool IsOneOf(const std::string& text, std::initializer_list<const char*> choices) {
    for (const char* choice : choices)
        if (text == choice) return true;
    return false;
}

void CheckNameRules(const std::string& title, const std::string& fullName, uint32_t mapper, bool found, bool loaded,
                    const MapperTable& mappers) {
    // Both modes are tried for each name, whatever cleanlist value the settings drew.
    for (bool cleanlist : {false, true}) {
        const std::string cleaned = CleanTitle(title, cleanlist);
        fuzz::Require(cleaned == ExpectedTitle(title, cleanlist), "the title rule");
        fuzz::Require(cleaned.size() <= kTitleMax, "a title fits its field");
    }

    const std::string country = CountryFromName(fullName);
    bool known = country == "Unknown";
    for (const Region& region : kRegions) known = known || country == region.country;
    fuzz::Require(known, "a country from the table of regions");
    if (fullName.find('(') == std::string::npos) fuzz::Require(country == "Unknown", "no marker, no country");

    const std::string status = DumpStatusText(DumpStatusOf(fullName, found, loaded, mapper, mappers));
    fuzz::Require(IsOneOf(status, {"", "Bad Dump", "Over Dump", "Unknown", "Incompatible"}), "a known status");
    // Tested in both directions: an unsupported mapper must give Incompatible even when the name
    // carries a dump mark, and a supported one must not give it.
    fuzz::Require((status == "Incompatible") == !mappers.Supports(mapper), "Incompatible exactly when unsupported");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Settings settings;
    // The order of the draws decides what an input means, so moving or adding one changes the
    // meaning of a saved corpus. Once the input runs out, the draws give false, zero or empty
    // strings, and the checks still run.
    settings.cleanlist = input.ConsumeBool();
    settings.lookupname = input.ConsumeBool();
    settings.usevars = input.ConsumeBool();
    const bool inMain = input.ConsumeBool();
    const bool inCustom = input.ConsumeBool();
    const bool loaded = input.ConsumeBool();
    MapperTable mappers;
    if (input.ConsumeBool()) ParseMapperList(kDefaultMapperList, mappers);
    // A draw over all 32 bits would rarely give a small mapper number, so one bit chooses between
    // 0 to 270 and the full range.
    const uint32_t mapper =
        input.ConsumeBool() ? input.ConsumeIntegralInRange<uint32_t>(0, 270) : input.ConsumeIntegral<uint32_t>();
    const uint32_t crc = input.ConsumeIntegral<uint32_t>();
    // The scan takes no file name longer than the catalogue holds.
    const std::string fileName = input.ConsumeRandomLengthString(kNameMax);
    const std::string mainName = input.ConsumeRandomLengthString(600);
    const std::string mainComment = input.ConsumeRandomLengthString(600);
    const std::string customName = input.ConsumeRandomLengthString(40);

    // The entry as the scan hands it over.
    RomEntry entry;
    entry.fileName = fileName;
    entry.fullName = CutAtFirst(CutAtFirst(fileName, ".nes"), ".zip");
    entry.crc = crc;
    // One character more than the 31 a title keeps, so the final cut is left to the
    // classification.
    entry.defaults.title = FirstChars(entry.fullName, 32);
    entry.defaults.mapper = mapper;
    CheckNameRules(entry.defaults.title, entry.fullName, mapper, inMain, loaded, mappers);
    // This name can reach 600 bytes, which takes the title rule past its 32-character window; the
    // default title above can't.
    CheckNameRules(mainName, mainName, mapper, inMain, loaded, mappers);

    MainDatabase mainDatabase;
    // A record can only come from a loaded database, so inMain forces the flag here, while the
    // name checks above take loaded as drawn.
    mainDatabase.loaded = loaded || inMain;
    if (inMain) {
        MainDbRecord record;
        record.crcText = CrcKeyText(crc);
        record.name = FirstChars(mainName, kMainNameMax);
        record.comment = FirstChars(mainComment, kMainCommentMax);
        record.flags = static_cast<int32_t>(crc);
        mainDatabase.records.push_back(record);
        // The lookup index is filled by hand: 0 is the position of the record just added and must
        // stay in step with it.
        mainDatabase.firstByCrcText.emplace(record.crcText, 0);
    }
    CustomDatabase customDatabase;
    if (inCustom) {
        CustomDbRecord record;
        record.crcText = CrcKeyText(crc);
        record.name = CustomRecordName(customName);
        record.excluded = 1;
        customDatabase.records.push_back(record);
        customDatabase.Reindex();
    }

    ClassifyEntry(entry, ClassificationOptions::Of(settings), mappers, mainDatabase, customDatabase);
    fuzz::Require(entry.fullName.size() <= kNameMax && entry.comment.size() <= kNameMax, "names fit their fields");
    for (const RomMenuInfo* info : {&entry.defaults, &entry.committed, &entry.current})
        fuzz::Require(info->title.size() <= kTitleMax, "every title fits its field");
    fuzz::Require(MenuSettingsEqual(entry.current, entry.committed), "current starts as committed");
    fuzz::Require(entry.defaults.excluded == 0, "only the custom record excludes");
    if (inCustom) {
        // The custom name is only cut to length, even with cleanlist on, so a mark such as "(U)"
        // within the limit stays in the title.
        fuzz::Require(entry.committed.title == CutToTitle(CustomRecordName(customName)), "the custom name, uncleaned");
        fuzz::Require(entry.committed.excluded == 1, "the custom exclusion");
    } else {
        fuzz::Require(MenuSettingsEqual(entry.committed, entry.defaults), "no custom record, the defaults");
    }
    // Holds whatever lookupname is. The record's name was already cut to kMainNameMax, so for long
    // names this relies on that limit being no smaller than kNameMax.
    if (inMain) fuzz::Require(entry.fullName == FirstChars(mainName, kNameMax), "the main record's name");
    return 0;
}
