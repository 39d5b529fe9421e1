#include "gui/ControlFactory.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tarvelin {

namespace {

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
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(align | Qt::AlignTop);
    if (bordered) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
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

}  // namespace tarvelin
