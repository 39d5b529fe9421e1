// tarvelin-gui: the desktop program. Its files (tarvelw.ini, tarvelw.cdb, ktrx.temp) are kept in the
// program directory: beside the executable when that can be written, else in the user's
// configuration directory, or where --home says.
#include <string>

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "app/AppState.h"
#include "app/ProgramDir.h"
#include "gui/DialogUnits.h"
#include "gui/Prompts.h"
#include "gui/QtMainWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tarvelin-gui"));
    QApplication::setApplicationVersion(QStringLiteral("1.2a"));
    QApplication::setWindowIcon(tarvelin::ProgramIcon());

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
    parser.addOption(home);
    parser.addOption(screenshot);
    parser.process(app);

    const std::string executableDir = tarvelin::ExecutableDirectory(argv[0]);
    const std::string programDir = parser.isSet(home)
                                       ? tarvelin::ProgramDirFromOption(parser.value(home).toStdString())
                                       : tarvelin::ChooseProgramDir(executableDir);
    tarvelin::AppState state = tarvelin::AppState::ForProgramDir(programDir);
    tarvelin::DesktopPrompts prompts;
    tarvelin::QtMainWindow window(state, prompts, executableDir);
    window.show();
    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        QObject::connect(&window, &tarvelin::QtMainWindow::jobEnded, &window, [&window, file] {
            QTimer::singleShot(0, &window, [&window, file] {
                if (!window.grab().save(file)) qWarning("tarvelin-gui: cannot write %s", qPrintable(file));
                window.close();
            });
        });
    }
    window.StartUp();
    return app.exec();
}
