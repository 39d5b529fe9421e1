// A program directory in a temporary folder with ROMs, an emulator image and, on request, the INI
// file and the two databases; and a main window on it, answered by ScriptedPrompts.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

#include "app/AppState.h"
#include "catalogue/RomIdentity.h"
#include "common/Paths.h"
#include "gui/QtMainWindow.h"
#include "gui/ScriptedPrompts.h"
#include "gui/VisibleText.h"
#include "settings/IniFile.h"
#include "support/DatabaseTexts.h"

namespace tarvelin::testing {

class GuiHome {
public:
    GuiHome() : home_(WithTrailingSeparator(dir_.path().toStdString())) {}

    const std::string& Dir() const { return home_; }
    std::string Path(const std::string& name) const { return home_ + name; }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    bool Exists(const std::string& name) const { return std::ifstream(Path(name)).good(); }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void Remove(const std::string& name) const { std::remove(Path(name).c_str()); }

    // An iNES image of one 16 KB bank (16400 bytes) whose data follows seed; returns its CRC.
    uint32_t WriteRom(const std::string& name, uint8_t seed, uint8_t mapper = 0) const {
        std::string image = {'N', 'E', 'S', '\x1a', 1, 0, static_cast<char>(mapper << 4), 0};
        image.resize(16, '\0');
        for (int i = 0; i < 16384; ++i) image.push_back(static_cast<char>((i * 7 + seed * 31) & 0xff));
        Write(name, image);
        const std::vector<uint8_t> bytes(image.begin(), image.end());
        return RomImageCrc(bytes);
    }

    // Alpha.nes, Beta.nes and Gamma.nes, and an emulator image of 1024 bytes.
    void WriteStandardRoms() {
        alphaCrc = WriteRom("Alpha.nes", 1);
        betaCrc = WriteRom("Beta.nes", 2);
        gammaCrc = WriteRom("Gamma.nes", 3);
        Write("kestrix.gba", std::string(1024, '\x2e'));
    }

    void WriteMainDatabase(const std::vector<std::string>& records) const {
        Write("tarvelw.mdb", MainDatabaseText(records, "Tarvelin main database"));
    }
    void WriteCustomDatabase(const std::vector<std::string>& records) const {
        Write("tarvelw.cdb", CustomDatabaseText(records));
    }
    void WriteIni(const Settings& settings) const {
        MapperTable mappers;
        ParseMapperList(kDefaultMapperList, mappers);
        Write("tarvelw.ini", FormatSettings(settings, mappers));
    }
    // The INI of a first start in this directory, with the changes that change makes.
    void WriteIni(const std::function<void(Settings&)>& change) const {
        Settings settings = AppState::ForProgramDir(home_).settings;
        change(settings);
        WriteIni(settings);
    }

    uint32_t alphaCrc = 0, betaCrc = 0, gammaCrc = 0;

private:
    QTemporaryDir dir_;
    std::string home_;
};

// The captions a window shows, each as it is set, in order; onCaption runs at once with each.
class CaptionLog : public QObject {
public:
    explicit CaptionLog(QWidget* window) : window_(window) { window->installEventFilter(this); }
    QStringList captions;
    std::function<void(const QString&)> onCaption;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::WindowTitleChange) {
            captions << window_->windowTitle();
            if (onCaption) onCaption(captions.back());
        }
        return false;
    }

private:
    QWidget* window_;
};

// A main window on a program directory, started as the program starts it.
class WindowUnderTest {
public:
    explicit WindowUnderTest(const GuiHome& home)
        : state(AppState::ForProgramDir(home.Dir())),
          window(std::make_unique<QtMainWindow>(state, prompts, home.Dir())) {}

    void Start() {
        window->show();
        window->StartUp();
        window->WaitForJob();
    }
    void Click(const char* name) { Find<QAbstractButton>(name)->click(); }
    // Clicks a button and lets the job it started, if any, run to its end.
    void ClickAndWait(const char* name) {
        Click(name);
        window->WaitForJob();
    }

    template <class T>
    T* Find(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (!found) qFatal("no control %s", name);
        return found;
    }
    bool Enabled(const char* name) const { return Find<QWidget>(name)->isEnabled(); }
    // The text as it shows, without the "&" of an Alt letter.
    QString Text(const char* name) const {
        QWidget* widget = Find<QWidget>(name);
        if (auto* label = qobject_cast<QLabel*>(widget))
            return label->buddy() ? WithoutMnemonic(label->text()) : label->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
        return WithoutMnemonic(qobject_cast<QAbstractButton*>(widget)->text());
    }
    bool Checked(const char* name) const { return Find<QAbstractButton>(name)->isChecked(); }

    QStringList Lines() const {
        return static_cast<QStringListModel*>(Find<QListView>("romList")->model())->stringList();
    }
    int SelectedLine() const { return window->SelectedListLine(); }
    // Selects a line as a person does, with a click (Shift or Ctrl held for several).
    void ClickLine(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QListView* list = Find<QListView>("romList");
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    // Chooses an action of the list's context menu, "Submenu > Item" for one of a submenu.
    void ChooseFromListMenu(const QString& action) {
        prompts.nextMenuChoice = action;
        emit Find<QListView>("romList")->customContextMenuRequested(QPoint(1, 1));
    }
    void TypeName(const QString& text) const {
        QLineEdit* box = Find<QLineEdit>("nameBox");
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    AppState state;
    ScriptedPrompts prompts;
    std::unique_ptr<QtMainWindow> window;
};

}  // namespace tarvelin::testing
