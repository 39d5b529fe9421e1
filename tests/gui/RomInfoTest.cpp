// The "Rom Info" panel: what it shows, the per-ROM edits and their "OK", "Cancel" and "Reset", the
// save prompt on leaving an edited ROM, expert mode, moving ROMs and the two list views.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "catalogue/RomIdentity.h"
#include "database/CustomDatabase.h"
#include "gui/GuiFixture.h"

using namespace tarvelin;
using namespace tarvelin::testing;

namespace {

// The enabled states of the panel's three buttons, compared as one value so that a failed check
// reports the whole combination. The defaulted comparison is what QCOMPARE needs; the toString
// specialization below gives the text of a mismatch.
struct Buttons {
    bool ok, cancel, reset;
    bool operator==(const Buttons&) const = default;
};

Buttons EditButtons(const WindowUnderTest& w) { return {w.Enabled("ok"), w.Enabled("cancel"), w.Enabled("reset")}; }

// The three ways the "Custom INI" question of an edit goes; in expert mode it is not asked and the edit
// goes ahead.
struct CustomIniAnswer {
    // Names the row in the messages of QVERIFY2, since the rows run in a plain loop and Qt's own
    // output would not tell them apart.
    const char* name;
    bool expert;
    Answer answer;
    // The expected outcome: whether the question appears, and whether the edits are saved or, for
    // "Reset", the record is deleted.
    bool prompted, goesAhead;
};
// The expert row prepares Cancel although no question is expected. Should the question be asked
// after all, Cancel would stop the action, so the row cannot pass by accident.
const CustomIniAnswer kCustomIniAnswers[] = {
    {"answered OK", false, Answer::Ok, true, true},
    {"answered Cancel", false, Answer::Cancel, true, false},
    {"expert mode", true, Answer::Cancel, false, true},
};

// The question asked once with its text when the case asks it, else nothing asked.
void CheckCustomIniQuestion(const WindowUnderTest& w, const CustomIniAnswer& c, const char* text) {
    // The bool becomes a count, 1 when a question is due and 0 when not. It covers the messages
    // since the window was made, so a question asked earlier in the test fails here too.
    QCOMPARE(w.prompts.messages.size(), std::size_t{c.prompted});
    // QCOMPARE returns from the function it stands in, so a failure in this helper does not end
    // the test. Callers have to look at QTest::currentTestFailed() afterwards and return
    // themselves.
    if (c.prompted) {
        QCOMPARE(w.prompts.messages[0].text, QString(text));
        QCOMPARE(w.prompts.messages[0].caption, QString("Custom INI"));
        QCOMPARE(w.prompts.messages[0].style, MessageStyle::OkCancelQuestion);
    }
}

char* Describe(const Buttons& b) {
    // Qt Test frees the text with delete[], which is why it is a qstrdup copy and not a pointer
    // into the temporary byte array. The bools print as 0 or 1, as in "OK 1 Cancel 1 Reset 0".
    return qstrdup(QStringLiteral("OK %1 Cancel %2 Reset %3").arg(b.ok).arg(b.cancel).arg(b.reset).toLatin1());
}

}  // namespace

namespace QTest {
// Qt Test picks this up for the values of a failed QCOMPARE. The specialization has to stand in
// namespace QTest and ahead of the first comparison of two Buttons, or the general template would
// already have been used.
template <>
char* toString(const Buttons& buttons) {
    return Describe(buttons);
}
}  // namespace QTest

// Qt Test runs each private slot as a test of its own. Every test, or every row of a table, makes
// a fresh GuiHome and window, so nothing carries over. The files are written before Start(), as
// the window finds its ROMs and settings there, and the window is declared after its home so that
// it is destroyed first.
class RomInfoTest : public QObject {
    Q_OBJECT

private slots:
    void aPatchedRomNamesItsPatchInTheTip();
    void aFlagSetAndClearedLeavesOkEnabled();
    void okStoresChangedValuesAndEnablesReset();
    void leavingAnEditedRom();
    void aCommandThatAsksAboutTheEditsFirstShowsTheRomAsTheAnswerLeftIt();
    void reset();
    void cancelRestoresThePanel();
    void flagBoxesMakeTheWholeFlagsWord();
    void followBoxAndItsLabel();
    void nameBoxTakes32CharactersAndTheTitle31();
    void moveUpAndDown();
    void listViewsKeepTheSelection();
    void menuViewShowsWhatTheMenuRomHolds();
    void selectionChangesWhileAJobRunsAreIgnored();
    void emptyListShowsAnEmptyPanel();
};

