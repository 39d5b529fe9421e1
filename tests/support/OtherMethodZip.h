// A zip archive of one member compressed with another method than deflate or store: BZip2 (12),
// LZMA (14), Zstandard (93) or XZ (95). The member's bytes are packed by libarchive's filters, which
// write the streams that those methods hold, and put in a zip of one member by hand.
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarvelin::testing {

// The data through one of libarchive's compression filters, as a raw stream.
inline std::vector<uint8_t> FilteredBytes(const std::vector<uint8_t>& data, int method) {
    std::vector<uint8_t> out(data.size() + data.size() / 2 + (1 << 16));
    archive* writer = archive_write_new();
    archive_write_set_format_raw(writer);
    if (method == 12) archive_write_add_filter_bzip2(writer);
    if (method == 14) archive_write_add_filter_lzma(writer);
    if (method == 93) archive_write_add_filter_zstd(writer);
    if (method == 95) archive_write_add_filter_xz(writer);
    archive_write_set_bytes_in_last_block(writer, 1);
    std::size_t used = 0;
    archive_write_open_memory(writer, out.data(), out.size(), &used);
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "member");
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_size(entry, static_cast<la_int64_t>(data.size()));
    archive_write_header(writer, entry);
    archive_write_data(writer, data.data(), data.size());
    archive_entry_free(entry);
    archive_write_close(writer);
    archive_write_free(writer);
    out.resize(used);
    // A zip's LZMA member: its own 4-byte header and the properties, where the .lzma file has the
    // properties and an 8-byte size.
    if (method == 14 && out.size() >= 13) {
        std::vector<uint8_t> zipped = {9, 20, 5, 0};
        zipped.insert(zipped.end(), out.begin(), out.begin() + 5);
        zipped.insert(zipped.end(), out.begin() + 13, out.end());
        return zipped;
    }
    return out;
}

inline void AppendLittleEndian(std::vector<uint8_t>& to, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) to.push_back(i < 8 ? static_cast<uint8_t>(value >> (8 * i)) : 0);
}

inline std::vector<uint8_t> ZipOfMethod(const std::string& name, const std::vector<uint8_t>& data, int method) {
    const std::vector<uint8_t> packed = FilteredBytes(data, method);
    const auto crc = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    std::vector<uint8_t> zip;
    const auto fields = [&](std::vector<uint8_t>& to) {
        AppendLittleEndian(to, method == 14 ? 2 : 0, 2);  // LZMA: an end marker ends the stream
        AppendLittleEndian(to, static_cast<uint64_t>(method), 2);
        AppendLittleEndian(to, 0, 4);  // time and date
        AppendLittleEndian(to, crc, 4);
        AppendLittleEndian(to, packed.size(), 4);
        AppendLittleEndian(to, data.size(), 4);
        AppendLittleEndian(to, name.size(), 2);
        AppendLittleEndian(to, 0, 2);
    };
    AppendLittleEndian(zip, 0x04034B50, 4);
    AppendLittleEndian(zip, 63, 2);
    fields(zip);
    zip.insert(zip.end(), name.begin(), name.end());
    zip.insert(zip.end(), packed.begin(), packed.end());
    const std::size_t central = zip.size();
    AppendLittleEndian(zip, 0x02014B50, 4);
    AppendLittleEndian(zip, 63, 2);
    AppendLittleEndian(zip, 63, 2);
    fields(zip);
    AppendLittleEndian(zip, 0, 2 + 2 + 2);  // comment, disk, internal attributes
    AppendLittleEndian(zip, 0, 4);          // external attributes
    AppendLittleEndian(zip, 0, 4);          // the local header's offset
    zip.insert(zip.end(), name.begin(), name.end());
    const std::size_t end = zip.size();
    AppendLittleEndian(zip, 0x06054B50, 4);
    AppendLittleEndian(zip, 0, 4);
    AppendLittleEndian(zip, 1, 2);
    AppendLittleEndian(zip, 1, 2);
    AppendLittleEndian(zip, end - central, 4);
    AppendLittleEndian(zip, central, 4);
    AppendLittleEndian(zip, 0, 2);
    return zip;
}

}  // namespace tarvelin::testing
