// `tarvelin cache clear`: removes the scan cache of every ROM folder, so that the next scan reads
// every file again. Only the cache's own files go; the folder and anything else in it stay.
#include <cstdio>

#include "app/ScanCacheFiles.h"
#include "cli/Commands.h"
#include "common/Texts.h"

namespace tarvelin {

void AddCacheCommands(CLI::App& app, const GlobalOptions&, CommandTable& table) {
    auto* cache = app.add_subcommand("cache", "Clear the scan cache");
    cache->require_subcommand(1);
    cache->footer(
        "A scan keeps what it found in each ROM file in $XDG_CACHE_HOME/tarvelin/ (else\n"
        "~/.cache/tarvelin/), one file per ROM folder, and takes a file that has not changed since (same\n"
        "size, times and inode) from there instead of reading it again. What is listed and built is the\n"
        "same either way; a build still reads every ROM and checks it.\n"
        "--no-cache makes one command read every file and keep what it read; `tarvelin set scancache\n"
        "off`, or the box \"Scan Cache\" of the window's options, turns the cache off.\n\n"
        "Examples:\n"
        "  tarvelin cache clear\n"
        "  tarvelin list --no-cache");
    auto* clear = cache->add_subcommand("clear", "Remove the scan cache of every ROM folder");
    clear->footer(
        "The next scan of each folder reads every file again, and keeps what it found anew.\n"
        "Exit status 1 when a cache file could not be removed.\n\n"
        "Examples:\n"
        "  tarvelin cache clear");
    AddQuietFlag(clear);
    table.Add(clear, [] {
        const std::string dir = UserCacheDirectory();
        if (dir.empty()) {
            std::printf("There is no scan cache: neither XDG_CACHE_HOME nor HOME is set\n");
            return kExitOk;
        }
        const CacheClearResult result = ClearScanCaches(dir);
        if (result.failed > 0) {
            PrintError(CountOf(static_cast<std::size_t>(result.failed), "cache file", "cache files") + " in " + dir +
                       " could not be removed");
            return kExitFailed;
        }
        if (result.removed == 0) {
            std::printf("The scan cache in %s was empty\n", PrintableText(dir).c_str());
        } else {
            std::printf("Removed %s from %s\n",
                        CountOf(static_cast<std::size_t>(result.removed), "cache file", "cache files").c_str(),
                        PrintableText(dir).c_str());
        }
        return kExitOk;
    });
}

}  // namespace tarvelin
