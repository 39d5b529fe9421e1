// The about dialog (its text and "View Read Me"), the tips of the three windows, and the message
// boxes.
#include <sys/stat.h>

#include <filesystem>

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include "app/FirstRun.h"
#include "common/Version.h"
#include "gui/AboutDialog.h"
#include "gui/GuiFixture.h"
#include "gui/OptionsDialog.h"

using namespace tarvelin;
using namespace tarvelin::testing;

namespace {

// One row of a tip table: the object name a widget is looked up by, and the exact tooltip it must
// carry. Both strings go through fromLatin1, so a character outside Latin-1 would not compare as
// it is written here.
struct Tip {
    const char* control;
    const char* tip;
};

// The check macros return from the function they stand in. A bad row therefore ends this loop at
// that row, but the calling slot runs on with the failure already recorded.
void CheckTips(const QWidget& window, const std::vector<Tip>& tips) {
    for (const Tip& tip : tips) {
        auto* control = window.findChild<QWidget*>(QString::fromLatin1(tip.control));
        // The object name doubles as the failure message, so a renamed widget is reported by name,
        // before the null pointer could be used below.
        QVERIFY2(control, tip.control);
        QCOMPARE(control->toolTip(), QString::fromLatin1(tip.tip));
    }
}

// A portable copy in dir, with the start-up paths.
FilePlaces PortableCopy(const std::string& dir) {
    // The names are appended without a separator, so dir has to bring its own: "/opt/tarvelin/"
    // gives "/opt/tarvelin/kestrix.gba". An empty dir leaves bare file names. The fields are, in
    // order, the program's folder, the ROM folder, the emulator, the output file and the portable
    // flag.
    return {dir, dir, dir + "kestrix.gba", dir + "KestrixMenu.gba", true};
}

}  // namespace

// Qt Test finds the private slots through the meta-object and runs each as one test, so a new test
// must be declared here as well as defined below. The class has no members: each slot builds its
// own prompts, folders and dialogs, and none depends on another having run.
class AboutDialogTest : public QObject {
    Q_OBJECT

private slots:
    void aboutText();
    void viewReadMe();
    void readMeRemovedBetweenTwoOpenings();
    void readMeShownWhereTheDesktopCannotOpenIt();
    void licences();
    void helpOpensTheAboutDialog();
    void tipsOfTheMainWindow();
    void tipsOfTheOptionsDialog();
    void tipsOfTheAboutDialog();
    void messageBoxesFollowTheirStyle();
    void messageBoxesKeepPathsWhole();
};

