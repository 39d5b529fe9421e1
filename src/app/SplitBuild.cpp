#include "app/SplitBuild.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/Jobs.h"
#include "app/Messages.h"
#include "app/StaleSplitParts.h"
#include "common/FileProbe.h"
#include "common/FileSet.h"
#include "common/Paths.h"
#include "common/TemporaryFileCleanup.h"
#include "settings/ProgramFiles.h"

namespace tarvelin {

namespace {

namespace fs = std::filesystem;

// Each file is written beside its place first; only when all are complete do they take their names,
// together (common/FileSet.h), so that a failure leaves the earlier set as it was.
constexpr std::string_view kStagingSuffix = ".new";
std::string StagingPath(const std::string& path) { return path + std::string(kStagingSuffix); }

void RemoveFiles(const std::vector<std::string>& paths) {
    std::error_code error;
    for (const std::string& path : paths) fs::remove(PathOf(path), error);
}

// True when name is the file name of a part of romfile's split set ("KestrixMenu-2.gba").
bool IsSplitPartName(const std::string& romfile, std::string_view name) { return SplitPartNumber(romfile, name) > 0; }

// What an earlier split build left when it was ended outright: staged parts go, and an old part that
// was set aside goes back to its name, unless a new one has it.
void ClearStaleStaging(const std::string& romfile) {
    const fs::path folder = PathOf(romfile).parent_path();
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder.empty() ? fs::path(".") : folder, error)) {
        const std::string name = TextOf(item.path().filename());
        const std::string_view view(name);
        std::error_code itemError;
        if (!fs::is_regular_file(fs::symlink_status(item.path(), itemError))) continue;
        const std::string part = SetAsideTarget(TextOf(item.path()));
        if (view.ends_with(kStagingSuffix) &&
            IsSplitPartName(romfile, view.substr(0, view.size() - kStagingSuffix.size()))) {
            fs::remove(item.path(), itemError);
        } else if (!part.empty() && IsSplitPartName(romfile, TextOf(PathOf(part).filename()))) {
            if (fs::symlink_status(PathOf(part), itemError).type() == fs::file_type::not_found) {
                fs::rename(item.path(), PathOf(part), itemError);
            } else {
                fs::remove(item.path(), itemError);
            }
        }
    }
}

// Back from the indices of a part's own catalogue to the whole catalogue's.
void IntoCatalogueIndices(BuildResult& result, const std::vector<int>& entries) {
    for (LeftOutEntry& left : result.leftOut) left.index = entries[static_cast<std::size_t>(left.index)];
    for (int& index : result.notRoms) index = entries[static_cast<std::size_t>(index)];
    if (result.changed >= 0) result.changed = entries[static_cast<std::size_t>(result.changed)];
}

// Writes each part to its staged file; stops at the first part that fails. The message that names a
// part that could not be written, if one could not.
std::optional<Message> WriteParts(AppState& state, const Progress& progress, const std::vector<std::string>& paths,
                                  const std::vector<std::string>& staged, SplitBuildOutcome& split,
                                  BuildResult& build) {
    const int parts = static_cast<int>(paths.size());
    build.status = BuildStatus::Written;
    BuildRequest request = BuildRequest::Of(state.settings);
    for (int k = 0; k < parts && build.status == BuildStatus::Written; ++k) {
        const SplitPart& part = split.plan.parts[static_cast<std::size_t>(k)];
        // The writer numbers the menu from 1 and takes every entry it is given: this file's ROMs.
        RomCatalogue own;
        own.entries.reserve(part.entries.size());
        for (int index : part.entries) own.entries.push_back(state.catalogue.entries[index]);
        request.output = staged[static_cast<std::size_t>(k)];
        if (k > 0 && progress.stage) progress.stage(JobStage::AddingKtrx);
        BuildResult written = WriteMenuRom(own, request, BuildProgressTo(progress, k, parts));
        IntoCatalogueIndices(written, part.entries);
        if (k == 0) {
            build.splash = written.splash;
            build.splashLength = written.splashLength;
        }
        build.leftOut.insert(build.leftOut.end(), written.leftOut.begin(), written.leftOut.end());
        build.notRoms.insert(build.notRoms.end(), written.notRoms.begin(), written.notRoms.end());
        build.status = written.status;
        build.changed = written.changed;
        split.files.push_back({paths[static_cast<std::size_t>(k)],
                               static_cast<int>(part.entries.size() - written.leftOut.size() - written.notRoms.size()),
                               0});
        if (written.status == BuildStatus::UnableToOpenOutput || written.status == BuildStatus::UnableToWriteOutput)
            return SplitPartFailedMessage(paths[static_cast<std::size_t>(k)], "");
    }
    return std::nullopt;
}

// Puts the staged parts in place, with the stale parts to go once they are there, as one set that a
// record in the program directory carries over the process's end.
FileSetPlacement PlaceParts(const AppState& state, const std::vector<std::string>& staged,
                            const std::vector<std::string>& paths, const FileRename& rename, SplitBuildOutcome& split) {
    const int parts = static_cast<int>(paths.size());
    StalePartsFound stale =
        FindStaleSplitParts(state.settings.romfile, parts, state.settings.kestrix, FilesTheBuildReads(state));
    const FileSetPlacement placed = PutFileSetInPlace(
        staged, paths, rename, {.recordPath = SplitRecordPath(state.programDir), .thenRemove = stale.paths});
    if (!placed.ok) return placed;
    split.stale = std::move(stale.parts);
    for (const std::string& path : stale.paths) {
        const std::string name = TextOf(PathOf(path).filename());
        if (std::ranges::find(placed.notRemoved, path) == placed.notRemoved.end()) {
            split.stale.removed.push_back(name);
        } else {
            split.stale.kept.push_back(name);
        }
    }
    return placed;
}

}  // namespace

