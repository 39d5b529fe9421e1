#include "menurom/MenuRomReader.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "catalogue/RomIdentity.h"
#include "common/Bytes.h"
#include "common/FileProbe.h"
#include "menurom/MenuRomHeader.h"
#include "menurom/MenuRomWriter.h"
#include "splash/Splash.h"

namespace tarvelin {

namespace {

constexpr std::size_t kBlock = std::size_t{64} << 10;
// Past this many aligned iNES magics the file is no menu ROM, and the search would only cost memory.
constexpr std::size_t kMaxCandidates = std::size_t{1} << 20;

// The file, read at offsets.
class OffsetReader {
public:
    explicit OffsetReader(const std::string& path) : file_(OpenRegularFileForReading(path)) {
        if (file_) length_ = OpenFileLength(file_).value_or(0);
    }
    ~OffsetReader() {
        if (file_) std::fclose(file_);
    }
    OffsetReader(const OffsetReader&) = delete;
    OffsetReader& operator=(const OffsetReader&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    uint64_t Length() const { return length_; }

    // Exactly out.size() bytes from offset, or false.
    bool ReadAt(uint64_t offset, std::span<uint8_t> out) {
        if (offset > length_ || out.size() > length_ - offset) return false;
#ifndef _WIN32
        if (::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
#else
        if (::_fseeki64(file_, static_cast<long long>(offset), SEEK_SET) != 0) return false;
#endif
        return std::fread(out.data(), 1, out.size(), file_) == out.size();
    }

    // Calls each with the bytes of [from, to) in blocks; false when a read failed or each said stop.
    template <typename Each>
    bool ForBlocks(uint64_t from, uint64_t to, std::vector<uint8_t>& buffer, Each each) {
        for (uint64_t at = from; at < to;) {
            const auto chunk = static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), to - at));
            std::span<uint8_t> bytes(buffer.data(), chunk);
            if (!ReadAt(at, bytes) || !each(at, std::span<const uint8_t>(bytes))) return false;
            at += chunk;
        }
        return true;
    }

private:
    std::FILE* file_;
    uint64_t length_ = 0;
};

bool IsInesMagicAt(const uint8_t* at) { return HasInesMagic(std::span<const uint8_t>(at, 4)); }

// One link of the chain: the header at offset and the start of the data behind it.
struct Link {
    std::array<uint8_t, kMenuRomHeaderSize> header{};
    uint32_t size = 0;
    MenuRomFault fault = MenuRomFault::None;
    uint64_t Next(uint64_t offset) const { return offset + kMenuRomHeaderSize + size; }
};

Link ReadLink(OffsetReader& file, uint64_t offset) {
    Link link;
    const uint64_t length = file.Length();
    if (offset > length || length - offset < kMenuRomHeaderSize || !file.ReadAt(offset, link.header)) {
        link.fault = MenuRomFault::HeaderTruncated;
        return link;
    }
    link.size = ReadLe32(link.header.data() + kHeaderSizeOffset);
    std::array<uint8_t, 4> magic{};
    if (length - offset - kMenuRomHeaderSize < link.size) {
        link.fault = MenuRomFault::SizePastEnd;
    } else if (link.size % 4 != 0) {
        link.fault = MenuRomFault::SizeNotMultipleOf4;
    } else if (link.size < magic.size() || !file.ReadAt(offset + kMenuRomHeaderSize, magic) ||
               !IsInesMagicAt(magic.data())) {
        link.fault = MenuRomFault::NoInesMagic;
    }
    return link;
}

// Whether the bytes at offset, after a ROM, read as a header rather than as leftovers: its title ends
// within the field, and is not empty unless the link behind it holds: a name that cleaning leaves
// nothing of gives an empty title, and the menu shows it as an empty line. Any other bytes may be a
// title: a file name with a control character in it goes into the header as it stands.
bool LooksLikeHeader(OffsetReader& file, uint64_t offset) {
    std::array<uint8_t, kHeaderTitleLength> title{};
    const uint64_t length = file.Length();
    const auto have = static_cast<std::size_t>(std::min<uint64_t>(title.size(), length - offset));
    if (!file.ReadAt(offset, std::span<uint8_t>(title.data(), have))) return false;
    if (have == title.size() && title.back() != 0) return false;
    return title[0] != 0 || ReadLink(file, offset).fault == MenuRomFault::None;
}

// Whether the 48 bytes at offset read as a header by its fields alone: a title of text that ends
// within the field, and a zero reserved word.
bool TextHeaderAt(OffsetReader& file, uint64_t offset) {
    std::array<uint8_t, kMenuRomHeaderSize> bytes{};
    if (!file.ReadAt(offset, bytes)) return false;
    const uint8_t* end = std::find(bytes.data(), bytes.data() + kHeaderTitleLength, 0);
    if (end == bytes.data() || end == bytes.data() + kHeaderTitleLength) return false;
    return std::none_of(static_cast<const uint8_t*>(bytes.data()), end,
                        [](uint8_t c) { return c < 0x20 || c == 0x7F; }) &&
           ReadLe32(bytes.data() + kHeaderReservedOffset) == 0;
}

// Whether the bytes at offset are a header that failed, not a splash or an image: the iNES magic
// 48 bytes on, or a text header whose size of whole words ends where next begins (any place when
// next is 0).
bool FailedHeaderAt(OffsetReader& file, uint64_t offset, uint64_t next = 0) {
    std::array<uint8_t, kMenuRomHeaderSize + 4> bytes{};
    if (!file.ReadAt(offset, bytes)) return false;
    if (IsInesMagicAt(bytes.data() + kMenuRomHeaderSize)) return true;
    const uint64_t size = ReadLe32(bytes.data() + kHeaderSizeOffset);
    const bool fits = size <= file.Length() - offset - kMenuRomHeaderSize &&
                      (next == 0 || offset + kMenuRomHeaderSize + size == next);
    return TextHeaderAt(file, offset) && size % 4 == 0 && size > 0 && fits;
}

// One past the last byte that is not zero; 0 for a file of zeros.
uint64_t EndOfData(OffsetReader& file, std::vector<uint8_t>& buffer) {
    for (uint64_t to = file.Length(); to > 0;) {
        const uint64_t from = to - std::min<uint64_t>(to, buffer.size());
        std::span<uint8_t> bytes(buffer.data(), static_cast<std::size_t>(to - from));
        if (!file.ReadAt(from, bytes)) return file.Length();
        for (std::size_t i = bytes.size(); i > 0; --i)
            if (bytes[i - 1] != 0) return from + i;
        to = from;
    }
    return 0;
}

uint64_t FirstNonZero(OffsetReader& file, uint64_t from, std::vector<uint8_t>& buffer) {
    uint64_t found = file.Length();
    file.ForBlocks(from, file.Length(), buffer, [&](uint64_t at, std::span<const uint8_t> bytes) {
        const auto it = std::find_if(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; });
        if (it == bytes.end()) return true;
        found = at + static_cast<uint64_t>(it - bytes.begin());
        return false;
    });
    return found;
}

