// SMS PDUs and the module's replies that carry them: bytes straight from the
// module. The first input byte picks the read size for the reply reader; the
// rest is read as a reply, taken as hex digits and, hex-encoded, as the
// octets of a PDU, so that every field of the decoder is reached.
#include "codec/SmsInbox.h"
#include "codec/SmsPduDecoder.h"
#include "codec/SmsReplyReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

void Decode(QByteArrayView hex) {
    for (const SmsDirection d : {SmsDirection::FromNetwork, SmsDirection::ToNetwork}) {
        const SmsDecodeResult r = DecodeSmsPdu(hex, d);
        if (!r.ok())
            continue;
        const DecodedSms& s = r.sms;
        Check(s.tpduLength >= 0 && s.tpduLength <= hex.size() / 2);
        Check(s.text.size() <= 160 && s.data.size() <= 140 && s.header.size() <= 140);
        Check(s.address.text.size() <= 21);
        if (s.concat)
            Check(s.concat->sequence >= 1 && s.concat->sequence <= s.concat->total);
        Check(!DescribeSms(s).isEmpty());
    }
}

bool Same(const SmsReplyEvent& a, const SmsReplyEvent& b) {
    return a.kind == b.kind && a.entry.index == b.entry.index && a.entry.stat == b.entry.stat &&
           a.entry.length == b.entry.length && a.entry.pdu == b.entry.pdu && a.index == b.index &&
           a.mem == b.mem && a.ok == b.ok && a.line == b.line;
}

std::vector<SmsReplyEvent> Read(QByteArrayView input, qsizetype readSize) {
    SmsReplyReader reader;
    std::vector<SmsReplyEvent> events;
    for (qsizetype at = 0; at < input.size(); at += readSize)
        reader.Feed(input.sliced(at, std::min(readSize, input.size() - at)), events);
    return events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0)
        return 0;
    const qsizetype readSize = 1 + bytes[0] % 64;
    const QByteArrayView input(reinterpret_cast<const char*>(bytes + 1), static_cast<qsizetype>(size - 1));

    Decode(input);
    Decode(input.toByteArray().toHex());

    // However the reply is cut into reads, it reads the same.
    const std::vector<SmsReplyEvent> whole = Read(input, input.size() + 1);
    const std::vector<SmsReplyEvent> pieces = Read(input, readSize);
    Check(whole.size() == pieces.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        Check(Same(whole[i], pieces[i]));
        Check(whole[i].line.size() <= SmsReplyReader::kLineMax &&
              whole[i].entry.pdu.size() <= SmsReplyReader::kLineMax);
    }

    SmsInbox inbox;
    for (const SmsReplyEvent& e : whole) {
        if (e.kind != SmsReplyEvent::Entry)
            continue;
        SmsStoreEntry entry = e.entry;
        if (entry.index < 0)
            entry.index = 0;
        inbox.Put(entry);
    }
    int listed = 0;
    for (const SmsInbox::Row& row : inbox.Rows()) {
        Check(!row.indexes.isEmpty() && row.missing >= 0 && row.missing < row.parts + 1);
        listed += static_cast<int>(row.indexes.size());
    }
    Check(listed == inbox.Count());

    ExplainSmsTraffic(input, bytes[0] & 0x80);
    return 0;
}
