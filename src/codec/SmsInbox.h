#pragma once

#include "codec/SmsPduDecoder.h"
#include "codec/SmsReplyReader.h"

#include <QList>
#include <QString>

#include <map>
#include <utility>
#include <vector>

// The messages read from the module's stores, by store and storage index,
// and the list a user reads: the parts of a concatenated message joined in
// order into one row (a part not in the store shown as missing), a PDU that
// does not decode shown as such, so it can still be deleted. No widgets.
//
// Parts are joined by their sender, reference and count, and then by their
// content: a part whose place in a message is taken by a different text
// belongs to another message (8-bit references repeat), so two messages
// never merge and deleting one never deletes the other's parts.
//
// The store "" is the one the user's listing reads; a message read from
// another store ("ME", named by a "+CMTI") keeps its store's name.
class SmsInbox {
public:
    struct Stored {
        SmsStoreEntry entry;
        SmsDecodeResult decoded;
        bool lengthMatches = true; // the header's <length> is the TPDU's
    };

    // Where a message is: its store ("" the user's) and index.
    using Slot = std::pair<QByteArray, int>;

    struct Row {
        QByteArray store;   // the store of its parts ("" the user's)
        QList<int> indexes; // storage indexes of every part held, in part order
        QString sender;     // originator, or "→ recipient" for a stored SMS-SUBMIT
        QString time;       // "24-05-01 16:05:03 +08:00"; empty when none
        QString text;       // the whole text, missing parts marked
        QString body;       // the text of the parts held, nothing marked
        QString isoTime;    // the time in ISO 8601 with its zone; empty when none
        QList<int> missingParts; // numbers (1-based) of the parts not in the store
        bool unread = false;
        bool broken = false; // a PDU that does not decode
        int parts = 1;       // 1, or the number of parts the message announces
        int missing = 0;     // parts not in the store
    };

    // Replaces what the user's store held with a full listing of it.
    void ReplaceAll(const std::vector<SmsStoreEntry>& entries);
    // Adds or replaces one message (a read of one index), in its store.
    void Put(const SmsStoreEntry& entry);
    void Remove(int index) { Remove({}, index); }
    void Remove(const QByteArray& store, int index);
    // Forgets every message of a store ("" the user's).
    void ClearStore(const QByteArray& store);
    void Clear() { m_stored.clear(); }
    bool Contains(int index) const { return Contains({}, index); }
    bool Contains(const QByteArray& store, int index) const { return m_stored.count({store, index}) != 0; }
    // Stored parts, every store.
    int Count() const { return static_cast<int>(m_stored.size()); }
    // Whether a message was marked read (the module marks it when read);
    // false when it is not held.
    bool MarkRead(const QByteArray& store, int index);
    const std::map<Slot, Stored>& Messages() const { return m_stored; }

    // One row per message, in order of the lowest storage index.
    std::vector<Row> Rows() const;

    // What a missing part of a joined message reads as.
    static QString MissingPartText(int sequence);

private:
    std::map<Slot, Stored> m_stored;
};
