// Micro-benchmarks of the per-ROM steps of the scan and the build: the image CRC, inflating a zipped
// ROM, and forming a header; reading a whole menu ROM back; and the two plans over a full catalogue:
// which ROMs go into which file of a split build, and which version of each game is kept.
#include <benchmark/benchmark.h>
#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "catalogue/GameVersions.h"
#include "catalogue/RomCatalogue.h"
#include "catalogue/RomIdentity.h"
#include "catalogue/ZipMember.h"
#include "menurom/MenuRomReader.h"
#include "menurom/MenuRomWriter.h"
#include "menurom/SplitPlan.h"
#include "settings/Settings.h"

namespace {

// The seed is fixed, so equal lengths give equal bytes and runs can be compared. Each 256-byte
// block is, by the toss of one draw, either noise or a single repeated value, which leaves deflate
// something to shrink without making the input trivial. The last block is cut at length.
std::vector<uint8_t> RomLikeBytes(std::size_t length) {
    std::vector<uint8_t> bytes(length);
    std::mt19937 random(5);
    for (std::size_t at = 0; at < length; at += 256) {
        const bool noise = random() % 2;
        const uint8_t fill = static_cast<uint8_t>(random());
        for (std::size_t i = at; i < std::min(length, at + 256); ++i)
            bytes[i] = noise ? static_cast<uint8_t>(random()) : fill;
    }
    return bytes;
}

// The image is made before the loop, since only the loop's body is timed.
void BM_RomImageCrc(benchmark::State& state) {
    const auto image = RomLikeBytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(tarvelin::RomImageCrc(image));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RomImageCrc)->Arg(256 << 10)->Arg(1 << 20);

// The archive is written once, untimed, and each iteration reads it again by its path, so the
// figure takes in file access as well as inflating. The process id in the name keeps two
// concurrent runs from sharing a file.
void BM_ReadFirstZipMember(benchmark::State& state) {
    const auto image = RomLikeBytes(static_cast<std::size_t>(state.range(0)));
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tarvelin-micro-" + std::to_string(::getpid()) + ".zip")).string();
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    zipOpenNewFileInZip(zip, "game.nes", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION);
    zipWriteInFileInZip(zip, image.data(), static_cast<unsigned>(image.size()));
    zipCloseFileInZip(zip);
    // Closing writes the zip's central directory, so it has to come before the first read.
    zipClose(zip, nullptr);
    tarvelin::ZipMember member;
    for (auto _ : state) {
        tarvelin::ReadFirstZipMember(path, true, member);
        benchmark::DoNotOptimize(member.bytes.data());
    }
    std::remove(path.c_str());
    // Counts the inflated bytes, not the smaller archive's, so the rate compares with that of the
    // CRC benchmark at the same size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReadFirstZipMember)->Arg(256 << 10)->Arg(1 << 20);

// The line style is derived from the settings inside the loop, so its cost is part of the figure.
void BM_MenuRomHeader(benchmark::State& state) {
    tarvelin::Settings settings;
    settings.number = settings.showsmall = 1;
    tarvelin::RomEntry entry;
    entry.current.title = "Legend of the Long Menu Title";
    // 256 KiB and the 16 bytes of an iNES header: 262144 + 16.
    entry.current.size = 262160;
    for (auto _ : state)
        benchmark::DoNotOptimize(tarvelin::MenuRomHeader(entry, 1234, tarvelin::MenuLineStyle::Of(settings)));
}
BENCHMARK(BM_MenuRomHeader);

// A 32 MiB menu ROM of 127 ROMs of 256 KiB, read behind its image (0) and by search (1); and a
// hostile file of as much, every word of it the iNES magic, searched (2).
void BM_ReadMenuRom(benchmark::State& state) {
    // kRom comes to 262144. The image and 127 ROMs with their 48-byte headers take 200000 + 127 *
    // 262192 = 33498384 bytes, which fits in 32 MiB (33554432); a 128th ROM would not.
    constexpr std::size_t kImage = 200000, kRom = 262160 - 16, kRoms = 127;
    std::vector<uint8_t> file;
    if (state.range(0) == 2) {
        for (std::size_t i = 0; i < (std::size_t{32} << 20) / 4; ++i) file.insert(file.end(), {'N', 'E', 'S', 0x1A});
    } else {
        // The filler holds no 'N', so a search meets no iNES magic before the first ROM.
        file.assign(kImage, 0x7F);
        for (std::size_t rom = 0; rom < kRoms; ++rom) {
            std::vector<uint8_t> header(48, 0);
            header[0] = 'R';
            const uint32_t size = kRom;
            // The size goes in at offset 32, low byte first: 262144 is 0x40000, stored as 00 00 04
            // 00.
            for (int i = 0; i < 4; ++i) header[32 + i] = static_cast<uint8_t>(size >> (8 * i));
            file.insert(file.end(), header.begin(), header.end());
            auto image = RomLikeBytes(kRom);
            image[0] = 'N', image[1] = 'E', image[2] = 'S', image[3] = 0x1A;
            file.insert(file.end(), image.begin(), image.end());
        }
        // Pads the last 56048 bytes with zeros, so that all three cases read files of the same
        // length and their rates compare.
        file.resize(std::size_t{32} << 20, 0);
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tarvelin-micro-" + std::to_string(::getpid()) + ".gba")).string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    tarvelin::MenuRomReadOptions options;
    // Only case 0 is told where the image ends; cases 1 and 2 keep the default, which makes the
    // reader search.
    if (state.range(0) == 0) options.emulatorImageLength = kImage;
    for (auto _ : state) benchmark::DoNotOptimize(tarvelin::ReadMenuRom(path, options).entries.size());
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_ReadMenuRom)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
// 4096 ROMs of 128 KiB to 512 KiB, four versions of each of 1024 games in mixed regions and dumps.
tarvelin::RomCatalogue FullCatalogue() {
    static const char* const kTags[] = {" (U) [!]", " (E) (PRG1)", " (J) [b1]", " (JU) (V1.1) [a1]"};
    tarvelin::RomCatalogue catalogue;
    for (int k = 0; k < tarvelin::kMaxRoms; ++k) {
        tarvelin::RomEntry entry;
        // Four neighbours share a game number and differ in tag and size: k = 6 gives "Game Number
        // 1 (J) [b1]" of 3 * 128 = 384 KiB.
        entry.fullName = "Game Number " + std::to_string(k / 4) + kTags[k % 4];
        entry.current.size = static_cast<uint32_t>((128 << 10) * (1 + k % 4));
        catalogue.entries.push_back(entry);
    }
    return catalogue;
}

// The catalogue is built once and is const, so every iteration plans from the same input.
void BM_PlanSplit(benchmark::State& state) {
    const tarvelin::RomCatalogue catalogue = FullCatalogue();
    tarvelin::Settings settings;
    settings.padsize = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(tarvelin::PlanSplit(catalogue, tarvelin::ListDisplay::Of(settings), 262144, 8 << 20));
}
BENCHMARK(BM_PlanSplit);

// The region preference is parsed before the loop, so only the choice among versions is timed.
void BM_PlanOneVersionEach(benchmark::State& state) {
    const tarvelin::RomCatalogue catalogue = FullCatalogue();
    const auto regions = tarvelin::ParseRegionPreference(tarvelin::kDefaultRegionPreference);
    for (auto _ : state) benchmark::DoNotOptimize(tarvelin::PlanOneVersionEach(catalogue, regions.codes));
}
BENCHMARK(BM_PlanOneVersionEach);

}  // namespace

// Supplies main, which runs the benchmarks that the BENCHMARK lines registered during static
// initialisation.
BENCHMARK_MAIN();
