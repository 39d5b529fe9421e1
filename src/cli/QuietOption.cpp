// -q, --quiet of the commands that save: read before the command runs, so that the command itself
// only prints as it always does.
#include <algorithm>
#include <string>

#include "cli/Commands.h"

namespace tarvelin {

void AddQuietFlag(CLI::App* command) {
    command->add_flag(std::string("-q,--quiet"))->description("Print nothing but errors and warnings");
}

bool QuietAsked(const CLI::App& command, const std::vector<std::string>& words) {
    if (const CLI::Option* quiet = command.get_option_no_throw("--quiet")) return quiet->count() > 0;
    // "-q" there would be a flag's change.
    const auto dash = std::find(words.begin(), words.end(), "--");
    return std::find(words.begin(), dash, "--quiet") != dash;
}

}  // namespace tarvelin
