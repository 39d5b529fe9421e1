/*
 * Turns the result of a DAT import into sentences. A failed import goes through
 * DatImportFaultText, which calls on DatFaultText for the place and cause when the DAT itself
 * could not be parsed; a finished one goes through DatImportSummary. The functions only build
 * strings from the result and the paths handed to them.
 */
#include "app/DatImportReport.h"

#include <vector>

#include "common/Texts.h"
#include "database/MainDatabase.h"

namespace tarvelin {

std::string DatFaultText(const DatFaultAt& fault) {
    const std::string line = std::to_string(fault.line);
    const std::string xml = "XML error at line " + line + ": ";
    switch (fault.kind) {
        case DatFault::None: break;
        case DatFault::NoHeaderOrGames: return "no DAT header and no games found";
        case DatFault::OutOfMemory: return "out of memory";
        case DatFault::XmlError: return xml + fault.text;
        case DatFault::XmlNestedTooDeeply:
            return xml + "elements nested more than " + std::to_string(fault.limit) + " deep";
        case DatFault::XmlMarkupTooLong:
            return xml + "a tag or declaration of more than " + std::to_string(fault.limit) + " bytes";
        case DatFault::UnclosedQuote: return "unclosed quote at line " + line;
        case DatFault::BlocksNestedTooDeeply: return "blocks nested too deeply at line " + line;
        case DatFault::RomsBeforeName:
            return "a game with more than " + std::to_string(fault.limit) + " ROMs before its name at line " + line;
        case DatFault::UnbalancedClose: return "unbalanced \")\" at line " + line;
        case DatFault::OpenWithoutName: return "\"(\" without a name at line " + line;
        case DatFault::BlockNotClosed: return "a block is not closed at the end of the file";
        case DatFault::NoValue: return "\"" + fault.text + "\" has no value at line " + line;
        case DatFault::NoValueAtEnd: return "\"" + fault.text + "\" has no value at the end of the file";
    }
    // Reached for None. The switch has no default, so a compiler that warns about unhandled
    // enumerators can point out a new kind that lacks a sentence.
    return {};
}

std::string DatImportFaultText(const DatImportResult& result, const std::string& datPath,
                               const std::string& databasePath) {
    switch (result.status) {
        case DatImportStatus::Imported: break;
        case DatImportStatus::Cancelled: return "The import of " + datPath + " was cancelled";
        case DatImportStatus::DatUnreadable: return "Cannot read the DAT file " + datPath;
        case DatImportStatus::NotADat:
            // The parentheses hold DatFaultText's answer, so this status needs a datFault other
            // than None; with None they would be empty.
            return datPath + " is not a DAT file that can be read (" + DatFaultText(result.datFault) + ")";
        case DatImportStatus::DatabaseUnreadable: return "Cannot read the database file " + databasePath;
        case DatImportStatus::NotAMainDatabase:
            return databasePath + " is not a main database: it has no line \"" + std::string(kMainDatabaseMarker) +
                   "\"";
        case DatImportStatus::DatabaseNotWritten: return "Cannot write the database file " + databasePath;
    }
    return {};
}

std::string DatImportSummary(const DatImportResult& result, const std::string& databasePath) {
    const DatImportCounts& counts = result.counts;
    std::string text;
    // written picks the sentence and created its wording. With written false, created tells a
    // database that would have been new ("was not created") from one that exists ("is unchanged").
    if (result.written) {
        text =
            (result.created ? "Created " + databasePath + " with " : "Added ") + CountOf(counts.added, "ROM", "ROMs");
        if (!result.created) text += " to " + databasePath;
    } else {
        text = "Nothing to add: " + databasePath + (result.created ? " was not created" : " is unchanged");
    }
    text += ", kept " + std::to_string(counts.kept) + ", skipped " + std::to_string(counts.Skipped());
    std::vector<std::string> reasons;
    // Each reason is listed only when its count is not zero, and with none the parentheses go too.
    // Kept 4 and skipped 2, both duplicates, ends in ", kept 4, skipped 2 (2 duplicates)."
    if (counts.headered) reasons.push_back(std::to_string(counts.headered) + " headered");
    if (counts.duplicates) reasons.push_back(CountOf(counts.duplicates, "duplicate", "duplicates"));
    if (counts.noCrc) reasons.push_back(std::to_string(counts.noCrc) + " without a CRC");
    if (counts.overLimit)
        reasons.push_back(std::to_string(counts.overLimit) + " past the " + std::to_string(kMaxDatabaseRecords) +
                          "-record limit");
    if (!reasons.empty()) {
        text += " (";
        for (std::size_t i = 0; i < reasons.size(); ++i) text += (i ? ", " : "") + reasons[i];
        text += ")";
    }
    return text + ".";
}

}  // namespace tarvelin
