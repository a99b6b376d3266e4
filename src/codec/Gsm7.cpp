#include "codec/Gsm7.h"

#include "codec/SubmitPdu.h"

#include <array>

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

constexpr char kEscape = 0x1B;

} // namespace

char16_t Gsm7Char(int septet) { return kTable[static_cast<std::size_t>(septet & 0x7F)]; }

char16_t Gsm7ExtensionChar(int code) {
    for (const Extension& e : kExtension)
        if (e.code == (code & 0x7F))
            return e.ch;
    return Gsm7Char(code);
}

std::optional<QByteArray> Gsm7Septets(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        bool found = false;
        for (std::size_t s = 0; s < kTable.size(); ++s) {
            if (kTable[s] == c && s != static_cast<std::size_t>(kEscape)) {
                out.append(static_cast<char>(s));
                found = true;
                break;
            }
        }
        if (found)
            continue;
        for (const Extension& e : kExtension) {
            if (e.ch == c) {
                out.append(kEscape);
                out.append(e.code);
                found = true;
                break;
            }
        }
        if (!found)
            return std::nullopt;
    }
    return out;
}

int Gsm7Length(QStringView text) {
    const std::optional<QByteArray> septets = Gsm7Septets(text);
    return septets ? static_cast<int>(septets->size()) : -1;
}

QList<QByteArray> Gsm7Parts(const QByteArray& septets) {
    if (septets.size() <= kGsm7SingleSeptets)
        return {septets};
    QList<QByteArray> parts;
    qsizetype from = 0;
    while (from < septets.size()) {
        qsizetype to = std::min<qsizetype>(septets.size(), from + kGsm7ConcatSeptets);
        // An escape is the first septet of a pair: it never ends a part. A
        // septet follows an escape only as its code, so count back the
        // escapes before the cut.
        if (to < septets.size()) {
            qsizetype escapes = 0;
            for (qsizetype k = to - 1; k >= from && septets[k] == kEscape; --k)
                ++escapes;
            if (escapes % 2 == 1)
                --to;
        }
        parts << septets.mid(from, to - from);
        from = to;
    }
    return parts;
}

QByteArray PackGsm7(QByteArrayView septets, int fillBits) {
    QByteArray out;
    unsigned acc = 0;
    int bits = fillBits; // zero bits already in acc
    for (const char s : septets) {
        acc |= static_cast<unsigned>(s & 0x7F) << bits;
        bits += 7;
        while (bits >= 8) {
            out.append(static_cast<char>(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        out.append(static_cast<char>(acc & 0xFF));
    return out;
}

int SmsPartCount(QStringView text, bool ucs2) {
    if (!ucs2) {
        if (const std::optional<QByteArray> septets = Gsm7Septets(text))
            return static_cast<int>(Gsm7Parts(*septets).size());
    }
    return ConcatPartCount(static_cast<int>(text.size()));
}
