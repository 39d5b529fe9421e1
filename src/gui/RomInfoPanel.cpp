/*
 * Copies the selected catalogue entry into the window's controls and writes the user's changes
 * straight back into that entry's current values, so pending edits live in the entry and not in
 * the widgets. The check boxes report by clicked, the two edits by textChanged, which also fires
 * when code sets a new text. The handlers leave the catalogue alone while a job is pending or no
 * ROM is selected. A change of selection needs two calls: LeaveSelectedRom while the old ROM is
 * still selected, then ShowNewSelection on the new one.
 */
#include "gui/RomInfoPanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/AppState.h"
#include "app/Jobs.h"
#include "app/RomEdits.h"
#include "common/Texts.h"
#include "gui/Prompts.h"
#include "gui/QtMainWindow.h"
#include "gui/VisibleText.h"

namespace tarvelin {

namespace {

constexpr int kFollowBoxLimit = 32;

}  // namespace

RomInfoPanel::RomInfoPanel(QtMainWindow& window, const RomInfoControls& c, AppState& state, Prompts& prompts)
    : window_(window), state_(state), prompts_(prompts), flagBoxes_(c.FlagBoxes()), followMemory_(c.followMemory),
      excludeRom_(c.excludeRom), nameBox_(c.nameBox), followBox_(c.followBox), followLabel_(c.followLabel),
      fullName_(c.fullName), comment_(c.comment), country_(c.country), romSize_(c.romSize), mapper_(c.mapper),
      status_(c.status), ok_(c.ok), cancel_(c.cancel), reset_(c.reset) {
    for (QCheckBox* box : flagBoxes_) connect(box, &QCheckBox::clicked, this, &RomInfoPanel::OnFlagBox);
    connect(nameBox_, &QLineEdit::textChanged, this, &RomInfoPanel::OnNameChanged);
    connect(followBox_, &QLineEdit::textChanged, this, &RomInfoPanel::OnFollowChanged);
    connect(excludeRom_, &QCheckBox::clicked, this, &RomInfoPanel::OnExcludeRom);
    connect(reset_, &QPushButton::clicked, this, &RomInfoPanel::OnReset);
    connect(ok_, &QPushButton::clicked, this, &RomInfoPanel::OnConfirm);
    connect(cancel_, &QPushButton::clicked, this, &RomInfoPanel::OnCancelEdits);
}

void RomInfoPanel::Show() {
    const int index = SelectedIndex();
    const RomEntry* entry = index >= 0 ? &state_.catalogue.entries[index] : nullptr;
    // With no selection the fields below read this default-made value; the file name, its tip and
    // the comment belong to the entry itself, so they test the pointer instead.
    const RomMenuInfo empty;
    const RomMenuInfo& info = entry ? entry->current : empty;
    // Setting a box's check state is no click, so the edit commands do not run here.
    excludeRom_->setChecked(info.excluded != 0);
    for (std::size_t i = 0; i < kEmulatorFlags.size(); ++i)
        flagBoxes_[i]->setChecked((info.flags & kEmulatorFlags[i].bit) != 0);
    // Follows the boxes' new states, so it has to come after them; setChecked raises no clicked,
    // and OnFlagBox will not do it.
    UpdateFollowLabel();
    // The two edits raise their change commands, which write the same values back.
    nameBox_->setText(Q(info.title));
    fullName_->setText(entry ? VisibleText(entry->fullName) : QString());
    // A patched ROM is not the file of its name: the tip says which patch made it.
    fullName_->setToolTip(entry && !entry->patchFile.empty()
                              ? QStringLiteral("Patched with ") + VisibleText(entry->patchFile)
                              : QString());
    comment_->setText(entry ? VisibleText(entry->comment) : QString());
    country_->setText(Q(info.country));
    // Whole KB, the rest cut off: a size of 40976 gives 40976 / 1024 = 40, shown as 40KB.
    romSize_->setText(QStringLiteral("%1KB").arg(static_cast<int32_t>(info.size) / 1024));
    mapper_->setText(QString::number(static_cast<int32_t>(info.mapper)));
    followBox_->setText(QString::number(static_cast<int32_t>(info.follow)));
    status_->setText(Q(DumpStatusText(info.status)));
}

// A text that differs from the box's raises OnNameChanged, so this also renames the selected entry
// unless a job is pending.
void RomInfoPanel::SetName(const QString& text) { nameBox_->setText(text); }

bool RomInfoPanel::IsEditButton(const QWidget* control) const {
    return control == ok_ || control == cancel_ || control == reset_;
}

bool RomInfoPanel::LeaveSelectedRom() {
    // Read once, before the question, so that the same entry is settled after the answer.
    const int previous = SelectedIndex();
    if (previous < 0 || !HasUnconfirmedEdits(state_.catalogue.entries[previous])) return false;
    // Expert mode keeps the edits unasked; otherwise an answer other than Ok drops them.
    const bool keep = state_.settings.expert || window_.Show(MessageId::SaveCustom) == Answer::Ok;
    if (keep) {
        if (!KeepEditsOnLeave(state_, previous)) window_.Show(MessageId::CustomDatabaseFull);
    } else {
        DropEdits(state_, previous);
    }
    window_.RefreshRomList();
    return true;
}

void RomInfoPanel::ShowNewSelection() {
    const int index = SelectedIndex();
    if (index >= 0) SetName(Q(state_.catalogue.entries[index].current.title));
    Show();
    // Comes last because Show can raise the change handlers, which may enable OK and Cancel. Reset
    // is offered where the ROM's values differ from its defaults.
    SetEditButtons(false, index >= 0 && DiffersFromDefaults(state_.catalogue.entries[index]));
}

int RomInfoPanel::SelectedIndex() const { return window_.SelectedEntry(); }

void RomInfoPanel::UpdateFollowLabel() {
    // "&" marks the letter of Alt+V, which goes to the box beside the label.
    followLabel_->setText(followMemory_->isChecked() ? QStringLiteral("Memory &Value")
                                                     : QStringLiteral("Sprite &Value"));
}

void RomInfoPanel::EnableConfirmWhenEdited() {
    const int index = SelectedIndex();
    // Switches the two buttons on and not off: text typed back to the confirmed value leaves them
    // as they are until SetEditButtons runs.
    if (index >= 0 && HasUnconfirmedEdits(state_.catalogue.entries[index])) {
        ok_->setEnabled(true);
        cancel_->setEnabled(true);
    }
}

// The focus is moved before the buttons are disabled, since Qt passes it on at that moment.
// confirm drives OK and Cancel together.
void RomInfoPanel::SetEditButtons(bool confirm, bool reset) {
    // A button that goes off while it has the focus would hand it to the next one (the arrows): the
    // list takes it instead.
    for (QWidget* button : {static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_), static_cast<QWidget*>(reset_)})
        if (button->hasFocus() && !(button == reset_ ? reset : confirm)) window_.FocusList();
    ok_->setEnabled(confirm);
    cancel_->setEnabled(confirm);
    reset_->setEnabled(reset);
}

