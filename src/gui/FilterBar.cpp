/*
 * Turns the filter box and the checkable actions of the marks menu into a RomFilter, and hides the
 * list rows it rejects. No filter is stored: Filter() reads the widgets afresh on each call. An
 * edit or a toggle emits changed(), which updates the button here; rows are hidden or shown in
 * Apply, which has to be called for that.
 */
#include "gui/FilterBar.h"

#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

#include "app/MarkCaptions.h"

namespace tarvelin {

FilterBar::FilterBar(QLineEdit* text, QPushButton* marks, QObject* parent)
    : QObject(parent), text_(text), marks_(marks) {
    text_->setPlaceholderText(QStringLiteral("Filter"));
    text_->setClearButtonEnabled(true);
    auto* menu = new QMenu(marks_);
    for (const ListMark& mark : kListMarks) {
        QAction* action = menu->addAction(QString::fromUtf8(FilterLabel(mark)));
        action->setCheckable(true);
        connect(action, &QAction::toggled, this, &FilterBar::changed);
        markActions_.emplace_back(action, mark.mark);
    }
    marks_->setMenu(menu);
    ShowMarksChosen();
    // Connected before a caller can connect to changed(), so the button is up to date when
    // directly connected slots of the caller run.
    connect(this, &FilterBar::changed, this, &FilterBar::ShowMarksChosen);
    connect(text_, &QLineEdit::textChanged, this, &FilterBar::changed);
}

void FilterBar::ShowMarksChosen() {
    int chosen = 0;
    for (const auto& [action, mark] : markActions_) chosen += action->isChecked();
    // How many marks filter the list, on the button itself, which is as wide as its text and arrow.
    marks_->setText(chosen == 0 ? QStringLiteral("Marks") : QStringLiteral("Marks (%1)").arg(chosen));
    QFont font = marks_->font();
    font.setBold(chosen > 0);
    marks_->setFont(font);
    const QStyle* style = marks_->style();
    const int arrow = style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, marks_);
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, marks_);
    // Measured with the font just set, as bold text can be wider than plain; the fixed width is
    // therefore set anew at each change.
    marks_->setFixedWidth(QFontMetrics(font).horizontalAdvance(marks_->text()) + arrow + 2 * margin + 4);
}

RomFilter FilterBar::Filter() const {
    RomFilter filter;
    filter.text = text_->text().toStdString();
    for (const auto& [action, mark] : markActions_)
        if (action->isChecked()) filter.marks.push_back(mark);
    return filter;
}

bool FilterBar::IsActive() const {
    const RomFilter filter = Filter();
    return !filter.text.empty() || !filter.marks.empty();
}

QString FilterBar::Apply(QListView* list, const RomCatalogue& catalogue) const {
    const RomFilter filter = Filter();
    const bool active = !filter.text.empty() || !filter.marks.empty();
    int shown = 0;
    // Row and entry share an index, so the list needs one line per catalogue entry, in the same
    // order.
    for (int row = 0; row < catalogue.count(); ++row) {
        const bool keep = !active || filter.Keeps(catalogue.entries[row]);
        // Equal values mean a row in the wrong state: hidden (true) though kept (true), or visible
        // (false) though rejected (false). Rows already right are left alone.
        if (list->isRowHidden(row) == keep) list->setRowHidden(row, !keep);
        shown += keep;
    }
    return active ? QStringLiteral("%1 of %2 shown").arg(shown).arg(catalogue.count()) : QString();
}

void FilterBar::Focus() {
    text_->setFocus(Qt::ShortcutFocusReason);
    text_->selectAll();
}

}  // namespace tarvelin
