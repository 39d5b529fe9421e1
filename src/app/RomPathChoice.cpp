#include "app/RomPathChoice.h"

#include "common/Paths.h"
#include "common/Texts.h"

namespace tarvelin {

std::string RomPathFromChooser(const std::string& chosen) {
    std::string path = FirstChars(chosen, kPathMax);
    if (path.empty()) return path;
    return WithTrailingSeparator(std::move(path));
}

bool RomPathChanged(const std::string& previous, const std::string& chosen) {
#if defined(__linux__)
    return previous != chosen;
#else
    return !EqualsFolded(previous, chosen);
#endif
}

}  // namespace tarvelin
