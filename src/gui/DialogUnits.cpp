#include "gui/DialogUnits.h"

#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>

// The icons live in a static library, whose resources are registered by hand (more than once is
// harmless).
static void RegisterResources() { Q_INIT_RESOURCE(tarvelin); }

namespace tarvelin {

QFont DialogFont() {
    if (QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"))) return QFont(QStringLiteral("MS Sans Serif"), 8);
    return QApplication::font();
}

QFont InfoFont() {
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) {
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(9);
        return font;
    }
    // Elsewhere the dialog font, as much smaller as 9 pixels are beside the 11 of "MS Sans Serif" 8,
    // so that a long name or comment still has its two lines.
    QFont font = DialogFont();
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * 9.0 / 11.0);
    } else {
        font.setPixelSize(qMax(1, font.pixelSize() * 9 / 11));
    }
    return font;
}

QIcon ProgramIcon() {
    RegisterResources();
    QIcon icon;
    for (const char* file : {":/tarvelin/tarvelin-16.png", ":/tarvelin/tarvelin-32.png", ":/tarvelin/tarvelin.png"})
        icon.addFile(QString::fromLatin1(file));
    return icon;
}

DialogUnits::DialogUnits(const QFont& font) {
    RegisterResources();
    const QFontMetrics metrics(font);
    // The average width of the 52 letters, rounded, as the dialog manager measures it.
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    baseWidth_ = qMax(1, (letters / 26 + 1) / 2);
    baseHeight_ = qMax(1, metrics.height());
}

int DialogUnits::X(int units) const { return static_cast<int>(std::lround(units * baseWidth_ / 4.0)); }

int DialogUnits::Y(int units) const { return (units * baseHeight_ + 4) / 8; }

void DialogUnits::Place(QWidget* widget, int x, int y, int w, int h) {
    placed_.push_back({widget, QRect(x, y, w, h)});
    widget->setGeometry(Rect(x, y, w, h));
}

void DialogUnits::AlsoFit(QWidget* widget, const QString& text) { extraTexts_.emplace_back(widget, text); }

int DialogUnits::TextWidthNeeded(QWidget* widget, const QString& text) const {
    if (text.isEmpty()) return 0;
    const int textWidth = widget->fontMetrics().horizontalAdvance(text);
    QStyle* style = widget->style();
    // A box's own size hint is its indicator, the spacing and its text, exactly.
    if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) return widget->sizeHint().width();
    if (qobject_cast<QPushButton*>(widget))
        return textWidth + 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, widget);
    if (auto* label = qobject_cast<QLabel*>(widget)) return textWidth + 2 * label->margin() + 2 * label->frameWidth();
    return 0;
}

void DialogUnits::FitTexts() {
    double scale = 1.0;
    auto require = [&](QWidget* widget, const QString& text) {
        const int available = widget->width();
        if (available <= 0) return;
        // One pixel to spare for the rounding of the new unit.
        scale = std::max(scale, static_cast<double>(TextWidthNeeded(widget, text) + 1) / available);
    };
    for (const Placed& placed : placed_) {
        if (auto* button = qobject_cast<QAbstractButton*>(placed.widget)) {
            require(button, button->text());
        } else if (auto* label = qobject_cast<QLabel*>(placed.widget); label && !label->wordWrap()) {
            // A text that wraps fits its box by wrapping.
            require(label, label->text());
        }
    }
    for (const auto& [widget, text] : extraTexts_) require(widget, text);
    if (scale <= 1.0) return;
    baseWidth_ *= scale;
    for (const Placed& placed : placed_)
        placed.widget->setGeometry(
            Rect(placed.units.x(), placed.units.y(), placed.units.width(), placed.units.height()));
}

}  // namespace tarvelin
