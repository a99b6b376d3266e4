#include "codec/SmsInbox.h"

#include <QCoreApplication>

#include <algorithm>
#include <tuple>

namespace {


SmsInbox::Stored Decode(const SmsStoreEntry& entry) {
    SmsInbox::Stored s;
    s.entry = entry;
    // Stored outgoing messages (unsent, sent) are SMS-SUBMITs.
    const SmsDirection direction = (entry.stat == 2 || entry.stat == 3) ? SmsDirection::ToNetwork
                                                                       : SmsDirection::FromNetwork;
    s.decoded = DecodeSmsPdu(entry.pdu, direction);
    s.lengthMatches = !s.decoded.ok() || s.decoded.sms.tpduLength == entry.length;
    return s;
}

QString SenderOf(const DecodedSms& sms) {
    if (sms.kind == SmsKind::Deliver)
        return sms.address.text;
    return QStringLiteral("\u2192 ") + sms.address.text;
}

QString TextOf(const DecodedSms& sms) {
    if (sms.alphabet == SmsAlphabet::EightBit)
        return QCoreApplication::translate("SmsInbox", "[8位数据] %1").arg(QString::fromLatin1(sms.data.toHex(' ').toUpper()));
    return sms.text;
}

// Parts of one concatenated message share the sender, the reference and the
// announced total.
using GroupKey = std::tuple<QString, int, bool, int, int>;

} // namespace

QString SmsInbox::MissingPartText(int sequence) { return QCoreApplication::translate("SmsInbox", "[第%1部分缺失]").arg(sequence); }

void SmsInbox::ReplaceAll(const std::vector<SmsStoreEntry>& entries) {
    m_stored.clear();
    for (const SmsStoreEntry& e : entries)
        Put(e);
}

void SmsInbox::Put(const SmsStoreEntry& entry) {
    if (entry.index < 0)
        return;
    m_stored[entry.index] = Decode(entry);
}

void SmsInbox::Remove(int index) { m_stored.erase(index); }

std::vector<SmsInbox::Row> SmsInbox::Rows() const {
    std::vector<Row> rows;
    struct Group {
        std::size_t row;
        int total;
        std::map<int, const Stored*> parts; // by sequence; the first stored wins
        std::map<int, int> indexOf;
    };
    std::map<GroupKey, Group> groups;

    for (const auto& [index, s] : m_stored) {
        if (!s.decoded.ok() || !s.lengthMatches) {
            Row r;
            r.indexes = {index};
            r.sender = QStringLiteral("?");
            r.broken = true;
            r.unread = s.entry.stat == 0;
            r.text = !s.decoded.ok()
                         ? QCoreApplication::translate("SmsInbox", "PDU无法解码: %1").arg(SmsPduErrorText(s.decoded.error))
                         : QCoreApplication::translate("SmsInbox", "PDU长度与+CMGL/+CMGR中的长度 %1 不符").arg(s.entry.length);
            rows.push_back(r);
            continue;
        }
        const DecodedSms& sms = s.decoded.sms;
        if (!sms.concat || sms.concat->total < 2) {
            Row r;
            r.indexes = {index};
            r.sender = SenderOf(sms);
            if (sms.timestamp)
                r.time = sms.timestamp->Text();
            r.text = TextOf(sms);
            r.unread = s.entry.stat == 0;
            rows.push_back(r);
            continue;
        }
        const GroupKey key{sms.address.text, sms.concat->reference, sms.concat->reference16,
                           sms.concat->total, static_cast<int>(sms.kind)};
        auto it = groups.find(key);
        if (it == groups.end()) {
            Row r;
            r.parts = sms.concat->total;
            rows.push_back(r);
            it = groups.emplace(key, Group{rows.size() - 1, sms.concat->total, {}, {}}).first;
        }
        Group& g = it->second;
        if (g.parts.emplace(sms.concat->sequence, &s).second)
            g.indexOf[sms.concat->sequence] = index;
        else
            rows[g.row].indexes << index; // a duplicate part: deleted with the message
        if (s.entry.stat == 0)
            rows[g.row].unread = true;
    }

    for (auto& [key, g] : groups) {
        Row& r = rows[g.row];
        QList<int> indexes;
        for (int seq = 1; seq <= g.total; ++seq) {
            const auto part = g.parts.find(seq);
            if (part == g.parts.end()) {
                r.text += MissingPartText(seq);
                ++r.missing;
                continue;
            }
            const DecodedSms& sms = part->second->decoded.sms;
            if (r.sender.isEmpty())
                r.sender = SenderOf(sms);
            if (r.time.isEmpty() && sms.timestamp)
                r.time = sms.timestamp->Text();
            r.text += TextOf(sms);
            indexes << g.indexOf[seq];
        }
        r.indexes = indexes + r.indexes;
    }
    // Rows came in order of their first storage index already.
    return rows;
}
