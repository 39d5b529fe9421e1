/*
 * Tells Qt and the desktop what the program is called and, on Windows, sets a style unless the
 * user has named one.
 */
#include "gui/ApplicationIdentity.h"

#include <QApplication>
#include <QStyle>

#include "common/Version.h"
#include "gui/DialogUnits.h"

namespace tarvelin {

std::string VersionLine() { return std::string(kProgramName) + " " + kVersion; }

void SetApplicationIdentity() {
    QApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QApplication::setApplicationVersion(QString::fromUtf8(kVersion));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
    QApplication::setWindowIcon(ProgramIcon());
}

void UsePlatformStyle() {
#ifdef _WIN32
    if (qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE")) return;
    // Both spellings are looked for: "-style fusion" arrives as two arguments, the first matched
    // whole, and "-style=fusion" as one, matched by its start.
    for (const QString& argument : QCoreApplication::arguments())
        if (argument == QLatin1String("-style") || argument.startsWith(QLatin1String("-style="))) return;
    QApplication::setStyle(QStringLiteral("windowsvista"));
#endif
}

}  // namespace tarvelin
