#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The GSM 7-bit default alphabet (3GPP TS 23.038) for sending: text to
// septets and septets to octets. Pure functions, no state.

// Characters one SMS carries in 7-bit: alone, and as a part of a
// concatenated message (its 6-octet header takes 7 septets).
constexpr int kGsm7SingleSeptets = 160;
constexpr int kGsm7ConcatSeptets = 153;

// The septets of the text: one per character of the default table, two
// (0x1B and the code) for one of its extension table ("€", "[", "{" …);
// nothing when a character is in neither, so the text must go as UCS-2.
std::optional<QByteArray> Gsm7Septets(QStringView text);

// Septets the text takes in 7-bit, -1 when it cannot go in 7-bit.
int Gsm7Length(QStringView text);

// The septets split into the parts of a concatenated message: one part when
// they fit kGsm7SingleSeptets, else parts of at most kGsm7ConcatSeptets,
// never cutting an escape from the code after it.
QList<QByteArray> Gsm7Parts(const QByteArray& septets);

// The septets packed into octets, the low bits first, after fillBits zero
// bits (0..6) that align them after a user-data header.
QByteArray PackGsm7(QByteArrayView septets, int fillBits = 0);

// The parts a text takes as an SMS: in 7-bit when it can and ucs2 is false,
// else in UCS-2 (70 characters, 67 a part; a character outside the basic
// plane counts two).
int SmsPartCount(QStringView text, bool ucs2);
