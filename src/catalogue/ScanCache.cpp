/*
 * Turns the findings of a ROM scan into a checksummed binary file and back. Load parses the file
 * into loaded_, Find answers from loaded_ alone, Keep gathers the current run's findings in kept_,
 * and Save writes kept_. The two maps stay apart so that NeedsSaving can compare them and files
 * that are gone drop out. The records carry no field tags, so each Write function and its Read
 * counterpart must go through the same fields in the same order. Bytes that fail a check in
 * ParseCache are refused whole, never used in part.
 */
#include "catalogue/ScanCache.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <system_error>

#include "common/Bytes.h"
#include "common/FileProbe.h"
#include "common/Paths.h"
#include "common/ReplacingFile.h"
#include "common/Texts.h"
#include "common/Version.h"

namespace tarvelin {

namespace {

// The file: the magic, the format version, the program that wrote it, the ROM folder, the records,
// then the CRC-32 of everything before it. Integers are little-endian; a text is its length as a
// 32-bit integer and its bytes.
constexpr std::string_view kMagic = "tarvelin scan cache\n";
// Raise this whenever the layout of a record changes: ParseCache compares it before reading
// anything that depends on the layout.
constexpr uint32_t kFormatVersion = 3;
// Far more than 4096 records of the longest names take; a larger file is no cache of ours.
constexpr uint64_t kMaxFileSize = uint64_t{64} << 20;
constexpr uint32_t kMaxText = 4096;
// Keep applies the same limit as ParseCache; one longer key in the file would make the next load
// refuse every record.
constexpr uint8_t kMaxStamps = 16;

// A patch's refusal is kept as its index here, a number of the file's own that stays with its refusal.
constexpr PatchRefusal kRefusalCodes[] = {
    PatchRefusal::None,           PatchRefusal::RomUnreadable,     PatchRefusal::PatchUnreadable,
    PatchRefusal::NotAPatch,      PatchRefusal::Truncated,         PatchRefusal::RecordPastEnd,
    PatchRefusal::SourceMismatch, PatchRefusal::TargetMismatch,    PatchRefusal::PatchCrcMismatch,
    PatchRefusal::TooLarge,       PatchRefusal::PatchFileTooLarge, PatchRefusal::AnotherTaken,
};

// Truncated gives 4, its place in the table. A refusal that is not in the table gives 12, the
// table's size, which ReadFinding refuses. New refusals go at the end, or the codes in existing
// files change meaning.
uint8_t RefusalCode(PatchRefusal refusal) {
    return static_cast<uint8_t>(std::ranges::find(kRefusalCodes, refusal) - std::begin(kRefusalCodes));
}

// The program and the revision of its readers: a finding of another is not trusted.
std::string WriterIdentity() {
    return std::string("tarvelin ") + kVersion + " readers " + std::to_string(kScanReadersRevision);
}

class ByteWriter {
public:
    void U8(uint8_t value) { out_.push_back(static_cast<char>(value)); }
    void U32(uint32_t value) { Number(value, 4); }
    void U64(uint64_t value) { Number(value, 8); }
    void Text(std::string_view text) {
        U32(static_cast<uint32_t>(text.size()));
        out_.append(text);
    }
    void Raw(const uint8_t* bytes, std::size_t length) { out_.append(reinterpret_cast<const char*>(bytes), length); }
    // The live buffer, not a copy: Save takes the checksum over it and then appends the checksum
    // to it.
    std::string& Bytes() { return out_; }

private:
    // bytes is at most 8, the size of the buffer. The 32-bit value 0x01020304 goes out as 04 03 02
    // 01.
    void Number(uint64_t value, std::size_t bytes) {
        uint8_t le[8];
        WriteLittleEndian({le, bytes}, value);
        Raw(le, bytes);
    }

    std::string out_;
};

// Reads what ByteWriter wrote; once anything is out of bounds every later read gives 0 and ok is false.
class ByteReader {
public:
    explicit ByteReader(std::string_view in) : in_(in) {}

    bool ok() const { return ok_; }
    bool AtEnd() const { return pos_ == in_.size(); }

