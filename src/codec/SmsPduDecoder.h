#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Decodes the SMS PDUs that pass the serial line in PDU mode: a service-centre
// address (3GPP TS 24.011) followed by an SMS-DELIVER, SMS-SUBMIT or
// SMS-STATUS-REPORT TPDU (3GPP TS 23.040), written as hex digits. Every field
// is read through a bounds-checked cursor and every length is checked against
// what is there: a PDU that is cut short, announces more than it holds or
// carries bytes after its user data is refused, never read past.

// Which way the TPDU travels decides what its message type means.
enum class SmsDirection {
    FromNetwork, // what the module reports: SMS-DELIVER, SMS-STATUS-REPORT
    ToNetwork,   // what the host sends: SMS-SUBMIT
};

enum class SmsKind { Deliver, Submit, StatusReport };

enum class SmsAlphabet { Gsm7, EightBit, Ucs2 };

enum class SmsPduError {
    None,
    NotHex,          // odd count of digits, a non-hex character, or empty
    Truncated,       // a field runs past the end
    BadAddress,      // an address longer than the format allows
    UnsupportedType, // a message type this decoder does not read
    Compressed,      // compressed user data (TS 23.042)
    BadLength,       // TP-UDL or the header length disagrees with the data
    TrailingData,    // octets after the user data
};

struct SmsAddress {
    int type = 0;      // type-of-address octet
    QString text;      // "+8613912345678", "10086" or an alphanumeric name
    bool alphanumeric = false;
};

// Service-centre time stamp: local time of the centre and its offset from
// UTC in quarters of an hour.
struct SmsTimestamp {
    int year = 0; // two digits as sent
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int zoneQuarters = 0;

    // "24-05-01 16:05:03 +08:00"
    QString Text() const;
    // ISO 8601 with its zone: "2024-05-01T16:05:03+08:00" (the two-digit
    // year read as 20yy).
    QString Iso() const;
};

// A part of a concatenated message (information element 0x00 or 0x08).
struct SmsConcat {
    int reference = 0;
    bool reference16 = false;
    int total = 0;
    int sequence = 0;
};

struct DecodedSms {
    SmsKind kind = SmsKind::Deliver;
    std::optional<SmsAddress> centre; // absent when the length octet is 0
    int firstOctet = 0;
    int messageReference = 0; // SUBMIT and STATUS-REPORT
    SmsAddress address;       // originator (DELIVER), recipient (SUBMIT, STATUS-REPORT)
    int pid = 0;
    int dcs = 0;
    SmsAlphabet alphabet = SmsAlphabet::Gsm7;
    int messageClass = -1;                  // 0..3, or -1 when the coding names none
    std::optional<SmsTimestamp> timestamp;  // DELIVER, STATUS-REPORT
    std::optional<SmsTimestamp> discharge;  // STATUS-REPORT
    int status = -1;                        // STATUS-REPORT TP-ST
    int validityFormat = 0;                 // SUBMIT TP-VPF
    QByteArray validity;                    // SUBMIT TP-VP octets
    int userDataLength = 0;                 // TP-UDL as sent
    QByteArray header;                      // the user-data header with its length octet
    std::optional<SmsConcat> concat;
    QByteArray data;                        // user data after the header, as octets
    QString text;                           // decoded for 7-bit and UCS-2; empty for 8-bit
    int tpduLength = 0;                     // octets without the service-centre part
};

struct SmsDecodeResult {
    SmsPduError error = SmsPduError::None;
    DecodedSms sms;
    bool ok() const { return error == SmsPduError::None; }
};

// hex: the PDU as the module takes or gives it, service-centre part first.
SmsDecodeResult DecodeSmsPdu(QByteArrayView hex, SmsDirection direction);

// The GSM 7-bit default alphabet with its extension table, one septet per
// byte. An escape to an unknown extension shows the base character, as the
// alphabet's rules ask; an escape at the end shows a space.
QString Gsm7ToString(QByteArrayView septets);

// Septets of `count` packed into octets, after `fillBits` zero bits; a septet
// that lies past the octets given is not produced.
QByteArray UnpackSeptets(QByteArrayView octets, int count, int fillBits);

// What a user reads about the PDU: type, numbers, time, coding, parts, text;
// one field per line. Texts go through tr() of the "SmsPdu" context.
QString DescribeSms(const DecodedSms& sms);
QString SmsPduErrorText(SmsPduError error);

// How long a relative validity period (TP-VP, one octet) lasts, in minutes.
int RelativeValidityMinutes(int vp);

// The SMS PDUs in one transfer on the line, explained for the traffic log:
// hex lines of at least 16 digits that decode in the transfer's direction
// (a body before Ctrl-Z on the way out; a line after "+CMGL:", "+CMGR:" or
// "+CMT:" on the way in, which also says why it does not decode). Empty when
// the transfer holds none. Only the first maxBytes bytes are looked at.
QString ExplainSmsTraffic(QByteArrayView bytes, bool transmit, qsizetype maxBytes = 8192);
