// Hostile input: damaged and oversized zip archives (with the memory they may cost), files of the
// sizes around the iNES header, odd directory entries and names, more files than the catalogue
// takes, and text files with overlong lines, NUL bytes and lone CRs.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "app/AppState.h"
#include "app/JobTrace.h"
#include "app/Jobs.h"
#include "app/MenuOrder.h"
#include "catalogue/PathScan.h"
#include "catalogue/RomIdentity.h"
#include "catalogue/ZipMember.h"
#include "database/CrcKey.h"
#include "database/CustomDatabase.h"
#include "database/DatImport.h"
#include "database/MainDatabase.h"
#include "menurom/MenuRomWriter.h"
#include "settings/IniFile.h"
#include "settings/WindowState.h"
#include "support/ChildProcess.h"
#include "support/RomFixtures.h"

namespace tarvelin {
namespace {

using testing::AppendLe32;
using testing::Bytes;
using testing::InesImage;
using testing::JobTrace;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteZip;

using namespace std::string_literals;

// The type is long so that products such as 128 * kMiB can be compared with the long that
// ExtraPeakMemory returns without mixing signed and unsigned values.
constexpr long kMiB = 1 << 20;

struct Folder {
    TempDir dir;
    // Initialised from dir, so dir has to be declared before it.
    AppState state = AppState::ForProgramDir(dir.Dir());
    Bytes emulator = InesImage(1000, 9);

    Folder() {
        state.settings.rompath = dir.Dir() + "roms/";
        state.settings.cleanlist = 0;
        state.mappers.values = {0};
        std::filesystem::create_directory(state.settings.rompath);
        WriteBytes(state.settings.kestrix, emulator);
    }
    // Plain concatenation, which relies on rompath ending in a slash.
    std::string Rom(const std::string& name) const { return state.settings.rompath + name; }
    // A failed ASSERT leaves only this function and not the test that called it, so the tests go
    // on to check the catalogue's count themselves.
    void Scan() { ASSERT_TRUE(RunScan(state, {}).listed); }
    Bytes Build() {
        // ASSERT cannot be used in a function that returns a value. After a failed build the read
        // still takes place, and the caller's comparison then normally fails as well.
        EXPECT_EQ(RunBuild(state, {}).result.status, BuildStatus::Written);
        return ReadBytes(state.settings.romfile);
    }
};

using testing::ExtraPeakMemory;

// Runs a job in a child of its own and expects it to live and to cost less than 128 MiB more.
void ExpectUnder128MiB(const char* what, const std::function<void()>& job) {
    const long extra = ExtraPeakMemory(job);
    // A job that died is reported as a negative number, which would pass the upper bound below, so
    // it needs a check of its own.
    EXPECT_GE(extra, 0) << what << " died";
    EXPECT_LT(extra, 128 * kMiB) << what;
}

// An archive of one member written the zip64 way. Given compressed bytes, they are stored raw and the
// headers declare size and crc instead of what the bytes hold.
void WriteZip64(const std::string& path, const std::string& name, const Bytes& data, uint64_t declaredSize = 0,
                uint32_t declaredCrc = 0, bool raw = false) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    zip_fileinfo info{};
    // The last two arguments are the raw flag and the zip64 flag. Raw tells minizip to store the
    // bytes without compressing them, so a caller that sets it has to pass data that is already
    // deflated.
    ASSERT_EQ(zipOpenNewFileInZip2_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION, raw ? 1 : 0, 1),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())), ZIP_OK);
    // Only the raw close takes a size and a CRC from the caller, which is how an archive can
    // declare values that its contents do not have. The ordinary close writes those the library
    // counted itself.
    ASSERT_EQ(raw ? zipCloseFileInZipRaw64(zip, declaredSize, declaredCrc) : zipCloseFileInZip(zip), ZIP_OK);
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// Scan and build each run in a child, where a crash and the peak memory can be measured without
// harm to the test process. The scan is then repeated here to see how many entries it yields.
TEST(HostileInput, ZipArchivesNeverCrashOrCostMoreThan128MiB) {
    const Bytes image = InesImage(4000, 5);
    const Bytes zeros65(65 * kMiB, 0);
    const Bytes zeros100(100 * kMiB, 0);
    // This is the CRC of the first MiB of zeros, the part that the last case's header declares. A
    // read that stops at the declared size finds it correct, which is why that archive counts as
    // one entry although its data goes on to 100 MiB.
    const uint32_t crcOneMiB = testing::ZlibCrc(Bytes(kMiB, 0));
    const Bytes valid = testing::ZippedRomBytes("v.nes", image);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
        int entries;
    };
    const Case cases[] = {
        {"truncated", [&](const std::string& p) { WriteBytes(p, Bytes(valid.begin(), valid.end() - 30)); }, 0},
        {"not a zip at all", [](const std::string& p) { WriteBytes(p, testing::TextBytes("PK\x03\x04 but no more")); },
         0},
        {"encrypted", [&](const std::string& p) { WriteZip(p, {{.name = "g.nes", .data = image, .password = "pw"}}); },
         0},
        {"a bad member CRC",
         [&](const std::string& p) { WriteZip(p, {{.name = "g.nes", .data = image, .declaredCrc = 1}}); }, 0},
        {"zip64", [&](const std::string& p) { WriteZip64(p, "g.nes", image); }, 1},
        {"a zip64 member that claims 5 GiB",
         [&](const std::string& p) { WriteZip64(p, "g.nes", testing::RawDeflate(image), uint64_t{5} << 30, 0, true); },
         0},
        {"a member that claims 4 GiB",
         [&](const std::string& p) { WriteZip(p, {{.name = "g.nes", .data = image, .declaredSize = 0xFFFFFFFFu}}); },
         0},
        {"a small archive inflating past 64 MiB",
         [&](const std::string& p) {
             // Zeros deflate at roughly a thousand to one, so the archive on disk is small and its
             // size gives no hint of the 65 MiB inside.
             WriteZip(p, {{"g.nes", zeros65}});
         },
         0},
        {"a member that claims 1 MiB and inflates to 100 MiB",
         [&](const std::string& p) { WriteZip64(p, "g.nes", testing::RawDeflate(zeros100), kMiB, crcOneMiB, true); },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        c.write(f.Rom("hostile.zip"));
        // The scan, in a child of its own.
        ExpectUnder128MiB("the scan", [&] { (void)RunScan(f.state, {}); });
        // The catalogue filled in the child vanished with it, so the scan has to run here as well
        // before its result can be checked.
        f.Scan();
        EXPECT_EQ(f.state.catalogue.count(), c.entries);
        // The build, with an entry for the archive whether the scan took it or not, as when the
        // archive was replaced after the scan.
        if (f.state.catalogue.count() == 0) {
            // Only the name and the title are set. The size and CRC keep their defaults, so the
            // build meets an entry that does not describe the archive on disk.
            RomEntry entry;
            entry.fileName = "hostile.zip";
            entry.current.title = "Hostile";
            f.state.catalogue.entries.push_back(entry);
        }
        // The outcome of the build is ignored: a refusal is as good as a menu ROM here, as long as
        // the child lives and stays under the bound.
        ExpectUnder128MiB("the build", [&] { (void)RunBuild(f.state, {}); });
    }
}

