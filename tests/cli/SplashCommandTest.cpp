// `tarvelin splash import` and `tarvelin splash render`: pictures to splash files byte for byte, the
// way back through a PNG, a raw file of the wrong length, and failures that write nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli/CliRun.h"

namespace tarvelin::testing {
namespace {

// Runs the command line program in a throwaway folder per case and judges it by exit status,
// standard output, standard error and the bytes left on disk. The helpers before the first test
// build small pictures in memory, valid ones and deliberately broken ones, so no test needs a
// picture from outside. Expected screens are checked as 16-bit words in a raw file of 240 x 160 x
// 2 = 76800 bytes. Tests that expect success read the output back, and those that expect refusal
// mostly compare the folder before and after.
constexpr std::size_t kScreenBytes = 76800;

// The 54 bytes of a BMP's headers, for pixel data of dataSize bytes right after them.
Bytes BmpHeader(int32_t width, int32_t height, uint16_t bpp, uint32_t dataSize) {
    // The two letters, the file size, a reserved word and the pixel offset make 14 bytes; the info
    // header that starts with its own size, 40, makes the rest. Neither size nor dataSize is
    // checked against the other, so a caller can declare pixels that it never appends.
    Bytes bmp = {'B', 'M'};
    // BMP fields are little-endian, so the lowest byte goes first whatever the host's byte order.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        bmp.push_back(static_cast<uint8_t>(v & 0xFF));
        bmp.push_back(static_cast<uint8_t>(v >> 8));
    };
    put32(54 + dataSize);
    put32(0);
    put32(54);
    put32(40);
    // The cast keeps the bit pattern of a negative size: INT32_MIN is stored as 0x80000000, which
    // a reader of the signed field sees as -2147483648.
    put32(static_cast<uint32_t>(width));
    put32(static_cast<uint32_t>(height));
    put16(1);
    put16(bpp);
    put32(0);
    put32(dataSize);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    return bmp;
}

// A 24-bit BMP of pixels given top row first, as {red, green, blue} triples.
Bytes Bmp(int width, int height, const std::vector<std::array<uint8_t, 3>>& pixels) {
    // BMP rows are padded to a multiple of 4 bytes. A width of 3 has 9 bytes of pixels and gives
    // (9 + 3) / 4 * 4 = 12, so 3 zero bytes follow each row.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    Bytes bmp = BmpHeader(width, height, 24, static_cast<uint32_t>(rowBytes * height));
    for (int y = height - 1; y >= 0; --y) {  // bottom row first
        for (int x = 0; x < width; ++x) {
            const auto& p = pixels[static_cast<std::size_t>(y * width + x)];
            // A 24-bit BMP stores blue, green, red, the reverse of the triples.
            bmp.insert(bmp.end(), {p[2], p[1], p[0]});
        }
        bmp.resize(bmp.size() + static_cast<std::size_t>(rowBytes - width * 3), 0);
    }
    return bmp;
}

// A JPEG of one 8 x 8 block whose Huffman table claims 16 x 200 codes, more than the 256 any table may
// have, and supplies them all.
Bytes OversizedHuffmanJpeg() {
    // Start of image, then a quantization table segment of 0x43 = 67 bytes: 2 for the length, 1
    // for the table's id and the 64 ones appended next. Everything but the Huffman table is kept
    // well formed, so that the table is what a decoder stops at.
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    jpeg.resize(jpeg.size() + 64, 1);
    jpeg.insert(jpeg.end(), {0xFF, 0xC0, 0x00, 0x0B, 8, 0x00, 0x08, 0x00, 0x08, 1, 1, 0x11, 0x00});
    // The length counts itself (2), the table id (1), the 16 per-length counts and the symbols:
    // 3219, or 0x0C93, written high byte first. It is truthful, so the segment can't be refused as
    // cut short.
    const int codes = 16 * 200, length = 2 + 1 + 16 + codes;
    jpeg.insert(jpeg.end(), {0xFF, 0xC4, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0x00});
    // Sixteen copies of the value 200, one count for each code length from 1 to 16 bits.
    jpeg.insert(jpeg.end(), 16, 200);
    for (int i = 0; i < codes; ++i) jpeg.push_back(static_cast<uint8_t>(i));
    jpeg.insert(jpeg.end(), {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, 0x00, 0x3F, 0x00, 0x12, 0x34, 0xFF, 0xD9});
    return jpeg;
}

uint16_t WordAt(const Bytes& raw, int x, int y) {
    // Rows follow each other without padding, two bytes a pixel: pixel (0, 40) starts at byte 40 *
    // 240 * 2 = 19200. Nothing checks the range, so callers must know the size of raw first.
    const std::size_t at = (static_cast<std::size_t>(y) * 240 + static_cast<std::size_t>(x)) * 2;
    return static_cast<uint16_t>(raw[at] | (raw[at + 1] << 8));
}

TEST(CliSplash, ImportWritesTheSplashFile) {
    // The expected words hold red in bits 0 to 4, green in 5 to 9 and blue in 10 to 14: 0x001F,
    // 0x03E0 and 0x7C00 are the pure colours.
    struct Probe {
        int x, y;
        uint16_t word;
    };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string target;  // in the folder
        std::string out;     // with HOME for the folder
        std::vector<Probe> probes;
    };
    // Fitting 3 x 1 into 240 x 160 scales by 80, giving 240 x 80 with 40 black rows on either
    // side, so the probes straddle rows 39/40 and 119/120. Stretching fills all 160 rows with
    // bands 80 columns wide, hence the probes at columns 79, 80 and 160. The hint about usesplash
    // is expected only when no OUT is given.
    const Case cases[] = {
        {"fit, into the splashfile path: black borders above and below",
         {"splash", "import", "rgb.bmp"},
         "splash.raw",
         "Wrote HOMEsplash.raw (76800 bytes) from rgb.bmp (3 x 1, fit)\n"
         "The menu ROM takes it once usesplash is on: tarvelin set usesplash on\n",
         {{0, 39, 0x0000}, {0, 40, 0x001F}, {80, 40, 0x03E0}, {239, 119, 0x7C00}, {239, 120, 0x0000}}},
        {"stretch, into a file of its own",
         {"splash", "import", "rgb.bmp", "own.raw", "--scale", "stretch", "--dither", "floyd"},
         "own.raw",
         "Wrote own.raw (76800 bytes) from rgb.bmp (3 x 1, stretch)\n",
         {{0, 0, 0x001F}, {79, 159, 0x001F}, {80, 0, 0x03E0}, {160, 159, 0x7C00}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder folder;
        folder.Write("rgb.bmp", Bmp(3, 1, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}));
        const RunResult result = folder.Run(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        std::string expected = c.out;
        // The folder differs on each run, so its path is filled in here. Home() has to end in a
        // separator, since the file name follows HOME directly; the case without the placeholder
        // is compared as it stands.
        if (const auto home = expected.find("HOME"); home != std::string::npos)
            expected.replace(home, 4, folder.Home());
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(result.err, "");
        const Bytes raw = ReadBytes(folder.File(c.target));
        // Must stop the test on a wrong size, because WordAt would index past the end.
        ASSERT_EQ(raw.size(), kScreenBytes);
        for (const Probe& probe : c.probes)
            EXPECT_EQ(WordAt(raw, probe.x, probe.y), probe.word) << probe.x << "," << probe.y;
    }
}

TEST(CliSplash, RenderedPngImportsBackToTheSameBytes) {
    CliFolder folder;
    Bytes raw(kScreenBytes);
    for (std::size_t i = 0; i < raw.size(); i += 2) {
        // Spreads varied colours over the screen; at i = 2 the word is 81006 & 0x7FFF = 0x3C6E, or
        // red 14, green 3, blue 15. The mask keeps bit 15 clear, as it belongs to no colour
        // channel and a picture could not carry it back.
        const auto word = static_cast<uint16_t>((i * 40503u) & 0x7FFF);
        raw[i] = static_cast<uint8_t>(word & 0xFF);
        raw[i + 1] = static_cast<uint8_t>(word >> 8);
    }
    folder.Write("splash.raw", raw);
    // With a single argument render takes it as the picture to write and reads the splashfile
    // path; with two, as in the next test, the first is the raw file to read.
    const RunResult render = folder.Run({"splash", "render", "shown.png"});
    EXPECT_EQ(render.status, 0) << render.err;
    EXPECT_EQ(render.out, "Wrote shown.png from " + folder.Home() + "splash.raw\n");
    EXPECT_EQ(render.err, "");
    const Bytes png = ReadBytes(folder.File("shown.png"));
    // Guards the iterator arithmetic below, which needs eight bytes.
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));