    uint64_t Unsigned(int bytes) {
        if (!Has(static_cast<std::size_t>(bytes))) return 0;
        const uint64_t value =
            ReadLittleEndian({reinterpret_cast<const uint8_t*>(in_.data()) + pos_, static_cast<std::size_t>(bytes)});
        pos_ += static_cast<std::size_t>(bytes);
        return value;
    }
    uint8_t U8() { return static_cast<uint8_t>(Unsigned(1)); }
    uint32_t U32() { return static_cast<uint32_t>(Unsigned(4)); }
    uint64_t U64() { return Unsigned(8); }
    std::string Text() {
        const uint32_t length = U32();
        // The length is checked before the string is made, so a wrong one cannot cause a large
        // allocation. If the length itself could not be read, it is 0 and Has still fails, because
        // ok_ is already false.
        if (length > kMaxText || !Has(length)) {
            ok_ = false;
            return {};
        }
        std::string text(in_.substr(pos_, length));
        pos_ += length;
        return text;
    }
    // On failure the target is left as it was; ReadFinding relies on the digest's header starting
    // out as zeros.
    void Raw(uint8_t* bytes, std::size_t length) {
        if (!Has(length)) return;
        std::memcpy(bytes, in_.data() + pos_, length);
        pos_ += length;
    }

private:
    bool Has(std::size_t length) {
        // pos_ never passes the end, so the subtraction cannot wrap. Comparing what is left,
        // rather than adding length to pos_, also rules out an overflow.
        if (ok_ && in_.size() - pos_ >= length) return true;
        ok_ = false;
        return false;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

void WriteStamp(ByteWriter& out, const FileStamp& stamp) {
    out.Text(stamp.name);
    out.U64(stamp.device);
    out.U64(stamp.inode);
    out.U64(stamp.size);
    // Times are signed and go through the unsigned type unchanged: -1, just before the epoch, is
    // written as eight 0xFF bytes and ReadStamp gets -1 back.
    out.U64(static_cast<uint64_t>(stamp.modifiedNs));
    out.U64(static_cast<uint64_t>(stamp.changedNs));
}

FileStamp ReadStamp(ByteReader& in) {
    FileStamp stamp;
    stamp.name = in.Text();
    stamp.device = in.U64();
    stamp.inode = in.U64();
    stamp.size = in.U64();
    stamp.modifiedNs = static_cast<int64_t>(in.U64());
    stamp.changedNs = static_cast<int64_t>(in.U64());
    return stamp;
}

// The finding's detail is not written, so a loaded finding has an empty one.
void WriteFinding(ByteWriter& out, const ScanFinding& finding) {
    out.U8(finding.produced ? 1 : 0);
    out.U8(static_cast<uint8_t>(finding.why));
    out.Raw(finding.digest.header, kInesHeaderSize);
    out.U64(finding.digest.length);
    out.U32(finding.digest.crc);
    out.Text(finding.member);
    out.U64(finding.memberSize);
    out.Text(finding.patch);
    out.U8(RefusalCode(finding.patchRefused));
}

// False for a finding that this program would not have made.
bool ReadFinding(ByteReader& in, ScanFinding& finding) {
    const uint8_t produced = in.U8();
    finding.produced = produced == 1;
    finding.why = static_cast<NotTakenReason>(in.U8());
    in.Raw(finding.digest.header, kInesHeaderSize);
    finding.digest.length = in.U64();
    finding.digest.crc = in.U32();
    finding.member = in.Text();
    finding.memberSize = in.U64();
    finding.patch = in.Text();
    const uint8_t refusal = in.U8();
    // Checked before the table is indexed: codes 0 to 11 have an entry.
    if (refusal >= std::size(kRefusalCodes)) return false;
    finding.patchRefused = kRefusalCodes[refusal];
    // Zeros from a read past the end can pass these checks, so the caller must still look at
    // in.ok().
    return produced <= 1 && finding.why <= kLastNotTakenReason && finding.digest.length <= kMaxRomSize + 3;
}

// The records of a cache file's bytes for folder; nothing when they are not a whole, current cache
// of that folder.
std::optional<std::vector<std::pair<ScanKey, ScanFinding>>> ParseCache(std::string_view bytes,
                                                                       const std::string& folder) {
    // The 4 bytes for the checksum are counted here, which keeps the subtraction on the next line
    // from wrapping.
    if (bytes.size() < kMagic.size() + 4 || !bytes.starts_with(kMagic)) return std::nullopt;
    const std::string_view body = bytes.substr(0, bytes.size() - 4);
    ByteReader check(bytes.substr(body.size()));
    if (check.U32() != UpdateCrc32(0, {reinterpret_cast<const uint8_t*>(body.data()), body.size()}))
        return std::nullopt;
    ByteReader in(body.substr(kMagic.size()));
    // The order of these tests matters: each one reads on from where the last stopped, and a
    // different version ends the parse before its texts are interpreted.
    if (in.U32() != kFormatVersion || in.Text() != WriterIdentity() || in.Text() != folder) return std::nullopt;
    // The count only bounds the loop and reserves nothing; a count that is too high runs into the
    // end of the bytes and fails there.
    const uint32_t count = in.U32();
    std::vector<std::pair<ScanKey, ScanFinding>> records;
    for (uint32_t r = 0; r < count && in.ok(); ++r) {
        const uint8_t stamps = in.U8();
        // A key without stamps would leave Load calling front() on an empty vector.
        if (stamps == 0 || stamps > kMaxStamps) return std::nullopt;
        ScanKey key;
        for (uint8_t s = 0; s < stamps; ++s) key.push_back(ReadStamp(in));
        ScanFinding finding;
        if (!ReadFinding(in, finding)) return std::nullopt;
        records.emplace_back(std::move(key), std::move(finding));
    }
    // Bytes left over after the last record refuse the file just as missing ones do.
    if (!in.ok() || !in.AtEnd()) return std::nullopt;
    return records;
}

}  // namespace

std::optional<ScanKey> StampKey(const std::string& folder, const std::string& name) {
    auto stamp = StampFile(folder, name);
    if (!stamp) return std::nullopt;
    return ScanKey{std::move(*stamp)};
}

// The system clock, because Keep compares its values with file times; a steady clock has another
// starting point.
int64_t ScanCache::SystemClock() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

ScanCache::ScanCache(std::string folder, Clock clock) : folder_(std::move(folder)), clock_(std::move(clock)) {}

ScanCache ScanCache::Load(const std::string& path, const std::string& folder, Clock clock) {
    ScanCache cache(folder, std::move(clock));
    // A link is no cache of ours, wherever it points: it is replaced by the next save, never read.
    std::error_code linkError;
    // symlink_status looks at the link itself, so a dangling link is caught too. A missing path is
    // no symlink and goes on to the read.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(PathOf(path), linkError))) {
        cache.unusableFile_ = true;
        return cache;
    }
    const auto bytes = ReadWholeFile(path, kMaxFileSize);
    if (!bytes) {
        std::error_code error;
        // Tells a file that is there but was not read from no file at all. Only the first needs
        // replacing, so a first run that keeps nothing writes nothing.
        cache.unusableFile_ = std::filesystem::exists(std::filesystem::symlink_status(PathOf(path), error));
        return cache;
    }
    auto records = ParseCache(*bytes, folder);
    if (!records) {
        cache.unusableFile_ = true;
        return cache;
    }
    for (auto& [key, finding] : *records) {
        // Copied out first, since the key is moved from in the next statement. If two records
        // share a name, the later one wins.
        std::string name = key.front().name;
        cache.loaded_.insert_or_assign(std::move(name), Record{std::move(key), std::move(finding)});
    }
    return cache;
}

std::optional<ScanFinding> ScanCache::Find(const ScanKey& key) const {
    if (key.empty() || readAllAnew_) return std::nullopt;
    const auto found = loaded_.find(key.front().name);
    // The whole key must match, in number and order of stamps as well, so a file added to or
    // removed from the key is a miss even when the ROM is unchanged.
    if (found == loaded_.end() || found->second.key != key) return std::nullopt;
    return found->second.finding;
}

void ScanCache::Keep(ScanKey key, ScanFinding finding, int64_t stampedAt) {
    if (key.empty() || key.size() > kMaxStamps) return;
    const bool settled = std::all_of(key.begin(), key.end(), [&](const FileStamp& stamp) {
        // With stampedAt at 10 s, times up to 7 s pass and 7.5 s does not. Every stamp of the key
        // must pass, and a time in the future never does.
        return stamp.modifiedNs <= stampedAt - kSettledNs && stamp.changedNs <= stampedAt - kSettledNs;
    });
    if (!settled) return;
    std::string name = key.front().name;
    kept_.insert_or_assign(std::move(name), Record{std::move(key), std::move(finding)});
}

bool ScanCache::KeepAllBut(const std::string& name) {
    // Replaces whatever Keep had gathered.
    kept_ = loaded_;
    return kept_.erase(name) > 0;
}

// Ask only after the scan has handed over its findings: straight after loading, kept_ is empty, so
// a cache with records looks changed and Save would write a file without any.
bool ScanCache::NeedsSaving() const { return unusableFile_ || kept_ != loaded_; }

bool ScanCache::Save(const std::string& path) const {
    ByteWriter out;
    out.Raw(reinterpret_cast<const uint8_t*>(kMagic.data()), kMagic.size());
    out.U32(kFormatVersion);
    out.Text(WriterIdentity());
    out.Text(folder_);
    // In name order, so that one collection always gives the same file.
    std::vector<const Record*> records;
    records.reserve(kept_.size());
    for (const auto& [name, record] : kept_) records.push_back(&record);
    // Names are the map's keys and so unique, which leaves no ties for the sort to settle in
    // varying order.
    std::sort(records.begin(), records.end(),
              [](const Record* a, const Record* b) { return a->key.front().name < b->key.front().name; });
    out.U32(static_cast<uint32_t>(records.size()));
    for (const Record* record : records) {
        out.U8(static_cast<uint8_t>(record->key.size()));
        for (const FileStamp& stamp : record->key) WriteStamp(out, stamp);
        WriteFinding(out, record->finding);
    }
    std::string& bytes = out.Bytes();
    // The checksum is computed before U32 appends it, so it covers exactly the bytes that
    // ParseCache takes as the body.
    out.U32(UpdateCrc32(0, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
    std::error_code error;
    // The error is not looked at: a path without a folder part gives one too, and the result of
    // the write below decides.
    std::filesystem::create_directories(PathOf(path).parent_path(), error);
    return ReplaceFileWith(path, bytes, nullptr, LinkWay::Replace);
}

namespace {

constexpr std::string_view kCacheExtension = ".scan";
constexpr std::size_t kKeptFolderName = 40;

}  // namespace

// For "/games/NES Roms/" the name starts with "NES_Roms-". The hash is taken over folder as given,
// trailing slash included, just as ParseCache compares the folder text exactly.
std::string ScanCacheFile(const std::string& dir, const std::string& folder) {
    std::string_view trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
    const auto slash = trimmed.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
    std::string name;
    // Works on bytes: a two-byte UTF-8 letter becomes two underscores. Folders that come out alike
    // here are told apart by the hash.
    for (const char c : last.substr(0, kKeptFolderName)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        name.push_back(plain ? c : '_');
    }
    // For "/" nothing follows the last slash, so the name would be empty, and IsScanCacheFileName
    // needs at least one character before the dash.
    if (name.empty()) name = "root";
    return WithTrailingSeparator(dir) + name + "-" + HexDigits(Fnv1a64(folder), 16) + std::string(kCacheExtension);
}

bool IsScanCacheFileName(const std::string& name) {
    // NAME-<16 hex digits>.scan
    constexpr std::size_t kTail = 1 + 16 + kCacheExtension.size();
    if (name.size() <= kTail || !name.ends_with(kCacheExtension)) return false;
    const std::string_view hash = std::string_view(name).substr(name.size() - kTail + 1, 16);
    // In "roms-0123456789abcdef.scan", 26 characters with a tail of 22, the dash is at index 4 and
    // the digits start at 5.
    return name[name.size() - kTail] == '-' && std::all_of(hash.begin(), hash.end(), IsLowerHexDigit);
}

}  // namespace tarvelin
