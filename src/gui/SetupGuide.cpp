/*
 * Builds a column of groups, one for each gap: its text, its path where it has one, and a button
 * whose click leaves as one of the two signals, so the choosing happens outside. The groups sit in
 * one content widget, which is thrown away and made again when the gaps change, while buttons_
 * keeps plain pointers into it for SetButtonsEnabled.
 */
#include "gui/SetupGuide.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/VisibleText.h"

namespace tarvelin {

SetupGuide::SetupGuide(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("setupGuide"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    auto* frame = new QVBoxLayout(this);
    frame->setAlignment(Qt::AlignTop);
    hide();
}

void SetupGuide::Show(const std::vector<SetupGap>& gaps, bool alone) {
    alone_ = alone;
    // Alone it fills the list's room; above a list it takes only its lines' height.
    setSizePolicy(QSizePolicy::Preferred, alone ? QSizePolicy::Expanding : QSizePolicy::Maximum);
    // Equal gaps keep the widgets as they stand, with focus, selected path text and the buttons'
    // enabled state.
    if (gaps == gaps_) {
        setVisible(!gaps.empty());
        return;
    }
    gaps_ = gaps;
    // Emptied before the widgets go, so that it holds no dangling pointers. New buttons start
    // enabled, whatever SetButtonsEnabled set on the old ones.
    buttons_.clear();
    delete content_;
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* lines = new QVBoxLayout(content_);
    lines->setContentsMargins(0, 0, 0, 0);
    for (const SetupGap& gap : gaps_) {
        auto* text = new QLabel(Q(gap.text), content_);
        // Plain text, so that a < or & in it is not read as markup.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        lines->addWidget(text);
        if (!gap.path.empty()) {
            auto* path = new QLabel(VisibleText(gap.path), content_);
            path->setObjectName(IsRomFolderGap(gap.kind) ? QStringLiteral("romFolderPath")
                                                         : QStringLiteral("emulatorImagePath"));
            path->setTextFormat(Qt::PlainText);
            path->setTextInteractionFlags(Qt::TextSelectableByMouse);
            path->setWordWrap(true);
            lines->addWidget(path);
        }
        const bool folder = IsRomFolderGap(gap.kind);
        auto* button = new QPushButton(folder ? QStringLiteral("Choose the ROM folder\u2026")
                                              : QStringLiteral("Choose the emulator image\u2026"),
                                       content_);
        button->setObjectName(folder ? QStringLiteral("chooseRomFolder") : QStringLiteral("chooseEmulatorImage"));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this,
                folder ? &SetupGuide::chooseRomFolder : &SetupGuide::chooseEmulatorImage);
        auto* row = new QHBoxLayout;
        row->addWidget(button);
        // The stretch takes the rest of the row and keeps the button at its own width.
        row->addStretch(1);
        lines->addLayout(row);
        lines->addSpacing(fontMetrics().height() / 2);
        buttons_.push_back(button);
    }
    // A widget made inside one that shows already is shown only when told.
    content_->show();
    setVisible(!gaps_.empty());
}

void SetupGuide::SetButtonsEnabled(bool enabled) {
    for (QPushButton* button : buttons_) button->setEnabled(enabled);
}

}  // namespace tarvelin