// The entry of a sound link: its fields, exact length, CRCs and mapper.
bool ReadEntry(OffsetReader& file, uint64_t offset, const Link& link, int number, std::vector<uint8_t>& buffer,
               MenuRomEntry& entry) {
    entry.number = number;
    entry.headerOffset = offset;
    const auto* title = link.header.data();
    // The field's last byte is the title's terminator, whatever another tool left there.
    entry.title.assign(reinterpret_cast<const char*>(title),
                       std::find(title, title + kHeaderTitleLength - 1, 0) - title);
    entry.size = link.size;
    entry.flags = ReadLe32(link.header.data() + kHeaderFlagsOffset);
    entry.follow = ReadLe32(link.header.data() + kHeaderFollowOffset);
    entry.reserved = ReadLe32(link.header.data() + kHeaderReservedOffset);

    std::array<uint8_t, kInesHeaderSize> ines{};
    const auto have = std::min<std::size_t>(ines.size(), link.size);
    if (!file.ReadAt(entry.DataOffset(), std::span<uint8_t>(ines.data(), have))) return false;
    entry.mapper = InesMapperOf(std::span<const uint8_t>(ines.data(), have));

    // The CRC up to 4 bytes before the end, then byte by byte, so that the CRCs without 1, 2 or 3 of
    // the last bytes are at hand too: the file put in may have ended within the filler.
    const uint64_t dataEnd = entry.DataOffset() + link.size;
    const uint64_t from = entry.DataOffset() + have;
    const uint64_t tailFrom = std::max(from, dataEnd - std::min<uint64_t>(4, link.size));
    uint32_t crc = 0;
    bool read = file.ForBlocks(from, tailFrom, buffer, [&](uint64_t, std::span<const uint8_t> bytes) {
        crc = UpdateCrc32(crc, bytes);
        return true;
    });
    std::array<uint8_t, 4> tail{};
    const auto tailLength = static_cast<std::size_t>(dataEnd - tailFrom);
    read = read && file.ReadAt(tailFrom, std::span<uint8_t>(tail.data(), tailLength));
    std::array<uint32_t, 4> dropping{};  // the CRC without the last k bytes
    dropping.fill(crc);
    for (std::size_t i = 0; i < tailLength; ++i) {
        crc = UpdateCrc32(crc, std::span<const uint8_t>(&tail[i], 1));
        dropping[tailLength - i - 1] = crc;
    }
    // Only zeros can be filler, and never more than 3 of them.
    std::size_t zeros = 0;
    while (zeros < std::min<std::size_t>(tailLength, 3) && tail[tailLength - 1 - zeros] == 0) ++zeros;
    for (std::size_t k = 0; k < 4; ++k) entry.trimmedCrcs[k] = dropping[k <= zeros ? k : 0];
    entry.fillerZeros = static_cast<uint32_t>(zeros);
    entry.romLength = link.size;
    entry.crc = entry.paddedCrc = dropping[0];
    return read;
}

