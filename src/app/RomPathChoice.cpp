/*
 * Turns a chosen folder into the stored path form and compares two such paths; an empty choice
 * passes through without a separator, so it does not become the root folder.
 */
#include "app/RomPathChoice.h"

#include "common/Paths.h"
#include "common/Texts.h"

namespace tarvelin {

std::optional<std::string> RomPathFromChooser(const std::string& chosen) {
    if (chosen.empty()) return chosen;
    std::string path = WithTrailingSeparator(chosen);
    if (path.size() > kPathMax) return std::nullopt;
    return path;
}

bool RomPathChanged(const std::string& previous, const std::string& chosen) {
#if defined(__linux__)
    return previous != chosen;
#else
    return !EqualsFolded(previous, chosen);
#endif
}

}  // namespace tarvelin
