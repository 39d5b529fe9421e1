// `tarvelin import-dat DAT [--into FILE]`: the known ROMs of a ROM-set DAT added to the main database.
#include <cstdio>

#include "app/DatImportReport.h"
#include "cli/Commands.h"
#include "common/Texts.h"
#include "database/DatImport.h"
#include "settings/IniFile.h"

namespace tarvelin {

void AddImportDatCommand(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* command = app.add_subcommand("import-dat", "Add the known ROMs of a ROM-set DAT to the main database");
    // The parser fills these strings after this function has returned, so they live on the heap
    // and the command's lambda shares their ownership. global is captured by reference and must
    // outlive the table.
    auto dat = std::make_shared<std::string>();
    auto into = std::make_shared<std::string>();
    command->add_option("DAT", *dat, "A Logiqx XML or clrmamepro DAT file")->required();
    command->add_option("--into", *into, "The database file to add to or create (default: the varsfile path)")
        ->type_name("FILE");
    AddQuietFlag(command);
    command->footer(
        "ROMs are keyed by the CRC-32 of their data after the 16-byte iNES header. So only DAT rows whose\n"
        "CRC leaves the header out are taken: every row of a DAT with a header-skip rule or called\n"
        "\"headerless\", and \".unh\" rows; rows of a headered set are skipped. A CRC that the database\n"
        "already has keeps its line (name, flags, follow value, comment); new ones are added with flags\n"
        "and follow value 0. The file is replaced only once the new one is complete. Exit status 1 when\n"
        "the DAT or the database cannot be read or written.\n\n"
        "Examples:\n"
        "  tarvelin import-dat 'Nintendo - Nintendo Entertainment System (Headerless).dat'\n"
        "  tarvelin import-dat goodset.dat --into ~/gba/more.mdb");
    table.Add(command, [&global, dat, into] {
        // Two imports at once would each write the database over the other's rows.
        Session session(global);
        // Taken before the settings and the database are read, so that what is read and what is
        // written belong to the same locked stretch.
        if (!session.LockForChanges()) return kExitFailed;
        AppState& state = session.state;
        // The settings alone are needed, for varsfile and the two switches checked below; no ROM
        // folder is scanned.
        ReadSettings(state.IniPath(), state.settings, state.mappers);
        const Settings& settings = state.settings;
        // Without --into the main database that the settings name is the target; the messages
        // below name the same path.
        const std::string target = into->empty() ? settings.varsfile : *into;
        const DatImportResult result = ImportDat(*dat, target);
        if (result.status != DatImportStatus::Imported) {
            PrintError("import-dat: " + DatImportFaultText(result, *dat, target));
            return kExitFailed;
        }
        std::printf("%s\n", PrintableText(DatImportSummary(result, target)).c_str());
        // The hint needs three things: rows were written, they went to the database that the
        // settings name, and lookupname or usevars is off. With lookupname on and usevars off it
        // is printed; for another file given by --into it is not.
        if (result.written && target == settings.varsfile && !(settings.lookupname && settings.usevars))
            std::printf(
                "Names and values come from it with lookupname and usevars on: "
                "tarvelin set lookupname on; tarvelin set usevars on\n");
        return kExitOk;
    });
}

}  // namespace tarvelin
