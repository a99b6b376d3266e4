// Fuzzes the parser of the module's identification replies: whatever the
// module sends, it never reads outside the reply and never returns more than
// the field holds.
#include "serial/IdReply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView reply(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const char* prefix : {"", "Revision:"}) {
        const QByteArray word = ParseIdReply(reply, QByteArrayView(prefix));
        if (word.size() > kIdFieldMax)
            std::abort();
        // The word is never empty-padded: no white space, CR or LF inside.
        for (char c : word)
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                std::abort();
    }
    return 0;
}
