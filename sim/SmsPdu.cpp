/*
 * Converts between hex PDUs and text messages in both directions without keeping state between
 * calls. A submitted PDU becomes octets, is walked once by a cursor in field order, and has its
 * user data decoded in the alphabet its coding octet selects. For delivery, text is tried as GSM
 * 7-bit first, then as UCS-2, and is cut into numbered parts when one message cannot hold it; each
 * part is then laid out field by field and turned into hex. Both directions share the alphabet
 * tables, the digit set and the septet bit order, so an encoder and its decoder must change
 * together.
 */
#include "SmsPdu.h"

#include <algorithm>
#include <array>

namespace sim {
namespace {

// GSM 03.38 default alphabet; 0x1B is the escape to the extension table.
constexpr std::array<char16_t, 128> kGsm7 = {
    u'@', 0x00A3, u'$', 0x00A5, 0x00E8, 0x00E9, 0x00F9, 0x00EC, 0x00F2, 0x00C7, u'\n', 0x00D8, 0x00F8, u'\r', 0x00C5, 0x00E5,
    0x0394, u'_', 0x03A6, 0x0393, 0x039B, 0x03A9, 0x03A0, 0x03A8, 0x03A3, 0x0398, 0x039E, 0x00A0, 0x00C6, 0x00E6, 0x00DF, 0x00C9,
    u' ', u'!', u'"', u'#', 0x00A4, u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    0x00A1, u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', 0x00C4, 0x00D6, 0x00D1, 0x00DC, 0x00A7,
    0x00BF, u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', 0x00E4, 0x00F6, 0x00F1, 0x00FC, 0x00E0,
};

struct Ext {
    unsigned char code;
    char16_t ch;
};
// A character from this table costs two septets, the escape and then the code: the euro sign
// becomes 1B 65. Length limits are therefore checked on septets, not on characters.
constexpr std::array<Ext, 10> kGsm7Ext = {{
    {0x0A, 0x000C}, {0x14, u'^'}, {0x28, u'{'}, {0x29, u'}'}, {0x2F, u'\\'},
    {0x3C, u'['}, {0x3D, u'~'}, {0x3E, u']'}, {0x40, u'|'}, {0x65, 0x20AC},
}};

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The nibble must be 0 to 14; 0xF is padding, and the caller rejects it before coming here.
QChar DialDigit(int nibble)
{
    static const char kDigits[] = "0123456789*#abc";
    return QLatin1Char(kDigits[nibble]);
}

// Gives -1 for a character outside the digit set. Letters a, b and c count as digits in either
// case.
int NibbleOf(QChar c)
{
    static const QString kDigits = QStringLiteral("0123456789*#abc");
    return kDigits.indexOf(c.toLower());
}

// Cursor over the PDU octets; every read is bounds-checked.
class Reader {
public:
    // Keeps a reference, so the octets must outlive the reader. A failed Take leaves both the
    // position and the output untouched.
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}
    bool Take(int& out)
    {
        if (m_pos >= m_bytes.size()) return false;
        out = static_cast<unsigned char>(m_bytes[m_pos++]);
        return true;
    }
    bool Take(int n, QByteArray& out)
    {
        if (n < 0 || m_pos + n > m_bytes.size()) return false;
        out = m_bytes.mid(m_pos, n);
        m_pos += n;
        return true;
    }
    int Pos() const { return m_pos; }
    int Left() const { return static_cast<int>(m_bytes.size()) - m_pos; }

private:
    const QByteArray& m_bytes;
    int m_pos = 0;
};

enum class Alphabet { Gsm7, Eight, Ucs2, Bad };

// Bits 2 and 3 select the alphabet in the general groups: 0x00 gives GSM 7-bit, 0x04 gives 8-bit
// and 0x08 gives UCS-2. In group 0xF only bit 2 decides, so 0xF1 is GSM 7-bit and 0xF5 is 8-bit.
Alphabet AlphabetOf(int dcs)
{
    const int group = dcs >> 4;
    if (group <= 0x7) { // general data coding, with or without automatic deletion
        if (dcs & 0x20) return Alphabet::Bad; // compressed text is not supported
        switch ((dcs >> 2) & 3) {
        case 0: return Alphabet::Gsm7;
        case 1: return Alphabet::Eight;
        case 2: return Alphabet::Ucs2;
        default: return Alphabet::Bad;
        }
    }
    if (group == 0xC || group == 0xD) return Alphabet::Gsm7; // message waiting, default alphabet
    if (group == 0xE) return Alphabet::Ucs2;
    if (group == 0xF) return (dcs & 0x04) ? Alphabet::Eight : Alphabet::Gsm7;
    return Alphabet::Gsm7; // reserved groups are read as the default alphabet
}

// The first digit of each pair goes in the low nibble and an odd count is padded with F: "10086"
// becomes 01 80 F6. Digits must already have passed NibbleOf, since a -1 here would overwrite the
// whole octet.
QByteArray SemiOctets(const QString& digits)
{
    QByteArray out;
    for (int i = 0; i < digits.size(); i += 2) {
        const int lo = NibbleOf(digits[i]);
        const int hi = i + 1 < digits.size() ? NibbleOf(digits[i + 1]) : 0xF;
        out.append(static_cast<char>((hi << 4) | lo));
    }
    return out;
}

// Swapped BCD for 0 to 99, units in the high nibble: 25 becomes 0x52.
int Bcd(int v) { return ((v % 10) << 4) | (v / 10); }

} // namespace

