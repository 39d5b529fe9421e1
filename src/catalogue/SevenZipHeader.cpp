// The 7z header as its format describes it: numbers of 1 to 9 bytes, property ids, streams info
// (pack sizes, folders of coders, unpack sizes, substreams) and files info. Only what judging the
// archive needs is kept; every count is checked against what the header's bytes can hold before
// anything is sized by it.
#include "catalogue/SevenZipHeader.h"

#include <lzma.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace tarvelin {

namespace {

constexpr std::array<uint8_t, 6> kSignature = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
constexpr uint64_t kSignatureHeaderSize = 32;

// Property ids.
enum : uint64_t {
    kEnd = 0x00,
    kHeader = 0x01,
    kArchiveProperties = 0x02,
    kAdditionalStreamsInfo = 0x03,
    kMainStreamsInfo = 0x04,
    kFilesInfo = 0x05,
    kPackInfo = 0x06,
    kUnpackInfo = 0x07,
    kSubStreamsInfo = 0x08,
    kSize = 0x09,
    kCrc = 0x0A,
    kFolder = 0x0B,
    kCodersUnpackSize = 0x0C,
    kNumUnpackStream = 0x0D,
    kEncodedHeader = 0x17,
};

// Method ids.
enum : uint64_t {
    kCopy = 0x00,
    kDelta = 0x03,
    kLzma2 = 0x21,
    kLzma = 0x030101,
    kBcj = 0x03030103,
    kBcj2 = 0x0303011B,
    kPowerPc = 0x03030205,
    kIa64 = 0x03030401,
    kArm = 0x03030501,
    kArmThumb = 0x03030701,
    kSparc = 0x03030805,
    kPpmd = 0x030401,
    kDeflate = 0x040108,
    kBzip2 = 0x040202,
};

// Methods that encrypt: what follows them cannot be decoded without the password.
bool IsEncryption(uint64_t id) { return (id >> 16) == 0x06F1; }

bool IsDecodable(uint64_t id) {
    switch (id) {
        case kCopy:
        case kDelta:
        case kLzma2:
        case kLzma:
        case kBcj:
        case kBcj2:
        case kPowerPc:
        case kIa64:
        case kArm:
        case kArmThumb:
        case kSparc:
        case kPpmd:
        case kDeflate:
        case kBzip2: return true;
        default: return false;
    }
}

// libarchive's own buffers beside the decoders' state.
constexpr uint64_t kReaderOverhead = uint64_t{2} << 20;
// What libarchive keeps per file and per folder once the header is read, names apart.
constexpr uint64_t kPerMember = 256;
// The largest header that is decoded here; one for kMaxArchiveMembers files with long names fits.
constexpr uint64_t kMaxHeaderSize = uint64_t{32} << 20;
constexpr uint64_t kMaxCoders = 64;

// The header's bytes, read front to back; any read past the end marks it failed and gives zeros.
class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    uint64_t left() const { return bytes_.size() - at_; }
    void Fail() { ok_ = false; }

    uint8_t Byte() {
        if (at_ >= bytes_.size()) {
            ok_ = false;
            return 0;
        }
        return bytes_[at_++];
    }
    // 7z's numbers: the first byte's leading one bits count the bytes that follow.
    uint64_t Number() {
        const uint8_t first = Byte();
        uint64_t value = 0;
        for (int i = 0, mask = 0x80; i < 8; ++i, mask >>= 1) {
            if ((first & mask) == 0) return value | (uint64_t{first & (mask - 1u)} << (8 * i));
            value |= uint64_t{Byte()} << (8 * i);
        }
        return value;
    }
    std::span<const uint8_t> Take(uint64_t n) {
        if (n > left()) {
            ok_ = false;
            at_ = bytes_.size();
            return {};
        }
        const auto piece = bytes_.subspan(at_, static_cast<std::size_t>(n));
        at_ += static_cast<std::size_t>(n);
        return piece;
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

uint32_t Le32(std::span<const uint8_t> bytes, std::size_t at) {
    uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) value = (value << 8) | (at + i < bytes.size() ? bytes[at + i] : 0);
    return value;
}

SevenZipLayout Judged(SevenZipVerdict verdict, uint64_t members = 0, std::string method = {}, uint64_t memory = 0) {
    SevenZipLayout layout;
    layout.verdict = verdict;
    layout.members = members;
    layout.method = std::move(method);
    layout.memory = memory;
    return layout;
}

struct Coder {
    uint64_t id = 0;
    std::vector<uint8_t> properties;
    uint64_t inStreams = 1;
    uint64_t outStreams = 1;
};

struct Folder {
    std::vector<Coder> coders;
    std::vector<std::pair<uint64_t, uint64_t>> bindPairs;  // in stream, out stream
    std::vector<uint64_t> packedStreams;                   // the folder's in streams read from pack streams
    std::vector<uint64_t> unpackSizes;                     // one per out stream
    uint64_t firstPackStream = 0;                          // its first pack stream's index in the archive

