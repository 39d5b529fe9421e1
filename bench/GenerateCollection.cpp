// Writes a full-size collection for the benchmarks: 4096 NES ROMs (half plain, half zipped) of 16 KiB
// to 1 MiB, most of them 24 to 512 KiB, a 16,384-record main database and a 16,384-record custom
// database that know many of them, an emulator image and the INI file; a folder of archive bombs;
// and two of patched ROMs: 12 of 24 KiB that their BPS patches make 50 MiB, 16 of 16 MiB.
//
//   tarvelin_bench_generate DIR [--small]   makes DIR/plain, DIR/zipped, DIR/all (links to both),
//                                           DIR/bombs, DIR/grown, DIR/patched and the files
#include <zlib.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/AppState.h"
#include "catalogue/RomIdentity.h"
#include "settings/IniFile.h"
#include "support/PatchFixtures.h"
#include "support/RomFixtures.h"

namespace {

constexpr int kRoms = 4096;
constexpr int kRecords = 16384;

using tarvelin::testing::Bytes;

// ROM-like bytes: random stretches, short repeated patterns, blank fill and repeats of earlier
// blocks, which deflate to roughly what real ROM images do.
Bytes MakeImage(std::size_t prgBanks16k, std::size_t chrBanks8k, uint32_t seed) {
    const std::size_t length = 16 + prgBanks16k * 16384 + chrBanks8k * 8192;
    Bytes image(length);
    std::mt19937 random(seed);
    const uint8_t header[16] = {'N',
                                'E',
                                'S',
                                0x1A,
                                static_cast<uint8_t>(prgBanks16k),
                                static_cast<uint8_t>(chrBanks8k),
                                static_cast<uint8_t>((seed % 5) << 4),
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0};
    std::copy(std::begin(header), std::end(header), image.begin());
    for (std::size_t at = 16; at < length; at += 256) {
        const std::size_t end = std::min(length, at + 256);
        const uint32_t kind = random() % 10;
        if (kind < 4) {
            for (std::size_t i = at; i < end; ++i) image[i] = static_cast<uint8_t>(random());
        } else if (kind < 7) {
            uint8_t pattern[8];
            for (auto& b : pattern) b = static_cast<uint8_t>(random());
            const std::size_t period = 1 + random() % 8;
            for (std::size_t i = at; i < end; ++i) image[i] = pattern[(i - at) % period];
        } else if (kind < 8) {
            const uint8_t fill = random() % 2 ? 0xFF : 0x00;
            for (std::size_t i = at; i < end; ++i) image[i] = fill;
        } else {
            const std::size_t from = at > 16 + 256 ? 16 + (random() % ((at - 16) / 256)) * 256 : 16;
            for (std::size_t i = at; i < end; ++i) image[i] = image[from + (i - at)];
        }
    }
    return image;
}

// 5 % of 16 KiB, 85 % of 24 to 512 KiB, 10 % of 1 MiB (PRG and CHR banks).
std::pair<std::size_t, std::size_t> Banks(std::mt19937& random) {
    const uint32_t roll = random() % 100;
    if (roll < 5) return {1, 0};
    if (roll >= 95) return {32, 64};
    static constexpr std::array<std::pair<std::size_t, std::size_t>, 8> kUsual{
        {{1, 1}, {2, 0}, {2, 1}, {4, 0}, {8, 0}, {8, 16}, {16, 16}, {16, 32}}};
    return kUsual[random() % kUsual.size()];
}

const char* const kWords[] = {"Super",  "Mega",  "Quest",  "Dragon", "Star",   "Ninja",  "Castle", "Racer",  "Legend",
                              "Shadow", "Metal", "Island", "Tower",  "Knight", "Rocket", "Puzzle", "Soccer", "Blaster"};
const char* const kMarks[] = {" (U) [!]", " (J)", " (E)", " (U) [b1]", " (JU)", " (U) [o1]", " (E) [!]", ""};

// Eight of each, so that every reading thread of the scan has one at a time: archives of a few KiB
// that inflate to the largest member taken, zip and 7z, and zip members that claim 4 MiB (the most
// inflated in one step) and inflate to 100 MiB.
void WriteBombs(const std::filesystem::path& dir) {
    const Bytes largest(tarvelin::kMaxRomSize, 0);
    const Bytes claimed(4u << 20, 0);
    const auto claimedCrc = static_cast<uint32_t>(::crc32(0, claimed.data(), static_cast<uInt>(claimed.size())));
    tarvelin::testing::WriteZippedRom((dir / "largest0.zip").string(), "largest.nes", largest);
    tarvelin::testing::WriteSevenZip((dir / "largest0.7z").string(), {{"largest.nes", largest}}, "lzma2", "1");
    tarvelin::testing::WriteDeflatedZip((dir / "claims0.zip").string(), "bomb.nes",
                                        tarvelin::testing::RawDeflate(Bytes(100u << 20, 0)),
                                        static_cast<uint32_t>(claimed.size()), claimedCrc);
    for (const char* name : {"largest%d.zip", "largest%d.7z", "claims%d.zip"}) {
        char first[32], copy[32];
        std::snprintf(first, sizeof first, name, 0);
        for (int i = 1; i < 8; ++i) {
            std::snprintf(copy, sizeof copy, name, i);
            std::filesystem::copy_file(dir / first, dir / copy, std::filesystem::copy_options::overwrite_existing);
        }
    }
}

struct Rom {
    std::string name;
    uint32_t crc = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // --small: every ROM one 16 KiB bank, for a quick folder of as many ROMs (the screenshot's).
    const bool small = argc == 3 && std::string(argv[2]) == "--small";
    // An option where the folder goes is no folder: "--help" would fill a folder of that name.
    if ((argc != 2 && !small) || argv[1][0] == '-') {
        const bool help = argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h");
        std::fprintf(help ? stdout : stderr,
                     "usage: %s DIR [--small]\n"
                     "Writes a collection of about 900 MB of generated ROMs, archives and patches into DIR.\n",
                     argv[0]);
        return help ? 0 : 2;
    }
    namespace fs = std::filesystem;
    const fs::path dir = argv[1];
    for (const char* sub : {"plain", "zipped", "all", "bombs", "grown", "patched"}) fs::create_directories(dir / sub);

