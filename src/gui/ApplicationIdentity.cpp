/*
 * Sets process-wide values through static Qt calls; ProgramIcon loads pixmaps, so the QApplication
 * must exist before SetApplicationIdentity is called.
 */
#include "gui/ApplicationIdentity.h"

#include <QApplication>

#include "common/Version.h"
#include "gui/DialogUnits.h"

namespace tarvelin {

void SetApplicationIdentity() {
    QApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QApplication::setApplicationVersion(QString::fromUtf8(kVersion));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
    QApplication::setWindowIcon(ProgramIcon());
}

}  // namespace tarvelin
