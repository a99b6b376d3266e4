#include "cli/PortSession.h"

#include "cli/AtSequence.h"
#include "serial/LineFramer.h"
#include "serial/ReplyCodes.h"

#include <QTimer>

PortSession::PortSession(QString port, int baud, QObject* parent)
    : QObject(parent), m_name(std::move(port)), m_baud(baud) {}

PortSession::~PortSession() { Close(); }

bool PortSession::Open() { return m_line.Open(m_name, m_baud); }

void PortSession::Close() {
    if (m_line.IsOpen())
        m_line.Close();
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
    m_sent = true;
    // One sender here: the line is free whenever the sequence sends.
    const LineDiscipline::Outcome outcome = m_line.Send(Party::Console, bytes, false);
    if (outcome == LineDiscipline::Outcome::Refused && m_seq && m_seq->Running()) {
        // The port refused (closed or lost): nothing will answer.
        m_seq->OnEnded(ExchangeEnd::PortClosed);
    }
}

void PortSession::OnLineTransmit(Party, QByteArrayView bytes, bool, bool accepted) {
    if (!accepted)
        return;
    m_atPrompt = false; // whatever goes now answers the prompt
    if (m_interrupted && bytes == "\x1b")
        m_escaped = true;
    Q_EMIT Sent(bytes.toByteArray());
    QByteArray line = bytes.toByteArray();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    Q_EMIT Traced(true, line);
}

namespace {

// A line a module could have sent: printable ASCII, or GBK/UTF-8 text
// (bytes of 0x80 and above beside readable ones), two bytes at least.
bool Readable(const QByteArray& line) {
    if (line.size() < 2)
        return false;
    int printable = 0;
    for (const char c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t')
            return false;
        if (u >= 0x20 && u < 0x7F)
            ++printable;
    }
    return printable * 2 >= line.size();
}

} // namespace

void PortSession::OnLineReceived(QByteArrayView bytes) {
    m_rxBytes += bytes.size();
    for (const char c : bytes) {
        if (c == '\r' || c == '\n') {
            if (!m_rxLine.isEmpty()) {
                m_readableLine = m_readableLine || Readable(m_rxLine);
                Q_EMIT Traced(false, m_rxLine);
            }
            m_rxLine.clear();
            continue;
        }
        if (m_rxLine.size() < 4096)
            m_rxLine.append(c);
    }
    // The prompt comes without a line end.
    if (m_rxLine == "> ") {
        m_readableLine = true;
        Q_EMIT Traced(false, m_rxLine);
        m_rxLine.clear();
    }
}

void PortSession::OnLineLost() {
    m_lost = true;
    Q_EMIT Lost();
    CheckFinished();
}

void PortSession::Interrupt(std::function<void()> answered, int promptMs) {
    m_seq = nullptr;
    m_escaped = false;
    // The module at a prompt takes ESC as the end of the text and answers
    // it (or not) within a bound; any other exchange just stops being the
    // sequence's.
    if (!m_line.IsOpen()) {
        answered();
        return;
    }
    if (m_line.Withdraw(Party::Console)) {
        m_interrupted = std::move(answered);
        return;
    }
    if (promptMs <= 0 || m_line.Idle()) {
        answered();
        return;
    }
    // The module may already sit at the prompt whose "> " is on its way:
    // the line answers it with ESC when it comes, and then the ESC's own
    // bound holds. A prompt that does not come in time is not waited for.
    m_interrupted = std::move(answered);
    QTimer::singleShot(promptMs, this, [this] {
        if (m_interrupted && !m_escaped)
            std::exchange(m_interrupted, {})();
    });
}

void PortSession::OnLineEvents(const std::vector<RouterEvent>& events) {
    m_sent = false;
    for (const RouterEvent& e : events) {
        if (e.kind == RouterEvent::Late)
            continue; // what an exchange given up still brought
        if (e.kind == RouterEvent::Report || e.owner != Party::Console) {
            // Nobody here asked for it: the module's own business.
            if (e.kind == RouterEvent::Ended)
                continue;
            for (const QByteArray& line : LineFramer::LinesOf(e.bytes))
                Q_EMIT Unsolicited(line, e.kind == RouterEvent::Report);
            continue;
        }
        if (e.kind == RouterEvent::Reply && e.code == WM_RSP_PROMPT)
            m_atPrompt = true;
        if (!m_seq || !m_seq->Running())
            continue;
        if (e.kind == RouterEvent::Ended) {
            m_endedCommand = e.command;
            m_seq->OnEnded(e.end);
            continue;
        }
        m_lastReply = e.bytes;
        const QByteArray next = m_seq->OnReply(e.code, e.bytes);
        // The family found: its response times from the next command on.
        if (const FamilyProfile* family = m_seq->FoundFamily())
            m_line.SetProfile(family);
        if (!next.isEmpty())
            Send(next);
    }
}

void PortSession::OnLineSettled() {
    if (m_interrupted && m_line.Idle()) {
        m_atPrompt = false;
        // After the handler that settled it has returned.
        QTimer::singleShot(0, this, std::exchange(m_interrupted, {}));
        return;
    }
    if (m_seq && m_seq->Running() && m_line.Idle() && !m_sent) {
        // The exchange has its final result and the sequence asks nothing
        // more: a raw command is complete; any other sequence would wait
        // for ever, so it ends here.
        if (m_at)
            m_at->Closed();
        else
            m_seq->OnEnded(ExchangeEnd::TimedOut);
    }
    m_sent = false;
    CheckFinished();
}

void PortSession::CheckFinished() {
    if (m_finished || !m_seq)
        return;
    if (m_seq->Running() && !m_lost)
        return;
    if (m_seq->Running())
        m_seq->OnEnded(ExchangeEnd::PortClosed);
    m_finished = true;
    // Ended, it is the runner's to keep or free: nothing here reads it again.
    m_seq = nullptr;
    m_at = nullptr;
    // After the handler that ended it has returned.
    QMetaObject::invokeMethod(this, &PortSession::Finished, Qt::QueuedConnection);
}
