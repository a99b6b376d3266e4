#pragma once

#include "codec/SmsStoreSequence.h"
#include "serial/ModuleSequence.h"

#include <QList>

#include <memory>
#include <vector>

// sms read and sms delete from the command line: a long message is one
// message, as in the window's inbox. The store is listed first without
// touching the unread marks (AT+CMGL=4,1); the message whose parts include
// the index given is then shown, or read with AT+CMGR for --mark-read, or
// deleted part by part. An index the listing does not hold is asked of the
// module itself, so an empty slot or a refused index gets the module's own
// answer.
class CliStoreSequence : public ModuleSequence {
public:
    enum class Work { Read, ReadMarking, Delete };
    CliStoreSequence(Work work, int index);

    QByteArray Start() override;
    QByteArray OnReply(int code, const QByteArray& text) override;
    void OnEnded(ExchangeEnd why) override;

    int Index() const { return m_index; }
    // The indexes of the message's parts (the index alone when the listing
    // did not hold it).
    const QList<int>& Indexes() const { return m_indexes; }
    // Read: the message's parts as stored, the status as listed (before a
    // read marked it); empty when the slot was empty.
    const std::vector<SmsStoreEntry>& Entries() const { return m_entries; }
    // Delete: the parts the module confirmed deleted.
    const std::vector<int>& Deleted() const;
    // The index was not in the listing, and was asked of the module alone.
    bool Unlisted() const { return m_unlisted; }

private:
    QByteArray Next();
    QByteArray Follow(QByteArray next);

    Work m_work;
    int m_index;
    QList<int> m_indexes;
    std::vector<SmsStoreEntry> m_entries;
    std::vector<SmsStoreEntry> m_listed;
    std::unique_ptr<SmsStoreSequence> m_step;
    SmsListSequence* m_list = nullptr;
    SmsReadSequence* m_read = nullptr;
    SmsDeleteSequence* m_delete = nullptr;
    qsizetype m_reading = 0; // ReadMarking: the part being read
    bool m_unlisted = false;
};