    uint64_t InStreams() const {
        uint64_t n = 0;
        for (const Coder& coder : coders) n += coder.inStreams;
        return n;
    }
    // The out stream that no other coder takes: the folder's result.
    uint64_t UnpackSize() const {
        for (std::size_t out = 0; out < unpackSizes.size(); ++out)
            if (std::none_of(bindPairs.begin(), bindPairs.end(), [&](const auto& pair) { return pair.second == out; }))
                return unpackSizes[out];
        return 0;
    }
};

struct Streams {
    uint64_t packPosition = 0;
    std::vector<uint64_t> packSizes;
    std::vector<Folder> folders;
    uint64_t substreams = 0;
};

// A bit for each of n things, or all of them when the first byte says so; the count that are set.
uint64_t ReadDefined(Cursor& in, uint64_t n) {
    if (in.Byte() != 0) return n;
    uint64_t set = 0;
    for (const uint8_t byte : in.Take((n + 7) / 8)) set += static_cast<uint64_t>(__builtin_popcount(byte));
    return set;
}

void ReadDigests(Cursor& in, uint64_t n) { in.Take(ReadDefined(in, n) * 4); }

bool ReadFolder(Cursor& in, Folder& folder) {
    const uint64_t coders = in.Number();
    if (coders == 0 || coders > kMaxCoders) return false;
    uint64_t outs = 0;
    for (uint64_t c = 0; c < coders && in.ok(); ++c) {
        Coder coder;
        const uint8_t flags = in.Byte();
        if ((flags & 0x80) != 0 || (flags & 0x0F) > 8) return false;  // alternative methods were never written
        for (const uint8_t byte : in.Take(flags & 0x0F)) coder.id = (coder.id << 8) | byte;
        if (flags & 0x10) {
            coder.inStreams = in.Number();
            coder.outStreams = in.Number();
            if (coder.inStreams > kMaxCoders || coder.outStreams == 0 || coder.outStreams > kMaxCoders) return false;
        }
        if (flags & 0x20) {
            const auto properties = in.Take(in.Number());
            coder.properties.assign(properties.begin(), properties.end());
        }
        outs += coder.outStreams;
        folder.coders.push_back(std::move(coder));
    }
    const uint64_t ins = folder.InStreams();
    for (uint64_t b = 0; b + 1 < outs && in.ok(); ++b) {
        const uint64_t input = in.Number(), output = in.Number();
        if (input >= ins || output >= outs) return false;
        folder.bindPairs.emplace_back(input, output);
    }
    if (ins < outs - 1) return false;
    const uint64_t packed = ins - (outs - 1);
    if (packed == 0) return false;
    if (packed == 1) {
        for (uint64_t i = 0; i < ins; ++i)
            if (std::none_of(folder.bindPairs.begin(), folder.bindPairs.end(),
                             [&](const auto& pair) { return pair.first == i; }))
                folder.packedStreams.push_back(i);
    } else {
        for (uint64_t p = 0; p < packed && in.ok(); ++p) folder.packedStreams.push_back(in.Number());
    }
    folder.unpackSizes.resize(static_cast<std::size_t>(outs));
    return in.ok() && folder.packedStreams.size() == packed;
}

// What a too-large count was: the verdict to give.
struct StreamsCheck {
    SevenZipVerdict verdict = SevenZipVerdict::Readable;
    uint64_t members = 0;
};

StreamsCheck TooMany(uint64_t n) { return {SevenZipVerdict::TooManyMembers, n}; }
constexpr StreamsCheck kDamagedStreams{SevenZipVerdict::Damaged};

// Properties that a reader need not know are sized, and passed over.
void SkipProperty(Cursor& in) { in.Take(in.Number()); }

StreamsCheck ReadPackInfo(Cursor& in, Streams& streams) {
    streams.packPosition = in.Number();
    const uint64_t n = in.Number();
    if (n > kMaxArchiveMembers) return TooMany(n);
    for (uint64_t property = in.Number(); in.ok() && property != kEnd; property = in.Number()) {
        if (property == kSize) {
            for (uint64_t i = 0; i < n && in.ok(); ++i) streams.packSizes.push_back(in.Number());
        } else if (property == kCrc) {
            ReadDigests(in, n);
        } else {
            SkipProperty(in);
        }
    }
    return {};
}

StreamsCheck ReadUnpackInfo(Cursor& in, Streams& streams, std::vector<bool>& folderCrcs) {
    if (in.Number() != kFolder) return kDamagedStreams;
    const uint64_t n = in.Number();
    if (n > kMaxArchiveMembers) return TooMany(n);
    if (in.Byte() != 0) return kDamagedStreams;  // folders kept in another stream: never written by 7-Zip
    uint64_t pack = 0;
    for (uint64_t f = 0; f < n && in.ok(); ++f) {
        Folder folder;
        if (!ReadFolder(in, folder)) return kDamagedStreams;
        folder.firstPackStream = pack;
        pack += folder.packedStreams.size();
        streams.folders.push_back(std::move(folder));
    }
    if (in.Number() != kCodersUnpackSize) return kDamagedStreams;
    for (Folder& folder : streams.folders)
        for (uint64_t& size : folder.unpackSizes) size = in.Number();
    folderCrcs.assign(streams.folders.size(), false);
    for (uint64_t property = in.Number(); in.ok() && property != kEnd; property = in.Number()) {
        if (property != kCrc) {
            SkipProperty(in);
            continue;
        }
        // Which folders have a CRC decides how many the substreams list.
        const bool all = in.Byte() != 0;
        const auto bits = all ? std::span<const uint8_t>() : in.Take((n + 7) / 8);
        if (!in.ok()) return kDamagedStreams;
        uint64_t defined = 0;
        for (uint64_t f = 0; f < n; ++f) {
            folderCrcs[f] = all || (bits[f / 8] & (0x80 >> (f % 8))) != 0;
            defined += folderCrcs[f] ? 1 : 0;
        }
        in.Take(defined * 4);
    }
    return {};
}

StreamsCheck ReadSubStreamsInfo(Cursor& in, Streams& streams, const std::vector<bool>& folderCrcs) {
    std::vector<uint64_t> perFolder(streams.folders.size(), 1);
    uint64_t property = in.Number();
    if (property == kNumUnpackStream) {
        for (uint64_t& n : perFolder) {
            n = in.Number();
            if (n > kMaxArchiveMembers) return TooMany(n);
        }
        property = in.Number();
    }
    uint64_t total = 0;
    for (const uint64_t n : perFolder) total += n;
    if (total > kMaxArchiveMembers) return TooMany(total);
    streams.substreams = total;
    if (property == kSize) {
        for (const uint64_t n : perFolder)
            for (uint64_t i = 1; i < n && in.ok(); ++i) in.Number();
        property = in.Number();
    }
    for (; in.ok() && property != kEnd; property = in.Number()) {
        if (property != kCrc) {
            SkipProperty(in);
            continue;
        }
        // A folder of one stream whose CRC is known gives it no second time.
        uint64_t unknown = 0;
        for (std::size_t f = 0; f < perFolder.size(); ++f)
            unknown += perFolder[f] == 1 && f < folderCrcs.size() && folderCrcs[f] ? 0 : perFolder[f];
        ReadDigests(in, unknown);
    }
    return {};
}

StreamsCheck ReadStreams(Cursor& in, Streams& streams) {
    std::vector<bool> folderCrcs;
    for (uint64_t id = in.Number(); in.ok(); id = in.Number()) {
        StreamsCheck check;
        if (id == kEnd) return {};
        if (id == kPackInfo) {
            check = ReadPackInfo(in, streams);
        } else if (id == kUnpackInfo) {
            check = ReadUnpackInfo(in, streams, folderCrcs);
        } else if (id == kSubStreamsInfo) {
            check = ReadSubStreamsInfo(in, streams, folderCrcs);
        } else {
            return kDamagedStreams;
        }
        if (check.verdict != SevenZipVerdict::Readable) return check;
    }
    return kDamagedStreams;
}

// The most of a folder that is ever decoded: its first member, within the size cap, and what the
// reader decodes ahead of it.
constexpr uint64_t kMostDecoded = (uint64_t{64} << 20) + (uint64_t{4} << 20);

// What decoding a folder's first member takes: its decoders' models, dictionaries (whose memory is
// touched only as far as they put out, and no more is read than the first member) and, for BCJ2, the
// side streams that are held whole.
uint64_t FolderMemory(const Folder& folder, const Streams& streams) {
    uint64_t memory = kReaderOverhead;
    uint64_t in = 0, out = 0;
    for (const Coder& coder : folder.coders) {
        const uint64_t output = out < folder.unpackSizes.size() ? folder.unpackSizes[out] : 0;
        const auto& p = coder.properties;
        if (coder.id == kLzma) {
            const uint64_t dictionary = Le32(p, 1);
            const unsigned literal = p.empty() ? 0 : p[0] % 9 + (p[0] / 9) % 5;
            memory += std::min({dictionary, output, kMostDecoded}) + (uint64_t{0x300} << std::min(literal, 12u)) * 2 +
                      (64u << 10);
        } else if (coder.id == kLzma2) {
            const unsigned bits = p.empty() ? 40 : std::min<unsigned>(p[0], 40);
            const uint64_t dictionary = bits == 40 ? 0xFFFFFFFFu : (uint64_t{2} | (bits & 1)) << (bits / 2 + 11);
            memory += std::min({dictionary, output, kMostDecoded}) + (128u << 10);
        } else if (coder.id == kPpmd) {
            memory += Le32(p, 1);
        } else if (coder.id == kBzip2) {
            memory += uint64_t{8} << 20;
        } else if (coder.id == kBcj2) {
            // The call, jump and range coder streams, as they come from their coders or the pack streams.
            for (uint64_t side = in + 1; side < in + coder.inStreams; ++side) {
                const auto bound = std::find_if(folder.bindPairs.begin(), folder.bindPairs.end(),
                                                [&](const auto& pair) { return pair.first == side; });
                if (bound != folder.bindPairs.end()) {
                    memory += bound->second < folder.unpackSizes.size() ? folder.unpackSizes[bound->second] : 0;
                    continue;
                }
                const auto packed = std::find(folder.packedStreams.begin(), folder.packedStreams.end(), side);
                const uint64_t index =
                    folder.firstPackStream + static_cast<uint64_t>(packed - folder.packedStreams.begin());
                if (packed != folder.packedStreams.end() && index < streams.packSizes.size())
                    memory += streams.packSizes[index];
            }
        }
        memory = std::min<uint64_t>(memory, UINT64_MAX / 4);
        in += coder.inStreams;
        out += coder.outStreams;
    }
    return memory;
}

// The verdict on a folder's methods: Encrypted, UnsupportedMethod, or Readable.
SevenZipLayout JudgeMethods(const Folder& folder) {
    SevenZipLayout layout;
    layout.verdict = SevenZipVerdict::Readable;
    for (const Coder& coder : folder.coders) {
        if (IsEncryption(coder.id)) return Judged(SevenZipVerdict::Encrypted);
        if (!IsDecodable(coder.id)) return Judged(SevenZipVerdict::UnsupportedMethod, 0, SevenZipMethodName(coder.id));
    }
    return layout;
}

// Decodes the packed header with liblzma, in whole, into out; false when it cannot.
bool DecodeHeader(const ArchiveReadAt& readAt, const Streams& streams, std::vector<uint8_t>& out) {
    const Folder& folder = streams.folders.front();
    const Coder& coder = folder.coders.front();
    const uint64_t size = folder.UnpackSize();
    if (streams.packSizes.empty()) return false;
    const uint64_t packed = streams.packSizes.front();
    if (packed > kMaxHeaderSize * 2) return false;
    std::vector<uint8_t> input(static_cast<std::size_t>(packed));
    if (!readAt(kSignatureHeaderSize + streams.packPosition, input)) return false;
    out.assign(static_cast<std::size_t>(size), 0);
    if (coder.id == kCopy) {
        if (packed < size) return false;
        std::copy_n(input.begin(), out.size(), out.begin());
        return true;
    }
    lzma_filter filters[2] = {{coder.id == kLzma ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA2, nullptr},
                              {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, coder.properties.data(), coder.properties.size()) != LZMA_OK)
        return false;
    // A dictionary larger than the header is never reached back into, and would only be allocated.
    auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
    options->dict_size =
        static_cast<uint32_t>(std::max<uint64_t>(LZMA_DICT_SIZE_MIN, std::min<uint64_t>(options->dict_size, size)));
    lzma_stream stream = LZMA_STREAM_INIT;
    const lzma_ret ready = lzma_raw_decoder(&stream, filters);
    free(filters[0].options);
    if (ready != LZMA_OK) return false;
    stream.next_in = input.data();
    stream.avail_in = input.size();
    stream.next_out = out.data();
    stream.avail_out = out.size();
    lzma_ret status = LZMA_OK;
    while (stream.avail_out > 0 && status == LZMA_OK) status = lzma_code(&stream, LZMA_FINISH);
    const bool whole = stream.avail_out == 0 && (status == LZMA_OK || status == LZMA_STREAM_END);
    lzma_end(&stream);
    return whole;
}

// The header proper: its main streams and its count of files.
SevenZipLayout ReadPlainHeader(Cursor& in) {
    const SevenZipLayout damaged = Judged(SevenZipVerdict::Damaged);
    if (in.Number() != kHeader) return damaged;
    uint64_t id = in.Number();
    if (id == kArchiveProperties) {
        for (uint64_t property = in.Number(); in.ok() && property != kEnd; property = in.Number()) in.Take(in.Number());
        id = in.Number();
    }
    Streams streams;
    for (const uint64_t part : {kAdditionalStreamsInfo, kMainStreamsInfo}) {
        if (id != part) continue;
        streams = Streams{};
        const StreamsCheck check = ReadStreams(in, streams);
        if (check.verdict != SevenZipVerdict::Readable) return Judged(check.verdict, check.members);
        id = in.Number();
    }
    SevenZipLayout layout;
    if (id == kFilesInfo) {
        layout.members = in.Number();
        if (layout.members > kMaxArchiveMembers) return Judged(SevenZipVerdict::TooManyMembers, layout.members);
    } else if (id != kEnd) {
        return damaged;
    }
    if (!in.ok()) return damaged;
    if (!streams.folders.empty()) {
        const uint64_t members = layout.members;
        layout = JudgeMethods(streams.folders.front());
        layout.members = members;
        if (layout.verdict != SevenZipVerdict::Readable) return layout;
        layout.memory = FolderMemory(streams.folders.front(), streams);
    } else {
        layout.verdict = SevenZipVerdict::Readable;
        layout.memory = kReaderOverhead;
    }
    layout.memory += (layout.members + streams.folders.size() + streams.substreams) * kPerMember;
    if (layout.memory > kMaxDecodeNeed) layout.verdict = SevenZipVerdict::TooMuchMemory;
    return layout;
}

}  // namespace

