/*
 * Finds the ROMs of a menu ROM that the catalogue no longer holds unchanged. The CRCs of all
 * entries are tried first; only a ROM without a hit is looked up by its title, against the menu
 * lines rebuilt for the current catalogue.
 */
#include "menurom/MenuRomMatch.h"

#include <algorithm>
#include <unordered_set>

#include "catalogue/RomCatalogue.h"

namespace tarvelin {

std::string_view BareMenuTitle(std::string_view title) {
    if (title.starts_with("* ") || title.starts_with("  ")) title.remove_prefix(2);
    std::size_t digits = 0;
    while (digits < title.size() && title[digits] >= '0' && title[digits] <= '9') ++digits;
    // "12. Tetris" gives "Tetris", while "1942" keeps its digits because no ". " follows them.
    if (digits > 0 && title.substr(digits).starts_with(". ")) title.remove_prefix(digits + 2);
    return title;
}

namespace {

// A file that goes into the menu, with the menu line that the header gives it.
struct NamedFile {
    // The position in the catalogue, which differs from the menu number once an entry is left out.
    int index;
    std::string line;
};

std::vector<NamedFile> NamedFiles(const RomCatalogue& catalogue, MenuLineStyle style) {
    std::vector<NamedFile> files;
    int number = 1;
    for (int i = 0; i < catalogue.count(); ++i) {
        const RomEntry& entry = catalogue.entries[i];
        // The number grows only for entries in the menu, as numbering must skip the others.
        if (GoesIntoMenu(entry)) files.push_back({i, HeaderMenuLine(entry, number++, style)});
    }
    return files;
}

// The catalogue entry of the title's name, or -1 when no one file has it.
int FileOfName(const std::vector<NamedFile>& files, std::string_view title) {
    const std::string_view bare = BareMenuTitle(title);
    std::vector<const NamedFile*> named;
    for (const NamedFile& file : files)
        if (BareMenuTitle(file.line) == bare) named.push_back(&file);
    // A single file matches even if its number moved; with "1. Tetris" and "4. Tetris" the whole
    // line must decide, and "3. Tetris" finds neither.
    if (named.size() > 1) std::erase_if(named, [&](const NamedFile* file) { return file->line != title; });
    return named.size() == 1 ? named.front()->index : -1;
}

}  // namespace

std::vector<RomMatchResult> MatchCatalogue(const MenuRomContents& contents, const RomCatalogue& catalogue,
                                           MenuLineStyle style) {
    std::unordered_set<uint32_t> crcs;
    // Excluded entries count here too, unlike in the search by name.
    for (const RomEntry& entry : catalogue.entries) crcs.insert(entry.crc);
    const std::vector<NamedFile> files = NamedFiles(catalogue, style);
    std::vector<RomMatchResult> results;
    for (const MenuRomEntry& rom : contents.entries) {
        // Any of the CRCs will do, since zeros at the ROM's end may be filler that the file lacks.
        if (std::any_of(rom.trimmedCrcs.begin(), rom.trimmedCrcs.end(), [&](uint32_t crc) { return crcs.count(crc); }))
            continue;
        const int index = FileOfName(files, rom.title);
        results.push_back(index >= 0 ? RomMatchResult{rom.number, RomMatch::Changed, index}
                                     : RomMatchResult{rom.number, RomMatch::NotFound, -1});
    }
    return results;
}

}  // namespace tarvelin
