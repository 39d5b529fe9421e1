#include "gui/MainWindowLayout.h"

#include <cmath>

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValidator>

#include "app/FlagCaptions.h"
#include "app/RomEdits.h"
#include "gui/DialogUnits.h"
#include "gui/SetupGuide.h"
#include "gui/VisibleText.h"

namespace tarvelin {

namespace {

constexpr int kNameBoxLimit = 32;

// The follow value box takes what the command line takes: digits, up to the largest value. A
// longer number is refused as it is typed or pasted, never cut down to that value.
class FollowValueValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        if (input.isEmpty()) return Intermediate;
        return FollowValueOfText(input.toStdString()) ? Acceptable : Invalid;
    }
};

// Makes the controls, each a named child of the window with its tip, of the template's size in
// dialog units: as wide as the template makes it or as its text needs, and exactly as high.
class Maker {
public:
    Maker(QWidget* window, const DialogUnits& units) : window_(window), units_(units) {}

    int X(int units) const { return units_.X(units); }
    int Y(int units) const { return units_.Y(units); }

    template <class W>
    W* Sized(W* widget, const char* name, const char* tip, int w, int h) const {
        if (name) widget->setObjectName(QString::fromLatin1(name));
        if (tip) widget->setToolTip(QString::fromUtf8(tip));
        widget->setMinimumWidth(X(w));
        widget->setFixedHeight(Y(h));
        widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return widget;
    }
    // The text's "&" marks the letter that Alt clicks the button with; the text shown is the same.
    QPushButton* Button(const char* name, const char* text, const char* tip, int w, int h = 12) const {
        auto* button = Sized(new QPushButton(QString::fromUtf8(text ? text : ""), window_), name, tip, w, h);
        // Enter means Make Rom whatever button was clicked last: no other button takes it over.
        button->setAutoDefault(false);
        // The template's width, or the text's where it needs more; not the style's wider least width
        // of a push button.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int textWidth = button->fontMetrics().horizontalAdvance(WithoutMnemonic(button->text()));
        button->setFixedWidth(qMax(X(w), text ? textWidth + 2 * margin + 2 : 0));
        return button;
    }
    QCheckBox* CheckBox(const char* name, const char* text, const char* tip, int w) const {
        return Sized(new QCheckBox(QString::fromUtf8(text), window_), name, tip, w, 12);
    }
    QRadioButton* Radio(const char* name, const char* text, const char* tip, int w) const {
        return Sized(new QRadioButton(QString::fromUtf8(text), window_), name, tip, w, 12);
    }
    // A plain-text label at the top of its box. One whose text follows the selected ROM takes the
    // room of its place, whatever the text, so that the panel keeps its width.
    QLabel* Label(const char* name, const char* text, int w, int h = 12, Qt::Alignment align = Qt::AlignLeft,
                  bool follows = false) const {
        auto* label = Sized(new QLabel(QString::fromUtf8(text ? text : ""), window_), name, nullptr, w, h);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(align | Qt::AlignTop);
        // Its least width is the template's, and it grows with a longer text.
        if (follows) label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        return label;
    }
    QLabel* BoxedLabel(const char* name, const char* text, int w) const {
        QLabel* label = Label(name, text, w, 12, Qt::AlignRight, true);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setMargin(1);
        return label;
    }
    QLineEdit* Edit(const char* name, const char* tip, int w, int h = 12) const {
        auto* edit = Sized(new QLineEdit(window_), name, tip, w, h);
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A drop anywhere on the window is the window's: a path dropped on a box would become its text.
        edit->setAcceptDrops(false);
        return edit;
    }
    QGroupBox* Group(const char* name, const char* title) const {
        auto* group = new QGroupBox(QString::fromUtf8(title), window_);
        group->setObjectName(QString::fromLatin1(name));
        return group;
    }
    // A group's contents, set in from its edges as the template sets them; the group's frame and
    // title already take part of that.
    template <class L>
    L* Inside(QGroupBox* group, int left, int top, int right, int bottom) const {
        auto* inside = new L(group);
        const QMargins frame = group->contentsMargins();
        inside->setContentsMargins(qMax(0, X(left) - frame.left()), qMax(0, Y(top) - frame.top()),
                                   qMax(0, X(right) - frame.right()), qMax(0, Y(bottom) - frame.bottom()));
        inside->setSpacing(0);
        return inside;
    }

private:
    QWidget* window_;
    const DialogUnits& units_;
};