void RomInfoTest::aFlagSetAndClearedLeavesOkEnabled() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    QCOMPARE(EditButtons(w), (Buttons{false, false, false}));
    w.Find<QCheckBox>("ppuHack")->click();
    QCOMPARE(EditButtons(w), (Buttons{true, true, false}));
    // The box changes the current settings at once, before "OK"; the PPU box stands for bit 1 of
    // the flags.
    QCOMPARE(w.state.catalogue.entries[0].current.flags, 1u);
    w.Find<QCheckBox>("ppuHack")->click();
    // Clearing the box brings the flags back to 0, yet the ROM still counts as edited: the buttons
    // do not go off just because the values match again.
    QCOMPARE(EditButtons(w), (Buttons{true, true, false}));
    // "OK" on values that equal the scanned ones keeps no record for the ROM.
    w.Click("ok");
    QCOMPARE(EditButtons(w), (Buttons{false, false, false}));
    QCOMPARE(w.state.customDatabase.count(), 0);
    QVERIFY(w.prompts.messages.empty());
}

void RomInfoTest::okStoresChangedValuesAndEnablesReset() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    w.TypeName("Alpha Mine");
    w.Find<QCheckBox>("excludeRom")->click();
    QCOMPARE(EditButtons(w), (Buttons{true, true, false}));
    w.Click("ok");
    QCOMPARE(EditButtons(w), (Buttons{false, false, true}));
    // The fields after the CRC are title, flags, follow value and the exclude mark, so a new name
    // and the exclude box alone give "|Alpha Mine|0|0|1".
    QCOMPARE(FormatCustomDatabase(w.state.customDatabase),
             "# TARVELW Custom DataBase INI\r\n\r\n[db]\r\n" + CrcKeyText(home.alphaCrc) + "|Alpha Mine|0|0|1\r\n");
    QCOMPARE(w.Lines().at(0), QString("[ex] Alpha.nes"));
    // Three ROMs were written and the excluded one drops out of the total, though it keeps its
    // line in the list.
    QCOMPARE(w.Text("totalRoms"), QString("2"));
    QCOMPARE(w.SelectedLine(), 0);
    QVERIFY(w.Checked("excludeRom"));
    // Coming back to the ROM later, "Reset" is enabled again.
    w.ClickLine(1);
    QCOMPARE(EditButtons(w), (Buttons{false, false, false}));
    w.ClickLine(0);
    QCOMPARE(EditButtons(w), (Buttons{false, false, true}));
    QCOMPARE(w.Text("nameBox"), QString("Alpha Mine"));
    QVERIFY(w.prompts.messages.empty());
}

