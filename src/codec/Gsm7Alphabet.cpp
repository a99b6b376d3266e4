#include "codec/Gsm7Alphabet.h"

#include <array>
#include <cstddef>

namespace {

// The default table, by septet.
constexpr std::array<char16_t, 128> kTable = {
    u'@',   0x00A3, u'$',   0x00A5, 0x00E8, 0x00E9, 0x00F9, 0x00EC, 0x00F2, 0x00C7, u'\n',
    0x00D8, 0x00F8, u'\r',  0x00C5, 0x00E5, 0x0394, u'_',   0x03A6, 0x0393, 0x039B, 0x03A9,
    0x03A0, 0x03A8, 0x03A3, 0x0398, 0x039E, 0x00A0, 0x00C6, 0x00E6, 0x00DF, 0x00C9, u' ',
    u'!',   u'"',   u'#',   0x00A4, u'%',   u'&',   u'\'',  u'(',   u')',   u'*',   u'+',
    u',',   u'-',   u'.',   u'/',   u'0',   u'1',   u'2',   u'3',   u'4',   u'5',   u'6',
    u'7',   u'8',   u'9',   u':',   u';',   u'<',   u'=',   u'>',   u'?',   0x00A1, u'A',
    u'B',   u'C',   u'D',   u'E',   u'F',   u'G',   u'H',   u'I',   u'J',   u'K',   u'L',
    u'M',   u'N',   u'O',   u'P',   u'Q',   u'R',   u'S',   u'T',   u'U',   u'V',   u'W',
    u'X',   u'Y',   u'Z',   0x00C4, 0x00D6, 0x00D1, 0x00DC, 0x00A7, 0x00BF, u'a',   u'b',
    u'c',   u'd',   u'e',   u'f',   u'g',   u'h',   u'i',   u'j',   u'k',   u'l',   u'm',
    u'n',   u'o',   u'p',   u'q',   u'r',   u's',   u't',   u'u',   u'v',   u'w',   u'x',
    u'y',   u'z',   0x00E4, 0x00F6, 0x00F1, 0x00FC, 0x00E0,
};

// The extension table (after 0x1B): the code for each character.
struct Extension {
    char16_t ch;
    char code;
};
constexpr Extension kExtension[] = {
    {0x000C, 0x0A}, {u'^', 0x14}, {u'{', 0x28}, {u'}', 0x29}, {u'\\', 0x2F},
    {u'[', 0x3C},   {u'~', 0x3D}, {u']', 0x3E}, {u'|', 0x40}, {0x20AC, 0x65},
};

constexpr std::size_t kEscapeSeptet = 0x1B;

} // namespace

char16_t Gsm7Char(int septet) { return kTable[static_cast<std::size_t>(septet & 0x7F)]; }

char16_t Gsm7ExtensionChar(int code) {
    for (const Extension& e : kExtension)
        if (e.code == (code & 0x7F))
            return e.ch;
    return Gsm7Char(code);
}

std::optional<char> Gsm7DefaultSeptet(char16_t c) {
    for (std::size_t s = 0; s < kTable.size(); ++s)
        if (kTable[s] == c && s != kEscapeSeptet)
            return static_cast<char>(s);
    return std::nullopt;
}

std::optional<char> Gsm7ExtensionCode(char16_t c) {
    for (const Extension& e : kExtension)
        if (e.ch == c)
            return e.code;
    return std::nullopt;
}