QHBoxLayout* Row(std::initializer_list<QWidget*> widgets, int spacing) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (QWidget* widget : widgets) {
        if (widget) {
            row->addWidget(widget);
        } else {
            row->addStretch(1);
        }
    }
    return row;
}

// The arrows drawn faint when their button is off, so that an arrow that cannot move a ROM looks it.
QIcon MoveIcon(const char* file) {
    const QPixmap normal(QString::fromLatin1(file));
    QImage faint = normal.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&faint);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(faint.rect(), QColor(0, 0, 0, 80));
    }
    QIcon icon(normal);
    icon.addPixmap(QPixmap::fromImage(faint), QIcon::Disabled);
    return icon;
}

// The two move buttons show arrows; their letters are for screen readers.
QPushButton* MoveButton(const Maker& make, const char* name, const char* file, const char* letter, const char* tip) {
    QPushButton* button = make.Button(name, nullptr, tip, 18);
    button->setIcon(MoveIcon(file));
    button->setAccessibleName(QString::fromLatin1(letter));
    button->setEnabled(false);
    const int side = qMax(8, make.Y(12) - 6);
    button->setIconSize(QSize(side, side));
    return button;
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

namespace {

// The "Rom List" group, and the filter row over its top edge right of its title.
// The list and, in its place for the table view, the table.
void MakeRomViews(const Maker& make, QWidget* window, MainWindowControls& c) {
    c.romList = new QListView(window);
    c.romList->setObjectName(QStringLiteral("romList"));
    c.romLines = new RomListModel(c.romList);
    c.romList->setModel(c.romLines);
    c.romList->setUniformItemSizes(true);
    // Shift and Ctrl select several ROMs; a drag of the selected lines moves them.
    c.romList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    c.romList->setDragEnabled(true);
    c.romList->setDragDropMode(QAbstractItemView::DragDrop);
    c.romList->setDefaultDropAction(Qt::MoveAction);
    c.romList->setDropIndicatorShown(true);
    c.romList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.romList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    c.romList->setTextElideMode(Qt::ElideNone);
    // Small, so that the template's size is the smallest: the list takes what the rest leaves.
    c.romList->setMinimumSize(make.X(60), make.Y(60));

    c.romTable = new QTableView(window);
    c.romTable->setObjectName(QStringLiteral("romTable"));
    c.romTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.romTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    c.romTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.romTable->setWordWrap(false);
    c.romTable->setShowGrid(false);
    c.romTable->verticalHeader()->hide();
    c.romTable->verticalHeader()->setDefaultSectionSize(c.romTable->fontMetrics().height() + 4);
    c.romTable->horizontalHeader()->setSectionsMovable(true);
    c.romTable->setMinimumSize(make.X(60), make.Y(60));
    c.romTable->hide();
}

// Beside the list's title: the filter (Ctrl+F) and its marks, then how many lines it shows and the
// files that the last scan did not take.
QHBoxLayout* MakeFilterRow(const Maker& make, MainWindowControls& c) {
    c.filter =
        make.Edit("filter", "Show only the ROMs whose file name, title or full name holds this text (Ctrl+F)", 76, 11);
    c.filter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    c.marks = make.Button("marks", "Marks", "Show only the ROMs with one of the marks chosen", 26, 11);
    c.notTaken = make.Label("notTaken", nullptr, 40, 9, Qt::AlignRight);
    // As wide as its text, however long: the smallest window grows rather than cut it.
    c.notTaken->setMinimumWidth(0);
    c.notTaken->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    c.notTaken->setTextFormat(Qt::RichText);  // its count of files not taken is a link
    QHBoxLayout* filterRow = Row({c.filter, c.marks, c.notTaken}, make.X(2));
    filterRow->setAlignment(c.notTaken, Qt::AlignRight | Qt::AlignVCenter);
    filterRow->setContentsMargins(make.X(40), 0, make.X(4), 0);
    return filterRow;
}

QLayout* MakeListGroup(const Maker& make, MainWindowControls& c) {
    c.listGroup = make.Group("listGroup", "Rom List");
    MakeRomViews(make, c.listGroup->parentWidget(), c);
    c.infoMode = make.Radio("infoMode", "&Info", "Show files and detailed info", 30);
    c.menuMode = make.Radio("menuMode", "Men&u", "Show menu as it would look on GBA", 36);
    c.tableMode = make.Radio("tableMode", "Ta&ble", "Show the roms in a table, sorted by a click on a column", 32);
    c.up = MoveButton(make, "up", ":/tarvelin/up.png", "U", "Move rom up");
    c.down = MoveButton(make, "down", ":/tarvelin/down.png", "D", "Move rom down");
    c.progress = make.Sized(new QProgressBar(c.listGroup->parentWidget()), "progress", nullptr, 40, 12);
    c.progress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    c.progress->setRange(0, 100);
    c.progress->setValue(0);
    c.progress->setTextVisible(false);

    // Its link is the Refresh command; hidden until the folder changes.
    c.folderChanged = make.Label("folderChanged", nullptr, 60, 9);
    c.folderChanged->setTextFormat(Qt::RichText);
    c.folderChanged->setText(QStringLiteral("The ROM folder has changed: <a href=\"refresh\">Refresh (F5)</a>"));
    c.folderChanged->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    c.folderChanged->hide();

    c.guide = new SetupGuide(c.listGroup->parentWidget());

    auto* inside = make.Inside<QVBoxLayout>(c.listGroup, 6, 12, 6, 6);
    inside->addWidget(c.folderChanged);
    inside->addWidget(c.guide);
    inside->addWidget(c.romList, 1);
    inside->addWidget(c.romTable, 1);
    inside->addSpacing(make.Y(4));
    QHBoxLayout* views = Row({c.infoMode, c.menuMode, c.tableMode}, 0);
    views->addSpacing(make.X(12));
    views->addWidget(c.up);
    views->addSpacing(make.X(6));
    views->addWidget(c.down);
    views->addSpacing(make.X(6));
    views->addWidget(c.progress, 1);
    inside->addLayout(views);
    QHBoxLayout* filterRow = MakeFilterRow(make, c);

    // The group stands 3 units below the filter row's top, as in the template.
    auto* area = new QGridLayout;
    area->setContentsMargins(0, 0, 0, 0);
    auto* groupPlace = new QVBoxLayout;
    groupPlace->setContentsMargins(0, make.Y(3), 0, 0);
    groupPlace->addWidget(c.listGroup);
    area->addLayout(groupPlace, 0, 0);
    area->addLayout(filterRow, 0, 0, Qt::AlignTop);
    c.filter->raise();
    c.marks->raise();
    c.notTaken->raise();
    return area;
}

// The five boxes down the left, with size, mapper and status right of the first three.
QGridLayout* BoxesBesideValues(const Maker& make, RomInfoControls& p) {
    QLabel* sizeLabel = make.Label(nullptr, "Size:", 24);
    p.romSize = make.Label("romSize", nullptr, 30, 12, Qt::AlignRight, true);
    QLabel* mapperLabel = make.Label(nullptr, "Mapper:", 30);
    p.mapper = make.Label("mapper", nullptr, 18, 12, Qt::AlignRight, true);
    p.status = make.Label("status", nullptr, 48, 12, Qt::AlignLeft, true);
    p.status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* boxes = new QGridLayout;
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(0);
    boxes->setColumnStretch(0, 1);
    boxes->setColumnMinimumWidth(1, make.X(47));
    const std::pair<QWidget*, QLayout*> rows[] = {
        {p.excludeRom, Row({sizeLabel, nullptr, p.romSize}, 0)},
        {p.ppuHack, Row({mapperLabel, nullptr, p.mapper}, 0)},
        {p.cpuHack, Row({p.status}, 0)},
        {p.palTiming, nullptr},
        {p.followMemory, nullptr},
    };
    for (int row = 0; row < 5; ++row) {
        boxes->addWidget(rows[row].first, row, 0, Qt::AlignLeft);
        if (rows[row].second) boxes->addLayout(rows[row].second, row, 1);
    }
    return boxes;
}

// The "Rom Info" group: rows of 12 units, the comment taking what a taller window adds.
QGroupBox* MakeRomInfo(const Maker& make, RomInfoControls& p) {
    p.group = make.Group("romInfoGroup", "Rom Info");
    QLabel* nameLabel = make.Label(nullptr, "&Name:", 48);
    QLabel* countryLabel = make.Label(nullptr, "Country:", 30);
    p.country = make.Label("country", nullptr, 30, 12, Qt::AlignRight, true);
    p.nameBox = make.Edit("nameBox", nullptr, 138);
    p.nameBox->setMaxLength(kNameBoxLimit);
    nameLabel->setBuddy(p.nameBox);
    p.fullName = make.Label("fullName", nullptr, 138, 15);
    p.fullName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    p.excludeRom = make.CheckBox("excludeRom", "E&xclude Rom", "Exclude from from menu", 84);
    const auto flagBox = [&](const char* name, uint32_t bit, int width) {
        return make.CheckBox(name, FlagLabel(EmulatorFlagOf(bit)).c_str(), CaptionOf(EmulatorFlagOf(bit)).tooltip,
                             width);
    };
    p.ppuHack = flagBox("ppuHack", kFlagPpuHack, 90);
    p.cpuHack = flagBox("cpuHack", kFlagNoCpuHack, 90);
    p.palTiming = flagBox("palTiming", kFlagPalTiming, 90);
    p.followMemory = flagBox("followMemory", kFlagFollowMemory, 78);
    // Wide enough for the longer of its two texts.
    p.followLabel = make.Label("followLabel", "Sprite &Value", 48, 12, Qt::AlignRight);
    p.followLabel->setMinimumWidth(
        qMax(make.X(48), p.followLabel->fontMetrics().horizontalAdvance("Memory Value") + 2));
    p.followBox = make.Edit("followBox", nullptr, 36);
    p.followBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    p.followBox->setValidator(new FollowValueValidator(p.followBox));
    // A key that would make the value larger than it may be does nothing; the tip says why.
    QObject::connect(p.followBox, &QLineEdit::inputRejected, p.followBox, [box = p.followBox] {
        QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())),
                           QStringLiteral("The value is ") + QString::fromUtf8(kFollowValueRule), box);
    });
    p.followLabel->setBuddy(p.followBox);
    p.comment = make.Label("comment", nullptr, 138, 21);
    p.comment->setMinimumHeight(make.Y(12));
    p.comment->setMaximumHeight(QWIDGETSIZE_MAX);
    p.comment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    // The two database lines wrap in a smaller font.
    for (QLabel* label : {p.fullName, p.comment}) {
        label->setFont(InfoFont());
        label->setWordWrap(true);
    }
    p.ok = make.Button("ok", "O&K", "Confirm changes", 42);
    p.cancel = make.Button("cancel", "C&ancel", "Cancel changes", 42);
    p.reset = make.Button("reset", "Re&set", "Clear all customization", 42);
    for (QPushButton* button : {p.ok, p.cancel, p.reset}) button->setEnabled(false);

    QGridLayout* boxes = BoxesBesideValues(make, p);
    auto* inside = make.Inside<QVBoxLayout>(p.group, 6, 12, 5, 7);
    inside->addLayout(Row({nameLabel, nullptr, countryLabel, p.country}, 0));
    inside->addWidget(p.nameBox);
    inside->addWidget(p.fullName);
    inside->addLayout(boxes);
    inside->addLayout(Row({nullptr, p.followLabel, p.followBox}, make.X(7)));
    inside->addSpacing(make.Y(2));
    inside->addWidget(p.comment, 1);
    inside->addSpacing(make.Y(4));
    inside->addLayout(Row({p.ok, p.cancel, p.reset, nullptr}, make.X(6)));
    return p.group;
}

