// The main window's controls, laid out by Qt layouts in the template's arrangement: at the first size
// every control stands where the template puts it, in dialog units; a larger window gives its room to
// the list, the "Rom Info" panel grows downwards beside it with "Output File Info" level with the
// list's bottom, and the bottom row keeps its two groups of buttons at the two ends.
#pragma once

#include <array>
#include <vector>

#include <QColor>
#include <QMargins>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QStringListModel>

#include "catalogue/EmulatorFlags.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class QWidget;

namespace tarvelin {

class DialogUnits;
class SetupGuide;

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

// The "Rom Info" panel's controls.
struct RomInfoControls {
    QGroupBox* group;
    QLineEdit* nameBox;
    QLabel *fullName, *comment, *country, *romSize, *mapper, *status;
    QCheckBox *excludeRom, *ppuHack, *cpuHack, *palTiming, *followMemory;
    // The flag boxes in the order of kEmulatorFlags.
    std::array<QCheckBox*, kEmulatorFlags.size()> FlagBoxes() const {
        return {ppuHack, cpuHack, palTiming, followMemory};
    }
    QLabel* followLabel;
    QLineEdit* followBox;
    QPushButton *ok, *cancel, *reset;
};

struct MainWindowControls {
    QMenuBar* menuBar;  // above the template's controls
    // The "Rom List" group: the filter row, the list, the views, the arrows and the progress bar.
    QGroupBox* listGroup;
    QLineEdit* filter;
    QPushButton* marks;
    QLabel* notTaken;       // the filter's count and the files the last scan did not take
    QLabel* folderChanged;  // above the list, while the ROM folder differs from the last scan
    SetupGuide* guide;      // what a build lacks, in the list's place or above it
    QListView* romList;
    RomListModel* romLines;
    QTableView* romTable;  // in the list's place in the table view
    QRadioButton *infoMode, *menuMode, *tableMode;
    QPushButton *up, *down;
    QProgressBar* progress;

    RomInfoControls panel;

    QGroupBox* outputGroup;
    QLabel *totalRoms, *totalSize, *sizeUnit;

    // The bottom row.
    QPushButton *makeRom, *refresh, *browseRomPath, *options, *help, *exit;
    QLineEdit* romPathField;  // hidden: holds the ROM path

    // The controls a job disables, in the order in which it disables them.
    std::vector<QWidget*> BusySet() const;
};

// Makes the window's controls and its layout. "OK", "Cancel", "Reset" and the two move buttons start
// disabled, "Info" checked and "Make Rom" the default button. The focus goes from the filter to the
// list, the panel and the bottom row; Alt and a letter of a button's or box's text clicks it.
MainWindowControls LayOutMainWindow(QWidget* window, const DialogUnits& units);

// The template's size below the menu bar: the window's first size and, unless its texts need more,
// its smallest.
QSize MainWindowFirstSize(const DialogUnits& units, const QWidget* menuBar);

// The colour of a total that no cartridge holds: a red that stands out from the palette's window
// colour, dark on a light palette and light on a dark one.
QColor WarningColour(const QPalette& palette);
// The contrast of two colours, from 1 (none) to 21 (black on white), as accessibility guidelines
// measure it.
double ContrastRatio(const QColor& a, const QColor& b);

// A kept place and size made to fit the screen's free area: no larger than it, never below the
// smallest size, and moved in so that the whole window is on it where it fits.
QRect FitToScreen(const QRect& kept, const QRect& available, const QSize& minimum);

// The same for a window's frame, its title bar and borders being margins around the window: the
// frame's place and size, the window inside it never below minimum.
QRect FitFrameToScreen(const QRect& frame, const QMargins& margins, const QRect& available, const QSize& minimum);

// A kept size that takes the whole of the screen's free area, or more: such a window opens maximised.
bool TakesWholeScreen(const QSize& kept, const QRect& available);

}  // namespace tarvelin