    std::vector<Rom> roms(kRoms);
    std::mt19937 names(1);
    for (int k = 0; k < kRoms; ++k) {
        std::string title =
            std::string(kWords[names() % std::size(kWords)]) + " " + kWords[names() % std::size(kWords)];
        char number[16];
        std::snprintf(number, sizeof number, " %04d", k);
        roms[k].name = title + number + kMarks[names() % std::size(kMarks)] + (k % 2 ? ".zip" : ".nes");
    }
    // The images are made and compressed on all cores.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    std::atomic<bool> failed{false};
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (int k = static_cast<int>(t); k < kRoms; k += static_cast<int>(threads)) {
                std::mt19937 random(1000 + k);
                const auto [prg, chr] = small ? std::pair<std::size_t, std::size_t>{1, 0} : Banks(random);
                const Bytes image = MakeImage(prg, chr, static_cast<uint32_t>(k));
                roms[k].crc = tarvelin::RomImageCrc(image);
                const bool zipped = k % 2 == 1;
                const fs::path path = dir / (zipped ? "zipped" : "plain") / roms[k].name;
                if (zipped) {
                    std::string member = roms[k].name;
                    member.replace(member.size() - 4, 4, ".nes");
                    try {
                        tarvelin::testing::WriteZippedRom(path.string(), member, image);
                    } catch (const std::exception&) {
                        failed = true;
                    }
                } else {
                    tarvelin::testing::WriteBytes(path.string(), image);
                }
            }
        });
    }
    for (auto& thread : pool) thread.join();
    if (failed) {
        std::fprintf(stderr, "could not write the archives\n");
        return 1;
    }
    WriteBombs(dir / "bombs");
    tarvelin::testing::WriteGrownRoms((dir / "grown").string() + "/");
    tarvelin::testing::WriteLargePatchedRoms((dir / "patched").string() + "/");
    for (const Rom& rom : roms) {
        const bool zipped = rom.name.ends_with(".zip");
        fs::create_symlink(fs::path("..") / (zipped ? "zipped" : "plain") / rom.name, dir / "all" / rom.name);
    }

    // Three ROMs in four are known to the main database, one in four has a custom record; the rest of
    // each table is other ROMs.
    std::mt19937 random(7);
    std::string mdb = "Tarvelin main database\r\n- Sprite following Variables\r\n";
    std::string cdb = "# TARVELW Custom DataBase INI\r\n\r\n[db]\r\n";
    for (int r = 0; r < kRecords; ++r) {
        const bool known = r < kRoms && r % 4 != 3;
        const uint32_t crc = known ? roms[r].crc : static_cast<uint32_t>(random());
        std::string name =
            known ? roms[r].name.substr(0, roms[r].name.size() - 4) : "Other Game " + std::to_string(r) + " (U)";
        mdb += tarvelin::CrcKeyText(crc) + "|" + name + "|" + std::to_string(r % 8) + "|" + std::to_string(r % 64) +
               (r % 3 == 0 ? " (needs a comment here" : "") + "\r\n";
        const bool custom = r < kRoms && r % 4 == 0;
        const uint32_t customCrc = custom ? roms[r].crc : static_cast<uint32_t>(random());
        cdb += tarvelin::CrcKeyText(customCrc) + "|My Game " + std::to_string(r) + "|" + std::to_string(r % 4) + "|0|" +
               std::to_string(r % 16 == 0 ? 1 : 0) + "\r\n";
    }
    tarvelin::testing::WriteBytes((dir / "tarvelw.mdb").string(), Bytes(mdb.begin(), mdb.end()));
    tarvelin::testing::WriteBytes((dir / "tarvelw.cdb").string(), Bytes(cdb.begin(), cdb.end()));
    tarvelin::testing::WriteBytes((dir / "kestrix.gba").string(), MakeImage(16, 0, 99999));

    const std::string programDir = fs::absolute(dir).string() + "/";
    tarvelin::AppState state = tarvelin::AppState::ForProgramDir(programDir);
    state.settings.rompath = programDir + "all/";
    tarvelin::MapperTable mappers;
    tarvelin::ParseMapperList(tarvelin::kDefaultMapperList, mappers);
    const std::string ini = tarvelin::FormatSettings(state.settings, mappers);
    tarvelin::testing::WriteBytes((dir / "tarvelw.ini").string(), Bytes(ini.begin(), ini.end()));
    std::printf("wrote %d ROMs, %d main and %d custom records to %s\n", kRoms, kRecords, kRecords, programDir.c_str());
    return 0;
}
