/*
 * Reads a menu ROM that the user picks, then shows its summary and ROM list in a modal dialog that
 * can check the image or write its ROMs to a folder. OpenMenuRomFile is the way in: it reads the
 * file once and hands the contents to the dialog, which keeps them for as long as it lives. Verify
 * and Extract both start from those kept contents, not from the texts in the list. The application
 * state is only read here, and every question or result goes through the Prompts object.
 */
#include "gui/MenuRomDialog.h"

#include <filesystem>
#include <utility>

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "app/MenuRomReport.h"
#include "common/Texts.h"
#include "gui/ControlFactory.h"
#include "gui/DialogUnits.h"
#include "gui/Prompts.h"
#include "gui/VisibleText.h"

namespace tarvelin {

namespace {

// Newlines go only between the lines, so an empty vector gives an empty string and no blank line
// trails.
QString Lines(const std::vector<std::string>& lines) {
    QStringList joined;
    for (const std::string& line : lines) joined << Q(line);
    return joined.join('\n');
}

QTreeWidget* AddRomList(const std::vector<MenuRomRow>& rows, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName("roms");
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels({"#", "Title", "Size", "Flags", "Follow", "CRC", "Mapper", "Database Name"});
    for (const MenuRomRow& row : rows) {
        // Constructing the item with the list as its parent appends it, so the rows keep their
        // order and the list deletes them.
        auto* item = new QTreeWidgetItem(list);
        // The order must match the header labels above. A new column also changes the 8 below, the
        // right-aligned indices and the 7 of the width loop.
        const QString texts[] = {QString::number(row.number), Q(PrintableText(row.title)), QString::number(row.size),
                                 QString::number(row.flags),  QString::number(row.follow), Q(row.crcText),
                                 QString::number(row.mapper), Q(row.databaseName)};
        for (int column = 0; column < 8; ++column) item->setText(column, texts[column]);
        for (const int column : {0, 2, 3, 4, 6}) item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The last column takes whatever width is left, which is why the loop below stops before it.
    list->header()->setStretchLastSection(true);
    // Each column as wide as its widest text, of every row: the view measures only the rows it has
    // laid out, none before it is shown.
    const QFontMetrics metrics(list->font());
    // With a focus margin of 2, the padding is 2 * 2 + 12 = 16. A heading gets it twice, a cell
    // once: a heading 30 wide asks for 62 and a cell 50 wide for 66, so the column becomes 66.
    const int padding = 2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 12;
    for (int column = 0; column < 7; ++column) {
        int widest = metrics.horizontalAdvance(list->headerItem()->text(column)) + 2 * padding;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            widest = qMax(widest, metrics.horizontalAdvance(list->topLevelItem(i)->text(column)) + padding);
        list->setColumnWidth(column, widest);
    }
    return list;
}

QString SummaryText(const std::string& path, const MenuRomContents& contents) {
    return QStringLiteral("%1\nEmulator image: %2 bytes (%3)\nSplash: %4\nPadding: %5 bytes\nTotal: %6")
        .arg(Q(path))
        .arg(contents.imageLength)
        .arg(Q(MenuRomStartText(contents)))
        .arg(contents.splash ? "yes" : "no")
        .arg(contents.padding)
        .arg(Q(MenuRomSizeText(contents)));
}

}  // namespace

// The arguments are moved from, so the body must read path_ and contents_. The state and the
// prompts are held by reference and have to outlive the dialog.
MenuRomDialog::MenuRomDialog(std::string path, MenuRomContents contents, const AppState& state, Prompts& prompts,
                             QWidget* parent)
    : QDialog(parent), path_(std::move(path)), contents_(std::move(contents)), state_(state), prompts_(prompts) {
    setObjectName("menuRomDialog");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Menu Rom - %1").arg(QFileInfo(Q(path_)).fileName()));
    setWindowIcon(ProgramIcon());
    setFont(DialogFont());
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SelectableTextLabel("summary", SummaryText(path_, contents_), this));
    // The stretch of 1 gives the list the extra height when the dialog grows.
    layout->addWidget(AddRomList(MenuRomRows(contents_, state_.mainDatabase), this), 1);
    // What was read up to a fault is shown; the fault says where the rest went wrong.
    const bool faulty = contents_.fault.kind != MenuRomFault::None;
    QLabel* fault = SelectableTextLabel("fault", faulty ? Q(MenuRomFaultText(contents_.fault)) : QString(), this);
    fault->setVisible(faulty);
    layout->addWidget(fault);

