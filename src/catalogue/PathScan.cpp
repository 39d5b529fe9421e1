// The ROM path scan job.
#include "catalogue/PathScan.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "catalogue/Classification.h"
#include "catalogue/RomIdentity.h"
#include "catalogue/ZipMember.h"
#include "common/Paths.h"
#include "common/Texts.h"
#include "menurom/MenuList.h"
#include "ui/AppState.h"
#include "ui/MainWindow.h"

namespace tarvelin {

namespace {

constexpr std::size_t kReadBlock = std::size_t{1} << 20;

// The names of the regular files in dir (symbolic links followed, dangling ones left out) whose
// extension is ".nes" or ".zip" in any letter case, in the order the directory yields them, at most
// kMaxRoms. A name too long for the catalogue, or whose path would pass the path limit, is not
// taken. False when the directory cannot be listed.
bool CollectRomNames(const std::string& dir, std::vector<std::string>& names) {
    std::error_code error;
    std::filesystem::directory_iterator it(dir, error);
    if (error) return false;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        std::error_code statError;
        if (!it->is_regular_file(statError)) continue;
        std::string name = it->path().filename().string();
        const std::string_view extension = ExtensionOf(name);
        if (!EqualsFolded(extension, ".nes") && !EqualsFolded(extension, ".zip")) continue;
        if (name.size() > kNameMax || dir.size() + name.size() > kPathMax) continue;
        names.push_back(std::move(name));
        if (names.size() >= static_cast<std::size_t>(kMaxRoms)) break;
    }
    return true;  // an error part way through ends the listing; what was listed is taken
}

// A plain ROM file in one pass: CRC after the header, the header's mapper bytes and the length.
bool ReadPlainRom(const std::string& path, std::vector<uint8_t>& buffer, RomEntry& entry) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t header[kInesHeaderSize] = {};
    uint64_t length = 0;
    uint32_t crc = 0;
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
        if (got == 0) break;
        std::size_t from = 0;
        if (length < kInesHeaderSize) {
            from = std::min<std::size_t>(got, kInesHeaderSize - length);
            std::copy(buffer.data(), buffer.data() + from, header + length);
        }
        crc = UpdateCrc32(crc, std::span<const uint8_t>(buffer.data() + from, got - from));
        length += got;
    }
    std::fclose(file);
    entry.crc = crc;
    entry.defaults.mapper = InesMapperOf(std::span<const uint8_t>(header, std::min<uint64_t>(length, kInesHeaderSize)));
    entry.defaults.size = static_cast<uint32_t>((length + 3) & ~uint64_t{3});
    return true;
}

// A zipped ROM: the first member, which must be a ".nes" file, inflated once into memory. The image
// is the member zero-padded to a multiple of 4, and the CRC covers the padding. A member that cannot
// be inflated in full still gives its entry, from the bytes it did give.
bool ReadZippedRom(const std::string& path, RomEntry& entry) {
    ZipMember member;
    if (ReadFirstZipMember(path, true, member) != ZipMemberStatus::Read) return false;
    entry.crc = RomImageCrc(member.bytes);
    entry.defaults.mapper = InesMapperOf(member.bytes);
    entry.defaults.size = static_cast<uint32_t>(member.bytes.size());
    return true;
}

}  // namespace

bool LoadPathWorker(AppState& state, MainWindow& window) {
    const std::string& rompath = state.settings.rompath;
    window.ShowRomPath(rompath);
    window.SetStatusTitle(kTitleLoadingPath);
    window.DisableControls();
    window.ClearRomList();
    ClearCatalogue(state.catalogue);

    std::vector<std::string> names;
    if (!CollectRomNames(rompath, names)) {
        window.ShowMessage("Unable To Read\nFiles In Path", "Error!", kStyleOkExclamation);
        window.NotifyJobFinished();
        return false;
    }

    std::vector<uint8_t> buffer(kReadBlock);
    const int n = static_cast<int>(names.size());
    state.catalogue.entries.reserve(names.size());
    for (int k = 0; k < n; ++k) {
        const std::string& name = names[k];
        const std::string path = rompath + name;
        RomEntry entry;
        const bool produced = EqualsFolded(ExtensionOf(name), ".nes") ? ReadPlainRom(path, buffer, entry)
                                                                       : ReadZippedRom(path, entry);
        if (produced) {
            entry.fileName = name;
            // Only the lower-case ".nes" and ".zip" are cut: "Game (U).NES" keeps its extension.
            entry.fullName = CutAtFirst(CutAtFirst(name, ".nes"), ".zip");
            entry.defaults.title = FirstChars(entry.fullName, kTitleMax + 1);
            ClassifyEntry(entry, state.settings, state.mappers, state.mainDatabase, state.customDatabase);
            state.catalogue.entries.push_back(std::move(entry));
        }
        window.SetProgress(100 * (k + 1) / n);
    }

    SortByTitle(state.catalogue);
    RefreshRomList(state, window);
    window.SelectRomListLine(0);
    state.catalogue.selected = window.GetSelectedRomListLine();
    const int selected = state.catalogue.selected;
    window.SetNameBox(selected >= 0 && selected < state.catalogue.count() ? state.catalogue.entries[selected].current.title
                                                                          : std::string());
    window.ShowRomInfo();
    window.NotifyJobFinished();
    return true;
}

}  // namespace tarvelin
