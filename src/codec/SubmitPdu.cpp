#include "codec/SubmitPdu.h"

#include "codec/TextEncoding.h"

namespace {

void AppendHexByte(QByteArray& out, unsigned value, bool lowerCase) {
    const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    out.append(digits[(value >> 4) & 0xF]);
    out.append(digits[value & 0xF]);
}

// Digits padded with "F" to an even count, each pair written swapped.
QByteArray SemiOctets(QByteArray digits) {
    if (digits.size() % 2 != 0)
        digits.append('F');
    QByteArray out;
    out.reserve(digits.size());
    for (qsizetype k = 0; k + 1 < digits.size(); k += 2) {
        out.append(digits.at(k + 1));
        out.append(digits.at(k));
    }
    return out;
}

} // namespace

SubmitPdu BuildSubmitPdu(const QByteArray& centre, const QByteArray& recipient,
                         const QByteArray& text) {
    const QByteArray c = centre.mid(1);
    const QByteArray r = recipient.mid(1);

    // Service-centre part. Its length field is written in lower case: the
    // module accepts either, and this is the form the tool has always sent.
    const QByteArray cDigits = SemiOctets(c);
    QByteArray pdu;
    AppendHexByte(pdu, static_cast<unsigned>(cDigits.size() / 2 + 1), true);
    pdu.append("91");
    pdu.append(cDigits);
    const auto scaOctets = static_cast<unsigned char>(pdu.size() / 2);

    pdu.append("11"); // SMS-SUBMIT, relative validity period
    pdu.append("00"); // TP-MR
    AppendHexByte(pdu, static_cast<unsigned>(r.size()), false); // digits, not octets
    pdu.append("91");
    pdu.append(SemiOctets(r));
    pdu.append("00"); // TP-PID
    pdu.append("08"); // TP-DCS: UCS-2
    pdu.append("AA"); // TP-VP: four days

    QByteArray ud;
    AnsiToUcs2Hex(text, ud);
    AppendHexByte(pdu, static_cast<unsigned>((ud.size() / 2) & 0xFF), false);
    pdu.append(ud);

    SubmitPdu result;
    result.tpduLength = static_cast<int>(pdu.size() / 2) - scaOctets;
    result.pdu = std::move(pdu);
    return result;
}
