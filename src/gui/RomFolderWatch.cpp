#include "gui/RomFolderWatch.h"

#include <utility>

namespace tarvelin {

namespace {

// Long enough for a copy of many files to be one look, short enough to seem at once.
constexpr int kSettleMs = 300;

}  // namespace

RomFolderWatch::RomFolderWatch(QObject* parent) : QObject(parent) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, [this] {
        if (differs_) emit changed(differs_());
    });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &RomFolderWatch::LookSoon);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &RomFolderWatch::LookSoon);
}

void RomFolderWatch::Watch(const QStringList& paths, std::function<bool()> differs) {
    differs_ = std::move(differs);
    QStringList watched = watcher_.directories() + watcher_.files();
    if (watched != paths) {
        if (!watched.isEmpty()) watcher_.removePaths(watched);
        // What is not there cannot be watched; the next job's end tries again.
        if (!paths.isEmpty()) watcher_.addPaths(paths);
    }
    LookSoon();
}

void RomFolderWatch::LookSoon() { settle_.start(); }

}  // namespace tarvelin
