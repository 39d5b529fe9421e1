// Everything the windows ask of the person at the desktop: message boxes, folder and file choosers,
// the modal dialogs and opening a file with the desktop's handler. The windows go through this seam
// only, so that the tests answer it instead of a person.
#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "app/Messages.h"

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QMessageBox;
class QWidget;

namespace tarvelin {

class Prompts {
public:
    virtual ~Prompts() = default;

    // A modal message box owned by parent, with style MessageStyle::OkCancelQuestion, MessageStyle::OkExclamation,
    // MessageStyle::OkStop or MessageStyle::OkInformation; returns Answer::Ok or Answer::Cancel.
    // detail, when given, is a second text under the message: where it happened.
    virtual Answer Message(QWidget* parent, const QString& text, const QString& caption, MessageStyle style,
                           const QString& detail = QString()) = 0;
    // The same over many lines (ListMessageBox): the lines scroll in a list under their count, in a
    // box that fits the screen. Unless a prompt shows it so, the count and the lines are the detail.
    virtual Answer MessageWithList(QWidget* parent, const QString& text, const QString& caption, MessageStyle style,
                                   const QString& count, const QStringList& lines) {
        return Message(parent, text, caption, style, count + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
    }
    // The chosen folder, or an empty text when cancelled.
    virtual QString ChooseFolder(QWidget* parent, const QString& title, const QString& startDir) = 0;
    // The chosen file, or an empty text when cancelled. With mayBeNew a name that does not exist yet
    // is accepted (the output file).
    virtual QString ChooseFile(QWidget* parent, const QString& filter, bool mayBeNew) = 0;
    // The file to write, or an empty text when cancelled; the chooser starts at startPath and asks
    // itself before a file that exists is replaced.
    virtual QString ChooseSaveFile(QWidget* parent, const QString& filter, const QString& startPath) = 0;
    // Shows a menu at a place of the screen and returns the action chosen, or nullptr.
    virtual QAction* ChooseFromMenu(QMenu& menu, const QPoint& at) = 0;
    // Runs a modal dialog to its end and returns its result.
    virtual int RunDialog(QDialog& dialog) = 0;
    // Opens a file with the desktop's handler; false when there is none to start.
    virtual bool OpenWithDesktop(const QString& path) = 0;
};

// A message of the program's: its text, caption and style from its id, and detail under it.
Answer ShowMessage(Prompts& prompts, QWidget* parent, const tarvelin::Message& message,
                   const QString& detail = QString());

// The message box that Message shows: its caption, text, icon and buttons follow the style; detail is
// the text under it. A path in either is never broken inside: the box is made wide enough for it.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text, const QString& caption,
                                            MessageStyle style, const QString& detail = QString());

// The real thing: QMessageBox, QFileDialog, QDialog::exec and QDesktopServices.
class DesktopPrompts : public Prompts {
public:
    Answer Message(QWidget* parent, const QString& text, const QString& caption, MessageStyle style,
                   const QString& detail = QString()) override;
    Answer MessageWithList(QWidget* parent, const QString& text, const QString& caption, MessageStyle style,
                           const QString& count, const QStringList& lines) override;
    QString ChooseFolder(QWidget* parent, const QString& title, const QString& startDir) override;
    QString ChooseFile(QWidget* parent, const QString& filter, bool mayBeNew) override;
    QString ChooseSaveFile(QWidget* parent, const QString& filter, const QString& startPath) override;
    QAction* ChooseFromMenu(QMenu& menu, const QPoint& at) override;
    int RunDialog(QDialog& dialog) override;
    bool OpenWithDesktop(const QString& path) override;
};

}  // namespace tarvelin
