// The style that the window draws with: on Windows the system's own look, windowsvista, unless the
// user names another; elsewhere the one Qt chose.
#include <QApplication>
#include <QStyle>
#include <QTest>

#include "gui/ApplicationIdentity.h"

using namespace tarvelin;

class PlatformStyleTest : public QObject {
    Q_OBJECT

private slots:
    void windowsLookByDefault();
    void styleTheUserNamesKept();
};

void PlatformStyleTest::windowsLookByDefault() {
    const QString before = QApplication::style()->name();
    UsePlatformStyle();
#ifdef _WIN32
    QCOMPARE(QApplication::style()->name(), QStringLiteral("windowsvista"));
#else
    QCOMPARE(QApplication::style()->name(), before);
#endif
}

void PlatformStyleTest::styleTheUserNamesKept() {
    QApplication::setStyle(QStringLiteral("fusion"));
    qputenv("QT_STYLE_OVERRIDE", "fusion");
    UsePlatformStyle();
    qunsetenv("QT_STYLE_OVERRIDE");
    QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
}

QTEST_MAIN(PlatformStyleTest)
#include "PlatformStyleTest.moc"
