// A DAT import on a job worker, with a progress dialog: the windows go on handling events while a
// large DAT is read, and "Cancel" stops the import before anything is written. The import is a job
// as the main window's are: it runs on a JobWorker of its own, its percent comes back as the
// worker's signals, its Cancel is the worker's stop, and its result is handed over at its end.
//
//   ImportDatInBackground(this, dat, database, ImportDat, [this](const DatImportResult& result) { Show(result); });
#pragma once

#include <functional>
#include <string>

#include "database/DatImport.h"

class QWidget;

namespace tarvelin {

// What does the import: ImportDat, or a stand-in of the tests.
using DatImporter = std::function<DatImportResult(const std::string& datPath, const std::string& databasePath,
                                                  const DatProgress& progress)>;

// Starts importer while a window-modal progress dialog over parent (named "importProgress") shows how
// far it has come, and returns at once; done has the result on the window's thread once the import
// has ended. The dialog shows only when the import takes a moment. Should parent go first, the import
// is stopped and waited for, and done is not called.
void ImportDatInBackground(QWidget* parent, const std::string& datPath, const std::string& databasePath,
                           const DatImporter& importer, std::function<void(const DatImportResult&)> done);

}  // namespace tarvelin