// Builds the expected text for several sets of places and compares it with AboutText as a whole.
// It then opens the dialog on the same places and checks that the label holds that text and has
// room for all of it.
void AboutDialogTest::aboutText() {
    // The last piece of the text, so it has no line end of its own; adding one would break the
    // whole-text comparison.
    const std::string marks =
        "Rom List Codes\r\n"
        "[bad] = bad dump\r\n"
        "[inc] = incompatible mapper\r\n"
        "[unk] = unknown\r\n"
        "[ex] = excluded\r\n"
        "[ovr] = overdump\r\n"
        "[not] = no rom (not an iNES image)\r\n"
        "[dup] = exact copy of a rom before it\r\n"
        "[patch] = patched by the patch beside it\r\n"
        "\r\n"
        "For more details see readme.txt";
    // Opens and closes with an empty line. The usage before it already ends in a line end, so the
    // pieces join by plain concatenation with one blank line on either side.
    const std::string optional =
        "\r\n"
        "Optional\r\n"
        "Change rom name or variables: Select the rom in the Rom List and edit the fields in the Rom Info\r\n"
        "Change filenames and paths: Press options and click [..] to browse\r\n"
        "Change options for the menu: Press options and select the appropriate checkboxes\r\n"
        "\r\n";
    // The line that names the program: the Windows one is tarvelw.exe.
#ifdef _WIN32
    const std::string open = "- Open tarvelw.exe\r\n";
    // There is one wording for both kinds of copy here; the cases below can use either name on
    // every platform.
    const std::string openPortable = open;
#else
    // Used by the cases whose portable flag is false.
    const std::string open = "- Open tarvelin-gui (Tarvelin in the desktop's menu)\r\n";
    // A portable copy has no entry in the desktop's menu.
    const std::string openPortable = "- Open tarvelin-gui\r\n";
#endif
    // The input places and the one part of the text that depends on them, the usage steps between
    // the heading and the "Optional" section.
    struct Case {
        const char* name;
        FilePlaces places;
        std::string usage;
    };
    // A portable copy whose ROM folder is its own folder gets bare file names; with the ROMs
    // elsewhere the same steps give full paths. An installed copy loses the "Unzip" step and gains
    // the line on where settings are kept. An empty ROM folder turns "Put ... in the rom folder"
    // into "Choose the folder", and empty emulator and output paths are described as beside the
    // roms.
    const Case cases[] = {
        {"a portable copy with its files beside it", PortableCopy("/opt/tarvelin/"),
         "- Unzip program and included files to a directory\r\n"
         "- Put kestrix.gba and a bunch of nes roms/zips in that same directory\r\n" +
             openPortable +
             "- Press \"Make Rom\" button to create menu rom\r\n"
             "- Flash KestrixMenu.gba\r\n"},
        {"a portable copy with its ROMs elsewhere",
         {"/opt/tarvelin/", "/home/ana/roms/", "/opt/tarvelin/kestrix.gba", "/home/ana/roms/KestrixMenu.gba", true},
         "- Unzip program and included files to a directory\r\n"
         "- Put a bunch of nes roms/zips in the rom folder /home/ana/roms/\r\n"
         "- Put the Kestrix emulator at /opt/tarvelin/kestrix.gba\r\n" +
             openPortable +
             "- Press \"Make Rom\" button to create menu rom\r\n"
             "- Flash /home/ana/roms/KestrixMenu.gba\r\n"},
        {"an installed copy",
         {"/home/ana/.config/tarvelin/", "/home/ana/roms/", "/home/ana/gba/kestrix.gba",
          "/home/ana/roms/KestrixMenu.gba", false},
         "- Put a bunch of nes roms/zips in the rom folder /home/ana/roms/\r\n"
         "- Put the Kestrix emulator at /home/ana/gba/kestrix.gba\r\n" +
             open +
             "- Press \"Make Rom\" button to create menu rom\r\n"
             "- Flash /home/ana/roms/KestrixMenu.gba\r\n"
             "- Settings and custom names are kept in /home/ana/.config/tarvelin/\r\n"},
        {"an installed copy with no ROM folder yet",
         {"/home/ana/.config/tarvelin/", "", "/home/ana/gba/kestrix.gba", "/home/ana/KestrixMenu.gba", false},
         "- Choose the folder of your nes roms/zips with [..]\r\n"
         "- Put the Kestrix emulator at /home/ana/gba/kestrix.gba\r\n" +
             open +
             "- Press \"Make Rom\" button to create menu rom\r\n"
             "- Flash /home/ana/KestrixMenu.gba\r\n"
             "- Settings and custom names are kept in /home/ana/.config/tarvelin/\r\n"},
        {"an installed copy's first run",
         {"/home/ana/.config/tarvelin/", "", "", "", false},
         "- Choose the folder of your nes roms/zips with [..]\r\n"
         "- Put kestrix.gba in the rom folder, beside the roms\r\n" +
             open +
             "- Press \"Make Rom\" button to create menu rom\r\n"
             "- Flash KestrixMenu.gba, written beside the roms\r\n"
             "- Settings and custom names are kept in /home/ana/.config/tarvelin/\r\n"},
    };
    for (const Case& c : cases) {
        const std::string expected = "Tarvelin v1.2a\r\n\r\nBasic Usage\r\n" + c.usage + optional + marks;
        // Compared with QVERIFY2 so that a mismatch names the case; the two texts themselves are
        // not printed.
        QVERIFY2(AboutText(c.places) == expected, c.name);
        ScriptedPrompts prompts;
        AboutDialog about(c.places, "", prompts);
        QCOMPARE(about.windowTitle(), QString("About Tarvelw"));
        auto* text = about.findChild<QLabel*>("aboutText");
        // AboutText separates lines with CR LF, while the label is to hold LF alone: "a\r\nb"
        // there is "a\nb" here.
        QCOMPARE(text->text(), QString::fromStdString(expected).remove('\r'));
        // The whole text can be read: it scrolls in the template's box, above the buttons.
        about.show();
        // Looked up after show(), because the sizes checked below mean something only once the
        // layout has run.
        auto* box = about.findChild<QScrollArea*>("aboutScroll");
        // QScrollArea puts the widget it scrolls inside its viewport, so this parent shows that
        // the label itself is what scrolls.
        QVERIFY2(box && text->parentWidget() == box->viewport(), c.name);
        // The label wraps, so the height it needs depends on the width it was given; a shorter
        // label would lose its last lines however far one scrolls.
        QVERIFY2(text->height() >= text->heightForWidth(text->width()), c.name);
        // No wider than the viewport, so reading a line never needs sideways scrolling.
        QVERIFY2(text->width() <= box->viewport()->width(), c.name);
        // Both positions are relative to the parent widget, so the comparison relies on the box
        // and the button sharing one parent. bottom() is the box's last pixel row, hence the
        // strict comparison.
        QVERIFY2(box->geometry().bottom() < about.findChild<QPushButton*>("ok")->y(), c.name);
    }
}

