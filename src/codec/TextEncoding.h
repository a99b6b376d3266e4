#pragma once

#include <QByteArray>

#include <cstdint>

// Conversions from GBK text (the bytes an edit yields) to the UCS-2 forms the
// module takes. Character boundaries follow the high bit of a byte, not the
// GBK lead-byte table: a byte below 0x80 is one character, any other byte
// starts a two-byte character with the byte after it (for the last byte of the
// text, with the terminating NUL). A two-byte sequence that does not convert
// to exactly one UTF-16 code unit becomes U+FFFD.

// The text as UCS-2 in upper-case hex, four digits per character, high byte
// first. out is cleared first.
void AnsiToUcs2Hex(const QByteArray& text, QByteArray& out);

// Bytes the text occupies in UCS-2: 2 per character.
int Ucs2ByteCount(const QByteArray& text);

// Writes the text as UTF-16LE (no byte-order mark) into out, at most room
// bytes; a character whose two bytes would not fit is not written. Returns the
// bytes written, which equals Ucs2ByteCount(text) when the room suffices.
int AnsiToUtf16Le(const QByteArray& text, std::uint8_t* out, int room);
