#include "gui/Prompts.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QUrl>

#include "gui/ListMessageBox.h"

namespace tarvelin {

namespace {

// A box's label breaks its lines at a space or after a "/", filling each line as far as it goes, so
// a path stays whole only where the line that holds it fits. The box wraps its text label only where
// it is wider than the box's soft limit (half the screen, 500 at most), and cuts it off otherwise;
// the informative label always wraps. So each label is made as wide as its widest line that holds a
// path, where that fits within the soft limit, and else as its widest path, up to most of the screen;
// the text label is also made as wide as its widest line, up to the soft limit.
void KeepPathsWhole(QMessageBox& box) {
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int most = screen ? screen->availableGeometry().width() * 3 / 4 : 800;
    const int softLimit = screen ? qMin(screen->availableGeometry().width() / 2, 500) : 500;
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        auto* label = box.findChild<QLabel*>(QString::fromLatin1(name));
        if (!label) continue;
        const QFontMetrics metrics = label->fontMetrics();
        const int slack = 2 * label->margin() + 2 * label->frameWidth() + 2;
        int widestPath = 0, widestPathLine = 0, widestLine = 0;
        for (const QString& line : label->text().split(QLatin1Char('\n'))) {
            const int width = metrics.horizontalAdvance(line) + slack;
            widestLine = qMax(widestLine, width);
            for (const QString& word : line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                if (!word.contains(QLatin1Char('/'))) continue;
                widestPath = qMax(widestPath, metrics.horizontalAdvance(word) + slack);
                widestPathLine = qMax(widestPathLine, width);
            }
        }
        if (widestPath == 0) continue;
        int width = widestPathLine <= softLimit ? widestPathLine : qMin(widestPath, most);
        if (QLatin1String(name) == QLatin1String("qt_msgbox_label")) width = qMax(width, qMin(widestLine, softLimit));
        label->setMinimumWidth(width);
    }
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text, const QString& caption,
                                            MessageStyle style, const QString& detail) {
    // These two defaults serve MessageStyle::OkExclamation, which has no branch below.
    QMessageBox::Icon icon = QMessageBox::Warning;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if (style == MessageStyle::OkCancelQuestion) {
        icon = QMessageBox::Question;
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
    } else if (style == MessageStyle::OkStop) {
        icon = QMessageBox::Critical;
    } else if (style == MessageStyle::OkInformation) {
        icon = QMessageBox::Information;
    }
    auto box = std::make_unique<QMessageBox>(icon, caption, text, buttons, parent);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(detail);
    // Has to come after both texts are set, since it measures the labels that hold them.
    KeepPathsWhole(*box);
    return box;
}

Answer ShowMessage(Prompts& prompts, QWidget* parent, const tarvelin::Message& message, const QString& detail) {
    return prompts.Message(parent, QString::fromStdString(MessageText(message)),
                           QString::fromUtf8(MessageCaption(message.id)), MessageStyleOf(message.id), detail);
}

Answer DesktopPrompts::Message(QWidget* parent, const QString& text, const QString& caption, MessageStyle style,
                               const QString& detail) {
    // The box has a parent but is deleted here on return, which also takes it off the parent's
    // list of children.
    const auto box = MakeMessageBox(parent, text, caption, style, detail);
    // Only "OK" is a yes; closing the box any other way is not.
    return box->exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

Answer DesktopPrompts::MessageWithList(QWidget* parent, const QString& text, const QString& caption, MessageStyle style,
                                       const QString& count, const QStringList& lines) {
    ListMessageBox box(parent, text, caption, style, count, lines);
    return box.exec() == QDialog::Accepted ? Answer::Ok : Answer::Cancel;
}

QString DesktopPrompts::ChooseFolder(QWidget* parent, const QString& title, const QString& startDir) {
    return QFileDialog::getExistingDirectory(parent, title, startDir);
}

QString DesktopPrompts::ChooseFile(QWidget* parent, const QString& filter, bool mayBeNew) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(mayBeNew ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    // Cancelling and an empty selection look the same to the caller: an empty text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

QString DesktopPrompts::ChooseSaveFile(QWidget* parent, const QString& filter, const QString& startPath) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    // A name typed without an extension gets the filter's, as "Splash File (*.raw)" gives ".raw".
    const QRegularExpressionMatch pattern = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
    // Only the first pattern counts: "(*.bin *.raw)" gives "bin". A filter such as "(*)" has no
    // match, so the name stays as typed.
    if (pattern.hasMatch()) dialog.setDefaultSuffix(pattern.captured(1));
    dialog.selectFile(startPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

// The place is in screen coordinates, so a widget's own position must be mapped first.
QAction* DesktopPrompts::ChooseFromMenu(QMenu& menu, const QPoint& at) { return menu.exec(at); }

int DesktopPrompts::RunDialog(QDialog& dialog) { return dialog.exec(); }

bool DesktopPrompts::OpenWithDesktop(const QString& path) {
    // Building the URL from a local path keeps characters such as "#" or "%" part of the file
    // name.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace tarvelin
