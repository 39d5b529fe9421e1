// The windows are laid out as their templates give them, in dialog units: a horizontal unit is a
// quarter of the dialog font's average character width, a vertical unit an eighth of its height.
#pragma once

#include <vector>

#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>

class QWidget;

namespace tarvelin {

// The dialog font: "MS Sans Serif" 8 where it exists, else the platform's interface font.
QFont DialogFont();
// The font of the info panel's two database lines: "Tahoma" at 9 pixels where it exists, else a
// smaller dialog font.
QFont InfoFont();
// The program icon, drawn at 16, 32 and 256 pixels.
QIcon ProgramIcon();

// Places a window's controls from their template rectangles.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int w, int h) const { return {X(x), Y(y), X(x + w) - X(x), Y(y + h) - Y(y)}; }

    // Places widget at the template's x, y, w, h, and keeps it for FitTexts.
    void Place(QWidget* widget, int x, int y, int w, int h);
    // A text that widget must be able to show besides its own (a label whose text changes).
    void AlsoFit(QWidget* widget, const QString& text);
    // Fonts whose letters are narrow beside their average (most but the template's own) would cut
    // texts short; the horizontal unit then grows until every text fits, and every control placed so
    // far moves with it, keeping the arrangement.
    void FitTexts();

private:
    struct Placed {
        QWidget* widget;
        QRect units;
    };
    int TextWidthNeeded(QWidget* widget, const QString& text) const;

    double baseWidth_;
    int baseHeight_;
    std::vector<Placed> placed_;
    std::vector<std::pair<QWidget*, QString>> extraTexts_;
};

}  // namespace tarvelin
