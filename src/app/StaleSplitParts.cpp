/*
 * Sorts the higher-numbered split parts beside romfile into those to delete and those to keep, and
 * words the report on them. The search itself deletes nothing: the caller removes the returned
 * paths and records the result before it asks for the messages.
 */
#include "app/StaleSplitParts.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "common/FileProbe.h"
#include "common/Paths.h"
#include "menurom/MenuRomReader.h"
#include "menurom/SplitPlan.h"

namespace tarvelin {

StalePartsFound FindStaleSplitParts(const std::string& romfile, int parts, const std::string& emulatorPath,
                                    const std::vector<std::string>& inputs) {
    StalePartsFound found;
    const std::filesystem::path output = PathOf(romfile);
    // A bare file name has no parent path, and iterating over an empty path would fail.
    const std::filesystem::path folder = output.parent_path().empty() ? "." : output.parent_path();
    // Directory order is unspecified, so the map sorts by number: part 9 comes before part 10,
    // which sorting by name would reverse.
    std::map<int, std::filesystem::path> higher;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const int number = SplitPartNumber(romfile, TextOf(it->path().filename()));
        if (number > parts) higher.emplace(number, it->path());
    }
    for (const auto& [number, path] : higher) {
        std::error_code fileError;
        // The byte comparison comes last, so it runs only for regular files that are not build
        // inputs. A failed check puts the file among those kept.
        const bool ours = std::filesystem::is_regular_file(path, fileError) &&
                          FirstSameFile({TextOf(path)}, inputs) < 0 && BeginsWithFile(TextOf(path), emulatorPath);
        if (ours) {
            found.paths.push_back(TextOf(path));
        } else {
            found.parts.kept.push_back(TextOf(path.filename()));
        }
    }
    return found;
}

std::vector<Message> StaleSplitPartsMessages(const StaleSplitParts& stale) {
    std::vector<Message> messages;
    if (!stale.removed.empty()) messages.emplace_back(MessageId::StalePartsRemoved, stale.removed);
    if (!stale.kept.empty()) messages.emplace_back(MessageId::StalePartsKept, stale.kept);
    return messages;
}

}  // namespace tarvelin
