// The commands that a controller adds to the list's context menu: each entry runs when its action is
// chosen.
#pragma once

#include <functional>
#include <utility>
#include <vector>

class QAction;

namespace tarvelin {

using MenuCommands = std::vector<std::pair<QAction*, std::function<void()>>>;

}  // namespace tarvelin
