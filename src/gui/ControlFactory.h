// Makes the controls of a window laid out from its template: each one a child of the window, named so
// the tests can find it, with its tip, and placed in dialog units. A window's template is a table of
// ControlRow, made in its order, which is also the order of the focus chain.
#pragma once

#include <span>

#include <QString>
#include <QWidget>
#include <Qt>

#include "gui/DialogUnits.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvelin {

enum class ControlKind { kButton, kCheckBox, kRadioButton, kLabel, kBoxedLabel, kLineEdit, kGroup, kList, kProgress };

// One control of a template. A control the program never touches after it is made needs no name; an
// empty tip leaves it without one; align is a label's.
struct ControlRow {
    const char* name;
    ControlKind kind;
    const char* text;
    const char* tip;
    int x, y, w, h;
    Qt::Alignment align = Qt::AlignLeft;
};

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

    QWidget* Make(const ControlRow& row);
    // Makes the table's controls in its order.
    void MakeAll(std::span<const ControlRow> rows);

private:
    QWidget* Placed(QWidget* control, const ControlRow& row);

    QWidget* parent_;
    DialogUnits& units_;
    ButtonDefault buttonDefault_;
};

// The control that a template names; a name that is not there is a fault of the program.
template <class T>
T* FindControl(const QWidget* window, const char* name) {
    T* control = window->findChild<T*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    if (!control) qFatal("no control %s", name);
    return control;
}

// A label of plain text that wraps and can be selected with the mouse, for the texts of a dialog laid
// out by Qt's layouts: a summary, a fault, a message.
QLabel* SelectableTextLabel(const char* name, const QString& text, QWidget* parent);

}  // namespace tarvelin
