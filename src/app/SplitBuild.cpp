#include "app/SplitBuild.h"

#include <filesystem>
#include <system_error>

#include "app/Jobs.h"
#include "app/Messages.h"
#include "app/StaleSplitParts.h"
#include "common/FileProbe.h"

namespace tarvelin {

namespace {

// Each file is written beside its place first; only when all are complete do they take their names,
// so that a failure leaves the earlier set as it was.
std::string StagingPath(const std::string& path) { return path + ".new"; }

void RemoveFiles(const std::vector<std::string>& paths) {
    std::error_code error;
    for (const std::string& path : paths) std::filesystem::remove(path, error);
}

// Back from the indices of a part's own catalogue to the whole catalogue's.
void IntoCatalogueIndices(BuildResult& result, const std::vector<int>& entries) {
    for (LeftOutEntry& left : result.leftOut) left.index = entries[static_cast<std::size_t>(left.index)];
    if (result.changed >= 0) result.changed = entries[static_cast<std::size_t>(result.changed)];
}

}  // namespace

SplitBuildOutcome RunSplitBuild(AppState& state, const Progress& progress) {
    SplitBuildOutcome split;
    split.plan = PlanSplit(state.catalogue, state.settings, state.emulatorImageSize, state.CartSize());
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

    BuildResult build;
    build.status = BuildStatus::Written;
    for (int k = 0; k < parts && build.status == BuildStatus::Written; ++k) {
        const SplitPart& part = split.plan.parts[static_cast<std::size_t>(k)];
        // The writer numbers the menu from 1 and takes every entry it is given: this file's ROMs.
        RomCatalogue own;
        own.entries.reserve(part.entries.size());
        for (int index : part.entries) own.entries.push_back(state.catalogue.entries[index]);
        Settings settings = state.settings;
        settings.romfile = staged[static_cast<std::size_t>(k)];
        if (k > 0 && progress.stage) progress.stage(JobStage::AddingKtrx);
        BuildResult written = WriteMenuRom(own, settings, BuildProgressTo(progress, k, parts));
        IntoCatalogueIndices(written, part.entries);
        if (k == 0) {
            build.splash = written.splash;
            build.splashLength = written.splashLength;
        }
        build.leftOut.insert(build.leftOut.end(), written.leftOut.begin(), written.leftOut.end());
        build.status = written.status;
        build.changed = written.changed;
        split.files.push_back(
            {paths[static_cast<std::size_t>(k)], static_cast<int>(part.entries.size() - written.leftOut.size()), 0});
    }
    if (build.status == BuildStatus::Written) {
        for (int k = 0; k < parts; ++k) {
            std::error_code error;
            std::filesystem::rename(staged[static_cast<std::size_t>(k)], paths[static_cast<std::size_t>(k)], error);
            if (error) {
                build.status = BuildStatus::UnableToWriteOutput;
                break;
            }
            split.files[static_cast<std::size_t>(k)].length =
                RegularFileLength(paths[static_cast<std::size_t>(k)]).value_or(0);
        }
    }
    if (build.status != BuildStatus::Written) {
        // Of a set, a file alone is no use: the ones already written go too.
        RemoveFiles(staged);
        split.files.clear();
    }
    split.build = EndBuild(state, build, SplitBuiltMessage(split.files));
    // Only a whole new set makes the higher-numbered parts stale.
    if (build.status == BuildStatus::Written) {
        split.stale = RemoveStaleSplitParts(state.settings.romfile, parts, state.settings.kestrix);
        for (Message& message : StaleSplitPartsMessages(split.stale))
            split.build.messages.push_back(std::move(message));
    }
    return split;
}

}  // namespace tarvelin
