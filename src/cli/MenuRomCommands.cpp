// `tarvelin inspect FILE`, `tarvelin verify FILE` and `tarvelin extract FILE DIR`: an existing menu ROM
// read back, checked, or taken apart into its ROMs.
#include <cstdio>
#include <filesystem>

#include "app/Jobs.h"
#include "app/MenuRomReport.h"
#include "catalogue/RomCatalogue.h"
#include "cli/Commands.h"
#include "cli/JsonOutput.h"
#include "common/FileProbe.h"
#include "common/Paths.h"
#include "common/Texts.h"
#include "menurom/MenuRomReader.h"

namespace tarvelin {

namespace {

// The middle part shared by the three help footers: AddMenuRomCommand puts it between a command's
// own text and its exit status, so it has to end in a line break.
constexpr const char* kFindingHelp =
    "The ROMs are found behind the emulator image (and a 76,800-byte splash, when there is one): the\n"
    "image given with --emulator, else the kestrix setting's image when the file begins with it.\n"
    "Otherwise the file is searched for the first place where a chain of headers runs to its end.\n";

// The targets that CLI11 writes the parsed words into. The options keep references to these
// fields, so the object must stay at one address and live until parsing is over; each command
// holds it in a shared_ptr that its handler captures too.
struct MenuRomArguments {
    // Set for inspect and extract. It stays empty for verify, whose code passes each name along as
    // a separate parameter instead.
    std::string file;
    std::vector<std::string> files;  // verify's, which takes several
    // Empty means that --emulator was not given; OpenFile then falls back to the image named by
    // the kestrix setting.
    std::string emulator;
};

// A command on a menu ROM, as its help tells it: the footer says what it does, how the ROMs are
// found, its exit status and examples.
struct MenuRomHelp {
    // Also picks the form of FILE in AddMenuRomCommand: "verify" gets the list, any other name the
    // single file.
    const char* name;
    const char* description;
    // A std::string, unlike its neighbours, because verify's text is put together at startup from
    // a number. It must end in a line break, since kFindingHelp follows it directly in the footer.
    std::string what;
    const char* exitStatus;
    const char* examples;
};

const MenuRomHelp kInspectHelp{
    "inspect", "Show what an existing menu ROM holds",
    "Prints the emulator image's length, whether there is a splash, then each ROM: its\n"
    "menu number, title, size, flags, follow value, the CRC after its iNES header, its\n"
    "mapper and the main database's name for the CRC; last the padding and the total.\n",
    "Exit status 1 when the file cannot be read as a menu ROM; what was read up to the fault\n"
    "is still shown.",
    "  tarvelin inspect KestrixMenu.gba\n"
    "  tarvelin inspect old.gba --emulator kestrix-1.1.gba --json"};

// The limit on ROMs is taken from kMaxMenuRoms, so the help follows when that constant changes.
const MenuRomHelp kVerifyHelp{"verify", "Check that menu ROMs are sound before they are flashed",
                              "Checks each FILE and prints one line for it. The checks, in order: every header is\n"
                              "aligned and every size a multiple of 4; each ROM's data begins with the iNES magic;\n"
                              "at most " +
                                  std::to_string(kMaxMenuRoms) +
                                  " ROMs; nothing but zeros follows the last ROM; a padded file's length\n"
                                  "is a power of two; the file fits a 32 MiB cartridge.\n",
                              "Then, with the ROM folder of the settings at hand, each ROM is matched to its file\n"
                              "there: by its CRC first, then by its name, the menu line that the build gives a file\n"
                              "(its number and small mark read past; excluded files and files that are no ROM are\n"
                              "never a ROM's name). A ROM whose file of the same name has another CRC \"changed\n"
                              "since the build\"; one that no file has by CRC or name matches no file. Either is\n"
                              "named.\n"
                              "Exit status 1 when any file has a fault (its line names the first) or a ROM that no\n"
                              "longer matches the ROM folder, or when the folder is there but cannot be listed, so\n"
                              "that `verify && flash` flashes only what was built.",
                              "  tarvelin verify KestrixMenu.gba\n"
                              "  tarvelin verify KestrixMenu-*.gba\n"
                              "  tarvelin verify old.gba --emulator kestrix-1.1.gba"};

// An example of the filler told of here: a 40,977-byte file is stored as 40,980 bytes, the last 3
// of them zeros. When the CRC at 40,980 is unknown but the one at 40,977 is known, the ROM is
// written with 40,977 bytes.
const MenuRomHelp kExtractHelp{"extract", "Write the ROMs of a menu ROM into a folder as .nes files",
                               "A ROM whose CRC a file of the ROM folder has is named after that file (\"Alpha\n"
                               "(U).nes\"); any other after its title without the menu number (\"Alpha.nes\"). A\n"
                               "name already taken is never overwritten: the new file gets \" (2)\", \" (3)\" and so\n"
                               "on. Characters that a file system cannot hold become '_'. Each ROM is written at\n"
                               "its header's whole size when a file of the ROM folder or the main database has\n"
                               "its CRC, or when 1 to 3 bytes fewer, all of them zeros, give no such CRC either;\n"
                               "else at the length that gives one: that is the file as it was put in, and the\n"
                               "zeros are the filler up to a multiple of 4.\n",
                               "Exit status 1 when a ROM could not be written or the file has a fault; the ROMs\n"
                               "before the fault are still written.",
                               "  tarvelin extract KestrixMenu.gba roms/\n"
                               "  tarvelin extract old.gba recovered --emulator kestrix-1.1.gba"};

// The command with FILE and --emulator.
CLI::App* AddMenuRomCommand(CLI::App& app, MenuRomArguments& arguments, const MenuRomHelp& help) {
    // Binds the options to fields of the caller's arguments and only registers them: nothing is
    // filled in until the command line is parsed, so no caller may read the fields before its
    // handler runs.
    auto* command = app.add_subcommand(help.name, help.description);
    // The name is a const char*, so a plain == would compare addresses; the string_view makes it a
    // comparison of characters.
    if (std::string_view(help.name) == "verify") {
        command->add_option("FILE", arguments.files, "The menu ROMs, one or more (KestrixMenu-*.gba)")->required();
    } else {
        command->add_option("FILE", arguments.file, "The menu ROM")->required();
    }
    command
        ->add_option("--emulator", arguments.emulator,
                     "The emulator image the menu ROM was built with (default: the kestrix setting's)")
        ->type_name("FILE");
    // The sum starts with help.what, a std::string, which is what lets the literals and pointers
    // after it be joined with +.
    command->footer(help.what + kFindingHelp + help.exitStatus + "\n\nExamples:\n" + help.examples);
    return command;
}

// How the tables were loaded: a ROM folder that is there but could not be listed was said so by the
// scan.
enum class TablesLoaded { Loaded, FolderNotListed, EmulatorUnreadable };

// The settings (for the kestrix image and the main database) and the ROM folder's catalogue, when
// there is a folder: a menu ROM is often looked at far from it. The error is shown when the emulator
// image given cannot be read.
TablesLoaded LoadTables(Session& session, const MenuRomArguments& arguments) {
    // This has to come first: the folder scanned below and the kestrix image that OpenFile falls
    // back to are both read from the settings.
    session.LoadSettings();
    // Just an image named on the command line is checked, and before the scan, so a mistyped path
    // ends the command without waiting for a folder to be read. The setting's image is not tested
    // here.
    if (!arguments.emulator.empty() && !CanOpenForReading(arguments.emulator)) {
        PrintError("cannot read the emulator image " + arguments.emulator);
        return TablesLoaded::EmulatorUnreadable;
    }
    AppState& state = session.state;
    std::error_code error;
    // The scan runs only when rompath is a folder. A missing one skips Scan() and counts as
    // Loaded, so a menu ROM can be inspected without any ROM folder. The error_code overload keeps
    // a path that cannot be queried from throwing.
    if (std::filesystem::is_directory(PathOf(state.settings.rompath), error) && !session.Scan())
        return TablesLoaded::FolderNotListed;
    return TablesLoaded::Loaded;
}

// Opens one file with the tables that LoadTables has put into the session, so that must have run
// before. The given flag tells OpenMenuRom whether the image path is the user's explicit choice or
// the one from the settings.
MenuRomContents OpenFile(const Session& session, const MenuRomArguments& arguments, const std::string& file) {
    const bool given = !arguments.emulator.empty();
    const AppState& state = session.state;
    return OpenMenuRom(file, given ? arguments.emulator : state.settings.kestrix, given, state.catalogue,
                       state.mainDatabase);
}

// The command's work once the tables are loaded and the file read.
using MenuRomRun = std::function<int(Session& session, const MenuRomContents& contents)>;

// Builds the handler shared by inspect and extract. It captures global by reference, so the
// options object must outlive the command table, while arguments and run are moved into the
// handler and live as long as it does.
CommandRun OnMenuRom(const GlobalOptions& global, std::shared_ptr<MenuRomArguments> arguments, MenuRomRun run) {
    return [&global, arguments = std::move(arguments), run = std::move(run)] {
        Session session(global);
        // FolderNotListed does not stop the command here: inspect and extract go on with whatever
        // the session holds. Verify, which depends on the folder, has its own handler for that
        // reason.
        if (LoadTables(session, *arguments) == TablesLoaded::EmulatorUnreadable) return kExitFailed;
        // The contents are a temporary that lasts until run returns, so run may use the reference
        // during the call but must not keep it.
        return run(session, OpenFile(session, *arguments, arguments->file));
    };
}

// Names arguments.file, so it suits the commands with a single FILE; verify builds its messages
// from the name of the file at hand.
void PrintFault(const MenuRomArguments& arguments, const MenuRomFaultAt& fault) {
    PrintError(arguments.file + ": " + MenuRomFaultText(fault));
}

// The short word for "foundBy" in the JSON, where the text output has the longer MenuRomStartText.
// Any start other than EmulatorImage is reported as "search".
std::string StartWord(MenuRomStart start) { return start == MenuRomStart::EmulatorImage ? "image" : "search"; }

// The heading and the rows use the same column widths in two separate formats, so a change to one
// needs the same change in the other. A title longer than 31 characters is not cut; it pushes the
// rest of its row to the right.
void PrintInspection(const MenuRomContents& contents, const std::vector<MenuRomRow>& rows) {
    std::printf("Emulator image: %llu bytes (%s)\n", static_cast<unsigned long long>(contents.imageLength),
                MenuRomStartText(contents).c_str());
    std::printf("Splash: %s\n", contents.splash ? "yes" : "no");
    std::printf("ROMs: %zu\n", rows.size());
    if (!rows.empty())
        std::printf("%5s  %-31s  %8s  %5s  %10s  %-8s  %6s  %s\n", "#", "Title", "Size", "Flags", "Follow", "CRC",
                    "Mapper", "Database name");
    for (const MenuRomRow& row : rows)
        std::printf("%5d  %-31s  %8u  %5u  %10u  %-8s  %6u  %s\n", row.number, PrintableText(row.title).c_str(),
                    row.size, row.flags, row.follow, row.crcText.c_str(), row.mapper,
                    PrintableText(row.databaseName).c_str());
    std::printf("Padding: %llu bytes\n", static_cast<unsigned long long>(contents.padding));
    std::printf("Total: %llu bytes\n", static_cast<unsigned long long>(contents.fileLength));
}

// Pairs rows[i] with contents.entries[i] for the offset and length that a row lacks, so rows must
// have been made from these same contents, in the same order and with no more rows than entries.
nlohmann::ordered_json InspectionJson(const MenuRomArguments& arguments, const MenuRomContents& contents,
                                      const std::vector<MenuRomRow>& rows) {
    // Made an array explicitly: a default value is null, and a menu ROM without entries would then
    // show "roms" as null instead of [].
    nlohmann::ordered_json roms = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MenuRomRow& row = rows[i];
        const MenuRomEntry& entry = contents.entries[i];
        roms.push_back({{"number", row.number},
                        {"offset", entry.headerOffset},
                        {"title", JsonText(row.title)},
                        {"size", row.size},
                        {"flags", row.flags},
                        {"follow", row.follow},
                        {"crc", row.crcText},
                        {"mapper", row.mapper},
                        {"length", entry.romLength},
                        {"name", JsonText(row.databaseName)}});
    }
    // The key is present in every object, null when there is no fault, so a reader can test its
    // value rather than whether it exists.
    nlohmann::ordered_json fault = nullptr;
    if (contents.fault.kind != MenuRomFault::None) fault = JsonText(MenuRomFaultText(contents.fault));
    return {{"file", JsonText(arguments.file)},
            {"emulatorImage", contents.imageLength},
            {"foundBy", StartWord(contents.start)},
            {"splash", contents.splash},
            {"roms", roms},
            {"padding", contents.padding},
            {"total", contents.fileLength},
            {"fault", fault}};
}

void AddInspect(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto arguments = std::make_shared<MenuRomArguments>();
    CLI::App* command = AddMenuRomCommand(app, *arguments, kInspectHelp);
    auto json = std::make_shared<bool>(false);
    command->add_flag("--json", *json, "Print the same as one JSON object");
    table.Add(
        command, OnMenuRom(global, arguments, [arguments, json](Session& session, const MenuRomContents& contents) {
            // A file that could not be read at all has no layout to show.
            if (contents.fault.kind == MenuRomFault::Unreadable || contents.fault.kind == MenuRomFault::TooLarge) {
                // This comes before the test of --json, so no JSON object is printed in this case
                // either.
                PrintFault(*arguments, contents.fault);
                return kExitFailed;
            }
            const std::vector<MenuRomRow> rows = MenuRomRows(contents, session.state.mainDatabase);
            if (*json) {
                // Written with fputs, since titles and file names in the JSON may hold a '%',
                // which printf would take for a format if the text were its first argument.
                std::fputs(DumpJson(InspectionJson(*arguments, contents, rows)).c_str(), stdout);
            } else {
                PrintInspection(contents, rows);
            }
            // For the remaining faults, the part that was read has been printed by now and the
            // fault follows it. With --json the fault is thus told twice, in the object and as a
            // message.
            if (contents.fault.kind == MenuRomFault::None) return kExitOk;
            PrintFault(*arguments, contents.fault);
            return kExitFailed;
        }));
}

// What verify found in one file.
struct VerifiedFile {
    // Kept beside the report because the size text is made from the contents later, when the
    // result is printed.
    MenuRomContents contents;
    VerifyReport report;
};

VerifiedFile VerifyFile(const Session& session, const MenuRomArguments& arguments, const std::string& file) {
    const AppState& state = session.state;
    VerifiedFile verified{OpenFile(session, arguments, file), {}};
    // The catalogue is passed as null when the folder was not listed, so that a catalogue nobody
    // filled is not taken for a folder without ROMs. CartSize() is read here, so a size given as
    // an option must be in the state before this call.
    verified.report = VerifyMenuRomReport(verified.contents, state.romPathListed ? &state.catalogue : nullptr,
                                          MenuLineStyle::Of(state.settings), state.CartSize());
    return verified;
}

// Every file as one JSON object: {"passed", "files": [{"file", "sound", "passed", "size", "notMatching",
// "lines"}]}, "size" and "lines" as the text says them. True when every file passed.
bool PrintVerifyJson(const Session& session, const MenuRomArguments& arguments) {
    JsonWriter out(stdout);
    std::vector<VerifiedFile> files;
    bool passed = true;
    for (const std::string& file : arguments.files) {
        // All files are checked before anything is written, because "passed" comes first in the
        // object and depends on every one of them. The check stands on a line of its own, so a
        // failed file does not keep the later ones from being checked.
        files.push_back(VerifyFile(session, arguments, file));
        passed = passed && files.back().report.Passed();
    }
    out.BeginObject();
    out.Key("passed").Bool(passed);
    out.Key("files").BeginArray();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const VerifyReport& report = files[i].report;
        out.BeginObject();
        out.Key("file").String(JsonText(arguments.files[i]));
        out.Key("sound").Bool(report.sound);
        out.Key("passed").Bool(report.Passed());
        // An unsound file gets an empty string, so the key is still there. A sound file with ROMs
        // that no longer match has its size, with "sound" true and "passed" false.
        out.Key("size").String(report.sound ? MenuRomSizeText(files[i].contents) : std::string());
        out.Key("notMatching").Number(report.notMatching);
        out.Key("lines").BeginArray();
        for (const std::string& line : report.lines) out.String(JsonText(line));
        out.EndArray();
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
    out.Finish();
    return passed;
}

// One line for each file: its first fault, or that it is sound and which ROMs no longer match the
// ROM folder. False when it has a fault or a ROM no longer matches.
bool VerifyOne(const Session& session, const MenuRomArguments& arguments, const std::string& file) {
    const VerifiedFile verified = VerifyFile(session, arguments, file);
    const MenuRomContents& contents = verified.contents;
    const VerifyReport& report = verified.report;
    if (!report.sound) {
        // Relies on a report that is not sound having at least one line, the first being the fault
        // to show; front() on an empty list is undefined.
        PrintError(file + ": " + report.lines.front());
        return false;
    }
    std::printf("%s is sound: %s\n", PrintableText(file).c_str(), MenuRomSizeText(contents).c_str());
    for (const std::string& line : report.lines) std::printf("%s\n", line.c_str());
    if (report.Passed()) return true;
    // Reached when the file is sound but did not pass: the lines printed above name the ROMs, and
    // this message sums them up by their number.
    PrintError(file + ": " + NotMatchingText(report.notMatching));
    return false;
}

// Does not go through OnMenuRom, since it takes several files, applies a cartridge size, and must
// fail when the ROM folder could not be listed.
void AddVerify(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto arguments = std::make_shared<MenuRomArguments>();
    CLI::App* command = AddMenuRomCommand(app, *arguments, kVerifyHelp);
    auto cartSize = std::make_shared<std::string>();
    AddCartSizeOption(command, *cartSize);
    auto json = std::make_shared<bool>(false);
    command->add_flag("--json", *json, "Print what was found in every file as one JSON object");
    table.Add(command, [&global, arguments, cartSize, json] {
        Session session(global);
        switch (LoadTables(session, *arguments)) {
            case TablesLoaded::Loaded: break;
            // The ROMs could not be matched to the folder: no file passes unmatched.
            case TablesLoaded::FolderNotListed: return session.ScanFailed();
            case TablesLoaded::EmulatorUnreadable: return kExitFailed;
        }
        // After LoadTables, so that the option has the last word over the loaded settings, and
        // before the first VerifyFile, which reads the size from the state.
        ApplyCartSize(*cartSize, session.state);
        if (*json) return PrintVerifyJson(session, *arguments) ? kExitOk : kExitFailed;
        bool sound = true;
        // VerifyOne stands left of && so that it runs for each file. With the operands swapped, a
        // fault in the first of three files would leave the other two unchecked and without a
        // line.
        for (const std::string& file : arguments->files) sound = VerifyOne(session, *arguments, file) && sound;
        return sound ? kExitOk : kExitFailed;
    });
}

void AddExtract(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto arguments = std::make_shared<MenuRomArguments>();
    CLI::App* command = AddMenuRomCommand(app, *arguments, kExtractHelp);
    auto dir = std::make_shared<std::string>();
    // CLI11 fills positionals in the order they were added, and AddMenuRomCommand has already
    // added FILE. In "extract old.gba recovered", the second word therefore becomes DIR.
    command->add_option("DIR", *dir, "The folder to write them into (made when missing)")->required();
    table.Add(
        command, OnMenuRom(global, arguments, [arguments, dir](Session& session, const MenuRomContents& contents) {
            // One message for a DIR that is a file, not one a ROM.
            std::error_code error;
            // A DIR that does not exist passes this test, as it is to be made later; one that
            // exists must be a folder.
            if (std::filesystem::exists(PathOf(*dir), error) && !std::filesystem::is_directory(PathOf(*dir), error)) {
                PrintError(*dir + " is not a folder");
                return kExitFailed;
            }
            bool failed = false;
            for (const ExtractedRom& rom :
                 ExtractMenuRom(arguments->file, contents, *dir, ExtractNames(contents, session.state.catalogue))) {
                // The path ends in a name of the ROM folder, which may hold controls.
                const std::string text = PrintableText(ExtractedRomText(rom));
                // Any status but Written counts as a failure, yet the loop goes on, so each ROM
                // gets its own message and one failure is enough for exit status 1.
                if (rom.status == ExtractStatus::Written) {
                    std::printf("%s\n", text.c_str());
                } else {
                    PrintError(text);
                    failed = true;
                }
            }
            // Looked at after the loop, so the ROMs found before the fault are written and listed
            // first; the command still fails, even when each of those was written.
            if (contents.fault.kind != MenuRomFault::None) {
                PrintFault(*arguments, contents.fault);
                failed = true;
            }
            return failed ? kExitFailed : kExitOk;
        }));
}

}  // namespace

// The order of these calls is the order in which CLI11 lists the commands in the help. The
// handlers put into table refer to global, which must therefore still exist when one of them runs.
void AddMenuRomCommands(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    AddInspect(app, global, table);
    AddVerify(app, global, table);
    AddExtract(app, global, table);
}

}  // namespace tarvelin