void RomInfoTest::leavingAnEditedRom() {
    for (const CustomIniAnswer& c : kCustomIniAnswers) {
        // An edit that goes ahead is stored in the custom database; one that does not is dropped
        // entirely, title and flags together.
        const bool kept = c.goesAhead;
        GuiHome home;
        home.WriteStandardRoms();
        home.WriteIni([&](Settings& settings) { settings.expert = c.expert; });
        WindowUnderTest w(home);
        w.Start();
        w.TypeName("Alpha Two");
        w.Find<QCheckBox>("palTiming")->click();
        // The answer has to be set before the click, because the question comes up while the click
        // is being handled.
        w.prompts.setNextAnswer(c.answer);
        w.ClickLine(1);

        CheckCustomIniQuestion(w, c, "Do You Want To Save Custom Settings?");
        // Without this the test would go on after a failure inside the helper, and the later
        // checks would bury the first cause.
        if (QTest::currentTestFailed()) return;
        const RomEntry& alpha = w.state.catalogue.entries[0];
        QCOMPARE(QString::fromStdString(alpha.current.title), QString(kept ? "Alpha Two" : "Alpha"));
        QCOMPARE(alpha.current.flags, kept ? 4u : 0u);
        // True for both outcomes: saving brings the committed settings up to the current ones, and
        // dropping takes the current ones back to the committed.
        QVERIFY(MenuSettingsEqual(alpha.current, alpha.committed));
        const CustomDbRecord* record = FindCustomRecord(w.state.customDatabase, home.alphaCrc);
        QVERIFY2((record != nullptr) == kept, c.name);
        if (record) QCOMPARE(QString::fromStdString(record->name), QString("Alpha Two"));
        // The new ROM is shown.
        QCOMPARE(w.SelectedLine(), 1);
        // The list's line and the window's own idea of the selected entry are separate values, so
        // both are checked; either could lag behind the other.
        QCOMPARE(w.window->SelectedEntry(), 1);
        QCOMPARE(w.Text("nameBox"), QString("Beta"));
        QVERIFY(!w.Checked("palTiming"));
        QCOMPARE(EditButtons(w), (Buttons{false, false, false}));
    }
}

// The commands that settle the panel's unconfirmed edits first, as on leaving the ROM, and then end
// without a change (declined, or nothing to do): the panel shows its ROM as the answer left it.
void RomInfoTest::aCommandThatAsksAboutTheEditsFirstShowsTheRomAsTheAnswerLeftIt() {
    struct Case {
        const char* name;
        // Runs after the answer about the edits has been set, and sets further answers itself if
        // the command asks more.
        std::function<void(WindowUnderTest&)> command;
        Answer edits;  // the answer to "Do You Want To Save Custom Settings?"
        bool kept;
    };
    // Two answers are now waiting: the one about the edits, then this Cancel. They must be taken
    // in the order set. In the row that keeps the edits, a Cancel taken first would drop "Beta
    // Two".
    const auto excludeDeclined = [](WindowUnderTest& w) {
        w.prompts.setNextAnswer(Answer::Cancel);  // the question of the two lines' change
        w.ChooseFromListMenu("Exclude Selected");
    };
    // Nothing has been done in the new window, so there is nothing to redo, but the edits are
    // still settled first. The wait lets a job that the command may have started end before the
    // panel is checked.
    const auto redo = [](WindowUnderTest& w) {
        w.window->findChild<QAction*>("redo")->trigger();
        w.window->WaitForJob();
    };
    const auto oneVersion = [](WindowUnderTest& w) { w.ChooseFromListMenu("Keep One Version of Each Game\u2026"); };
    const Case cases[] = {
        {"two lines' change declined, the edits dropped", excludeDeclined, Answer::Cancel, false},
        {"two lines' change declined, the edits kept", excludeDeclined, Answer::Ok, true},
        {"nothing to redo", redo, Answer::Cancel, false},
        {"no other versions", oneVersion, Answer::Cancel, false},
    };
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        WindowUnderTest w(home);
        w.Start();
        w.ClickLine(0);
        // Both lines are selected and the panel shows the one clicked last, so the edits below go
        // to Beta, entry 1.
        w.ClickLine(1, Qt::ControlModifier);
        w.TypeName("Beta Two");
        w.Find<QCheckBox>("palTiming")->click();
        w.prompts.setNextAnswer(c.edits);
        c.command(w);
        // The question about the edits has to be the first message; later ones, such as the
        // exclusion's, are left to the command.
        QVERIFY2(w.prompts.messages.at(0).text == "Do You Want To Save Custom Settings?", c.name);
        const RomEntry& beta = w.state.catalogue.entries[1];
        QCOMPARE(beta.current.title, std::string(c.kept ? "Beta Two" : "Beta"));
        QCOMPARE(w.window->SelectedEntry(), 1);
        QCOMPARE(w.Text("nameBox"), QString::fromStdString(beta.current.title));
        QVERIFY2(w.Checked("palTiming") == c.kept, c.name);
        // "Reset" follows the outcome: enabled once the kept edits have made a custom record, off
        // when they were dropped.
        QCOMPARE(EditButtons(w), (Buttons{false, false, c.kept}));
    }
}

