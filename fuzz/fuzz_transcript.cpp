// Fuzzes the transcript reader (a file a user hands to quillet-sim --replay):
// it never reads outside the text, and whatever it accepts writes back to a
// text that reads as the same records.
#include "serial/Transcript.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const TranscriptParse parsed = ParseTranscript(text);
    if (!parsed.Ok() && parsed.errorLine < 1)
        std::abort();
    QByteArray again = TranscriptHeader();
    for (const TranscriptRecord& r : parsed.records) {
        if (r.bytes.size() > kMaxTranscriptRecordBytes || r.msOfDay >= 86'400'000u)
            std::abort();
        again += FormatTranscriptRecord(r);
    }
    const TranscriptParse reread = ParseTranscript(again);
    if (!reread.Ok() || reread.records != parsed.records)
        std::abort();
    return 0;
}
