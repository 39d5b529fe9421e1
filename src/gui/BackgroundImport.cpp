#include "gui/BackgroundImport.h"

#include <memory>
#include <utility>

#include <QFileInfo>
#include <QProgressDialog>

#include "gui/JobWorker.h"

namespace tarvelin {

namespace {

// An import that ends sooner shows no dialog at all.
constexpr int kShowAfterMs = 300;

}  // namespace

void ImportDatInBackground(QWidget* parent, const std::string& datPath, const std::string& databasePath,
                           const DatImporter& importer, std::function<void(const DatImportResult&)> done) {
    auto* progress = new QProgressDialog(
        QStringLiteral("Importing %1...").arg(QFileInfo(QString::fromStdString(datPath)).fileName()),
        QStringLiteral("Cancel"), 0, 100, parent);
    progress->setObjectName(QStringLiteral("importProgress"));
    progress->setWindowTitle(QStringLiteral("Import DAT"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(kShowAfterMs);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(0);

    // A child of the dialog: should the dialog go with its parent, the worker stops the import and
    // waits for it.
    auto* worker = new JobWorker(progress);
    QObject::connect(worker, &JobWorker::percentReached, progress, &QProgressDialog::setValue);
    QObject::connect(progress, &QProgressDialog::canceled, worker, &JobWorker::Stop);
    auto result = std::make_shared<DatImportResult>();
    QObject::connect(worker, &JobWorker::finished, progress, [progress, result, done = std::move(done)] {
        progress->hide();
        progress->deleteLater();
        done(*result);
    });
    worker->Start([result, importer, datPath, databasePath](const Progress& job) {
        *result = importer(datPath, databasePath, [&job](int percent) {
            job.percent(percent);
            return !job.Halted();
        });
    });
}

}  // namespace tarvelin