std::string FileSetFaultText(FileSetFault fault, const std::string& systemError) {
    switch (fault) {
        case FileSetFault::None: break;
        case FileSetFault::TargetIsFolder: return "it is a folder";
        case FileSetFault::TargetIsNotFile: return "it is not a file";
        case FileSetFault::RecordNotWritten: return "the record of the set cannot be written";
        case FileSetFault::RenameFailed: return systemError;
    }
    return systemError;
}

std::string SplitRecordPath(const std::string& programDir) {
    return ProgramFilePath(programDir, ProgramFile::SplitRecord);
}

std::vector<Message> FinishInterruptedSplitBuild(const std::string& programDir, const FileRename& rename) {
    const FileSetRecovered recovered = FinishFileSet(SplitRecordPath(programDir), rename);
    std::vector<Message> messages;
    std::vector<std::string> names;
    for (const std::string& path : recovered.targets) names.push_back(TextOf(PathOf(path).filename()));
    switch (recovered.kind) {
        case FileSetRecovery::NoRecord:
        case FileSetRecovery::RecordDamaged: break;
        case FileSetRecovery::Finished: {
            messages.emplace_back(MessageId::SplitSetFinished, names);
            StaleSplitParts stale;
            for (const std::string& path : recovered.removed) stale.removed.push_back(TextOf(PathOf(path).filename()));
            for (Message& message : StaleSplitPartsMessages(stale)) messages.push_back(std::move(message));
            break;
        }
        case FileSetRecovery::RolledBack:
            messages.emplace_back(MessageId::SplitSetRolledBack,
                                  recovered.failedPath.empty()
                                      ? std::vector<std::string>{}
                                      : std::vector<std::string>{recovered.failedPath, recovered.systemError});
            break;
        case FileSetRecovery::Stuck:
            messages.emplace_back(MessageId::SplitSetStuck,
                                  std::vector<std::string>{recovered.failedPath, recovered.systemError});
            break;
    }
    return messages;
}

SplitBuildOutcome RunSplitBuild(AppState& state, const Progress& progress, const FileRename& rename) {
    SplitBuildOutcome split;
    split.plan = PlanSplit(state.catalogue, ListDisplay::Of(state.settings), state.emulatorImageSize, state.CartSize());
    if (split.plan.tooLarge >= 0) {
        const RomEntry& entry = state.catalogue.entries[split.plan.tooLarge];
        split.build.messages.push_back(RomTooLargeForCartMessage(
            entry.fileName, split.plan.fixedLength + entry.current.size + kMenuRomHeaderSize, state.CartSize()));
        split.build.result.status = BuildStatus::UnableToWriteOutput;
        return split;
    }
    const int parts = static_cast<int>(split.plan.parts.size());
    std::vector<std::string> paths, staged;
    for (int k = 0; k < parts; ++k) {
        paths.push_back(SplitPartPath(state.settings.romfile, k + 1));
        staged.push_back(StagingPath(paths.back()));
    }
    std::vector<std::string> outputs = paths;
    outputs.insert(outputs.end(), staged.begin(), staged.end());
    if (auto refusal = OutputOverInputRefusal(state, outputs)) {
        split.build.messages.push_back(std::move(*refusal));
        split.build.result.status = BuildStatus::OutputIsInput;
        return split;
    }
    if (auto wrong = ScanFindingProvedWrong(state)) {
        split.build = std::move(*wrong);
        return split;
    }

    // The faces finish an interrupted set at start; one that could not be finished then is tried
    // again before its record is replaced.
    std::vector<Message> earlier = FinishInterruptedSplitBuild(state.programDir, rename);
    ClearStaleStaging(state.settings.romfile);
    // A stopped build leaves none of its staged files behind.
    std::vector<std::unique_ptr<TemporaryFileGuard>> guards;
    for (const std::string& path : staged) guards.push_back(std::make_unique<TemporaryFileGuard>(path));
    BuildResult build;
    std::optional<Message> failed = WriteParts(state, progress, paths, staged, split, build);
    if (build.status == BuildStatus::Written) {
        const FileSetPlacement placed = PlaceParts(state, staged, paths, rename, split);
        if (placed.ok) {
            for (SplitFile& file : split.files) file.length = RegularFileLength(file.path).value_or(0);
        } else {
            build.status = BuildStatus::UnableToWriteOutput;
            failed = SplitPartFailedMessage(placed.failedPath, FileSetFaultText(placed.fault, placed.systemError));
        }
    }
    if (build.status != BuildStatus::Written) {
        // Of a set, a file alone is no use: the ones already written go too.
        RemoveFiles(staged);
        split.files.clear();
    }
    split.build = EndBuild(state, build, SplitBuiltMessage(split.files), failed);
    // Only a whole new set made the higher-numbered parts stale.
    if (build.status == BuildStatus::Written)
        for (Message& message : StaleSplitPartsMessages(split.stale))
            split.build.messages.push_back(std::move(message));
    split.build.messages.insert(split.build.messages.begin(), earlier.begin(), earlier.end());
    return split;
}

}  // namespace tarvelin
