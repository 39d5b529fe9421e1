// Reading a menu ROM back: where its ROMs are, what their headers say, and whether the file is sound.
// The file is read by offsets through a small buffer: no claimed size is trusted, and nothing is
// allocated from one, so a truncated or hostile file costs bounded memory and time.
//
//   MenuRomContents rom = ReadMenuRom(path, {.emulatorImageLength = 123456});
//   if (rom.fault.kind == MenuRomFault::None) ... rom.entries ...;
//   MenuRomFaultAt first = VerifyMenuRom(rom, kCartridgeLimit);
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "menurom/CartridgeFit.h"
#include "menurom/MenuRomHeader.h"

namespace tarvelin {

// Larger files are no menu ROM: a cartridge addresses a small part of this.
inline constexpr uint64_t kMaxMenuRomFile = uint64_t{256} << 20;
// The most ROMs one menu holds, as the catalogue does.
inline constexpr int kMaxMenuRoms = 4096;

// How the first header was found.
enum class MenuRomStart {
    EmulatorImage,  // behind the emulator image of the given length (and the splash)
    Search,         // where a chain of headers first holds
};

// The first fault found; the reading stops there.
enum class MenuRomFault {
    None,
    Unreadable,            // the file cannot be opened or read
    TooLarge,              // value: the file's length
    NoHeaders,             // no chain of headers holds anywhere in the file
    ImagePastEnd,          // the emulator image (and splash) are longer than the file; value: their length
    HeaderTruncated,       // a header runs past the end of the file
    SizeNotMultipleOf4,    // value: the size field; the next header would not be aligned
    SizePastEnd,           // value: the size field
    NoInesMagic,           // the ROM's data does not begin with "NES" 0x1A
    TooManyRoms,           // more than kMaxMenuRoms headers
    NotZeroAfterLastRom,   // offset: the first byte after the last ROM that is not zero
    PaddingNotPowerOfTwo,  // value: the file's length
    TooBigForCartridge,    // value: the file's length, limit: the cartridge's size
};

struct MenuRomFaultAt {
    MenuRomFault kind = MenuRomFault::None;
    int rom = 0;          // the ROM's menu number, 1 for the first; 0 when no ROM is concerned
    uint64_t offset = 0;  // where in the file
    uint64_t value = 0;
    uint64_t limit = 0;

    bool operator==(const MenuRomFaultAt&) const = default;
};

// One ROM of the menu, as its header and data say.
struct MenuRomEntry {
    int number = 0;             // its place in the menu, 1 for the first
    uint64_t headerOffset = 0;  // where its 48-byte header begins
    std::string title;          // the header's title up to its NUL (31 bytes at most), as stored
    uint32_t size = 0;          // the header's size: the data's length in the file
    uint32_t flags = 0;
    uint32_t follow = 0;
    uint32_t reserved = 0;
    // The ROM as it was put in: the header's whole size, unless TakeKnownLength found it shorter.
    uint64_t romLength = 0;
    uint32_t crc = 0;        // of the romLength bytes after the 16-byte iNES header
    uint32_t paddedCrc = 0;  // of all size bytes after it, the zero filler included
    // The CRCs without the last 0 to 3 bytes where they are zeros (else the whole one): the file put
    // in may have ended anywhere within the filler.
    std::array<uint32_t, 4> trimmedCrcs{};
    uint32_t fillerZeros = 0;  // how many of the last 3 bytes are zeros, from the end
    uint32_t mapper = 0;

    uint64_t DataOffset() const { return headerOffset + kMenuRomHeaderSize; }
    bool operator==(const MenuRomEntry&) const = default;
};

struct MenuRomContents {
    uint64_t fileLength = 0;
    MenuRomStart start = MenuRomStart::Search;
    uint64_t imageLength = 0;  // the bytes before the splash, or before the first header without one
    bool splash = false;
    std::vector<MenuRomEntry> entries;  // those read before a fault
    uint64_t dataEnd = 0;               // the end of the last ROM's data
    uint64_t padding = 0;               // the zero bytes after it
    MenuRomFaultAt fault;

    bool operator==(const MenuRomContents&) const = default;
};

struct MenuRomReadOptions {
    // The emulator image's length when it is known; without it the file is searched.
    std::optional<uint64_t> emulatorImageLength;
};

// Reads the file's layout and each ROM's header, length, CRC and mapper.
MenuRomContents ReadMenuRom(const std::string& path, const MenuRomReadOptions& options = {});

// The length a ROM was put in at: the header's whole size when known takes its CRC for a ROM's (one
// of the ROM folder, or of the main database), or when no shorter length gives a known one; else the
// length 1 to 3 bytes shorter, the bytes cut all zeros, whose CRC known takes, the least cut first.
// A file's own zeros at its end are kept, and a cut is made only where it gives a known file and the
// whole size does not. Sets the entry's romLength and crc.
void TakeKnownLength(MenuRomEntry& entry, const std::function<bool(uint32_t crc)>& known);

// The checks beyond the reading: the padding is a power of two when there is any, and the file fits
// a cartridge of cartridgeLimit bytes. The reading's own fault comes first.
MenuRomFaultAt VerifyMenuRom(const MenuRomContents& contents, int64_t cartridgeLimit = kCartridgeLimit);

// The length of an iNES image by its header's bank counts (and trainer), NES 2.0 sizes included; 0
// when the header gives none or an absurd one.
uint64_t InesImageLength(std::span<const uint8_t> header);

// True when the file at path begins with every byte of the file at imagePath: the image is the one
// the menu ROM was built with.
bool BeginsWithFile(const std::string& path, const std::string& imagePath);

// Calls write with each piece of the entry's romLength bytes, in order; false when the file could not
// be read.
bool ReadMenuRomEntry(const std::string& path, const MenuRomEntry& entry,
                      const std::function<bool(std::span<const uint8_t>)>& write);

}  // namespace tarvelin