// Puts a real readme.txt in each place the dialog looks, or in none, and checks that the button's
// state and the path handed to the desktop agree with it.
void AboutDialogTest::viewReadMe() {
    struct Case {
        const char* name;
        const char* besideProgram;  // where readme.txt is written, relative to the folder; null: nowhere
        bool enabled;
        // The path expected to be opened, relative to the home folder; null where the click must
        // open nothing.
        const char* opened;
    };
    // The program directory is home/, the executable is in home/prefix/bin/.
    const Case cases[] = {
        {"beside the program", "readme.txt", true, "readme.txt"},
        {"installed", "prefix/share/doc/tarvelin/readme.txt", true, "prefix/share/doc/tarvelin/readme.txt"},
        {"missing", nullptr, false, nullptr},
    };
    for (const Case& c : cases) {
        // A new home for each case, so that a readme written for one cannot be found by the next.
        GuiHome home;
        // Both folders are made in every case, so "missing" differs from "installed" only by the
        // file itself.
        std::filesystem::create_directories(home.Path("prefix/bin"));
        std::filesystem::create_directories(home.Path("prefix/share/doc/tarvelin"));
        if (c.besideProgram) home.Write(c.besideProgram, "Tarvelin\r\n");
        ScriptedPrompts prompts;
        // The second argument is the executable's folder, from which the installed readme is
        // found: prefix/bin/ leads to prefix/share/doc/tarvelin/readme.txt. The first case finds
        // the file through the places instead.
        AboutDialog about(PortableCopy(home.Dir()), home.Path("prefix/bin/"), prompts);
        auto* view = about.findChild<QPushButton*>("viewReadMe");
        QVERIFY2(view->isEnabled() == c.enabled, c.name);
        // click() does nothing on a disabled button, so it can be called in the missing case too,
        // where no path may be recorded.
        view->click();
        if (c.opened) {
            // The whole list is compared, so opening the file twice fails as well as opening the
            // wrong one.
            QCOMPARE(prompts.opened, std::vector<QString>{QString::fromStdString(home.Path(c.opened))});
        } else {
            QVERIFY(prompts.opened.empty());
        }
        // The dialog stays open after "View Read Me"; "OK" closes it.
        QCOMPARE(about.result(), int(QDialog::Rejected));
        // The dialog was never shown; accepting it sets the result all the same. A result is
        // Rejected until something accepts the dialog, which is why it is read both before and
        // after this click.
        about.findChild<QPushButton*>("ok")->click();
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }
}

