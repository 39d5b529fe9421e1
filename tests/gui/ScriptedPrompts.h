// Answers the windows' prompts, choosers and modal dialogs from queues set up by the test, and keeps
// what was asked.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QString>

#include "app/Messages.h"
#include "gui/Prompts.h"

namespace tarvelin::testing {

class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        QString text, caption;
        MessageStyle style;
        QString detail = QString();  // a message with a list: its lines, joined by line breaks
        QString count = QString();   // and their count
    };
    struct FileAsked {
        QString filter;
        bool mayBeNew;
    };
    struct SaveAsked {
        QString filter, startPath;
    };

    std::vector<Shown> messages;
    std::vector<QString> folderTitles;
    std::vector<FileAsked> filesAsked;
    std::vector<SaveAsked> savesAsked;
    std::vector<QString> opened;
    // Runs when a message is shown, before it is answered (the window can be looked at then).
    std::function<void(const Shown&)> onMessage;
    // Drives a modal dialog to its end; without one the dialog is rejected at once.
    std::function<void(QDialog&)> onDialog;

    void setNextAnswer(Answer answer) { answers_.push_back(answer); }
    // An empty name is a cancelled chooser.
    void setNextFolder(const QString& folder) { folders_.push_back(folder); }
    void setNextFileName(const QString& file) { files_.push_back(file); }
    void setNextSaveName(const QString& file) { saves_.push_back(file); }

    Answer Message(QWidget*, const QString& text, const QString& caption, MessageStyle style,
                   const QString& detail = QString()) override {
        messages.push_back({text, caption, style, detail});
        if (onMessage) onMessage(messages.back());
        if (answers_.empty()) return Answer::Ok;
        const Answer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    Answer MessageWithList(QWidget* parent, const QString& text, const QString& caption, MessageStyle style,
                           const QString& count, const QStringList& lines) override {
        const Answer answer = Message(parent, text, caption, style, lines.join('\n'));
        messages.back().count = count;
        return answer;
    }
    QString ChooseFolder(QWidget*, const QString& title, const QString&) override {
        folderTitles.push_back(title);
        return Next(folders_);
    }
    QString ChooseFile(QWidget*, const QString& filter, bool mayBeNew) override {
        filesAsked.push_back({filter, mayBeNew});
        return Next(files_);
    }
    QString ChooseSaveFile(QWidget*, const QString& filter, const QString& startPath) override {
        savesAsked.push_back({filter, startPath});
        return Next(saves_);
    }
    // The menu's action whose text is nextMenuChoice (and that is enabled), or nullptr; the texts
    // and enabled states of the menu's actions are kept in menuShown.
    QAction* ChooseFromMenu(QMenu& menu, const QPoint&) override {
        menuShown.clear();
        QAction* chosen = nullptr;
        for (QAction* action : menu.actions()) {
            if (action->isSeparator()) continue;
            menuShown.push_back({action->text(), action->isEnabled()});
            if (action->text() == nextMenuChoice && action->isEnabled()) chosen = action;
            // An item of a submenu is chosen as "Submenu > Item".
            if (QMenu* sub = action->menu(); sub && action->isEnabled())
                for (QAction* item : sub->actions())
                    if (action->text() + " > " + item->text() == nextMenuChoice && item->isEnabled()) chosen = item;
        }
        nextMenuChoice.clear();
        return chosen;
    }
    int RunDialog(QDialog& dialog) override {
        if (onDialog) {
            onDialog(dialog);
        } else {
            dialog.reject();
        }
        return dialog.result();
    }
    bool OpenWithDesktop(const QString& path) override {
        opened.push_back(path);
        return desktopOpens;
    }
    // Whether the desktop has a handler that opens files.
    bool desktopOpens = true;

    QString nextMenuChoice;
    std::vector<std::pair<QString, bool>> menuShown;

    std::vector<QString> Captions() const {
        std::vector<QString> captions;
        for (const Shown& shown : messages) captions.push_back(shown.caption);
        return captions;
    }

private:
    static QString Next(std::deque<QString>& queue) {
        if (queue.empty()) return {};
        QString next = queue.front();
        queue.pop_front();
        return next;
    }
    std::deque<Answer> answers_;
    std::deque<QString> folders_, files_, saves_;
};

}  // namespace tarvelin::testing
