#pragma once

#include "serial/LineFramer.h"
#include "serial/ModuleReport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <deque>
#include <utility>
#include <vector>

struct FamilyProfile;

// Who sends commands and who hears what the module sends.
enum class Party {
    Shown,   // the page shown when it arrives: what nobody else claims
    Window,  // the module's own state reports
    Config,
    Sms,
    Mms,
    TcpIp,
    Phone,
    Console,
};

// Why an exchange ended without its final result.
enum class ExchangeEnd {
    TimedOut,   // no final result within the command's time
    PortClosed, // the port was closed or lost
    Restart,    // the module restarted or switched off
};

// Why an exchange ended, in words for the user.
QString DescribeExchangeEnd(ExchangeEnd why);

struct RouterEvent {
    enum Kind {
        Reply,  // received bytes for `owner`, with the code of the line that decides
        Report, // one of the module's own reports, for the window
        Ended,  // `owner`'s exchange ended without a final result, or a
                // command of `owner` held back for the line was dropped
        Late,   // bytes for an exchange that has already ended (a reply after
                // its time-out, or to a command its sender withdrew): `owner`
                // asked once, but no page reads them any more
    };
    Kind kind = Reply;
    Party owner = Party::Shown;
    int code = 0;        // Reply: WM_RSP_*
    QByteArray bytes;    // Reply and Report: the received bytes
    ModuleReport report; // Report
    ExchangeEnd end = ExchangeEnd::TimedOut; // Ended
    QByteArray command;  // Ended, Late: the command, as far as it is text, without its line end
    bool neverSent = false; // Ended: the command was held back and never went out
};

// Keeps who sent each command and hands every received byte to exactly one
// party, in order: the information lines and final result of an exchange to
// its sender, whatever page is shown; a result that comes after the final
// one ("CONNECT OK" after AT+CIPSTART, "NO CARRIER" after ATD) to the party
// that started it; unsolicited codes to their owners; the rest to the page
// shown. One exchange is open at a time (the window holds back another
// party's command until the line is free), and every exchange ends: by its
// final result, by a time-out that fits its command, or when the port
// closes or the module restarts. Each received line is read by itself,
// through the one line framer. No widgets, no I/O, no clock of its own:
// bytes and times in, events out.
class ReplyRouter {
public:
    // The most a reply gathers before its sender gets what it has so far.
    static constexpr int kHeldMax = 64 * 1024;
    // A result that comes after the final one is awaited this long (the
    // manual's most for AT+CIPSTART's connection result).
    static constexpr int kLateStartMs = 160'000;
    static constexpr int kLateStatusMs = 2'000;
    // Where the manual names no time: the module answers such commands at once.
    static constexpr int kUnnamedMs = 10'000;

    // Once bytes of a reply have come, the exchange stays open while more
    // keep coming: at least this long after the last of them.
    static constexpr int kQuietMs = 3'000;
    // An ESC that answers a prompt is answered with OK, or not at all.
    static constexpr int kEscapeMs = 2'000;

    // Whether `sender` may send a command now: no exchange is open, or its
    // own exchange waits for the payload a prompt or CONNECT asked for.
    bool MaySend(Party sender) const;
    // Whether the open exchange is `sender`'s and waits for its payload.
    bool AwaitsPayload(Party sender) const;
    // Bytes went out. A payload asked for by a prompt or CONNECT belongs to
    // its sender's exchange (a text ends with Ctrl-Z or ESC, a counted one
    // with its count); line ends alone open nothing; anything else opens an
    // exchange. lineMs: how long the bytes take on the line (the time-out
    // starts after them).
    void NoteTransmit(Party sender, QByteArrayView bytes, qint64 nowMs, int lineMs = 0);
    // `sender` no longer waits for its open exchange: what still comes for
    // it is Late, and its end is told to nobody.
    void Withdraw(Party sender);
    // A withdrawn exchange sits at its prompt: nobody will send its payload.
    bool WithdrawnAtPrompt() const;
    // Routes one received read. callOwnsEnds: the phone page has a call, so
    // "NO CARRIER", "BUSY", "NO ANSWER" and "NO DIALTONE" are its.
    std::vector<RouterEvent> Route(QByteArrayView chunk, qint64 nowMs, bool callOwnsEnds);
    // Ends the exchanges whose time is up.
    std::vector<RouterEvent> Expire(qint64 nowMs);
    // The port closed or was lost: every exchange ends, nothing is owed.
    std::vector<RouterEvent> EndAll(ExchangeEnd why);

    bool Idle() const { return m_open.empty(); }
    // The sender of the open exchange (Shown when none).
    Party Busy() const { return m_open.empty() ? Party::Shown : m_open.front().sender; }
    // When the next exchange times out; -1 when none is open.
    qint64 NextDeadline() const;
    // Received bytes not handed to anyone yet: a line without its end, a
    // reply gathered for its final result.
    qsizetype Held() const;
    // Counted data bytes still expected from the module.
    int DataPending() const { return m_framer.DataPending(); }

