// Archives as real tools make them (tests/support/archives, made by make-fixtures.sh there with Python's
// zipfile, 7-Zip, bsdtar, Info-ZIP's zip and zstd): each is taken with the bytes of the plain file it
// holds, or named with the reason it is not, and never given a CRC that its member does not have.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string_view>

#include "app/AppState.h"
#include "app/Jobs.h"
#include "app/RomFolder.h"
#include "app/ScanReport.h"
#include "catalogue/PathScan.h"
#include "catalogue/ZipMember.h"
#include "menurom/MenuRomReader.h"
#include "support/OtherMethodZip.h"
#include "support/RomFixtures.h"

namespace tarvelin {
// Named, not anonymous: the suites of a folder are compiled together.
namespace archive_kinds_test {

using testing::Bytes;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using testing::ZlibCrc;

const std::string kFixtures = std::string(TARVELIN_SOURCE_DIR) + "/tests/support/archives/";

struct Kind {
    const char* file;
    // Taken when why is empty; otherwise the text that the report gives.
    const char* why;
    // The plain file that the archive holds.
    const char* plain = "game.nes";
};

const Kind kKinds[] = {
    {"python-stored.zip", ""},
    {"python-deflated.zip", ""},
    {"python-bzip2.zip", ""},
    {"python-lzma.zip", ""},
    {"7z-BZip2.zip", ""},
    {"7z-LZMA.zip", ""},
    {"7z-PPMd.zip", ""},
    {"7z-XZ.zip", ""},
    {"zstd.zip", ""},
    {"bsdtar-stored.zip", ""},
    {"bsdtar-deflated.zip", ""},
    {"infozip-folder.zip", ""},
    {"7z-Deflate64.zip", "compression method 9 is not supported"},
    {"7z-zipcrypto.zip", "encrypted"},
    {"7z-aes.zip", "encrypted"},
    {"7z-Copy.7z", ""},
    {"7z-LZMA.7z", ""},
    {"7z-LZMA2.7z", ""},
    {"7z-PPMd.7z", ""},
    {"7z-BZip2.7z", ""},
    {"7z-Deflate.7z", ""},
    {"7z-BCJ2.7z", ""},
    {"7z-folder.7z", ""},
    {"bsdtar.7z", ""},
    {"7z-Deflate64.7z", "compression method Deflate64 is not supported"},
    {"7z-ARM64.7z", "compression method ARM64 is not supported"},
    {"7z-encrypted-header.7z", "encrypted"},
    {"7z-encrypted-member.7z", "encrypted"},
    // Lengths that are no multiple of 4: the plain file and each archive of it share one CRC.
    {"odd-8209.nes", "", "odd-8209.nes"},
    {"odd-8209-python-deflated.zip", "", "odd-8209.nes"},
    {"odd-8209-7z-LZMA.zip", "", "odd-8209.nes"},
    {"odd-8209-7z-Copy.7z", "", "odd-8209.nes"},
    {"odd-8209-7z-LZMA2.7z", "", "odd-8209.nes"},
    {"odd-8209-bsdtar.7z", "", "odd-8209.nes"},
    {"odd-8210.nes", "", "odd-8210.nes"},
    {"odd-8210-python-deflated.zip", "", "odd-8210.nes"},
    {"odd-8210-7z-LZMA.zip", "", "odd-8210.nes"},
    {"odd-8210-7z-Copy.7z", "", "odd-8210.nes"},
    {"odd-8210-7z-LZMA2.7z", "", "odd-8210.nes"},
    {"odd-8210-bsdtar.7z", "", "odd-8210.nes"},
    {"odd-8211.nes", "", "odd-8211.nes"},
    {"odd-8211-python-deflated.zip", "", "odd-8211.nes"},
    {"odd-8211-7z-LZMA.zip", "", "odd-8211.nes"},
    {"odd-8211-7z-Copy.7z", "", "odd-8211.nes"},
    {"odd-8211-7z-LZMA2.7z", "", "odd-8211.nes"},
    {"odd-8211-bsdtar.7z", "", "odd-8211.nes"},
};

bool IsPlainFile(const Kind& kind) { return std::string_view(kind.file).ends_with(".nes"); }

using Folder = testing::RomFolder;

TEST(ArchiveKinds, EachIsTakenWithThePlainFilesBytesOrNamedWithItsReason) {
    ASSERT_EQ(ReadBytes(kFixtures + "game.nes").size(), 8208u);
    Folder f;
    for (const Kind& kind : kKinds) std::filesystem::copy_file(kFixtures + kind.file, f.Rom(kind.file));
    const ScanResult scan = f.Scan();
    std::map<std::string, RomEntry> taken;
    for (const RomEntry& entry : scan.entries) taken[entry.fileName] = entry;
    std::map<std::string, std::string> reasons;
    for (const NotTakenFile& file : scan.notTaken) reasons[file.name] = NotTakenText(file);

    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.file);
        if (*kind.why != '\0') {
            EXPECT_EQ(taken.count(kind.file), 0u);
            EXPECT_EQ(reasons[kind.file], kind.why);
            continue;
        }
        ASSERT_EQ(taken.count(kind.file), 1u) << reasons[kind.file];
        const Bytes plain = ReadBytes(kFixtures + kind.plain);
        EXPECT_EQ(taken[kind.file].crc, ZlibCrc(plain, 16));
        EXPECT_EQ(taken[kind.file].defaults.size, testing::RoundUp4(plain.size()));
        if (IsPlainFile(kind)) continue;
        // The build reads the member whole: byte for byte the plain file, then the filler.
        ZipMember member;
        ASSERT_EQ(ReadFirstZipMember(f.Rom(kind.file), true, member), ZipMemberStatus::Read);
        EXPECT_TRUE(member.complete);
        ASSERT_EQ(member.size, plain.size());
        Bytes filled = plain;
        filled.resize(testing::RoundUp4(plain.size()), 0);
        EXPECT_EQ(member.bytes, filled);
    }
    EXPECT_EQ(scan.notTaken.size(), reasons.size());
}

