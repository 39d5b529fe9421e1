/*
 * Turns cartridge size text into bytes and back, counting in whole MiB.
 */
#include "settings/CartSize.h"

#include <charconv>

namespace tarvelin {

std::optional<int64_t> ParseCartSize(std::string_view text) {
    int64_t mebibytes = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mebibytes);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    // Whatever follows the digits must match a unit exactly: "8 M" leaves " M" and is refused.
    const std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
    if (unit != "" && unit != "M" && unit != "m" && unit != "MiB" && unit != "MB") return std::nullopt;
    // Checked before multiplying, so the product cannot overflow.
    if (mebibytes < 1 || mebibytes > kCartridgeLimit / kMebibyte) return std::nullopt;
    return mebibytes * kMebibyte;
}

// Division drops any part of a MiB.
std::string CartSizeText(int64_t cartSize) { return std::to_string(cartSize / kMebibyte) + "M"; }

}  // namespace tarvelin
