// What a build lacks, shown where the ROM list stands: each missing thing on a line, its path under
// it, and a button that opens its chooser ("Choose the ROM folder…", "Choose the emulator image…").
// With no ROM to list it takes the list's place; beside a list of ROMs (the emulator image missing)
// it stands above the list.
#pragma once

#include <vector>

#include <QFrame>

#include "app/FirstRun.h"

class QPushButton;

namespace tarvelin {

class SetupGuide : public QFrame {
    Q_OBJECT

public:
    explicit SetupGuide(QWidget* parent);

    // Shows gaps, or hides the guide when there are none; alone, it takes the room of the list.
    void Show(const std::vector<SetupGap>& gaps, bool alone);
    const std::vector<SetupGap>& Gaps() const { return gaps_; }
    // The guide stands in the list's place.
    bool StandsAlone() const { return isVisibleTo(parentWidget()) && alone_; }
    // The choosers' buttons go off while a job runs.
    void SetButtonsEnabled(bool enabled);

signals:
    void chooseRomFolder();
    void chooseEmulatorImage();

private:
    QWidget* content_ = nullptr;  // the lines of the gaps shown, made again when they change
    std::vector<QPushButton*> buttons_;
    std::vector<SetupGap> gaps_;
    bool alone_ = false;
};

}  // namespace tarvelin
