#include "gui/RomFolderWatch.h"

#include <utility>

#include <QSet>

namespace tarvelin {

namespace {

// Long enough for a copy of many files to be one look, short enough to seem at once.
constexpr int kSettleMs = 300;

}  // namespace

RomFolderWatch::RomFolderWatch(QObject* parent) : QObject(parent) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &RomFolderWatch::settled);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &RomFolderWatch::LookSoon);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &RomFolderWatch::LookSoon);
}

void RomFolderWatch::Watch(const std::string& folder, const std::vector<std::string>& names,
                           std::function<bool()> differs) {
    differs_ = std::move(differs);
    const QString top = QString::fromStdString(folder);
    QStringList paths{top};
    QSet<QString> folders{top};
    for (const std::string& name : names) {
        const QString path = top + QString::fromStdString(name);
        const QString below = path.left(path.lastIndexOf(QLatin1Char('/')));
        if (below.size() > top.size() && !folders.contains(below)) {
            folders.insert(below);
            paths.append(below);
        }
        paths.append(path);
    }
    QStringList watched = watcher_.directories() + watcher_.files();
    QStringList wanted = paths;
    watched.sort();
    wanted.sort();
    if (watched != wanted) {
        if (!watched.isEmpty()) watcher_.removePaths(watched);
        // What is not there cannot be watched; the next job's end tries again.
        if (!top.isEmpty()) watcher_.addPaths(paths);
    }
    LookSoon();
}

void RomFolderWatch::Look() {
    if (differs_) emit changed(differs_());
}

void RomFolderWatch::LookSoon() { settle_.start(); }

}  // namespace tarvelin