    const RunResult import = folder.Run({"splash", "import", "shown.png", "back.raw"});
    EXPECT_EQ(import.status, 0) << import.err;
    // Holds only if import's default scaling and dithering leave every word of a rendered screen
    // unchanged.
    EXPECT_EQ(ReadBytes(folder.File("back.raw")), raw);
}

TEST(CliSplash, RawOfTheWrongLengthIsShownWithAWarning) {
    CliFolder folder;
    folder.Write("short.raw", {0x1F, 0x00, 0xE0});  // one red pixel and half a word
    const RunResult render = folder.Run({"splash", "render", "short.raw", "short.png"});
    EXPECT_EQ(render.status, 0);
    // A wrong length is a warning on standard error, not a failure: the status stays 0 and the
    // picture is written.
    EXPECT_EQ(render.err,
              "tarvelin: splash render: The splash file is 3 bytes, not 76800: what it lacks of the screen shows "
              "black.\n");
    ASSERT_EQ(folder.Run({"splash", "import", "short.png", "again.raw"}).status, 0);
    Bytes expected(kScreenBytes, 0);
    // Only the first word survives. The lone 0xE0 is dropped, not completed with a zero byte, or
    // expected[2] would be 0xE0 too.
    expected[0] = 0x1F;
    EXPECT_EQ(ReadBytes(folder.File("again.raw")), expected);
}