std::string SevenZipMethodName(uint64_t id) {
    switch (id) {
        case 0x040109: return "Deflate64";
        case 0x0A: return "ARM64";
        case 0x0B: return "RISCV";
        case 0x04F71101: return "Zstandard";
        case 0x04F71102: return "Brotli";
        case 0x04F71104: return "LZ4";
        case 0x040105: return "Shrink";
        case 0x040106: return "Implode";
        default: break;
    }
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(id));
    return text;
}

ArchiveReadAt ReadAtBytes(std::span<const uint8_t> bytes) {
    return [bytes](uint64_t offset, std::span<uint8_t> out) {
        if (offset > bytes.size() || out.size() > bytes.size() - offset) return false;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
        return true;
    };
}

SevenZipLayout InspectSevenZip(const ArchiveReadAt& readAt, uint64_t length, DecodeBudget& budget) {
    std::array<uint8_t, kSignatureHeaderSize> start{};
    if (length < start.size() || !readAt(0, start) || !std::equal(kSignature.begin(), kSignature.end(), start.begin()))
        return {};
    const SevenZipLayout damaged = Judged(SevenZipVerdict::Damaged);
    uint64_t offset = 0, size = 0;
    for (int i = 7; i >= 0; --i) {
        offset = (offset << 8) | start[12 + i];
        size = (size << 8) | start[20 + i];
    }
    if (offset > length - kSignatureHeaderSize || size > length - kSignatureHeaderSize - offset) return damaged;
    if (size > kMaxHeaderSize) return Judged(SevenZipVerdict::TooMuchMemory, 0, "", size);
    std::vector<uint8_t> header(static_cast<std::size_t>(size));
    if (!readAt(kSignatureHeaderSize + offset, header)) return damaged;
    if (header.empty()) return Judged(SevenZipVerdict::Readable, 0, "", kReaderOverhead);  // an empty archive

    Cursor in(header);
    if (header.front() != kEncodedHeader) return ReadPlainHeader(in);
    in.Byte();
    Streams streams;
    const StreamsCheck check = ReadStreams(in, streams);
    if (check.verdict != SevenZipVerdict::Readable) return Judged(check.verdict, check.members);
    if (streams.folders.empty()) return damaged;
    const Folder& folder = streams.folders.front();
    for (const Coder& coder : folder.coders)
        if (IsEncryption(coder.id)) return Judged(SevenZipVerdict::Encrypted);
    // 7-Zip packs its headers with LZMA alone; other packings of a header are not decoded here, and
    // without the header there is no knowing what the archive costs.
    const uint64_t decoded = folder.UnpackSize();
    const uint64_t method = folder.coders.front().id;
    if (folder.coders.size() != 1 || (method != kLzma && method != kLzma2 && method != kCopy))
        return Judged(SevenZipVerdict::UnsupportedMethod, 0, SevenZipMethodName(method));
    if (decoded > kMaxHeaderSize) return Judged(SevenZipVerdict::TooMuchMemory, 0, "", decoded);
    // The packed header, the header and a dictionary no larger than it, while it is decoded.
    const uint64_t packed = streams.packSizes.empty() ? 0 : streams.packSizes.front();
    const auto lease = budget.Take(std::min<uint64_t>(packed, kMaxHeaderSize * 2) + decoded * 2 + (1u << 20));
    if (!lease) return Judged(SevenZipVerdict::TooMuchMemory, 0, "", packed + decoded * 2);
    std::vector<uint8_t> plain;
    if (!DecodeHeader(readAt, streams, plain)) return damaged;
    Cursor real(plain);
    SevenZipLayout layout = ReadPlainHeader(real);
    // libarchive holds the decoded header beside what it reads from it.
    layout.memory += decoded;
    if (layout.verdict == SevenZipVerdict::Readable && layout.memory > kMaxDecodeNeed)
        layout.verdict = SevenZipVerdict::TooMuchMemory;
    return layout;
}

}  // namespace tarvelin