// The bound is meant for the folder as a whole. A job that held on to the members of earlier
// archives would add kMaxZipMemberSize for each of the eight, so a member has to be released
// before the next is read.
TEST(HostileInput, FolderOfArchivesOfTheLargestSizeCostsNoMoreThan128MiB) {
    Folder f;
    // Eight archives of some 64 KiB, each inflating to the largest member that is taken.
    WriteZip(f.Rom("big0.zip"), {{"big.nes", Bytes(kMaxZipMemberSize, 0)}});
    for (int i = 1; i < 8; ++i)
        std::filesystem::copy_file(f.Rom("big0.zip"), f.Rom("big" + std::to_string(i) + ".zip"));
    ExpectUnder128MiB("the scan", [&] { (void)RunScan(f.state, {}); });
    f.Scan();
    // A count of eight also shows that the size limit is inclusive: a member of exactly
    // kMaxZipMemberSize is still taken.
    ASSERT_EQ(f.state.catalogue.count(), 8);
    // The members hold no iNES magic: nothing is written, but every one of them is read.
    ExpectUnder128MiB("the build", [&] { (void)RunBuild(f.state, {}); });
}

TEST(HostileInput, RomsTooLargeToHoldAreStillWrittenWhole) {
    // Past a few MiB a file or member is streamed into the menu ROM rather than held.
    Folder f;
    // The extra byte makes the length 3145729, which is not a multiple of four, so the filling at
    // the end of a streamed ROM is tested along with the streaming.
    const Bytes big = InesImage(3 * kMiB + 1, 7);
    WriteBytes(f.Rom("a plain.nes"), big);
    testing::WriteZippedRom(f.Rom("b zipped.zip"), "b.nes", big);
    // The stored data is whole and only the declared CRC is wrong, so the damage cannot be known
    // until the member has been read to its end.
    WriteZip(f.Rom("c damaged.zip"), {{.name = "c.nes", .data = big, .declaredCrc = 1}});
    f.Scan();
    // The scan leaves the damaged member out; the build meets it as when it was damaged after the scan.
    ASSERT_EQ(f.state.catalogue.count(), 2);
    RomEntry damaged;
    damaged.fileName = "c damaged.zip";
    damaged.current.title = "c damaged";
    // The size is the one that belongs to an undamaged image, so the entry looks like one that the
    // scan recorded before the damage.
    damaged.current.size = static_cast<uint32_t>(RomImageSize(big.size()));
    f.state.catalogue.entries.push_back(damaged);
    Bytes padded = big;
    // 3145729 and 3 zeros make 3145732 bytes, and the header states this filled size rather than
    // the length of the file.
    padded.resize(big.size() + 3, 0);
    const uint32_t size = static_cast<uint32_t>(padded.size());
    Bytes expected = f.emulator;
    for (const char* title : {"a plain", "b zipped"}) {
        Bytes header(title, title + std::strlen(title));
        header.resize(32, 0);
        // The four words are written with the low byte first: 3145732 is 0x300004 and becomes 04
        // 00 30 00. The other three words are zero.
        for (uint32_t word : {size, 0u, 0u, 0u})
            for (int i = 0; i < 4; ++i) header.push_back(static_cast<uint8_t>(word >> (8 * i)));
        expected.insert(expected.end(), header.begin(), header.end());
        expected.insert(expected.end(), padded.begin(), padded.end());
    }
    // The damaged member is not whole: it gives nothing.
    EXPECT_EQ(f.Build(), expected);
}