// digitCount counts semi-octets, not octets: 5 with 01 80 F6 reads 1, 0, 0, 8, 6 and then requires
// the F left over. An F met earlier, or too few octets, gives nothing.
std::optional<QString> DecodeAddressDigits(const QByteArray& octets, int digitCount, int type)
{
    QString out;
    if (type == 0x91) out.append(QLatin1Char('+'));
    for (int i = 0; i < digitCount; ++i) {
        const int idx = i / 2;
        if (idx >= octets.size()) return std::nullopt;
        const int octet = static_cast<unsigned char>(octets[idx]);
        const int nibble = (i % 2 == 0) ? (octet & 0x0F) : (octet >> 4);
        if (nibble == 0xF) return std::nullopt;
        out.append(DialDigit(nibble));
    }
    // An odd count leaves one pad nibble, which must be F.
    if (digitCount % 2 == 1 && (static_cast<unsigned char>(octets[digitCount / 2]) >> 4) != 0xF)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> ToGsm7(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        bool found = false;
        for (int i = 0; i < 128 && !found; ++i) {
            // Slot 0x1B holds a no-break space as a placeholder. Skipping it keeps that character
            // from being encoded as a bare escape, which would swallow the septet after it.
            if (i != 0x1B && kGsm7[static_cast<std::size_t>(i)] == u) {
                out.append(static_cast<char>(i));
                found = true;
            }
        }
        for (const Ext& e : kGsm7Ext) {
            if (!found && e.ch == u) {
                out.append('\x1B');
                out.append(static_cast<char>(e.code));
                found = true;
            }
        }
        if (!found) return std::nullopt;
    }
    return out;
}

QString FromGsm7(const QByteArray& septets)
{
    QString out;
    for (int i = 0; i < septets.size(); ++i) {
        const int s = septets[i] & 0x7F;
        if (s == 0x1B) {
            // An escape with nothing after it still yields one character, a space.
            if (i + 1 >= septets.size()) {
                out.append(QLatin1Char(' '));
                break;
            }
            const int next = septets[++i] & 0x7F;
            char16_t ch = kGsm7[static_cast<std::size_t>(next)]; // unknown extension: the base character
            for (const Ext& e : kGsm7Ext)
                if (e.code == next) ch = e.ch;
            out.append(QChar(ch));
            continue;
        }
        out.append(QChar(kGsm7[static_cast<std::size_t>(s)]));
    }
    return out;
}

