// What a DAT import tells: why it wrote nothing, or what it added. The window and the command line
// show the same sentences.
#pragma once

#include <string>

#include "database/DatImport.h"

namespace tarvelin {

// Why an import whose status is not Imported wrote nothing: "Cannot read the DAT file FILE", ...
std::string DatImportFaultText(const DatImportResult& result, const std::string& datPath,
                               const std::string& databasePath);

// Where and why the DAT cannot be read: "unclosed quote at line 3", "XML error at line 2: ...".
std::string DatFaultText(const DatFaultAt& fault);

// The counts as one line: "Added 3 ROMs to FILE, kept 1, skipped 2 (1 headered, 1 duplicate)."
std::string DatImportSummary(const DatImportResult& result, const std::string& databasePath);

}  // namespace tarvelin
