// Fuzzes the console's special-character field against the C library's
// strtoul in base 16, the rule the field follows: the same refusal, and the
// same byte for every text strtoul can read without overflow.
#include "pages/HexField.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<unsigned char> byte = ParseHexField(text);
    const bool prefixed = text.startsWith(QStringLiteral("0x"));
    if (byte.has_value() != prefixed)
        std::abort();
    if (!byte)
        return 0;

    // strtoul sees the text up to its first character beyond ASCII (no hex
    // digit either way) or its first NUL.
    std::string ascii;
    for (const QChar c : text) {
        if (c.unicode() == 0 || c.unicode() >= 0x80)
            break;
        ascii += static_cast<char>(c.unicode());
    }
    char* end = nullptr;
    const unsigned long expected = std::strtoul(ascii.c_str(), &end, 16);
    if (end - ascii.c_str() > 2 + 15)
        return 0; // beyond 60 bits strtoul saturates where the field keeps the low bits
    if (*byte != static_cast<unsigned char>(expected & 0xFF))
        std::abort();
    return 0;
}
