// The three windows keep their templates' arrangement and sizes (the dialogs fixed, the main window as
// its first and smallest size; the options dialog is taller by its row of the settings that
// tarvelw.ini has no line for), and every check box and radio button shows its whole text.
#include <functional>
#include <memory>

#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/FirstRun.h"
#include "gui/AboutDialog.h"
#include "gui/DialogUnits.h"
#include "gui/GuiFixture.h"
#include "gui/MainWindowLayout.h"
#include "gui/OptionsDialog.h"

using namespace tarvelin;
using namespace tarvelin::testing;

class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void windowsKeepTheirTemplateSizes();
    void theWarningColourReadsOnLightAndDarkPalettes();
    void disabledArrowsLookDisabled();
};

void LayoutTest::windowsKeepTheirTemplateSizes() {
    GuiHome home;
    AppState state = AppState::ForProgramDir(home.Dir());
    ScriptedPrompts prompts;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> open;
        int width, height;  // in dialog units
        bool resizable;     // the template's size is then the first and the smallest
    };
    const Case cases[] = {
        {"main window", [&] { return std::make_unique<QtMainWindow>(state, prompts, home.Dir()); }, 400, 242, true},
        {"options", [&] { return std::make_unique<OptionsDialog>(state, prompts); }, 328, 253, false},
        {"about", [&] { return std::make_unique<AboutDialog>(FilePlacesOf(state, home.Dir()), "", prompts); }, 335, 221,
         false},
    };
    const DialogUnits units(DialogFont());
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> window = c.open();
        window->show();
        QVERIFY2((window->minimumSize() == window->maximumSize()) == !c.resizable, c.name);
        QVERIFY2(window->minimumSize() == window->size() || !c.resizable, c.name);
        // The height is the template's, below the main window's menu bar; the width may grow a little
        // for fonts with wide letters.
        const auto* menuBar = window->findChild<QWidget*>("menuBar");
        QCOMPARE(window->height() - (menuBar ? menuBar->height() : 0), units.Y(c.height));
        QVERIFY2(window->width() >= units.X(c.width), c.name);
        QVERIFY2(window->width() <= units.X(c.width) * 3 / 2, c.name);
        QList<QAbstractButton*> boxes;
        for (auto* box : window->findChildren<QCheckBox*>()) boxes << box;
        for (auto* radio : window->findChildren<QRadioButton*>()) boxes << radio;
        for (QAbstractButton* box : boxes) QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(box->text()));
    }
}

void LayoutTest::theWarningColourReadsOnLightAndDarkPalettes() {
    struct Case {
        const char* name;
        QColor window;
    };
    const Case cases[] = {
        {"light grey", QColor(0xef, 0xef, 0xef)},  {"white", Qt::white},
        {"dark grey", QColor(0x2b, 0x2b, 0x2b)},   {"black", Qt::black},
        {"Breeze dark", QColor(0x31, 0x36, 0x3b)},
    };
    for (const Case& c : cases) {
        QPalette palette;
        palette.setColor(QPalette::Window, c.window);
        const QColor red = WarningColour(palette);
        QVERIFY2(ContrastRatio(red, c.window) >= 4.5, c.name);
        QVERIFY2(red.red() > 2 * red.green() || red.red() == 255, c.name);  // still a red
    }
    QCOMPARE(ContrastRatio(Qt::black, Qt::white), 21.0);
    QCOMPARE(ContrastRatio(Qt::white, Qt::white), 1.0);
}

void LayoutTest::disabledArrowsLookDisabled() {
    GuiHome home;
    AppState state = AppState::ForProgramDir(home.Dir());
    ScriptedPrompts prompts;
    QtMainWindow window(state, prompts, home.Dir());
    for (const char* name : {"up", "down"}) {
        auto* arrow = window.findChild<QPushButton*>(name);
        QVERIFY(!arrow->isEnabled());
        // The most opaque pixel of each drawing: the disabled arrow is a faint one.
        auto opacity = [&](QIcon::Mode mode) {
            const QImage image = arrow->icon().pixmap(arrow->iconSize(), mode).toImage();
            int most = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) most = qMax(most, qAlpha(image.pixel(x, y)));
            return most;
        };
        QVERIFY2(opacity(QIcon::Normal) > 200, name);
        QVERIFY2(opacity(QIcon::Disabled) < opacity(QIcon::Normal) / 2, name);
    }
}

QTEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
