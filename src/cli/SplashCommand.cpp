// `tarvelin splash import IMAGE [OUT]` and `tarvelin splash render [SPLASH] PNG`: a PNG, BMP or JPEG picture
// made into the 240 x 160 splash file that the menu ROM carries, and a splash file shown as a PNG.
#include <cstdio>
#include <map>

#include "app/OptionsEdit.h"
#include "app/ScanCacheFiles.h"
#include "app/SplashReport.h"
#include "cli/Commands.h"
#include "cli/ImageFiles.h"
#include "common/Texts.h"
#include "settings/IniFile.h"
#include "splash/Splash.h"

namespace tarvelin {

namespace {

// The keys here and in kDithers must stay the same as the words that the import options accept:
// the command looks them up with at(), which throws for a word that is missing.
const std::map<std::string, SplashScaling> kScalings = {
    {"fit", SplashScaling::Fit}, {"fill", SplashScaling::Fill}, {"stretch", SplashScaling::Stretch}};
const std::map<std::string, SplashDither> kDithers = {
    {"none", SplashDither::None}, {"ordered", SplashDither::Ordered}, {"floyd", SplashDither::FloydSteinberg}};

// The settings as tarvelw.ini holds them: the defaults beside the program, then the file.
Settings SavedSettings(const GlobalOptions& global, bool& usesplashOn) {
    // The state is a local one made without a Session, so reading the settings this way takes no
    // lock on the program directory and finishes no interrupted split build.
    AppState state = AppState::ForProgramDir(ProgramDirFor(global));
    ReadSettings(state.IniPath(), state.settings, state.mappers);
    usesplashOn = state.settings.usesplash != 0;
    return state.settings;
}

void AddImport(CLI::App& splash, const GlobalOptions& global, CommandTable& table) {
    auto* command = splash.add_subcommand("import", "Make a splash file from a PNG, BMP or JPEG picture");
    // The parser fills these strings and the command runs after this function has returned, so the
    // strings are shared with the lambda, which holds them by value. The global options are held
    // by reference and must outlive the command table.
    auto image = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    // The defaults are set before the options are added, because capture_default_str takes the
    // help's default from the string as it is then. They must also be keys of the two maps, since
    // an option that is not given leaves them in place for the lookup.
    auto scale = std::make_shared<std::string>("fit");
    auto dither = std::make_shared<std::string>("none");
    command->add_option("IMAGE", *image, "The picture: PNG, BMP or JPEG")->required();
    command->add_option("OUT", *out, "The splash file to write (default: the splashfile path)");
    AddQuietFlag(command);
    command
        ->add_option("--scale", *scale,
                     "fit (whole picture, black borders; the default), fill (cover and crop) or stretch")
        ->check(CLI::IsMember({"fit", "fill", "stretch"}))
        ->capture_default_str();
    command->add_option("--dither", *dither, "none (the default), ordered (Bayer pattern) or floyd (Floyd-Steinberg)")
        ->check(CLI::IsMember({"none", "ordered", "floyd"}))
        ->capture_default_str();
    command->footer(
        "The splash file is one GBA screen: 240 x 160 pixels of 15-bit colour, 76800 bytes. A picture of\n"
        "exactly 240 x 160 is taken pixel for pixel; any other is scaled as --scale says. Transparent\n"
        "pixels show black. The menu ROM carries the splash when usesplash is on.\n\n"
        "Examples:\n"
        "  tarvelin splash import title.png\n"
        "  tarvelin splash import photo.jpg --scale fill --dither floyd\n"
        "  tarvelin splash import logo.bmp ~/gba/logo.raw");
    table.Add(command, [&global, image, out, scale, dither] {
        RgbaImage picture;
        std::string error;
        int width = 0, height = 0;
        // The picture is read first, so one that cannot be read ends the command before a target
        // is chosen or an existing splash file is touched. PrintError does not repeat a command
        // name that the text already starts with.
        if (!ReadImageFile(*image, picture, error, &width, &height)) {
            PrintError("splash import: " + error);
            return kExitFailed;
        }
        bool usesplashOn = false;
        const Settings settings = SavedSettings(global, usesplashOn);
        const std::string target = out->empty() ? settings.splashfile : *out;
        // The check runs on the chosen target, so the path from the settings passes through it
        // just like a typed OUT, and it has to come before the write, which would replace the
        // file.
        if (SplashTargetIsAnotherFile(settings, ProgramDirFor(global), UserCacheDirectory(), target)) {
            PrintError("splash import: " + target +
                       " is one of the files that the program reads or keeps; write the splash file elsewhere: "
                       "tarvelin splash import PICTURE OUT");
            return kExitFailed;
        }
        // Both lookups find their key, as the parser has let through only the listed words: "fill"
        // gives SplashScaling::Fill.
        const std::vector<uint8_t> raw = SplashFromRgba(picture, kScalings.at(*scale), kDithers.at(*dither));
        if (!WriteSplashFile(target, raw)) {
            PrintError("splash import: cannot write " + target);
            return kExitFailed;
        }
        // The test uses the size of the decoded picture, while the message prints the width and
        // height that the reader reported separately. With an exact match the scaling word is left
        // out of the message, since no scaling applies.
        const bool exact = picture.width == kSplashWidth && picture.height == kSplashHeight;
        std::printf("Wrote %s (%zu bytes) from %s (%d x %d, %s)\n", PrintableText(target).c_str(), raw.size(),
                    PrintableText(*image).c_str(), width, height, exact ? "pixel for pixel" : scale->c_str());
        // The two paths are compared as text, so the hint appears when OUT is left out or typed
        // just as the settings store it.
        if (target == settings.splashfile && !usesplashOn)
            std::printf("The menu ROM takes it once usesplash is on: tarvelin set usesplash on\n");
        return kExitOk;
    });
}

void AddRender(CLI::App& splash, const GlobalOptions& global, CommandTable& table) {
    auto* command = splash.add_subcommand("render", "Show a splash file as a PNG picture");
    auto rawFile = std::make_shared<std::string>();
    auto pngFile = std::make_shared<std::string>();
    // The PNG is taken first, so that one word is the PNG and two are the splash file and the PNG.
    command->positionals_at_end();
    // With one word on the command line this string stays empty, which is how the command knows to
    // take the path from the settings.
    command->add_option("SPLASH", *rawFile, "The splash file (default: the splashfile path)");
    command->add_option("PNG", *pngFile, "The PNG to write")->required();
    command->footer(
        "The PNG shows the screen as the GBA shows it. A splash file of another length than 76800 bytes\n"
        "is shown as what it is, black where it has no pixels, with a warning.\n\n"
        "Examples:\n"
        "  tarvelin splash render preview.png\n"
        "  tarvelin splash render ~/gba/logo.raw logo.png");
    table.Add(command, [&global, rawFile, pngFile] {
        bool usesplashOn = false;
        // The settings are read only when no splash file was named. The flag is there because
        // SavedSettings fills it; rendering does not depend on it.
        const std::string raw = !rawFile->empty() ? *rawFile : SavedSettings(global, usesplashOn).splashfile;
        const std::string& png = *pngFile;
        const SplashFile splash = ReadSplashFile(raw);
        if (!splash.opened) {
            PrintError("splash render: cannot read the splash file " + raw);
            return kExitFailed;
        }
        // An odd length is only a warning, and the picture is still written with exit status 0. A
        // full screen is 240 x 160 x 2 = 76800 bytes, so a file of 38400 bytes has pixels for half
        // of it and the rest is black. Only a file that cannot be opened stops the command before
        // this.
        if (const std::string note = SplashLengthNote(splash.length); !note.empty())
            PrintError("splash render: " + note);
        std::string error;
        // The line on standard output is printed only after the PNG has been written, so a script
        // can take it as the sign of success.
        if (!WritePngFile(png, RenderSplash(splash.bytes), error)) {
            PrintError("splash render: " + error);
            return kExitFailed;
        }
        std::printf("Wrote %s from %s\n", PrintableText(png).c_str(), PrintableText(raw).c_str());
        return kExitOk;
    });
}

}  // namespace

void AddSplashCommands(CLI::App& app, const GlobalOptions& global, CommandTable& table) {
    auto* splash = app.add_subcommand("splash", "Make the splash screen from a picture, or show it as a PNG");
    // Exactly one of the two must follow, so "tarvelin splash" alone is refused by the parser;
    // that is why only import and render get an action in the table and this level has none.
    splash->require_subcommand(1);
    splash->footer(
        "Examples:\n"
        "  tarvelin splash import title.png\n"
        "  tarvelin splash render preview.png");
    AddImport(*splash, global, table);
    AddRender(*splash, global, table);
}

}  // namespace tarvelin
