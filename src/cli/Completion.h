// The words that bash's completion offers (`tarvelin __complete WORD... -- CURRENT`): commands,
// options, the values of options (marks, region codes, choices), setting names and values, the ROM
// file names of the ROM folder where a SELECTOR goes, and the changes of `flags`.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/AppState.h"

namespace tarvelin {

// The single line that asks bash to complete file names.
inline constexpr const char* kCompleteFiles = "__files__";
// The first line before names that bash is to quote as it quotes file names ("Alpha (U).nes").
inline constexpr const char* kCompleteNames = "__names__";

// The ROM file names of the ROM folder, for the program directory that the words before name.
using RomNamesSource = std::function<std::vector<std::string>(const std::vector<std::string>& before)>;

// The completions of current after the words before it: matching words, one a line; the single
// line kCompleteFiles when file names complete it; kCompleteNames, then the names, for ROM names.
std::vector<std::string> Completions(const CLI::App& app, const std::vector<std::string>& before,
                                     const std::string& current, const RomNamesSource& romNames);

// The ROM file names (".nes", ".zip", ".7z") of the ROM folder that the settings of programDir name,
// sorted; none when it cannot be listed. Nothing is written.
std::vector<std::string> RomFileNamesOf(const std::string& programDir, CopyKind copyKind);

}  // namespace tarvelin