// Walks the chain from start, reading every entry, up to the end of the data or the first fault.
struct Walk {
    std::vector<MenuRomEntry> entries;
    uint64_t end = 0;
    MenuRomFaultAt fault;
};

Walk WalkChain(OffsetReader& file, uint64_t start, uint64_t dataEnd, std::vector<uint8_t>& buffer) {
    Walk walk;
    uint64_t offset = start;
    walk.end = start;
    while (offset < dataEnd) {
        const int number = static_cast<int>(walk.entries.size()) + 1;
        // After the first ROM, bytes that are no header are leftovers behind the last one.
        if (number > 1 && !LooksLikeHeader(file, offset)) {
            walk.fault = {MenuRomFault::NotZeroAfterLastRom, 0, FirstNonZero(file, offset, buffer), 0, 0};
            return walk;
        }
        if (number > kMaxMenuRoms) {
            walk.fault = {MenuRomFault::TooManyRoms, number, offset, static_cast<uint64_t>(kMaxMenuRoms), 0};
            return walk;
        }
        const Link link = ReadLink(file, offset);
        if (link.fault != MenuRomFault::None) {
            walk.fault = {link.fault, number, offset, link.size, 0};
            return walk;
        }
        MenuRomEntry entry;
        if (!ReadEntry(file, offset, link, number, buffer, entry)) {
            walk.fault = {MenuRomFault::Unreadable, number, offset, 0, 0};
            return walk;
        }
        walk.entries.push_back(std::move(entry));
        offset = link.Next(offset);
        walk.end = offset;
    }
    return walk;
}

// A place where a header may begin: 48 bytes before an aligned iNES magic.
struct Candidate {
    uint64_t offset = 0;
    uint32_t links = 0;       // sound links in a row from here
    bool complete = false;    // and they run to the end of the data
    bool headerLike = false;  // its title is text and its reserved word 0
};

// The aligned places where a chain may begin, each with how far its chain holds; empty when there
// are too many to be a menu ROM.
std::vector<Candidate> FindCandidates(OffsetReader& file, uint64_t dataEnd, std::vector<uint8_t>& buffer) {
    std::vector<Candidate> candidates;
    bool tooMany = false;
    file.ForBlocks(0, dataEnd - dataEnd % 4, buffer, [&](uint64_t at, std::span<const uint8_t> bytes) {
        for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            if (!IsInesMagicAt(bytes.data() + i) || at + i < kMenuRomHeaderSize) continue;
            if (candidates.size() == kMaxCandidates) {
                tooMany = true;
                return false;
            }
            candidates.push_back({at + i - kMenuRomHeaderSize});
        }
        return true;
    });
    if (tooMany) return {};
    // Each chain runs forward, so the later candidates are known before the earlier ones need them.
    for (std::size_t i = candidates.size(); i > 0; --i) {
        Candidate& here = candidates[i - 1];
        const Link link = ReadLink(file, here.offset);
        // A header that fails at once is still one, when it reads as one: its place is the fault.
        here.headerLike = TextHeaderAt(file, here.offset);
        if (link.fault != MenuRomFault::None) continue;
        const uint64_t next = link.Next(here.offset);
        if (next >= dataEnd) {
            here.links = 1;
            here.complete = true;
            continue;
        }
        const auto found = std::lower_bound(candidates.begin() + static_cast<std::ptrdiff_t>(i), candidates.end(), next,
                                            [](const Candidate& c, uint64_t at) { return c.offset < at; });
        here.links = 1;
        if (found != candidates.end() && found->offset == next) {
            here.links += found->links;
            here.complete = found->complete;
        }
    }
    return candidates;
}

