#pragma once

#include "serial/LineFramer.h"
#include "serial/ModuleReport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <deque>
#include <vector>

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
        Ended,  // `owner`'s exchange ended without a final result
    };
    Kind kind = Reply;
    Party owner = Party::Shown;
    int code = 0;        // Reply: WM_RSP_*
    QByteArray bytes;    // Reply and Report: the received bytes
    ModuleReport report; // Report
    ExchangeEnd end = ExchangeEnd::TimedOut; // Ended
    QByteArray command;  // Ended: the command, as far as it is text, without its line end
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

    // Whether `sender` may send now: no other party's exchange is open.
    bool MaySend(Party sender) const;
    // Bytes went out. A payload asked for by a prompt or CONNECT belongs to
    // its sender's exchange; anything else opens an exchange. lineMs: how
    // long the bytes take on the line (the time-out starts after them).
    void NoteTransmit(Party sender, QByteArrayView bytes, qint64 nowMs, int lineMs = 0);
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

    // The time the module may take to answer a command, from the module's
    // AT manual where it names one; payload: for the result after the
    // payload a prompt or CONNECT asked for.
    static int TimeoutMs(QByteArrayView command, bool payload);

private:
    struct Exchange {
        Party sender = Party::Shown;
        QByteArray command; // first line, without its end, at most 64 bytes
        QByteArray tag;     // "+CMGS", "D" for ATD, empty when no AT command
        bool query = false; // "AT+X?" or "AT+X=?"
        bool prompts = false;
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

    void RouteUnit(FramedUnit& u, qint64 now, bool callOwnsEnds, std::vector<RouterEvent>& out);
    void RouteLine(FramedUnit& u, qint64 now, bool callOwnsEnds, std::vector<RouterEvent>& out);
    void Emit(Party owner, int code, QByteArray bytes, std::vector<RouterEvent>& out);
    void Hold(const QByteArray& bytes, std::vector<RouterEvent>& out);
    void Final(const FramedUnit& u, qint64 now, std::vector<RouterEvent>& out);
    void EndFront(ExchangeEnd why, std::vector<RouterEvent>& out);
    void UpdatePrompt();
    int Timeout(const Exchange& x, bool payload, int lineMs) const;
    Late* LateFor(Late& late, qint64 now);

    LineFramer m_framer;
    std::deque<Exchange> m_open;
    Late m_lateCall;   // the party that dialled: the call's end is its
    Late m_lateStart;  // the party that asked for a connection: its result is its
    Late m_lateStatus; // AT+CIPSTATUS: its STATE line comes after the OK
    Party m_lastOwner = Party::Shown; // where the last unit went (its LF may follow)
    bool m_lastHeld = false;          // ... held in the open exchange's reply
    int m_baud = 0;
    qint64 m_lastRxMs = 0;
    int m_timeoutCap = 0;
};