// What the menu ROM holds for an entry: its header, then its data by the copy rule (only files of
// up to 4096 bytes here, which are copied as they are).
void AppendEntry(Bytes& to, const std::string& title, uint32_t size, const Bytes& data) {
    // The entry is appended to the end of to, so the calls have to follow the order in which the
    // menu ROM lists its entries. A caller has to pass data already filled to a multiple of four
    // if the writer would fill it.
    Bytes header(title.begin(), title.end());
    header.resize(32, 0);
    AppendLe32(header, size);
    AppendLe32(header, 0);
    AppendLe32(header, 0);
    AppendLe32(header, 0);
    to.insert(to.end(), header.begin(), header.end());
    to.insert(to.end(), data.begin(), data.end());
}

TEST(HostileInput, FilesAroundTheHeaderSize) {
    Folder f;
    const Bytes full = InesImage(17, 3, 0x40, 0x10);
    struct Case {
        std::size_t length;
        uint32_t mapper;  // header bytes the file does not have count as 0
    };
    const Case cases[] = {{0, 0}, {1, 0}, {7, 4}, {8, 20}, {15, 20}, {16, 20}, {17, 20}};
    for (const auto& c : cases) {
        const Bytes data(full.begin(), full.begin() + c.length);
        const std::string name = "s" + std::to_string(100 + c.length);
        WriteBytes(f.Rom(name + "p.nes"), data);
        testing::WriteZippedRom(f.Rom(name + "z.zip"), "g.nes", data);
    }
    f.Scan();
    ASSERT_EQ(f.state.catalogue.count(), 2 * static_cast<int>(std::size(cases)));
    Bytes expected = f.emulator;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.length);
        const Bytes data(full.begin(), full.begin() + c.length);
        Bytes padded = data;
        padded.resize((c.length + 3) & ~std::size_t{3}, 0);
        const uint32_t size = static_cast<uint32_t>(padded.size());
        const RomEntry& plain = f.state.catalogue.entries[2 * i];
        const RomEntry& zipped = f.state.catalogue.entries[2 * i + 1];
        EXPECT_EQ(plain.crc, testing::ZlibCrc(data, 16));
        EXPECT_EQ(zipped.crc, testing::ZlibCrc(data, 16));
        EXPECT_EQ(plain.current.size, size);
        EXPECT_EQ(zipped.current.size, size);
        EXPECT_EQ(plain.current.mapper, c.mapper);
        EXPECT_EQ(zipped.current.mapper, c.mapper);
        // A file with nothing after its header is no ROM, and the build leaves it out; the writer fills
        // each ROM with zeros to its header's size.
        EXPECT_EQ(plain.notInes, c.length <= 16);
        EXPECT_EQ(zipped.notInes, c.length <= 16);
        if (c.length > 16) {
            AppendEntry(expected, plain.current.title, size, padded);
            AppendEntry(expected, zipped.current.title, size, padded);
        }
    }
    EXPECT_EQ(f.Build(), expected);
}