// Whether the screen's worth of bytes before offset reads as a splash: 15-bit pixels with bit 15
// clear, and not all black (an image's own zeros are likelier than a black screen).
bool LooksLikeSplash(OffsetReader& file, uint64_t offset, std::vector<uint8_t>& buffer) {
    if (offset <= kSplashBytes) return false;
    bool pixels = true;
    bool lit = false;
    file.ForBlocks(offset - kSplashBytes, offset, buffer, [&](uint64_t at, std::span<const uint8_t> bytes) {
        for (std::size_t i = (at % 2 == 0) ? 1 : 0; i < bytes.size(); i += 2) {
            if (bytes[i] & 0x80) {
                pixels = false;
                return false;
            }
        }
        lit = lit || std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; });
        return true;
    });
    return pixels && lit;
}

void TakeWalk(MenuRomContents& contents, Walk walk) {
    contents.entries = std::move(walk.entries);
    contents.dataEnd = walk.end;
    contents.fault = walk.fault;
    if (contents.fault.kind == MenuRomFault::None) contents.padding = contents.fileLength - walk.end;
}

// With a known image: the chain behind it, or behind it and a splash. The image is there as the
// writer's copy rule put it (at its exact length up to 4096 bytes). A splash is taken only where the
// chain behind it holds and no header that failed stands in its place: a chain that fails behind the
// image is the file's fault, with or without a splash.
void ReadBehindImage(OffsetReader& file, uint64_t imageLength, uint64_t dataEnd, std::vector<uint8_t>& buffer,
                     MenuRomContents& contents) {
    contents.start = MenuRomStart::EmulatorImage;
    contents.imageLength = imageLength;
    const uint64_t start = CopiedLength(imageLength);
    if (start > contents.fileLength) {
        contents.fault = {MenuRomFault::ImagePastEnd, 0, 0, start, 0};
        return;
    }
    Walk plain = WalkChain(file, start, dataEnd, buffer);
    if (plain.fault.kind != MenuRomFault::None && start + kSplashBytes <= contents.fileLength &&
        !FailedHeaderAt(file, start)) {
        Walk splashed = WalkChain(file, start + kSplashBytes, dataEnd, buffer);
        if (splashed.fault.kind == MenuRomFault::None || FailedHeaderAt(file, start + kSplashBytes)) {
            contents.splash = true;
            TakeWalk(contents, std::move(splashed));
            return;
        }
    }
    TakeWalk(contents, std::move(plain));
}

void ReadBySearch(OffsetReader& file, uint64_t dataEnd, std::vector<uint8_t>& buffer, MenuRomContents& contents) {
    contents.start = MenuRomStart::Search;
    const std::vector<Candidate> candidates = FindCandidates(file, dataEnd, buffer);
    const auto complete =
        std::find_if(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.complete; });
    // A header before the first whole chain, its iNES magic behind it, is a menu ROM's damaged header
    // (a header that fails at once, or a chain that breaks), not part of the emulator image: the
    // longest such chain shows where the damage is.
    auto chosen = complete;
    int64_t longest = -1;
    for (auto it = candidates.begin(); it != complete; ++it) {
        if (it->headerLike && static_cast<int64_t>(it->links) > longest) {
            chosen = it;
            longest = it->links;
        }
    }
    if (chosen == candidates.end()) {
        contents.fault = {MenuRomFault::NoHeaders, 0, 0, 0, 0};
        return;
    }
    uint64_t start = chosen->offset;
    // A first ROM whose magic is damaged, of just a splash's length with its header, would pass for
    // one: its header, linking to the chain, says otherwise.
    const bool linkedBefore =
        chosen == complete && start >= kSplashBytes && FailedHeaderAt(file, start - kSplashBytes, start);
    if (linkedBefore) start -= kSplashBytes;
    contents.splash = LooksLikeSplash(file, start, buffer);
    contents.imageLength = contents.splash ? start - kSplashBytes : start;
    TakeWalk(contents, WalkChain(file, start, dataEnd, buffer));
}

}  // namespace

