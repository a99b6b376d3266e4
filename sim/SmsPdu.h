#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// SMS PDUs as the module sees them on its serial line (3GPP TS 23.040 TPDUs
// behind a TS 24.011 service-centre address, written as hex digits).
namespace sim {

// One SMS-SUBMIT that the module accepted, decoded for tests and for the
// simulator's console.
struct SubmittedSms {
    QString smsc;        // "+8613800100500"; the configured centre when the PDU carried none
    QString destination; // "+8610086" for an international (0x91) number
    int firstOctet = 0;
    int messageReference = 0; // TP-MR as sent by the host
    int pid = 0;
    int dcs = 0;
    QString text;        // user data decoded from GSM 7-bit, 8-bit (Latin-1) or UCS-2
    QByteArray udh;      // user-data header octets, when TP-UDHI is set
    int tpduLength = 0;  // octets without the service-centre part
    QByteArray pduHex;   // the hex digits exactly as the host sent them
    int mr = 0;          // the reference the module answered with in "+CMGS: <mr>"
};

enum class PduError {
    None,
    NotHex,      // odd count of digits or a non-hex character
    Truncated,   // a field runs past the end
    BadAddress,  // address digits that are not semi-octets
    NotSubmit,   // TP-MTI is not SMS-SUBMIT
    BadCoding,   // compressed or unsupported data coding
    BadLength,   // TP-UDL disagrees with the user data
    TrailingData // octets after the user data
};

struct ParsedSubmit {
    PduError error = PduError::None;
    SubmittedSms sms;
    bool hasSmsc = false;
};

// Parses a PDU-mode body (hex digits, no Ctrl-Z). The result's tpduLength is
// what AT+CMGS=<n> must announce.
ParsedSubmit ParseSubmitPdu(const QByteArray& hex);

// Builds an SMS-DELIVER PDU as hex (service-centre part included) for a
// message from `from` carrying `text`: GSM 7-bit when every character has a
// default-alphabet form, else UCS-2. Nothing when the text does not fit one
// message (160 septets / 70 UCS-2 units) or a number is not dialable.
struct DeliverPdu {
    QByteArray hex;
    int tpduLength = 0;
};
std::optional<DeliverPdu> BuildDeliverPdu(const QString& smsc, const QString& from,
                                          const QString& text, const QDateTime& sent);

// The SMS-DELIVER PDUs of a message as the network hands it over: one when
// the text fits one message, else the parts of a concatenated message
// (user-data header 05 00 03 <reference> <total> <sequence>; 153 septets or
// 67 UCS-2 units a part, never splitting an escape pair or a surrogate
// pair). A `from` that is not dialable (letters) is sent as an alphanumeric
// originator of at most 11 GSM characters. Empty when it cannot be built.
std::vector<DeliverPdu> BuildDeliverPdus(const QString& smsc, const QString& from,
                                         const QString& text, const QDateTime& sent,
                                         int reference);

// Semi-octet (swapped BCD) address digits; "+" in front for type 0x91.
// Nothing when a nibble is not a dialable digit.
std::optional<QString> DecodeAddressDigits(const QByteArray& octets, int digitCount, int type);

// GSM 7-bit default alphabet (with its extension table) for `text`, one
// septet per byte; nothing when a character has no such form.
std::optional<QByteArray> ToGsm7(const QString& text);
QString FromGsm7(const QByteArray& septets);

// Septet packing: `fillBits` zero bits precede the first septet (after a
// user-data header).
QByteArray PackSeptets(const QByteArray& septets, int fillBits = 0);
QByteArray UnpackSeptets(const QByteArray& octets, int septetCount, int fillBits = 0);

} // namespace sim