void RomInfoTest::reset() {
    for (const CustomIniAnswer& c : kCustomIniAnswers) {
        const bool reset = c.goesAhead;
        GuiHome home;
        home.WriteStandardRoms();
        // Flags 33 are 32 + 1, the follow-memory and PPU boxes, with follow value 5. Both boxes
        // therefore start out checked.
        home.WriteCustomDatabase({CrcKeyText(home.alphaCrc) + "|Alpha Custom|33|5|0"});
        home.WriteIni([&](Settings& settings) { settings.expert = c.expert; });
        WindowUnderTest w(home);
        w.Start();
        QCOMPARE(EditButtons(w), (Buttons{false, false, false}));
        // Right after the start "Reset" is off even though Alpha has a record; selecting another
        // ROM and coming back enables it.
        w.ClickLine(1);
        w.ClickLine(0);
        QCOMPARE(EditButtons(w), (Buttons{false, false, true}));
        // Leaves an unconfirmed edit in place, so that the test also shows what "Reset" does with
        // one: dropped with the record when confirmed, kept when declined.
        w.Find<QCheckBox>("ppuHack")->click();
        w.prompts.setNextAnswer(c.answer);
        w.Click("reset");

        CheckCustomIniQuestion(w, c, "Do You Want To Delete Custom Settings?");
        if (QTest::currentTestFailed()) return;
        const RomEntry& alpha = w.state.catalogue.entries[0];
        QVERIFY2((FindCustomRecord(w.state.customDatabase, home.alphaCrc) == nullptr) == reset, c.name);
        if (reset) {
            // Deleting the record is not enough. Both the current and the committed settings must
            // return to the defaults, or the ROM would still count as edited or "Cancel" would
            // bring back the custom values.
            QVERIFY(MenuSettingsEqual(alpha.current, alpha.defaults));
            QVERIFY(MenuSettingsEqual(alpha.committed, alpha.defaults));
            QCOMPARE(EditButtons(w), (Buttons{false, false, false}));
            QCOMPARE(w.Text("nameBox"), QString("Alpha"));
            QVERIFY(!w.Checked("followMemory"));
        } else {
            // Declining leaves 33 - 1 = 32 pending and the record stored, hence all three buttons
            // enabled.
            QCOMPARE(alpha.current.flags, 32u);  // the PPU box went off
            QCOMPARE(EditButtons(w), (Buttons{true, true, true}));
        }
    }
}

void RomInfoTest::cancelRestoresThePanel() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    w.TypeName("Other");
    w.Find<QCheckBox>("cpuHack")->click();
    w.Find<QCheckBox>("followMemory")->click();
    QTest::keyClicks(w.Find<QLineEdit>("followBox"), "12");
    // The typed value reaches the entry before "OK", so "Cancel" has to restore the entry and not
    // just the widgets.
    QCOMPARE(w.state.catalogue.entries[0].current.follow, 12u);
    w.Click("cancel");
    QCOMPARE(w.Text("nameBox"), QString("Alpha"));
    QVERIFY(!w.Checked("cpuHack"));
    QVERIFY(!w.Checked("followMemory"));
    QCOMPARE(w.Text("followLabel"), QString("Sprite Value"));
    QCOMPARE(w.Text("followBox"), QString("0"));
    QCOMPARE(EditButtons(w), (Buttons{false, false, false}));
    const RomEntry& alpha = w.state.catalogue.entries[0];
    QVERIFY(MenuSettingsEqual(alpha.current, alpha.committed));
    QCOMPARE(w.state.customDatabase.count(), 0);
}

