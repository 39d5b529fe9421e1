// Tells the window when the ROM folder no longer holds what the last scan found: files added,
// removed or changed. It only tells; nothing is rescanned on its own, since a scan drops the edits
// that were not confirmed. The file system's notes come in bursts (a copy of many files), so once
// they have settled it says so, and the window has it look when the state is its own (no job runs).
//
//   RomFolderWatch watch(this);
//   connect(&watch, &RomFolderWatch::settled, this, [&] { WhenIdle([&] { watch.Look(); }); });
//   connect(&watch, &RomFolderWatch::changed, this, [](bool differs) { line->setVisible(differs); });
//   watch.Watch(rompath, {"a.nes", "sub/b.nes"}, [&] { return FolderDiffers(); });  // after each job
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace tarvelin {

class RomFolderWatch : public QObject {
    Q_OBJECT

public:
    explicit RomFolderWatch(QObject* parent = nullptr);

    // Watches folder, the files of it that names name (relative to it) and the folders below that
    // hold them from now on: a folder's notes tell of files added, removed and renamed, a file's of
    // its bytes changed. Then settles soon; differs says whether the folder now differs from the
    // last scan.
    void Watch(const std::string& folder, const std::vector<std::string>& names, std::function<bool()> differs);
    // Asks differs and says what it answered.
    void Look();
    // How long the notes must have been quiet before settled() (300 ms unless a test wants it sooner).
    void SetSettleTime(int ms) { settle_.setInterval(ms); }

signals:
    // The notes have settled (and a while after Watch): the folder wants a look.
    void settled();
    // Whether the folder differs from the last scan, after each look.
    void changed(bool differs);

private:
    void LookSoon();

    QFileSystemWatcher watcher_;
    QTimer settle_;
    std::function<bool()> differs_;
};

}  // namespace tarvelin