// Septets are packed low bits first: 68 69 gives E8 34. The accumulator carries the bits that do
// not yet fill an octet, and whatever remains at the end goes out as a last octet padded with
// zeros.
QByteArray PackSeptets(const QByteArray& septets, int fillBits)
{
    QByteArray out;
    unsigned int acc = 0;
    int bits = fillBits;
    for (const char s : septets) {
        acc |= (static_cast<unsigned int>(s) & 0x7F) << bits;
        bits += 7;
        while (bits >= 8) {
            out.append(static_cast<char>(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0) out.append(static_cast<char>(acc & 0xFF));
    return out;
}

// Each septet is cut from a 16-bit window over two neighbouring octets, because it may straddle
// them. With E8 34, septet 1 starts at bit 7, and 0x34E8 >> 7 gives 0x69. Octets past the end read
// as zero, so the result has septetCount entries even for short input.
QByteArray UnpackSeptets(const QByteArray& octets, int septetCount, int fillBits)
{
    QByteArray out;
    for (int i = 0; i < septetCount; ++i) {
        const int bit = fillBits + i * 7;
        const int idx = bit / 8;
        const int shift = bit % 8;
        unsigned int v = idx < octets.size() ? static_cast<unsigned char>(octets[idx]) : 0u;
        if (idx + 1 < octets.size()) v |= static_cast<unsigned int>(static_cast<unsigned char>(octets[idx + 1])) << 8;
        out.append(static_cast<char>((v >> shift) & 0x7F));
    }
    return out;
}

ParsedSubmit ParseSubmitPdu(const QByteArray& hex)
{
    ParsedSubmit result;
    // Returns a copy holding the fields decoded so far, so on an error sms may be partly filled
    // and its tpduLength is still 0.
    auto fail = [&result](PduError e) {
        result.error = e;
        return result;
    };
    if (hex.size() % 2 != 0 || hex.isEmpty()) return fail(PduError::NotHex);
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    for (int i = 0; i < hex.size(); i += 2) {
        const int hi = HexValue(hex[i]);
        const int lo = HexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return fail(PduError::NotHex);
        bytes.append(static_cast<char>((hi << 4) | lo));
    }

    Reader r(bytes);
    SubmittedSms& sms = result.sms;
    sms.pduHex = hex;

    int scaLen = 0;
    if (!r.Take(scaLen)) return fail(PduError::Truncated);
    // The length includes the type octet: 8 leaves 7 octets, hence 14 digits, or 13 when the last
    // high nibble is F. Zero means no centre was given, and hasSmsc stays false.
    if (scaLen > 0) {
        int type = 0;
        QByteArray digits;
        if (scaLen > 11 || !r.Take(type) || !r.Take(scaLen - 1, digits)) return fail(PduError::Truncated);
        // The centre's length counts octets; a final F nibble pads an odd count.
        int count = (scaLen - 1) * 2;
        if (count > 0 && (static_cast<unsigned char>(digits.back()) >> 4) == 0xF) --count;
        const auto number = DecodeAddressDigits(digits, count, type);
        if (!number) return fail(PduError::BadAddress);
        sms.smsc = *number;
        result.hasSmsc = true;
    }
    // Lengths announced on the AT command line leave out the centre's address, so counting starts
    // here.
    const int tpduStart = r.Pos();

    int fo = 0;
    if (!r.Take(fo)) return fail(PduError::Truncated);
    if ((fo & 0x03) != 0x01) return fail(PduError::NotSubmit);
    sms.firstOctet = fo;
    if (!r.Take(sms.messageReference)) return fail(PduError::Truncated);

    int daDigits = 0;
    int daType = 0;
    QByteArray da;
    // This length counts digits, unlike the centre's: 11 digits occupy 6 octets. The short-circuit
    // order matters, as each Take moves the cursor to the next field.
    if (!r.Take(daDigits) || daDigits > 20 || !r.Take(daType) || !r.Take((daDigits + 1) / 2, da))
        return fail(PduError::Truncated);
    const auto destination = DecodeAddressDigits(da, daDigits, daType);
    if (!destination || daDigits == 0) return fail(PduError::BadAddress);
    sms.destination = *destination;

    if (!r.Take(sms.pid) || !r.Take(sms.dcs)) return fail(PduError::Truncated);
    // The validity period takes one octet for format 2, seven for 1 and 3, and none for 0. It is
    // read only to bring the cursor to the user-data length.
    const int vpf = (fo >> 3) & 0x03;
    QByteArray vp;
    if (vpf == 2 && !r.Take(1, vp)) return fail(PduError::Truncated);
    if ((vpf == 1 || vpf == 3) && !r.Take(7, vp)) return fail(PduError::Truncated);

    int udl = 0;
    if (!r.Take(udl)) return fail(PduError::Truncated);
    // The alphabet must be known before the user data is read, because the length counts septets
    // for GSM 7-bit and octets otherwise.
    const Alphabet alphabet = AlphabetOf(sms.dcs);
    if (alphabet == Alphabet::Bad) return fail(PduError::BadCoding);
    const bool udhi = (fo & 0x40) != 0;

    QByteArray ud;
    if (alphabet == Alphabet::Gsm7) {
        if (udl > 160) return fail(PduError::BadLength);
        // Rounds the bits up to whole octets: 5 septets need 5 octets and 160 need 140. Missing
        // user data is reported as BadLength, not Truncated.
        if (!r.Take((udl * 7 + 7) / 8, ud)) return fail(PduError::BadLength);
    } else {
        if (udl > 140) return fail(PduError::BadLength);
        if (!r.Take(udl, ud)) return fail(PduError::BadLength);
    }
    if (r.Left() != 0) return fail(PduError::TrailingData);

    int headerOctets = 0;
    if (udhi) {
        if (ud.isEmpty()) return fail(PduError::BadLength);
        // The header's first octet does not count itself, hence the + 1. The stored udh keeps that
        // octet.
        headerOctets = static_cast<unsigned char>(ud[0]) + 1;
        if (headerOctets > ud.size()) return fail(PduError::BadLength);
        sms.udh = ud.left(headerOctets);
    }

    switch (alphabet) {
    case Alphabet::Gsm7: {
        // Text after a header starts on a septet boundary. A 6-octet header fills 48 bits, which
        // round up to 7 septets, or 49 bits, leaving 1 fill bit to skip. Those 7 septets are part
        // of udl, so they are subtracted from the text count; the check keeps that count from
        // going negative.
        const int headerSeptets = (headerOctets * 8 + 6) / 7;
        if (headerSeptets > udl) return fail(PduError::BadLength);
        const int fill = headerSeptets * 7 - headerOctets * 8;
        const QByteArray septets = UnpackSeptets(ud.mid(headerOctets), udl - headerSeptets, fill);
        sms.text = FromGsm7(septets);
        break;
    }
    case Alphabet::Eight:
        sms.text = QString::fromLatin1(ud.mid(headerOctets));
        break;
    case Alphabet::Ucs2: {
        const QByteArray body = ud.mid(headerOctets);
        if (body.size() % 2 != 0) return fail(PduError::BadLength);
        // Units are big-endian. A surrogate pair arrives as two units and joins up again in the
        // QString.
        for (int i = 0; i < body.size(); i += 2)
            sms.text.append(QChar(static_cast<char16_t>((static_cast<unsigned char>(body[i]) << 8)
                                                        | static_cast<unsigned char>(body[i + 1]))));
        break;
    }
    case Alphabet::Bad:
        break;
    }
    sms.tpduLength = static_cast<int>(bytes.size()) - tpduStart;
    return result;
}

namespace {

// One SMS-DELIVER: the header octets (with their length octet) go in front
// of the text, which is already in the alphabet's units.
std::optional<DeliverPdu> BuildOneDeliver(const QString& smsc, const QString& from, const QDateTime& sent,
                                          const QByteArray& header, const QByteArray& septets,
                                          const QString& ucs2Text, bool gsm7)
{
    // Sets type as a side effect, and both addresses share that variable, so the centre's type
    // must be written out before the sender is examined.
    auto dialable = [](const QString& number, int& type) -> std::optional<QString> {
        QString digits = number;
        type = 0x81;
        if (digits.startsWith(QLatin1Char('+'))) {
            digits.remove(0, 1);
            type = 0x91;
        }
        if (digits.isEmpty() || digits.size() > 20) return std::nullopt;
        for (const QChar c : digits)
            if (NibbleOf(c) < 0) return std::nullopt;
        return digits;
    };

    QByteArray pdu;
    int type = 0;
    const auto centre = dialable(smsc, type);
    if (!centre) return std::nullopt;
    const QByteArray centreOctets = SemiOctets(*centre);
    // Counts octets including the type octet, whereas the sender's length below counts digits.
    pdu.append(static_cast<char>(centreOctets.size() + 1));
    pdu.append(static_cast<char>(type));
    pdu.append(centreOctets);
    const int tpduStart = static_cast<int>(pdu.size());

    pdu.append(static_cast<char>(header.isEmpty() ? 0x04 : 0x44)); // SMS-DELIVER, no more messages; UDHI
    // A sender made up only of digit-set characters goes out as a number, and that includes a name
    // such as "abc". Anything else is tried as a name.
    if (const auto origin = dialable(from, type)) {
        pdu.append(static_cast<char>(origin->size()));
        pdu.append(static_cast<char>(type));
        pdu.append(SemiOctets(*origin));
    } else {
        // A name: GSM 7-bit packed, its length in semi-octets used.
        const auto name = ToGsm7(from);
        // The limit counts septets, so an extension character uses two of the 11.
        if (!name || name->isEmpty() || name->size() > 11) return std::nullopt;
        const QByteArray packed = PackSeptets(*name);
        // Rounds up to used semi-octets: 4 septets are 28 bits, so 7; 11 are 77 bits, so 20.
        pdu.append(static_cast<char>((name->size() * 7 + 3) / 4));
        pdu.append('\xD0');
        pdu.append(packed);
    }
    pdu.append('\x00'); // PID

    // The user data is built before the coding octet is written, since the branch below settles
    // dcs, udl and the octets together.
    QByteArray ud = header;
    int udl = 0;
    int dcs = 0;
    if (gsm7) {
        // Mirrors the parser's header arithmetic. An empty header gives 0 septets and 0 fill bits;
        // a 6-octet one gives 7 and 1, which leaves 153 septets for text.
        const int headerSeptets = (static_cast<int>(header.size()) * 8 + 6) / 7;
        const int fill = headerSeptets * 7 - static_cast<int>(header.size()) * 8;
        ud.append(PackSeptets(septets, fill));
        udl = headerSeptets + static_cast<int>(septets.size());
        if (udl > 160) return std::nullopt;
    } else {
        dcs = 0x08;
        for (const QChar c : ucs2Text) {
            ud.append(static_cast<char>(c.unicode() >> 8));
            ud.append(static_cast<char>(c.unicode() & 0xFF));
        }
        udl = static_cast<int>(ud.size());
        if (udl > 140) return std::nullopt;
    }
    pdu.append(static_cast<char>(dcs));

    // Service-centre time stamp in the sender's local time with its offset.
    const QDate d = sent.date();
    const QTime t = sent.time();
    pdu.append(static_cast<char>(Bcd(d.year() % 100)));
    pdu.append(static_cast<char>(Bcd(d.month())));
    pdu.append(static_cast<char>(Bcd(d.day())));
    pdu.append(static_cast<char>(Bcd(t.hour())));
    pdu.append(static_cast<char>(Bcd(t.minute())));
    pdu.append(static_cast<char>(Bcd(t.second())));
    // The offset is in quarter hours with the sign in bit 3, which the tens digit leaves free.
    // UTC+8 is 32 quarters, giving 0x23; UTC-5 is 20 quarters, giving 0x02 and with the sign 0x0A.
    const int quarters = sent.offsetFromUtc() / 900;
    int tz = Bcd(quarters < 0 ? -quarters : quarters);
    if (quarters < 0) tz |= 0x08;
    pdu.append(static_cast<char>(tz));

    pdu.append(static_cast<char>(udl));
    pdu.append(ud);

    DeliverPdu out;
    out.hex = pdu.toHex().toUpper();
    out.tpduLength = static_cast<int>(pdu.size()) - tpduStart;
    return out;
}

QByteArray ConcatHeader(int reference, int total, int sequence)
{
    // The explicit size is needed because the second octet is zero and would otherwise end the
    // string. Only the low 8 bits of the reference are sent, so it wraps at 256.
    QByteArray h("\x05\x00\x03", 3);
    h.append(static_cast<char>(reference & 0xFF));
    h.append(static_cast<char>(total));
    h.append(static_cast<char>(sequence));
    return h;
}

} // namespace

std::optional<DeliverPdu> BuildDeliverPdu(const QString& smsc, const QString& from, const QString& text,
                                          const QDateTime& sent)
{
    if (const auto septets = ToGsm7(text)) {
        // UCS-2 could not help here: more than 160 septets means at least 81 characters, already
        // over its limit of 70.
        if (septets->size() > 160) return std::nullopt;
        return BuildOneDeliver(smsc, from, sent, {}, *septets, {}, true);
    }
    if (text.size() > 70) return std::nullopt;
    return BuildOneDeliver(smsc, from, sent, {}, {}, text, false);
}

std::vector<DeliverPdu> BuildDeliverPdus(const QString& smsc, const QString& from, const QString& text,
                                         const QDateTime& sent, int reference)
{
    std::vector<DeliverPdu> out;
    // This also fails for an unusable address. The text then goes through the splitting below, and
    // the same address makes BuildOneDeliver fail there, so the result is still empty.
    if (const auto one = BuildDeliverPdu(smsc, from, text, sent)) {
        out.push_back(*one);
        return out;
    }
    // Cut into parts first, then number them.
    std::vector<QByteArray> septetParts;
    std::vector<QString> textParts;
    const auto septets = ToGsm7(text);
    if (septets) {
        for (qsizetype at = 0; at < septets->size();) {
            qsizetype take = std::min<qsizetype>(153, septets->size() - at);
            // An escape as the last septet moves to the next part with its partner: one at index
            // 152 shortens this part to 152. ToGsm7 emits 0x1B only as an escape, so the test
            // cannot misfire.
            if (at + take < septets->size() && septets->at(at + take - 1) == '\x1B') --take;
            septetParts.push_back(septets->mid(at, take));
            at += take;
        }
    } else {
        for (qsizetype at = 0; at < text.size();) {
            // 67 units are 134 octets, and with the 6-octet header they fill the 140 allowed. A
            // high surrogate in last place is left for the next part.
            qsizetype take = std::min<qsizetype>(67, text.size() - at);
            if (at + take < text.size() && text.at(at + take - 1).isHighSurrogate()) --take;
            textParts.push_back(text.mid(at, take));
            at += take;
        }
    }
    const int total = static_cast<int>(septets ? septetParts.size() : textParts.size());
    // Total and sequence are one octet each, so a longer message is refused rather than numbered
    // wrongly.
    if (total > 255) return {};
    for (int k = 0; k < total; ++k) {
        const QByteArray header = ConcatHeader(reference, total, k + 1);
        const auto part = septets ? BuildOneDeliver(smsc, from, sent, header, septetParts[k], {}, true)
                                  : BuildOneDeliver(smsc, from, sent, header, {}, textParts[k], false);
        // One failed part discards those already built, so the caller gets the whole message or
        // nothing.
        if (!part) return {};
        out.push_back(*part);
    }
    return out;
}

} // namespace sim
