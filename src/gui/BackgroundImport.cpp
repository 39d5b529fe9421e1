#include "gui/BackgroundImport.h"

#include <atomic>
#include <thread>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

namespace tarvelin {

namespace {

// How often the dialog looks at the import's progress.
constexpr int kProgressPollMs = 50;
// An import that ends sooner shows no dialog at all.
constexpr int kShowAfterMs = 300;

}  // namespace

DatImportResult ImportDatInBackground(QWidget* parent, const std::string& datPath, const std::string& databasePath,
                                      const DatImporter& importer) {
    QProgressDialog progress(
        QStringLiteral("Importing %1...").arg(QFileInfo(QString::fromStdString(datPath)).fileName()),
        QStringLiteral("Cancel"), 0, 100, parent);
    progress.setObjectName(QStringLiteral("importProgress"));
    progress.setWindowTitle(QStringLiteral("Import DAT"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kShowAfterMs);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);

    std::atomic<int> percent{0};
    std::atomic<bool> cancelled{false}, done{false};
    QObject::connect(&progress, &QProgressDialog::canceled, [&] { cancelled.store(true); });
    DatImportResult result;
    std::thread worker([&] {
        result = importer(datPath, databasePath, [&](int now) {
            percent.store(now);
            return !cancelled.load();
        });
        done.store(true);
    });
    // The timer wakes the loop below, which ends once the import has.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] { progress.setValue(percent.load()); });
    poll.start(kProgressPollMs);
    while (!done.load()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker.join();
    return result;
}

}  // namespace tarvelin
