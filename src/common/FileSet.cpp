#include "common/FileSet.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "common/FileProbe.h"
#include "common/Paths.h"
#include "common/ReplacingFile.h"
#include "common/TemporaryFileCleanup.h"

namespace tarvelin {

namespace fs = std::filesystem;

namespace {

std::string SystemRename(const std::string& from, const std::string& to) {
    std::error_code error;
    fs::rename(PathOf(from), PathOf(to), error);
    return error ? error.message() : std::string();
}

bool Exists(const std::string& path) {
    std::error_code error;
    return fs::symlink_status(PathOf(path), error).type() != fs::file_type::not_found && !error;
}

void Remove(const std::string& path) {
    std::error_code error;
    fs::remove(PathOf(path), error);
}

// The length of the regular file (not a link) at path, or nothing.
std::optional<uint64_t> OwnFileLength(const std::string& path) {
    std::error_code error;
    if (fs::symlink_status(PathOf(path), error).type() != fs::file_type::regular || error) return std::nullopt;
    const uintmax_t length = fs::file_size(PathOf(path), error);
    if (error) return std::nullopt;
    return static_cast<uint64_t>(length);
}

// Moves each done[i].second back to done[i].first, latest first.
void MoveBack(const std::vector<std::pair<std::string, std::string>>& done, const FileRename& rename) {
    for (auto it = done.rbegin(); it != done.rend(); ++it) rename(it->second, it->first);
}

// The record: a first line, then for each target "put", whether it had an old file, the staged
// file's length, and the staged and target paths; then "remove" and a path for each file that goes
// after; "end" last. A path is its length in bytes, a blank and its bytes, so that any name reads back.
constexpr std::string_view kRecordHead = "tarvelin file set\n";
constexpr uint64_t kRecordMax = uint64_t{16} << 20;

struct RecordedFile {
    std::string staged, target;
    bool hadOld = false;
    uint64_t length = 0;
};

struct Record {
    std::vector<RecordedFile> files;
    std::vector<std::string> thenRemove;
};

void AppendPath(std::string& text, const std::string& path) {
    text += std::to_string(path.size());
    text += ' ';
    text += path;
    text += '\n';
}

std::string FormatRecord(const Record& record) {
    std::string text(kRecordHead);
    for (const RecordedFile& file : record.files) {
        text += "put " + std::to_string(file.hadOld ? 1 : 0) + " " + std::to_string(file.length) + "\n";
        AppendPath(text, file.staged);
        AppendPath(text, file.target);
    }
    for (const std::string& path : record.thenRemove) {
        text += "remove\n";
        AppendPath(text, path);
    }
    text += "end\n";
    return text;
}

// Reads the record's text from its start, a piece at a time; any piece out of place fails it.
class RecordReader {
public:
    explicit RecordReader(std::string_view text) : text_(text) {}

