// tarvelin-gui: the desktop program. Its files (tarvelw.ini, tarvelw.cdb) are kept in the
// program directory: beside the executable when a tarvelw.ini is there, else in the user's
// configuration directory (made before the window opens), or where --home says.
#include <cstdio>
#include <string>
#include <string_view>

#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QTimer>

#include "app/AppState.h"
#include "app/InstalledPaths.h"
#include "app/ProgramDir.h"
#include "app/ScanCacheFiles.h"
#include "common/DirectoryLock.h"
#include "common/TemporaryFileCleanup.h"
#include "common/Texts.h"
#include "gui/ApplicationIdentity.h"
#include "gui/Prompts.h"
#include "gui/QtMainWindow.h"
#include "gui/WindowLock.h"

namespace {

// The help, after "Usage: " and the program's name.
constexpr const char* kUsageAfterName =
    " [--home DIR] [--filter TEXT]\n"
    "Builds a GBA menu ROM from a folder of NES ROMs.\n"
    "\n"
    "  --home DIR      Keep the program's files (tarvelw.ini, tarvelw.cdb) in DIR.\n"
    "  --filter TEXT   Start with TEXT in the filter box above the list.\n"
    "  --help          Show this help and exit.\n"
    "  --version       Show the version and exit.\n";

enum class EarlyAnswer { kNone, kHelp, kVersion };

// --help and --version are answered before the QApplication exists, so that they work where no display
// can be opened. The arguments are read as QCommandLineParser reads them: "--" ends the options, the
// value of --home or --screenshot is no option, and --version wins over --help.
EarlyAnswer FindEarlyAnswer(int argc, char** argv) {
    EarlyAnswer answer = EarlyAnswer::kNone;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        if (arg == "--home" || arg == "--screenshot" || arg == "--filter") {
            ++i;
        } else if (arg == "--version" || arg == "-v") {
            return EarlyAnswer::kVersion;
        } else if (arg == "--help" || arg == "--help-all" || arg == "-h" || arg == "-?") {
            answer = EarlyAnswer::kHelp;
        }
    }
    return answer;
}

}  // namespace

int main(int argc, char** argv) {
    if (const EarlyAnswer answer = FindEarlyAnswer(argc, argv); answer != EarlyAnswer::kNone) {
        if (answer == EarlyAnswer::kVersion)
            std::printf("%s\n", tarvelin::VersionLine().c_str());
        else
            std::printf("Usage: %s%s", tarvelin::kProgramName, kUsageAfterName);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }

    // A save cut short by a signal leaves no temporary file beside the file it was replacing.
    tarvelin::InstallTemporaryFileCleanup();
    QApplication app(argc, argv);
    tarvelin::SetApplicationIdentity();
    tarvelin::UsePlatformStyle();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds a GBA menu ROM from a folder of NES ROMs."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption home(QStringLiteral("home"),
                                  QStringLiteral("Keep the program's files (tarvelw.ini, tarvelw.cdb) in <dir>."),
                                  QStringLiteral("dir"));
    QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                  QStringLiteral("Save a picture of the window once it has loaded, then quit."),
                                  QStringLiteral("file"));
    screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption filter(QStringLiteral("filter"),
                                    QStringLiteral("Start with <text> in the filter box above the list."),
                                    QStringLiteral("text"));
    parser.addOption(home);
    parser.addOption(filter);
    parser.addOption(screenshot);
    parser.process(app);

    const std::string executableDir = tarvelin::ExecutableDirectory(argv[0]);
    std::string programDir;
    if (parser.isSet(home)) {
        std::string error;
        const auto chosen = tarvelin::ProgramDirFromOption(parser.value(home).toStdString(), error);
        if (!chosen) {
            // The path as it was typed: its controls are shown, never sent to the terminal.
            std::fprintf(stderr, "%s: %s\n", tarvelin::kProgramName, tarvelin::PrintableText(error).c_str());
            return 2;
        }
        programDir = *chosen;
    } else {
        programDir = tarvelin::ChooseProgramDir(executableDir);
    }
    // The window saves its settings when it closes: the folder of an installed copy is made first.
    // One that cannot be made leaves the lock to say why, in a message box.
    const tarvelin::ProgramDirCreation creation = tarvelin::CreateProgramDir(programDir);
    if (!creation.error.empty())
        std::fprintf(stderr, "%s: %s\n", tarvelin::kProgramName, tarvelin::PrintableText(creation.error).c_str());
    if (creation.created)
        std::fprintf(stderr, "%s: created %s for the settings\n", tarvelin::kProgramName,
                     tarvelin::PrintableText(programDir).c_str());
    tarvelin::DesktopPrompts prompts;
    tarvelin::DirectoryLock lock;
    if (!tarvelin::LockProgramDirForWindow(lock, programDir, prompts)) return 1;
    tarvelin::AppState state =
        tarvelin::AppState::ForProgramDir(programDir, tarvelin::CopyKindOf(programDir, parser.isSet(home)));
    state.scanCacheDir = tarvelin::UserCacheDirectory();
    tarvelin::QtMainWindow window(state, prompts, executableDir);
    if (parser.isSet(filter)) window.findChild<QLineEdit*>(QStringLiteral("filter"))->setText(parser.value(filter));
    window.show();
    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        QObject::connect(&window, &tarvelin::QtMainWindow::jobEnded, &window, [&window, file] {
            QTimer::singleShot(0, &window, [&window, file] {
                if (!window.grab().save(file))
                    qWarning("%s: cannot write %s", tarvelin::kProgramName, qPrintable(file));
                window.close();
            });
        });
    }
    window.StartUp();
    return app.exec();
}
