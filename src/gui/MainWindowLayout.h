// The main window's controls as its template lays them out: made in the template's order, which is
// also the order of the focus chain, with the settings they keep from the start.
#pragma once

#include <vector>

#include <QRect>
#include <QSize>
#include <QStringListModel>

class QWidget;

namespace tarvelin {

class DialogUnits;

// The list's lines. A drag of lines carries their rows, in a type of the list's own, so that only a
// drag within the list moves ROMs; files dragged in come as URLs, for the window. The rows are those
// of one filling of the list: a drag from before a refill carries none.
class RomListModel : public QStringListModel {
public:
    explicit RomListModel(QObject* parent);
    static constexpr const char* kListRowsMimeType = "application/x-tarvelin-list-rows";
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // The view never inserts dropped data itself: the window moves the ROMs and refills the list.
    bool canDropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) const override {
        return false;
    }
    bool dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) override { return false; }
    // The rows of a drag of this filling's lines; none for any other drag.
    std::vector<int> RowsOf(const QMimeData* mime) const;

private:
    int generation_ = 0;  // counts the fillings of the list
};

// The list's lines are a RomListModel; "OK", "Cancel", "Reset" and the two move buttons start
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