// When the desktop refuses the file, the dialog falls back to a viewer of its own. Both outcomes
// are tried on one dialog, so the choice has to be made at each click and not once at
// construction.
void AboutDialogTest::readMeShownWhereTheDesktopCannotOpenIt() {
    GuiHome home;
    home.Write("readme.txt", "Tarvelin\r\nBuilds a menu ROM.\r\n");
    ScriptedPrompts prompts;
    prompts.desktopOpens = false;
    QString shown, title;
    // Stands in for the user: it reads the viewer while it is open, then accepts it. The results
    // are copied out to locals because the viewer is not used after the click.
    prompts.onDialog = [&](QDialog& dialog) {
        title = dialog.windowTitle();
        shown = dialog.findChild<QPlainTextEdit*>("readMeText")->toPlainText();
        dialog.accept();
    };
    AboutDialog about(PortableCopy(home.Dir()), "", prompts);
    about.findChild<QPushButton*>("viewReadMe")->click();
    // The attempt is recorded even though the desktop refused it, which shows that the desktop is
    // asked first.
    QCOMPARE(prompts.opened.size(), std::size_t{1});
    QCOMPARE(title, QString("readme.txt"));
    // The file's CR LF line ends come back from the text box as LF.
    QCOMPARE(shown, QString("Tarvelin\nBuilds a menu ROM.\n"));
    // With a handler, the desktop shows it and no viewer opens.
    prompts.desktopOpens = true;
    // The handler is still installed and would fill this again if a viewer opened, so it must be
    // emptied before the second click.
    shown.clear();
    about.findChild<QPushButton*>("viewReadMe")->click();
    QVERIFY(shown.isEmpty());
}

// The readme is looked for anew by each dialog, so a change on disk between two openings shows in
// the button's state.
void AboutDialogTest::readMeRemovedBetweenTwoOpenings() {
    GuiHome home;
    home.Write("readme.txt", "Tarvelin\r\n");
    ScriptedPrompts prompts;
    {
        // The block ends this dialog's life before the file is removed, so the next one starts
        // from nothing but the disk.
        AboutDialog about(PortableCopy(home.Dir()), "", prompts);
        QVERIFY(about.findChild<QPushButton*>("viewReadMe")->isEnabled());
    }
    home.Remove("readme.txt");
    {
        AboutDialog about(PortableCopy(home.Dir()), "", prompts);
        QVERIFY(!about.findChild<QPushButton*>("viewReadMe")->isEnabled());
    }
#ifndef _WIN32  // FIFOs, which Windows' file systems do not have
    // A FIFO that nobody writes counts as no readme at all; looking at it must not wait for a writer.
    QVERIFY(::mkfifo(home.Path("readme.txt").c_str(), 0600) == 0);
    AboutDialog about(PortableCopy(home.Dir()), "", prompts);
    QVERIFY(!about.findChild<QPushButton*>("viewReadMe")->isEnabled());
#endif
}

// "Licences" shows Tarvelin's licence, and the libraries with theirs as the detail; the dialog stays open.
void AboutDialogTest::licences() {
    ScriptedPrompts prompts;
    AboutDialog about(PortableCopy(""), "", prompts);
    about.findChild<QPushButton*>("licences")->click();
    // Checked before front() is called, which needs a message to be there.
    QCOMPARE(prompts.messages.size(), std::size_t(1));
    const ScriptedPrompts::Shown& shown = prompts.messages.front();
    QCOMPARE(shown.caption, QString("Licences"));
    QCOMPARE(shown.style, MessageStyle::OkInformation);
    // The version comes from kVersion, so this expectation follows a version change by itself.
    QCOMPARE(shown.text, QString("Tarvelin %1\nCopyright (c) 2026 the Tarvelin developers\n"
                                 "Free software under the MIT License, whose text comes with it.")
                             .arg(QString::fromLatin1(kVersion)));
    const QStringList lines = shown.detail.split('\n');
    QCOMPARE(lines.front(), QString("Built with:"));
    // contains() on a string list compares whole entries, so each of these must be a full line of
    // the detail, in whatever order.
    for (const char* line : {"Qt 6: GNU LGPL 3.0 (the window)", "minizip: zlib License (zip archives)",
                             "JSON for Modern C++: MIT License (JSON output)"})
        QVERIFY2(lines.contains(QString::fromLatin1(line)), line);
    // One heading and one line for each entry of the table: three libraries would make four lines.
    // A line end after the last library would add an empty entry and fail here.
    QCOMPARE(lines.size(), qsizetype(std::size(kThirdPartyLibraries) + 1));
    QCOMPARE(about.result(), int(QDialog::Rejected));
}