// The scan has to look at what a name leads to, not only at its ending. The folder mixes
// directories, links and a pipe under ROM names, and two entries are expected from it.
TEST(HostileInput, OddDirectoryEntriesAreSkippedAndLinksFollowed) {
    Folder f;
    const Bytes image = InesImage(64, 1);
    WriteBytes(f.Rom("rom.nes"), image);
    std::filesystem::create_directory(f.Rom("x.nes"));
    std::filesystem::create_directory(f.dir.File("folder"));
    std::filesystem::create_directory_symlink(f.dir.File("folder"), f.Rom("y.nes"));
    // The target is relative, so it is resolved from the directory that holds the link and not
    // from the working directory of the test.
    std::filesystem::create_symlink("rom.nes", f.Rom("link.nes"));
    std::filesystem::create_symlink("missing.nes", f.Rom("dangling.nes"));
    // A pipe would never end a read: it must not be opened at all.
    ASSERT_EQ(::mkfifo(f.Rom("pipe.nes").c_str(), 0600), 0);
    // The same pipe behind a link and under an archive's name: a check of the link itself, or one
    // made for plain ROMs only, would miss it.
    std::filesystem::create_symlink("pipe.nes", f.Rom("pipelink.zip"));
    // Opening the pipe would block the scan for ever; a child with a watchdog turns that into a failure.
    const auto child = testing::RunInChild([&] {
        ::alarm(120);
        (void)RunScan(f.state, {});
        // Reached only if the scan returned. If the alarm ends the child first, this text is never
        // delivered and the comparison below fails.
        return std::string("scanned");
    });
    ASSERT_EQ(child.report, "scanned") << "the scan did not end";
    // Repeated here only after the child has shown that the scan ends, since nothing would stop it
    // in this process.
    f.Scan();
    std::set<std::string> names;
    for (const auto& entry : f.state.catalogue.entries) names.insert(entry.fileName);
    EXPECT_EQ(names, (std::set<std::string>{"link.nes", "rom.nes"}));
    Bytes expected = f.emulator;
    // A link counts as a ROM of its own, with its own name as the title, so the same image appears
    // twice in the menu ROM.
    AppendEntry(expected, "link", 64, image);
    AppendEntry(expected, "rom", 64, image);
    EXPECT_EQ(f.Build(), expected);
}

