// The desktop entry and the AppStream metainfo name the window as Qt presents it to the desktop: a
// launcher that cannot match its entry to the window shows a second, anonymous icon in the dock. The
// program names itself by its file name.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include "common/Version.h"
#include "gui/ApplicationIdentity.h"

using namespace tarvelin;

namespace {

QString ReadText(const char* path) {
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

class DesktopEntryTest : public QObject {
    Q_OBJECT

private slots:
    void entryAndMetainfoNameTheWindow();
    void versionNamesTheProgramByItsFileName();
};

void DesktopEntryTest::entryAndMetainfoNameTheWindow() {
    SetApplicationIdentity();
    const QString entry = ReadText(TARVELIN_DESKTOP_ENTRY);
    QVERIFY(!entry.isEmpty());
    // The X11 window class is the application name.
    const QRegularExpressionMatch wmClass =
        QRegularExpression(QStringLiteral("^StartupWMClass=(.*)$"), QRegularExpression::MultilineOption).match(entry);
    QVERIFY(wmClass.hasMatch());
    QCOMPARE(wmClass.captured(1), QGuiApplication::applicationName());
    QVERIFY(entry.contains(QStringLiteral("\nExec=tarvelin-gui\n")));
    // Wayland's app id is the desktop file name: the entry's and the metainfo's.
    const QString id = QGuiApplication::desktopFileName();
    QCOMPARE(QFileInfo(QString::fromUtf8(TARVELIN_DESKTOP_ENTRY)).fileName(), id + ".desktop");
    const QString metainfo = ReadText(TARVELIN_METAINFO);
    QVERIFY(metainfo.contains("<id>" + id + "</id>"));
    QVERIFY(metainfo.contains("<launchable type=\"desktop-id\">" + id + ".desktop</launchable>"));
}

// tarvelw.exe on Windows says "tarvelw 1.2.1", tarvelin-gui elsewhere "tarvelin-gui 1.2.1".
void DesktopEntryTest::versionNamesTheProgramByItsFileName() {
    const QString program = QFileInfo(QString::fromUtf8(TARVELIN_GUI_FILE_NAME)).completeBaseName();
    QCOMPARE(QString::fromStdString(VersionLine()), program + " " + QString::fromUtf8(kVersion));
}

QTEST_MAIN(DesktopEntryTest)
#include "DesktopEntryTest.moc"
