// Fuzzes the classification of received chunks together with the parser of
// identification replies, as a chunk goes through both: the code is always
// one of the reply codes and names a keyword the chunk really holds, and the
// identification word stays within its field.
#include "serial/IdReply.h"
#include "serial/ReplyCodes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace {

bool Holds(std::string_view text, std::string_view keyword) {
    return text.find(keyword) != std::string_view::npos;
}

// Whether the text holds a keyword that the code stands for.
bool HoldsKeywordOf(std::string_view text, int code) {
    switch (code) {
    case WM_RSP_CONNECT: return Holds(text, "CONNECT");
    case WM_RSP_RXGET: return Holds(text, "+CIPRXGET");
    case WM_RSP_SEND_OK: return Holds(text, "SEND OK");
    case WM_RSP_CLOSED: return Holds(text, "CLOSE OK") || Holds(text, "NO CARRIER");
    case WM_RSP_SHUT: return Holds(text, "SHUT OK");
    case WM_RSP_PROMPT: return Holds(text, ">");
    case WM_RSP_ERROR: return Holds(text, "ERROR");
    case WM_RSP_NEW_SMS: return Holds(text, "+CMTI");
    case WM_RSP_OK: return Holds(text, "OK");
    default: return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int code = ClassifyReply(text);
    if (code == WM_RSP_OTHER) {
        // Nothing the module's replies are known by.
        for (int known : {WM_RSP_CONNECT, WM_RSP_RXGET, WM_RSP_SEND_OK, WM_RSP_CLOSED, WM_RSP_SHUT,
                          WM_RSP_PROMPT, WM_RSP_ERROR, WM_RSP_NEW_SMS, WM_RSP_OK})
            if (HoldsKeywordOf(text, known))
                std::abort();
    } else if (!HoldsKeywordOf(text, code)) {
        std::abort();
    }
    // ">" outranks everything below it, so a prompt is never taken for OK.
    if (Holds(text, ">") && (code == WM_RSP_OK || code == WM_RSP_ERROR))
        std::abort();

    // An identification step reads the chunk that the classifier let through.
    if (code == WM_RSP_OK) {
        const QByteArrayView reply(text.data(), static_cast<qsizetype>(text.size()));
        for (const char* prefix : {"", "Revision:", "+CGSN:"}) {
            const QByteArray word = ParseIdReply(reply, QByteArrayView(prefix));
            if (word.size() > kIdFieldMax)
                std::abort();
            for (char c : word)
                if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                    std::abort();
            // The word is a piece of the reply, never made up.
            if (!word.isEmpty() && !Holds(text, std::string_view(word.constData(), word.size())))
                std::abort();
        }
    }
    return 0;
}
