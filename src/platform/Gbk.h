#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The one place where text meets the GBK code page: widget text becomes GBK
// bytes where the module tool reads an edit, and GBK bytes become UTF-16 for
// the wire and for display.
namespace platform {

// GBK bytes for the text, or nothing when a character has no GBK form
// (an emoji, most scripts outside Chinese). Never substitutes silently.
// Without a converter only ASCII, which GBK keeps as it is, can be encoded.
std::optional<QByteArray> ToGbk(const QString& text);

// Text for GBK bytes; malformed sequences become U+FFFD. Without a converter
// every byte from 0x80 up does.
QString FromGbk(QByteArrayView bytes);

// Whether Qt has a GBK converter; it has one only when built with ICU.
bool GbkAvailable();

// Whether the Qt in use was built with ICU (its library is loaded), found
// without opening a converter, which maps about a megabyte of ICU.
bool QtHasIcu();

// What the user is told once at start-up when the converter is missing, or
// nothing when it is there.
std::optional<QString> GbkConverterProblem();

// Which converter the conversions ask Qt for ("GBK"); returns the previous
// name. Tests name one that does not exist to stand for a Qt without ICU.
const char* SetGbkConverterName(const char* name);

// The GBK lead-byte test: 0x81..0xFE starts a two-byte character.
constexpr bool IsGbkLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// GBK bytes of a text for the module, or nothing when a character cannot
// travel intact: one GBK cannot carry, or one whose GBK form is a single
// byte of 0x80 or above (the euro sign), which the UTF-16 conversion's
// high-bit rule would merge with the character after it.
std::optional<QByteArray> SendableGbk(const QString& text);

} // namespace platform