    bool Word(std::string_view word) {
        if (!text_.starts_with(word)) return false;
        text_.remove_prefix(word.size());
        return true;
    }
    std::optional<uint64_t> Number(char after) {
        uint64_t value = 0;
        const auto [end, error] = std::from_chars(text_.data(), text_.data() + text_.size(), value);
        if (error != std::errc() || end == text_.data() || end == text_.data() + text_.size() || *end != after)
            return std::nullopt;
        text_.remove_prefix(static_cast<std::size_t>(end - text_.data()) + 1);
        return value;
    }
    std::optional<std::string> Path() {
        const std::optional<uint64_t> length = Number(' ');
        if (!length || *length == 0 || *length >= text_.size() || text_[*length] != '\n') return std::nullopt;
        std::string path(text_.substr(0, *length));
        text_.remove_prefix(*length + 1);
        return path;
    }
    bool AtEnd() const { return text_.empty(); }

private:
    std::string_view text_;
};

std::optional<Record> ParseRecord(std::string_view text) {
    RecordReader reader(text);
    if (!reader.Word(kRecordHead)) return std::nullopt;
    Record record;
    while (reader.Word("put ")) {
        RecordedFile file;
        const std::optional<uint64_t> hadOld = reader.Number(' ');
        const std::optional<uint64_t> length = reader.Number('\n');
        if (!hadOld || *hadOld > 1 || !length) return std::nullopt;
        std::optional<std::string> staged = reader.Path(), target;
        if (staged) target = reader.Path();
        if (!target) return std::nullopt;
        record.files.push_back({std::move(*staged), std::move(*target), *hadOld == 1, *length});
    }
    while (reader.Word("remove\n")) {
        std::optional<std::string> path = reader.Path();
        if (!path) return std::nullopt;
        record.thenRemove.push_back(std::move(*path));
    }
    if (!reader.Word("end\n") || !reader.AtEnd() || record.files.empty()) return std::nullopt;
    return record;
}

// The files of thenRemove that could not be removed.
std::vector<std::string> RemoveAll(const std::vector<std::string>& paths) {
    std::vector<std::string> left;
    for (const std::string& path : paths) {
        std::error_code error;
        fs::remove(PathOf(path), error);
        if (Exists(path)) left.push_back(path);
    }
    return left;
}

// The old files back in their places, and the new ones gone: what a set that cannot be finished
// leaves. False, with failedPath and systemError set, when a step failed.
bool RollBack(const Record& record, const FileRename& move, FileSetRecovered& recovered) {
    for (const RecordedFile& file : record.files) {
        const std::string aside = SetAsidePath(file.target);
        if (Exists(aside)) {
            if (std::string failed = move(aside, file.target); !failed.empty()) {
                recovered.failedPath = file.target;
                recovered.systemError = failed;
                return false;
            }
        } else if (!file.hadOld && !Exists(file.staged) && OwnFileLength(file.target) == file.length) {
            Remove(file.target);  // the new file, put where no old one stood
        }
        Remove(file.staged);
    }
    return true;
}

// The set's remaining steps, as PutFileSetInPlace takes them. False, with failedPath and systemError set,
// when a step failed.
bool RollForward(const Record& record, const FileRename& move, FileSetRecovered& recovered) {
    for (const RecordedFile& file : record.files) {
        const std::string aside = SetAsidePath(file.target);
        if (!Exists(file.staged) || !Exists(file.target) || Exists(aside)) continue;
        if (std::string failed = move(file.target, aside); !failed.empty()) {
            recovered.failedPath = file.target;
            recovered.systemError = failed;
            return false;
        }
    }
    for (const RecordedFile& file : record.files) {
        if (!Exists(file.staged)) continue;
        if (std::string failed = move(file.staged, file.target); !failed.empty()) {
            recovered.failedPath = file.target;
            recovered.systemError = failed;
            return false;
        }
    }
    for (const RecordedFile& file : record.files) Remove(SetAsidePath(file.target));
    const std::vector<std::string> left = RemoveAll(record.thenRemove);
    for (const std::string& path : record.thenRemove)
        if (std::find(left.begin(), left.end(), path) == left.end()) recovered.removed.push_back(path);
    return true;
}

}  // namespace

std::string SetAsidePath(const std::string& target) {
    const fs::path path = PathOf(target);
    // Built by appending: GCC 12 warns falsely (-Wrestrict) of "." + name + ".old" in a Release build.
    std::string name = ".";
    name += TextOf(path.filename());
    name += ".old";
    return TextOf(path.parent_path() / PathOf(name));
}

std::string SetAsideTarget(const std::string& path) {
    const fs::path aside = PathOf(path);
    const std::string name = TextOf(aside.filename());
    constexpr std::string_view kOld = ".old";
    if (name.size() <= 1 + kOld.size() || !name.starts_with('.') || !name.ends_with(kOld)) return {};
    const std::string target = TextOf(aside.parent_path() / PathOf(name.substr(1, name.size() - 1 - kOld.size())));
    return SetAsidePath(target) == path ? target : std::string();
}

FileSetPlacement PutFileSetInPlace(const std::vector<std::string>& staged, const std::vector<std::string>& targets,
                                   const FileRename& rename, const FileSetJournal& journal) {
    const FileRename& move = rename ? rename : FileRename(SystemRename);
    FileSetPlacement result;
    for (const std::string& target : targets) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(PathOf(target), error);
        if (status.type() == fs::file_type::regular || status.type() == fs::file_type::symlink ||
            status.type() == fs::file_type::not_found)
            continue;
        result.failedPath = target;
        result.fault =
            status.type() == fs::file_type::directory ? FileSetFault::TargetIsFolder : FileSetFault::TargetIsNotFile;
        return result;
    }
    const SignalsDeferred wait;
    if (!journal.recordPath.empty()) {
        // A link in the record's place is no record of ours: it goes, and is never written through.
        std::error_code error;
        if (fs::symlink_status(PathOf(journal.recordPath), error).type() == fs::file_type::symlink)
            Remove(journal.recordPath);
        Record record{{}, journal.thenRemove};
        for (std::size_t i = 0; i < targets.size(); ++i)
            record.files.push_back({staged[i], targets[i], Exists(targets[i]), OwnFileLength(staged[i]).value_or(0)});
        if (!ReplaceFileWith(journal.recordPath, FormatRecord(record))) {
            result.failedPath = journal.recordPath;
            result.fault = FileSetFault::RecordNotWritten;
            return result;
        }
    }
    // The old files aside, each to its own hidden name.
    std::vector<std::pair<std::string, std::string>> setAside;  // target, where it waits
    std::vector<std::pair<std::string, std::string>> placed;    // staged, target
    const auto fail = [&](const std::string& target, const std::string& systemError) {
        MoveBack(placed, move);
        MoveBack(setAside, move);
        if (!journal.recordPath.empty()) Remove(journal.recordPath);
        result.failedPath = target;
        result.fault = FileSetFault::RenameFailed;
        result.systemError = systemError;
        return result;
    };
    for (const std::string& target : targets) {
        if (!Exists(target)) continue;
        const std::string aside = SetAsidePath(target);
        if (std::string failed = move(target, aside); !failed.empty()) return fail(target, failed);
        setAside.emplace_back(target, aside);
    }
    // The new files in their places.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (std::string failed = move(staged[i], targets[i]); !failed.empty()) return fail(targets[i], failed);
        placed.emplace_back(staged[i], targets[i]);
    }
    for (const auto& [target, aside] : setAside) Remove(aside);
    result.notRemoved = RemoveAll(journal.thenRemove);
    if (!journal.recordPath.empty()) Remove(journal.recordPath);
    result.ok = true;
    return result;
}

