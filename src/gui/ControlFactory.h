// Makes the controls of a window laid out from its template: each one a child of the window, named so
// the tests can find it, with its tip, and placed in dialog units.
#pragma once

#include <QString>
#include <Qt>

#include "gui/DialogUnits.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace tarvelin {

class ControlFactory {
  public:
    // Whether Enter may press the buttons made here: a dialog with no default button says kNever.
    enum class ButtonDefault { kAsQt, kNever };

    ControlFactory(QWidget* parent, DialogUnits& units, ButtonDefault buttonDefault = ButtonDefault::kAsQt)
        : parent_(parent), units_(units), buttonDefault_(buttonDefault) {}

    // An empty tip leaves the control without one.
    QPushButton* Button(const char* name, const QString& text, const QString& tip, int x, int y, int w, int h);
    QCheckBox* CheckBox(const char* name, const QString& text, const QString& tip, int x, int y, int w, int h);
    QRadioButton* RadioButton(const char* name, const QString& text, const QString& tip, int x, int y, int w, int h);
    // A plain-text label set at the top of its box; a label the program never changes needs no name.
    QLabel* Label(const char* name, const QString& text, Qt::Alignment align, bool bordered, int x, int y, int w,
                  int h);
    QLineEdit* LineEdit(const char* name, int x, int y, int w, int h);
    QGroupBox* Group(const QString& title, int x, int y, int w, int h);

  private:
    QWidget* parent_;
    DialogUnits& units_;
    ButtonDefault buttonDefault_;
};

}  // namespace tarvelin