// Members of each method that libarchive decodes, of sizes around the iNES header, the filler and the
// one-step read: each gives its image's own CRC, as the plain file does, and a size zero-filled to a
// multiple of 4.
TEST(ArchiveKinds, ZipMembersOfOtherMethodsGiveTheirImages) {
    for (const int method : {12, 14, 93, 95}) {
        for (const std::size_t length : {std::size_t{17}, std::size_t{40977}, (std::size_t{1} << 20) + 3}) {
            SCOPED_TRACE(::testing::Message() << "method " << method << ", " << length << " bytes");
            Folder f;
            const Bytes image = testing::InesImage(length, 6);
            WriteBytes(f.Rom("game.zip"), testing::ZipOfMethod("game.nes", image, method));
            const ScanResult scan = f.Scan();
            ASSERT_EQ(scan.entries.size(), 1u) << (scan.notTaken.empty() ? "" : NotTakenText(scan.notTaken[0]));
            EXPECT_EQ(scan.entries[0].crc, ZlibCrc(image, 16));
            EXPECT_EQ(scan.entries[0].defaults.size, testing::RoundUp4(image.size()));
        }
    }
}

// One byte changed in a member's data: the reading finds the CRC wrong, whichever library decodes it,
// or cannot decode the data at all; either way there is no entry.
TEST(ArchiveKinds, ADamagedMemberIsNamedAndNeverTaken) {
    const Bytes plain = ReadBytes(kFixtures + "game.nes");
    struct Case {
        const char* file;
        std::size_t at;  // the byte changed, inside the member's data
        const char* why;
    };
    const Case cases[] = {
        {"python-stored.zip", 30 + 8 + 4000, "damaged: CRC mismatch"},
        {"bsdtar-stored.zip", 30 + 8 + 4000, "damaged: CRC mismatch"},
        {"7z-Copy.7z", 32 + 4000, "damaged: CRC mismatch"},
        {"python-deflated.zip", 30 + 8 + 2000, "damaged archive"},
        {"python-bzip2.zip", 30 + 8 + 2000, "damaged archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Folder f;
        Bytes bytes = ReadBytes(kFixtures + c.file);
        bytes[c.at] ^= 0x20;
        WriteBytes(f.Rom(c.file), bytes);
        const ScanResult scan = f.Scan();
        EXPECT_TRUE(scan.entries.empty());
        ASSERT_EQ(scan.notTaken.size(), 1u);
        const std::string why = NotTakenText(scan.notTaken[0]);
        // A changed byte in compressed data may break the stream, or only the CRC.
        if (std::string(c.why) == "damaged archive") {
            EXPECT_TRUE(why == "damaged archive" || why == "damaged: CRC mismatch") << why;
        } else {
            EXPECT_EQ(why, c.why);
        }
    }
}

// The build takes what the scan took, from the same archives, and its menu ROM reads back with each
// ROM whole: the plain file's bytes and the zeros that fill it to a multiple of 4.
TEST(ArchiveKinds, TheBuildWritesEveryTakenArchiveWhole) {
    Folder f;
    std::map<std::string, Bytes> filledOfTitle;
    for (const Kind& kind : kKinds) {
        std::filesystem::copy_file(kFixtures + kind.file, f.Rom(kind.file));
        Bytes filled = ReadBytes(kFixtures + kind.plain);
        filled.resize(testing::RoundUp4(filled.size()), 0);
        const std::string_view file(kind.file);
        filledOfTitle[std::string(file.substr(0, file.rfind('.')))] = filled;
    }
    WriteBytes(f.state.settings.kestrix, testing::InesImage(2000, 3));
    ASSERT_TRUE(RunScan(f.state, {}).listed);
    const int taken = f.state.catalogue.count();
    EXPECT_EQ(RunBuild(f.state, {}).result.status, BuildStatus::Written);
    const MenuRomContents read = ReadMenuRom(f.state.settings.romfile, {.emulatorImageLength = 2000});
    EXPECT_EQ(read.fault.kind, MenuRomFault::None);
    ASSERT_EQ(static_cast<int>(read.entries.size()), taken);
    for (const MenuRomEntry& entry : read.entries)
        EXPECT_EQ(entry.paddedCrc, ZlibCrc(filledOfTitle[entry.title], 16)) << entry.title;
}

}  // namespace archive_kinds_test
}  // namespace tarvelin