// Runs in the directory given for the scope, then goes back.
class ScopedWorkingDirectory {
public:
    // The old directory is stored by the member initialiser, which runs before the body changes
    // the working directory.
    explicit ScopedWorkingDirectory(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScopedWorkingDirectory() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

TEST(HostileInput, NamesAreTakenByteForByte) {
    // 251 letters and the four characters of the ending make 255 bytes, the longest file name that
    // common file systems accept.
    const std::string longest = std::string(251, 'L') + ".nes";
    const std::string names[] = {
        "Blank  Name (U).nes",        " leading and trailing .nes", "Pok\xc3\xa9mon \xe3\x83\x9d\xe3\x82\xb1.nes",
        "bad \xff\xfe\x80 bytes.nes", "zipped \xc3\xa9.zip",        longest,
    };
    Folder f;
    // A ROM path short enough that a 255-byte name still fits the path limit.
    ScopedWorkingDirectory inFolder(f.state.settings.rompath);
    // With this path the longest name gives 257 characters, where the full temporary path would
    // add its own length. The guard above is declared after f and is therefore destroyed first, so
    // the process has left the folder before f goes.
    f.state.settings.rompath = "./";
    std::map<std::string, Bytes> images;
    uint8_t seed = 1;
    for (const auto& name : names) {
        // Each file gets a seed of its own, so an entry paired with the wrong file would show in
        // its CRC and in the data written.
        images[name] = InesImage(100, seed++);
        if (name.ends_with(".zip")) {
            testing::WriteZippedRom(name, "member.nes", images[name]);
        } else {
            WriteBytes(name, images[name]);
        }
    }
    f.Scan();
    ASSERT_EQ(f.state.catalogue.count(), static_cast<int>(std::size(names)));
    Bytes expected = f.emulator;
    // The expected output is built in the order of the catalogue, so the test makes no claim about
    // how names with unusual bytes are sorted.
    for (const auto& entry : f.state.catalogue.entries) {
        SCOPED_TRACE(entry.fileName);
        // Has to come before the lookups with square brackets, which would silently create an
        // empty image for a name the test did not write.
        ASSERT_EQ(images.count(entry.fileName), 1u);
        EXPECT_EQ(entry.crc, testing::ZlibCrc(images[entry.fileName], 16));
        // The title is the name's first 31 bytes, wherever a character's bytes end.
        EXPECT_EQ(entry.current.title, entry.fullName.substr(0, 31));
        // 100 is a multiple of four, so nothing has to be filled and the image can be passed as it
        // is.
        AppendEntry(expected, entry.current.title, 100, images[entry.fileName]);
    }
    EXPECT_EQ(f.Build(), expected);
}

TEST(HostileInput, FolderOfFiveThousandRomsGivesTheFirst4096) {
    Folder f;
    const Bytes image = InesImage(20, 1);
    for (int i = 0; i < 5000; ++i) WriteBytes(f.Rom("rom" + std::to_string(i) + ".nes"), image);
    // The notes hold the same valid image as the ROMs, so only their names can keep them out of
    // the catalogue.
    for (int i = 0; i < 300; ++i) WriteBytes(f.Rom("note" + std::to_string(i) + ".txt"), image);
    JobTrace trace;
    ASSERT_TRUE(RunScan(f.state, trace.Reports()).listed);
    ASSERT_EQ(f.state.catalogue.count(), kMaxRoms);
    std::set<std::string> names;
    for (const auto& entry : f.state.catalogue.entries) names.insert(entry.fileName);
    // The set drops duplicates, so its size shows that the entries are 4096 different files and
    // not some of them listed twice.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kMaxRoms));
    EXPECT_EQ(trace.LastPercent(), 100);
    // Each ROM takes 48 bytes of header and 20 of data, so the menu ROM has 1000 + 4096 * 68 =
    // 279528 bytes.
    EXPECT_EQ(f.Build().size(), f.emulator.size() + kMaxRoms * (48 + image.size()));
}

TEST(HostileInput, IniLinesPastTheBufferNulsAndLoneCrs) {
    struct Case {
        const char* name;
        std::string text;
        // Each case looks only at the values its text is about, including those that must have
        // stayed at their defaults.
        std::function<void(const Settings&, const MapperTable&)> check;
    };
    const std::string a300(300, 'a');
    const Case cases[] = {
        {"a path line longer than its field keeps what fits, with the separator",
         "rompath=" + a300 + "\r\nnumber=1\r\n",
         [](const Settings& s, const MapperTable&) {
             // The separator counts towards the length of the field: 258 characters are kept so
             // that the slash still fits as the 259th.
             EXPECT_EQ(s.rompath, std::string(258, 'a') + "/");
             EXPECT_EQ(s.number, 1);
         }},
        {"the rest of a long line is no line of its own", "kestrix=" + std::string(241, 'k') + "number=1\r\n",
         [](const Settings& s, const MapperTable&) {
             // The key and its sign are 8 characters, so the 241 letters reach position 249 and
             // what follows lies beyond a line of 248. It still belongs to the value and is not
             // read as a setting.
             EXPECT_EQ(s.kestrix, std::string(241, 'k') + "number=1");
             EXPECT_EQ(s.number, 0);
         }},
        {"a line of 248 characters and its line end fits", "kestrix=" + std::string(240, 'k') + "\r\nnumber=1\r\n",
         [](const Settings& s, const MapperTable&) {
             EXPECT_EQ(s.kestrix, std::string(240, 'k'));
             EXPECT_EQ(s.number, 1);
         }},
        {"a NUL ends the line's text",
         "kestrix=ab\0number=1\r\nshowsmall=1\r\nexpert=\0"
         "1\r\n"s,
         [](const Settings& s, const MapperTable&) {
             // The literal is broken before the last 1 because \0 followed by 1 would be read as a
             // single octal escape. The s suffix keeps the text behind the first NUL, which an
             // ordinary conversion to a string would drop.
             EXPECT_EQ(s.kestrix, "ab");
             EXPECT_EQ(s.number, 0);
             EXPECT_EQ(s.showsmall, 1);
             EXPECT_EQ(s.expert, 0);
         }},
        {"a CR without LF ends no line", "number=1\rshowsmall=1\r\nromfile=/x\ry\r\n",
         [](const Settings& s, const MapperTable&) {
             // The number ends at the CR, and the showsmall behind it is part of the same line and
             // so is never seen as a key. In the path the CR is kept as a character of the value.
             EXPECT_EQ(s.number, 1);
             EXPECT_EQ(s.showsmall, 0);
             EXPECT_EQ(s.romfile, "/x\ry");
         }},
        {"a mappers line of 300 items gives the table's 256",
         [] {
             // Built in a lambda that is called on the spot, because the table needs a finished
             // string. The line has 608 characters, far beyond the 248 of the cases above, yet its
             // items are read up to the limit of the table.
             std::string line = "mappers=";
             for (int i = 0; i < 300; ++i) line += "7|";
             return line + "\r\n";
         }(),
         [](const Settings&, const MapperTable& m) { EXPECT_EQ(m.values, std::vector<int32_t>(256, 7)); }},
        {"a long comment ending in a setting stays a comment",
         "# " + std::string(246, 'c') + "padsize=1\r\n#" + std::string(247, 'c') + "romfile=/x\r\n",
         [](const Settings& s, const MapperTable&) {
             // Both comments are exactly 248 characters long before the setting begins. A reader
             // that cut lines there and took the rest as a new line would accept padsize and
             // romfile.
             EXPECT_EQ(s.padsize, 0);
             EXPECT_NE(s.romfile, "/x");
         }},
        {"items end after three characters", "mappers=1234567|89|-1|+20\r\n",
         [](const Settings&, const MapperTable& m) {
             // The first item stops after 123, the 4 is passed over in the place of a separator,
             // and 567 becomes an item of its own. The signs count among the three characters, so
             // -1 and +20 fit.
             EXPECT_EQ(m.values, (std::vector<int32_t>{123, 567, 89, -1, 20}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteBytes(dir.File("tarvelw.ini"), testing::TextBytes(c.text));
        Settings settings;
        // The defaults have to be set before reading, because the file only replaces the settings
        // it names.
        SetStartupPaths(settings, dir.Dir());
        MapperTable mappers;
        ReadSettings(dir.File("tarvelw.ini"), settings, mappers);
        c.check(settings, mappers);
    }
    // Given a longer line than any file read supplies, the table still keeps to its 256 entries.
    std::string line = "mappers=";
    // The values run from 0 to 255 and then start again, so the last entry kept is 255 only if the
    // table took the first 256 items and ignored the other 44.
    for (int i = 0; i < 300; ++i) line += std::to_string(i % 256) + "|";
    MapperTable mappers;
    ParseMapperList(line, mappers);
    ASSERT_EQ(mappers.count(), kMaxMappers);
    EXPECT_EQ(mappers.values.back(), 255);
}

TEST(HostileInput, DatabaseLinesPastTheBufferNulsAndLoneCrs) {
    const std::string marker = std::string(kMainDatabaseMarker) + "\r\n";
    const std::string n1500(1500, 'n'), c1500(1500, 'c');
    struct Case {
        const char* name;
        std::string text;
        std::vector<MainDbRecord> records;  // name, crcText, flags, follow, comment
    };
    // In the NUL case the fields behind Na are lost, so flags and follow are 0. In the CR case the
    // two lines are one: the name runs up to the next bar, the text Other counts as 0 for the
    // flags, and 5 becomes follow.
    const Case cases[] = {
        {"a line longer than 1,023 characters is one record, its texts cut to their fields",
         marker + "0000000a|" + n1500 + "|3|4 (" + c1500 + "\r\n0000000b|Next|1|2\r\n",
         {{std::string(kMainNameMax, 'n'), "0000000a", 3, 4, std::string(kMainCommentMax, 'c')},
          {"Next", "0000000b", 1, 2, ""}}},
        {"a NUL ends the line's text",
         marker + "0000000a|Na\0me|3|4\r\n0000000b|B|1|1\r\n"s,
         {{"Na", "0000000a", 0, 0, ""}, {"B", "0000000b", 1, 1, ""}}},
        {"a CR without LF ends no line",
         marker + "0000000a|Game\r0000000b|Other|5|6\r\n",
         {{"Game\r0000000b", "0000000a", 0, 5, ""}}},
        {"a marker ended by CR CR LF is not the marker",
         std::string(kMainDatabaseMarker) + "\r\r\n0000000a|G|1|1\r\n",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteBytes(dir.File("tarvelw.mdb"), testing::TextBytes(c.text));
        MainDatabase database;
        ASSERT_TRUE(LoadMainDatabase(dir.File("tarvelw.mdb"), database));
        // The database counts as loaded once the file has been read, even if no marker was found
        // in it and it holds no records, as in the last case.
        EXPECT_EQ(database.loaded, 1);
        ASSERT_EQ(database.count(), static_cast<int>(c.records.size()));
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(database.records[i].name, c.records[i].name);
            EXPECT_EQ(database.records[i].crcText, c.records[i].crcText);
            EXPECT_EQ(database.records[i].flags, c.records[i].flags);
            EXPECT_EQ(database.records[i].follow, c.records[i].follow);
            EXPECT_EQ(database.records[i].comment, c.records[i].comment);
        }
        // Checks the lookup by number as well as the list. Where the CR joined two lines, 0000000b
        // is only part of a name and must not be found as a key.
        EXPECT_EQ(FindMainRecord(database, 0xb) != nullptr, c.records.size() == 2);
    }
}

TEST(HostileInput, ACustomDatabaseLineTooLongToHoldIsNeverWrittenOver) {
    // Saved back as it was read, such a line could only be cut: the file is none the program wrote.
    const std::string header = "# TARVELW Custom DataBase INI\r\n\r\n[db]\r\n";
    const std::string fits = "0000000a|" + std::string(kMaxRecordLine - 15, 'n') + "|1|2|1";
    const std::string record = "0000000b|Game|0|0|1\r\n";
    struct Case {
        const char* name;
        std::string text;
        bool understood;
    };
    const Case cases[] = {
        {"a record line of the longest length that is held", header + fits + "\r\n" + record, true},
        {"a record line one byte longer", header + fits + "n\r\n" + record, false},
        {"an unloaded line past the records, too long",
         header + record + "not a record " + std::string(kMaxRecordLine, 'x') + "\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("tarvelw.cdb");
        WriteBytes(path, testing::TextBytes(c.text));
        CustomDatabase database;
        LoadCustomDatabase(path, database);
        EXPECT_EQ(database.understood, c.understood);
        EXPECT_EQ(database.count(), c.understood ? 2 : 0);
        EXPECT_EQ(SaveCustomDatabase(path, database), c.understood);
        if (!c.understood) {
            EXPECT_EQ(testing::ReadText(path), c.text);
        }
    }
}

TEST(HostileInput, CustomDatabaseLinesPastTheBufferNulsAndLoneCrs) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<CustomDbRecord> records;  // name, crcText, flags, follow, excluded
        // Compared byte for byte behind the header, so it also pins down what a load and a save
        // together do to a damaged line.
        std::string saved;                    // the record lines a save writes back
    };
    const std::string header = "# TARVELW Custom DataBase INI\r\n\r\n[db]\r\n";
    const Case cases[] = {
        {"a line longer than 1,023 characters is one record, its name cut to 32",
         header + "0000000a|" + std::string(1500, 'n') + "|1|2|1\r\n",
         {{std::string(kCustomNameMax, 'n'), "0000000a", 1, 2, 1}},
         "0000000a|" + std::string(kCustomNameMax, 'n') + "|1|2|1\r\n"},
        {"a NUL ends the line's text",
         header + "0000000a|My\0Game|1|2|1\r\n"s,
         {{"My", "0000000a", 0, 0, 0}},
         "0000000a|My|0|0|0\r\n"},
        {"a CR without LF stays in the name and is saved as a blank",
         header + "0000000a|My\rGame|1|2|0\r\n",
         {{"My\rGame", "0000000a", 1, 2, 0}},
         "0000000a|My Game|1|2|0\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteBytes(dir.File("tarvelw.cdb"), testing::TextBytes(c.text));
        CustomDatabase database;
        LoadCustomDatabase(dir.File("tarvelw.cdb"), database);
        ASSERT_EQ(database.count(), static_cast<int>(c.records.size()));
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(database.records[i].name, c.records[i].name);
            EXPECT_EQ(database.records[i].crcText, c.records[i].crcText);
            EXPECT_EQ(database.records[i].flags, c.records[i].flags);
            EXPECT_EQ(database.records[i].follow, c.records[i].follow);
            EXPECT_EQ(database.records[i].excluded, c.records[i].excluded);
        }
        // The input uses the same header that a save writes, so one string serves for both. What
        // was cut off in loading does not come back: the record with the NUL is saved as My with
        // three zeros.
        EXPECT_EQ(FormatCustomDatabase(database), header + c.saved);
    }
}

// Writes head, then line(i) for i = 0, 1, ... until the file holds at least bytes, then tail; never
// more than one line in memory, so that the test process stays small for the children it forks.
void WriteLarge(const std::string& path, const std::string& head, const std::function<std::string(long)>& line,
                long bytes, const std::string& tail = "") {
    // Binary mode keeps the line ends exactly as the callers give them.
    std::ofstream out(path, std::ios::binary);
    out << head;
    // Only the lines count towards the size, not head or tail, and the loop may go past the goal
    // by less than one line.
    for (long i = 0, written = 0; written < bytes; ++i) {
        const std::string text = line(i);
        out << text;
        written += static_cast<long>(text.size());
    }
    out << tail;
}

TEST(HostileInput, LargeDatabasesAndDatsCostLittleMemory) {
    const std::string marker = std::string(kMainDatabaseMarker) + "\r\n";
    const std::string description(1000, 'd');
    auto filler = [&](long) { return description + "\r\n"; };
    auto record = [](long i) { return CrcKeyText(i) + "|Game " + std::to_string(i) + "|1|2 (c)\r\n"; };
    auto text = [&](long i) {
        return "game (\n\tname \"Game " + std::to_string(i) + "\"\n\tdescription \"" + description +
               "\"\n\trom ( name \"g.unh\" size 40960 crc " + CrcKeyText(i) + " )\n)\n";
    };
    auto xml = [&](long i) {
        return "<game name=\"Game " + std::to_string(i) + "\"><description>" + description +
               "</description><rom name=\"g.unh\" size=\"40960\" crc=\"" + CrcKeyText(i) + "\"/></game>\n";
    };
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> write;
        std::function<void(const TempDir&)> job;
    };
    auto load = [](const TempDir& dir) {
        MainDatabase database;
        if (!LoadMainDatabase(dir.File("tarvelw.mdb"), database)) ::_exit(3);
        if (database.loaded != 1 || database.count() == 0) ::_exit(3);
    };
    auto import = [](const TempDir& dir) {
        const DatImportResult result = ImportDat(dir.File("set.dat"), dir.File("tarvelw.mdb"));
        if (result.status != DatImportStatus::Imported || result.counts.added == 0) ::_exit(3);
    };
    auto importFull = [](const TempDir& dir) {
        const DatImportResult result = ImportDat(dir.File("set.dat"), dir.File("tarvelw.mdb"));
        if (result.status != DatImportStatus::Imported || result.counts.added != kMaxDatabaseRecords ||
            result.counts.overLimit == 0)
            ::_exit(3);
    };
    auto refused = [](const TempDir& dir) {
        if (ImportDat(dir.File("set.dat"), dir.File("tarvelw.mdb")).status == DatImportStatus::Imported) ::_exit(3);
    };
    const std::string letters(1000, 'a');
    auto letterLine = [&](long) { return letters; };
    auto shortGame = [](long i) {
        return "game ( name \"G" + std::to_string(i) + "\" rom ( name g.unh crc " + CrcKeyText(i) + " ) )\n";
    };
    const std::string xmlRom = "<rom name=\"g.unh\" size=\"40960\" crc=\"00000001\"/></game></datafile>\n";
    const Case cases[] = {
        {"loading a main database of 128 MiB",
         [&](const TempDir& dir) { WriteLarge(dir.File("tarvelw.mdb"), marker, record, 128 * kMiB); }, load},
        {"loading a main database behind a preamble of 128 MiB",
         [&](const TempDir& dir) { WriteLarge(dir.File("tarvelw.mdb"), "", filler, 128 * kMiB, marker + record(1)); },
         load},
        {"importing into a main database of 128 MiB",
         [&](const TempDir& dir) {
             WriteLarge(dir.File("tarvelw.mdb"), "", filler, 128 * kMiB, marker);
             testing::WriteText(dir.File("set.dat"), text(7));
         },
         import},
        {"importing a clrmamepro DAT of 64 MiB",
         [&](const TempDir& dir) { WriteLarge(dir.File("set.dat"), "", text, 64 * kMiB); }, import},
        {"importing a Logiqx DAT of 64 MiB",
         [&](const TempDir& dir) { WriteLarge(dir.File("set.dat"), "<datafile>\n", xml, 64 * kMiB, "</datafile>\n"); },
         import},
        {"importing a clrmamepro DAT of 64 MiB in short games, more than the database takes",
         [&](const TempDir& dir) { WriteLarge(dir.File("set.dat"), "", shortGame, 64 * kMiB); }, importFull},
        {"importing a Logiqx game name of 32 MiB",
         [&](const TempDir& dir) {
             WriteLarge(dir.File("set.dat"), "<datafile><game name=\"", letterLine, 32 * kMiB, "\">" + xmlRom);
         },
         import},
        {"importing a Logiqx comment of 32 MiB",
         [&](const TempDir& dir) {
             WriteLarge(dir.File("set.dat"), "<datafile><!--", letterLine, 32 * kMiB, "--><game name=\"g\">" + xmlRom);
         },
         import},
        {"importing a clrmamepro game name of 32 MiB",
         [&](const TempDir& dir) {
             WriteLarge(dir.File("set.dat"), "game ( name \"", letterLine, 32 * kMiB,
                        "\" rom ( name g.unh crc 1 ) )\n");
         },
         import},
        {"importing Logiqx elements nested four million deep",
         [&](const TempDir& dir) {
             WriteLarge(
                 dir.File("set.dat"), "<datafile>", [](long) { return std::string("<a>"); }, 12 * kMiB, "");
         },
         refused},
        {"loading a main database whose record line is 200 MiB long",
         [&](const TempDir& dir) {
             WriteLarge(dir.File("tarvelw.mdb"), marker + "0000000a|Long|1|2 (", letterLine, 200 * kMiB,
                        "\r\n" + record(11));
         },
         [](const TempDir& dir) {
             MainDatabase database;
             if (!LoadMainDatabase(dir.File("tarvelw.mdb"), database) || database.count() != 2) ::_exit(3);
             if (database.records[0].comment != std::string(kMainCommentMax, 'a')) ::_exit(3);
         }},
        {"loading a custom database whose record line is 200 MiB long",
         [&](const TempDir& dir) {
             WriteLarge(dir.File("tarvelw.cdb"), "[db]\r\n0000000a|", letterLine, 200 * kMiB, "|1|0|0\r\n");
         },
         [](const TempDir& dir) {
             CustomDatabase database;
             LoadCustomDatabase(dir.File("tarvelw.cdb"), database);
             if (database.understood || database.count() != 0) ::_exit(3);
         }},
        {"reading a settings file of 64 MiB",
         [&](const TempDir& dir) { WriteLarge(dir.File("tarvelw.ini"), "number=1\r\n", filler, 64 * kMiB); },
         [](const TempDir& dir) {
             Settings settings;
             MapperTable mappers;
             if (ReadSettings(dir.File("tarvelw.ini"), settings, mappers) != IniRead::NotUnderstood) ::_exit(3);
         }},
        {"reading a window state of one line of 64 MiB",
         [&](const TempDir& dir) { WriteLarge(dir.File("tarvelw.win"), "geometry=", letterLine, 64 * kMiB); },
         [](const TempDir& dir) {
             if (LoadWindowState(dir.File("tarvelw.win"))) ::_exit(3);
         }},
        {"reading a menu order of three million lines",
         [&](const TempDir& dir) {
             WriteLarge(
                 dir.File("tarvelw.ord"), "", [](long i) { return CrcKeyText(i) + "|R.nes\r\n"; }, 48 * kMiB);
         },
         [](const TempDir& dir) {
             if (LoadMenuOrder(dir.File("tarvelw.ord")).size() != kMaxRoms) ::_exit(3);
         }},
        {"importing a Logiqx tag of 32 MiB",
         [&](const TempDir& dir) {
             long n = 0;
             WriteLarge(
                 dir.File("set.dat"), "<datafile><game", [&](long) { return " a" + std::to_string(n++) + "=\"\""; },
                 32 * kMiB, ">" + xmlRom);
         },
         refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.write(dir);
        const long extra = ExtraPeakMemory([&] { c.job(dir); });
        EXPECT_GE(extra, 0) << "died or failed";
        EXPECT_LT(extra, 24 * kMiB * testing::kSanitizerMemoryFactor);
    }
}

}  // namespace
}  // namespace tarvelin
