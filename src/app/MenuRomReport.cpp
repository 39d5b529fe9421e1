/*
 * Turns the contents of an opened menu ROM into the rows, names and sentences that are shown of
 * it. OpenMenuRom reads the file and settles each ROM's length; the functions after it take that
 * result by const reference and return new values, so nothing is kept between calls. Verification
 * looks for a fault in the file first and compares with the ROM folder only when there is none. A
 * ROM is tied to its folder file or its database record mainly by CRC, which is why the lengths,
 * and the CRCs that go with them, have to be settled before names or rows are asked for.
 */
#include "app/MenuRomReport.h"

#include <cstdio>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "catalogue/PathScan.h"
#include "catalogue/RomCatalogue.h"
#include "common/FileProbe.h"
#include "common/Paths.h"
#include "common/Texts.h"
#include "database/CrcKey.h"
#include "database/MainDatabase.h"
#include "menurom/MenuRomHeader.h"

namespace tarvelin {

namespace {

std::string Number(uint64_t value) { return std::to_string(value); }

std::string RomOf(const MenuRomFaultAt& fault) { return "ROM " + std::to_string(fault.rom); }

std::string AtOffset(uint64_t offset) { return "offset " + Number(offset); }

}  // namespace

MenuRomContents OpenMenuRom(const std::string& path, const std::string& emulatorPath, bool emulatorGiven,
                            const RomCatalogue& catalogue, const MainDatabase& database) {
    // The image length stays unset when no path is given, when the file does not begin with the
    // settings' image, or when RegularFileLength finds no length; the reading then has no known
    // place for the first header. An image named by the caller skips the comparison.
    MenuRomReadOptions options;
    // The settings' image counts only when the file begins with it: it may be a newer or older one
    // than the file was built with.
    if (!emulatorPath.empty() && (emulatorGiven || BeginsWithFile(path, emulatorPath)))
        options.emulatorImageLength = RegularFileLength(emulatorPath);
    MenuRomContents contents = ReadMenuRom(path, options);
    // A set of the folder's CRCs, so that testing a candidate length does not walk the whole
    // catalogue again; files with equal content fall together in it.
    std::unordered_set<uint32_t> folder;
    for (const RomEntry& entry : catalogue.entries) folder.insert(entry.crc);
    const auto known = [&](uint32_t crc) { return folder.count(crc) > 0 || FindMainRecord(database, crc) != nullptr; };
    // The entries are taken by non-const reference because the settled length has to stay in
    // contents, which the rows, the names and the verification read later.
    for (MenuRomEntry& entry : contents.entries) TakeKnownLength(entry, known);
    return contents;
}

// Gives one name for each entry, in the entries' order, so a name's index is its ROM's index. Two
// ROMs with the same CRC get the same name, as nothing here makes names unique.
std::vector<std::string> ExtractNames(const MenuRomContents& contents, const RomCatalogue& catalogue) {
    std::unordered_map<uint32_t, const RomEntry*> byCrc;
    // emplace keeps the first entry of a CRC, so among identical files the one that stands first
    // in the catalogue gives the name. The pointers refer into the catalogue and are used only
    // within this call.
    for (const RomEntry& entry : catalogue.entries) byCrc.emplace(entry.crc, &entry);
    std::vector<std::string> names;
    for (const MenuRomEntry& rom : contents.entries) {
        const auto found = byCrc.find(rom.crc);
        if (found == byCrc.end()) {
            names.emplace_back(BareMenuTitle(rom.title));
            continue;
        }
        // "USA/Alpha (U).zip" gives "Alpha (U)", and "a.nes.zip" gives "a".
        std::string name = TextOf(PathOf(found->second->fileName).filename());
        // Each pass cuts one ROM extension, and a name without one ends the loop. The bound of two
        // covers an image inside an archive and no more: "a.nes.nes.zip" ends as "a.nes".
        for (int cut = 0; cut < 2 && IsRomFileName(name); ++cut) name.resize(name.size() - ExtensionOf(name).size());
        names.push_back(std::move(name));
    }
    return names;
}

std::vector<MenuRomRow> MenuRomRows(const MenuRomContents& contents, const MainDatabase& database) {
    std::vector<MenuRomRow> rows;
    for (const MenuRomEntry& entry : contents.entries) {
        // The values are matched to MenuRomRow's fields by position. Size, flags, follow and
        // mapper are all plain numbers, so a changed field order could still compile and show them
        // in the wrong columns.
        MenuRomRow row{entry.number, entry.title,           entry.size,   entry.flags,
                       entry.follow, CrcKeyText(entry.crc), entry.mapper, {}};
        const MainDbRecord* record = FindMainRecord(database, entry.crc);
        // The database may know the ROM with its padding, so that CRC is the second choice, tried
        // only when it differs. The row's CRC text remains that of entry.crc even when the name
        // was found this way.
        if (!record && entry.paddedCrc != entry.crc) record = FindMainRecord(database, entry.paddedCrc);
        if (record) row.databaseName = record->name;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string MenuRomStartText(const MenuRomContents& contents) {
    return contents.start == MenuRomStart::EmulatorImage ? "the ROMs found behind it" : "the ROMs found by search";
}

// What value, limit and offset mean depends on the kind: value is the file's length for TooLarge,
// the image's length for ImagePastEnd and a ROM's size for SizePastEnd. The switch has no default,
// so a compiler that checks enum switches can point out a kind without a text.
std::string MenuRomFaultText(const MenuRomFaultAt& fault) {
    switch (fault.kind) {
        case MenuRomFault::None: return "no fault";
        case MenuRomFault::Unreadable:
            // ROMs are numbered from 1, so a rom of 0 means that the file itself was unreadable.
            return fault.rom > 0 ? RomOf(fault) + " could not be read" : "the file cannot be opened or read";
        case MenuRomFault::TooLarge:
            return "the file is " + Number(fault.value) + " bytes, more than any menu ROM (at most " +
                   Number(fault.limit) + ")";
        case MenuRomFault::NoHeaders:
            return "no chain of ROM headers was found: the file is no menu ROM, or its first header is damaged";
        case MenuRomFault::ImagePastEnd:
            return "the file is shorter than the emulator image (" + Number(fault.value) + " bytes)";
        case MenuRomFault::HeaderTruncated:
            return RomOf(fault) + "'s header at " + AtOffset(fault.offset) + " runs past the end of the file";
        case MenuRomFault::SizeNotMultipleOf4:
            return RomOf(fault) + "'s size (" + Number(fault.value) + " bytes, header at " + AtOffset(fault.offset) +
                   ") is not a multiple of 4: the next header would not be aligned";
        case MenuRomFault::SizePastEnd:
            return RomOf(fault) + "'s size (" + Number(fault.value) + " bytes, header at " + AtOffset(fault.offset) +
                   ") runs past the end of the file";
        case MenuRomFault::NoInesMagic:
            // The fault's offset is that of the header; the header's size is added because the
            // sentence names the place of the data behind it.
            return RomOf(fault) + "'s data (at " + AtOffset(fault.offset + kMenuRomHeaderSize) +
                   ") does not begin with the iNES magic \"NES\" 0x1A";
        case MenuRomFault::TooManyRoms:
            return "there are more than " + Number(fault.value) + " ROMs, more than a menu holds";
        case MenuRomFault::NotZeroAfterLastRom:
            return "a byte that is not zero follows the last ROM, at " + AtOffset(fault.offset);
        case MenuRomFault::PaddingNotPowerOfTwo:
            return "the file is padded, but its length (" + Number(fault.value) + " bytes) is not a power of two";
        case MenuRomFault::TooBigForCartridge: {
            char mib[32];
            // %g prints no trailing zeros, so a limit of 32 MiB reads "32" and one of half a MiB
            // reads "0.5".
            std::snprintf(mib, sizeof mib, "%g", static_cast<double>(fault.limit) / static_cast<double>(kMebibyte));
            return "the file is " + Number(fault.value) + " bytes, over the " + Number(fault.limit) + " bytes (" + mib +
                   (fault.limit == kCartridgeLimit ? " MiB) that a cartridge can address"
                                                   : " MiB) of the cartridge size");
        }
    }
    return {};
}

std::string RomMatchText(const RomMatchResult& result, const MenuRomContents& contents, const RomCatalogue& catalogue) {
    // number counts from 1 and entries from 0, so ROM 1 is entries[0]. The number has to come from
    // a match of these same contents, since the index is not checked.
    const MenuRomEntry& rom = contents.entries[static_cast<std::size_t>(result.number - 1)];
    const std::string named = "ROM " + std::to_string(rom.number) + " \"" + PrintableText(rom.title) + "\"";
    if (result.match == RomMatch::Changed) {
        // index is read only for a changed ROM, where it names the catalogue file that was paired
        // with it; for a ROM without a file it is left alone.
        const RomEntry& entry = catalogue.entries[static_cast<std::size_t>(result.index)];
        return named + ": " + PrintableText(entry.fileName) + " in the ROM folder changed since the build (CRC " +
               CrcKeyText(rom.crc) + ", the file's " + CrcKeyText(entry.crc) + ")";
    }
    return named + " matches no file in the ROM folder by CRC or name (CRC " + CrcKeyText(rom.crc) + ")";
}

std::string MenuRomSizeText(const MenuRomContents& contents) {
    const std::size_t count = contents.entries.size();
    return std::to_string(count) + (count == 1 ? " ROM, " : " ROMs, ") + Number(contents.fileLength) + " bytes";
}

VerifyReport VerifyMenuRomReport(const MenuRomContents& contents, const RomCatalogue* folder, MenuLineStyle style,
                                 int64_t cartridgeLimit) {
    VerifyReport report;
    // The matching relies on entries that were read whole, so a fault ends the report with its one
    // line and sound still false.
    const MenuRomFaultAt fault = VerifyMenuRom(contents, cartridgeLimit);
    if (fault.kind != MenuRomFault::None) {
        report.lines.push_back(MenuRomFaultText(fault));
        return report;
    }
    report.sound = true;
    // Without a folder notMatching stays 0, so a sound file passes on its structure alone.
    if (!folder) return report;
    for (const RomMatchResult& result : MatchCatalogue(contents, *folder, style)) {
        report.lines.push_back(RomMatchText(result, contents, *folder));
        // In a sound report each line stands for one ROM that does not match, so the count equals
        // the number of lines.
        ++report.notMatching;
    }
    return report;
}

std::string NotMatchingText(int count) {
    // count must not be negative: the cast to an unsigned type would turn -1 into a huge number.
    return CountOf(static_cast<std::size_t>(count), "ROM no longer matches", "ROMs no longer match") +
           " the ROM folder";
}

std::string ExtractedRomText(const ExtractedRom& rom) {
    switch (rom.status) {
        case ExtractStatus::Written: return "Wrote " + rom.path + " (" + Number(rom.length) + " bytes)";
        case ExtractStatus::UnableToCreate:
            return "Unable to create " + rom.path + " for ROM " + std::to_string(rom.number);
        case ExtractStatus::UnableToRead:
            return "Unable to read ROM " + std::to_string(rom.number) + " from the menu ROM; " + rom.path +
                   " was not written";
        case ExtractStatus::UnableToWrite:
            return "Unable to write " + rom.path + " for ROM " + std::to_string(rom.number) + "; it was removed";
    }
    return {};
}

}  // namespace tarvelin
