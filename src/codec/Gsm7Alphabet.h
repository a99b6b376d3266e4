#pragma once

#include <optional>

// The GSM 03.38 default alphabet and its extension table (after 0x1B), in
// one place for the 7-bit sending and the PDU decoder.

// The character of a septet of the default table, and of a code of the
// extension table; an unknown extension code gives the default table's
// character, as receivers are told to.
char16_t Gsm7Char(int septet);
char16_t Gsm7ExtensionChar(int code);
// The septet or extension code of a character; none when the table has
// no such character (the escape itself is no character).
std::optional<char> Gsm7DefaultSeptet(char16_t c);
std::optional<char> Gsm7ExtensionCode(char16_t c);
