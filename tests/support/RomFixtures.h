// Fixtures for the tests of the scan and the writer: a temporary folder, iNES images, plain files, zip
// archives (written with minizip, stored or deflated, optionally damaged on purpose), 7z archives
// (written with libarchive) and the header bytes the writer must put before each ROM.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvelin::testing {

using Bytes = std::vector<uint8_t>;

// A length rounded up to a multiple of 4, as the menu ROM's headers give sizes.
inline uint32_t RoundUp4(std::size_t length) { return static_cast<uint32_t>((length + 3) & ~std::size_t{3}); }

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
#ifdef _WIN32
        // Windows has no mkdtemp: a name of six random characters that no folder has yet.
        std::random_device seed;
        std::mt19937 random(seed());
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            std::string name = "tarvelin-test-";
            for (int i = 0; i < 6; ++i) name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
            const auto candidate = std::filesystem::temp_directory_path() / name;
            if (std::filesystem::create_directory(candidate)) path_ = candidate;
        }
        if (path_.empty()) throw std::runtime_error("cannot make a temporary folder");
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvelin-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
#endif
    }
    ~TempDir() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The directory as the settings hold one: with its trailing separator.
    std::string Dir() const { return path_.string() + "/"; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// An iNES image of length bytes: the magic "NES" 0x1A, header bytes 6 and 7 as given, then bytes
// that follow from seed, so that images of different seeds differ after the header.
inline Bytes InesImage(std::size_t length, uint8_t seed = 1, uint8_t byte6 = 0, uint8_t byte7 = 0) {
    Bytes image(length);
    for (std::size_t i = 0; i < length; ++i) image[i] = static_cast<uint8_t>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
    const uint8_t header[8] = {'N', 'E', 'S', 0x1A, 2, 1, byte6, byte7};
    for (std::size_t i = 0; i < 8 && i < length; ++i) image[i] = header[i];
    for (std::size_t i = 8; i < 16 && i < length; ++i) image[i] = 0;
    return image;
}

// An image's first 16 bytes as a scan keeps them in its entry, zeros for those it does not have.
inline std::array<uint8_t, 16> ScannedHeader(const Bytes& image) {
    std::array<uint8_t, 16> header{};
    std::copy_n(image.begin(), std::min<std::size_t>(image.size(), header.size()), header.begin());
    return header;
}

inline Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whole files as text, byte for byte (no line-end translation).
inline void WriteText(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void Append(Bytes& to, const Bytes& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

inline void AppendLe32(Bytes& to, uint32_t value) {
    for (int i = 0; i < 4; ++i) to.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The 48 bytes the menu ROM must hold before each ROM: the menu line in 32 zero-filled bytes, then size,
// flags, follow value and a zero, little-endian.
inline Bytes ExpectedHeader(const std::string& title, uint32_t size, uint32_t flags = 0, uint32_t follow = 0) {
    Bytes header(title.begin(), title.end());
    header.resize(32, 0);
    AppendLe32(header, size);
    AppendLe32(header, flags);
    AppendLe32(header, follow);
    AppendLe32(header, 0);
    return header;
}

inline uint32_t ZlibCrc(const Bytes& bytes, std::size_t from = 0) {
    if (bytes.size() <= from) return 0;
    return static_cast<uint32_t>(::crc32(0, bytes.data() + from, static_cast<uInt>(bytes.size() - from)));
}

// A raw deflate stream of the bytes, as a zip member holds it.
inline Bytes RawDeflate(const Bytes& data) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

struct ZipMemberFixture {
    std::string name;
    Bytes data;
    bool deflate = true;
    const char* password = nullptr;  // encrypts the member
    // When either is set the member is stored as it stands and its headers declare these values.
    std::optional<uint32_t> declaredSize = std::nullopt;
    std::optional<uint32_t> declaredCrc = std::nullopt;
};

inline void WriteZip(const std::string& path, const std::vector<ZipMemberFixture>& members) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) throw std::runtime_error("zipOpen failed");
    for (const auto& member : members) {
        const bool raw = member.declaredSize || member.declaredCrc;
        const int method = raw || !member.deflate ? 0 : Z_DEFLATED;
        const uLong crc = ::crc32(0, member.data.data(), static_cast<uInt>(member.data.size()));
        zip_fileinfo info{};
        if (zipOpenNewFileInZip3(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                 Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                 member.password, crc) != ZIP_OK)
            throw std::runtime_error("zipOpenNewFileInZip3 failed");
        if (!member.data.empty() &&
            zipWriteInFileInZip(zip, member.data.data(), static_cast<unsigned>(member.data.size())) != ZIP_OK)
            throw std::runtime_error("zipWriteInFileInZip failed");
        const int closed = raw ? zipCloseFileInZipRaw(zip, member.declaredSize.value_or(member.data.size()),
                                                      member.declaredCrc.value_or(crc))
                               : zipCloseFileInZip(zip);
        if (closed != ZIP_OK) throw std::runtime_error("zipCloseFileInZip failed");
    }
    if (zipClose(zip, nullptr) != ZIP_OK) throw std::runtime_error("zipClose failed");
}

// A zip archive of one deflated member whose compressed bytes are given as they stand, and whose
// headers declare size and crc whatever those bytes inflate to.
inline void WriteDeflatedZip(const std::string& path, const std::string& name, const Bytes& compressed, uint32_t size,
                             uint32_t crc) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) throw std::runtime_error("zipOpen failed");
    zip_fileinfo info{};
    const bool written =
        zipOpenNewFileInZip2(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                             Z_DEFAULT_COMPRESSION, 1) == ZIP_OK &&
        (compressed.empty() ||
         zipWriteInFileInZip(zip, compressed.data(), static_cast<unsigned>(compressed.size())) == ZIP_OK) &&
        zipCloseFileInZipRaw(zip, size, crc) == ZIP_OK;
    if (zipClose(zip, nullptr) != ZIP_OK || !written) throw std::runtime_error("the raw zip member failed");
}

