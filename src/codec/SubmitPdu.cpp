#include "codec/SubmitPdu.h"

#include "codec/Gsm7.h"
#include "codec/TextEncoding.h"

#include <algorithm>
#include <utility>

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

namespace {

// The PDU up to and including TP-VP, the first octet given; and the number
// of service-centre octets in front of the TPDU.
QByteArray PduHead(const QByteArray& centre, const QByteArray& recipient, const char* firstOctet,
                   unsigned char& scaOctets, const char* dcs = "08") {
    // "+" and a country code make an international number; anything else
    // is sent whole, as dialled (type unknown, the network reads it as a
    // national number). Dropping the first character of "13912345678" would
    // send the message to "+3912345678".
    const auto address = [](const QByteArray& number) {
        return number.startsWith('+') ? std::pair{number.mid(1), "91"} : std::pair{number, "81"};
    };
    const auto [c, cType] = address(centre);
    const auto [r, rType] = address(recipient);

    // Service-centre part. Its length field is written in lower case: the
    // module accepts either, and this is the form the tool has always sent.
    const QByteArray cDigits = SemiOctets(c);
    QByteArray pdu;
    AppendHexByte(pdu, static_cast<unsigned>(cDigits.size() / 2 + 1), true);
    pdu.append(cType);
    pdu.append(cDigits);
    scaOctets = static_cast<unsigned char>(pdu.size() / 2);

    pdu.append(firstOctet);
    pdu.append("00"); // TP-MR
    AppendHexByte(pdu, static_cast<unsigned>(r.size()), false); // digits, not octets
    pdu.append(rType);
    pdu.append(SemiOctets(r));
    pdu.append("00"); // TP-PID
    pdu.append(dcs); // TP-DCS: "08" UCS-2, "00" the 7-bit default alphabet
    pdu.append("AA"); // TP-VP: four days
    return pdu;
}

// Byte offsets of each character of GBK text, by the high-bit rule.
QList<qsizetype> CharacterStarts(const QByteArray& text) {
    QList<qsizetype> starts;
    for (qsizetype i = 0; i < text.size();) {
        starts << i;
        i += static_cast<unsigned char>(text.at(i)) < 0x80 ? 1 : 2;
    }
    return starts;
}

} // namespace

int ConcatPartCount(int chars) {
    if (chars <= kSinglePartChars)
        return 1;
    return (chars + kConcatPartChars - 1) / kConcatPartChars;
}

QList<SubmitPdu> BuildConcatSubmitPdus(const QByteArray& centre, const QByteArray& recipient,
                                       const QByteArray& text, int reference) {
    const QList<qsizetype> starts = CharacterStarts(text);
    const int chars = static_cast<int>(starts.size());
    const int total = ConcatPartCount(chars);
    if (total == 1)
        return {BuildSubmitPdu(centre, recipient, text)};
    if (total > 255)
        return {};
    QList<SubmitPdu> parts;
    for (int k = 0; k < total; ++k) {
        const int first = k * kConcatPartChars;
        const int last = std::min(chars, first + kConcatPartChars);
        const qsizetype from = starts[first];
        const qsizetype to = last < chars ? starts[last] : text.size();
        unsigned char scaOctets = 0;
        // SMS-SUBMIT, relative validity period, user-data header present.
        QByteArray pdu = PduHead(centre, recipient, "51", scaOctets);
        QByteArray ud;
        AnsiToUcs2Hex(text.mid(from, to - from), ud);
        AppendHexByte(pdu, static_cast<unsigned>(6 + ud.size() / 2), false);
        pdu.append("050003");
        AppendHexByte(pdu, static_cast<unsigned>(reference & 0xFF), false);
        AppendHexByte(pdu, static_cast<unsigned>(total), false);
        AppendHexByte(pdu, static_cast<unsigned>(k + 1), false);
        pdu.append(ud);
        SubmitPdu part;
        part.tpduLength = static_cast<int>(pdu.size() / 2) - scaOctets;
        part.pdu = std::move(pdu);
        parts << part;
    }
    return parts;
}

SubmitPdu BuildSubmitPdu(const QByteArray& centre, const QByteArray& recipient,
                         const QByteArray& text) {
    unsigned char scaOctets = 0;
    QByteArray pdu = PduHead(centre, recipient, "11", scaOctets); // SMS-SUBMIT, relative validity

    QByteArray ud;
    AnsiToUcs2Hex(text, ud);
    AppendHexByte(pdu, static_cast<unsigned>((ud.size() / 2) & 0xFF), false);
    pdu.append(ud);

    SubmitPdu result;
    result.tpduLength = static_cast<int>(pdu.size() / 2) - scaOctets;
    result.pdu = std::move(pdu);
    return result;
}

QList<SubmitPdu> BuildGsm7SubmitPdus(const QByteArray& centre, const QByteArray& recipient,
                                     const QByteArray& septets, int reference) {
    const QList<QByteArray> texts = Gsm7Parts(septets);
    const int total = static_cast<int>(texts.size());
    if (total > 255)
        return {};
    QList<SubmitPdu> parts;
    for (int k = 0; k < total; ++k) {
        unsigned char scaOctets = 0;
        const bool concat = total > 1;
        QByteArray pdu = PduHead(centre, recipient, concat ? "51" : "11", scaOctets, "00");
        QByteArray ud;
        int udl = static_cast<int>(texts[k].size()); // TP-UDL counts septets in 7-bit
        if (concat) {
            // 6 header octets are 48 bits: one fill bit brings the text to
            // the septet boundary after 7 septets.
            ud.append("\x05\x00\x03", 3);
            ud.append(static_cast<char>(reference & 0xFF));
            ud.append(static_cast<char>(total));
            ud.append(static_cast<char>(k + 1));
            ud.append(PackGsm7(texts[k], 1));
            udl += 7;
        } else {
            ud = PackGsm7(texts[k]);
        }
        AppendHexByte(pdu, static_cast<unsigned>(udl), false);
        for (const char octet : ud)
            AppendHexByte(pdu, static_cast<unsigned char>(octet), false);
        SubmitPdu part;
        part.tpduLength = static_cast<int>(pdu.size() / 2) - scaOctets;
        part.pdu = std::move(pdu);
        parts << part;
    }
    return parts;
}