uint64_t InesImageLength(std::span<const uint8_t> header) {
    if (header.size() < kInesHeaderSize || !HasInesMagic(header)) return 0;
    uint64_t prg = header[4] * uint64_t{16384};
    uint64_t chr = header[5] * uint64_t{8192};
    if ((header[7] & 0x0C) == 0x08) {
        // NES 2.0: four more bits of each count, or with the high nibble 0xF an exponent and multiplier.
        const auto sized = [](uint8_t low, uint8_t high, uint64_t unit) -> uint64_t {
            if (high != 0x0F) return ((uint64_t{high} << 8) | low) * unit;
            const unsigned exponent = low >> 2;
            if (exponent > 40) return UINT64_MAX / 4;
            return (uint64_t{1} << exponent) * ((low & 3) * 2 + 1);
        };
        prg = sized(header[4], header[9] & 0x0F, 16384);
        chr = sized(header[5], header[9] >> 4, 8192);
    }
    const uint64_t trainer = (header[6] & 0x04) ? 512 : 0;
    const uint64_t length = kInesHeaderSize + trainer + prg + chr;
    return prg == 0 || length > kMaxRomSize ? 0 : length;
}

MenuRomContents ReadMenuRom(const std::string& path, const MenuRomReadOptions& options) {
    MenuRomContents contents;
    OffsetReader file(path);
    if (!file.IsOpen()) {
        contents.fault = {MenuRomFault::Unreadable, 0, 0, 0, 0};
        return contents;
    }
    contents.fileLength = file.Length();
    if (contents.fileLength > kMaxMenuRomFile) {
        contents.fault = {MenuRomFault::TooLarge, 0, 0, contents.fileLength, kMaxMenuRomFile};
        return contents;
    }
    std::vector<uint8_t> buffer(kBlock);
    const uint64_t dataEnd = EndOfData(file, buffer);
    if (options.emulatorImageLength) {
        ReadBehindImage(file, *options.emulatorImageLength, dataEnd, buffer, contents);
        return contents;
    }
    ReadBySearch(file, dataEnd, buffer, contents);
    return contents;
}

void TakeKnownLength(MenuRomEntry& entry, const std::function<bool(uint32_t crc)>& known) {
    entry.romLength = entry.size;
    entry.crc = entry.paddedCrc;
    // A known ROM of the whole size is that ROM, whatever a shorter copy of it is known as.
    if (known(entry.paddedCrc)) return;
    for (uint32_t cut = 1; cut <= std::min<uint32_t>(entry.fillerZeros, entry.size); ++cut) {
        if (known(entry.trimmedCrcs[cut])) {
            entry.romLength = entry.size - cut;
            entry.crc = entry.trimmedCrcs[cut];
            return;
        }
    }
}

MenuRomFaultAt VerifyMenuRom(const MenuRomContents& contents, int64_t cartridgeLimit) {
    if (contents.fault.kind != MenuRomFault::None) return contents.fault;
    const uint64_t length = contents.fileLength;
    if (contents.padding > 0 && (length & (length - 1)) != 0)
        return {MenuRomFault::PaddingNotPowerOfTwo, 0, contents.dataEnd, length, 0};
    if (cartridgeLimit >= 0 && length > static_cast<uint64_t>(cartridgeLimit))
        return {MenuRomFault::TooBigForCartridge, 0, 0, length, static_cast<uint64_t>(cartridgeLimit)};
    return {};
}

bool BeginsWithFile(const std::string& path, const std::string& imagePath) {
    OffsetReader file(path);
    OffsetReader image(imagePath);
    if (!file.IsOpen() || !image.IsOpen() || image.Length() > file.Length()) return false;
    std::vector<uint8_t> buffer(kBlock);
    std::vector<uint8_t> imageBuffer(kBlock);
    return image.ForBlocks(0, image.Length(), imageBuffer, [&](uint64_t at, std::span<const uint8_t> bytes) {
        std::span<uint8_t> mine(buffer.data(), bytes.size());
        return file.ReadAt(at, mine) && std::equal(bytes.begin(), bytes.end(), mine.begin());
    });
}

bool ReadMenuRomEntry(const std::string& path, const MenuRomEntry& entry,
                      const std::function<bool(std::span<const uint8_t>)>& write) {
    OffsetReader file(path);
    if (!file.IsOpen()) return false;
    std::vector<uint8_t> buffer(kBlock);
    return file.ForBlocks(entry.DataOffset(), entry.DataOffset() + entry.romLength, buffer,
                          [&](uint64_t, std::span<const uint8_t> bytes) { return write(bytes); });
}

}  // namespace tarvelin
