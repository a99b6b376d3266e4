// Fuzzes the readers of the module's health replies: whatever the module
// sends, in reads cut anywhere, the framing stays within its limits, the
// values read are ones the standard allows, and the diagnosis has a sentence.
#include "health/ModuleHealth.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void Check(bool ok) {
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks where the reads are cut, the rest is the stream.
    const std::size_t step = 1 + data[0] % 64;
    const QByteArrayView stream(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    ModuleReplyReader reader;
    ModuleHealth health;
    std::vector<ModuleReply> replies;
    for (qsizetype at = 0; at < stream.size(); at += static_cast<qsizetype>(step))
        reader.Feed(stream.sliced(at, std::min<qsizetype>(static_cast<qsizetype>(step), stream.size() - at)),
                    replies);

    int query = 0;
    for (const ModuleReply& reply : replies) {
        Check(reply.lines.size() <= ModuleReplyReader::kLinesMax);
        for (const QByteArray& line : reply.lines) {
            Check(line.size() <= LineFramer::kLineMax && !line.contains('\r') && !line.contains('\n'));
            if (const auto q = ParseCsq(line)) {
                Check((q->rssi >= 0 && q->rssi <= 31) || q->rssi == 99);
                Check((q->ber >= 0 && q->ber <= 7) || q->ber == 99);
            }
            ParseCpin(line);
            ParseCreg(line);
            ParseCgatt(line);
            if (const auto o = ParseCops(line))
                Check(o->mode >= 0 && o->mode <= 4 && !o->name.contains('"'));
            health.ApplyReport(line);
        }
        health.ApplyReply(static_cast<HealthQuery>(query++ % 5), reply);
        const int rssi = health.State().rssi;
        Check(rssi == -1 || rssi == 99 || (rssi >= 0 && rssi <= 31));
        const int bars = SignalBars(rssi);
        Check(bars >= -1 && bars <= 5);
        Check(!ModuleHealth::Sentence(health.Diagnose()).isEmpty());
    }
    return 0;
}
