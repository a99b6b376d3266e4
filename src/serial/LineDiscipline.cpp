#include "serial/LineDiscipline.h"

#include <algorithm>

namespace {

bool HasLineEnd(QByteArrayView bytes) { return bytes.contains('\r') || bytes.contains('\n'); }

RouterEvent DroppedEvent(Party sender, const QByteArray& bytes, ExchangeEnd why) {
    RouterEvent e;
    e.kind = RouterEvent::Ended;
    e.owner = sender;
    e.end = why;
    qsizetype end = 0;
    while (end < bytes.size() && end < 64 && bytes[end] != '\r' && bytes[end] != '\n')
        ++end;
    e.command = bytes.first(end);
    e.neverSent = true;
    return e;
}

} // namespace

bool LineDiscipline::GoesUnended(QByteArrayView bytes) {
    return bytes == "+++" || bytes.contains('\x1a') || bytes.contains('\x1b');
}

int LineDiscipline::LineMs(qsizetype n) const {
    if (m_baud <= 0)
        return 0;
    return static_cast<int>(std::min<qint64>(qint64(n) * 10 * 1000 / m_baud, 3'600'000));
}

bool LineDiscipline::WriteNow(Party sender, const QByteArray& bytes, bool binary, qint64 nowMs) {
    if (!m_write || !m_write(sender, bytes, binary))
        return false;
    // The time-out counts from when the last byte is on the line.
    m_router.NoteTransmit(sender, bytes, nowMs, LineMs(bytes.size()));
    return true;
}

LineDiscipline::Outcome LineDiscipline::Send(Party sender, QByteArray bytes, bool binary, qint64 nowMs) {
    if (bytes.isEmpty())
        return Outcome::Sent;
    if (m_router.AwaitsPayload(sender)) {
        // The payload its own prompt or CONNECT asked for: the module waits.
        return WriteNow(sender, bytes, binary, nowMs) ? Outcome::Sent : Outcome::Refused;
    }
    if (!binary) {
        QByteArray& pending = m_pending[sender];
        if (!HasLineEnd(bytes) && !(pending.isEmpty() && GoesUnended(bytes))) {
            // Not a command yet: on the line it would join whatever anyone
            // sends next ("AT" + "AT+CPIN?" = "ATAT+CPIN?").
            pending += bytes;
            return Outcome::Pending;
        }
        bytes = pending + bytes;
        m_pending.erase(sender);
    }
    if (!m_held.empty() || !m_router.Idle()) {
        // One exchange at a time, whoever sends: the rest wait their turn.
        m_held.push_back({sender, std::move(bytes), binary});
        return Outcome::Held;
    }
    return WriteNow(sender, bytes, binary, nowMs) ? Outcome::Sent : Outcome::Refused;
}

void LineDiscipline::DropHeld(ExchangeEnd why, std::vector<RouterEvent>& out) {
    for (const HeldTx& tx : m_held)
        out.push_back(DroppedEvent(tx.sender, tx.bytes, why));
    m_held.clear();
    m_pending.clear();
}

std::vector<RouterEvent> LineDiscipline::Received(QByteArrayView chunk, qint64 nowMs, bool callOwnsEnds) {
    std::vector<RouterEvent> out = m_router.Route(chunk, nowMs, callOwnsEnds);
    for (const RouterEvent& e : out) {
        if (e.kind == RouterEvent::Report && e.report.EndsIdentification()) {
            // What was asked of the module before it restarted is void: a
            // held dial would place a call nobody asks for any more.
            DropHeld(ExchangeEnd::Restart, out);
            break;
        }
    }
    AnswerWithdrawnPrompt(nowMs);
    return out;
}

std::vector<RouterEvent> LineDiscipline::Expire(qint64 nowMs) { return m_router.Expire(nowMs); }

std::vector<RouterEvent> LineDiscipline::Release(qint64 nowMs) {
    std::vector<RouterEvent> out;
    while (!m_held.empty() && m_router.Idle()) {
        HeldTx tx = std::move(m_held.front());
        m_held.pop_front();
        if (!WriteNow(tx.sender, tx.bytes, tx.binary, nowMs))
            out.push_back(DroppedEvent(tx.sender, tx.bytes, ExchangeEnd::PortClosed));
    }
    return out;
}

std::vector<RouterEvent> LineDiscipline::End(ExchangeEnd why) {
    std::vector<RouterEvent> out = m_router.EndAll(why);
    DropHeld(why, out);
    return out;
}

bool LineDiscipline::Withdraw(Party sender, qint64 nowMs) {
    m_held.erase(std::remove_if(m_held.begin(), m_held.end(),
                                [sender](const HeldTx& tx) { return tx.sender == sender; }),
                 m_held.end());
    m_pending.erase(sender);
    m_router.Withdraw(sender);
    if (!m_router.WithdrawnAtPrompt())
        return false;
    AnswerWithdrawnPrompt(nowMs);
    return true;
}

void LineDiscipline::AnswerWithdrawnPrompt(qint64 nowMs) {
    // Left at its prompt the module would take whatever comes next as the
    // text of a message or the data of a send.
    for (const Party p : {Party::Config, Party::Sms, Party::Mms, Party::TcpIp, Party::Phone, Party::Console,
                          Party::Shown, Party::Window}) {
        if (m_router.WithdrawnAtPrompt() && m_router.AwaitsPayload(p))
            WriteNow(p, QByteArrayLiteral("\x1b"), true, nowMs);
    }
}

bool LineDiscipline::Holds(Party sender) const {
    return std::any_of(m_held.begin(), m_held.end(), [sender](const HeldTx& tx) { return tx.sender == sender; });
}

QByteArray LineDiscipline::PendingInput(Party sender) const {
    const auto it = m_pending.find(sender);
    return it == m_pending.end() ? QByteArray() : it->second;
}