FileSetRecovered FinishFileSet(const std::string& recordPath, const FileRename& rename) {
    const FileRename& move = rename ? rename : FileRename(SystemRename);
    FileSetRecovered recovered;
    if (!Exists(recordPath)) return recovered;
    const SignalsDeferred wait;
    const std::optional<std::string> text =
        OwnFileLength(recordPath) ? ReadWholeFile(recordPath, kRecordMax) : std::nullopt;
    const std::optional<Record> record = text ? ParseRecord(*text) : std::nullopt;
    if (!record) {
        Remove(recordPath);
        recovered.kind = FileSetRecovery::RecordDamaged;
        return recovered;
    }
    for (const RecordedFile& file : record->files) recovered.targets.push_back(file.target);
    // The set goes on when each new file is still there as it was written, or already in its place.
    bool whole = true;
    for (const RecordedFile& file : record->files)
        if (OwnFileLength(file.staged) != file.length && (Exists(file.staged) || !Exists(file.target))) whole = false;
    bool done = false;
    if (whole) {
        done = RollForward(*record, move, recovered);
        recovered.kind = FileSetRecovery::Finished;
    }
    if (!done) {
        // A step of the set that failed again is named still, with the set taken back.
        recovered.removed.clear();
        recovered.kind = RollBack(*record, move, recovered) ? FileSetRecovery::RolledBack : FileSetRecovery::Stuck;
    }
    if (recovered.kind != FileSetRecovery::Stuck) Remove(recordPath);
    return recovered;
}

}  // namespace tarvelin
