#include "gui/MainWindowLayout.h"

#include <QMimeData>

#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStringListModel>

#include "gui/ControlFactory.h"
#include "gui/DialogUnits.h"

namespace tarvelin {

namespace {

constexpr int kNameBoxLimit = 32;

using enum ControlKind;
constexpr Qt::Alignment kRight = Qt::AlignRight;

// The template, in its order.
constexpr ControlSpec kMainWindowControls[] = {
    {nullptr, kGroup, "Rom List", nullptr, 6, 6, 234, 216},
    {"romList", kList, nullptr, nullptr, 12, 18, 222, 182},
    {"refresh", kButton, "Refresh", "Refresh rom list", 72, 228, 60, 12},
    {"makeRom", kButton, "Make Rom", "Build Kestrix menu rom", 6, 228, 60, 12},
    {"exit", kButton, "Exit", "Exit program", 336, 228, 60, 12},
    {"help", kButton, "Help", "Help and about", 270, 228, 60, 12},
    {nullptr, kGroup, "Rom Info", nullptr, 246, 6, 149, 169},
    {"ppuHack", kCheckBox, "Enable PPU Hack (1)", "Enable PPP speed hack", 254, 69, 90, 12},
    {"cpuHack", kCheckBox, "Disable CPU Hack (2)", "Disable CPU hack", 254, 81, 90, 12},
    {"followMemory", kCheckBox, "Follow Memory (32)",
     "Enable for memory following, disable for sprite number following", 254, 105, 78, 12},
    {"palTiming", kCheckBox, "Enable PAL Timing (4)", "Enable PAL timing, good for (E) games", 254, 93, 90, 12},
    {nullptr, kGroup, "Output File Info", nullptr, 246, 180, 150, 42},
    {"totalSize", kBoxedLabel, "0.00", nullptr, 299, 203, 54, 12, kRight},
    {"followBox", kLineEdit, nullptr, nullptr, 356, 117, 36, 12},
    {"followLabel", kLabel, "Sprite Value", nullptr, 301, 117, 48, 12, kRight},
    {nullptr, kLabel, "Total Roms", nullptr, 252, 192, 48, 12},
    {nullptr, kLabel, "Total Size", nullptr, 252, 204, 48, 12},
    {"options", kButton, "Options", "Change options and paths", 204, 228, 60, 12},
    {"infoMode", kRadioButton, "Info", "Show files and detailed info", 12, 204, 30, 12},
    {"menuMode", kRadioButton, "Menu", "Show menu as it would look on GBA", 42, 204, 36, 12},
    {"nameBox", kLineEdit, nullptr, nullptr, 252, 30, 138, 12},
    {nullptr, kLabel, "Name:", nullptr, 252, 18, 48, 12},
    {"sizeUnit", kLabel, " mbit", nullptr, 354, 204, 30, 12},
    {"excludeRom", kCheckBox, "Exclude Rom", "Exclude from from menu", 254, 57, 84, 12},
    {"progress", kProgress, nullptr, nullptr, 138, 204, 96, 12},
    {"reset", kButton, "Reset", "Clear all customization", 348, 156, 42, 12},
    {"ok", kButton, "OK", "Confirm changes", 252, 156, 42, 12},
    {"cancel", kButton, "Cancel", "Cancel changes", 300, 156, 42, 12},
    {nullptr, kLabel, "Mapper:", nullptr, 343, 69, 30, 12},
    {"mapper", kLabel, nullptr, nullptr, 372, 69, 18, 12, kRight},
    {nullptr, kLabel, "Size:", nullptr, 344, 57, 24, 12},
    {"romSize", kLabel, nullptr, nullptr, 360, 57, 30, 12, kRight},
    {nullptr, kLabel, "Country:", nullptr, 330, 18, 30, 12},
    {"country", kLabel, nullptr, nullptr, 360, 18, 30, 12, kRight},
    {"status", kLabel, nullptr, nullptr, 343, 81, 48, 12},
    {"up", kButton, nullptr, "Move rom up", 90, 204, 18, 12},
    {"down", kButton, nullptr, "Move rom down", 114, 204, 18, 12},
    {"browseRomPath", kButton, "..", "Change rom directory", 138, 228, 12, 12},
    {"fullName", kLabel, nullptr, nullptr, 252, 42, 138, 15},
    {"totalRoms", kBoxedLabel, "0", nullptr, 300, 192, 54, 12, kRight},
    {"romPathField", kLineEdit, nullptr, nullptr, 156, 228, 12, 12},
    {"comment", kLabel, nullptr, nullptr, 250, 131, 138, 21},
    // Beside the list's title: the filter (Ctrl+F) and its marks, then how many lines it shows and
    // the files that the last scan did not take.
    {"filter", kLineEdit, nullptr, "Show only the ROMs whose file name, title or full name holds this text (Ctrl+F)",
     46, 3, 76, 11},
    {"marks", kButton, "Marks", "Show only the ROMs with one of the marks chosen", 124, 3, 26, 11},
    {"notTaken", kLabel, nullptr, nullptr, 152, 5, 84, 9, kRight},
};

// The two move buttons show arrows; their letters are for screen readers.
void MakeMoveButton(QWidget* window, const char* name, const char* icon, const char* letter, int iconSide) {
    auto* button = FindControl<QPushButton>(window, name);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setAccessibleName(QString::fromLatin1(letter));
    button->setEnabled(false);
    button->setIconSize(QSize(iconSide, iconSide));
}

}  // namespace

QStringList RomListModel::mimeTypes() const { return {QString::fromLatin1(kListRowsMimeType)}; }

RomListModel::RomListModel(QObject* parent) : QStringListModel(parent) {
    connect(this, &QAbstractItemModel::modelReset, this, [this] { ++generation_; });
}

QMimeData* RomListModel::mimeData(const QModelIndexList& indexes) const {
    QStringList rows;
    for (const QModelIndex& index : indexes) rows.append(QString::number(index.row()));
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kListRowsMimeType),
                  QString::number(generation_).toLatin1() + ':' + rows.join(QLatin1Char(',')).toLatin1());
    return mime;
}

