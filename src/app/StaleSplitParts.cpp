/*
 * Clears away leftovers of an earlier, larger split, in two passes. The first walks the output's
 * folder and collects the files whose part number is above the new count. The second tests each
 * one and removes it or leaves it, noting its name in one of two lists. StaleSplitPartsMessages
 * then turns each list that is not empty into one message. File system errors go into error codes
 * rather than exceptions.
 */
#include "app/StaleSplitParts.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "menurom/MenuRomReader.h"

namespace tarvelin {

namespace {

// The part number that name gives with stem and extension ("KestrixMenu-12.gba": 12), or 0 when it
// is no part's name. Numbers are written without leading zeros, as the split writes them.
int PartNumberOf(const std::string& name, const std::string& stem, const std::string& extension) {
    const std::string prefix = stem + "-";
    // Requires at least one character between prefix and extension, which also keeps the
    // subtraction below from wrapping. "KestrixMenu-12.gba" has 18 characters, less 12 and 4, so 2
    // are left for the number.
    if (name.size() <= prefix.size() + extension.size() || !name.starts_with(prefix) || !name.ends_with(extension))
        return 0;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
    // Six digits at most keep the value within an int, so std::stoi cannot throw.
    if (digits.empty() || digits.size() > 6 || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoi(digits);
}

}  // namespace

StaleSplitParts RemoveStaleSplitParts(const std::string& romfile, int parts, const std::string& emulatorPath) {
    StaleSplitParts stale;
    const std::filesystem::path output(romfile);
    const std::filesystem::path folder = output.parent_path().empty() ? "." : output.parent_path();
    const std::string stem = output.stem().string(), extension = output.extension().string();
    // Ordered by number, because a directory is read in no set order; part 10 so comes after part
    // 9. Collecting first also means that nothing is deleted while the folder is being read.
    std::map<int, std::filesystem::path> higher;
    std::error_code error;
    // A folder that cannot be opened gives no entries, and an error midway ends the walk with what
    // was found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const int number = PartNumberOf(it->path().filename().string(), stem, extension);
        if (number > parts) higher.emplace(number, it->path());
    }
    for (const auto& [number, path] : higher) {
        std::error_code fileError;
        const std::string name = path.filename().string();
        // The contents are looked at only for a regular file; a folder with a part's name goes to
        // kept.
        const bool ours =
            std::filesystem::is_regular_file(path, fileError) && BeginsWithFile(path.string(), emulatorPath);
        if (ours && std::filesystem::remove(path, fileError)) {
            stale.removed.push_back(name);
        } else {
            stale.kept.push_back(name);
        }
    }
    return stale;
}

std::vector<Message> StaleSplitPartsMessages(const StaleSplitParts& stale) {
    std::vector<Message> messages;
    if (!stale.removed.empty()) messages.emplace_back(MessageId::StalePartsRemoved, stale.removed);
    if (!stale.kept.empty()) messages.emplace_back(MessageId::StalePartsKept, stale.kept);
    return messages;
}

}  // namespace tarvelin