// A zip archive whose one member is the image under memberName.
inline void WriteZippedRom(const std::string& path, const std::string& memberName, const Bytes& image) {
    WriteZip(path, {{memberName, image}});
}

// The bytes of an archive holding image as its one member.
inline Bytes ZippedRomBytes(const std::string& memberName, const Bytes& image) {
    TempDir scratch;
    WriteZippedRom(scratch.File("rom.zip"), memberName, image);
    return ReadBytes(scratch.File("rom.zip"));
}

struct SevenZipMemberFixture {
    std::string name;
    Bytes data;
};

// A 7z archive of the members in order, compressed with one of libarchive's 7z methods: "store",
// "deflate", "bzip2", "lzma1", "lzma2" or "ppmd", at its default level or the one given (0 to 9).
inline void WriteSevenZip(const std::string& path, const std::vector<SevenZipMemberFixture>& members,
                          const char* compression = "lzma2", const char* level = nullptr) {
    archive* out = archive_write_new();
    const auto check = [&](int status, const char* what) {
        if (status != ARCHIVE_OK) {
            const std::string error =
                std::string(what) + ": " + (archive_error_string(out) ? archive_error_string(out) : "?");
            archive_write_free(out);
            throw std::runtime_error(error);
        }
    };
    check(archive_write_set_format_7zip(out), "7zip format");
    check(archive_write_set_format_option(out, "7zip", "compression", compression), "7zip compression");
    if (level) check(archive_write_set_format_option(out, "7zip", "compression-level", level), "7zip level");
    check(archive_write_open_filename(out, path.c_str()), "open");
    for (const auto& member : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(member.data.size()));
        const int header = archive_write_header(out, entry);
        archive_entry_free(entry);
        check(header, "header");
        if (!member.data.empty() && archive_write_data(out, member.data.data(), member.data.size()) !=
                                        static_cast<la_ssize_t>(member.data.size()))
            check(ARCHIVE_FATAL, "data");
    }
    check(archive_write_close(out), "close");
    archive_write_free(out);
}

// The bytes of a 7z archive holding image as its one member.
inline Bytes SevenZippedRomBytes(const std::string& memberName, const Bytes& image, const char* compression = "lzma2") {
    TempDir scratch;
    WriteSevenZip(scratch.File("rom.7z"), {{memberName, image}}, compression);
    return ReadBytes(scratch.File("rom.7z"));
}

}  // namespace tarvelin::testing
