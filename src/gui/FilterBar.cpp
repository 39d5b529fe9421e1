#include "gui/FilterBar.h"

#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>

#include "gui/ControlFactory.h"

namespace tarvelin {

FilterBar::FilterBar(QWidget* window)
    : QObject(window), text_(FindControl<QLineEdit>(window, "filter")),
      marks_(FindControl<QPushButton>(window, "marks")) {
    text_->setPlaceholderText(QStringLiteral("Filter"));
    text_->setClearButtonEnabled(true);
    auto* menu = new QMenu(marks_);
    for (const ListMark& mark : kListMarks) {
        QAction* action = menu->addAction(QString::fromUtf8(mark.filterLabel));
        action->setCheckable(true);
        connect(action, &QAction::toggled, this, &FilterBar::changed);
        markActions_.emplace_back(action, mark.mark);
    }
    marks_->setMenu(menu);
    connect(text_, &QLineEdit::textChanged, this, &FilterBar::changed);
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
    for (int row = 0; row < catalogue.count(); ++row) {
        const bool keep = !active || filter.Keeps(catalogue.entries[row]);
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
