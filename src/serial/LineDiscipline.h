#pragma once

#include "serial/ReplyRouter.h"

#include <QByteArray>
#include <QByteArrayView>

#include <deque>
#include <functional>
#include <map>
#include <vector>

// The rules of the one line to the module, for every sender alike (the
// window's pages, quillet-cli): one exchange at a time; a command waits for
// the line, its own sender's exchange included, except the payload a prompt
// or CONNECT asked for; bytes without a line end wait as their sender's
// pending input and go with its next send; a restart, a power-down or the
// port's end ends the open exchange and drops every held command, and each
// sender is told once. Received bytes go through the router, which gives
// every byte one owner. No widgets, no port, no clock of its own: sends,
// reads and times in, writes (through the writer) and events out.
class LineDiscipline {
public:
    // Writes bytes to the port (and records them); false when the port
    // refused them.
    using Writer = std::function<bool(Party sender, QByteArrayView bytes, bool binary)>;

    enum class Outcome {
        Sent,    // on the line now
        Held,    // waits for the line
        Pending, // no line end yet: waits for the sender's next send
        Refused, // the port did not take it
    };

    explicit LineDiscipline(Writer writer = {}) : m_write(std::move(writer)) {}
    void SetWriter(Writer writer) { m_write = std::move(writer); }

    // A sender's bytes (binary: a payload, never pending input).
    Outcome Send(Party sender, QByteArray bytes, bool binary, qint64 nowMs);
    // One read from the module. callOwnsEnds: the phone page has a call.
    std::vector<RouterEvent> Received(QByteArrayView chunk, qint64 nowMs, bool callOwnsEnds);
    // Ends the exchange whose time is up.
    std::vector<RouterEvent> Expire(qint64 nowMs);
    // Sends the held command whose turn has come, when the line is free;
    // call after handling the events of a read or an expiry. A held command
    // the port refuses ends (PortClosed) and the next one is tried.
    std::vector<RouterEvent> Release(qint64 nowMs);
    // The port closed, was lost or opened afresh: the open exchange ends,
    // held commands and pending input are dropped, each sender told.
    std::vector<RouterEvent> End(ExchangeEnd why);
    // `sender` gives up what it waits for (a hang-up, a cancel, a page
    // reset): its held commands and pending input are dropped, and an open
    // exchange of its at a prompt is answered with ESC. Its open exchange's
    // reply is no longer its. Returns whether an ESC went out.
    bool Withdraw(Party sender, qint64 nowMs);

    // No exchange open and none held.
    bool Idle() const { return m_router.Idle() && m_held.empty(); }
    // Whether `sender` has a command held back.
    bool Holds(Party sender) const;
    // Bytes `sender` sent without a line end, not on the line yet.
    QByteArray PendingInput(Party sender) const;
    std::size_t HeldCount() const { return m_held.size(); }
    // When the open exchange times out; -1 when none is open.
    qint64 NextDeadline() const { return m_router.NextDeadline(); }

    void SetLineRate(int baud) {
        m_baud = baud;
        m_router.SetLineRate(baud);
    }
    void SetTimeoutCap(int ms) { m_router.SetTimeoutCap(ms); }
    void SetTimeoutOverride(int ms) { m_router.SetTimeoutOverride(ms); }
    // The family of the module on the line: response times and code owners.
    void SetProfile(const FamilyProfile* profile) { m_router.SetProfile(profile); }
    const ReplyRouter& Router() const { return m_router; }

    // Bytes without a line end that still go out at once: the escape from
    // data mode ("+++"), Ctrl-Z and ESC, which the module takes unended.
    static bool GoesUnended(QByteArrayView bytes);

private:
    struct HeldTx {
        Party sender;
        QByteArray bytes;
        bool binary;
    };

    bool WriteNow(Party sender, const QByteArray& bytes, bool binary, qint64 nowMs);
    void DropHeld(ExchangeEnd why, std::vector<RouterEvent>& out);
    // A withdrawn exchange got its prompt: ESC ends it.
    void AnswerWithdrawnPrompt(qint64 nowMs);
    int LineMs(qsizetype n) const;

    Writer m_write;
    ReplyRouter m_router;
    std::deque<HeldTx> m_held;
    std::map<Party, QByteArray> m_pending;
    int m_baud = 0;
};