std::vector<int> RomListModel::RowsOf(const QMimeData* mime) const {
    std::vector<int> rows;
    if (!mime || !mime->hasFormat(QString::fromLatin1(kListRowsMimeType))) return rows;
    const QByteArray data = mime->data(QString::fromLatin1(kListRowsMimeType));
    const qsizetype colon = data.indexOf(':');
    // Lines dragged before the list was filled again are other ROMs' lines now.
    if (colon < 0 || data.left(colon) != QByteArray::number(generation_)) return rows;
    for (const QByteArray& row : data.mid(colon + 1).split(',')) {
        bool number = false;
        const int value = row.toInt(&number);
        if (number) rows.push_back(value);
    }
    return rows;
}

void LayOutMainWindow(QWidget* window, DialogUnits& units) {
    ControlFactory(window, units).MakeAll(kMainWindowControls);

    auto* romList = FindControl<QListView>(window, "romList");
    romList->setModel(new RomListModel(romList));
    romList->setUniformItemSizes(true);
    // Shift and Ctrl select several ROMs; a drag of the selected lines moves them.
    romList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    romList->setDragEnabled(true);
    romList->setDragDropMode(QAbstractItemView::DragDrop);
    romList->setDefaultDropAction(Qt::MoveAction);
    romList->setDropIndicatorShown(true);
    romList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    romList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    romList->setTextElideMode(Qt::ElideNone);

    auto* followBox = FindControl<QLineEdit>(window, "followBox");
    followBox->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), followBox));

    auto* progress = FindControl<QProgressBar>(window, "progress");
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setTextVisible(false);

    for (const char* name : {"reset", "ok", "cancel"}) FindControl<QWidget>(window, name)->setEnabled(false);
    const int iconSide = qMax(8, units.Y(12) - 6);
    MakeMoveButton(window, "up", ":/tarvelin/up.png", "U", iconSide);
    MakeMoveButton(window, "down", ":/tarvelin/down.png", "D", iconSide);

    // The two database lines wrap in a smaller font.
    for (const char* name : {"fullName", "comment"}) {
        auto* label = FindControl<QLabel>(window, name);
        label->setFont(InfoFont());
        label->setWordWrap(true);
    }

    auto* romPathField = FindControl<QLineEdit>(window, "romPathField");
    romPathField->setReadOnly(true);
    romPathField->hide();

    units.AlsoFit(FindControl<QLabel>(window, "followLabel"), QStringLiteral("Memory Value"));
    units.FitTexts();

    // Enter means Make Rom whatever button was clicked last: no other button takes it over.
    for (QPushButton* button : window->findChildren<QPushButton*>()) button->setAutoDefault(false);
    FindControl<QPushButton>(window, "makeRom")->setDefault(true);
    FindControl<QRadioButton>(window, "infoMode")->setChecked(true);
    FindControl<QLineEdit>(window, "nameBox")->setMaxLength(kNameBoxLimit);
    // A drop anywhere on the window is the window's: a path dropped on a box would become its text.
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) edit->setAcceptDrops(false);
}

StretchedLayout::StretchedLayout(QWidget* window) {
    auto* list = FindControl<QWidget>(window, "romList");
    const QRect listRect = list->geometry();
    QRect listGroup = listRect;
    for (QGroupBox* group : window->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
        if (group->geometry().contains(listRect)) listGroup = group->geometry();
    for (QObject* child : window->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow()) continue;
        const QRect base = widget->geometry();
        const bool grows = widget == list || base == listGroup;
        // Right of the list: the panel and the totals, which keep their height; the count of files
        // not taken, right-aligned over the list, follows its right edge too.
        const bool right = !grows && (base.left() >= listRect.right() || widget->objectName() == "notTaken");
        // Below the list within its group (the views, the arrows, the bar), and the buttons below the
        // group.
        const bool down = !grows && ((base.top() >= listRect.bottom() && base.left() < listRect.right()) ||
                                     base.top() >= listGroup.bottom());
        placed_.push_back({widget, base, grows, right, down});
    }
}

void StretchedLayout::Apply(QSize extra) const {
    for (const Placed& p : placed_) {
        QRect rect = p.base;
        if (p.grows) rect.setSize(rect.size() + extra);
        if (p.right) rect.translate(extra.width(), 0);
        if (p.down) rect.translate(0, extra.height());
        p.widget->setGeometry(rect);
    }
}

}  // namespace tarvelin