    // The line rate, for the time a long reply needs on the line.
    void SetLineRate(int baud) { m_baud = baud; }
    // Caps every time-out (tests that wait for one).
    void SetTimeoutCap(int ms) { m_timeoutCap = ms; }
    // Every command waits this long for its first reply instead of its own
    // time (a script's choice); -1 for the command's own.
    void SetTimeoutOverride(int ms) { m_timeoutOverride = ms; }
    // The family of the module on the line (null: the SIM900's): its
    // response times and its own codes' owners. The profile outlives the
    // router (ProfileOf's tables).
    void SetProfile(const FamilyProfile* profile) { m_profile = profile; }
    const FamilyProfile* Profile() const { return m_profile; }

    // The time the module may take to answer a command, from the module's
    // AT manual where it names one; payload: for the result after the
    // payload a prompt or CONNECT asked for.
    static int TimeoutMs(QByteArrayView command, bool payload);
    // The same for a family (null: the SIM900's table).
    static int TimeoutMs(QByteArrayView command, bool payload, const FamilyProfile* profile);

private:
    struct Exchange {
        Party sender = Party::Shown;
        QByteArray command; // first line, without its end, at most 64 bytes
        QByteArray tag;     // "+CMGS", "D" for ATD, empty when no AT command
        bool query = false; // "AT+X?" or "AT+X=?"
        bool set = false;   // "AT+X=<value>"
        bool prompts = false;
        int payloadCount = -1;  // bytes the prompt takes ("AT+CIPSEND=<n>"); -1: up to Ctrl-Z
        int payloadSoFar = 0;
        bool withdrawn = false; // its sender no longer waits: replies are Late
        bool connects = false;      // CONNECT (or DOWNLOAD) asks for a payload, not an end
        bool awaitingPayload = false;
        bool payloadSent = false;
        qint64 deadline = 0;
        QByteArray held;
    };
    struct Late {
        Party owner = Party::Shown;
        bool active = false;
        qint64 until = 0;
    };
    // An exchange that timed out: the module may still answer it, before
    // anything sent after it.
    struct Stale {
        Party owner = Party::Shown;
        QByteArray tag;
        QByteArray command;
        qint64 until = 0;
        bool answering = false; // its information line came: its final result follows
    };

    void RouteUnit(FramedUnit& u, qint64 now, bool callOwnsEnds, std::vector<RouterEvent>& out);
    void RouteLine(FramedUnit& u, qint64 now, bool callOwnsEnds, std::vector<RouterEvent>& out);
    void Emit(Party owner, int code, QByteArray bytes, std::vector<RouterEvent>& out);
    void EmitLate(Party owner, const QByteArray& command, QByteArray bytes, std::vector<RouterEvent>& out);
    // What the open exchange of `owner` has gathered, ahead of its next unit.
    void EmitHeldFirst(Party owner, std::vector<RouterEvent>& out);
    // A late result for `tag` ("+CUSD", "+HTTPACTION" …): who asked for it.
    Late& LateResult(QByteArrayView tag);
    void Hold(const QByteArray& bytes, std::vector<RouterEvent>& out);
    void Final(const FramedUnit& u, qint64 now, std::vector<RouterEvent>& out);
    void EndFront(ExchangeEnd why, qint64 now, std::vector<RouterEvent>& out);
    void ForgetLate();
    void UpdatePrompt();
    int Timeout(const Exchange& x, bool payload, int lineMs) const;
    Late* LateFor(Late& late, qint64 now);

    LineFramer m_framer;
    std::deque<Exchange> m_open;
    Late m_lateCall;   // the party that dialled: the call's end is its
    Late m_lateStart;  // the party that asked for a connection: its result is its
    Late m_lateStatus; // AT+CIPSTATUS: its STATE line comes after the OK
    Late m_lateUssd;   // AT+CUSD=…: "+CUSD:" comes after the OK
    Late m_lateHttp;   // AT+HTTPACTION=…: "+HTTPACTION:" comes after the OK
    Late m_lateFtp;    // AT+FTPGET/FTPPUT: "+FTPGET: 1,…" comes after the OK
    Stale m_stale;
    // The family's results that come after their command's OK, by tag.
    std::vector<std::pair<QByteArray, Late>> m_lateFamily;
    const FamilyProfile* m_profile = nullptr;
    Party m_nextLineOwner = Party::Shown; // "+CMT:" and "+CDS:": their PDU line follows
    bool m_nextLineFollows = false;
    Party m_lastOwner = Party::Shown; // where the last unit went (its LF may follow)
    bool m_lastHeld = false;          // ... held in the open exchange's reply
    bool m_lastLate = false;          // ... a late reply
    QByteArray m_lastLateCommand;
    bool m_replyCame = false;         // the open exchange received bytes in this read
    int m_baud = 0;
    qint64 m_lastRxMs = 0;
    int m_timeoutCap = 0;
    int m_timeoutOverride = -1;
};
