// The options dialog: the ten options, the settings of tarvelw.cfg and the five paths, the file checks of "OK",
// "Cancel", which puts the paths back, and "Clear", which empties the custom database. Beside them: the splash file
// made from a picture and shown, and known ROMs of a DAT added to the main database. It leaves behind what the main
// window is to do next (Outcome, an OptionsOutcome value).
#pragma once

#include <QDialog>

#include <array>
#include <vector>

#include "app/OptionsEdit.h"
#include "gui/BackgroundImport.h"
#include "gui/DialogUnits.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvelin {

struct AppState;
class ControlFactory;
class Prompts;

class OptionsDialog : public QDialog {
    Q_OBJECT

public:
    OptionsDialog(AppState& state, Prompts& prompts, QWidget* parent = nullptr);

    // OptionsOutcome::Nothing until "OK" or "Cancel" has closed the dialog.
    OptionsOutcome Outcome() const { return outcome_; }
    // What "Import DAT..." runs; ImportDat unless a test stands in for it.
    void SetDatImporter(DatImporter importer) { importer_ = std::move(importer); }
    // True from "Import DAT..." until the import has ended and its result has been shown. Meanwhile
    // "OK", "Cancel" and closing wait (the progress dialog over the dialog holds them off).
    bool IsImporting() const { return importing_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The groups of the paths, their boxes and ".." buttons (in the order of kPathSettings).
    std::array<QPushButton*, kPathSettings.size()> AddPathGroups(ControlFactory& controls);
    void AddCartSize();
    void AddConfigBoxes(ControlFactory& controls);
    QLineEdit*& PathBox(std::size_t index);  // the box of kPathSettings[index]

    void OnBrowseRomPath();
    void OnBrowseFile(QLineEdit* box, std::string& field, const QString& filter);
    void OnOk();
    void OnCancel();
    void OnClear();
    void OnImportSplash();
    void OnPreviewSplash();
    void OnImportDat();
    void PresentDatImport(const DatImportResult& result, const std::string& datPath, const std::string& database);

    // "Clear" and a DAT import change the databases' files at once, so the main window loads them
    // again however the dialog ends.
    bool DatabaseFilesChanged() const { return customCleared_ || databaseImported_; }
    // The settings with the options as the boxes show them.
    Settings Chosen() const;
    void ShowOptions(const Settings& settings);

    AppState& state_;
    Prompts& prompts_;
    DatImporter importer_ = ImportDat;
    DialogUnits units_;
    SettingsPaths opened_;
    bool customCleared_ = false;
    bool databaseImported_ = false;  // a DAT import changed the main database file
    bool finished_ = false;
    bool importing_ = false;
    OptionsOutcome outcome_ = OptionsOutcome::Nothing;

    std::array<QCheckBox*, kOptionSettings.size()> optionBoxes_{};  // in the order of kOptionSettings
    QComboBox* cartSize_ = nullptr;
    struct ConfigBox {
        const ConfigSetting* setting;
        QCheckBox* box;
    };
    std::vector<ConfigBox> configBoxes_;  // the on/off settings of tarvelw.cfg
    QLineEdit *rompath_ = nullptr, *kestrix_ = nullptr, *romfile_ = nullptr, *varsfile_ = nullptr,
              *splashfile_ = nullptr;
};

}  // namespace tarvelin
