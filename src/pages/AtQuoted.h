#pragma once

#include <QChar>
#include <QString>

#include <optional>

// A value that goes between the double quotes of an AT command line must not
// end the quotes or the line early: no double quote, no CR or LF, no Ctrl-Z
// (which ends a prompt's text) and no other control character (ESC cancels a
// prompt). Returns the first character that may not go in, if any.
inline std::optional<QChar> UnquotableChar(const QString& value) {
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return c;
    }
    return std::nullopt;
}
