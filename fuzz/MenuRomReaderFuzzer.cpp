// Fuzzes the menu ROM reader with arbitrary files. The first input byte chooses how the file is read:
// behind an emulator image whose length is the next two bytes, or by search; the rest of the input is
// the file. Whatever the bytes, the ROMs found lie within the file in order, each sound link where
// its header says, a sound file ends in zeros, and each ROM reads back at its length and makes a file
// name that any file system holds.
#include <cstdint>
#include <span>

#include "FuzzSupport.h"
#include "menurom/MenuRomExtract.h"
#include "menurom/MenuRomReader.h"

using namespace tarvelin;

namespace {

bool HasInesMagicAt(std::span<const uint8_t> file, uint64_t at) {
    return at + 4 <= file.size() && file[at] == 'N' && file[at + 1] == 'E' && file[at + 2] == 'S' &&
           file[at + 3] == 0x1A;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    MenuRomReadOptions options;
    if (data[0] & 1) options.emulatorImageLength = uint64_t{data[1]} | uint64_t{data[2]} << 8;
    const std::span<const uint8_t> file(data + 3, size - 3);
    const std::string path = fuzz::ScratchDir() + "menu.gba";
    fuzz::WriteFile(path, file.data(), file.size());

    const MenuRomContents contents = ReadMenuRom(path, options);
    fuzz::Require(contents.fileLength == file.size(), "the file's length");
    fuzz::Require(contents.entries.size() <= static_cast<std::size_t>(kMaxMenuRoms), "at most a menu of ROMs");
    uint64_t next = contents.entries.empty() ? 0 : contents.entries.front().headerOffset;
    for (std::size_t i = 0; i < contents.entries.size(); ++i) {
        const MenuRomEntry& entry = contents.entries[i];
        fuzz::Require(entry.number == static_cast<int>(i) + 1, "numbered in order");
        fuzz::Require(entry.headerOffset == next, "each header follows the ROM before it");
        // An emulator image of up to 4096 bytes is copied at its exact length: the headers are aligned
        // to the first one.
        fuzz::Require((entry.headerOffset - contents.entries.front().headerOffset) % 4 == 0, "headers are aligned");
        fuzz::Require(entry.size % 4 == 0 && entry.size >= 4, "sizes are whole words");
        fuzz::Require(entry.DataOffset() + entry.size <= file.size(), "the data lies within the file");
        fuzz::Require(entry.romLength <= entry.size && entry.romLength + 3 >= entry.size, "the length within filler");
        fuzz::Require(HasInesMagicAt(file, entry.DataOffset()), "the data begins with the iNES magic");
        fuzz::Require(entry.title.size() < 32, "the title within its field");
        next = entry.DataOffset() + entry.size;

        uint64_t read = 0;
        const bool ok = ReadMenuRomEntry(path, entry, [&](std::span<const uint8_t> bytes) {
            read += bytes.size();
            return true;
        });
        fuzz::Require(ok && read == entry.romLength, "the ROM reads back at its length");
        const std::string name = SafeRomFileName(entry.title, entry.number);
        fuzz::Require(!name.empty() && name.find('/') == std::string::npos && name.front() != '.' &&
                          name.back() != ' ' && name.back() != '.',
                      "a file name any file system holds");
    }
    if (contents.fault.kind == MenuRomFault::None) {
        fuzz::Require(contents.dataEnd + contents.padding == file.size(), "the padding runs to the end");
        for (uint64_t i = contents.dataEnd; i < file.size(); ++i) fuzz::Require(file[i] == 0, "the padding is zeros");
    }
    (void)VerifyMenuRom(contents, kCartridgeLimit);
    return 0;
}
