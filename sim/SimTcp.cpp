#include "SimTcp.h"

#include "Sim900Engine.h"

#include <QRegularExpression>

namespace sim {

std::shared_ptr<SimTcp> SimTcp::Install(Sim900Engine& engine, ISimSocket* socket,
                                        std::function<void(const QString&)> log)
{
    auto tcp = std::make_shared<SimTcp>(engine);
    tcp->m_socket = socket;
    tcp->m_log = std::move(log);
    tcp->Register();
    return tcp;
}

void SimTcp::SetSocket(ISimSocket* socket)
{
    m_socket = socket;
    if (!socket && (m_state == State::Connecting || m_state == State::Connected)) {
        ++m_link;
        m_state = State::Closed;
        Emit(Sim900Engine::Frame("CLOSED"));
    }
}

bool SimTcp::IsLoopback(const QByteArray& ip)
{
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    if (!dotted.match(QString::fromLatin1(ip)).hasMatch()) return false;
    const QList<QByteArray> parts = ip.split('.');
    for (const QByteArray& part : parts)
        if (part.toInt() > 255) return false;
    return parts[0].toInt() == 127;
}

QByteArray SimTcp::StateName() const
{
    const QByteArray proto = m_udp ? "UDP" : "TCP";
    switch (m_state) {
    case State::Initial: return "IP INITIAL";
    case State::Start: return "IP START";
    case State::GprsAct: return "IP GPRSACT";
    case State::Connecting: return proto + " CONNECTING";
    case State::Connected: return "CONNECT OK";
    case State::Closed: return proto + " CLOSED";
    case State::PdpDeact: return "PDP DEACT";
    }
    return "IP INITIAL";
}

void SimTcp::Say(const QString& text) const
{
    if (m_log) m_log(text);
}

void SimTcp::Emit(const QByteArray& bytes, std::int64_t at)
{
    const std::int64_t delay = at > m_engine.Now() ? at - m_engine.Now() : 0;
    m_engine.Schedule(static_cast<int>(delay), bytes);
}

void SimTcp::Fail(const QString& why)
{
    Say(QStringLiteral("CONNECT FAIL: ") + why);
    m_state = State::Closed;
    Emit(Sim900Engine::Frame("STATE: " + StateName()) + Sim900Engine::Frame("CONNECT FAIL"), m_okDueAt);
}

void SimTcp::DropLink()
{
    if (m_socket && (m_state == State::Connecting || m_state == State::Connected)) m_socket->Close(m_link);
    ++m_link; // whatever the old link still reports is dropped
    m_rx.clear();
    m_noticeOut = false;
}

void SimTcp::OnConnected(int link)
{
    if (link != m_link || m_state != State::Connecting) return;
    m_state = State::Connected;
    Emit(Sim900Engine::Frame("CONNECT OK"), m_okDueAt);
}

void SimTcp::OnConnectFailed(int link, const QString& why)
{
    if (link != m_link || m_state != State::Connecting) return;
    Fail(why);
}

void SimTcp::OnData(int link, const QByteArray& bytes)
{
    if (link != m_link || m_state != State::Connected || bytes.isEmpty()) return;
    if (!m_manualRx) {
        Emit(bytes); // automatic receive: the data goes straight out
        return;
    }
    m_rx.append(bytes);
    if (!m_noticeOut) {
        m_noticeOut = true;
        Emit(Sim900Engine::Frame("+CIPRXGET:1"));
    }
}

void SimTcp::OnPeerClosed(int link)
{
    if (link != m_link || m_state != State::Connected) return;
    // What the peer sent before closing stays fetchable until the next link.
    m_state = State::Closed;
    Emit(Sim900Engine::Frame("CLOSED"));
}

void SimTcp::DeactivatePdp()
{
    DropLink();
    m_state = State::PdpDeact;
    Emit(Sim900Engine::Frame("+PDP: DEACT"));
}

bool SimTcp::SendByte(char c)
{
    // The LF of the host's "AT+CIPSEND\r\n" comes before the prompt and is
    // not data.
    const bool lineEnd = m_skipLf && c == '\n';
    m_skipLf = false;
    if (lineEnd) return true;
    if (m_fixedLength > 0) {
        m_payload.append(c);
        if (m_payload.size() < m_fixedLength) return true;
        FinishSend();
        return false;
    }
    if (c == '\x1A') {
        FinishSend();
        return false;
    }
    if (c == '\x1B') return false; // ESC: the send is dropped, nothing answered
    if (m_payload.size() < kMaxSend)
        m_payload.append(c);
    else
        m_payloadTooLong = true;
    return true;
}

void SimTcp::FinishSend()
{
    const std::int64_t at = m_engine.Now() + m_engine.Options().replyDelayMs;
    if (m_payloadTooLong) {
        Emit(Sim900Engine::Frame("ERROR"), at);
    } else if (m_state != State::Connected || !m_socket) {
        Emit(Sim900Engine::Frame("SEND FAIL"), at);
    } else {
        m_socket->Send(m_link, m_payload);
        Emit(Sim900Engine::Frame("SEND OK"), at);
    }
    m_payload.clear();
}

void SimTcp::Register()
{
    // The handlers keep this object alive as long as the engine.
    auto on = [&](const char* name, std::function<void(SimTcp&, Sim900Engine&, const AtCommand&)> f) {
        m_engine.RegisterCommand(name, [self = shared_from_this(), f](Sim900Engine& e, const AtCommand& c) {
            f(*self, e, c);
        });
    };

    // Settings: only before the bearer is up, as on the module.
    auto setting = [&](const char* name, QList<QByteArray> accepted, std::function<void(SimTcp&, const QByteArray&)> apply) {
        on(name, [accepted, apply](SimTcp& t, Sim900Engine& e, const AtCommand& c) {
            const QByteArray value = c.args.startsWith('=') ? c.args.mid(1).trimmed() : QByteArray();
            if (!accepted.contains(value) || t.m_state != State::Initial) {
                e.ReplyError();
                return;
            }
            if (apply) apply(t, value);
            e.ReplyOk();
        });
    };
    setting("AT+CIPMUX", {"0"}, {});
    setting("AT+CIPQRCLOSE", {"0", "1"}, {});
    setting("AT+CIPMODE", {"0"}, {});

    on("AT+CIPRXGET", [](SimTcp& t, Sim900Engine& e, const AtCommand& c) {
        const QList<QByteArray> args = c.args.startsWith('=') ? c.args.mid(1).split(',') : QList<QByteArray>();
        const QByteArray mode = args.isEmpty() ? QByteArray() : args[0].trimmed();
        if ((mode == "0" || mode == "1") && args.size() == 1) {
            if (t.m_state != State::Initial) return e.ReplyError();
            t.m_manualRx = mode == "1";
            return e.ReplyOk();
        }
        const bool haveLink = t.m_state == State::Connected || !t.m_rx.isEmpty();
        if (mode == "4" && args.size() == 1 && t.m_manualRx && haveLink) {
            e.ReplyLine("+CIPRXGET:4," + QByteArray::number(t.m_rx.size()));
            return e.ReplyOk();
        }
        bool ok = false;
        const int max = args.size() == 2 ? args[1].trimmed().toInt(&ok) : 0;
        if (mode != "2" || !ok || max < 1 || max > kMaxSend || !t.m_manualRx || !haveLink) return e.ReplyError();
        const QByteArray data = t.m_rx.left(max);
        t.m_rx.remove(0, data.size());
        t.m_noticeOut = false;
        e.Reply("\r\n+CIPRXGET:2," + QByteArray::number(data.size()) + ',' + QByteArray::number(t.m_rx.size()) +
                "\r\n" + data + "\r\nOK\r\n");
    });

    on("AT+CSTT", [](SimTcp& t, Sim900Engine& e, const AtCommand&) {
        if (t.m_state != State::Initial) return e.ReplyError();
        t.m_state = State::Start;
        e.ReplyOk();
    });
    on("AT+CIICR", [](SimTcp& t, Sim900Engine& e, const AtCommand&) {
        if (t.m_state != State::Start) return e.ReplyError();
        t.m_state = State::GprsAct;
        e.ReplyOk();
    });
    on("AT+CIFSR", [](SimTcp& t, Sim900Engine& e, const AtCommand&) {
        // The module answers with the address line alone, no OK.
        if (t.m_state == State::Initial || t.m_state == State::Start || t.m_state == State::PdpDeact)
            return e.ReplyError();
        e.ReplyLine("10.78.41.17");
    });
    on("AT+CIPSTATUS", [](SimTcp& t, Sim900Engine& e, const AtCommand&) {
        e.ReplyOk();
        e.ReplyLine("STATE: " + t.StateName());
    });

    on("AT+CIPSTART", [](SimTcp& t, Sim900Engine& e, const AtCommand& c) {
        static const QRegularExpression form(
            QStringLiteral("^=\\s*\"(TCP|UDP)\"\\s*,\\s*\"([^\"]*)\"\\s*,\\s*\"?(\\d{1,5})\"?\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = form.match(QString::fromLatin1(c.args));
        const int port = m.hasMatch() ? m.captured(3).toInt() : 0;
        if (!m.hasMatch() || port < 1 || port > 65535) return e.ReplyError();
        if (t.m_state == State::Connecting || t.m_state == State::Connected) return e.ReplyLine("ALREADY CONNECT");
        if (t.m_state == State::Start || t.m_state == State::PdpDeact) return e.ReplyError();
        e.ReplyOk();
        t.DropLink();
        t.m_udp = m.captured(1).toUpper() == QStringLiteral("UDP");
        // The result follows the OK, which leaves after the reply delay.
        t.m_okDueAt = e.Now() + e.Options().replyDelayMs + 1;
        t.m_state = State::Connecting;
        const QByteArray ip = m.captured(2).toLatin1();
        if (!IsLoopback(ip))
            return t.Fail(QStringLiteral("%1 is not a loopback address; the simulator connects only within 127.0.0.0/8")
                              .arg(QString::fromLatin1(ip)));
        if (!t.m_socket) return t.Fail(QStringLiteral("the simulator has no network"));
        t.m_socket->Open(t.m_link, t.m_udp, ip, port);
    });

    on("AT+CIPSEND", [](SimTcp& t, Sim900Engine& e, const AtCommand& c) {
        if (c.args == "?") {
            e.ReplyLine("+CIPSEND: " + QByteArray::number(kMaxSend));
            return e.ReplyOk();
        }
        int length = 0;
        if (!c.args.isEmpty()) {
            bool ok = false;
            length = c.args.startsWith('=') ? c.args.mid(1).trimmed().toInt(&ok) : 0;
            if (!ok || length < 1 || length > kMaxSend) return e.ReplyError();
        }
        if (t.m_state != State::Connected) return e.ReplyError();
        t.m_fixedLength = length;
        t.m_payload.clear();
        t.m_payloadTooLong = false;
        t.m_skipLf = true;
        e.Reply("\r\n> ");
        e.EnterDataMode([&t](Sim900Engine&, char ch) { return t.SendByte(ch); });
    });

    on("AT+CIPCLOSE", [](SimTcp& t, Sim900Engine& e, const AtCommand&) {
        if (t.m_state != State::Connecting && t.m_state != State::Connected) return e.ReplyError();
        t.DropLink();
        t.m_state = State::Closed;
        e.ReplyLine("CLOSE OK");
    });
    on("AT+CIPSHUT", [](SimTcp& t, Sim900Engine& e, const AtCommand&) {
        t.DropLink();
        t.m_state = State::Initial;
        e.ReplyLine("SHUT OK");
    });
}

} // namespace sim
