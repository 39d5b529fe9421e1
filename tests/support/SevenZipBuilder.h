// A 7z archive of one folder with a plain header, written from a description, so that a test can
// declare what no tool writes: millions of files, side streams or models of any size.
#pragma once

#include <lzma.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarvelin::testing {

struct SevenZipCoderFixture {
    std::vector<uint8_t> id;
    std::vector<uint8_t> properties = {};
    uint64_t inStreams = 1, outStreams = 1;
};

struct SevenZipFixture {
    std::vector<uint8_t> packed;      // the pack streams, one after the other
    std::vector<uint64_t> packSizes;  // empty: one pack stream of all of packed
    std::vector<SevenZipCoderFixture> coders;
    std::vector<std::pair<uint64_t, uint64_t>> bindPairs;  // in stream, out stream
    std::vector<uint64_t> packedStreams;                   // written when there is more than one
    std::vector<uint64_t> unpackSizes;                     // one per out stream
    uint32_t crc = 0;                                      // the member's, as libarchive checks it
    uint64_t files = 1;
    std::string name = "game.nes";  // written when there is one file
};

// 7z's numbers: a first byte whose leading one bits count the bytes that follow.
inline void AppendSevenZipNumber(std::vector<uint8_t>& to, uint64_t value) {
    int extra = 0;
    while (extra < 8 && value >= (uint64_t{1} << (7 * (extra + 1)))) ++extra;
    if (extra == 8) {
        to.push_back(0xFF);
    } else {
        const auto high = static_cast<uint8_t>(value >> (8 * extra));
        to.push_back(static_cast<uint8_t>((0xFF00 >> extra) & 0xFF) | high);
    }
    for (int i = 0; i < extra; ++i) to.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The header packed with LZMA, as 7-Zip writes it, behind the pack streams, and the header that
// says so in its place.
inline void EncodeSevenZipHeader(std::vector<uint8_t>& packed, std::vector<uint8_t>& header) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    options.dict_size = 1 << 16;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::vector<uint8_t> encoded(header.size() + header.size() / 2 + 1024);
    std::size_t written = 0;
    if (lzma_raw_buffer_encode(filters, nullptr, header.data(), header.size(), encoded.data(), &written,
                               encoded.size()) != LZMA_OK)
        return;
    encoded.resize(written);
    uint8_t properties[5] = {};
    lzma_properties_encode(&filters[0], properties);
    std::vector<uint8_t> h;
    const auto number = [&](uint64_t value) { AppendSevenZipNumber(h, value); };
    number(0x17);
    number(0x06);
    number(packed.size());
    number(1);
    number(0x09);
    number(encoded.size());
    number(0x00);
    number(0x07);
    number(0x0B);
    number(1);
    h.push_back(0);
    number(1);
    h.push_back(0x23);
    h.insert(h.end(), {0x03, 0x01, 0x01});
    number(5);
    h.insert(h.end(), properties, properties + 5);
    number(0x0C);
    number(header.size());
    number(0x00);
    number(0x00);
    packed.insert(packed.end(), encoded.begin(), encoded.end());
    header = h;
}

inline std::vector<uint8_t> SevenZipBytes(const SevenZipFixture& plan, bool encodeHeader = false) {
    std::vector<uint8_t> h;
    const auto number = [&](uint64_t value) { AppendSevenZipNumber(h, value); };
    number(0x01);  // header
    number(0x04);  // main streams
    number(0x06);  // pack info
    number(0);
    const std::vector<uint64_t> packSizes =
        plan.packSizes.empty() ? std::vector<uint64_t>{plan.packed.size()} : plan.packSizes;
    number(packSizes.size());
    number(0x09);
    for (const uint64_t size : packSizes) number(size);
    number(0x00);
    number(0x07);  // unpack info
    number(0x0B);
    number(1);
    h.push_back(0);
    number(plan.coders.size());
    for (const SevenZipCoderFixture& coder : plan.coders) {
        const bool complex = coder.inStreams != 1 || coder.outStreams != 1;
        h.push_back(
            static_cast<uint8_t>(coder.id.size() | (complex ? 0x10 : 0) | (coder.properties.empty() ? 0 : 0x20)));
        h.insert(h.end(), coder.id.begin(), coder.id.end());
        if (complex) {
            number(coder.inStreams);
            number(coder.outStreams);
        }
        if (!coder.properties.empty()) {
            number(coder.properties.size());
            h.insert(h.end(), coder.properties.begin(), coder.properties.end());
        }
    }
    for (const auto& [in, out] : plan.bindPairs) {
        number(in);
        number(out);
    }
    if (plan.packedStreams.size() > 1)
        for (const uint64_t index : plan.packedStreams) number(index);
    number(0x0C);
    for (const uint64_t size : plan.unpackSizes) number(size);
    number(0x00);
    number(0x08);  // substreams: one, with its CRC
    number(0x0A);
    h.push_back(1);
    for (int i = 0; i < 4; ++i) h.push_back(static_cast<uint8_t>(plan.crc >> (8 * i)));
    number(0x00);
    number(0x00);  // end of main streams
    number(0x05);  // files info
    number(plan.files);
    if (plan.files == 1) {
        number(0x11);  // names, in UTF-16 with a 0 at the end
        number(1 + 2 * (plan.name.size() + 1));
        h.push_back(0);
        for (const char c : plan.name) {
            h.push_back(static_cast<uint8_t>(c));
            h.push_back(0);
        }
        h.push_back(0);
        h.push_back(0);
    }
    number(0x00);
    number(0x00);  // end of header
    std::vector<uint8_t> packed = plan.packed;
    if (encodeHeader) EncodeSevenZipHeader(packed, h);

    std::vector<uint8_t> start(32, 0);
    const uint8_t signature[] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4};
    std::copy(std::begin(signature), std::end(signature), start.begin());
    const auto put = [&](std::size_t at, uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) start[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put(12, packed.size(), 8);
    put(20, h.size(), 8);
    put(28, crc32(0, h.data(), static_cast<uInt>(h.size())), 4);
    put(8, crc32(0, start.data() + 12, 20), 4);
    std::vector<uint8_t> archive = start;
    archive.insert(archive.end(), packed.begin(), packed.end());
    archive.insert(archive.end(), h.begin(), h.end());
    return archive;
}

}  // namespace tarvelin::testing
