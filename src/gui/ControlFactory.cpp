/*
 * Turns template rows into child widgets of one window. MakeAll passes each row to Make, which
 * picks a maker by kind. The makers create the control with the window as its parent, so Qt
 * deletes it with the window, then hand its rectangle to the shared DialogUnits. DialogUnits
 * remembers what it has placed, so its FitTexts should run after the last control is made.
 * SelectableTextLabel stands apart from this path and records no rectangle.
 */
#include "gui/ControlFactory.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace tarvelin {

namespace {

// Works for the three button kinds because their Qt classes share a constructor taking text and
// parent.
template <typename Button>
Button* NamedButton(QWidget* parent, const char* name, const QString& text, const QString& tip) {
    auto* button = new Button(text, parent);
    button->setObjectName(name);
    if (!tip.isEmpty()) button->setToolTip(tip);
    return button;
}

}  // namespace

QPushButton* ControlFactory::Button(const char* name, const QString& text, const QString& tip, int x, int y, int w,
                                    int h) {
    auto* button = NamedButton<QPushButton>(parent_, name, text, tip);
    // In a QDialog, push buttons are auto-default, so Enter could press one of them unless this is
    // turned off.
    if (buttonDefault_ == ButtonDefault::kNever) button->setAutoDefault(false);
    units_.Place(button, x, y, w, h);
    return button;
}

QCheckBox* ControlFactory::CheckBox(const char* name, const QString& text, const QString& tip, int x, int y, int w,
                                    int h) {
    auto* box = NamedButton<QCheckBox>(parent_, name, text, tip);
    units_.Place(box, x, y, w, h);
    return box;
}

QRadioButton* ControlFactory::RadioButton(const char* name, const QString& text, const QString& tip, int x, int y,
                                          int w, int h) {
    auto* button = NamedButton<QRadioButton>(parent_, name, text, tip);
    units_.Place(button, x, y, w, h);
    return button;
}

QLabel* ControlFactory::Label(const char* name, const QString& text, Qt::Alignment align, bool bordered, int x, int y,
                              int w, int h) {
    auto* label = new QLabel(text, parent_);
    if (name) label->setObjectName(name);
    // Without this Qt guesses the format, and a text that looks like markup would be rendered
    // instead of shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(align | Qt::AlignTop);
    if (bordered) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        // DialogUnits adds both the margin and the frame, on each side, when it works out the
        // width the text needs.
        label->setMargin(1);
    }
    units_.Place(label, x, y, w, h);
    return label;
}

QLineEdit* ControlFactory::LineEdit(const char* name, int x, int y, int w, int h) {
    auto* box = new QLineEdit(parent_);
    box->setObjectName(name);
    units_.Place(box, x, y, w, h);
    return box;
}

QGroupBox* ControlFactory::Group(const QString& title, int x, int y, int w, int h) {
    auto* group = new QGroupBox(title, parent_);
    units_.Place(group, x, y, w, h);
    return group;
}

QWidget* ControlFactory::Make(const ControlRow& row) {
    // Null text or tip becomes an empty string. The tip reaches just the three button kinds; the
    // others ignore it.
    const QString text = QString::fromUtf8(row.text ? row.text : "");
    const QString tip = QString::fromUtf8(row.tip ? row.tip : "");
    const int x = row.x, y = row.y, w = row.w, h = row.h;
    switch (row.kind) {
        case ControlKind::kButton: return Button(row.name, text, tip, x, y, w, h);
        case ControlKind::kCheckBox: return CheckBox(row.name, text, tip, x, y, w, h);
        case ControlKind::kRadioButton: return RadioButton(row.name, text, tip, x, y, w, h);
        case ControlKind::kLabel: return Label(row.name, text, row.align, false, x, y, w, h);
        case ControlKind::kBoxedLabel: return Label(row.name, text, row.align, true, x, y, w, h);
        case ControlKind::kLineEdit: return LineEdit(row.name, x, y, w, h);
        case ControlKind::kGroup: return Group(text, x, y, w, h);
        case ControlKind::kList: return Placed(new QListView(parent_), row);
        case ControlKind::kProgress: return Placed(new QProgressBar(parent_), row);
    }
    // Reached just when kind holds a value outside the enumeration. With no default case,
    // compilers can warn about a kind left out.
    return nullptr;
}

void ControlFactory::MakeAll(std::span<const ControlRow> rows) {
    for (const ControlRow& row : rows) Make(row);
}

QWidget* ControlFactory::Placed(QWidget* control, const ControlRow& row) {
    if (row.name) control->setObjectName(row.name);
    units_.Place(control, row.x, row.y, row.w, row.h);
    return control;
}

QLabel* SelectableTextLabel(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    // Wrapping lets a long text grow downwards instead of forcing the dialog wider.
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace tarvelin