void RomInfoTest::flagBoxesMakeTheWholeFlagsWord() {
    GuiHome home;
    home.WriteStandardRoms();
    // Flags 65 are 64 + 1. The 1 is the PPU box; no box shows the 64.
    home.WriteMainDatabase({CrcKeyText(home.alphaCrc) + "|Alpha (U)|65|3"});
    WindowUnderTest w(home);
    w.Start();
    QCOMPARE(w.state.catalogue.entries[0].current.flags, 65u);
    QVERIFY(w.Checked("ppuHack"));
    w.Find<QCheckBox>("cpuHack")->click();
    // A click rebuilds the word from the boxes instead of changing one bit: 65 becomes 1 + 2 = 3,
    // and the 64 is lost.
    QCOMPARE(w.state.catalogue.entries[0].current.flags, 3u);
    w.Find<QCheckBox>("cpuHack")->click();
    QCOMPARE(w.state.catalogue.entries[0].current.flags, 1u);
    // The bit that no box shows has gone, so the ROM stays edited.
    QCOMPARE(EditButtons(w), (Buttons{true, true, false}));
}

void RomInfoTest::followBoxAndItsLabel() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    QCOMPARE(w.Text("followLabel"), QString("Sprite Value"));
    w.Find<QCheckBox>("followMemory")->click();
    QCOMPARE(w.Text("followLabel"), QString("Memory Value"));
    QCOMPARE(w.state.catalogue.entries[0].current.flags, 32u);
    QLineEdit* follow = w.Find<QLineEdit>("followBox");
    follow->selectAll();
    // The letter and the minus sign are refused key by key while the digits go in, leaving 42.
    QTest::keyClicks(follow, "4x-2");
    QCOMPARE(follow->text(), QString("42"));
    QCOMPARE(w.state.catalogue.entries[0].current.follow, 42u);
    w.Click("ok");
    QCOMPARE(FormatCustomDatabase(w.state.customDatabase),
             "# TARVELW Custom DataBase INI\r\n\r\n[db]\r\n" + CrcKeyText(home.alphaCrc) + "|Alpha|32|42|0\r\n");
    w.Find<QCheckBox>("followMemory")->click();
    QCOMPARE(w.Text("followLabel"), QString("Sprite Value"));

    // A value larger than the largest is refused as the command line refuses it, never cut down to
    // it: typed, the digit that would pass it does nothing; pasted, nothing of it goes in.
    struct Case {
        const char* typed;
        QString text;
        // Follows from the limit 2147483647. Of eleven nines, nine fit and a tenth would make
        // 9999999999, so it and the rest do nothing. For 2147483648 the final 8 is one too many,
        // which leaves 214748364.
        uint32_t value;
    };
    const Case cases[] = {
        {"99999999999", "999999999", 999999999u},
        {"2147483647", "2147483647", 2147483647u},
        {"21474836470", "2147483647", 2147483647u},
        {"2147483648", "214748364", 214748364u},
    };
    for (const Case& c : cases) {
        follow->selectAll();
        QTest::keyClicks(follow, c.typed);
        QCOMPARE(follow->text(), c.text);
        QCOMPARE(w.state.catalogue.entries[0].current.follow, c.value);
    }
    follow->setText("7");
    follow->selectAll();
    // Insert replaces the selection and then validates the result, as pasting does. A refused
    // insert must also undo the removal of the selected text, so the 7 stays and the box is not
    // left empty.
    follow->insert("99999999999");
    QCOMPARE(follow->text(), QString("7"));
    QCOMPARE(w.state.catalogue.entries[0].current.follow, 7u);
}

void RomInfoTest::nameBoxTakes32CharactersAndTheTitle31() {
    GuiHome home;
    home.WriteStandardRoms();
    WindowUnderTest w(home);
    w.Start();
    const QString typed = QString("A").repeated(40);
    w.TypeName(typed);
    // The box takes one character more than the title keeps: of 40 typed, 32 show in the box and
    // 31 reach the entry and the Menu view.
    QCOMPARE(w.Text("nameBox"), typed.left(32));
    QCOMPARE(QString::fromStdString(w.state.catalogue.entries[0].current.title), typed.left(31));
    w.Find<QAbstractButton>("menuMode")->click();
    QCOMPARE(w.Lines().at(0), typed.left(31));
}

