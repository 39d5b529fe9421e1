// The three windows keep their templates' arrangement and sizes (the dialogs fixed, the main window as
// its first and smallest size; the options dialog is taller by its row of the settings that
// tarvelw.ini has no line for), and every check box and radio button shows its whole text.
#include <functional>
#include <memory>

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

#include "gui/AboutDialog.h"
#include "gui/DialogUnits.h"
#include "gui/GuiFixture.h"
#include "gui/OptionsDialog.h"

using namespace tarvelin;
using namespace tarvelin::testing;

class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void windowsKeepTheirTemplateSizes();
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
        {"about", [&] { return std::make_unique<AboutDialog>(home.Dir(), "", prompts); }, 335, 221, false},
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

QTEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
