/*
 * Turns the entries of a menu ROM that was already read into separate files in a folder. For each
 * entry a base name is made safe, a new file is claimed under the first free variant of that name,
 * and the ROM's bytes are streamed into it block by block. Each entry yields one result in input
 * order, and a failure ends only that entry's work, not the loop.
 */
#include "menurom/MenuRomExtract.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "menurom/MenuRomMatch.h"

#include "common/Paths.h"
#include "common/ReplacingFile.h"
#include "common/Utf8.h"

namespace tarvelin {

namespace {

bool IsReservedDeviceName(std::string name) {
    // Only the part before the first dot counts, so "nul.bak" is tested as "NUL".
    if (const auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const char* reserved : {"CON", "PRN", "AUX", "NUL"})
        if (name == reserved) return true;
    return name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) && name[3] >= '1' && name[3] <= '9';
}

// Opens a file that did not exist, so that nothing already there is ever written over.
std::FILE* CreateNewFile(const std::filesystem::path& path) { return tarvelin::CreateNewFile(TextOf(path)); }

}  // namespace

std::string SafeRomFileName(std::string_view title, int number) {
    // Dropped before the character check, which would turn "* Tetris" into "_ Tetris".
    if (title.starts_with("* ")) title.remove_prefix(2);
    std::string name;
    for (std::size_t i = 0; i < title.size();) {
        const std::size_t length = Utf8SequenceLength(title.substr(i));
        const auto c = static_cast<unsigned char>(title[i]);
        // A byte that starts no valid sequence has length 0; it becomes one '_' and the scan moves
        // on by 1, so the loop always advances.
        if (length == 0 || c < 0x20 || c == 0x7F ||
            std::string_view("/\\:*?\"<>|").find(title[i]) != std::string_view::npos) {
            name += '_';
            i += length == 0 ? 1 : length;
        } else {
            name.append(title.substr(i, length));
            i += length;
        }
    }
    // Trimming comes before the empty and reserved checks, so "..." ends as "ROM N" and " CON" is
    // still caught.
    const auto first = name.find_first_not_of(" .");
    name = first == std::string::npos ? std::string() : name.substr(first);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    if (name.empty()) return "ROM " + std::to_string(number);
    if (IsReservedDeviceName(name)) name += '_';
    return name;
}

std::vector<ExtractedRom> ExtractMenuRom(const std::string& path, const MenuRomContents& contents,
                                         const std::string& dir, const std::vector<std::string>& names) {
    std::vector<ExtractedRom> results;
    std::error_code error;
    // An error here is not reported by itself; it shows when the files cannot be created.
    std::filesystem::create_directories(PathOf(dir), error);
    for (std::size_t i = 0; i < contents.entries.size(); ++i) {
        const MenuRomEntry& entry = contents.entries[i];
        ExtractedRom result{entry.number, {}, 0, ExtractStatus::UnableToCreate};
        const std::string base =
            SafeRomFileName(i < names.size() ? std::string_view(names[i]) : BareMenuTitle(entry.title), entry.number);
        std::FILE* file = nullptr;
        // The taken names are passed over; a folder that refuses every one fails the ROM.
        for (int copy = 1; copy <= kMaxMenuRoms + 1 && !file; ++copy) {
            const std::filesystem::path target =
                PathOf(dir) / PathOf(base + (copy == 1 ? "" : " (" + std::to_string(copy) + ")") + ".nes");
            result.path = TextOf(target);
            // Cleared so that an old EEXIST cannot pass for a taken name. Any other error ends the
            // search, as a further number would not help.
            errno = 0;
            file = CreateNewFile(target);
            if (!file && errno != EEXIST) break;
        }
        if (file) {
            bool written = true;
            const bool read = ReadMenuRomEntry(path, entry, [&](std::span<const uint8_t> bytes) {
                written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
                return written;
            });
            // The file is closed even after a failed write, and before the removal below; buffered
            // bytes may fail only now, so the close counts as a write.
            written = std::fclose(file) == 0 && written;
            result.length = entry.romLength;
            // A refused write also makes the read return false, so a read error is reported only
            // when the writing went well.
            result.status = !read && written ? ExtractStatus::UnableToRead
                            : !written       ? ExtractStatus::UnableToWrite
                                             : ExtractStatus::Written;
            if (result.status != ExtractStatus::Written) {
                std::filesystem::remove(PathOf(result.path), error);
                result.length = 0;
            }
        }
        results.push_back(result);
    }
    return results;
}

}  // namespace tarvelin