void RomInfoTest::moveUpAndDown() {
    struct Case {
        const char* name;
        int selectedLine;
        const char* button;
        // Expected titles from top to bottom. Moving past either end leaves the order and the
        // selection alone.
        QStringList order;
        int selectedAfter;
    };
    const Case cases[] = {
        {"up on the first line", 0, "up", {"Alpha", "Beta", "Gamma"}, 0},
        {"down on the last line", 2, "down", {"Alpha", "Beta", "Gamma"}, 2},
        {"up", 1, "up", {"Beta", "Alpha", "Gamma"}, 0},
        {"down", 1, "down", {"Alpha", "Gamma", "Beta"}, 2},
    };
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        WindowUnderTest w(home);
        w.Start();
        w.ClickLine(c.selectedLine);
        // A pending edit goes along with the ROM and the panel stays as it is.
        w.Find<QCheckBox>("palTiming")->click();
        w.Click(c.button);
        QStringList order;
        for (const RomEntry& entry : w.state.catalogue.entries) order << QString::fromStdString(entry.current.title);
        QVERIFY2(order == c.order, c.name);
        QCOMPARE(w.window->SelectedEntry(), c.selectedAfter);
        QCOMPARE(w.SelectedLine(), c.selectedAfter);
        // The edit is looked for at the new position, which shows that the whole entry moved and
        // not just its title.
        QCOMPARE(w.state.catalogue.entries[c.selectedAfter].current.flags, 4u);
        QCOMPARE(EditButtons(w), (Buttons{true, true, false}));
        QVERIFY(w.Checked("palTiming"));
        QCOMPARE(w.Lines().at(c.selectedAfter), order.at(c.selectedAfter) + ".nes");
    }
}

void RomInfoTest::listViewsKeepTheSelection() {
    GuiHome home;
    home.WriteStandardRoms();
    // Turns on the numbers in the Menu view; the file names of the other view stay without them.
    home.WriteIni([&](Settings& settings) { settings.number = 1; });
    WindowUnderTest w(home);
    w.Start();
    w.ClickLine(1);
    w.Find<QAbstractButton>("menuMode")->click();
    QCOMPARE(w.Lines(), QStringList({"1. Alpha", "2. Beta", "3. Gamma"}));
    QCOMPARE(w.SelectedLine(), 1);
    w.Find<QAbstractButton>("infoMode")->click();
    QCOMPARE(w.Lines(), QStringList({"Alpha.nes", "Beta.nes", "Gamma.nes"}));
    QCOMPARE(w.SelectedLine(), 1);
    QCOMPARE(w.window->SelectedEntry(), 1);
}

// The Menu view shows each line as the header holds it, 31 bytes at most; a file that is no ROM has
// an empty line and no number, as an excluded one, and is not counted.
void RomInfoTest::menuViewShowsWhatTheMenuRomHolds() {
    GuiHome home;
    home.Write("kestrix.gba", std::string(1024, '\x2e'));
    home.WriteRom("Alpha.nes", 1);
    home.Write("Readme.nes", "no ROM at all");
    // The title has 29 bytes, and "2. " in front makes 32, one over the limit of 31, so the
    // closing exclamation mark is cut. The number counts towards the limit.
    home.WriteRom("Twenty-Nine Bytes Long Title!.nes", 2);
    home.WriteIni([&](Settings& settings) {
        settings.number = 1;
        settings.lookupname = 0;
    });
    WindowUnderTest w(home);
    w.Start();
    w.Find<QAbstractButton>("menuMode")->click();
    // The middle line is the file that is no ROM. It takes no number, so the next ROM is 2 and not
    // 3.
    QCOMPARE(w.Lines(), QStringList({"1. Alpha", "", "2. Twenty-Nine Bytes Long Title"}));
    QCOMPARE(w.Text("totalRoms"), QString("2"));
}

