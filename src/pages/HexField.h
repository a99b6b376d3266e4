#pragma once

#include <QStringView>

#include <optional>

// The console's special-character field: "0x" and hexadecimal digits, read
// like strtoul in base 16 (digits up to the first other character, none is
// 0), of which the low 8 bits are the byte. Nothing when the text does not
// begin with "0x" (lower-case x).
inline std::optional<unsigned char> ParseHexField(QStringView text) {
    if (text.size() < 2 || text[0] != u'0' || text[1] != u'x')
        return std::nullopt;
    unsigned value = 0;
    for (qsizetype i = 2; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            break;
        // Only the low 8 bits are kept, so wrapping above them is harmless.
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<unsigned char>(value & 0xFF);
}
