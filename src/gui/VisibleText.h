// Names as the window shows them: a control character of a file name (an escape, a line break) as a
// visible mark, so that it can neither split a list line nor vanish: a C0 control or DEL as its mark
// from Unicode's Control Pictures, a C1 control, which has none, as the replacement character.
#pragma once

#include <string>

#include <QString>

#include "common/Texts.h"

namespace tarvelin {

// A text of the core (UTF-8) as Qt's.
inline QString Q(const std::string& text) { return QString::fromStdString(text); }

inline QString VisibleText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    for (QChar& c : shown) {
        if (!IsControlCharacter(c.unicode())) continue;
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7F)
            c = QChar(0x2421);
        else
            c = QChar::ReplacementCharacter;
    }
    return shown;
}

// A control's text as it shows: without the "&" that marks its Alt letter ("&&" shows one "&").
inline QString WithoutMnemonic(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

}  // namespace tarvelin
