/*
 * Builds the help text, finds the read-me and shows both in a modal dialog of fixed size. The
 * constructor makes the controls from the table, fills the label with AboutText and then moves it
 * into a scroll area. ReadMePath is asked once per opening, and its answer both enables the button
 * and is what a click opens. ReadMeViewer steps in when the desktop cannot open the file.
 */
#include "gui/AboutDialog.h"

#include <filesystem>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/FirstRun.h"
#include "app/MarkCaptions.h"
#include "app/Messages.h"
#include "common/FileProbe.h"
#include "gui/ControlFactory.h"
#include "gui/DialogUnits.h"
#include "gui/Prompts.h"

namespace tarvelin {

namespace {

// The template, in its order; the text is AboutText().
constexpr ControlRow kAboutControls[] = {
    {"ok", ControlKind::kButton, "OK", "OK", 282, 204, 48, 12},
    {"aboutText", ControlKind::kLabel, nullptr, nullptr, 6, 6, 324, 198},
    {"viewReadMe", ControlKind::kButton, "View Read Me", "More detailed help and info", 6, 204, 66, 12},
    // Beside "View Read Me": Tarvelin's licence and those of the libraries it is built with.
    {"licences", ControlKind::kButton, "Licences", "Licences of Tarvelin and its libraries", 78, 204, 66, 12},
};

}  // namespace

// Lines are gathered first and joined at the end, so a new one needs no line end of its own. Marks
// that are not shown, or that have no helpText, give no line.
std::string AboutText(const FilePlaces& places) {
    std::vector<std::string> lines = {"Basic Usage"};
    for (const std::string& line : UsageLines(places)) lines.push_back(line);
    for (const char* line :
         {"", "Optional",
          "Change rom name or variables: Select the rom in the Rom List and edit the fields in the "
          "Rom Info",
          "Change filenames and paths: Press options and click [..] to browse",
          "Change options for the menu: Press options and select the appropriate checkboxes", "", "Rom List Codes"})
        lines.push_back(line);
    // Every mark that an Info line shows.
    for (const ListMark& mark : kListMarks)
        if (mark.place != MarkPlace::NotShown && CaptionOf(mark).helpText)
            lines.push_back("[" + std::string(mark.InfoWord()) + "] = " + CaptionOf(mark).helpText);
    lines.push_back("");
    lines.push_back("For more details see readme.txt");
    std::string text = IdleTitle() + "\r\n\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    // Takes off the CR LF behind the last line. The title is always followed by line ends, so
    // there are at least two characters to remove.
    text.resize(text.size() - 2);
    return text;
}

std::string ReadMePath(const std::string& programDir, const std::string& executableDir) {
    namespace fs = std::filesystem;
    // Joined without a separator, so programDir has to end with one.
    const std::string beside = programDir + "readme.txt";
    if (CanOpenForReading(beside) || executableDir.empty()) return beside;
    // executableDir needs its trailing separator too, as the first parent_path() removes only
    // that: "/usr/bin/" becomes "/usr/bin", then "/usr", giving
    // "/usr/share/doc/tarvelin/readme.txt". Without it the result would lie one level too high.
    const fs::path installed =
        fs::path(executableDir).parent_path().parent_path() / "share" / "doc" / "tarvelin" / "readme.txt";
    return CanOpenForReading(installed.string()) ? installed.string() : beside;
}

AboutDialog::AboutDialog(const FilePlaces& places, const std::string& executableDir, Prompts& prompts, QWidget* parent)
    : QDialog(parent) {
    // CustomizeWindowHint turns off the default title bar buttons, so only the title is asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("About Tarvelw"));
    setWindowIcon(ProgramIcon());
    setFont(DialogFont());
    setModal(true);
    // The units are taken from the dialog's font, so setFont has to come before this.
    DialogUnits units(font());
    ControlFactory(this, units, ControlFactory::ButtonDefault::kNever).MakeAll(kAboutControls);

    auto* ok = FindControl<QPushButton>(this, "ok");
    auto* text = FindControl<QLabel>(this, "aboutText");
    // AboutText ends its lines with CR LF, while the label needs the line feed alone.
    text->setText(QString::fromStdString(AboutText(places)).remove(QLatin1Char('\r')));
    text->setWordWrap(true);
    auto* viewReadMe = FindControl<QPushButton>(this, "viewReadMe");

    // Looked for at every opening, so a read-me removed meanwhile disables the button.
    const std::string readMe = ReadMePath(places.programDir, executableDir);
    viewReadMe->setEnabled(CanOpenForReading(readMe));

    units.FitTexts();
    // In the template's units: the OK button ends at 282 + 48 = 330 across and 204 + 12 = 216
    // down, which leaves a margin of 5 on both sides.
    setFixedSize(units.Rect(0, 0, 335, 221).size());
    // The dialog keeps the template's size: a text longer than its box (long paths, every mark)
    // scrolls in it.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("aboutScroll");
    // Read before setWidget, which makes the label a child of the scroll area and hands its
    // geometry over to it.
    scroll->setGeometry(text->geometry());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The label follows the width of the viewport, so its text wraps there and grows downwards;
    // with the horizontal bar off, a wider label would be cut.
    scroll->setWidgetResizable(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setWidget(text);
    scroll->viewport()->setBackgroundRole(QPalette::Window);
    scroll->show();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // readMe is captured by value because it is a local of the constructor. prompts is captured by
    // reference and must outlive the dialog.
    connect(viewReadMe, &QPushButton::clicked, this, [this, &prompts, readMe] {
        // Without a desktop handler (no xdg-open) the dialog shows the file itself.
        if (prompts.OpenWithDesktop(QString::fromStdString(readMe))) return;
        // The viewer lives on the stack, so RunDialog must not return before the viewer is done
        // with.
        ReadMeViewer viewer(QString::fromStdString(readMe), this);
        prompts.RunDialog(viewer);
    });
    connect(FindControl<QPushButton>(this, "licences"), &QPushButton::clicked, this, [this, &prompts] {
        prompts.Message(this, QString::fromStdString(LicenceText()), QString::fromLatin1(kCaptionLicences),
                        MessageStyle::OkInformation, QString::fromStdString(ThirdPartyLicencesText()));
    });
}

ReadMeViewer::ReadMeViewer(const QString& path, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QFileInfo(path).fileName());
    setWindowIcon(ProgramIcon());
    setModal(true);
    auto* text = new QPlainTextEdit(this);
    text->setObjectName("readMeText");
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFile file(path);
    // If the file cannot be opened, the viewer still appears, with no text. The bytes are read as
    // UTF-8, and carriage returns are taken out as in the about text.
    if (file.open(QIODevice::ReadOnly)) text->setPlainText(QString::fromUtf8(file.readAll()).remove(QLatin1Char('\r')));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName("close");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(640, 480);
}

// QDialog would close on Escape. Accepting the event here keeps the dialog open and stops the key
// from going on to the parent; other keys keep their usual effect. ReadMeViewer has no such
// override.
void AboutDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tarvelin
