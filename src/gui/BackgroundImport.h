// A DAT import on a thread of its own, with a progress dialog: the windows go on handling events while
// a large DAT is read, and "Cancel" stops the import before anything is written.
#pragma once

#include <functional>
#include <string>

#include "database/DatImport.h"

class QWidget;

namespace tarvelin {

// What does the import: ImportDat, or a stand-in of the tests.
using DatImporter = std::function<DatImportResult(const std::string& datPath, const std::string& databasePath,
                                                  const DatProgress& progress)>;

// Runs importer while a window-modal progress dialog over parent (named "importProgress") shows how
// far it has come; returns once it has ended. The dialog shows only when the import takes a moment.
DatImportResult ImportDatInBackground(QWidget* parent, const std::string& datPath, const std::string& databasePath,
                                      const DatImporter& importer);

}  // namespace tarvelin