void RomInfoPanel::ShowOutcome() {
    window_.RefreshRomList();
    Show();
}

void RomInfoPanel::OnFlagBox() {
    // Ahead of the checks, so the label matches the box even while a job is pending or nothing is
    // selected.
    UpdateFollowLabel();
    if (window_.IsJobPending()) return;
    const int index = SelectedIndex();
    if (index < 0) return;
    // The boxes make the whole word; any other bit the ROM had goes.
    uint32_t flags = 0;
    for (std::size_t i = 0; i < kEmulatorFlags.size(); ++i)
        flags = FlagsWith(flags, kEmulatorFlags[i].bit, flagBoxes_[i]->isChecked());
    state_.catalogue.entries[index].current.flags = flags;
    EnableConfirmWhenEdited();
}

void RomInfoPanel::OnNameChanged() {
    if (window_.IsJobPending()) return;
    const int index = SelectedIndex();
    if (index < 0) return;
    // The box takes 32 characters; a title keeps the first 31 of them.
    state_.catalogue.entries[index].current.title = CutToTitle(nameBox_->text().toStdString());
    EnableConfirmWhenEdited();
}

void RomInfoPanel::OnFollowChanged() {
    if (window_.IsJobPending()) return;
    const int index = SelectedIndex();
    if (index < 0) return;
    // Text past the 32nd character stays in the box but is not parsed. The cast keeps the bits of
    // a negative number: -1 is stored as 0xFFFFFFFF, which Show's signed cast turns back into -1.
    state_.catalogue.entries[index].current.follow =
        static_cast<uint32_t>(ParseLeadingInt(followBox_->text().left(kFollowBoxLimit).toStdString()));
    EnableConfirmWhenEdited();
}

void RomInfoPanel::OnExcludeRom() {
    if (window_.IsJobPending()) return;
    const int index = SelectedIndex();
    if (index < 0) return;
    state_.catalogue.entries[index].current.excluded = excludeRom_->isChecked() ? 1 : 0;
    EnableConfirmWhenEdited();
}

void RomInfoPanel::OnConfirm() {
    if (window_.IsJobPending()) return;
    const int index = SelectedIndex();
    if (index < 0) return;
    const ConfirmOutcome outcome = ConfirmEdits(state_, index);
    if (outcome == ConfirmOutcome::DatabaseFull) {
        // The edits stay as they are, unconfirmed, for Cancel or another try.
        window_.Show(MessageId::CustomDatabaseFull);
        return;
    }
    // Reset stays available only where the outcome is Custom; OK and Cancel go off as nothing is
    // left to confirm.
    SetEditButtons(false, outcome == ConfirmOutcome::Custom);
    ShowOutcome();
}

void RomInfoPanel::OnCancelEdits() {
    if (window_.IsJobPending()) return;
    const int index = SelectedIndex();
    if (index < 0) return;
    DropEdits(state_, index);
    // Dropping unconfirmed edits does not change how the confirmed values compare with the
    // defaults, so Reset keeps its state.
    SetEditButtons(false, reset_->isEnabled());
    ShowOutcome();
}

void RomInfoPanel::OnReset() {
    if (window_.IsJobPending()) return;
    if (!state_.settings.expert && window_.Show(MessageId::DeleteCustom) != Answer::Ok) return;
    const int index = SelectedIndex();
    if (index < 0) return;
    ResetToDefaults(state_, index);
    // The ROM is back at its defaults: nothing to confirm, drop or reset.
    SetEditButtons(false, false);
    ShowOutcome();
}

}  // namespace tarvelin
