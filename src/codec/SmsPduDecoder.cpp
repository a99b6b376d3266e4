#include "codec/SmsPduDecoder.h"

#include "codec/Gsm7Alphabet.h"

#include <QCoreApplication>
#include <QStringList>

#include <array>

namespace {


int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Cursor over the PDU's octets; every read checks what is left.
class Cursor {
public:
    explicit Cursor(const QByteArray& bytes) : m_bytes(bytes) {}
    bool Take(int& out) {
        if (m_pos >= m_bytes.size())
            return false;
        out = static_cast<unsigned char>(m_bytes[m_pos++]);
        return true;
    }
    bool Take(qsizetype n, QByteArray& out) {
        if (n < 0 || n > m_bytes.size() - m_pos)
            return false;
        out = m_bytes.mid(m_pos, n);
        m_pos += n;
        return true;
    }
    qsizetype Pos() const { return m_pos; }
    qsizetype Left() const { return m_bytes.size() - m_pos; }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

// Semi-octet digits: low nibble first; F pads, the rest are dial digits.
QString SemiOctetDigits(const QByteArray& octets, int count) {
    static const char kDigits[] = "0123456789*#abc";
    QString out;
    for (int i = 0; i < count && i / 2 < octets.size(); ++i) {
        const auto octet = static_cast<unsigned char>(octets[i / 2]);
        const int nibble = (i % 2 == 0) ? (octet & 0x0F) : (octet >> 4);
        if (nibble == 0x0F)
            break;
        out.append(QLatin1Char(kDigits[nibble]));
    }
    return out;
}

QString AddressText(const QByteArray& octets, int digits, int type, bool& alphanumeric) {
    alphanumeric = ((type >> 4) & 0x07) == 0x05;
    if (alphanumeric) {
        // Digits count semi-octets in use; a name is GSM 7-bit packed in them.
        const int septets = digits * 4 / 7;
        return Gsm7ToString(UnpackSeptets(octets, septets, 0));
    }
    QString text = SemiOctetDigits(octets, digits);
    if (((type >> 4) & 0x07) == 0x01)
        text.prepend(QLatin1Char('+'));
    return text;
}

// TP-OA / TP-DA / TP-RA: digit count, type, semi-octets (at most 20 digits).
bool TakeAddress(Cursor& c, SmsAddress& out, SmsPduError& error) {
    int digits = 0;
    if (!c.Take(digits) || !c.Take(out.type)) {
        error = SmsPduError::Truncated;
        return false;
    }
    if (digits > 20) {
        error = SmsPduError::BadAddress;
        return false;
    }
    QByteArray octets;
    if (!c.Take((digits + 1) / 2, octets)) {
        error = SmsPduError::Truncated;
        return false;
    }
    out.text = AddressText(octets, digits, out.type, out.alphanumeric);
    return true;
}

int SwappedBcd(int octet) { return (octet & 0x0F) * 10 + (octet >> 4); }

bool TakeTimestamp(Cursor& c, SmsTimestamp& t) {
    QByteArray o;
    if (!c.Take(7, o))
        return false;
    auto at = [&o](int i) { return static_cast<unsigned char>(o[i]); };
    t.year = SwappedBcd(at(0));
    t.month = SwappedBcd(at(1));
    t.day = SwappedBcd(at(2));
    t.hour = SwappedBcd(at(3));
    t.minute = SwappedBcd(at(4));
    t.second = SwappedBcd(at(5));
    // The zone's sign is bit 3 of the tens digit, which sits in the low nibble.
    const int zone = at(6);
    t.zoneQuarters = ((zone & 0x07) * 10 + (zone >> 4)) * ((zone & 0x08) ? -1 : 1);
    return true;
}

// The alphabet from TP-DCS (3GPP TS 23.038); reserved codings read as the
// default alphabet, as the receiving side is told to.
bool ReadCoding(DecodedSms& sms) {
    const int dcs = sms.dcs;
    const int group = dcs >> 4;
    sms.alphabet = SmsAlphabet::Gsm7;
    if (group <= 0x7) {
        if (dcs & 0x20)
            return false; // compressed
        if (dcs & 0x10)
            sms.messageClass = dcs & 0x03;
        const int alphabet = (dcs >> 2) & 0x03;
        if (alphabet == 1)
            sms.alphabet = SmsAlphabet::EightBit;
        else if (alphabet == 2)
            sms.alphabet = SmsAlphabet::Ucs2;
    } else if (group == 0xE) {
        sms.alphabet = SmsAlphabet::Ucs2;
    } else if (group == 0xF) {
        sms.messageClass = dcs & 0x03;
        if (dcs & 0x04)
            sms.alphabet = SmsAlphabet::EightBit;
    }
    return true;
}

// Walks the header's information elements; a concatenation element that
// makes no sense (part 0, part past the total) is ignored, as the standard
// asks. An element that runs past the header refuses the whole PDU.
bool ReadHeader(DecodedSms& sms) {
    const QByteArray& h = sms.header;
    qsizetype i = 1;
    while (i < h.size()) {
        if (h.size() - i < 2)
            return false;
        const int id = static_cast<unsigned char>(h[i]);
        const int len = static_cast<unsigned char>(h[i + 1]);
        i += 2;
        if (len > h.size() - i)
            return false;
        auto at = [&h, i](int k) { return static_cast<int>(static_cast<unsigned char>(h[i + k])); };
        SmsConcat concat;
        bool found = false;
        if (id == 0x00 && len == 3) {
            concat = {at(0), false, at(1), at(2)};
            found = true;
        } else if (id == 0x08 && len == 4) {
            concat = {(at(0) << 8) | at(1), true, at(2), at(3)};
            found = true;
        }
        if (found && concat.total > 0 && concat.sequence > 0 && concat.sequence <= concat.total)
            sms.concat = concat;
        i += len;
    }
    return true;
}

bool ReadUserData(Cursor& c, DecodedSms& sms, SmsPduError& error) {
    if (!c.Take(sms.userDataLength)) {
        error = SmsPduError::Truncated;
        return false;
    }
    const int udl = sms.userDataLength;
    const bool septets = sms.alphabet == SmsAlphabet::Gsm7;
    if (udl > (septets ? 160 : 140)) {
        error = SmsPduError::BadLength;
        return false;
    }
    const int octets = septets ? (udl * 7 + 7) / 8 : udl;
    QByteArray ud;
    if (!c.Take(octets, ud)) {
        error = SmsPduError::Truncated;
        return false;
    }
    if (c.Left() != 0) {
        error = SmsPduError::TrailingData;
        return false;
    }

    int headerOctets = 0;
    if (sms.firstOctet & 0x40) {
        if (ud.isEmpty()) {
            error = SmsPduError::BadLength;
            return false;
        }
        headerOctets = static_cast<unsigned char>(ud[0]) + 1;
        if (headerOctets > ud.size()) {
            error = SmsPduError::BadLength;
            return false;
        }
        sms.header = ud.left(headerOctets);
        if (!ReadHeader(sms)) {
            error = SmsPduError::BadLength;
            return false;
        }
    }
    sms.data = ud.mid(headerOctets);

    switch (sms.alphabet) {
    case SmsAlphabet::Gsm7: {
        // The text starts at the next septet boundary after the header.
        const int headerSeptets = (headerOctets * 8 + 6) / 7;
        if (headerSeptets > udl) {
            error = SmsPduError::BadLength;
            return false;
        }
        const int fill = headerSeptets * 7 - headerOctets * 8;
        sms.text = Gsm7ToString(UnpackSeptets(sms.data, udl - headerSeptets, fill));
        break;
    }
    case SmsAlphabet::Ucs2: {
        if (sms.data.size() % 2 != 0) {
            error = SmsPduError::BadLength;
            return false;
        }
        sms.text.reserve(sms.data.size() / 2);
        for (qsizetype i = 0; i + 1 < sms.data.size(); i += 2)
            sms.text.append(QChar(static_cast<char16_t>(
                (static_cast<unsigned char>(sms.data[i]) << 8) | static_cast<unsigned char>(sms.data[i + 1]))));
        break;
    }
    case SmsAlphabet::EightBit:
        break;
    }
    return true;
}

QString AddressLine(const SmsAddress& a) {
    if (a.alphanumeric)
        return QCoreApplication::translate("SmsPdu", "%1 (字母数字)").arg(a.text);
    const int ton = (a.type >> 4) & 0x07;
    const char* kind = ton == 1 ? QT_TRANSLATE_NOOP("SmsPdu", "国际号码") : ton == 2 ? QT_TRANSLATE_NOOP("SmsPdu", "国内号码") : ton == 3 ? QT_TRANSLATE_NOOP("SmsPdu", "网络专用号码")
                                                     : ton == 4 ? QT_TRANSLATE_NOOP("SmsPdu", "用户号码") : ton == 6 ? QT_TRANSLATE_NOOP("SmsPdu", "缩位号码")
                                                                                        : QT_TRANSLATE_NOOP("SmsPdu", "未知类型");
    return QStringLiteral("%1 (%2, %3)")
        .arg(a.text, QCoreApplication::translate("SmsPdu", kind), QStringLiteral("%1").arg(a.type, 2, 16, QLatin1Char('0')).toUpper());
}

QString ValidityText(const DecodedSms& sms) {
    if (sms.validityFormat == 2 && sms.validity.size() == 1) {
        const int minutes = RelativeValidityMinutes(static_cast<unsigned char>(sms.validity[0]));
        // The counts are worked out first: lupdate misreads a division
        // inside the call's arguments.
        const int days = minutes / (24 * 60);
        const int hours = minutes / 60;
        if (minutes % (24 * 60) == 0)
            return QCoreApplication::translate("SmsPdu", "%n 天", nullptr, days);
        if (minutes % 60 == 0)
            return QCoreApplication::translate("SmsPdu", "%n 小时", nullptr, hours);
        return QCoreApplication::translate("SmsPdu", "%n 分钟", nullptr, minutes);
    }
    if (sms.validityFormat == 3 && sms.validity.size() == 7) {
        Cursor c(sms.validity);
        SmsTimestamp t;
        if (TakeTimestamp(c, t))
            return QCoreApplication::translate("SmsPdu", "至 %1").arg(t.Text());
    }
    if (sms.validityFormat == 1)
        return QCoreApplication::translate("SmsPdu", "增强格式 %1").arg(QString::fromLatin1(sms.validity.toHex(' ').toUpper()));
    return QCoreApplication::translate("SmsPdu", "无");
}

} // namespace

QString SmsTimestamp::Text() const {
    const int q = zoneQuarters < 0 ? -zoneQuarters : zoneQuarters;
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1-%2-%3 %4:%5:%6 %7%8:%9")
        .arg(two(year), two(month), two(day), two(hour), two(minute), two(second))
        .arg(zoneQuarters < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(two(q / 4), two(q % 4 * 15));
}

QString SmsTimestamp::Iso() const {
    const int q = zoneQuarters < 0 ? -zoneQuarters : zoneQuarters;
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("20%1-%2-%3T%4:%5:%6%7%8:%9")
        .arg(two(year), two(month), two(day), two(hour), two(minute), two(second))
        .arg(zoneQuarters < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(two(q / 4), two(q % 4 * 15));
}

QString Gsm7ToString(QByteArrayView septets) {
    QString out;
    out.reserve(septets.size());
    for (qsizetype i = 0; i < septets.size(); ++i) {
        const int s = septets[i] & 0x7F;
        if (s != 0x1B) {
            out.append(QChar(Gsm7Char(s)));
            continue;
        }
        if (i + 1 >= septets.size()) {
            out.append(QLatin1Char(' '));
            break;
        }
        out.append(QChar(Gsm7ExtensionChar(septets[++i] & 0x7F)));
    }
    return out;
}

QByteArray UnpackSeptets(QByteArrayView octets, int count, int fillBits) {
    QByteArray out;
    if (count <= 0 || fillBits < 0)
        return out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qsizetype bit = fillBits + static_cast<qsizetype>(i) * 7;
        const qsizetype idx = bit / 8;
        if (idx >= octets.size())
            break;
        const int shift = static_cast<int>(bit % 8);
        unsigned v = static_cast<unsigned char>(octets[idx]);
        if (idx + 1 < octets.size())
            v |= static_cast<unsigned>(static_cast<unsigned char>(octets[idx + 1])) << 8;
        else if (shift > 1)
            break; // the septet would need bits that are not there
        out.append(static_cast<char>((v >> shift) & 0x7F));
    }
    return out;
}

int RelativeValidityMinutes(int vp) {
    if (vp <= 143)
        return (vp + 1) * 5;
    if (vp <= 167)
        return 12 * 60 + (vp - 143) * 30;
    if (vp <= 196)
        return (vp - 166) * 24 * 60;
    return (vp - 192) * 7 * 24 * 60;
}

SmsDecodeResult DecodeSmsPdu(QByteArrayView hex, SmsDirection direction) {
    SmsDecodeResult result;
    auto fail = [&result](SmsPduError e) {
        result.error = e;
        return result;
    };
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return fail(SmsPduError::NotHex);
    QByteArray bytes(hex.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int hi = HexValue(hex[2 * i]);
        const int lo = HexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return fail(SmsPduError::NotHex);
        bytes[i] = static_cast<char>((hi << 4) | lo);
    }

    Cursor c(bytes);
    DecodedSms& sms = result.sms;
    SmsPduError error = SmsPduError::None;

    int scaLength = 0;
    if (!c.Take(scaLength))
        return fail(SmsPduError::Truncated);
    if (scaLength > 0) {
        if (scaLength > 11)
            return fail(SmsPduError::BadAddress);
        SmsAddress centre;
        QByteArray digits;
        if (!c.Take(centre.type) || !c.Take(scaLength - 1, digits))
            return fail(SmsPduError::Truncated);
        centre.text = AddressText(digits, (scaLength - 1) * 2, centre.type, centre.alphanumeric);
        sms.centre = centre;
    }
    const qsizetype tpduStart = c.Pos();

    if (!c.Take(sms.firstOctet))
        return fail(SmsPduError::Truncated);
    const int mti = sms.firstOctet & 0x03;
    if (direction == SmsDirection::ToNetwork) {
        if (mti != 1)
            return fail(SmsPduError::UnsupportedType);
        sms.kind = SmsKind::Submit;
        if (!c.Take(sms.messageReference))
            return fail(SmsPduError::Truncated);
        if (!TakeAddress(c, sms.address, error))
            return fail(error);
        if (!c.Take(sms.pid) || !c.Take(sms.dcs))
            return fail(SmsPduError::Truncated);
        sms.validityFormat = (sms.firstOctet >> 3) & 0x03;
        const int vpOctets = sms.validityFormat == 2 ? 1 : sms.validityFormat == 0 ? 0 : 7;
        if (!c.Take(vpOctets, sms.validity))
            return fail(SmsPduError::Truncated);
    } else if (mti == 0 || mti == 3) {
        // A reserved type is read as SMS-DELIVER, as the standard asks.
        sms.kind = SmsKind::Deliver;
        if (!TakeAddress(c, sms.address, error))
            return fail(error);
        SmsTimestamp t;
        if (!c.Take(sms.pid) || !c.Take(sms.dcs) || !TakeTimestamp(c, t))
            return fail(SmsPduError::Truncated);
        sms.timestamp = t;
    } else if (mti == 2) {
        sms.kind = SmsKind::StatusReport;
        if (!c.Take(sms.messageReference))
            return fail(SmsPduError::Truncated);
        if (!TakeAddress(c, sms.address, error))
            return fail(error);
        SmsTimestamp sent;
        SmsTimestamp done;
        if (!TakeTimestamp(c, sent) || !TakeTimestamp(c, done) || !c.Take(sms.status))
            return fail(SmsPduError::Truncated);
        sms.timestamp = sent;
        sms.discharge = done;
        // The optional tail: parameter indicator, then what it announces.
        int pi = 0;
        if (c.Left() == 0 || !c.Take(pi) || (pi & 0x07) == 0) {
            if (c.Left() != 0)
                return fail(SmsPduError::TrailingData);
            sms.tpduLength = static_cast<int>(bytes.size() - tpduStart);
            return result;
        }
        if ((pi & 0x01) && !c.Take(sms.pid))
            return fail(SmsPduError::Truncated);
        if ((pi & 0x02) && !c.Take(sms.dcs))
            return fail(SmsPduError::Truncated);
        if (!ReadCoding(sms))
            return fail(SmsPduError::Compressed);
        if (!(pi & 0x04)) {
            if (c.Left() != 0)
                return fail(SmsPduError::TrailingData);
            sms.tpduLength = static_cast<int>(bytes.size() - tpduStart);
            return result;
        }
        if (!ReadUserData(c, sms, error))
            return fail(error);
        sms.tpduLength = static_cast<int>(bytes.size() - tpduStart);
        return result;
    } else {
        return fail(SmsPduError::UnsupportedType); // SMS-SUBMIT-REPORT
    }

    if (!ReadCoding(sms))
        return fail(SmsPduError::Compressed);
    if (!ReadUserData(c, sms, error))
        return fail(error);
    sms.tpduLength = static_cast<int>(bytes.size() - tpduStart);
    return result;
}

QString SmsPduErrorText(SmsPduError error) {
    switch (error) {
    case SmsPduError::None: return QCoreApplication::translate("SmsPdu", "无错误");
    case SmsPduError::NotHex: return QCoreApplication::translate("SmsPdu", "不是十六进制PDU");
    case SmsPduError::Truncated: return QCoreApplication::translate("SmsPdu", "PDU不完整(字段超出末尾)");
    case SmsPduError::BadAddress: return QCoreApplication::translate("SmsPdu", "地址长度无效");
    case SmsPduError::UnsupportedType: return QCoreApplication::translate("SmsPdu", "不支持的消息类型");
    case SmsPduError::Compressed: return QCoreApplication::translate("SmsPdu", "压缩编码,无法解码");
    case SmsPduError::BadLength: return QCoreApplication::translate("SmsPdu", "用户数据长度与内容不符");
    case SmsPduError::TrailingData: return QCoreApplication::translate("SmsPdu", "用户数据之后还有多余字节");
    }
    return {};
}

QString DescribeSms(const DecodedSms& sms) {
    QStringList lines;
    switch (sms.kind) {
    case SmsKind::Deliver:
        lines << QCoreApplication::translate("SmsPdu", "SMS-DELIVER (收到的短信)");
        break;
    case SmsKind::Submit:
        lines << QCoreApplication::translate("SmsPdu", "SMS-SUBMIT (发出的短信), 参考号 %1").arg(sms.messageReference);
        break;
    case SmsKind::StatusReport:
        lines << QCoreApplication::translate("SmsPdu", "SMS-STATUS-REPORT (状态报告), 参考号 %1").arg(sms.messageReference);
        break;
    }
    if (sms.centre)
        lines << QCoreApplication::translate("SmsPdu", "短消息中心: %1").arg(AddressLine(*sms.centre));
    else
        lines << QCoreApplication::translate("SmsPdu", "短消息中心: 模块中保存的号码");
    switch (sms.kind) {
    case SmsKind::Deliver:
        lines << QCoreApplication::translate("SmsPdu", "发件人: %1").arg(AddressLine(sms.address));
        break;
    case SmsKind::Submit:
    case SmsKind::StatusReport:
        lines << QCoreApplication::translate("SmsPdu", "收件人: %1").arg(AddressLine(sms.address));
        break;
    }
    if (sms.timestamp)
        lines << QCoreApplication::translate("SmsPdu", "时间: %1").arg(sms.timestamp->Text());
    if (sms.kind == SmsKind::StatusReport) {
        if (sms.discharge)
            lines << QCoreApplication::translate("SmsPdu", "处理时间: %1").arg(sms.discharge->Text());
        lines << QCoreApplication::translate("SmsPdu", "状态: %1 (%2)")
                     .arg(sms.status)
                     .arg(sms.status == 0 ? QCoreApplication::translate("SmsPdu", "已送达") : sms.status < 0x20 ? QCoreApplication::translate("SmsPdu", "已完成")
                                                         : sms.status < 0x40 ? QCoreApplication::translate("SmsPdu", "仍在尝试")
                                                                             : QCoreApplication::translate("SmsPdu", "失败"));
    }
    if (sms.kind == SmsKind::Submit)
        lines << QCoreApplication::translate("SmsPdu", "有效期: %1").arg(ValidityText(sms));
    const char* alphabet = sms.alphabet == SmsAlphabet::Gsm7       ? QT_TRANSLATE_NOOP("SmsPdu", "GSM 7位默认字母表")
                           : sms.alphabet == SmsAlphabet::EightBit ? QT_TRANSLATE_NOOP("SmsPdu", "8位数据")
                                                                   : "UCS-2";
    QString coding = QCoreApplication::translate("SmsPdu", "编码: %1 (DCS %2)")
                         .arg(QCoreApplication::translate("SmsPdu", alphabet))
                         .arg(QStringLiteral("%1").arg(sms.dcs, 2, 16, QLatin1Char('0')).toUpper());
    if (sms.messageClass >= 0)
        coding += QCoreApplication::translate("SmsPdu", ", %1 类").arg(sms.messageClass);
    lines << coding;
    if (sms.alphabet == SmsAlphabet::Gsm7)
        lines << QCoreApplication::translate("SmsPdu", "用户数据长度: %n 个7位字符", nullptr, sms.userDataLength);
    else
        lines << QCoreApplication::translate("SmsPdu", "用户数据长度: %n 字节", nullptr, sms.userDataLength);
    if (sms.concat)
        lines << QCoreApplication::translate("SmsPdu", "长短信: 第 %1/%2 部分, %3位参考号 %4")
                     .arg(sms.concat->sequence)
                     .arg(sms.concat->total)
                     .arg(sms.concat->reference16 ? 16 : 8)
                     .arg(sms.concat->reference);
    else if (!sms.header.isEmpty())
        lines << QCoreApplication::translate("SmsPdu", "用户数据头: %1").arg(QString::fromLatin1(sms.header.toHex(' ').toUpper()));
    if (sms.alphabet == SmsAlphabet::EightBit)
        lines << QCoreApplication::translate("SmsPdu", "数据: %1").arg(QString::fromLatin1(sms.data.toHex(' ').toUpper()));
    else
        lines << QCoreApplication::translate("SmsPdu", "内容: %1").arg(sms.text);
    return lines.join(QLatin1Char('\n'));
}

namespace {

bool IsHexDigits(QByteArrayView s) {
    for (const char c : s)
        if (HexValue(c) < 0)
            return false;
    return true;
}

} // namespace

QString ExplainSmsTraffic(QByteArrayView bytes, bool transmit, qsizetype maxBytes) {
    if (bytes.size() > maxBytes)
        bytes = bytes.first(maxBytes);
    QStringList notes;
    bool afterHeader = false; // the previous line announced a PDU
    qsizetype start = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        const char c = i < bytes.size() ? bytes[i] : '\n';
        if (c != '\r' && c != '\n' && c != '\x1A' && c != '\x1B')
            continue;
        const QByteArrayView line = bytes.sliced(start, i - start).trimmed();
        start = i + 1;
        if (line.isEmpty())
            continue;
        const bool announced = afterHeader || (transmit && c == '\x1A');
        afterHeader = !transmit && (line.startsWith("+CMGL:") || line.startsWith("+CMGR:") ||
                                    line.startsWith("+CMT:"));
        if (line.size() < 16 || line.size() % 2 != 0 || !IsHexDigits(line)) {
            if (announced && !afterHeader && IsHexDigits(line))
                notes << QCoreApplication::translate("SmsPdu", "PDU无法解码: %1").arg(SmsPduErrorText(SmsPduError::NotHex));
            continue;
        }
        SmsDecodeResult r =
            DecodeSmsPdu(line, transmit ? SmsDirection::ToNetwork : SmsDirection::FromNetwork);
        // Stored outgoing messages are listed as SMS-SUBMITs.
        if (!r.ok() && !transmit) {
            SmsDecodeResult submit = DecodeSmsPdu(line, SmsDirection::ToNetwork);
            if (submit.ok())
                r = submit;
        }
        if (r.ok())
            notes << DescribeSms(r.sms);
        else if (announced)
            notes << QCoreApplication::translate("SmsPdu", "PDU无法解码: %1").arg(SmsPduErrorText(r.error));
    }
    return notes.join(QStringLiteral("\n\n"));
}
