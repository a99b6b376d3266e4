#include "codec/Gsm7.h"

#include "codec/Gsm7Alphabet.h"
#include "codec/SubmitPdu.h"

namespace {

constexpr char kEscape = 0x1B;

} // namespace

std::optional<QByteArray> Gsm7Septets(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    for (const QChar qc : text) {
        if (const std::optional<char> s = Gsm7DefaultSeptet(qc.unicode())) {
            out.append(*s);
        } else if (const std::optional<char> e = Gsm7ExtensionCode(qc.unicode())) {
            out.append(kEscape);
            out.append(*e);
        } else {
            return std::nullopt;
        }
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
