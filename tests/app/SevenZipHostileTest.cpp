// Hostile 7z archives: headers that declare millions of files, BCJ2 side streams or PPMd models far
// larger than anything they hold. Each is refused with its reason before libarchive is given it, and
// the scan and the build of a folder of eight copies cost less than 128 MiB.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/AppState.h"
#include "app/Jobs.h"
#include "app/RomFolder.h"
#include "app/ScanReport.h"
#include "catalogue/PathScan.h"
#include "catalogue/SevenZipHeader.h"
#include "catalogue/ZipMember.h"
#include "support/ChildProcess.h"
#include "support/RomFixtures.h"
#include "support/SevenZipBuilder.h"

namespace tarvelin {
// Named, not anonymous: the suites of a folder are compiled together.
namespace seven_zip_hostile_test {

using testing::Bytes;
using testing::InesImage;
using testing::SevenZipBytes;
using testing::SevenZipCoderFixture;
using testing::SevenZipFixture;
using testing::TempDir;
using testing::WriteBytes;
using testing::ZlibCrc;

constexpr uint64_t kMiB = uint64_t{1} << 20;

const std::vector<uint8_t> kCopy = {0x00};
const std::vector<uint8_t> kBcj2 = {0x03, 0x03, 0x01, 0x1B};
const std::vector<uint8_t> kPpmd = {0x03, 0x04, 0x01};

Bytes Le32Bytes(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

// The image stored as it is: the archive that every attack below starts from.
SevenZipFixture StoredRom(const Bytes& image) {
    SevenZipFixture plan;
    plan.packed = image;
    plan.coders = {{kCopy}};
    plan.unpackSizes = {image.size()};
    plan.crc = static_cast<uint32_t>(crc32(0, image.data(), static_cast<uInt>(image.size())));
    return plan;
}

// BCJ2 over four stored streams: the main one holds the ROM, the call and jump streams declare
// sideSize bytes each.
SevenZipFixture Bcj2Rom(const Bytes& image, uint64_t sideSize) {
    SevenZipFixture plan;
    plan.packed = image;
    plan.packed.resize(image.size() + 12, 0);
    plan.packSizes = {image.size(), 4, 4, 4};
    plan.coders = {{kBcj2, {}, 4, 1}, {kCopy}, {kCopy}, {kCopy}};
    plan.bindPairs = {{0, 1}, {1, 2}, {2, 3}};
    plan.packedStreams = {4, 5, 6, 3};
    plan.unpackSizes = {image.size(), image.size(), sideSize, sideSize};
    return plan;
}

SevenZipFixture PpmdRom(const Bytes& image, uint8_t order, uint32_t model) {
    SevenZipFixture plan = StoredRom(image);
    Bytes properties = Le32Bytes(model);
    properties.insert(properties.begin(), order);
    plan.coders = {{kPpmd, properties}};
    return plan;
}

// With an emulator image, for the build.
struct Folder : testing::RomFolder {
    Folder() { WriteBytes(state.settings.kestrix, InesImage(1000, 9)); }
};

TEST(SevenZipHostile, TheArchivesThatTheAttacksStartFromAreTaken) {
    const Bytes image = InesImage(24576 + 16, 4);
    for (const bool encoded : {false, true}) {
        SCOPED_TRACE(encoded ? "an encoded header" : "a plain header");
        Folder f;
        WriteBytes(f.Rom("stored.7z"), SevenZipBytes(StoredRom(image), encoded));
        const ScanResult scan = f.Scan();
        ASSERT_EQ(scan.entries.size(), 1u) << (scan.notTaken.empty() ? "" : NotTakenText(scan.notTaken[0]));
        EXPECT_EQ(scan.entries[0].crc, ZlibCrc(image, 16));
    }
}

TEST(SevenZipHostile, AttacksAreRefusedWithTheirReasonAndCostLittle) {
    const Bytes image = InesImage(24576 + 16, 4);
    const auto withFiles = [&](uint64_t files) {
        SevenZipFixture plan = StoredRom(image);
        plan.files = files;
        return plan;
    };
    struct Case {
        const char* name;
        Bytes archive;
        std::string why;
    };
    const Case cases[] = {
        {"5,000,000 files in a packed header", SevenZipBytes(withFiles(5'000'000), true),
         "declares 5000000 files, more than the 65536 that an archive may hold"},
        {"100,000,000 files", SevenZipBytes(withFiles(100'000'000)),
         "declares 100000000 files, more than the 65536 that an archive may hold"},
        {"65,537 files", SevenZipBytes(withFiles(65537)),
         "declares 65537 files, more than the 65536 that an archive may hold"},
        {"BCJ2 side streams of 512 MiB each", SevenZipBytes(Bcj2Rom(image, 512 * kMiB)),
         "needs 1027 MiB to decode, more than the 128 MiB that an archive may take"},
        {"a PPMd model of 1 GiB, order 32", SevenZipBytes(PpmdRom(image, 32, 1u << 30), true),
         "needs 1027 MiB to decode, more than the 128 MiB that an archive may take"},
        {"a PPMd model of 129 MiB", SevenZipBytes(PpmdRom(image, 6, 129u << 20)),
         "needs 132 MiB to decode, more than the 128 MiB that an archive may take"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        for (int copy = 0; copy < 8; ++copy) WriteBytes(f.Rom("hostile" + std::to_string(copy) + ".7z"), c.archive);
        const ScanResult scan = f.Scan();
        EXPECT_TRUE(scan.entries.empty());
        ASSERT_EQ(scan.notTaken.size(), 8u);
        EXPECT_EQ(NotTakenText(scan.notTaken[0]), c.why);
        // The scan reads the eight at once; the build meets them as when they changed after the scan.
        const long scanned = testing::ExtraPeakMemory([&] { (void)f.Scan(); });
        EXPECT_GE(scanned, 0) << "the scan died";
        EXPECT_LT(scanned, 128 * static_cast<long>(kMiB));
        for (int copy = 0; copy < 8; ++copy) {
            RomEntry entry;
            entry.fileName = "hostile" + std::to_string(copy) + ".7z";
            entry.current.title = "Hostile";
            entry.current.size = static_cast<uint32_t>(image.size());
            f.state.catalogue.entries.push_back(entry);
        }
        const long built = testing::ExtraPeakMemory([&] { (void)RunBuild(f.state, {}); });
        EXPECT_GE(built, 0) << "the build died";
        EXPECT_LT(built, 128 * static_cast<long>(kMiB));
    }
}

// Models and side streams within the bounds are no attack: they are judged, not refused.
TEST(SevenZipHostile, ModestModelsAndSideStreamsAreJudgedReadable) {
    const Bytes image = InesImage(4096 + 16, 2);
    struct Case {
        const char* name;
        Bytes archive;
    };
    const Case cases[] = {
        {"a PPMd model of 64 MiB", SevenZipBytes(PpmdRom(image, 6, 64u << 20))},
        {"BCJ2 side streams of 1 MiB", SevenZipBytes(Bcj2Rom(image, kMiB))},
        // A solid block of a whole set with the largest dictionary: only its first member is decoded.
        {"an LZMA2 block of 300 MiB with a 4 GiB dictionary", SevenZipBytes([&] {
             SevenZipFixture plan = StoredRom(image);
             plan.coders = {{{0x21}, {40}}};
             plan.unpackSizes = {300 * kMiB};
             return plan;
         }())},
        {"65,536 files", SevenZipBytes([&] {
             SevenZipFixture plan = StoredRom(image);
             plan.files = 65536;
             return plan;
         }())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeBudget budget;
        const Bytes& bytes = c.archive;
        const SevenZipLayout layout = InspectSevenZip(ReadAtBytes(bytes), bytes.size(), budget);
        EXPECT_EQ(layout.verdict, SevenZipVerdict::Readable);
        EXPECT_LE(layout.memory, kMaxDecodeNeed);
    }
}

TEST(SevenZipHostile, TheBudgetRefusesWhatNoReaderMayTakeAndGivesBackWhatWasTaken) {
    DecodeBudget budget(100 * kMiB);
    EXPECT_FALSE(budget.Take(101 * kMiB));
    EXPECT_FALSE(budget.Take(kMaxDecodeNeed + 1));
    {
        auto first = budget.Take(60 * kMiB);
        ASSERT_TRUE(first);
        auto second = budget.Take(40 * kMiB);
        ASSERT_TRUE(second);
    }
    // Both given back: the whole of it can be had again.
    EXPECT_TRUE(budget.Take(100 * kMiB));
}

}  // namespace seven_zip_hostile_test
}  // namespace tarvelin
