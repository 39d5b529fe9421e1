#include "menurom/MenuRomExtract.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tarvelin {

namespace {

// The length of the valid UTF-8 sequence at the start of text, or 0.
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    uint32_t value = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters.
    static constexpr std::array<uint32_t, 5> kSmallest = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return 0;
    return length;
}

bool IsReservedDeviceName(std::string name) {
    if (const auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const char* reserved : {"CON", "PRN", "AUX", "NUL"})
        if (name == reserved) return true;
    return name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) && name[3] >= '1' && name[3] <= '9';
}

// Opens a file that did not exist, so that nothing already there is ever written over.
std::FILE* CreateNewFile(const std::filesystem::path& path) { return std::fopen(path.string().c_str(), "wbx"); }

}  // namespace

std::string SafeRomFileName(std::string_view title, int number) {
    if (title.starts_with("* ")) title.remove_prefix(2);
    std::string name;
    for (std::size_t i = 0; i < title.size();) {
        const std::size_t length = Utf8SequenceLength(title.substr(i));
        const auto c = static_cast<unsigned char>(title[i]);
        if (length == 0 || c < 0x20 || c == 0x7F ||
            std::string_view("/\\:*?\"<>|").find(title[i]) != std::string_view::npos) {
            name += '_';
            i += length == 0 ? 1 : length;
        } else {
            name.append(title.substr(i, length));
            i += length;
        }
    }
    const auto first = name.find_first_not_of(" .");
    name = first == std::string::npos ? std::string() : name.substr(first);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
    if (name.empty()) return "ROM " + std::to_string(number);
    if (IsReservedDeviceName(name)) name += '_';
    return name;
}

std::vector<ExtractedRom> ExtractMenuRom(const std::string& path, const MenuRomContents& contents,
                                         const std::string& dir) {
    std::vector<ExtractedRom> results;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    for (const MenuRomEntry& entry : contents.entries) {
        ExtractedRom result{entry.number, {}, 0, ExtractStatus::UnableToCreate};
        const std::string base = SafeRomFileName(entry.title, entry.number);
        std::FILE* file = nullptr;
        // The taken names are passed over; a folder that refuses every one fails the ROM.
        for (int copy = 1; copy <= kMaxMenuRoms + 1 && !file; ++copy) {
            const std::filesystem::path target =
                std::filesystem::path(dir) / (base + (copy == 1 ? "" : " (" + std::to_string(copy) + ")") + ".nes");
            result.path = target.string();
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
            written = std::fclose(file) == 0 && written;
            result.length = entry.romLength;
            result.status = !read && written ? ExtractStatus::UnableToRead
                            : !written       ? ExtractStatus::UnableToWrite
                                             : ExtractStatus::Written;
            if (result.status != ExtractStatus::Written) {
                std::filesystem::remove(result.path, error);
                result.length = 0;
            }
        }
        results.push_back(result);
    }
    return results;
}

}  // namespace tarvelin