// A splashfile path or an OUT that names the emulator image, the main database, one of the program's
// own files or its undo history is refused: the splash would destroy it without a word.
TEST(CliSplash, ImportNeverWritesOverAFileThatTheProgramReadsOrKeeps) {
    struct Case {
        const char* name;
        std::string file;  // in the folder
        bool asSetting;    // as the splashfile setting, else as OUT
    };
    const Case cases[] = {
        {"the emulator image", "kestrix.gba", true},
        {"the main database", "tarvelw.mdb", true},
        {"the custom database", "tarvelw.cdb", true},
        {"the settings", "tarvelw.ini", false},
        {"the menu order", "tarvelw.ord", false},
        {"the undo history's list", "tarvelw.undo/steps", true},
        {"a new file in the undo history", "tarvelw.undo/splash.raw", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder folder;
        folder.Write("rgb.bmp", Bmp(3, 1, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}));
        folder.WriteText("kestrix.gba", "KTRX");
        folder.WriteText("tarvelw.mdb", MainDatabaseText({}));
        folder.WriteText("tarvelw.ord", "0000abcd|Game.nes\r\n");
        folder.Write("Game.nes", InesImage(64, 1));
        ASSERT_EQ(folder.Run({"rename", "1", "Mine"}).status, 0);
        // Setting a protected path succeeds; the refusal comes only at import. In the OUT cases
        // the setting names a harmless file, so OUT alone can be the cause of the refusal.
        ASSERT_EQ(folder.Run({"set", "splashfile", folder.File(c.asSetting ? c.file : "splash.raw")}).status, 0);
        // Taken after all the set-up commands, so that any difference later is the work of import.
        const auto before = Snapshot(folder.dir.Path());
        std::vector<std::string> args = {"splash", "import", "rgb.bmp"};
        if (!c.asSetting) args.push_back(folder.File(c.file));
        const RunResult result = folder.Run(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "tarvelin: splash import: " + folder.File(c.file) +
                                  " is one of the files that the program reads or keeps; write the splash file "
                                  "elsewhere: tarvelin splash import PICTURE OUT\n");
        EXPECT_EQ(Snapshot(folder.dir.Path()), before);
    }
}