void AboutDialogTest::helpOpensTheAboutDialog() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    QString title;
    // Set before the click, since the title is compared straight after it. Pressing "ok" closes
    // the dialog from inside the handler.
    w.prompts.onDialog = [&](QDialog& dialog) {
        title = dialog.windowTitle();
        dialog.findChild<QPushButton*>("ok")->click();
    };
    w.Click("help");
    QCOMPARE(title, QString("About Tarvelw"));
    // Opening the help must not leave work queued in the main window.
    QVERIFY(!w.window->IsJobPending());
}

void AboutDialogTest::tipsOfTheMainWindow() {
    GuiHome home;
    // Start() is not called, so the tips have to be in place as soon as the window exists.
    WindowUnderTest w(home);
    CheckTips(*w.window, {{"makeRom", "Build Kestrix menu rom"},
                          {"exit", "Exit program"},
                          {"refresh", "Refresh rom list"},
                          {"browseRomPath", "Change rom directory"},
                          {"help", "Help and about"},
                          {"options", "Change options and paths"},
                          {"infoMode", "Show files and detailed info"},
                          {"menuMode", "Show menu as it would look on GBA"},
                          {"up", "Move rom up"},
                          {"down", "Move rom down"},
                          {"excludeRom", "Exclude from from menu"},
                          {"ppuHack", "Enable PPP speed hack"},
                          {"cpuHack", "Disable CPU hack"},
                          {"palTiming", "Enable PAL timing, good for (E) games"},
                          {"followMemory", "Enable for memory following, disable for sprite number following"},
                          {"ok", "Confirm changes"},
                          {"cancel", "Cancel changes"},
                          {"reset", "Clear all customization"}});
    // The list, the edits and the labels have none.
    for (const char* control : {"romList", "nameBox", "followBox", "totalRoms"})
        QVERIFY2(w.Find<QWidget>(control)->toolTip().isEmpty(), control);
}

void AboutDialogTest::tipsOfTheOptionsDialog() {
    GuiHome home;
    // The state and the prompts are declared before the dialog and so are destroyed after it; keep
    // that order.
    AppState state = AppState::ForProgramDir(home.Dir());
    ScriptedPrompts prompts;
    OptionsDialog options(state, prompts);
    CheckTips(options,
              {{"browseRompath", "Change rom directory"},
               {"browseKestrix", "Orignal Kestrix.gba rom"},
               {"browseRomfile", "Output Kestrix menu rom file"},
               {"browseVarsfile", "Main database with rom names and variables"},
               {"browseSplashfile", "Raw splash image file"},
               {"number", "Number menu"},
               {"showsmall", "Mark roms smaller than 192k in the menu"},
               {"lookupname", "Look up rom names in database"},
               {"cleanlist", "Clean markers like (U) and [a1] from rom names"},
               {"usevars", "Use database variables"},
               {"padsize", "Pad rom size for turbo flash carts"},
               {"usesplash", "Use splash screen"},
               {"usembyte", "Show sizes in megabyte instead of megabits"},
               {"expert", "Expert mode, bypasses confirmation prompts"},
               {"showsize", "Show file sizes in rom list"},
               {"clear", "Clear ALL entries to the custom database, this is permanent and can not be reversed"},
               {"ok", "Confirm changes"},
               {"cancel", "Cancel changes"}});
}

void AboutDialogTest::tipsOfTheAboutDialog() {
    ScriptedPrompts prompts;
    // No home folder is set up, so the tips are expected whether or not a readme is found.
    AboutDialog about(PortableCopy(""), "", prompts);
    CheckTips(about, {{"ok", "OK"},
                      {"viewReadMe", "More detailed help and info"},
                      {"licences", "Licences of Tarvelin and its libraries"}});
}