void RomInfoTest::selectionChangesWhileAJobRunsAreIgnored() {
    struct Case {
        const char* name;
        // Object name of the button that starts the job. The check below compares it through
        // QByteArray, because == on two char pointers would compare addresses.
        const char* job;
        int selectedAfter;
    };
    const Case cases[] = {{"scan", "refresh", 0}, {"build", "makeRom", 1}};
    for (const Case& c : cases) {
        GuiHome home;
        home.WriteStandardRoms();
        WindowUnderTest w(home);
        w.Start();
        w.ClickLine(1);
        w.TypeName("Beta Edited");
        w.prompts.setNextAnswer(Answer::Cancel);  // a refresh asks about the edit first: dropped
        int clicked = 0;
        // The click has to come from inside the signal, as ClickAndWait returns when the job is
        // already over.
        QObject::connect(w.window.get(), &QtMainWindow::jobStarted, [&] {
            ++clicked;
            w.ClickLine(2);
            QCOMPARE(w.SelectedLine(), 1);
        });
        w.ClickAndWait(c.job);
        // Shows that the handler ran, and once; had it not, the check inside it would have been
        // skipped unnoticed.
        QCOMPARE(clicked, 1);
        // A refresh first asks about the unconfirmed edit; a build takes it as it stands.
        QVERIFY2(w.prompts.Captions() ==
                     std::vector<QString>{c.job == QByteArray("makeRom") ? "Rom Built" : "Custom INI"},
                 c.name);
        QCOMPARE(w.SelectedLine(), c.selectedAfter);
        QCOMPARE(w.window->SelectedEntry(), c.selectedAfter);
        // Neither way stores the edit: the refresh drops it on Cancel, and the build uses it
        // without making a custom record.
        QCOMPARE(w.state.customDatabase.count(), 0);
    }
}

void RomInfoTest::emptyListShowsAnEmptyPanel() {
    GuiHome home;
    home.Write("kestrix.gba", std::string(1024, '\0'));
    WindowUnderTest w(home);
    w.Start();
    QVERIFY(w.Lines().isEmpty());
    // With no ROM there is no selected line, and -1 must not be used as an index into the entries.
    QCOMPARE(w.SelectedLine(), -1);
    QCOMPARE(w.Text("nameBox"), QString());
    QCOMPARE(w.Text("romSize"), QString("0KB"));
    QCOMPARE(w.Text("mapper"), QString("0"));
    QCOMPARE(w.Text("followBox"), QString("0"));
    QCOMPARE(w.Text("followLabel"), QString("Sprite Value"));
    QCOMPARE(w.Text("totalRoms"), QString("0"));
    // The widgets still take input here, but there is no entry to change, so nothing may become
    // edited or be stored.
    w.Find<QCheckBox>("ppuHack")->click();
    w.TypeName("Nothing");
    QCOMPARE(EditButtons(w), (Buttons{false, false, false}));
    QCOMPARE(w.state.customDatabase.count(), 0);
}

void RomInfoTest::aPatchedRomNamesItsPatchInTheTip() {
    GuiHome home;
    home.WriteRom("Alpha.nes", 1);
    home.WriteRom("Beta.nes", 2);
    // The length is given because the data holds zero bytes, at which a plain C string would end.
    // The 14 bytes are "PATCH", a 3-byte offset (16), a 2-byte size (1), the byte X and "EOF". The
    // patch belongs to Alpha by its base name.
    home.Write("Alpha.ips", std::string("PATCH\0\0\x10\0\x01XEOF", 14));
    WindowUnderTest w(home);
    w.Start();
    w.ClickLine(0);
    QCOMPARE(w.Find<QLabel>("fullName")->toolTip(), QString("Patched with Alpha.ips"));
    w.ClickLine(1);
    // The tip has to be cleared for a ROM without a patch, or Beta would still show Alpha's.
    QCOMPARE(w.Find<QLabel>("fullName")->toolTip(), QString());
}

// Makes the QApplication that the widgets need and runs the slots. The moc file is included after
// it because the Q_OBJECT class stands in this source file and not in a header.
QTEST_MAIN(RomInfoTest)
#include "RomInfoTest.moc"