QGroupBox* MakeOutputGroup(const Maker& make, MainWindowControls& c) {
    c.outputGroup = make.Group("outputGroup", "Output File Info");
    c.totalRoms = make.BoxedLabel("totalRoms", "0", 54);
    c.totalSize = make.BoxedLabel("totalSize", "0.00", 54);
    c.sizeUnit = make.Label("sizeUnit", " mbit", 30);
    auto* grid = make.Inside<QGridLayout>(c.outputGroup, 6, 12, 12, 6);
    grid->addWidget(make.Label(nullptr, "Total Roms", 48), 0, 0);
    grid->addWidget(c.totalRoms, 0, 1);
    grid->addWidget(make.Label(nullptr, "Total Size", 48), 1, 0);
    grid->addWidget(c.totalSize, 1, 1);
    grid->addWidget(c.sizeUnit, 1, 2);
    grid->setColumnStretch(3, 1);
    return c.outputGroup;
}

QLayout* MakeBottomRow(const Maker& make, MainWindowControls& c) {
    c.makeRom = make.Button("makeRom", "&Make Rom", "Build Kestrix menu rom", 60);
    c.makeRom->setDefault(true);
    c.refresh = make.Button("refresh", "&Refresh", "Refresh rom list", 60);
    c.browseRomPath = make.Button("browseRomPath", "..", "Change rom directory", 12);
    c.options = make.Button("options", "&Options", "Change options and paths", 60);
    c.help = make.Button("help", "&Help", "Help and about", 60);
    c.exit = make.Button("exit", "Exi&t", "Exit program", 60);
    c.romPathField = make.Edit("romPathField", nullptr, 12);
    c.romPathField->setReadOnly(true);
    c.romPathField->hide();
    // The two groups keep their places at the two ends, as wide apart as the window makes them.
    return Row({c.makeRom, c.refresh, c.browseRomPath, nullptr, c.options, c.help, c.exit}, make.X(6));
}

