/*
 * Builds the whole box in its constructor, which leaves the caller only to run it and read the
 * result. The style picks the icon and decides whether there is a Cancel button. The size comes
 * last because it is measured from the filled list and the complete layout: first the list's own
 * size, then the box around it, each held to a share of the screen.
 */
#include "gui/ListMessageBox.h"

#include <algorithm>

#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "gui/ControlFactory.h"
#include "gui/DialogUnits.h"

namespace tarvelin {

namespace {

QStyle::StandardPixmap IconOf(MessageStyle style) {
    switch (style) {
        case MessageStyle::OkCancelQuestion: return QStyle::SP_MessageBoxQuestion;
        case MessageStyle::OkStop: return QStyle::SP_MessageBoxCritical;
        case MessageStyle::OkInformation: return QStyle::SP_MessageBoxInformation;
        case MessageStyle::OkExclamation: break;
    }
    // OkExclamation leaves the switch to arrive here, as would a value outside the enum.
    return QStyle::SP_MessageBoxWarning;
}

}  // namespace

ListMessageBox::ListMessageBox(QWidget* parent, const QString& text, const QString& caption, MessageStyle style,
                               const QString& count, const QStringList& lines)
    : QDialog(parent) {
    setObjectName("listMessageBox");
    setWindowTitle(caption);
    setWindowIcon(ProgramIcon());
    setModal(true);

    auto* icon = new QLabel(this);
    const int iconSize = this->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(this->style()->standardIcon(IconOf(style), nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(SelectableTextLabel("text", text, this), 1);

    auto* list = new QListWidget(this);
    list->setObjectName("lines");
    list->addItems(lines);
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName("ok");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Escape or the title bar still rejects a box that has OK alone, so its result can be Rejected
    // there too.
    if (style == MessageStyle::OkCancelQuestion) {
        QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
        cancel->setObjectName("cancel");
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }
    ok->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    QLabel* countLabel = SelectableTextLabel("count", count, this);
    // A hidden label takes no room in the layout, so an empty count leaves no gap.
    countLabel->setVisible(!count.isEmpty());
    layout->addWidget(countLabel);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);

    // As tall as the lines need, up to two thirds of the screen; the list scrolls for the rest.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Row 0 stands for all rows, as their sizes are uniform. An empty list gives -1 here, and the
    // font's height takes over.
    const int rowHeight = std::max(list->sizeHintForRow(0), fontMetrics().height());
    // With rows of 16, a frame of 1 and a screen 1040 high, 5 lines need 86 pixels; 100 lines
    // would need 1606 and are held to 693.
    const int listHeight =
        std::min<int>(static_cast<int>(lines.size()) * rowHeight + 2 * list->frameWidth() + 4, room.height() * 2 / 3);
    // The floor of 360 gives way to the screen's share: a screen 480 wide allows 320.
    const int listWidth = std::min(std::max(list->sizeHintForColumn(0) + 40, 360), room.width() * 2 / 3);
    // The minimum is at most five rows, so the user can make the box smaller than it opens.
    list->setMinimumSize(std::min(listWidth, 360), std::min(listHeight, 5 * rowHeight));
    adjustSize();
    // Swaps the list's hinted height for the one worked out above: a box hint of 300 with 192 for
    // the list leaves 108 for the rest, so a list of 693 makes 801.
    resize(std::min(listWidth + 40, room.width() * 2 / 3),
           std::min(sizeHint().height() - list->sizeHint().height() + listHeight, room.height() * 5 / 6));
}

}  // namespace tarvelin
