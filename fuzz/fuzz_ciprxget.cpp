// The reader of the module's TCP/IP replies: bytes straight from the module,
// in reads of any size. The first input byte picks the read size.
#include "serial/CipRxGet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Digest {
    QByteArray lines; // every line and marker, separated by NUL
    QByteArray data;
};

Digest Run(QByteArrayView input, std::size_t readSize) {
    CipRxGetReader reader;
    std::vector<CipEvent> events;
    for (qsizetype at = 0; at < input.size(); at += static_cast<qsizetype>(readSize)) {
        reader.Feed(input.sliced(at, std::min<qsizetype>(static_cast<qsizetype>(readSize), input.size() - at)), events);
        if (reader.DataPending() < 0 || reader.DataPending() > CipRxGetReader::kFetchMax)
            std::abort();
    }
    Digest d;
    qsizetype dataInFetch = 0;
    for (const CipEvent& e : events) {
        switch (e.kind) {
        case CipEvent::Line:
            if (e.bytes.isEmpty() || e.bytes.size() > CipRxGetReader::kLineMax || e.bytes.contains('\r') ||
                e.bytes.contains('\n'))
                std::abort();
            d.lines += e.bytes + '\0';
            break;
        case CipEvent::Prompt:
            d.lines += ">\0";
            break;
        case CipEvent::Data:
            if (e.bytes.isEmpty())
                std::abort();
            dataInFetch += e.bytes.size();
            if (dataInFetch > CipRxGetReader::kFetchMax)
                std::abort();
            d.data += e.bytes;
            break;
        case CipEvent::FetchDone:
            if (e.left < 0)
                std::abort();
            dataInFetch = 0;
            d.lines += "done\0";
            break;
        }
    }
    if (d.data.size() > input.size())
        std::abort();
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t readSize = 1 + bytes[0] % 64;
    const QByteArrayView input(reinterpret_cast<const char*>(bytes + 1), static_cast<qsizetype>(size - 1));
    const Digest whole = Run(input, static_cast<std::size_t>(input.size()) + 1);
    const Digest pieces = Run(input, readSize);
    // The prompt is the one reply known by the pause after it, so only
    // streams without one must read the same however they are cut.
    if (!input.contains('>') && (whole.lines != pieces.lines || whole.data != pieces.data))
        std::abort();
    return 0;
}