// Filter, list, the panel, then the bottom row.
void SetFocusOrder(const MainWindowControls& c) {
    const RomInfoControls& p = c.panel;
    QWidget* const order[] = {
        c.filter,  c.marks,      c.romList, c.romTable,      c.infoMode,  c.menuMode,     c.tableMode, c.up, c.down,
        p.nameBox, p.excludeRom, p.ppuHack, p.cpuHack,       p.palTiming, p.followMemory, p.followBox, p.ok, p.cancel,
        p.reset,   c.makeRom,    c.refresh, c.browseRomPath, c.options,   c.help,         c.exit};
    for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace

std::vector<QWidget*> MainWindowControls::BusySet() const {
    return {infoMode,
            menuMode,
            tableMode,
            makeRom,
            help,
            panel.ppuHack,
            panel.cpuHack,
            panel.followMemory,
            panel.palTiming,
            panel.followBox,
            options,
            panel.nameBox,
            refresh,
            panel.excludeRom,
            up,
            down,
            panel.ok,
            panel.cancel,
            panel.reset,
            browseRomPath};
}

QSize MainWindowFirstSize(const DialogUnits& units, const QWidget* menuBar) {
    return units.Rect(0, 0, 400, 242).size() + QSize(0, menuBar ? menuBar->sizeHint().height() : 0);
}

namespace {

double RelativeLuminance(const QColor& colour) {
    auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor WarningColour(const QPalette& palette) {
    const QColor ground = palette.color(QPalette::Window);
    // From dark to light: the first that reads well (4.5 to 1, the guideline for text), else the one
    // that reads best.
    const QColor reds[] = {QColor(0xc0, 0x00, 0x00), QColor(0x90, 0x00, 0x00), QColor(0xff, 0x60, 0x60),
                           QColor(0xff, 0x90, 0x90), QColor(0xff, 0xc0, 0xc0)};
    QColor best = reds[0];
    for (const QColor& red : reds) {
        if (ContrastRatio(red, ground) >= 4.5) return red;
        if (ContrastRatio(red, ground) > ContrastRatio(best, ground)) best = red;
    }
    return best;
}

QRect FitToScreen(const QRect& kept, const QRect& available, const QSize& minimum) {
    const QSize size = kept.size().boundedTo(available.size()).expandedTo(minimum);
    // Right and bottom first, so that a window larger than the screen shows its top left corner.
    const int x = qMax(available.left(), qMin(kept.x(), available.right() + 1 - size.width()));
    const int y = qMax(available.top(), qMin(kept.y(), available.bottom() + 1 - size.height()));
    return {QPoint(x, y), size};
}

QRect FitFrameToScreen(const QRect& frame, const QMargins& margins, const QRect& available, const QSize& minimum) {
    const QSize around(margins.left() + margins.right(), margins.top() + margins.bottom());
    return FitToScreen(frame, available, minimum + around);
}

bool TakesWholeScreen(const QSize& kept, const QRect& available) {
    return kept.width() >= available.width() && kept.height() >= available.height();
}

MainWindowControls LayOutMainWindow(QWidget* window, const DialogUnits& units) {
    const Maker make(window, units);
    MainWindowControls c{};
    QLayout* listArea = MakeListGroup(make, c);
    QGroupBox* romInfo = MakeRomInfo(make, c.panel);
    QGroupBox* output = MakeOutputGroup(make, c);
    QLayout* bottom = MakeBottomRow(make, c);
    c.infoMode->setChecked(true);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, make.Y(3), 0, 0);
    right->setSpacing(make.Y(5));
    right->addWidget(romInfo, 1);
    right->addWidget(output);
    // The column keeps the template's width, or what its texts need; the list takes the rest.
    for (QGroupBox* group : {romInfo, output}) {
        group->setMinimumWidth(make.X(150));
        group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }

    auto* grid = new QGridLayout(window);
    grid->setContentsMargins(make.X(6), make.Y(3), make.X(4), make.Y(2));
    grid->setHorizontalSpacing(make.X(6));
    grid->setVerticalSpacing(make.Y(6));
    grid->addLayout(listArea, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->addLayout(bottom, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);
    c.menuBar = new QMenuBar(window);
    c.menuBar->setObjectName("menuBar");
    grid->setMenuBar(c.menuBar);
    SetFocusOrder(c);
    return c;
}

}  // namespace tarvelin
