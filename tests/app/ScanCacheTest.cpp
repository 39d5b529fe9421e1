// The scan cache: a file is taken from it only while its stamp is unchanged, and every way a stamp
// moves makes the scan read the file again; what a scan gives is the same with and without it; the
// file's bytes; damaged, foreign and old files; two writers at once; a cache that cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "app/AppState.h"
#include "app/Jobs.h"
#include "app/ScanCacheFiles.h"
#include "app/ScanReport.h"
#include "catalogue/ScanCache.h"
#include "common/Version.h"
#include "support/ChildProcess.h"
#include "support/RomFixtures.h"
#include "support/SettledFiles.h"
#include "support/TestFiles.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::InesImage;
using testing::TempDir;
using testing::WriteBytes;

constexpr int64_t kHour = int64_t{3600} * 1'000'000'000;

// Files that look an hour old to the cache, so that it keeps what it finds in fixtures made just now.
int64_t AnHourFromNow() { return ScanCache::SystemClock() + kHour; }

void SetModified(const std::string& path, fs::file_time_type time) { fs::last_write_time(path, time); }

// Waits until the file system's clock has moved past the change time of path, so that a change made
// after this gives path another change time however fast the test runs.
void AfterTheNextTick(const std::string& path) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const std::string probe = path + ".tick";
    for (;;) {
        WriteBytes(probe, Bytes{1});
        struct stat now {};
        ASSERT_EQ(::stat(probe.c_str(), &now), 0);
        if (now.st_ctim.tv_sec != before.st_ctim.tv_sec || now.st_ctim.tv_nsec != before.st_ctim.tv_nsec) break;
    }
    fs::remove(probe);
}

struct CacheFixture {
    TempDir dir;
    AppState state = AppState::ForProgramDir(dir.Dir());
    std::string cacheFile;
    const Bytes alpha = InesImage(4096, 1);
    const Bytes beta = InesImage(8192, 2, 0x10);
    const Bytes gamma = InesImage(2048, 3);

    CacheFixture() {
        fs::create_directory(dir.Path() / "roms");
        state.settings.rompath = dir.Dir() + "roms/";
        state.mappers.values = {0, 1};
        cacheFile = dir.File("cache/roms.scan");
        WriteBytes(Rom("alpha.nes"), alpha);
        testing::WriteZippedRom(Rom("beta.zip"), "beta.nes", beta);
        WriteBytes(Rom("gamma.nes"), gamma);
    }
    std::string Rom(const std::string& name) const { return state.settings.rompath + name; }
    ScanTables Tables() const {
        return {state.settings.rompath, ClassificationOptions::Of(state.settings), state.mappers, state.mainDatabase,
                state.customDatabase};
    }

    ScanResult ScanWithout() const { return ScanRomPath(Tables()); }
    // A scan through the cache file, which is written back when it changed; cache is the one used.
    ScanResult ScanWith(std::optional<ScanCache>& cache) const {
        cache = ScanCache::Load(cacheFile, state.settings.rompath, AnHourFromNow);
        ScanResult scan = ScanRomPath(Tables(), {}, &*cache);
        if (cache->NeedsSaving()) {
            EXPECT_TRUE(cache->Save(cacheFile));
        }
        return scan;
    }
    ScanResult ScanWith() const {
        std::optional<ScanCache> cache;
        return ScanWith(cache);
    }
};

// Everything that a scan gives but the stamps, which two scans of a changed folder do not share.
void ExpectSameFindings(const ScanResult& a, const ScanResult& b) {
    EXPECT_EQ(a.listed, b.listed);
    EXPECT_EQ(a.entries, b.entries);
    EXPECT_EQ(a.notTaken, b.notTaken);
}

TEST(ScanCache, AnUnchangedFolderIsTakenWholeFromTheCacheAndGivesTheSameScan) {
    CacheFixture f;
    std::optional<ScanCache> first, second;
    const ScanResult written = f.ScanWith(first);
    EXPECT_EQ(first->TakenCount(), 0u);
    EXPECT_EQ(first->KeptCount(), 3u);

    const ScanResult taken = f.ScanWith(second);
    EXPECT_EQ(second->LoadedCount(), 3u);
    EXPECT_EQ(second->TakenCount(), 3u);
    EXPECT_FALSE(second->NeedsSaving());  // nothing changed, so nothing is written
    EXPECT_EQ(taken, f.ScanWithout());
    EXPECT_EQ(written, taken);
}

