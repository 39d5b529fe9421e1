// Fuzzes the ROM path scan on a folder that holds one file made from the input, then builds a menu
// ROM from what the scan found. The first input byte chooses the file: the rest of the input as a
// plain ".nes" file, as the first member of a well-formed zip archive (stored, deflated, or of a
// method that libarchive decodes: BZip2, LZMA, Zstandard, XZ) or 7z archive (stored, deflated or
// LZMA2), or as the bytes of a ".zip" or ".7z" file itself. The identity
// the scan gives must be that of the bytes, and the menu ROM must hold exactly the emulator image
// and, for an iNES image, its header and its data filled with zeros to the header's size. For every
// zip file, the one-step inflate and zlib's stream must give the same member.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

#include "FuzzSupport.h"
#include "app/AppState.h"
#include "app/Jobs.h"
#include "catalogue/MemberReads.h"
#include "catalogue/PathScan.h"
#include "catalogue/RomIdentity.h"
#include "catalogue/ZipMember.h"
#include "menurom/MenuRomWriter.h"
#include "settings/IniFile.h"
#include "support/OtherMethodZip.h"
#include "support/RomFixtures.h"

using namespace tarvelin;

namespace {

// The first four keep the numbers that the corpus's seeds were made with.
enum class Shape { Plain, StoredMember, DeflatedMember, RawArchive, SevenZipMember, RawSevenZip, OtherMethodMember };
constexpr int kShapes = 7;

bool IsRaw(Shape shape) { return shape == Shape::RawArchive || shape == Shape::RawSevenZip; }
bool IsSevenZip(Shape shape) { return shape == Shape::SevenZipMember || shape == Shape::RawSevenZip; }

// The bytes the writer puts out for a ROM: its data, zero-filled to a multiple of 4.
std::vector<uint8_t> Filled(std::span<const uint8_t> data) {
    std::vector<uint8_t> out(data.begin(), data.end());
    out.resize(static_cast<std::size_t>(RomImageSize(data.size())), 0);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, std::size_t size) {
    if (size == 0) return 0;
    const Shape shape = static_cast<Shape>(input[0] % kShapes);
    const std::span<const uint8_t> data(input + 1, size - 1);

    const std::string root = fuzz::ScratchDir();
    const std::string romDir = root + "roms/";
    std::error_code error;
    std::filesystem::remove_all(romDir, error);
    std::filesystem::create_directory(romDir, error);
    const std::string name = shape == Shape::Plain ? "game.nes" : IsSevenZip(shape) ? "game.7z" : "game.zip";
    if (shape == Shape::StoredMember || shape == Shape::DeflatedMember) {
        testing::WriteZip(
            romDir + name,
            {{.name = "game.nes", .data = {data.begin(), data.end()}, .deflate = shape == Shape::DeflatedMember}});
    } else if (shape == Shape::OtherMethodMember) {
        static const int kMethods[] = {12, 14, 93, 95};
        const std::vector<uint8_t> zip =
            testing::ZipOfMethod("game.nes", {data.begin(), data.end()}, kMethods[(input[0] / kShapes) % 4]);
        fuzz::WriteFile(romDir + name, zip.data(), zip.size());
    } else if (shape == Shape::SevenZipMember) {
        static const char* const kCompressions[] = {"store", "deflate", "lzma2"};
        testing::WriteSevenZip(romDir + name, {{"game.nes", {data.begin(), data.end()}}},
                               kCompressions[(input[0] / kShapes) % 3], "1");
    } else {
        fuzz::WriteFile(romDir + name, data.data(), data.size());
    }
    if (!IsSevenZip(shape) && shape != Shape::Plain) {
        const std::string path = romDir + name;
        constexpr std::size_t kScanBuffer = std::size_t{1} << 20;
        fuzz::Require(testing::StreamedMember(path, InflateWay::WholeWhenModest, kScanBuffer) ==
                          testing::StreamedMember(path, InflateWay::PieceByPiece, kScanBuffer),
                      "the one-step inflate streams what zlib's stream gives");
        fuzz::Require(testing::HeldMember(path, InflateWay::WholeWhenModest) ==
                          testing::HeldMember(path, InflateWay::PieceByPiece),
                      "the one-step inflate holds what zlib's stream gives");
    }

    AppState state = AppState::ForProgramDir(root);
    state.settings.rompath = romDir;
    ParseMapperList("mappers=0|1|2|3|4|", state.mappers);
    const ScanOutcome scan = RunScan(state, {});
    fuzz::Require(scan.listed && scan.messages.empty(), "the folder is listed");
    fuzz::Require(state.catalogue.count() <= 1, "one file gives at most one entry");

    // The image the entry stands for, the file or the member alike: the filler to a multiple of 4
    // counts in no CRC.
    const std::span<const uint8_t> image = data;
    if (!IsRaw(shape)) {
        fuzz::Require(state.catalogue.count() == 1, "a readable ROM gives its entry");
        const RomEntry& entry = state.catalogue.entries[0];
        fuzz::Require(entry.crc == RomImageCrc(image), "the CRC of the image after its header");
        fuzz::Require(entry.defaults.mapper == InesMapperOf(image), "the mapper of the image's header");
        fuzz::Require(entry.defaults.size == ((data.size() + 3) & ~std::size_t{3}), "the size rounded up");
    }

    // The writer, on what the scan found; an archive the scan refused is handed to it all the same,
    // as when the file was replaced after the scan.
    if (state.catalogue.count() == 0 && IsRaw(shape)) {
        RomEntry entry;
        entry.fileName = name;
        entry.current.title = "game";
        entry.current.size = static_cast<uint32_t>(data.size());
        state.catalogue.entries.push_back(entry);
    }
    const std::vector<uint8_t> emulator = {'K', 'T', 'R', 'X', 1, 2, 3, 4};
    fuzz::WriteFile(state.settings.kestrix, emulator.data(), emulator.size());
    std::filesystem::remove(state.settings.romfile, error);
    const BuildStatus built = RunBuild(state, {}).result.status;
    // The entry handed over for a refused archive has no CRC of its bytes: the writer may find it
    // changed and keep the earlier output, here none.
    if (IsRaw(shape) && built == BuildStatus::RomChanged) {
        fuzz::Require(!std::filesystem::exists(state.settings.romfile), "a stopped build writes nothing");
        return 0;
    }
    fuzz::Require(built == BuildStatus::Written, "the menu ROM is built");
    const std::vector<uint8_t> output = testing::ReadBytes(state.settings.romfile);
    std::vector<uint8_t> expected = emulator;
    // An image without data after its header is no ROM: it is listed, marked, and left out of the build.
    if (!IsRaw(shape) && HasInesMagic(data) && image.size() > kInesHeaderSize) {
        const auto header = MenuRomHeader(state.catalogue.entries[0], 1, MenuLineStyle::Of(state.settings));
        expected.insert(expected.end(), header.begin(), header.end());
        const std::vector<uint8_t> filled = Filled(data);
        expected.insert(expected.end(), filled.begin(), filled.end());
    }
    if (IsRaw(shape)) {
        fuzz::Require(output.size() >= emulator.size() && std::equal(emulator.begin(), emulator.end(), output.begin()),
                      "the menu ROM starts with the emulator image");
    } else {
        fuzz::Require(output == expected, "the menu ROM holds the emulator image and the ROM");
    }
    return 0;
}
