// Writes a full-size collection for the benchmarks: 4096 NES ROMs (half plain, half zipped) of 16 KiB
// to 1 MiB, most of them 24 to 512 KiB, a 16,384-record main database and a 16,384-record custom
// database that know many of them, an emulator image and the INI file; and a folder of archive bombs.
//
//   tarvelin_bench_generate DIR    makes DIR/plain, DIR/zipped, DIR/all (links to both), DIR/bombs
//                                  and the files
#include <archive.h>
#include <archive_entry.h>
#include <zip.h>
#include <zlib.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/AppState.h"
#include "catalogue/RomIdentity.h"
#include "settings/IniFile.h"

namespace {

constexpr int kRoms = 4096;
constexpr int kRecords = 16384;

using Bytes = std::vector<uint8_t>;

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

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool WriteZip(const std::filesystem::path& path, const std::string& member, const Bytes& bytes) {
    zipFile zip = zipOpen(path.string().c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    zip_fileinfo info{};
    bool ok = zipOpenNewFileInZip(zip, member.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION) == ZIP_OK &&
              zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK &&
              zipCloseFileInZip(zip) == ZIP_OK;
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The raw deflate stream of bytes.
Bytes RawDeflated(const Bytes& bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A zip archive whose one member holds compressed as its deflated bytes and claims size and crc.
bool WriteClaimingZip(const std::filesystem::path& path, const Bytes& compressed, uint32_t size, uint32_t crc) {
    zipFile zip = zipOpen(path.string().c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    zip_fileinfo info{};
    bool ok = zipOpenNewFileInZip2(zip, "bomb.nes", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 1) == ZIP_OK &&
              zipWriteInFileInZip(zip, compressed.data(), static_cast<unsigned>(compressed.size())) == ZIP_OK &&
              zipCloseFileInZipRaw(zip, size, crc) == ZIP_OK;
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

bool WriteSevenZip(const std::filesystem::path& path, const std::string& member, const Bytes& bytes) {
    archive* out = archive_write_new();
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, member.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    const bool ok = archive_write_set_format_7zip(out) == ARCHIVE_OK &&
                    archive_write_set_format_option(out, "7zip", "compression", "lzma2") == ARCHIVE_OK &&
                    archive_write_set_format_option(out, "7zip", "compression-level", "1") == ARCHIVE_OK &&
                    archive_write_open_filename(out, path.string().c_str()) == ARCHIVE_OK &&
                    archive_write_header(out, entry) == ARCHIVE_OK &&
                    archive_write_data(out, bytes.data(), bytes.size()) == static_cast<la_ssize_t>(bytes.size()) &&
                    archive_write_close(out) == ARCHIVE_OK;
    archive_entry_free(entry);
    archive_write_free(out);
    return ok;
}

// Eight of each, so that every reading thread of the scan has one at a time: archives of a few KiB
// that inflate to the largest member taken, zip and 7z, and zip members that claim 4 MiB (the most
// inflated in one step) and inflate to 100 MiB.
bool WriteBombs(const std::filesystem::path& dir) {
    const Bytes largest(tarvelin::kMaxRomSize, 0);
    const Bytes claimed(4u << 20, 0);
    const auto claimedCrc = static_cast<uint32_t>(::crc32(0, claimed.data(), static_cast<uInt>(claimed.size())));
    const Bytes inflating = RawDeflated(Bytes(100u << 20, 0));
    const bool made =
        WriteZip(dir / "largest0.zip", "largest.nes", largest) &&
        WriteSevenZip(dir / "largest0.7z", "largest.nes", largest) &&
        WriteClaimingZip(dir / "claims0.zip", inflating, static_cast<uint32_t>(claimed.size()), claimedCrc);
    if (!made) return false;
    for (const char* name : {"largest%d.zip", "largest%d.7z", "claims%d.zip"}) {
        char first[32], copy[32];
        std::snprintf(first, sizeof first, name, 0);
        for (int i = 1; i < 8; ++i) {
            std::snprintf(copy, sizeof copy, name, i);
            std::filesystem::copy_file(dir / first, dir / copy, std::filesystem::copy_options::overwrite_existing);
        }
    }
    return true;
}

struct Rom {
    std::string name;
    uint32_t crc = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path dir = argv[1];
    for (const char* sub : {"plain", "zipped", "all", "bombs"}) fs::create_directories(dir / sub);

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
                const auto [prg, chr] = Banks(random);
                const Bytes image = MakeImage(prg, chr, static_cast<uint32_t>(k));
                roms[k].crc = tarvelin::RomImageCrc(image);
                const bool zipped = k % 2 == 1;
                const fs::path path = dir / (zipped ? "zipped" : "plain") / roms[k].name;
                if (zipped) {
                    std::string member = roms[k].name;
                    member.replace(member.size() - 4, 4, ".nes");
                    if (!WriteZip(path, member, image)) failed = true;
                } else {
                    WriteFile(path, image);
                }
            }
        });
    }
    for (auto& thread : pool) thread.join();
    if (failed) {
        std::fprintf(stderr, "could not write the archives\n");
        return 1;
    }
    if (!WriteBombs(dir / "bombs")) {
        std::fprintf(stderr, "could not write the archive bombs\n");
        return 1;
    }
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
    WriteFile(dir / "tarvelw.mdb", Bytes(mdb.begin(), mdb.end()));
    WriteFile(dir / "tarvelw.cdb", Bytes(cdb.begin(), cdb.end()));
    WriteFile(dir / "kestrix.gba", MakeImage(16, 0, 99999));

    const std::string programDir = fs::absolute(dir).string() + "/";
    tarvelin::AppState state = tarvelin::AppState::ForProgramDir(programDir);
    state.settings.rompath = programDir + "all/";
    tarvelin::MapperTable mappers;
    tarvelin::ParseMapperList(tarvelin::kDefaultMapperList, mappers);
    const std::string ini = tarvelin::FormatSettings(state.settings, mappers);
    WriteFile(dir / "tarvelw.ini", Bytes(ini.begin(), ini.end()));
    std::printf("wrote %d ROMs, %d main and %d custom records to %s\n", kRoms, kRecords, kRecords, programDir.c_str());
    return 0;
}
