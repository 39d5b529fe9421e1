// The main window's controls as its template lays them out: made in the template's order, which is
// also the order of the focus chain, with the settings they keep from the start.
#pragma once

#include <vector>

#include <QRect>
#include <QSize>

class QWidget;

namespace tarvelin {

class DialogUnits;

// The list's lines are a QStringListModel; "OK", "Cancel", "Reset" and the two move buttons start
// disabled, "Info" checked and "Make Rom" the default button. The texts are fitted last.
void LayOutMainWindow(QWidget* window, DialogUnits& units);

// The window's controls as laid out at its first size, to stretch from.
class StretchedLayout {
public:
    explicit StretchedLayout(QWidget* window);
    // The list and its group take the room beyond the first size; what stands right of the list
    // moves right with it, what stands below it moves down, so the panel and the buttons keep their
    // places beside it.
    void Apply(QSize extra) const;

private:
    struct Placed {
        QWidget* widget;
        QRect base;
        bool grows, right, down;
    };
    std::vector<Placed> placed_;
};

}  // namespace tarvelin
