// The three patch formats applied to small images, with patches written out here byte by byte, and
// each way a patch is refused: a refused patch never gives a half-patched image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/SoftPatch.h"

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
void Number(Bytes& out, uint64_t value) {
    for (;;) {
        const uint8_t low = value & 0x7f;
        value >>= 7;
        if (value == 0) {
            out.push_back(0x80 | low);
            return;
        }
        out.push_back(low);
        --value;
    }
}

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
        EXPECT_EQ(result.status, PatchStatus::Applied) << c.what << ": " << Describe(result.status);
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
        EXPECT_EQ(result.status, c.status) << c.what << ": " << Describe(result.status);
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
