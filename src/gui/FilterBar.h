// The list's filter: the text box above the list and the menu of marks beside it. The filter only
// hides lines: moves, edits, Make Rom and the totals still act on the whole catalogue.
#pragma once

#include <QObject>
#include <QString>

#include "app/RomFilter.h"

class QAction;
class QLineEdit;
class QListView;
class QPushButton;
class QWidget;

namespace tarvelin {

class FilterBar : public QObject {
    Q_OBJECT

public:
    // Works the window's filter box and its marks button.
    FilterBar(QLineEdit* text, QPushButton* marks, QObject* parent);

    RomFilter Filter() const;
    bool IsActive() const;
    // Hides the rows of the list that the filter does not keep; "12 of 731 shown" while it is
    // active, else an empty text.
    QString Apply(QListView* list, const RomCatalogue& catalogue) const;
    // Ctrl+F: the text box, its text selected.
    void Focus();

signals:
    void changed();

private:
    // "Marks (2)" in bold while two marks filter the list.
    void ShowMarksChosen();

    QLineEdit* text_;
    QPushButton* marks_;
    std::vector<std::pair<QAction*, RomMark>> markActions_;
};

}  // namespace tarvelin
