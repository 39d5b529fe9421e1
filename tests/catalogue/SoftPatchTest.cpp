// The three patch formats applied to small images, with patches written out here byte by byte, and
// each way a patch is refused: a refused patch never gives a half-patched image.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/SoftPatch.h"
#include "support/PatchNumbers.h"

namespace tarvelin::softpatch_test {
namespace {

using namespace tarvelin;
using Bytes = std::vector<uint8_t>;

Bytes Of(std::string_view text) { return Bytes(text.begin(), text.end()); }

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

void BigEndian(Bytes& out, uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
}

void LittleEndian32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// The variable-length numbers of BPS and UPS.
void Number(Bytes& out, uint64_t value) { testing::AppendPatchNumber(out, value); }

uint32_t Crc(const Bytes& bytes) { return UpdateCrc32(0, bytes); }

// Ends a BPS or UPS patch: the source's and target's CRC, then the patch's own.
Bytes WithFooter(Bytes patch, const Bytes& source, const Bytes& target) {
    LittleEndian32(patch, Crc(source));
    LittleEndian32(patch, Crc(target));
    LittleEndian32(patch, Crc(patch));
    return patch;
}

const Bytes kSource =
    Of("NES\x1a"
       "ABCDEFGHIJKLMNOP");

// IPS: a record, a run, and a record past the source's end that grows the image.
Bytes IpsPatch() {
    Bytes patch = Of("PATCH");
    BigEndian(patch, 4, 3), BigEndian(patch, 2, 2), Append(patch, Of("ab"));
    BigEndian(patch, 8, 3), BigEndian(patch, 0, 2), BigEndian(patch, 3, 2), patch.push_back('*');
    BigEndian(patch, 22, 3), BigEndian(patch, 2, 2), Append(patch, Of("yz"));
    Append(patch, Of("EOF"));
    return patch;
}
const Bytes kIpsTarget = [] {
    Bytes target =
        Of("NES\x1a"
           "abCD***HIJKLMNOP");
    Append(target, {0, 0, 'y', 'z'});
    return target;
}();

// BPS: each of the four actions once.
const Bytes kBpsTarget =
    Of("NES\x1a"
       "xyz"
       "KLM"
       "NES\x1a");
Bytes BpsPatch(const Bytes& source = kSource, const Bytes& target = kBpsTarget) {
    Bytes patch = Of("BPS1");
    Number(patch, source.size()), Number(patch, target.size()), Number(patch, 0);
    Number(patch, (4 - 1) << 2 | 0);                            // source read: "NES\x1a"
    Number(patch, (3 - 1) << 2 | 1), Append(patch, Of("xyz"));  // target read
    Number(patch, (3 - 1) << 2 | 2), Number(patch, 14 << 1);    // source copy from 14: "KLM"
    Number(patch, (4 - 1) << 2 | 3), Number(patch, 0);          // target copy from 0: "NES\x1a"
    return WithFooter(patch, source, target);
}

// UPS: two runs of changed bytes, and a target longer than the source.
const Bytes kUpsTarget =
    Of("NES\x1a"
       "AbCDEFGHIJKLMNOPQR");
Bytes UpsPatch() {
    Bytes patch = Of("UPS1");
    Number(patch, kSource.size()), Number(patch, kUpsTarget.size());
    Number(patch, 5), patch.push_back('B' ^ 'b'), patch.push_back(0);
    Number(patch, 13), patch.push_back('Q'), patch.push_back('R'), patch.push_back(0);
    return WithFooter(patch, kSource, kUpsTarget);
}

// A UPS patch as UPS tools write one: the runs of bytes in which source and target differ over the
// larger of their sizes, the shorter read as zeros past its end.
Bytes UpsPatchOf(const Bytes& source, const Bytes& target) {
    Bytes patch = Of("UPS1");
    Number(patch, source.size()), Number(patch, target.size());
    const std::size_t span = std::max(source.size(), target.size());
    const auto change = [&](std::size_t i) {
        return uint8_t((i < source.size() ? source[i] : 0) ^ (i < target.size() ? target[i] : 0));
    };
    std::size_t next = 0;  // the place after the last run's closing zero
    for (std::size_t i = 0; i < span; ++i) {
        if (change(i) == 0) continue;
        Number(patch, i - next);
        for (; i < span && change(i) != 0; ++i) patch.push_back(change(i));
        patch.push_back(0);
        next = i + 1;
    }
    return WithFooter(patch, source, target);
}

// A ROM image of length bytes that differs from the others of its seed almost everywhere.
Bytes Image(std::size_t length, uint8_t seed) {
    Bytes image = Of("NES\x1a");
    for (std::size_t i = image.size(); i < length; ++i) image.push_back(uint8_t(i * 7 + seed) | 1);
    return image;
}

// The patch that grows a ROM gives the smaller one back, and one that shrinks it runs its records
// over the source's bytes past the target's end; each way, and undone, gives the other image whole.
TEST(SoftPatch, UpsGrowsShrinksAndUndoesItself) {
    struct Case {
        const char* what;
        Bytes from, to;
    };
    const Case cases[] = {
        {"grows", Image(40, 1), Image(4000, 2)},
        {"shrinks", Image(4000, 3), Image(40, 4)},
        {"shrinks by a byte", Image(41, 5), Image(40, 6)},
        {"the same size", Image(300, 7), Image(300, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes patch = UpsPatchOf(c.from, c.to);
        const PatchResult forward = ApplyPatch(PatchFormat::Ups, c.from, patch);
        EXPECT_EQ(forward.status, PatchStatus::Applied) << static_cast<int>(forward.status);
        EXPECT_EQ(forward.image, c.to);
        const PatchResult undone = ApplyPatch(PatchFormat::Ups, c.to, patch);
        EXPECT_EQ(undone.status, PatchStatus::Applied) << static_cast<int>(undone.status);
        EXPECT_EQ(undone.image, c.from);
        // Neither image, but one of the same size: made for another ROM.
        Bytes other = c.from;
        other[20] ^= 0x40;
        EXPECT_EQ(ApplyPatch(PatchFormat::Ups, other, patch).status, PatchStatus::SourceMismatch);
        // The result's size is bounded whichever way the patch goes.
        EXPECT_EQ(ApplyPatch(PatchFormat::Ups, c.from, patch, c.to.size() - 1).status, PatchStatus::TooLarge);
        EXPECT_EQ(ApplyPatch(PatchFormat::Ups, c.to, patch, c.from.size() - 1).status, PatchStatus::TooLarge);
    }
}

// A run may reach the larger size and close there, but no byte of it goes past.
TEST(SoftPatch, UpsRecordsEndAtTheLargerSize) {
    const Bytes source = Image(40, 1), target = Image(36, 2);
    Bytes last = UpsPatchOf(source, target);
    EXPECT_EQ(ApplyPatch(PatchFormat::Ups, source, last).image, target);
    Bytes past = Of("UPS1");
    Number(past, source.size()), Number(past, target.size());
    Number(past, 39), past.push_back(1), past.push_back(1), past.push_back(0);  // bytes 39 and 40
    past = WithFooter(past, source, target);
    EXPECT_EQ(ApplyPatch(PatchFormat::Ups, source, past).status, PatchStatus::RecordPastEnd);
    Bytes farSkip = Of("UPS1");
    Number(farSkip, source.size()), Number(farSkip, target.size());
    Number(farSkip, 41), farSkip.push_back(0);
    farSkip = WithFooter(farSkip, source, target);
    EXPECT_EQ(ApplyPatch(PatchFormat::Ups, source, farSkip).status, PatchStatus::RecordPastEnd);
}

TEST(SoftPatch, EachFormatGivesItsTarget) {
    Bytes truncating = Of("PATCH");
    BigEndian(truncating, 0, 3), BigEndian(truncating, 1, 2), truncating.push_back('n');
    Append(truncating, Of("EOF")), BigEndian(truncating, 6, 3);
    struct Case {
        const char* what;
        PatchFormat format;
        Bytes patch;
        Bytes target;
    };
    const Case cases[] = {
        {"ips records, a run and growth", PatchFormat::Ips, IpsPatch(), kIpsTarget},
        {"ips truncation", PatchFormat::Ips, truncating,
         Of("nES\x1a"
            "AB")},
        {"bps, all four actions", PatchFormat::Bps, BpsPatch(), kBpsTarget},
        {"ups, growing", PatchFormat::Ups, UpsPatch(), kUpsTarget},
    };
    for (const Case& c : cases) {
        const PatchResult result = ApplyPatch(c.format, kSource, c.patch);
        EXPECT_EQ(result.status, PatchStatus::Applied) << c.what << ": " << static_cast<int>(result.status);
        EXPECT_EQ(result.image, c.target) << c.what;
    }
}

TEST(SoftPatch, APatchThatDoesNotApplyGivesNoImage) {
    Bytes cutIps = IpsPatch();
    cutIps.resize(cutIps.size() - 6);  // inside the last record's data
    Bytes noEof = IpsPatch();
    noEof.resize(noEof.size() - 3);
    Bytes damagedBps = BpsPatch();
    damagedBps[10] ^= 1;
    Bytes pastSource = Of("BPS1");
    Number(pastSource, kSource.size()), Number(pastSource, 40), Number(pastSource, 0);
    Number(pastSource, (40 - 1) << 2 | 0);  // a source read of 40 bytes from a source of 20
    pastSource = WithFooter(pastSource, kSource, Bytes(40, 0));
    Bytes wrongTarget = UpsPatch();
    wrongTarget[wrongTarget.size() - 8] ^= 1;  // the target CRC, with the patch's own CRC made anew
    wrongTarget.resize(wrongTarget.size() - 4);
    LittleEndian32(wrongTarget, Crc(wrongTarget));
    Bytes cutUps = Of("UPS1");
    Number(cutUps, kSource.size()), Number(cutUps, kSource.size()), Number(cutUps, 2), cutUps.push_back(1);
    cutUps = WithFooter(cutUps, kSource, kSource);  // the run has no closing zero before the footer
    Bytes farIps = Of("PATCH");
    BigEndian(farIps, 0xfffff0, 3), BigEndian(farIps, 0, 2), BigEndian(farIps, 0xffff, 2), farIps.push_back(1);
    Append(farIps, Of("EOF"));

    struct Case {
        const char* what;
        PatchFormat format;
        Bytes patch;
        Bytes source;
        uint64_t maxSize;
        PatchStatus status;
    };
    const Case cases[] = {
        {"not a patch", PatchFormat::Ips, Of("PATCX"), kSource, kMaxRomSize, PatchStatus::NotAPatch},
        {"ips record cut", PatchFormat::Ips, cutIps, kSource, kMaxRomSize, PatchStatus::Truncated},
        {"ips without EOF", PatchFormat::Ips, noEof, kSource, kMaxRomSize, PatchStatus::Truncated},
        {"ips past the bound", PatchFormat::Ips, farIps, kSource, 1 << 20, PatchStatus::TooLarge},
        {"bps too short", PatchFormat::Bps, Of("BPS1\x80"), kSource, kMaxRomSize, PatchStatus::Truncated},
        {"bps damaged", PatchFormat::Bps, damagedBps, kSource, kMaxRomSize, PatchStatus::PatchCrcMismatch},
        {"bps for another ROM", PatchFormat::Bps, BpsPatch(),
         Of("NES\x1a"
            "other"),
         kMaxRomSize, PatchStatus::SourceMismatch},
        {"bps read past the source", PatchFormat::Bps, pastSource, kSource, kMaxRomSize, PatchStatus::RecordPastEnd},
        {"bps target over the bound", PatchFormat::Bps, BpsPatch(), kSource, 8, PatchStatus::TooLarge},
        {"ups wrong target", PatchFormat::Ups, wrongTarget, kSource, kMaxRomSize, PatchStatus::TargetMismatch},
        {"ups run cut", PatchFormat::Ups, cutUps, kSource, kMaxRomSize, PatchStatus::Truncated},
    };
    for (const Case& c : cases) {
        const PatchResult result = ApplyPatch(c.format, c.source, c.patch, c.maxSize);
        EXPECT_EQ(result.status, c.status) << c.what << ": " << static_cast<int>(result.status);
        EXPECT_TRUE(result.image.empty()) << c.what;
    }
}

TEST(SoftPatch, ExtensionsInTheirOrderOfPreference) {
    EXPECT_EQ(PatchFormatOfName("Quest (J).IPS"), PatchFormat::Ips);
    EXPECT_EQ(PatchFormatOfName("Quest (J).bps"), PatchFormat::Bps);
    EXPECT_EQ(PatchFormatOfName("Quest (J).ups"), PatchFormat::Ups);
    EXPECT_EQ(PatchFormatOfName("Quest (J).nes"), std::nullopt);
    EXPECT_EQ(kPatchPreference[0], PatchFormat::Bps);
    EXPECT_EQ(kPatchPreference[1], PatchFormat::Ips);
}

}  // namespace
}  // namespace tarvelin::softpatch_test
