#include "catalogue/SoftPatch.h"

#include <algorithm>
#include <cstring>

#include "common/Bytes.h"
#include "common/Texts.h"

namespace tarvelin {

namespace {

// A patch read by offsets that never pass its end (or the end of the records, for BPS and UPS, whose
// last 12 bytes are their footer).
class PatchCursor {
public:
    // pos must not exceed end, nor end the size of bytes: Has relies on it, as end_ - pos_ would
    // wrap otherwise.
    PatchCursor(std::span<const uint8_t> bytes, std::size_t pos, std::size_t end)
        : bytes_(bytes), pos_(pos), end_(end) {}

    std::size_t pos() const { return pos_; }
    bool AtEnd() const { return pos_ >= end_; }
    bool Has(uint64_t count) const { return count <= end_ - pos_; }

    bool Byte(uint8_t& out) {
        if (AtEnd()) return false;
        out = bytes_[pos_++];
        return true;
    }
    // When fewer than width bytes remain, out and the position stay untouched. Bytes 01 02 03 give
    // 0x010203.
    bool BigEndian(std::size_t width, uint32_t& out) {
        if (!Has(width)) return false;
        out = 0;
        for (std::size_t i = 0; i < width; ++i) out = (out << 8) | bytes_[pos_++];
        return true;
    }
    // Does not check the count: callers ask Has first, because the position moves on regardless of
    // end_.
    std::span<const uint8_t> Take(std::size_t count) {
        auto taken = bytes_.subspan(pos_, count);
        pos_ += count;
        return taken;
    }
    // The variable-length number of BPS and UPS: seven bits a byte, the last byte flagged by its top
    // bit, each longer form starting where the shorter ones end. Values past 2^56 point past the end
    // of any ROM and are refused as such.
    enum class Number { Read, Truncated, TooLarge };
    Number Variable(uint64_t& out) {
        out = 0;
        uint64_t shift = 1;
        for (;;) {
            uint8_t byte = 0;
            if (!Byte(byte)) return Number::Truncated;
            // Byte 0x80 gives 0 and 0xFF gives 127. For 0x00 0x80 the first byte adds 0, shift
            // becomes 128 and is added, and the second byte adds 0: 128, the first value that
            // takes two bytes.
            out += (byte & 0x7f) * shift;
            if (byte & 0x80) return Number::Read;
            // At most nine bytes are read: the ninth has shift 2^56, and if its top bit is clear
            // the number is refused before out can overflow.
            if (shift >= (uint64_t{1} << 56)) return Number::TooLarge;
            shift <<= 7;
            out += shift;
        }
    }

private:
    std::span<const uint8_t> bytes_;
    std::size_t pos_;
    std::size_t end_;
};

bool StartsWith(std::span<const uint8_t> bytes, std::string_view magic) {
    return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

PatchStatus NumberStatus(PatchCursor::Number number) {
    return number == PatchCursor::Number::Truncated ? PatchStatus::Truncated : PatchStatus::RecordPastEnd;
}

PatchResult Refused(PatchStatus status) { return PatchResult{status, {}}; }

PatchResult ApplyIps(std::span<const uint8_t> source, std::span<const uint8_t> patch, uint64_t maxSize) {
    if (!StartsWith(patch, "PATCH")) return Refused(PatchStatus::NotAPatch);
    if (source.size() > maxSize) return Refused(PatchStatus::TooLarge);
    std::vector<uint8_t> image(source.begin(), source.end());
    PatchCursor cursor(patch, 5, patch.size());
    for (;;) {
        if (!cursor.Has(3)) return Refused(PatchStatus::Truncated);
        // The marker is looked for before a record is read, and a patch that ends without it is
        // Truncated even when its records are whole.
        if (StartsWith(patch.subspan(cursor.pos()), "EOF")) {
            cursor.Take(3);
            // The truncation extension: exactly three more bytes give the image's new length.
            uint32_t length = 0;
            // The length can only shorten the image: one equal to or above the current size is
            // passed over, and so are trailing bytes of any other count.
            if (patch.size() - cursor.pos() == 3 && cursor.BigEndian(3, length) && length < image.size())
                image.resize(length);
            return PatchResult{PatchStatus::Applied, std::move(image)};
        }
        uint32_t offset = 0, length = 0, count = 0;
        uint8_t fill = 0;
        if (!cursor.BigEndian(3, offset) || !cursor.BigEndian(2, length)) return Refused(PatchStatus::Truncated);
        const bool run = length == 0;  // a run of one byte value: its count, then the value
        if (run && (!cursor.BigEndian(2, count) || !cursor.Byte(fill))) return Refused(PatchStatus::Truncated);
        const uint64_t end = uint64_t{offset} + (run ? count : length);
        if (end > maxSize) return Refused(PatchStatus::TooLarge);
        if (!run && !cursor.Has(length)) return Refused(PatchStatus::Truncated);
        // Records may write past the image's end: with 4 bytes and a record of 2 at offset 6, the
        // image becomes 8 bytes, and bytes 4 and 5 are zero.
        if (end > image.size()) image.resize(end, 0);
        if (run)
            std::fill_n(image.begin() + offset, count, fill);
        else
            std::ranges::copy(cursor.Take(length), image.begin() + offset);
    }
}

// The footer that BPS and UPS share: the source's, the target's and the patch's own CRC-32.
struct PatchFooter {
    uint32_t sourceCrc = 0, targetCrc = 0, patchCrc = 0;
};

// Applied here means only that the magic and the patch's own CRC hold; the source and target CRCs
// are left to the caller. It also guarantees 12 bytes after the magic, so the callers'
// patch.size() - 12 is never before their start position.
PatchStatus CheckFooter(std::span<const uint8_t> patch, std::string_view magic, PatchFooter& footer) {
    if (!StartsWith(patch, magic)) return PatchStatus::NotAPatch;
    if (patch.size() < magic.size() + 12) return PatchStatus::Truncated;
    const auto tail = patch.last(12);
    footer = {ReadLe32(tail.data()), ReadLe32(tail.data() + 4), ReadLe32(tail.data() + 8)};
    if (UpdateCrc32(0, patch.first(patch.size() - 4)) != footer.patchCrc) return PatchStatus::PatchCrcMismatch;
    return PatchStatus::Applied;
}

// Moves a relative offset of BPS's copy actions: the lowest bit is the sign.
bool MoveRelative(int64_t& offset, uint64_t step) {
    // Step 7 moves back by 3 and step 6 forward by 3. The cap on distance keeps the signed sum
    // from overflowing.
    const uint64_t distance = step >> 1;
    if (distance > (uint64_t{1} << 40)) return false;
    offset += (step & 1) ? -static_cast<int64_t>(distance) : static_cast<int64_t>(distance);
    return offset >= 0;
}

PatchResult ApplyBps(std::span<const uint8_t> source, std::span<const uint8_t> patch, uint64_t maxSize) {
    PatchFooter footer;
    if (auto status = CheckFooter(patch, "BPS1", footer); status != PatchStatus::Applied) return Refused(status);
    PatchCursor cursor(patch, 4, patch.size() - 12);
    uint64_t sourceSize = 0, targetSize = 0, metadataSize = 0;
    for (uint64_t* field : {&sourceSize, &targetSize, &metadataSize})
        if (auto number = cursor.Variable(*field); number != PatchCursor::Number::Read)
            return Refused(NumberStatus(number));
    // The metadata is skipped unread, but its declared length must fit before the footer.
    if (!cursor.Has(metadataSize)) return Refused(PatchStatus::Truncated);
    cursor.Take(metadataSize);
    if (sourceSize != source.size() || UpdateCrc32(0, source) != footer.sourceCrc)
        return Refused(PatchStatus::SourceMismatch);
    // targetSize comes from the patch, so it is held to maxSize before a buffer of that size is
    // allocated.
    if (targetSize > maxSize) return Refused(PatchStatus::TooLarge);

    std::vector<uint8_t> target(targetSize);
    uint64_t output = 0;
    // Each kind of copy keeps its own running offset: a copy starts where the last one of its kind
    // ended, moved by the signed step.
    int64_t sourceRelative = 0, targetRelative = 0;
    while (!cursor.AtEnd()) {
        uint64_t action = 0;
        if (auto number = cursor.Variable(action); number != PatchCursor::Number::Read)
            return Refused(NumberStatus(number));
        // The low two bits pick the action and the rest holds the length less one: 11 is action 3
        // over 3 bytes.
        const uint64_t length = (action >> 2) + 1;
        // output never passes targetSize, so the subtraction cannot wrap, and past this check each
        // action has room to write length bytes at output.
        if (length > targetSize - output) return Refused(PatchStatus::RecordPastEnd);
        switch (action & 3) {
            case 0:  // source read: the source's bytes at the same place
                if (output + length > source.size()) return Refused(PatchStatus::RecordPastEnd);
                std::copy_n(source.begin() + output, length, target.begin() + output);
                break;
            case 1:  // target read: bytes from the patch
                if (!cursor.Has(length)) return Refused(PatchStatus::Truncated);
                std::ranges::copy(cursor.Take(length), target.begin() + output);
                break;
            case 2: {  // source copy: from anywhere in the source
                uint64_t step = 0;
                if (auto number = cursor.Variable(step); number != PatchCursor::Number::Read)
                    return Refused(NumberStatus(number));
                if (!MoveRelative(sourceRelative, step) || uint64_t(sourceRelative) + length > source.size())
                    return Refused(PatchStatus::RecordPastEnd);
                std::copy_n(source.begin() + sourceRelative, length, target.begin() + output);
                sourceRelative += length;
                break;
            }
            default: {  // target copy: from what was written already, byte by byte since the runs may overlap
                uint64_t step = 0;
                if (auto number = cursor.Variable(step); number != PatchCursor::Number::Read)
                    return Refused(NumberStatus(number));
                // Only the start must lie below output, since reading and writing advance
                // together. With output 1, offset 0 and length 4, the first byte is repeated into
                // places 1 to 4.
                if (!MoveRelative(targetRelative, step) || uint64_t(targetRelative) >= output)
                    return Refused(PatchStatus::RecordPastEnd);
                for (uint64_t i = 0; i < length; ++i) target[output + i] = target[targetRelative + i];
                targetRelative += length;
                break;
            }
        }
        output += length;
    }
    // Actions that end short of the declared size count as a target mismatch, like a wrong CRC.
    if (output != targetSize || UpdateCrc32(0, target) != footer.targetCrc) return Refused(PatchStatus::TargetMismatch);
    return PatchResult{PatchStatus::Applied, std::move(target)};
}

// UPS is its own undo: its records are the XOR of source and target over the larger of the two
// sizes, the shorter image read as zeros past its end. So the patch applies to either image, and
// gives the other at its own size.
PatchResult ApplyUps(std::span<const uint8_t> source, std::span<const uint8_t> patch, uint64_t maxSize) {
    PatchFooter footer;
    if (auto status = CheckFooter(patch, "UPS1", footer); status != PatchStatus::Applied) return Refused(status);
    PatchCursor cursor(patch, 4, patch.size() - 12);
    uint64_t sourceSize = 0, targetSize = 0;
    for (uint64_t* field : {&sourceSize, &targetSize})
        if (auto number = cursor.Variable(*field); number != PatchCursor::Number::Read)
            return Refused(NumberStatus(number));
    const uint32_t crc = UpdateCrc32(0, source);
    uint64_t outputSize = targetSize;
    uint32_t outputCrc = footer.targetCrc;
    if (sourceSize != source.size() || crc != footer.sourceCrc) {
        if (targetSize != source.size() || crc != footer.targetCrc) return Refused(PatchStatus::SourceMismatch);
        outputSize = sourceSize;  // the image is the patch's target: the patch undoes itself
        outputCrc = footer.sourceCrc;
    }
    if (outputSize > maxSize) return Refused(PatchStatus::TooLarge);

    const uint64_t span = std::max<uint64_t>(source.size(), outputSize);
    std::vector<uint8_t> target(span, 0);
    std::ranges::copy(source, target.begin());
    uint64_t position = 0;
    while (!cursor.AtEnd()) {
        uint64_t skip = 0;
        if (auto number = cursor.Variable(skip); number != PatchCursor::Number::Read)
            return Refused(NumberStatus(number));
        if (skip > span - std::min(position, span)) return Refused(PatchStatus::RecordPastEnd);
        position += skip;
        // A run of bytes that are xored into the image, ended by a zero, which takes a place too.
        for (;;) {
            uint8_t change = 0;
            if (!cursor.Byte(change)) return Refused(PatchStatus::Truncated);
            if (change == 0) break;
            if (position >= span) return Refused(PatchStatus::RecordPastEnd);
            target[position++] ^= change;
        }
        ++position;
    }
    target.resize(outputSize);
    if (UpdateCrc32(0, target) != outputCrc) return Refused(PatchStatus::TargetMismatch);
    return PatchResult{PatchStatus::Applied, std::move(target)};
}

}  // namespace

std::string_view PatchExtension(PatchFormat format) {
    switch (format) {
        case PatchFormat::Bps: return ".bps";
        case PatchFormat::Ips: return ".ips";
        case PatchFormat::Ups: return ".ups";
    }
    return "";
}

// Only formats listed in kPatchPreference are recognised; their extensions differ, so the list's
// order does not change the answer.
std::optional<PatchFormat> PatchFormatOfName(std::string_view name) {
    for (PatchFormat format : kPatchPreference)
        if (EqualsFolded(ExtensionOf(name), PatchExtension(format))) return format;
    return std::nullopt;
}

uint64_t PatchedImageBound(PatchFormat format, std::span<const uint8_t> head, uint64_t sourceSize) {
    // An IPS starts from a copy of the source and writes at offsets of 24 bits, records of 16.
    uint64_t bound = std::max<uint64_t>(sourceSize, format == PatchFormat::Ips ? 0xFFFFFF + 0xFFFF : 0);
    if (format != PatchFormat::Ips && head.size() > 4) {
        // BPS and UPS declare the source's size and the target's; a UPS gives either.
        PatchCursor cursor(head, 4, head.size());
        for (int field = 0; field < 2; ++field) {
            uint64_t size = 0;
            if (cursor.Variable(size) != PatchCursor::Number::Read) break;
            bound = std::max(bound, size);
        }
    }
    return std::min(bound, kMaxRomSize);
}

PatchResult ApplyPatch(PatchFormat format, std::span<const uint8_t> source, std::span<const uint8_t> patch,
                       uint64_t maxSize) {
    // Refused on size alone, before a byte of the patch is looked at.
    if (patch.size() > kMaxPatchFileSize) return Refused(PatchStatus::PatchFileTooLarge);
    switch (format) {
        case PatchFormat::Bps: return ApplyBps(source, patch, maxSize);
        case PatchFormat::Ips: return ApplyIps(source, patch, maxSize);
        case PatchFormat::Ups: return ApplyUps(source, patch, maxSize);
    }
    return Refused(PatchStatus::NotAPatch);
}

}  // namespace tarvelin
