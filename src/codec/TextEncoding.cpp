#include "codec/TextEncoding.h"

#include "platform/Gbk.h"

#include <QString>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// One UTF-16 code unit for the two-byte sequence (lead, trail). The GBK
// conversion may split a sequence it cannot read into several units; the
// callers need exactly one per character, so anything else is U+FFFD.
char16_t PairToUnit(char lead, char trail) {
    const char pair[2] = {lead, trail};
    const QString unit = platform::FromGbk(QByteArrayView(pair, 2));
    if (unit.size() != 1)
        return kReplacement;
    return unit.at(0).unicode();
}

// Walks the text by the high-bit rule, handing each character's code unit to
// take. Stops early when take returns false.
template <class Take> void WalkUnits(const QByteArray& text, Take take) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(text.at(i));
        char16_t unit;
        if (b < 0x80) {
            unit = b;
            i += 1;
        } else {
            // A final high-bit byte pairs with the terminator, never beyond it.
            const char trail = i + 1 < n ? text.at(i + 1) : '\0';
            unit = PairToUnit(text.at(i), trail);
            i += 2;
        }
        if (!take(unit))
            return;
    }
}

} // namespace

void AnsiToUcs2Hex(const QByteArray& text, QByteArray& out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.clear();
    out.reserve(text.size() * 4);
    WalkUnits(text, [&out](char16_t u) {
        out.append(kHex[(u >> 12) & 0xF]);
        out.append(kHex[(u >> 8) & 0xF]);
        out.append(kHex[(u >> 4) & 0xF]);
        out.append(kHex[u & 0xF]);
        return true;
    });
}

int Ucs2ByteCount(const QByteArray& text) {
    // Counting needs only the boundaries, not the conversion.
    int count = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; i += static_cast<unsigned char>(text.at(i)) < 0x80 ? 1 : 2)
        count += 2;
    return count;
}

int AnsiToUtf16Le(const QByteArray& text, std::uint8_t* out, int room) {
    if (text.isEmpty() || !out || room < 2)
        return 0;
    int written = 0;
    WalkUnits(text, [&](char16_t u) {
        if (written + 2 > room)
            return false;
        out[written] = static_cast<std::uint8_t>(u & 0xFF);
        out[written + 1] = static_cast<std::uint8_t>(u >> 8);
        written += 2;
        return true;
    });
    return written;
}