    auto* buttons = new QDialogButtonBox(this);
    // The action role neither accepts nor rejects, so the dialog stays open after Verify or
    // Extract.
    QPushButton* verify = buttons->addButton(QStringLiteral("Verify"), QDialogButtonBox::ActionRole);
    QPushButton* extract = buttons->addButton(QStringLiteral("Extract..."), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    verify->setObjectName("verify");
    extract->setObjectName("extract");
    close->setObjectName("close");
    extract->setEnabled(!contents_.entries.empty());
    connect(verify, &QPushButton::clicked, this, &MenuRomDialog::OnVerify);
    connect(extract, &QPushButton::clicked, this, &MenuRomDialog::OnExtract);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(720, 420);
}

void MenuRomDialog::OnVerify() {
    const VerifyReport report = VerifyMenuRomReport(contents_, state_.romPathListed ? &state_.catalogue : nullptr,
                                                    MenuLineStyle::Of(state_.settings), state_.CartSize());
    // Passed is asked first: a sound image that still does not pass is reported as not matching,
    // and an unsound one as a fault.
    const MessageId message = report.Passed() ? MessageId::MenuRomSound
                              : report.sound  ? MessageId::MenuRomNotMatching
                                              : MessageId::MenuRomFault;
    QString detail = report.sound ? Q(MenuRomSizeText(contents_)) : QString();
    // The newline is added only when the size text stands before the lines.
    if (!report.lines.empty()) detail += (detail.isEmpty() ? "" : "\n") + Lines(report.lines);
    ShowMessage(prompts_, this, message, detail);
}

void MenuRomDialog::OnExtract() {
    const QString start = QFileInfo(Q(path_)).absolutePath();
    const QString dir = prompts_.ChooseFolder(this, QStringLiteral("Extract The Roms To"), start);
    // An empty folder name means the chooser was cancelled; nothing has been written yet.
    if (dir.isEmpty()) return;
    std::vector<std::string> lines;
    bool all = true;
    // The extraction runs once, before the first pass; the loop only turns its results into text.
    for (const ExtractedRom& rom :
         ExtractMenuRom(path_, contents_, dir.toStdString(), ExtractNames(contents_, state_.catalogue))) {
        lines.push_back(ExtractedRomText(rom));
        // One ROM that was not written is enough to change the message, but the remaining results
        // are still listed.
        all = all && rom.status == ExtractStatus::Written;
    }
    ShowMessage(prompts_, this, all ? MessageId::RomsExtracted : MessageId::RomsNotExtracted, Lines(lines));
}

void OpenMenuRomFile(QWidget* parent, const AppState& state, Prompts& prompts) {
    const QString file = prompts.ChooseFile(parent, kMenuRomFilter, false);
    if (file.isEmpty()) return;
    const std::string path = file.toStdString();
    MenuRomContents contents = OpenMenuRom(path, state.settings.kestrix, false, state.catalogue, state.mainDatabase);
    const MenuRomFault kind = contents.fault.kind;
    // Only these three kinds stop here. With another fault the dialog still opens and shows it
    // below the list.
    if (kind == MenuRomFault::Unreadable || kind == MenuRomFault::TooLarge || kind == MenuRomFault::NoHeaders) {
        ShowMessage(prompts, parent, MessageId::UnableToOpenMenuRom, file + "\n" + Q(MenuRomFaultText(contents.fault)));
        return;
    }
    // The contents are moved into the dialog, so the local copy must not be read from here on.
    MenuRomDialog dialog(path, std::move(contents), state, prompts, parent);
    prompts.RunDialog(dialog);
}

}  // namespace tarvelin