// Ties each message style to its icon and its exact set of buttons; a button too many fails as
// much as one missing.
void AboutDialogTest::messageBoxesFollowTheirStyle() {
    struct Case {
        MessageStyle style;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };
    const Case cases[] = {
        {MessageStyle::OkCancelQuestion, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel},
        {MessageStyle::OkExclamation, QMessageBox::Warning, QMessageBox::Ok},
        {MessageStyle::OkStop, QMessageBox::Critical, QMessageBox::Ok},
    };
    for (const Case& c : cases) {
        // The "<b>" would vanish as markup if the box guessed the format, so the text has to be
        // plain for it to be shown as written. The line break must survive as well.
        const auto box = MakeMessageBox(nullptr, "Unable To Read\nFiles In Path <b>", "Error!", c.style);
        QCOMPARE(box->windowTitle(), QString("Error!"));
        QCOMPARE(box->text(), QString("Unable To Read\nFiles In Path <b>"));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->icon(), c.icon);
        QCOMPARE(box->standardButtons(), c.buttons);
    }
}

void AboutDialogTest::messageBoxesKeepPathsWhole() {
    // Each path is to stand on its line whole: a break inside it would read as two paths. A label
    // breaks a line at a space or after a "/", filling each line as far as it goes, so the line that
    // holds a path must fit whole ("Looked for /home/…/" and "kestrix.gba" on the next line would
    // not do), where it is no wider than the box's soft limit; a label that is not wrapped must fit
    // every line, or its end is cut off; and no label reaches past the box.
    struct Case {
        // An empty detail means a box with the main text alone; its second label is then absent or
        // hidden and is passed over below.
        QString text, detail;
    };
    const Case cases[] = {
        {"Unable To Save Rom File\n/tmp/fid3/h3/KestrixMenu.gba", ""},
        {"Unable To Find Kestrix Rom", "Looked for /home/user/roms-2024/gba/kestrix-emulator.gba here"},
        {"Kestrix Rom Not Found", "Looked for /tmp/qawin/roms1/kestrix.gba"},
        {"Nothing to add: /tmp/qawin/roms1/tarvelw.mdb is unchanged", ""},
        {"The ROM folder could not be read while the menu ROM was written, so nothing was changed: /a/b", ""},
        {"no GBA emulator was found on PATH or in /usr/games (mgba-qt, mgba, visualboyadvance-m): install the "
         "Debian package mgba-qt, or name one with `tarvelin set tryemulator 'PROGRAM %f'`",
         ""},
    };
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Half the usable screen width, but at most 500 pixels: a width of 1920 gives 500, one of 800
    // gives 400.
    const int softLimit = qMin(available.width() / 2, 500);
    for (const Case& c : cases) {
        const auto box = MakeMessageBox(nullptr, c.text, "Error!", MessageStyle::OkExclamation, c.detail);
        // The labels get their final sizes only when the box is shown and its events are handled;
        // measuring earlier would read sizes from before the layout.
        box->show();
        QCoreApplication::processEvents();
        // The object names that QMessageBox itself gives to its main and its informative text.
        for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
            auto* label = box->findChild<QLabel*>(name);
            if (!label || !label->isVisible()) continue;
            QCOMPARE(label->text(), QString(name) == "qt_msgbox_label" ? c.text : c.detail);
            const int width = label->contentsRect().width();
            for (const QString& line : label->text().split('\n')) {
                // The width in pixels of the line set without a break, in the label's own font.
                const int needed = label->fontMetrics().horizontalAdvance(line);
                // In a wrapped label only a line that holds a "/" and fits the limit with 4 pixels
                // to spare must stay whole. With a limit of 500, a path line of 496 pixels is
                // checked and one of 497 may wrap. Without wrapping nothing is skipped, since each
                // line there has to fit.
                if (label->wordWrap() && !(line.contains('/') && needed + 4 <= softLimit)) continue;
                QVERIFY2(width >= needed, qPrintable(QString("%1 of %2: \"%3\"").arg(width).arg(name, line)));
            }
            // Wrapped text grows taller as it gets narrower, so the height is checked against the
            // width the label really has.
            if (label->wordWrap()) QVERIFY2(label->height() >= label->heightForWidth(width), name);
            // right() is the label's last pixel column, so in a box 400 wide it may be 399 at
            // most.
            QVERIFY2(label->geometry().right() < box->width(), name);
        }
    }
}

// Supplies main() with the application object that widgets need. The .moc include has to follow
// the class, because Q_OBJECT stands in a source file and its generated code needs the full
// declaration.
QTEST_MAIN(AboutDialogTest)
#include "AboutDialogTest.moc"
