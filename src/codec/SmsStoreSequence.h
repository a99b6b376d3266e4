#pragma once

#include "codec/SmsReplyReader.h"
#include "serial/ModuleSequence.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QString>

#include <optional>
#include <vector>

// The module's message store, worked in PDU mode: list it, read one message,
// delete some or all. No widgets: the SMS page and the command-line client
// drive these alike (see ModuleSequence).
//
// A store is named as the module names it ("SM" the SIM, "ME" the module's
// own). A sequence given a store other than the user's first asks the module
// which store the user's commands read (AT+CPMS?), selects the other one for
// its work (AT+CPMS="ME") and selects the user's again afterwards, also when
// the work failed: the user's own commands keep reading where they did.
// Entries read from the user's store carry an empty store name.
class SmsStoreSequence : public ModuleSequence {
    Q_DECLARE_TR_FUNCTIONS(SmsStoreSequence)
public:
    QByteArray Start() final;
    QByteArray OnReply(int code, const QByteArray& text) final;
    void OnEnded(ExchangeEnd why) override;

    // The store the work is done in, as given; empty for the user's.
    const QByteArray& Store() const { return m_store; }
    // The store the user's commands read, as the module reported it; empty
    // when it was not asked (the work stayed in the user's store).
    const QByteArray& UserStore() const { return m_reportedUserStore; }
    // Whether the exchange in flight is the module's reply of stored
    // messages (AT+CMGL, AT+CMGR): it may come in several pieces, each with
    // whatever code its last line gave it, and a "+CMTI" may sit inside.
    bool ReadingMessages() const { return m_phase == Phase::Work && m_readingMessages; }
    // "+CMTI" notices found inside the replies, in order.
    const std::vector<SmsNewMessage>& Notices() const { return m_notices; }
    // Whether the other store is still selected: the sequence was cut off
    // before it could select the user's again.
    bool LeftInOtherStore() const { return m_switched; }

    // A store name that may go into a command: 1 to 8 letters, digits or
    // '_' ("SM", "ME", "SM_P").
    static bool IsStoreName(QByteArrayView name);
    // The first store named in "+CPMS: "SM",3,30,..." (the reply to
    // AT+CPMS?); nothing when the line is not one.
    static std::optional<QByteArray> ParseStoreReport(QByteArrayView line);

protected:
    // store: where the work is done (empty or equal to userStore: no
    // switching); userStore: the store the caller believes the user's
    // commands read.
    SmsStoreSequence(QByteArray store, QByteArray userStore);

    enum class WorkStep {
        Send,     // send `next`
        Wait,     // the reply is not complete yet
        Finished, // the work is done
        Failed,   // the work failed: `error`
    };
    // Why the sequence cannot run as given (checked before anything is
    // sent); empty when it can.
    virtual QString Invalid() const { return {}; }
    // The first command of the work; empty when there is nothing to do.
    virtual QByteArray BeginWork() = 0;
    virtual WorkStep OnWorkReply(int code, const QByteArray& text, QByteArray& next, QString& error) = 0;

    // For the work's message replies: starts the reader afresh for a new
    // command, and feeds it, keeping the notices; the final result, once it
    // came.
    void BeginMessageReply();
    std::optional<bool> FeedMessageReply(const QByteArray& text, std::vector<SmsStoreEntry>& entries);
    // The user's store as known after the switching: what the module
    // reported, else what the caller believed.
    QByteArray UserStoreKnown() const;
    // Whether the work runs in a store other than the user's.
    bool InOtherStore() const { return m_switched; }

private:
    enum class Phase { Query, Select, Work, Restore, Over };

    QByteArray Command(const QByteArray& text) const { return text + "\r\n"; }
    QByteArray SelectCommand(const QByteArray& store) const;
    QByteArray EnterWork();
    QByteArray EndWork(bool ok, const QString& error);

    QByteArray m_store;
    QByteArray m_userStore;
    QByteArray m_reportedUserStore;
    Phase m_phase = Phase::Query;
    bool m_switched = false;
    bool m_readingMessages = false;
    QByteArray m_gathered; // a reply to a plain command, as it comes
    QString m_pendingError; // the work's failure, told once the user's store is back
    SmsReplyReader m_reader;
    std::vector<SmsNewMessage> m_notices;
};

// Every message in the user's store: AT+CMGF=0, then AT+CMGL=4, which marks
// the unread ones read; keepStatus: AT+CMGL=4,1 (<mode> 1: "do not change
// the status"), for a look that must leave them unread.
class SmsListSequence : public SmsStoreSequence {
public:
    explicit SmsListSequence(bool keepStatus = false);
    // The messages listed, in the module's order; complete once Done.
    const std::vector<SmsStoreEntry>& Entries() const { return m_entries; }

protected:
    QByteArray BeginWork() override;
    WorkStep OnWorkReply(int code, const QByteArray& text, QByteArray& next, QString& error) override;

private:
    std::vector<SmsStoreEntry> m_entries;
    bool m_keepStatus;
};

// One message by its index: AT+CMGF=0, then AT+CMGR=<index>, from `store`
// (empty: the user's store; "ME" as a "+CMTI" names it). The module marks a
// received message read when it is read; keepStatus asks AT+CMGR=<index>,1,
// which leaves it unread.
class SmsReadSequence : public SmsStoreSequence {
public:
    explicit SmsReadSequence(int index, QByteArray store = {}, QByteArray userStore = QByteArrayLiteral("SM"),
                             bool keepStatus = false);
    int Index() const { return m_index; }
    // The message once Done, with its index and store filled in; nothing
    // when the slot was empty (the module answers a bare OK).
    const std::optional<SmsStoreEntry>& Entry() const { return m_entry; }
    // Whether the module answered AT+CMGR itself (with the message, an
    // empty slot or a refusal), as against failing or being cut off before.
    bool Answered() const { return m_answered; }

protected:
    QString Invalid() const override;
    QByteArray BeginWork() override;
    WorkStep OnWorkReply(int code, const QByteArray& text, QByteArray& next, QString& error) override;

private:
    int m_index;
    bool m_keepStatus;
    bool m_formatSet = false;
    bool m_answered = false;
    std::optional<SmsStoreEntry> m_entry;
};

// Messages by their indexes, one AT+CMGD=<index> each, in the order given,
// from `store` as for reading. Stops at the first refusal.
class SmsDeleteSequence : public SmsStoreSequence {
public:
    explicit SmsDeleteSequence(std::vector<int> indexes, QByteArray store = {},
                               QByteArray userStore = QByteArrayLiteral("SM"));
    const std::vector<int>& Indexes() const { return m_indexes; }
    // The indexes the module confirmed deleted so far, in order.
    const std::vector<int>& Deleted() const { return m_deleted; }

protected:
    QString Invalid() const override;
    QByteArray BeginWork() override;
    WorkStep OnWorkReply(int code, const QByteArray& text, QByteArray& next, QString& error) override;

private:
    std::vector<int> m_indexes;
    std::vector<int> m_deleted;
};

// Every message in the user's store, read or not: AT+CMGD=1,4.
class SmsDeleteAllSequence : public SmsStoreSequence {
public:
    SmsDeleteAllSequence();

protected:
    QByteArray BeginWork() override;
    WorkStep OnWorkReply(int code, const QByteArray& text, QByteArray& next, QString& error) override;
};
