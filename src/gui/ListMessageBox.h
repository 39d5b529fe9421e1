// A message over many lines, such as the ROMs that a command would exclude or the files that a scan
// did not take: the message, the lines' count, and the lines in a list that scrolls, in a box that
// fits the screen however many there are. OK alone, or OK and Cancel for a question.
#pragma once

#include <QDialog>
#include <QStringList>

#include "app/Messages.h"

namespace tarvelin {

class ListMessageBox : public QDialog {
    Q_OBJECT

public:
    ListMessageBox(QWidget* parent, const QString& text, const QString& caption, MessageStyle style,
                   const QString& count, const QStringList& lines);
};

}  // namespace tarvelin
