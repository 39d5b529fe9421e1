#include "gui/OptionsDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app/AppState.h"
#include "app/DatImportReport.h"
#include "app/InstalledPaths.h"
#include "app/Messages.h"
#include "app/RomPathChoice.h"
#include "app/Saves.h"
#include "app/SettingCaptions.h"
#include "common/Paths.h"
#include "common/Texts.h"
#include "database/CustomDatabase.h"
#include "database/DatImport.h"
#include "gui/ControlFactory.h"
#include "gui/Prompts.h"
#include "gui/SplashDialogs.h"
#include "gui/VisibleText.h"
#include "settings/SettingsTable.h"

namespace tarvelin {

namespace {

QString Q(const char* text) { return QString::fromUtf8(text); }

// Room for two rows of three boxes.
constexpr int kMoreOptionsHeight = 42;

// The place in kPathSettings of the path with this key; every key named here has one.
std::size_t PathIndex(std::string_view key) {
    return static_cast<std::size_t>(FindPathSetting(key) - kPathSettings.data());
}

// Of each path, in the order of kPathSettings: its ".." button's name and the files that it offers
// (nullptr: the ROM path, a folder).
constexpr const char* kBrowseNames[] = {"browseRompath", "browseKestrix", "browseRomfile", "browseVarsfile",
                                        "browseSplashfile"};
constexpr const char* kPathFilters[] = {nullptr, "Kestrix Rom (*.gba)", "Kestrix Menu Rom (*.gba)",
                                        "Main Database (*.mdb)", "Splash File (*.raw)"};
static_assert(std::size(kBrowseNames) == kPathSettings.size() && std::size(kPathFilters) == kPathSettings.size());

}  // namespace

OptionsDialog::OptionsDialog(AppState& state, Prompts& prompts, QWidget* parent)
    : QDialog(parent), state_(state), prompts_(prompts), units_(DialogFont()) {
    // No close box: the dialog ends through "OK" or "Cancel".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Options"));
    setWindowIcon(ProgramIcon());
    setFont(DialogFont());
    setModal(true);

    // No button is the default one: Enter does nothing here.
    ControlFactory controls(this, units_, ControlFactory::ButtonDefault::kNever);
    // The options' texts are the settings table's captions.
    auto optionBox = [this, &controls](int32_t Settings::*field, int x, int y, int w, int h) {
        const OptionSetting& option = kOptionSettings[OptionIndex(field)];
        optionBoxes_[OptionIndex(field)] =
            controls.CheckBox(option.key, Q(CaptionOf(option).label), Q(CaptionOf(option).tooltip), x, y, w, h);
    };
    controls.Group(QStringLiteral("Options"), 216, 6, 108, 138);
    optionBox(&Settings::number, 222, 18, 96, 12);
    optionBox(&Settings::showsmall, 222, 30, 84, 12);
    optionBox(&Settings::lookupname, 222, 42, 96, 12);
    optionBox(&Settings::cleanlist, 222, 66, 78, 12);
    optionBox(&Settings::usevars, 222, 54, 78, 12);
    optionBox(&Settings::padsize, 222, 78, 66, 12);
    optionBox(&Settings::usesplash, 222, 90, 84, 12);

    const std::array<QPushButton*, kPathSettings.size()> browse = AddPathGroups(controls);
    controls.Group(QStringLiteral("Custom Names/Variables"), 216, 150, 108, 30);
    QPushButton* clear =
        controls.Button("clear", QStringLiteral("Clear"),
                        QStringLiteral("Clear ALL entries to the custom database, this is permanent and can "
                                       "not be reversed"),
                        222, 162, 96, 12);
    QPushButton* ok = controls.Button("ok", QStringLiteral("OK"), QStringLiteral("Confirm changes"), 198, 234, 60, 12);
    QPushButton* cancel =
        controls.Button("cancel", QStringLiteral("Cancel"), QStringLiteral("Cancel changes"), 264, 234, 60, 12);
    optionBox(&Settings::usembyte, 222, 102, 90, 12);
    optionBox(&Settings::expert, 222, 126, 96, 12);
    optionBox(&Settings::showsize, 222, 114, 96, 12);
    // The additions take the free row left of "OK", below the splash file and the settings that
    // tarvelw.ini has no line for, so that the template's controls keep their places.
    QPushButton* importSplash =
        controls.Button("importSplash", QStringLiteral("Splash Image..."),
                        QStringLiteral("Make the splash file from a PNG, BMP or JPEG picture"), 6, 234, 60, 12);
    QPushButton* previewSplash =
        controls.Button("previewSplash", QStringLiteral("Show Splash..."),
                        QStringLiteral("Show the splash file as the GBA shows it"), 69, 234, 60, 12);
    QPushButton* importDat =
        controls.Button("importDat", QStringLiteral("Import DAT..."),
                        QStringLiteral("Add the known ROMs of a ROM-set DAT to the main database"), 132, 234, 60, 12);
    AddCartSize();
    AddConfigBoxes(controls);
    // The group boxes of the template come after some of their contents; they stay behind them.
    for (QGroupBox* group : findChildren<QGroupBox*>()) group->lower();

    const Settings& settings = state_.settings;
    for (std::size_t i = 0; i < kPathSettings.size(); ++i) PathBox(i)->setText(Q(settings.*kPathSettings[i].field));
    opened_ = SettingsPaths::FromSettings(settings);
    ShowOptions(settings);
    units_.FitTexts();
    setFixedSize(units_.Rect(0, 0, 328, 253).size());

    for (std::size_t i = 0; i < kPathSettings.size(); ++i) {
        if (!kPathFilters[i]) {
            connect(browse[i], &QPushButton::clicked, this, &OptionsDialog::OnBrowseRomPath);
            continue;
        }
        connect(browse[i], &QPushButton::clicked, this,
                [this, i] { OnBrowseFile(PathBox(i), state_.settings.*kPathSettings[i].field, Q(kPathFilters[i])); });
    }
    connect(importSplash, &QPushButton::clicked, this, &OptionsDialog::OnImportSplash);
    connect(previewSplash, &QPushButton::clicked, this, &OptionsDialog::OnPreviewSplash);
    connect(importDat, &QPushButton::clicked, this, &OptionsDialog::OnImportDat);
    connect(ok, &QPushButton::clicked, this, &OptionsDialog::OnOk);
    connect(cancel, &QPushButton::clicked, this, &OptionsDialog::OnCancel);
    connect(clear, &QPushButton::clicked, this, &OptionsDialog::OnClear);
}

QLineEdit*& OptionsDialog::PathBox(std::size_t index) {
    QLineEdit** boxes[] = {&rompath_, &kestrix_, &romfile_, &varsfile_, &splashfile_};
    static_assert(std::size(boxes) == kPathSettings.size());
    return *boxes[index];
}

std::array<QPushButton*, kPathSettings.size()> OptionsDialog::AddPathGroups(ControlFactory& controls) {
    // The paths' texts are the settings table's captions. Each group is 36 units below the one before;
    // the template makes the ROM path's controls last and in the other order, which the focus keeps.
    std::array<QPushButton*, kPathSettings.size()> browse{};
    for (const char* key : {"splashfile", "kestrix", "romfile", "varsfile", "rompath"}) {
        const std::size_t i = PathIndex(key);
        const PathSetting& path = kPathSettings[i];
        const int y = 6 + 36 * static_cast<int>(i);
        const auto group = [&] { controls.Group(Q(CaptionOf(path).label), 6, y, 204, 30); };
        const auto box = [&] {
            PathBox(i) = controls.LineEdit(path.key, 12, y + 12, 180, 12);
            PathBox(i)->setReadOnly(true);
        };
        const auto button = [&] {
            browse[i] =
                controls.Button(kBrowseNames[i], QStringLiteral(".."), Q(CaptionOf(path).tooltip), 192, y + 12, 12, 12);
        };
        if (!kPathFilters[i]) {
            button(), box(), group();
        } else {
            group(), box(), button();
        }
    }
    return browse;
}

void OptionsDialog::AddCartSize() {
    // The cartridge size takes the room beside "Pad Rom Size", the option it goes with. A size set on
    // the command line that the list does not offer is offered too, so that "OK" keeps it.
    cartSize_ = new QComboBox(this);
    cartSize_->setObjectName("cartSize");
    const ConfigSetting& cartSizeSetting = *FindConfigSetting("cartsize");
    cartSize_->setToolTip(Q(CaptionOf(cartSizeSetting).tooltip));
    cartSize_->setAccessibleName(Q(CaptionOf(cartSizeSetting).label));
    for (int64_t size : kCartSizeChoices) cartSize_->addItem(Q(CartSizeText(size)), QVariant::fromValue<qint64>(size));
    if (cartSize_->findData(QVariant::fromValue<qint64>(state_.CartSize())) < 0)
        cartSize_->addItem(Q(CartSizeText(state_.CartSize())), QVariant::fromValue<qint64>(state_.CartSize()));
    cartSize_->setCurrentIndex(cartSize_->findData(QVariant::fromValue<qint64>(state_.CartSize())));
    units_.Place(cartSize_, 288, 77, 30, 13);
}

void OptionsDialog::AddConfigBoxes(ControlFactory& controls) {
    // The on/off settings of tarvelw.cfg, three to a row below the template's controls.
    controls.Group(QStringLiteral("More Options"), 6, 186, 318, kMoreOptionsHeight);
    int column = 0, row = 0;
    for (const ConfigSetting& setting : kConfigSettings) {
        if (setting.kind != ConfigKind::OnOff) continue;
        QCheckBox* box = controls.CheckBox(setting.key, Q(CaptionOf(setting).label), Q(CaptionOf(setting).tooltip),
                                           12 + 104 * column, 198 + 12 * row, 100, 12);
        box->setChecked(state_.config.Value(setting) != 0);
        configBoxes_.push_back({&setting, box});
        if (++column == 3) column = 0, ++row;
    }
}

Settings OptionsDialog::Chosen() const {
    Settings chosen = state_.settings;
    for (std::size_t i = 0; i < optionBoxes_.size(); ++i)
        chosen.*kOptionSettings[i].field = optionBoxes_[i]->isChecked() ? 1 : 0;
    return chosen;
}

void OptionsDialog::ShowOptions(const Settings& settings) {
    for (std::size_t i = 0; i < optionBoxes_.size(); ++i)
        optionBoxes_[i]->setChecked(settings.*kOptionSettings[i].field == 1);
}

void OptionsDialog::OnBrowseRomPath() {
    const QString chosen = prompts_.ChooseFolder(this, QStringLiteral("Choose Rom Path"), rompath_->text());
    if (chosen.isEmpty()) return;
    const auto rompath = RomPathFromChooser(chosen.toStdString());
    if (!rompath) {
        ShowMessage(prompts_, this, PathTooLongMessage(chosen.toStdString()));
        return;
    }
    const std::string previousRompath = state_.settings.rompath;
    state_.settings.rompath = *rompath;
    FollowRomFolder(state_, previousRompath);
    rompath_->setText(Q(state_.settings.rompath));
    for (auto [box, path] :
         {std::pair{kestrix_, &state_.settings.kestrix}, std::pair{romfile_, &state_.settings.romfile},
          std::pair{varsfile_, &state_.settings.varsfile}, std::pair{splashfile_, &state_.settings.splashfile}})
        box->setText(Q(*path));
}

void OptionsDialog::OnBrowseFile(QLineEdit* box, std::string& field, const QString& filter) {
    // Any name may be typed, one that does not exist yet too: the output file needs it, and "OK"
    // says which of the others is missing.
    const QString chosen = prompts_.ChooseFile(this, filter, true);
    if (chosen.isEmpty()) return;
    // A path cut short would name another file.
    if (chosen.toStdString().size() > kPathMax) {
        ShowMessage(prompts_, this, PathTooLongMessage(chosen.toStdString()));
        return;
    }
    // The path is taken at once; "Cancel" puts the old one back.
    field = chosen.toStdString();
    box->setText(Q(field));
}

void OptionsDialog::OnOk() {
    if (importing_) return;
    // The paths chosen are in the settings already; the options, as they stand, with any that an
    // earlier "OK" switched off.
    OptionsRequest request{.opened = state_.settings,
                           .chosen = Chosen(),
                           .customCleared = DatabaseFilesChanged(),
                           .programDir = state_.programDir,
                           .scanCacheDir = state_.scanCacheDir};
    opened_.RestoreInto(request.opened);
    const OptionsConfirmation result = ConfirmOptions(request);
    // Options switched off for want of their files and a refused output path are taken at once.
    state_.settings = result.settings;
    ShowOptions(result.chosen);
    // A refused output path went back to the opening's.
    romfile_->setText(Q(state_.settings.romfile));
    for (const Message& warning : result.warnings)
        ShowMessage(prompts_, this, warning, Q(WindowDetail(warning, state_.settings)));
    if (!result.closes) return;
    ConfigValues chosen = state_.config;
    chosen.Set("cartsize", cartSize_->currentData().value<qint64>());
    for (const auto& [setting, box] : configBoxes_) chosen.Set(*setting, box->isChecked() ? 1 : 0);
    // Kept in tarvelw.cfg, as tarvelw.ini is, once the dialog has closed.
    outcome_ = ConfirmConfig(state_.config, chosen, result.outcome);
    finished_ = true;
    accept();
}

void OptionsDialog::OnCancel() {
    if (importing_) return;
    outcome_ = CancelOptions(state_.settings, opened_, DatabaseFilesChanged());
    finished_ = true;
    reject();
}

void OptionsDialog::OnClear() {
    // Asked whatever the expert mode says.
    if (ShowMessage(prompts_, this, MessageId::DeleteAllCustom) != Answer::Ok) return;
    customCleared_ = true;
    // As `tarvelin clear-custom` does: kept for undo, and the table emptied once the file is gone.
    for (const Message& message : ClearCustomDatabaseFile(state_).messages) ShowMessage(prompts_, this, message);
}

void OptionsDialog::OnImportSplash() {
    const QString file = prompts_.ChooseFile(this, QString::fromLatin1(kPictureFilter), false);
    if (file.isEmpty()) return;
    RgbaImage picture;
    QString error;
    QSize fileSize;
    if (!ReadPicture(file, picture, error, &fileSize)) {
        prompts_.Message(this, error, kCaptionError, MessageStyle::OkExclamation);
        return;
    }
    SplashImportDialog import(std::move(picture), splashfile_->text(), prompts_, this, fileSize);
    if (prompts_.RunDialog(import) != QDialog::Accepted) return;
    // The file written is the splash file from now on, and a splash made is a splash wanted; both are
    // undone by "Cancel" like any other change here.
    state_.settings.splashfile = import.WrittenPath().toStdString();
    splashfile_->setText(import.WrittenPath());
    optionBoxes_[OptionIndex(&Settings::usesplash)]->setChecked(true);
}

void OptionsDialog::OnPreviewSplash() {
    SplashPreviewDialog preview(state_.settings.splashfile, this);
    prompts_.RunDialog(preview);
}

void OptionsDialog::OnImportDat() {
    if (importing_) return;
    const QString dat = prompts_.ChooseFile(this, QStringLiteral("ROM-set DAT (*.dat *.xml)"), false);
    if (dat.isEmpty()) return;
    const std::string database = varsfile_->text().toStdString();
    importing_ = true;
    ImportDatInBackground(this, dat.toStdString(), database, importer_,
                          [this, datPath = dat.toStdString(), database](const DatImportResult& result) {
                              importing_ = false;
                              PresentDatImport(result, datPath, database);
                          });
}

void OptionsDialog::PresentDatImport(const DatImportResult& result, const std::string& datPath,
                                     const std::string& database) {
    // Cancelled by the person who started it: nothing to tell.
    if (result.status == DatImportStatus::Cancelled) return;
    if (result.status != DatImportStatus::Imported) {
        prompts_.Message(this, Q(DatImportFaultText(result, datPath, database)), kCaptionError,
                         MessageStyle::OkExclamation);
        return;
    }
    // The file on disk changed, so the main window loads it again however the dialog ends.
    if (result.written) databaseImported_ = true;
    QString summary = Q(DatImportSummary(result, database));
    const Settings chosen = Chosen();
    if (result.written && !(chosen.lookupname && chosen.usevars))
        summary += QStringLiteral(
            "\n\nNames and values are taken from it with \"Look Up Database Name\" and "
            "\"Look Up Variables\" on.");
    prompts_.Message(this, summary, QStringLiteral("Import DAT"), MessageStyle::OkInformation);
}

void OptionsDialog::closeEvent(QCloseEvent* event) {
    // An import that runs ends first: its result decides what the main window loads.
    if (importing_) {
        event->ignore();
        return;
    }
    // Closed by the window manager: taken as "Cancel", so that the paths chosen are not half kept.
    if (!finished_) OnCancel();
    QDialog::closeEvent(event);
}

void OptionsDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tarvelin