TEST(ScanCache, EachWayAFileChangesMakesTheScanReadItAgain) {
    struct Case {
        const char* name;
        const char* changed;  // the one file that is read again
        std::function<void(CacheFixture&)> change;
    };
    // Each change keeps what it can of the old stamp: the size, and the modification time put back.
    const auto keepingTime = [](CacheFixture& f, const std::string& name, const std::function<void()>& change) {
        const auto modified = fs::last_write_time(f.Rom(name));
        AfterTheNextTick(f.Rom(name));
        change();
        SetModified(f.Rom(name), modified);
    };
    const Case cases[] = {
        {"the size", "alpha.nes",
         [&](CacheFixture& f) {
             keepingTime(f, "alpha.nes", [&] { WriteBytes(f.Rom("alpha.nes"), InesImage(4100, 1)); });
         }},
        {"the modification time, same size and bytes", "alpha.nes",
         [](CacheFixture& f) {
             SetModified(f.Rom("alpha.nes"), fs::last_write_time(f.Rom("alpha.nes")) - std::chrono::seconds(10));
         }},
        {"only the change time: other bytes of the same size, the time put back", "alpha.nes",
         [&](CacheFixture& f) {
             keepingTime(f, "alpha.nes", [&] { WriteBytes(f.Rom("alpha.nes"), InesImage(4096, 9)); });
         }},
        {"the inode: another file moved in its place", "gamma.nes",
         [&](CacheFixture& f) {
             keepingTime(f, "gamma.nes", [&] {
                 WriteBytes(f.dir.File("roms/.new"), InesImage(2048, 8));
                 fs::rename(f.dir.File("roms/.new"), f.Rom("gamma.nes"));
             });
         }},
        {"a member renamed inside its archive", "beta.zip",
         [&](CacheFixture& f) {
             keepingTime(f, "beta.zip", [&] { testing::WriteZippedRom(f.Rom("beta.zip"), "beta.txt", f.beta); });
         }},
        {"a file replaced by a link to another", "gamma.nes",
         [&](CacheFixture& f) {
             fs::create_directory(f.dir.Path() / "other");
             const std::string other = f.dir.File("other/gamma.nes");
             WriteBytes(other, InesImage(2048, 7));
             SetModified(other, fs::last_write_time(f.Rom("gamma.nes")));
             fs::remove(f.Rom("gamma.nes"));
             fs::create_symlink("../other/gamma.nes", f.Rom("gamma.nes"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CacheFixture f;
        const ScanResult before = f.ScanWith();
        c.change(f);
        std::optional<ScanCache> cache;
        const ScanResult after = f.ScanWith(cache);
        EXPECT_EQ(cache->TakenCount(), 2u);  // the other two files
        ExpectSameFindings(after, f.ScanWithout());
        // And the change shows: the file's entry, or its reason for not being taken, is another.
        const auto found = [&](const ScanResult& scan) {
            std::string what;
            for (const RomEntry& entry : scan.entries)
                if (entry.fileName == c.changed) what = CrcKeyText(entry.crc) + std::to_string(entry.defaults.size);
            for (const NotTakenFile& file : scan.notTaken)
                if (file.name == c.changed) what = NotTakenText(file.why);
            return what;
        };
        if (std::string(c.name).find("modification time") == std::string::npos) {
            EXPECT_NE(found(after), found(before));
        }
    }
}

TEST(ScanCache, FilesGoneAreDroppedAndNewOnesAdded) {
    CacheFixture f;
    (void)f.ScanWith();
    fs::remove(f.Rom("alpha.nes"));
    WriteBytes(f.Rom("delta.nes"), InesImage(1024, 4));
    std::optional<ScanCache> cache;
    ExpectSameFindings(f.ScanWith(cache), f.ScanWithout());
    EXPECT_EQ(cache->TakenCount(), 2u);
    const ScanCache saved = ScanCache::Load(f.cacheFile, f.state.settings.rompath);
    EXPECT_EQ(saved.LoadedCount(), 3u);  // beta, gamma and delta: nothing of alpha is left
    ScanKey gone{FileStamp{.name = "alpha.nes"}};
    EXPECT_FALSE(saved.Find(gone));
}

TEST(ScanCache, AFileModifiedMomentsBeforeItWasStampedIsNotKept) {
    // Changed again within the same tick of the file system's clock, it would keep its stamp.
    CacheFixture f;
    ScanCache cache(f.state.settings.rompath);  // the real clock: the fixtures were just written
    (void)ScanRomPath(f.Tables(), {}, &cache);
    EXPECT_EQ(cache.KeptCount(), 0u);
    for (const char* name : {"alpha.nes", "beta.zip"})
        SetModified(f.Rom(name), fs::file_time_type::clock::now() - std::chrono::seconds(60));
    testing::WaitUntilChangedAgo({f.Rom("alpha.nes"), f.Rom("beta.zip")}, std::chrono::nanoseconds(kSettledNs));
    SetModified(f.Rom("gamma.nes"), fs::file_time_type::clock::now());
    ScanCache later(f.state.settings.rompath);
    (void)ScanRomPath(f.Tables(), {}, &later);
    EXPECT_EQ(later.KeptCount(), 2u);
}

TEST(ScanCache, AFileChangedMomentsBeforeItWasStampedIsNotKeptWhateverItsModificationTime) {
    // A file copied with `cp -p` keeps its old modification time; only its change time is new, and
    // with one-second times another copy within that second leaves both times as they are.
    const int64_t now = AnHourFromNow();
    ScanFinding finding;
    finding.produced = true;
    const struct Case {
        const char* name;
        int64_t modified, changed;
        std::size_t kept;
    } cases[] = {
        {"both times old", now - kHour, now - kHour, 1},
        {"modified just now", now - 1, now - kHour, 0},
        {"changed just now, modified long ago", now - kHour, now - 1, 0},
        {"changed as long ago as a file is trusted", now - kHour, now - kSettledNs, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanCache cache("/roms/");
        cache.Keep({FileStamp{"a.nes", 1, 2, 3, c.modified, c.changed}}, finding, now);
        EXPECT_EQ(cache.KeptCount(), c.kept);
    }
}

// The bytes of a cache file, written out field by field.
struct FileBytes {
    std::string bytes;
    void U8(uint8_t v) { bytes.push_back(static_cast<char>(v)); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Text(const std::string& text) {
        U32(static_cast<uint32_t>(text.size()));
        bytes += text;
    }
    void Crc() { U32(testing::ZlibCrc(Bytes(bytes.begin(), bytes.end()))); }
    // The magic, the format version, this program as the writer and the ROM folder.
    void Head(uint32_t version, const std::string& folder) {
        bytes = "tarvelin scan cache\n";
        U32(version);
        Text(std::string("tarvelin ") + kVersion + " readers " + std::to_string(kScanReadersRevision));
        Text(folder);
    }
    void Stamp(const FileStamp& stamp) {
        Text(stamp.name);
        for (uint64_t v : {stamp.device, stamp.inode, stamp.size}) U64(v);
        U64(static_cast<uint64_t>(stamp.modifiedNs));
        U64(static_cast<uint64_t>(stamp.changedNs));
    }
};

TEST(ScanCache, TheFileHoldsTheFormatTheWriterTheFolderAndEachRecord) {
    TempDir dir;
    ScanCache cache("/roms/", AnHourFromNow);
    ScanFinding finding;
    finding.produced = true;
    finding.digest.Add(std::vector<uint8_t>{'N', 'E', 'S', 0x1A, 2, 1, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD});
    finding.member = "b.nes";
    finding.memberSize = 18;
    cache.Keep({FileStamp{"b.zip", 0x0102, 0x0304, 150, 1'000'000'007, 2'000'000'009}}, finding, AnHourFromNow());
    ScanFinding refused;
    refused.why = NotTakenReason::FirstMemberNotNes;
    refused.member = "x.txt";
    cache.Keep({FileStamp{"a.zip", 1, 2, 3, 4, 5}}, refused, AnHourFromNow());
    ScanFinding unpatched;
    unpatched.produced = true;
    unpatched.patch = "c.ips";
    unpatched.patchRefused = PatchRefusal::Truncated;
    cache.Keep({FileStamp{"c.nes", 6, 7, 8, 9, 10}, FileStamp{"c.ips", 11, 12, 13, 14, 15}}, unpatched,
               AnHourFromNow());
    ASSERT_TRUE(cache.Save(dir.File("sub/c.scan")));

    FileBytes expected;
    expected.Head(3, "/roms/");
    expected.U32(3);
    // In name order: a.zip first.
    expected.U8(1);
    expected.Text("a.zip");
    for (uint64_t v : {1, 2, 3, 4, 5}) expected.U64(v);
    expected.U8(0);
    expected.U8(static_cast<uint8_t>(NotTakenReason::FirstMemberNotNes));
    expected.bytes += std::string(16, '\0');
    expected.U64(0);
    expected.U32(0);
    expected.Text("x.txt");
    expected.U64(0);
    expected.Text("");  // no patch
    expected.U8(0);     // so none refused
    expected.U8(1);
    expected.Text("b.zip");
    for (uint64_t v : {0x0102ull, 0x0304ull, 150ull, 1'000'000'007ull, 2'000'000'009ull}) expected.U64(v);
    expected.U8(1);
    expected.U8(static_cast<uint8_t>(NotTakenReason::Unreadable));
    expected.bytes += std::string("NES\x1A\x02\x01\x10\0\0\0\0\0\0\0\0\0", 16);
    expected.U64(18);
    expected.U32(testing::ZlibCrc(Bytes{0xAB, 0xCD}));
    expected.Text("b.nes");
    expected.U64(18);
    expected.Text("");
    expected.U8(0);
    expected.U8(2);
    expected.Stamp({"c.nes", 6, 7, 8, 9, 10});
    expected.Stamp({"c.ips", 11, 12, 13, 14, 15});
    expected.U8(1);
    expected.U8(static_cast<uint8_t>(NotTakenReason::Unreadable));
    expected.bytes += std::string(16, '\0');
    expected.U64(0);
    expected.U32(0);
    expected.Text("");
    expected.U64(0);
    expected.Text("c.ips");
    expected.U8(4);  // a truncated patch
    expected.Crc();
    EXPECT_EQ(testing::ReadText(dir.File("sub/c.scan")), expected.bytes);

    const ScanCache loaded = ScanCache::Load(dir.File("sub/c.scan"), "/roms/");
    EXPECT_EQ(loaded.Find({FileStamp{"b.zip", 0x0102, 0x0304, 150, 1'000'000'007, 2'000'000'009}}), finding);
    EXPECT_EQ(loaded.Find({FileStamp{"c.nes", 6, 7, 8, 9, 10}, FileStamp{"c.ips", 11, 12, 13, 14, 15}}), unpatched);
}

// Each refusal of a patch comes back from the file as it went in, and the report of files not taken
// words it as a scan without the cache does.
TEST(ScanCache, APatchRefusalReadsBackAsItWasKept) {
    struct Case {
        PatchRefusal refusal;
        const char* line;  // of the report of files not taken
    };
    const Case cases[] = {
        {PatchRefusal::RomUnreadable, "q.ips: patch not applied: the rom cannot be read"},
        {PatchRefusal::PatchUnreadable, "q.ips: patch not applied: patch cannot be read"},
        {PatchRefusal::NotAPatch, "q.ips: patch not applied: not a patch"},
        {PatchRefusal::Truncated, "q.ips: patch not applied: truncated patch"},
        {PatchRefusal::RecordPastEnd, "q.ips: patch not applied: a patch record past the end"},
        {PatchRefusal::SourceMismatch, "q.ips: patch not applied: patch made for another ROM: source CRC mismatch"},
        {PatchRefusal::TargetMismatch, "q.ips: patch not applied: patch gives the wrong ROM: target CRC mismatch"},
        {PatchRefusal::PatchCrcMismatch, "q.ips: patch not applied: damaged patch: CRC mismatch"},
        {PatchRefusal::TooLarge, "q.ips: patch not applied: patched ROM larger than 64 MiB"},
        {PatchRefusal::PatchFileTooLarge, "q.ips: patch not applied: patch file larger than 65 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TempDir dir;
        ScanCache cache("/roms/", AnHourFromNow);
        ScanFinding finding;
        finding.produced = true;
        finding.patch = "q.ips";
        finding.patchRefused = c.refusal;
        const ScanKey key{FileStamp{"q.nes", 1, 2, 3, 4, 5}, FileStamp{"q.ips", 6, 7, 8, 9, 10}};
        cache.Keep(key, finding, AnHourFromNow());
        ASSERT_TRUE(cache.Save(dir.File("q.scan")));
        const auto found = ScanCache::Load(dir.File("q.scan"), "/roms/").Find(key);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->patchRefused, c.refusal);
        ScanReport report;
        report.notTaken = {{found->patch, NotTakenReason::PatchNotApplied, {}, found->patchRefused}};
        EXPECT_EQ(ScanReportLines(report, {}, kSubfoldersHintCommandLine),
                  (std::vector<std::string>{"1 file not taken:", c.line}));
    }
}

// A cache of the format before, which kept a refusal as its words, is read as none and rewritten.
TEST(ScanCache, ACacheOfTheFormatBeforeIsNotUsed) {
    CacheFixture f;
    FileBytes old;
    old.Head(2, f.state.settings.rompath);
    old.U32(1);
    const auto stamp = StampFile(f.state.settings.rompath, "alpha.nes");
    ASSERT_TRUE(stamp);
    old.U8(1);
    old.Stamp(*stamp);
    old.U8(0);
    old.U8(static_cast<uint8_t>(NotTakenReason::Encrypted));
    old.bytes += std::string(16, '\0');
    old.U64(0);
    old.U32(0);
    old.Text("");
    old.U64(0);
    old.Text("");
    old.Text("");
    old.Crc();
    fs::create_directories(fs::path(f.cacheFile).parent_path());
    testing::WriteText(f.cacheFile, old.bytes);

    std::optional<ScanCache> cache;
    const ScanResult scan = f.ScanWith(cache);
    EXPECT_EQ(cache->LoadedCount(), 0u);
    EXPECT_EQ(cache->TakenCount(), 0u);
    ExpectSameFindings(scan, f.ScanWithout());  // alpha.nes is taken, whatever the old file said
    EXPECT_EQ(ScanCache::Load(f.cacheFile, f.state.settings.rompath).LoadedCount(), 3u);  // rewritten
}

TEST(ScanCache, ADamagedForeignOrOldFileIsIgnoredAndRewritten) {
    struct Case {
        const char* name;
        std::function<std::string(std::string)> damage;
        const char* folder = nullptr;  // loaded for another folder than the one that wrote it
    };
    // Changes a byte of the body and puts a matching checksum behind it, so that only the field counts.
    const auto rechecked = [](std::string bytes, std::size_t at, char value) {
        bytes[at] = value;
        FileBytes fixed{bytes.substr(0, bytes.size() - 4)};
        fixed.Crc();
        return fixed.bytes;
    };
    const std::size_t versionAt = std::string("tarvelin scan cache\n").size();
    const Case cases[] = {
        {"cut short", [](std::string b) { return b.substr(0, b.size() / 2); }},
        {"a byte changed",
         [](std::string b) {
             b[b.size() / 2] ^= 1;
             return b;
         }},
        {"empty", [](std::string) { return std::string(); }},
        {"another program's file", [](std::string) { return std::string("[roms]\nalpha.nes=1\n"); }},
        {"an older format", [&](std::string b) { return rechecked(b, versionAt, 0); }},
        {"another writer", [&](std::string b) { return rechecked(b, versionAt + 8, 'X'); }},
        // The last record's reason: its header, length, CRC, member, size, patch and refusal follow it.
        {"a reason that no reader gives", [&](std::string b) { return rechecked(b, b.size() - 4 - 46, 99); }},
        {"a patch refusal that no scan gives", [&](std::string b) { return rechecked(b, b.size() - 4 - 1, 99); }},
        {"another folder's", [](std::string b) { return b; }, "/elsewhere/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CacheFixture f;
        (void)f.ScanWith();
        testing::WriteText(f.cacheFile, c.damage(testing::ReadText(f.cacheFile)));
        const ScanCache damaged = ScanCache::Load(f.cacheFile, c.folder ? c.folder : f.state.settings.rompath);
        EXPECT_EQ(damaged.LoadedCount(), 0u);
        EXPECT_TRUE(damaged.NeedsSaving());
        if (c.folder) continue;
        std::optional<ScanCache> cache;
        ExpectSameFindings(f.ScanWith(cache), f.ScanWithout());
        EXPECT_EQ(cache->TakenCount(), 0u);
        EXPECT_EQ(ScanCache::Load(f.cacheFile, f.state.settings.rompath).LoadedCount(), 3u);  // rewritten
    }
}

TEST(ScanCache, TwoProcessesWritingAtOnceLeaveOneWholeFile) {
    CacheFixture f;
    std::optional<ScanCache> full;
    (void)f.ScanWith(full);
    ScanCache partial(f.state.settings.rompath);
    const auto writer = [&](const ScanCache& cache) {
        return [&cache, &f](int report) {
            bool ok = true;
            for (int i = 0; i < 40; ++i) ok = cache.Save(f.cacheFile) && ok;
            const char answer = ok ? 'y' : 'n';
            // The parent reads what arrives; a failed write shows there as no answer.
            [[maybe_unused]] const ssize_t written = ::write(report, &answer, 1);
        };
    };
    testing::Child one(writer(*full)), two(writer(partial));
    ASSERT_TRUE(one.Started() && two.Started());
    EXPECT_EQ(one.Wait().report, "y");
    EXPECT_EQ(two.Wait().report, "y");
    // One writer's file whole, with its records; a damaged one would load empty and ask to be rewritten.
    const ScanCache loaded = ScanCache::Load(f.cacheFile, f.state.settings.rompath);
    if (loaded.LoadedCount() == 0) {
        EXPECT_FALSE(loaded.NeedsSaving());
    } else {
        EXPECT_EQ(loaded.LoadedCount(), 3u);
    }
    std::vector<std::string> left;
    for (const auto& item : fs::directory_iterator(f.dir.Path() / "cache")) left.push_back(item.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"roms.scan"});
}

TEST(ScanCache, AFolderThatCannotBeWrittenIsSkippedAndTheScanIsTheSame) {
    CacheFixture f;
    WriteBytes(f.dir.File("file"), Bytes{1});
    const ScanResult scan = ScanRomPathCached(f.Tables(), {}, f.dir.File("file") + "/cache/");
    EXPECT_EQ(scan, f.ScanWithout());
}

TEST(ScanCache, ALinkInTheCacheIsNeverWrittenThrough) {
    // Here the link leads into another home: its database must stay as it is.
    const std::string theirs = "[db]\r\n0000000a|Theirs|0|0|0\r\n";
    {
        SCOPED_TRACE("the cache file is a link: it is replaced by a file of its own");
        CacheFixture f;
        const std::string cacheDir = f.dir.Dir() + "cache/";
        fs::create_directories(f.dir.Path() / "other");
        const std::string victim = f.dir.File("other/tarvelw.cdb");
        testing::WriteText(victim, theirs);
        const std::string file = ScanCacheFileFor(cacheDir, f.state.settings.rompath);
        fs::create_directories(cacheDir);
        fs::create_symlink(victim, file);
        EXPECT_EQ(ScanRomPathCached(f.Tables(), {}, cacheDir), f.ScanWithout());
        EXPECT_EQ(testing::ReadText(victim), theirs);
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(file)));
        EXPECT_TRUE(testing::ReadText(file).starts_with("tarvelin scan cache\n"));
    }
    {
        SCOPED_TRACE("the cache folder is a link: the cache is not used");
        CacheFixture f;
        fs::create_directories(f.dir.Path() / "other");
        const std::string victim = ScanCacheFileFor(f.dir.Dir() + "other/", f.state.settings.rompath);
        testing::WriteText(victim, theirs);
        fs::create_directory_symlink(f.dir.Path() / "other", f.dir.Path() / "cache");
        EXPECT_EQ(ScanRomPathCached(f.Tables(), {}, f.dir.Dir() + "cache/"), f.ScanWithout());
        EXPECT_EQ(testing::ReadText(victim), theirs);
        EXPECT_EQ(ClearScanCaches(f.dir.Dir() + "cache/").removed, 0);
        EXPECT_TRUE(fs::exists(victim));
    }
}

TEST(ScanCache, ABuildStopsAtAFileChangedBehindAnUnchangedStamp) {
    // Say the file was put back with its old times on a file system whose change time does not move:
    // the cache then holds the old CRC, and the build, which reads every ROM, must not write it.
    CacheFixture f;
    f.state.scanCacheDir = f.dir.File("xdg/");
    WriteBytes(f.state.settings.kestrix, Bytes(64, 0xAA));
    const std::string file = ScanCacheFileFor(f.state.scanCacheDir, f.state.settings.rompath);
    f.cacheFile = file;
    (void)f.ScanWith();
    const ScanCache cache = ScanCache::Load(file, f.state.settings.rompath);
    ScanCache lying(f.state.settings.rompath, AnHourFromNow);
    for (const char* name : {"alpha.nes", "beta.zip", "gamma.nes"}) {
        const auto key = StampKey(f.state.settings.rompath, name);
        ASSERT_TRUE(key);
        auto finding = cache.Find(*key);
        ASSERT_TRUE(finding);
        if (std::string(name) == "gamma.nes") finding->digest.crc ^= 1;
        lying.Keep(*key, *finding, AnHourFromNow());
    }
    ASSERT_TRUE(lying.Save(file));

    ASSERT_TRUE(RunScan(f.state, {}).listed);
    EXPECT_EQ(f.state.catalogue.entries[2].crc, testing::ZlibCrc(f.gamma, 16) ^ 1);
    const BuildResult result = RunBuild(f.state, {}).result;
    EXPECT_EQ(result.status, BuildStatus::RomChanged);
    EXPECT_FALSE(fs::exists(f.state.settings.romfile));
}

// A folder whose builds go through the cache in the user's cache folder, as the commands' do.
struct BuildFixture : CacheFixture {
    BuildFixture() {
        state.scanCacheDir = dir.File("xdg/");
        cacheFile = ScanCacheFileFor(state.scanCacheDir, state.settings.rompath);
        WriteBytes(state.settings.kestrix, Bytes(64, 0xAA));
    }
    // The cache written by a scan as the jobs make it, each file's finding kept, then with the
    // finding of one file (under the key of it and of patches) changed by lie.
    void Lie(const std::string& name, const std::vector<std::string>& patches,
             const std::function<void(ScanFinding&)>& lie) {
        // Old enough for the jobs' own scans to keep what they find too, as they would in a real
        // folder: a record that they dropped as too recent would be read anew by chance.
        std::vector<std::string> files;
        for (const auto& item : fs::directory_iterator(state.settings.rompath)) files.push_back(item.path().string());
        testing::WaitUntilChangedAgo(files, std::chrono::nanoseconds(kSettledNs));
        ScanCache cache = ScanCache::Load(cacheFile, state.settings.rompath, AnHourFromNow);
        (void)ScanRomPath(ScanTablesOf(state), {}, &cache);
        ASSERT_TRUE(cache.Save(cacheFile));
        ScanCache lying = ScanCache::Load(cacheFile, state.settings.rompath, AnHourFromNow);
        auto key = StampKey(state.settings.rompath, name);
        ASSERT_TRUE(key);
        for (const std::string& patch : patches) key->push_back(*StampFile(state.settings.rompath, patch));
        ScanFinding finding = lying.Find(*key).value_or(ScanFinding{});
        lie(finding);
        ASSERT_TRUE(lying.KeepAllBut(name));
        lying.Keep(*key, finding, AnHourFromNow());
        ASSERT_TRUE(lying.Save(cacheFile));
    }
    // The menu ROM that a build without any cache writes.
    Bytes BuiltWithoutCache() const {
        AppState plain = state;
        plain.scanCacheDir.clear();
        plain.settings.romfile = dir.File("plain.gba");
        EXPECT_TRUE(RunScan(plain, {}).listed);
        EXPECT_EQ(RunBuild(plain, {}).result.status, BuildStatus::Written);
        return testing::ReadBytes(plain.settings.romfile);
    }
};

TEST(ScanCache, ARecordThatLiesNeverChangesTheMenuRom) {
    // Each record's stamp matches the file; only what it says was found is false. The build reads
    // every ROM, and the files not taken, again: it stops rather than write or leave out otherwise
    // than a build without the cache, drops the record, and the next build reads the file anew.
    struct Case {
        const char* name;
        const char* file;
        std::vector<std::string> patches;  // beside the ROM, in the record's key
        std::function<void(BuildFixture&, ScanFinding&)> lie;
        bool stops;
    };
    const Case cases[] = {
        {"a NES 2.0 header with PAL timing that the file does not have",
         "alpha.nes",
         {},
         [](BuildFixture&, ScanFinding& finding) {
             finding.digest.header[7] = 0x08;
             finding.digest.header[12] = 1;
         },
         true},
        {"a CRC that the file does not have: bit rot behind an unchanged stamp",
         "gamma.nes",
         {},
         [](BuildFixture&, ScanFinding& finding) { finding.digest.crc ^= 1; },
         true},
        {"a false reason not to take an archive",
         "beta.zip",
         {},
         [](BuildFixture&, ScanFinding& finding) {
             finding.produced = false;
             finding.why = NotTakenReason::Encrypted;
             finding.digest = {};
         },
         true},
        {"a patch refused that applies",
         "alpha.nes",
         {"alpha.ips"},
         [](BuildFixture& f, ScanFinding& finding) {
             finding.digest = {};
             finding.digest.Add(f.alpha);
             finding.patchRefused = PatchRefusal::PatchUnreadable;
         },
         true},
        {"a patch outside the ROM folder",
         "gamma.nes",
         {},
         [](BuildFixture& f, ScanFinding& finding) {
             // One IPS record that puts 0xEE at offset 16; the record holds what it makes.
             WriteBytes(f.dir.File("evil.ips"), Bytes{'P', 'A', 'T', 'C', 'H', 0, 0, 16, 0, 1, 0xEE, 'E', 'O', 'F'});
             Bytes patched = f.gamma;
             patched[16] = 0xEE;
             finding.digest = {};
             finding.digest.Add(patched);
             finding.patch = "../evil.ips";
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildFixture f;
        // A patch of one IPS record that puts "TR" at offset 16.
        if (!c.patches.empty())
            WriteBytes(f.Rom(c.patches[0]), Bytes{'P', 'A', 'T', 'C', 'H', 0, 0, 16, 0, 2, 'T', 'R', 'E', 'O', 'F'});
        const Bytes plain = f.BuiltWithoutCache();
        f.Lie(c.file, c.patches, [&](ScanFinding& finding) { c.lie(f, finding); });
        ASSERT_TRUE(RunScan(f.state, {}).listed);
        const BuildOutcome first = RunBuild(f.state, {});
        if (c.stops) {
            EXPECT_EQ(first.result.status, BuildStatus::RomChanged);
            ASSERT_FALSE(first.messages.empty());
            EXPECT_EQ(first.messages.back().args, std::vector<std::string>{c.file});
            EXPECT_FALSE(fs::exists(f.state.settings.romfile));
            ASSERT_TRUE(RunScan(f.state, {}).listed);
            EXPECT_EQ(RunBuild(f.state, {}).result.status, BuildStatus::Written);
        } else {
            EXPECT_EQ(first.result.status, BuildStatus::Written);
        }
        EXPECT_EQ(testing::ReadBytes(f.state.settings.romfile), plain);
    }
}

TEST(ScanCache, AScanReadingAnewRewritesTheRecordsItRead) {
    // As `--no-cache` does: a record that lies is replaced by what the file holds, and the next scan
    // through the cache shows that.
    BuildFixture f;
    f.Lie("gamma.nes", {}, [](ScanFinding& finding) { finding.digest.crc ^= 1; });
    f.state.scanCacheReadsAnew = true;
    ASSERT_TRUE(RunScan(f.state, {}).listed);
    EXPECT_EQ(f.state.catalogue.entries[2].crc, testing::ZlibCrc(f.gamma, 16));
    f.state.scanCacheReadsAnew = false;
    ASSERT_TRUE(RunScan(f.state, {}).listed);
    EXPECT_EQ(f.state.catalogue.entries[2].crc, testing::ZlibCrc(f.gamma, 16));
}

TEST(ScanCache, CacheFileNamesAndClearingRemovesOnlyThem) {
    TempDir dir;
    const std::string roms = ScanCacheFile(dir.Dir(), "/home/me/NES roms/");
    const std::string root = ScanCacheFile(dir.Dir(), "/");
    EXPECT_EQ(fs::path(roms).filename().string().substr(0, 9), "NES_roms-");
    EXPECT_EQ(fs::path(root).filename().string().substr(0, 5), "root-");
    EXPECT_NE(ScanCacheFile(dir.Dir(), "/a/roms/"), ScanCacheFile(dir.Dir(), "/b/roms/"));
    for (const std::string& name : {roms, root}) {
        EXPECT_TRUE(IsScanCacheFileName(fs::path(name).filename().string()));
        WriteBytes(name, Bytes{1});
    }
    for (const char* other : {"notes.txt", "x-0123456789abcdeg.scan", "x.scan", "-0123456789abcdef.scan.bak"}) {
        EXPECT_FALSE(IsScanCacheFileName(other)) << other;
        WriteBytes(dir.File(other), Bytes{1});
    }
    const CacheClearResult cleared = ClearScanCaches(dir.Dir());
    EXPECT_EQ(cleared.removed, 2);
    EXPECT_EQ(cleared.failed, 0);
    EXPECT_EQ(testing::NamesIn(dir).size(), 4u);
}

TEST(ScanCache, TheCacheDirectoryFollowsXdgCacheHomeElseHome) {
    using testing::ScopedEnv;
    struct Case {
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    const Case cases[] = {
        {"/x/cache", "/home/me", "/x/cache/tarvelin/"},
        {"relative", "/home/me", "/home/me/.cache/tarvelin/"},  // not absolute: ignored
        {"", "/home/me", "/home/me/.cache/tarvelin/"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_CACHE_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(UserCacheDirectory(), c.expected);
    }
}

TEST(ScanCache, AMenuRomIsNeverWrittenOverACacheFile) {
    CacheFixture f;
    f.state.scanCacheDir = f.dir.Dir() + "cache/";
    fs::create_directory(f.state.scanCacheDir);
    WriteBytes(f.state.settings.kestrix, Bytes(64, 1));
    ASSERT_TRUE(RunScan(f.state, {}).listed);
    const std::string own = ScanCacheFileFor(f.state.scanCacheDir, f.state.settings.rompath);
    const std::string cacheBytes = "a cache file";
    testing::WriteText(own, cacheBytes);
    for (const std::string& output : {own, f.state.scanCacheDir + "games-0123456789abcdef.scan"}) {
        f.state.settings.romfile = output;
        EXPECT_EQ(RunBuild(f.state, {}).result.status, BuildStatus::OutputIsInput) << output;
    }
    EXPECT_EQ(testing::ReadText(own), cacheBytes);
    EXPECT_FALSE(fs::exists(f.state.scanCacheDir + "games-0123456789abcdef.scan"));
}

}  // namespace
}  // namespace tarvelin
