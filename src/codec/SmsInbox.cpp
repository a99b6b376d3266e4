#include "codec/SmsInbox.h"

#include <QCoreApplication>

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <optional>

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

// Parts of one concatenated message share the store, the sender, the
// reference and the announced total.
using GroupKey = std::tuple<QByteArray, QString, int, bool, int, int>;

// Seconds since the epoch of a time stamp; nothing when there is none.
std::optional<qint64> SecondsOf(const DecodedSms& sms) {
    if (!sms.timestamp)
        return std::nullopt;
    const SmsTimestamp& t = *sms.timestamp;
    const QDate day(2000 + t.year, t.month, t.day);
    const QTime time(t.hour, t.minute, t.second);
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return day.toJulianDay() * 86400 + time.msecsSinceStartOfDay() / 1000 - qint64{t.zoneQuarters} * 15 * 60;
}

} // namespace

QString SmsInbox::MissingPartText(int sequence) { return QCoreApplication::translate("SmsInbox", "[第%1部分缺失]").arg(sequence); }

void SmsInbox::ReplaceAll(const std::vector<SmsStoreEntry>& entries) {
    ClearStore({});
    for (const SmsStoreEntry& e : entries) {
        SmsStoreEntry mine = e;
        mine.store.clear(); // a listing reads the user's store
        Put(mine);
    }
}

void SmsInbox::Put(const SmsStoreEntry& entry) {
    if (entry.index < 0)
        return;
    m_stored[{entry.store, entry.index}] = Decode(entry);
}

void SmsInbox::Remove(const QByteArray& store, int index) { m_stored.erase({store, index}); }

void SmsInbox::ClearStore(const QByteArray& store) {
    for (auto it = m_stored.begin(); it != m_stored.end();)
        it = it->first.first == store ? m_stored.erase(it) : std::next(it);
}

bool SmsInbox::MarkRead(const QByteArray& store, int index) {
    const auto it = m_stored.find({store, index});
    if (it == m_stored.end())
        return false;
    if (it->second.entry.stat == 0)
        it->second.entry.stat = 1;
    return true;
}

std::vector<SmsInbox::Row> SmsInbox::Rows() const {
    std::vector<Row> rows;
    struct Group {
        std::size_t row;
        int total;
        std::map<int, const Stored*> parts; // by sequence
        std::map<int, int> indexOf;
        std::optional<qint64> seconds; // of its first part held
    };
    std::vector<Group> groups;
    std::map<GroupKey, std::vector<std::size_t>> byKey; // groups of one key, in order made

    for (const auto& [slot, s] : m_stored) {
        const QByteArray& store = slot.first;
        const int index = slot.second;
        if (!s.decoded.ok() || !s.lengthMatches) {
            Row r;
            r.store = store;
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
            r.store = store;
            r.indexes = {index};
            r.sender = SenderOf(sms);
            if (sms.timestamp) {
                r.time = sms.timestamp->Text();
                r.isoTime = sms.timestamp->Iso();
            }
            r.text = TextOf(sms);
            r.body = r.text;
            r.unread = s.entry.stat == 0;
            rows.push_back(r);
            continue;
        }
        const GroupKey key{store, sms.address.text, sms.concat->reference, sms.concat->reference16,
                           sms.concat->total, static_cast<int>(sms.kind)};
        const int sequence = sms.concat->sequence;
        const QString text = TextOf(sms);
        const std::optional<qint64> seconds = SecondsOf(sms);
        std::vector<std::size_t>& candidates = byKey[key];
        // The same part again (the same text in its place) is a copy, kept
        // with its message so that deleting the message deletes it too.
        std::optional<std::size_t> chosen;
        bool copy = false;
        for (const std::size_t g : candidates) {
            const auto taken = groups[g].parts.find(sequence);
            if (taken != groups[g].parts.end() && TextOf(taken->second->decoded.sms) == text) {
                chosen = g;
                copy = true;
                break;
            }
        }
        // Else the message whose place for it is free, the nearest in time
        // when several are (the parts of one message are sent together).
        if (!chosen) {
            qint64 best = 0;
            for (const std::size_t g : candidates) {
                if (groups[g].parts.count(sequence))
                    continue;
                const qint64 distance = (seconds && groups[g].seconds) ? std::llabs(*seconds - *groups[g].seconds) : 0;
                if (!chosen || distance < best) {
                    chosen = g;
                    best = distance;
                }
            }
        }
        if (!chosen) {
            Row r;
            r.store = store;
            r.parts = sms.concat->total;
            rows.push_back(r);
            groups.push_back(Group{rows.size() - 1, sms.concat->total, {}, {}, seconds});
            candidates.push_back(groups.size() - 1);
            chosen = groups.size() - 1;
        }
        Group& g = groups[*chosen];
        if (copy) {
            rows[g.row].indexes << index;
        } else {
            g.parts.emplace(sequence, &s);
            g.indexOf[sequence] = index;
        }
        if (s.entry.stat == 0)
            rows[g.row].unread = true;
    }

    for (Group& g : groups) {
        Row& r = rows[g.row];
        QList<int> indexes;
        for (int seq = 1; seq <= g.total; ++seq) {
            const auto part = g.parts.find(seq);
            if (part == g.parts.end()) {
                r.text += MissingPartText(seq);
                r.missingParts << seq;
                ++r.missing;
                continue;
            }
            const DecodedSms& sms = part->second->decoded.sms;
            if (r.sender.isEmpty())
                r.sender = SenderOf(sms);
            if (r.time.isEmpty() && sms.timestamp) {
                r.time = sms.timestamp->Text();
                r.isoTime = sms.timestamp->Iso();
            }
            r.text += TextOf(sms);
            r.body += TextOf(sms);
            indexes << g.indexOf[seq];
        }
        r.indexes = indexes + r.indexes;
    }
    // Rows came in order of their first storage index already.
    return rows;
}
