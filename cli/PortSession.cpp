#include "cli/PortSession.h"

#include "cli/AtSequence.h"
#include "serial/LineFramer.h"

#include <algorithm>

PortSession::PortSession(QString port, int baud, QObject* parent)
    : QObject(parent), m_name(std::move(port)), m_baud(baud) {
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PortSession::OnTimer);
}

PortSession::~PortSession() { Close(); }

bool PortSession::Open() {
    if (!m_port.Open(this, m_name, m_baud))
        return false;
    m_router.SetLineRate(m_baud);
    m_port.StartWorker();
    return true;
}

void PortSession::Close() {
    if (m_port.IsOpen())
        m_port.Close();
    m_timer.stop();
}

void PortSession::Run(ModuleSequence* seq, AtSequence* at) {
    m_seq = seq;
    m_at = at;
    m_finished = false;
    m_lastReply.clear();
    m_endedCommand.clear();
    const QByteArray first = seq->Start();
    if (!first.isEmpty())
        Send(first);
    CheckFinished();
}

void PortSession::Send(const QByteArray& bytes) {
    if (!m_port.Write(bytes.constData(), static_cast<std::uint32_t>(bytes.size()))) {
        // The port refused (closed or lost): nothing will answer.
        if (m_seq && m_seq->Running())
            m_seq->OnEnded(ExchangeEnd::PortClosed);
        return;
    }
    // The time counts from when the last byte is on the line.
    const int lineMs = m_baud > 0 ? static_cast<int>(std::min<qint64>(qint64(bytes.size()) * 10 * 1000 / m_baud,
                                                                      3'600'000))
                                  : 0;
    m_router.NoteTransmit(Party::Console, bytes, Now(), lineMs);
    m_sentAt = Now() + lineMs;
    Q_EMIT Sent(bytes);
    ArmTimer();
}

void PortSession::OnSerialRx(int) {
    QByteArray area(64 * 1024, '\0');
    std::uint32_t len = static_cast<std::uint32_t>(area.size());
    m_port.ReadOut(area.data(), len);
    area.truncate(std::min<qsizetype>(len, area.size() - 1));
    if (area.isEmpty())
        return;
    Handle(m_router.Route(area, Now(), false));
}

void PortSession::OnSerialLost() {
    m_lost = true;
    Handle(m_router.EndAll(ExchangeEnd::PortClosed));
    m_port.Close();
    Q_EMIT Lost();
    CheckFinished();
}

void PortSession::Handle(const std::vector<RouterEvent>& events) {
    bool sent = false;
    for (const RouterEvent& e : events) {
        if (e.kind == RouterEvent::Report || e.owner != Party::Console) {
            // Nobody here asked for it: the module's own business.
            if (e.kind == RouterEvent::Ended)
                continue;
            for (const QByteArray& line : LineFramer::LinesOf(e.bytes))
                Q_EMIT Unsolicited(line, e.kind == RouterEvent::Report);
            continue;
        }
        if (!m_seq || !m_seq->Running())
            continue;
        if (e.kind == RouterEvent::Ended) {
            m_endedCommand = e.command;
            m_seq->OnEnded(e.end);
            continue;
        }
        m_lastReply = e.bytes;
        const QByteArray next = m_seq->OnReply(e.code, e.bytes);
        if (!next.isEmpty()) {
            Send(next);
            sent = true;
        }
    }
    if (m_seq && m_seq->Running() && m_router.Idle() && !sent) {
        // The exchange has its final result and the sequence asks nothing
        // more: a raw command is complete; any other sequence would wait
        // for ever, so it ends here.
        if (m_at)
            m_at->Closed();
        else
            m_seq->OnEnded(ExchangeEnd::TimedOut);
    }
    ArmTimer();
    CheckFinished();
}

void PortSession::ArmTimer() {
    if (m_router.Idle()) {
        m_timer.stop();
        return;
    }
    const qint64 deadline = m_timeoutMs >= 0 ? m_sentAt + m_timeoutMs : m_router.NextDeadline();
    m_timer.start(static_cast<int>(std::clamp<qint64>(deadline - Now() + 1, 0, 3'600'000)));
}

void PortSession::OnTimer() {
    qint64 now = Now();
    if (m_timeoutMs >= 0) {
        if (now < m_sentAt + m_timeoutMs) {
            ArmTimer();
            return;
        }
        // The time given on the command line, longer or shorter than the
        // command's own, is what counts.
        now = std::max(now, m_router.NextDeadline());
    }
    Handle(m_router.Expire(now));
}

void PortSession::CheckFinished() {
    if (m_finished || !m_seq)
        return;
    if (m_seq->Running() && !m_lost)
        return;
    if (m_seq->Running())
        m_seq->OnEnded(ExchangeEnd::PortClosed);
    m_finished = true;
    // After the handler that ended it has returned.
    QMetaObject::invokeMethod(this, &PortSession::Finished, Qt::QueuedConnection);
}
