// Reading a menu ROM back: what the real writer wrote comes back field for field, with and without
// splash, padding and a known emulator image; every fault that verify names; hostile files; the
// extracted files and their names; the comparison with the ROM folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "menurom/MenuRomExtract.h"
#include "menurom/MenuRomFixture.h"
#include "menurom/MenuRomMatch.h"
#include "menurom/MenuRomReader.h"

namespace tarvelin {
namespace {

using testing::Append;
using testing::AppendLe32;
using testing::Bytes;
using testing::EmulatorBytes;
using testing::ExpectedHeader;
using testing::InesImage;
using testing::MenuRomFixture;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using testing::ZlibCrc;

// An iNES image whose header gives prg 16 KiB and chr 8 KiB banks, length bytes long.
Bytes SizedImage(uint8_t prg, uint8_t chr, std::size_t length, uint8_t seed, uint8_t byte6 = 0) {
    // The length and the bank counts are independent: InesImage makes length bytes, and afterwards
    // just bytes 4 and 5 are set. SizedImage(2, 1, 300, 4) therefore claims 16 + 32768 + 8192 =
    // 40976 bytes but holds 300.
    Bytes image = InesImage(length, seed, byte6);
    image[4] = prg;
    image[5] = chr;
    return image;
}

// What a test compares of an entry.
struct Seen {
    int number;
    uint64_t headerOffset;
    std::string title;
    uint32_t size, flags, follow;
    // The ROM's own bytes without the filler, so it can be below size: 16402 against 16404 for
    // Gamma.
    uint64_t romLength;
    // The CRC skips the 16 bytes of the iNES header and runs to romLength, so it changes with the
    // length that is taken for the ROM.
    uint32_t crc, mapper;

    // Compares member by member in one go, so a member added here must also be filled in SeenOf
    // and in the expected lists, in the same order.
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> SeenOf(const MenuRomContents& contents) {
    std::vector<Seen> seen;
    for (const MenuRomEntry& e : contents.entries)
        seen.push_back({e.number, e.headerOffset, e.title, e.size, e.flags, e.follow, e.romLength, e.crc, e.mapper});
    return seen;
}

// Four ROMs: one whose iNES sizes end it exactly, one zipped, one with a tag after its iNES end that
// the filler follows, and one shorter than its header claims.
struct FourRoms : MenuRomFixture {
    // 16 + 2 * 16384 + 8192 = 40976, so the sizes in the header reach the last byte exactly. The
    // 0x40 in byte 6 has the mapper number's low four bits in its upper half, which gives mapper
    // 4.
    Bytes alpha = SizedImage(2, 1, 40976, 1, 0x40);
    Bytes beta = SizedImage(1, 0, 16400, 2);
    // The header accounts for 16 + 16384 = 16400 bytes and the tag makes it 16402, which is stored
    // as 16404. Nothing in the menu ROM tells the tag from the two filler bytes, so the exact
    // length comes back only with the help of a known CRC.
    Bytes gamma = [] {
        Bytes image = SizedImage(1, 0, 16400, 3);
        Append(image, {'x', 'y'});
        return image;
    }();
    Bytes delta = SizedImage(2, 1, 300, 4);

