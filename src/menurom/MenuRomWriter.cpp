// The menu ROM writer job.
#include "menurom/MenuRomWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "catalogue/RomCatalogue.h"
#include "catalogue/RomIdentity.h"
#include "catalogue/ZipMember.h"
#include "common/Paths.h"
#include "common/ReplacingFile.h"
#include "menurom/MenuList.h"
#include "settings/Settings.h"
#include "ui/AppState.h"
#include "ui/MainWindow.h"

namespace tarvelin {

namespace {

constexpr std::size_t kReadBlock = std::size_t{1} << 20;
// The copy rule's first chunk: it is written at its exact length, everything after it rounded up to a
// multiple of 4, and a file of 3 bytes or less gives nothing.
constexpr uint64_t kFirstChunk = 4096;

void PutLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// How many bytes the copy rule writes for an input of length bytes.
uint64_t CopiedLength(uint64_t length) {
    if (length <= 3) return 0;
    if (length <= kFirstChunk) return length;
    return (length + 3) & ~uint64_t{3};
}

// Writes the zero filler that the copy rule adds behind an input of length bytes.
void WriteFiller(ReplacingFile& output, uint64_t length) {
    static constexpr uint8_t kZeros[4] = {};
    if (length > 3) output.Write(kZeros, CopiedLength(length) - length);
}

// Copies an open file by the copy rule, in large blocks; the first `have` bytes of it are already at
// the start of buffer.
void CopyFile(std::FILE* file, std::size_t have, std::vector<uint8_t>& buffer, ReplacingFile& output) {
    if (have <= 3) return;
    uint64_t length = have;
    output.Write(buffer.data(), have);
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
        if (got == 0) break;
        output.Write(buffer.data(), got);
        length += got;
    }
    WriteFiller(output, length);
}

// The emulator image or the splash, whole, by the copy rule.
void CopyWholeFile(std::FILE* file, std::vector<uint8_t>& buffer, ReplacingFile& output) {
    CopyFile(file, std::fread(buffer.data(), 1, buffer.size(), file), buffer, output);
}

// One included entry: its header and data, or nothing when its data cannot be read or does not begin
// with the iNES magic.
void WriteEntry(const AppState& state, const RomEntry& entry, int number, std::vector<uint8_t>& buffer,
                ReplacingFile& output) {
    const Settings& settings = state.settings;
    const std::string path = settings.rompath + entry.fileName;
    if (path.size() > kPathMax) return;
    const auto header = MenuRomHeader(entry, number, settings);
    if (HasInesExtension(entry.fileName)) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) return;
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
        if (HasInesMagic(std::span<const uint8_t>(buffer.data(), got))) {
            output.Write(header.data(), header.size());
            CopyFile(file, got, buffer, output);
        }
        std::fclose(file);
        return;
    }
    // Any other name is an archive, whatever its first member is called.
    ZipMember member;
    if (ReadFirstZipMember(path, false, member) != ZipMemberStatus::Read || !member.complete) return;
    const std::span<const uint8_t> data(member.bytes.data(), static_cast<std::size_t>(member.size));
    if (!HasInesMagic(data)) return;
    output.Write(header.data(), header.size());
    output.Write(data.data(), data.size());
    WriteFiller(output, data.size());
}

}  // namespace

std::array<uint8_t, kMenuRomHeaderSize> MenuRomHeader(const RomEntry& entry, int number, const Settings& settings) {
    std::array<uint8_t, kMenuRomHeaderSize> header{};
    const std::string line = BuildMenuLine(entry, number, settings);
    std::memcpy(header.data(), line.data(), std::min<std::size_t>(line.size(), kTitleMax));
    PutLe32(header.data() + 32, entry.current.size);
    PutLe32(header.data() + 36, entry.current.flags);
    PutLe32(header.data() + 40, entry.current.follow);
    return header;
}

bool BuildRomWorker(AppState& state, MainWindow& window) {
    Settings& settings = state.settings;
    window.SetStatusTitle(kTitleAddingKtrx);
    window.DisableControls();

    // The new menu ROM replaces an earlier one only once it is complete.
    ReplacingFile output(settings.romfile);
    if (!output.Open()) {
        window.ShowMessage("Unable To Open Output File", "Error!", kStyleOkExclamation);
        window.NotifyJobFinished();
        return false;
    }
    std::FILE* emulator = std::fopen(settings.kestrix.c_str(), "rb");
    if (!emulator) {
        output.Abandon();
        window.ShowMessage("Kestrix Rom Not Found", "Error!", kStyleOkExclamation);
        window.NotifyJobFinished();
        return false;
    }
    std::vector<uint8_t> buffer(kReadBlock);
    CopyWholeFile(emulator, buffer, output);
    std::fclose(emulator);

    if (settings.usesplash) {
        if (std::FILE* splash = std::fopen(settings.splashfile.c_str(), "rb")) {
            CopyWholeFile(splash, buffer, output);
            std::fclose(splash);
        } else {
            settings.usesplash = 0;
        }
    }

    window.SetStatusTitle(kTitleAddingRoms);
    const RomCatalogue& catalogue = state.catalogue;
    const int count = catalogue.count();
    int number = 1;
    for (int i = 0; i < count; ++i) {
        const RomEntry& entry = catalogue.entries[i];
        if (!entry.current.excluded) {
            WriteEntry(state, entry, number, buffer, output);
            // The number is used up even when the entry's data could not be written.
            ++number;
        }
        window.SetProgress(100 * (i + 1) / count);
    }

    if (settings.padsize) {
        window.SetStatusTitle(kTitlePadding);
        const uint64_t length = output.Length();
        uint64_t remaining = static_cast<uint64_t>(PaddedLength(static_cast<int64_t>(length))) - length;
        std::fill(buffer.begin(), buffer.end(), 0);
        while (remaining > 0) {
            const std::size_t chunk = static_cast<std::size_t>(std::min<uint64_t>(remaining, buffer.size()));
            if (!output.Write(buffer.data(), chunk)) break;
            remaining -= chunk;
        }
    }

    const bool written = output.Commit();
    RefreshRomList(state, window);
    if (!written) {
        window.ShowMessage("Unable To Write Output File", "Error!", kStyleOkExclamation);
        window.NotifyJobFinished();
        return false;
    }
    window.ShowMessage("Done!", "Rom Built", kStyleOkExclamation);
    window.NotifyJobFinished();
    return true;
}

}  // namespace tarvelin
