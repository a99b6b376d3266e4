#pragma once

#include <QByteArray>
#include <QList>

// An SMS-SUBMIT PDU in hex, service-centre address in front, as AT+CMGS takes
// it in PDU mode, and the TPDU length (octets without the service-centre part)
// that AT+CMGS announces.
struct SubmitPdu {
    QByteArray pdu;
    int tpduLength = 0;
};

// Builds the PDU from the centre and recipient as typed in the SMS page and
// GBK text sent as UCS-2. A number starting with "+" goes without it, marked
// international (91); any other goes whole, marked unknown (81), as dialled.
// The digits are copied into semi-octets unchecked. Validity period
// relative, four days. TP-UDL is the user data's octet count modulo 256.
SubmitPdu BuildSubmitPdu(const QByteArray& centre, const QByteArray& recipient,
                         const QByteArray& text);

// Characters of UCS-2 text one SMS-SUBMIT carries: alone, and as a part of a
// concatenated message, whose 6-octet header (8-bit reference) leaves 134
// octets.
constexpr int kSinglePartChars = 70;
constexpr int kConcatPartChars = 67;

// How many messages the text of `chars` characters takes: one up to
// kSinglePartChars, else parts of kConcatPartChars.
int ConcatPartCount(int chars);

// The text as concatenated SMS-SUBMIT PDUs, one per part, each like
// BuildSubmitPdu's (same numbers, coding and validity) with TP-UDHI set and a
// user-data header 05 00 03 <reference> <total> <sequence>. Text that fits
// one message gives exactly BuildSubmitPdu's one PDU, with no header. Parts
// are cut at character boundaries of the GBK text (the same high-bit rule as
// AnsiToUcs2Hex). More than 255 parts cannot be numbered: nothing then.
QList<SubmitPdu> BuildConcatSubmitPdus(const QByteArray& centre, const QByteArray& recipient,
                                       const QByteArray& text, int reference);

// The same in the GSM 7-bit default alphabet (TP-DCS 00), from the text's
// septets (Gsm7Septets): one message up to 160 septets, else parts of at most
// 153 under `reference`, each header followed by one fill bit. Nothing for
// more than 255 parts.
QList<SubmitPdu> BuildGsm7SubmitPdus(const QByteArray& centre, const QByteArray& recipient,
                                     const QByteArray& septets, int reference);