    FourRoms() {
        // These two settings shape the menu lines: the titles read back are "* 1. Alpha" and so
        // on, not the bare titles given to Add.
        settings.number = 1;
        settings.showsmall = 1;
        RomEntry& a = Add("Alpha (U).nes", "Alpha", alpha);
        a.current.flags = 1 | 32;
        a.current.follow = 0x7E0010;
        Add("Beta (E).zip", "Beta", beta, true).current.follow = 7;
        Add("Gamma.nes", "Gamma", gamma).current.flags = 4;
        Add("Delta.nes", "Delta", delta);
    }
    // The header places follow from one another: 48 bytes of header, then the ROM at its size
    // rounded up to 4. With first = 5004 they are 5004, 46028, 62476 and 78928. Gamma advances the
    // chain by 16404 although its ROM length is 16402.
    std::vector<Seen> Expected(uint64_t first) const {
        const uint64_t b = first + 48 + 40976, c = b + 48 + 16400, d = c + 48 + 16404;
        return {{1, first, "* 1. Alpha", 40976, 33, 0x7E0010, 40976, ZlibCrc(alpha, 16), 4},
                {2, b, "* 2. Beta", 16400, 0, 7, 16400, ZlibCrc(beta, 16), 0},
                {3, c, "* 3. Gamma", 16404, 4, 0, 16402, ZlibCrc(gamma, 16), 0},
                {4, d, "* 4. Delta", 300, 0, 0, 300, ZlibCrc(delta, 16), 0}};
    }
    // Where the last ROM ends without splash and padding: 79276. The 5004 is the emulator image of
    // 5001 bytes rounded up to a multiple of 4.
    static constexpr uint64_t kUnpadded = 5004 + 4 * 48 + 40976 + 16400 + 16404 + 300;
};

// Runs through all eight mixes of splash, padding and known image length, each with a fixture of
// its own, so that no output folder or menu ROM is left over from the mix before.
TEST(MenuRomReader, ReadsBackWhatTheWriterWrote) {
    for (const bool splash : {false, true}) {
        for (const bool padded : {false, true}) {
            for (const bool imageKnown : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << "splash " << splash << ", padded " << padded << ", image known " << imageKnown);
                FourRoms f;
                f.settings.usesplash = splash;
                f.settings.padsize = padded;
                const Bytes written = f.Build();
                MenuRomReadOptions options;
                if (imageKnown) options.emulatorImageLength = f.emulator.size();
                MenuRomContents contents = ReadMenuRom(f.settings.romfile, options);
                // Each ROM at the length whose CRC the catalogue has.
                for (MenuRomEntry& entry : contents.entries)
                    TakeKnownLength(entry, [&](uint32_t crc) {
                        // Alpha, Beta and Delta need no correction of their length for this to
                        // hold, but Gamma does: the catalogue's CRC covers 16402 bytes, and a CRC
                        // over the stored 16404 would match no entry.
                        return std::any_of(f.catalogue.entries.begin(), f.catalogue.entries.end(),
                                           [&](const RomEntry& e) { return e.crc == crc; });
                    });

                const uint64_t unpadded = FourRoms::kUnpadded + (splash ? kSplashBytes : 0);
                EXPECT_EQ(contents.fault, MenuRomFaultAt{});
                EXPECT_EQ(contents.start, imageKnown ? MenuRomStart::EmulatorImage : MenuRomStart::Search);
                // A search sees just where the first header stands, so the three bytes that round
                // the image up to a word count as image: 5004. A length that is given is reported
                // as it was given.
                EXPECT_EQ(contents.imageLength, imageKnown ? 5001u : 5004u);
                EXPECT_EQ(contents.splash, splash);
                EXPECT_EQ(SeenOf(contents), f.Expected(5004 + (splash ? kSplashBytes : 0)));
                EXPECT_EQ(contents.dataEnd, unpadded);
                EXPECT_EQ(contents.fileLength, written.size());
                EXPECT_EQ(contents.padding, padded ? written.size() - unpadded : 0);
                EXPECT_EQ(VerifyMenuRom(contents), MenuRomFaultAt{});

                // Extracted, each ROM is its file as it was put in.
                const std::string out = f.dir.File("out");
                // The folder is not made beforehand here, so the extraction has to make it. The
                // file names come without the star and number of the menu line: "* 2. Beta" is
                // written as Beta.nes, though its source was a zip.
                const auto extracted = ExtractMenuRom(f.settings.romfile, contents, out);
                ASSERT_EQ(extracted.size(), 4u);
                const Bytes* originals[] = {&f.alpha, &f.beta, &f.gamma, &f.delta};
                const char* names[] = {"Alpha.nes", "Beta.nes", "Gamma.nes", "Delta.nes"};
                for (std::size_t i = 0; i < 4; ++i) {
                    EXPECT_EQ(extracted[i], (ExtractedRom{static_cast<int>(i) + 1, out + "/" + names[i],
                                                          originals[i]->size(), ExtractStatus::Written}));
                    EXPECT_EQ(ReadBytes(extracted[i].path), *originals[i]) << names[i];
                }
            }
        }
    }
}

// Builds the file by hand instead of with the writer, so that a mistake made alike in writer and
// reader can't hide. The flags have their top bit set and the title has bytes above 0x7F, to show
// that neither is cut or changed on the way.
TEST(MenuRomReader, ReadsEachHeaderFieldFromItsBytes) {
    TempDir dir;
    Bytes file = EmulatorBytes(64);
    const Bytes rom = SizedImage(1, 0, 16400, 5, 0x10);
    Append(file, ExpectedHeader("Zed \xc3\xa9", 16400, 0x80000025, 0x12345678));
    file[64 + 44] = 0x01;  // the reserved word, read as it stands
    Append(file, rom);
    WriteBytes(dir.File("m.gba"), file);
    const MenuRomContents contents = ReadMenuRom(dir.File("m.gba"), {.emulatorImageLength = 64});
    ASSERT_EQ(contents.entries.size(), 1u);
    const MenuRomEntry& e = contents.entries[0];
    EXPECT_EQ(SeenOf(contents),
              (std::vector<Seen>{{1, 64, "Zed \xc3\xa9", 16400, 0x80000025, 0x12345678, 16400, ZlibCrc(rom, 16), 1}}));
    EXPECT_EQ(e.reserved, 1u);
    // The header is 48 bytes long, so the data begins at 64 + 48 = 112.
    EXPECT_EQ(e.DataOffset(), 112u);

    // A title field without its terminator: the last byte is the terminator's place all the same.
    std::fill(file.begin() + 64, file.begin() + 96, 'T');
    WriteBytes(dir.File("m.gba"), file);
    const MenuRomContents unended = ReadMenuRom(dir.File("m.gba"), {.emulatorImageLength = 64});
    ASSERT_EQ(unended.entries.size(), 1u);
    EXPECT_EQ(unended.entries[0].title, std::string(31, 'T'));
}

// As the writer's copy rule puts it: up to 4096 bytes at its exact length, then rounded to words, and
// nothing of an image of 3 bytes or less.
TEST(MenuRomReader, AnImageOfAnyLengthIsFollowedByItsCopiedLength) {
    for (const std::size_t length : {2, 3, 4, 1001, 4095, 4096, 4097, 4099, 4100}) {
        SCOPED_TRACE(length);
        MenuRomFixture f;
        f.emulator = EmulatorBytes(length);
        // The fixture's constructor has already put 5001 bytes on the disk. Setting the member
        // alone would leave that file as it is, and the writer works from the file.
        WriteBytes(f.settings.kestrix, f.emulator);
        f.Add("a.nes", "A", SizedImage(1, 0, 16400, 1));
        f.Build();
        const MenuRomContents contents = ReadMenuRom(f.settings.romfile, {.emulatorImageLength = length});
        ASSERT_EQ(contents.entries.size(), 1u);
        // Worked through: 3 gives 0, 1001 stays 1001 although it is not aligned, 4096 stays 4096,
        // and 4097 and 4099 both become 4100. The reader is told the image's own length and must
        // do this rounding itself.
        EXPECT_EQ(contents.entries[0].headerOffset, length <= 3 ? 0 : length <= 4096 ? length : (length + 3) & ~3u);
        EXPECT_EQ(contents.fault, MenuRomFaultAt{});
    }
}

// A good file of three ROMs and a change to it.
struct FaultCase {
    const char* name;
    // Changes the bytes of the good file in memory; the test writes them back over the menu ROM
    // afterwards. It may also change the length.
    std::function<void(Bytes&)> damage;
    // Compared whole, with offset and values and not just the kind. The ROM number counts from 1
    // and is 0 when the fault belongs to no single ROM.
    MenuRomFaultAt fault;
    bool bySearchToo;  // the search finds the same fault (a damaged first header looks like image)
};

// With 16400 bytes for each ROM, one link of the chain is 16448 bytes: the headers stand at 5004,
// 21452 and 37900, and kEnd is 54348.
constexpr uint64_t kRom1 = 5004, kRom2 = kRom1 + 48 + 16400, kRom3 = kRom2 + 48 + 16400;
constexpr uint64_t kEnd = kRom3 + 48 + 16400;

// Stores the lowest byte first and writes over four bytes that must exist already: the buffer does
// not grow, so at + 3 has to be inside it.
void PutLe32(Bytes& bytes, uint64_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(MenuRomReader, VerifyNamesEachFault) {
    // The sizes are picked to fail one check each. 16398 is within the file but leaves 2 when
    // divided by 4; 49200 is a multiple of 4 but runs from 21500 to 70700, past 54348. 0xFFFFFFD0
    // is 48 below 2^32, so a 32-bit sum of data offset and size would come back to the header and
    // the chain would circle there. A size of 0 leaves no room for the magic, even though the
    // bytes that follow begin with it.
    const FaultCase cases[] = {
        {"the file ends within a header",
         [](Bytes& b) { b.resize(kRom3 + 40); },
         {MenuRomFault::HeaderTruncated, 3, kRom3},
         true},
        {"a size that is no multiple of 4",
         [](Bytes& b) { PutLe32(b, kRom2 + 32, 16398); },
         {MenuRomFault::SizeNotMultipleOf4, 2, kRom2, 16398},
         true},
        {"a size past the end",
         [](Bytes& b) { PutLe32(b, kRom2 + 32, 16400 * 3); },
         {MenuRomFault::SizePastEnd, 2, kRom2, 16400 * 3},
         true},
        // By search too: a header before the first whole chain, its magic behind it, is one that failed.
        {"a 4 GiB size",
         [](Bytes& b) { PutLe32(b, kRom1 + 32, 0xFFFFFFFC); },
         {MenuRomFault::SizePastEnd, 1, kRom1, 0xFFFFFFFC},
         true},
        {"a size that would wrap round to its own header",
         [](Bytes& b) { PutLe32(b, kRom2 + 32, 0xFFFFFFD0); },
         {MenuRomFault::SizePastEnd, 2, kRom2, 0xFFFFFFD0},
         true},
        {"a size of 0", [](Bytes& b) { PutLe32(b, kRom2 + 32, 0); }, {MenuRomFault::NoInesMagic, 2, kRom2, 0}, true},
        {"data without the iNES magic",
         [](Bytes& b) { b[kRom2 + 48 + 3] = 0x1B; },
         {MenuRomFault::NoInesMagic, 2, kRom2, 16400},
         true},
        {"a byte after the last ROM",
         [](Bytes& b) {
             // The nonzero byte is the seventh, hence the offset kEnd + 6. The length, 54356, is
             // no power of two either, so this also fixes which of the two faults is named.
             Append(b, {0, 0, 0, 0, 0, 0, 1, 0});
         },
         {MenuRomFault::NotZeroAfterLastRom, 0, kEnd + 6},
         true},
        {"padding to a length that is no power of two",
         [](Bytes& b) { b.resize(kEnd + 100, 0); },
         {MenuRomFault::PaddingNotPowerOfTwo, 0, kEnd, kEnd + 100},
         true},
        {"a file too big for the cartridge",
         [](Bytes& b) { b.resize(std::size_t{64} << 20, 0); },
         {MenuRomFault::TooBigForCartridge, 0, 0, std::size_t{64} << 20, 32u << 20},
         true},
    };
    for (const FaultCase& c : cases) {
        for (const bool imageKnown : {true, false}) {
            if (!imageKnown && !c.bySearchToo) continue;
            SCOPED_TRACE(::testing::Message() << c.name << (imageKnown ? ", image known" : ", by search"));
            MenuRomFixture f;
            for (const char* title : {"A", "B", "C"})
                f.Add(std::string(title) + ".nes", title, SizedImage(1, 0, 16400, 1));
            Bytes bytes = f.Build();
            // The damages and the expected faults use fixed offsets. If the writer's layout moved,
            // they would hit other bytes, so the case stops here.
            ASSERT_EQ(bytes.size(), kEnd);
            c.damage(bytes);
            WriteBytes(f.settings.romfile, bytes);
            MenuRomReadOptions options;
            if (imageKnown) options.emulatorImageLength = f.emulator.size();
            const MenuRomContents contents = ReadMenuRom(f.settings.romfile, options);
            // The limit is passed for the 64 MiB case: its zeros and its power-of-two length are
            // in order, and its size alone is the fault.
            EXPECT_EQ(VerifyMenuRom(contents, kCartridgeLimit), c.fault);
            // The ROMs before the fault are still there to be shown and extracted.
            if (c.fault.rom > 0) {
                // A fault in ROM 3 leaves two entries. Faults with ROM number 0 are kept out by
                // the condition, since 0 - 1 would turn into a huge unsigned count.
                EXPECT_EQ(contents.entries.size(), static_cast<std::size_t>(c.fault.rom - 1));
            }
        }
    }
}

TEST(MenuRomReader, FaultsOfTheWholeFile) {
    TempDir dir;
    const std::string path = dir.File("m.gba");
    struct Case {
        const char* name;
        // Puts the file at path, or does nothing for the case where it must be missing.
        std::function<void()> write;
        MenuRomReadOptions options;
        MenuRomFaultAt fault;
    };
    const Case cases[] = {
        {"a missing file", [] {}, {}, {MenuRomFault::Unreadable}},
        {"no headers anywhere", [&] { WriteBytes(path, EmulatorBytes(100000)); }, {}, {MenuRomFault::NoHeaders}},
        {"an empty file", [&] { WriteBytes(path, {}); }, {}, {MenuRomFault::NoHeaders}},
        // An image of up to 4096 bytes is copied at its exact length, a longer one rounded to words.
        {"a file shorter than the image",
         [&] { WriteBytes(path, EmulatorBytes(4000)); },
         {.emulatorImageLength = 4001},
         {MenuRomFault::ImagePastEnd, 0, 0, 4001}},
        {"a file shorter than a long image",
         [&] { WriteBytes(path, EmulatorBytes(5000)); },
         {.emulatorImageLength = 5001},
         {MenuRomFault::ImagePastEnd, 0, 0, 5004}},
        // Sparse: nothing is read of it.
        {"a file larger than any menu ROM",
         [&] {
             WriteBytes(path, {});
             // Lengthens the empty file without writing data. The assertion leaves just this
             // lambda when it fails, not the whole test.
             ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMaxMenuRomFile + 1)), 0);
         },
         {},
         {MenuRomFault::TooLarge, 0, 0, kMaxMenuRomFile + 1, kMaxMenuRomFile}},
        {"more ROMs than a menu holds",
         [&] {
             Bytes bytes = EmulatorBytes(64);
             // Runs once more than the limit, so 4097 ROMs are written. Each takes 48 + 4 = 52
             // bytes, which puts the header of the one too many at 64 + 52 * 4096 = 213056.
             for (int i = 0; i <= kMaxMenuRoms; ++i) {
                 // Four bytes are the shortest ROM that passes: a multiple of 4 with room for the
                 // magic. That keeps the file small.
                 Append(bytes, ExpectedHeader("R", 4));
                 Append(bytes, {'N', 'E', 'S', 0x1A});
             }
             WriteBytes(path, bytes);
         },
         {.emulatorImageLength = 64},
         {MenuRomFault::TooManyRoms, kMaxMenuRoms + 1, 64 + 52 * 4096, 4096}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path, so what an earlier one wrote must be gone before the next,
        // above all where the file is to be missing.
        std::filesystem::remove(path);
        c.write();
        // Looks at the fault that reading itself reports, without VerifyMenuRom.
        EXPECT_EQ(ReadMenuRom(path, c.options).fault, c.fault);
    }
}

TEST(MenuRomReader, HostileFilesEndWithAFaultOrFewerRoms) {
    MenuRomFixture f;
    for (const char* title : {"A", "B"}) f.Add(std::string(title) + ".nes", title, SizedImage(1, 0, 16400, 1));
    const Bytes good = f.Build();
    // Cut anywhere, the file gives the ROMs before the cut and a fault; only the whole file is sound.
    for (std::size_t length = 0; length < good.size() + 97; length += 97) {
        // The loop runs one step past the end and is held back here, so the last round has the
        // whole file even though its length is no multiple of 97. As 97 is odd, the cuts fall at
        // all alignments within a word.
        const std::size_t cut = std::min(length, good.size());
        SCOPED_TRACE(cut);
        WriteBytes(f.settings.romfile, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
        for (const auto image : {std::optional<uint64_t>(5001), std::optional<uint64_t>()}) {
            const MenuRomContents contents = ReadMenuRom(f.settings.romfile, {.emulatorImageLength = image});
            // Checks both directions: a cut file must have a fault, and the whole one must have
            // none.
            EXPECT_EQ(contents.fault.kind == MenuRomFault::None, cut == good.size());
            EXPECT_LE(contents.entries.size(), 2u);
        }
    }
    // Every aligned word the iNES magic: each place is a candidate, none a whole chain.
    Bytes magic;
    // Makes 1 MiB. Read as a header, any aligned place has the magic in its size field too, which
    // is 0x1A53454E: far past the end and no multiple of 4.
    for (int i = 0; i < (1 << 18); ++i) Append(magic, {'N', 'E', 'S', 0x1A});
    WriteBytes(f.settings.romfile, magic);
    EXPECT_NE(ReadMenuRom(f.settings.romfile).fault.kind, MenuRomFault::None);
}

TEST(MenuRomReader, InesImageLengthFromTheBankCounts) {
    struct Case {
        const char* name;
        std::vector<uint8_t> header;  // bytes 4 to 9
        uint64_t length;
    };
    // A length of 0 stands for a header that gives no usable size. In byte 9 the low half extends
    // the PRG count and the high half the CHR count, so 0x12 makes them 0x201 and 0x102. When the
    // PRG half is 0xF, byte 4 holds an exponent and a multiplier: 41 is exponent 10 and multiplier
    // bits 1, so 2^10 * (2 * 1 + 1) = 3072 bytes. 0xFF read that way is 2^63 * 7, which doesn't
    // fit 64 bits.
    const Case cases[] = {
        {"iNES", {2, 1, 0, 0, 0, 0}, 16 + 32768 + 8192},
        {"a trainer", {1, 0, 0x04, 0, 0, 0}, 16 + 512 + 16384},
        {"NES 2.0 high nibbles", {1, 2, 0, 0x08, 0, 0x12}, 16 + (0x201 * 16384ull) + (0x102 * 8192ull)},
        {"NES 2.0 exponent and multiplier", {(10 << 2) | 1, 0, 0, 0x08, 0, 0x0F}, 16 + 3 * 1024},
        {"no PRG banks", {0, 1, 0, 0, 0, 0}, 0},
        {"NES 2.0 of more than any ROM", {0xFF, 0, 0, 0x08, 0, 0x0F}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes header = {'N', 'E', 'S', 0x1A};
        Append(header, c.header);
        header.resize(16, 0);
        EXPECT_EQ(InesImageLength(header), c.length);
    }
    EXPECT_EQ(InesImageLength(Bytes{'N', 'E', 'S', 0x1B, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0u);
    // The magic is right, but 5 bytes are fewer than the 16 of a header, so no length is given.
    EXPECT_EQ(InesImageLength(Bytes{'N', 'E', 'S', 0x1A, 1}), 0u);
}

TEST(MenuRomExtract, SafeFileNames) {
    struct Case {
        const char* title;
        const char* name;
    };
    // The 7 passed below shows up just where nothing usable is left of the title. A bad UTF-8 byte
    // becomes one underscore each, so the two overlong bytes give two. Windows keeps device names
    // such as CON and LPT1 for itself in any case and with any extension; COM10 is not among them.
    const Case cases[] = {
        {"Alpha", "Alpha"},
        {"* 12. Small One", "12. Small One"},
        {"  3. Padded", "3. Padded"},
        {"AC/DC: Live?", "AC_DC_ Live_"},
        {"a<b>c\"d|e*f\\g", "a_b_c_d_e_f_g"},
        {"tab\there", "tab_here"},
        {"Pok\xc3\xa9mon", "Pok\xc3\xa9mon"},
        {"Latin \xe9t\xe9", "Latin _t_"},
        {"overlong \xc0\xaf", "overlong __"},
        {"..hidden..", "hidden"},
        {" . ", "ROM 7"},
        {"", "ROM 7"},
        {"con", "con_"},
        {"LPT1.txt", "LPT1.txt_"},
        {"COM10", "COM10"},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeRomFileName(c.title, 7), c.name) << c.title;
}

TEST(MenuRomExtract, NeverOverwritesAndNumbersTakenNames) {
    MenuRomFixture f;
    const Bytes one = SizedImage(1, 0, 16400, 1), two = SizedImage(1, 0, 16400, 2);
    f.Add("a.nes", "Same", one);
    f.Add("b.nes", "Same", two);
    f.Build();
    const std::string out = f.dir.File("out");
    std::filesystem::create_directory(out);
    // Takes the first choice of name before the extraction starts. The first ROM must then move on
    // to "(2)" and the second, which has the same title, to "(3)".
    WriteBytes(out + "/Same.nes", {'k', 'e', 'e', 'p'});
    const MenuRomContents contents = ReadMenuRom(f.settings.romfile);
    const auto extracted = ExtractMenuRom(f.settings.romfile, contents, out);
    EXPECT_EQ(extracted, (std::vector<ExtractedRom>{{1, out + "/Same (2).nes", 16400, ExtractStatus::Written},
                                                    {2, out + "/Same (3).nes", 16400, ExtractStatus::Written}}));
    EXPECT_EQ(ReadBytes(out + "/Same.nes"), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(ReadBytes(out + "/Same (2).nes"), one);
    EXPECT_EQ(ReadBytes(out + "/Same (3).nes"), two);

    // A folder that cannot be made: each ROM fails, and nothing is left behind.
    WriteBytes(f.dir.File("file"), {});
    // The parent is a plain file, so no folder can be made below it, whatever rights the test runs
    // with.
    const auto failed = ExtractMenuRom(f.settings.romfile, contents, f.dir.File("file") + "/sub");
    ASSERT_EQ(failed.size(), 2u);
    for (const ExtractedRom& rom : failed) EXPECT_EQ(rom.status, ExtractStatus::UnableToCreate);
}

TEST(MenuRomMatch, EachRomAgainstTheFolder) {
    MenuRomFixture f;
    f.settings.number = 1;
    const Bytes alpha = SizedImage(1, 0, 16400, 1), beta = SizedImage(1, 0, 16400, 2);
    Bytes tagged = SizedImage(1, 0, 16400, 3);
    // 16401 bytes, stored as 16404. This ROM is missing from the expected results, so the match
    // has to see past the three filler bytes.
    Append(tagged, {'t'});
    f.Add("alpha.nes", "Alpha", alpha);
    f.Add("beta.nes", "Beta", beta);
    f.Add("tagged.nes", "Tagged", tagged);
    f.Add("gone.nes", "Gone", SizedImage(1, 0, 16400, 4));
    // The title has 30 characters and the header keeps 31 bytes, so the number put in front pushes
    // its end out.
    f.Add("long.nes", "A Title Longer Than The Header", SizedImage(1, 0, 16400, 5));
    f.Build();
    const MenuRomContents contents = ReadMenuRom(f.settings.romfile);
    ASSERT_EQ(contents.entries.size(), 5u);

    RomCatalogue& catalogue = f.catalogue;
    catalogue.entries[1].crc ^= 1;                           // beta.nes changed since
    catalogue.entries.erase(catalogue.entries.begin() + 3);  // gone.nes is gone
    catalogue.entries[3].crc ^= 1;                           // the long title is found by what the header kept of it
    // Just the ROMs that differ are listed: the number in the menu, the finding, and the index in
    // the catalogue or -1. ROM 5 is at index 3 because the erase moved it down by one.
    EXPECT_EQ(MatchCatalogue(contents, catalogue, MenuLineStyle::Of(f.settings)),
              (std::vector<RomMatchResult>{
                  {2, RomMatch::Changed, 1}, {4, RomMatch::NotFound, -1}, {5, RomMatch::Changed, 3}}));
}

// Several files share a title: a ROM is never taken for an excluded file, nor for a file that is no
// ROM, and of several files that go into the menu under its title, the one of its number is its own.
TEST(MenuRomMatch, ANameIsAFileThatGoesIntoTheMenu) {
    struct Case {
        const char* name;
        int number;
        std::vector<RomMatchResult> results;
    };
    // The menu holds Europe as ROM 1 and Japan as ROM 2. Europe still matches by its CRC, so ROM 2
    // alone is reported, and its title without a number fits both files.
    const Case cases[] = {
        {"numbered: the number tells the two Mappys apart", 1, {{2, RomMatch::Changed, 3}}},
        {"not numbered: two files of the name are none", 0, {{2, RomMatch::NotFound, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRomFixture f;
        f.settings.number = c.number;
        f.Add("Mappy (Asia) (Pirate).nes", "Mappy", SizedImage(1, 0, 16400, 1)).current.excluded = 1;
        f.Add("Mappy (Europe).nes", "Mappy", SizedImage(1, 0, 16400, 2));
        f.Add("Mappy (Hack).nes", "Mappy", Bytes{'t', 'e', 'x', 't'}).notInes = true;
        f.Add("Mappy (Japan).nes", "Mappy", SizedImage(1, 0, 16400, 3));
        // Build throws when the writer reports a ROM as left out, so the excluded file and the one
        // that is no ROM must be passed over without such a report.
        f.Build();
        const MenuRomContents contents = ReadMenuRom(f.settings.romfile);
        ASSERT_EQ(contents.entries.size(), 2u);
        f.catalogue.entries[3].crc ^= 1;  // "Mappy (Japan).nes" changed since
        EXPECT_EQ(MatchCatalogue(contents, f.catalogue, MenuLineStyle::Of(f.settings)), c.results);
    }
}

// A number goes only when a dot and a space follow it. "1942" has no dot and "10.Yard Fight" no
// space, so both are titles as they stand.
TEST(MenuRomMatch, BareTitles) {
    EXPECT_EQ(BareMenuTitle("* 12. Alpha"), "Alpha");
    EXPECT_EQ(BareMenuTitle("  3. Beta"), "Beta");
    EXPECT_EQ(BareMenuTitle("4. Gamma"), "Gamma");
    EXPECT_EQ(BareMenuTitle("1942"), "1942");
    EXPECT_EQ(BareMenuTitle("10.Yard Fight"), "10.Yard Fight");
}

}  // namespace
}  // namespace tarvelin