TEST(CliSplash, FailuresWriteNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string err;  // the start of standard error
    };
    // Status 2 marks a bad option value, reported even though notes.txt is no picture either; the
    // other failures give 1. In the last case the 6-byte raw file first draws the length warning,
    // so that is how standard error starts, and the status shows that the write then failed.
    const Case cases[] = {
        {"no such picture",
         {"splash", "import", "missing.png"},
         1,
         "tarvelin: splash import: cannot read missing.png: no such file\n"},
        // Neither would ever end, nor is either missing.
        {"a FIFO",
         {"splash", "import", "pipe.png"},
         1,
         "tarvelin: splash import: cannot read pipe.png: not a regular file\n"},
        {"a device",
         {"splash", "import", "/dev/urandom"},
         1,
         "tarvelin: splash import: cannot read /dev/urandom: not a regular file\n"},
        {"a folder", {"splash", "import", "."}, 1, "tarvelin: splash import: cannot read .: not a regular file\n"},
        {"not a picture",
         {"splash", "import", "notes.txt"},
         1,
         "tarvelin: splash import: notes.txt is not a PNG, BMP or JPEG picture that can be read"},
        {"no splash file",
         {"splash", "render", "preview.png"},
         1,
         "tarvelin: splash render: cannot read the splash file "},
        {"unknown scaling",
         {"splash", "import", "notes.txt", "--scale", "zoom"},
         2,
         "tarvelin: splash import: --scale: zoom not in"},
        {"no output directory",
         {"splash", "render", "notes.txt", "missing/preview.png"},
         1,
         "tarvelin: splash render: The splash file is 6 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder folder;
        folder.WriteText("notes.txt", "notes\n");
        ASSERT_EQ(::mkfifo(folder.File("pipe.png").c_str(), 0600), 0);
        const RunResult result = RunChangingNothing(folder, c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, "");
        // Compares only the beginning, since some messages go on with a path or a decoder's
        // reason. A shorter output is no problem for substr at position 0; it simply fails to
        // match.
        EXPECT_EQ(result.err.substr(0, c.err.size()), c.err) << result.err;
    }
}

TEST(CliSplash, HostilePicturesAreRefused) {
    struct Case {
        const char* name;
        Bytes picture;
        std::string reason;
    };
    // Each header fails at a different check. 32768 x 16384 at 4 bytes a pixel is 2^31 bytes and
    // breaks the side limit, while 4000 x 4000 is within it and fails for want of data. The
    // 8193-pixel BMP is complete and just one pixel too wide, so only the limit can refuse it.
    const Case cases[] = {
        {"a JPEG with a Huffman table past 256 codes", OversizedHuffmanJpeg(), "Bogus Huffman table definition"},
        {"a BMP -2^31 pixels wide", BmpHeader(INT32_MIN, 1, 24, 0), "the picture is -2147483648 x 1 pixels"},
        {"a BMP header claiming 2 GiB of pixels", BmpHeader(32768, 16384, 32, 0),
         "the picture is 32768 x 16384 pixels, more than 8192 on a side"},
        {"a BMP header claiming pixels it does not have", BmpHeader(4000, 4000, 32, 0),
         "the BMP pixel data ends early"},
        {"a BMP wider than 8192 pixels", Bmp(8193, 1, std::vector<std::array<uint8_t, 3>>(8193, {1, 2, 3})),
         "the picture is 8193 x 1 pixels, more than 8192 on a side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFolder folder;
        // The name has no extension, so the format has to be found from the contents.
        folder.Write("picture", c.picture);
        const RunResult result = RunChangingNothing(folder, {"splash", "import", "picture", "out.raw"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "tarvelin: splash import: picture is not a PNG, BMP or JPEG picture that can be read (" +
                                  c.reason + ")\n");
    }
}

TEST(CliSplash, PictureFilePastTheCapIsRefusedUnread) {
    CliFolder folder;
    folder.Write("huge.bmp", Bmp(1, 1, {{1, 2, 3}}));
    // One byte past 256 MiB. The growth reads as zeros after a valid 1 x 1 BMP, so the size is the
    // only ground for refusal.
    std::filesystem::resize_file(folder.File("huge.bmp"), (uint64_t{256} << 20) + 1);
    // Not through RunChangingNothing, which would read the file twice.
    const RunResult result = folder.Run({"splash", "import", "huge.bmp", "out.raw"});
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(folder.Exists("out.raw"));
    EXPECT_EQ(result.err, "tarvelin: splash import: cannot read huge.bmp: the file is too large for a picture\n");
}

}  // namespace
}  // namespace tarvelin::testing
