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
std::optional<QByteArray> ToGbk(const QString& text);

// Text for GBK bytes; malformed sequences become U+FFFD.
QString FromGbk(QByteArrayView bytes);

// The GBK lead-byte test: 0x81..0xFE starts a two-byte character.
constexpr bool IsGbkLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

} // namespace platform
