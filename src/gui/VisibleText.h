// Names as the window shows them: a control character of a file name (an escape, a line break) as its
// visible mark from Unicode's Control Pictures, so that it can neither split a list line nor vanish.
#pragma once

#include <string>

#include <QString>

namespace tarvelin {

// A text of the core (UTF-8) as Qt's.
inline QString Q(const std::string& text) { return QString::fromStdString(text); }

inline QString VisibleText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    for (QChar& c : shown) {
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7F)
            c = QChar(0x2421);
    }
    return shown;
}

}  // namespace tarvelin
