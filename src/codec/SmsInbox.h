#pragma once

#include "codec/SmsPduDecoder.h"
#include "codec/SmsReplyReader.h"

#include <QList>
#include <QString>

#include <map>
#include <vector>

// The messages read from the SIM's store, by storage index, and the list a
// user reads: the parts of a concatenated message joined in order into one
// row (a part not in the store shown as missing), a PDU that does not decode
// shown as such, so it can still be deleted. No widgets.
class SmsInbox {
public:
    struct Stored {
        SmsStoreEntry entry;
        SmsDecodeResult decoded;
        bool lengthMatches = true; // the header's <length> is the TPDU's
    };

    struct Row {
        QList<int> indexes; // storage indexes of every part held, in part order
        QString sender;     // originator, or "→ recipient" for a stored SMS-SUBMIT
        QString time;       // "24-05-01 16:05:03 +08:00"; empty when none
        QString text;       // the whole text, missing parts marked
        bool unread = false;
        bool broken = false; // a PDU that does not decode
        int parts = 1;       // 1, or the number of parts the message announces
        int missing = 0;     // parts not in the store
    };

    // Replaces everything with a full listing.
    void ReplaceAll(const std::vector<SmsStoreEntry>& entries);
    // Adds or replaces one message (a read of one index).
    void Put(const SmsStoreEntry& entry);
    void Remove(int index);
    void Clear() { m_stored.clear(); }
    bool Contains(int index) const { return m_stored.count(index) != 0; }
    int Count() const { return static_cast<int>(m_stored.size()); }
    const std::map<int, Stored>& Messages() const { return m_stored; }

    // One row per message, in order of the lowest storage index.
    std::vector<Row> Rows() const;

    // What a missing part of a joined message reads as.
    static QString MissingPartText(int sequence);

private:
    std::map<int, Stored> m_stored;
};
