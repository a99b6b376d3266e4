#include "SimTcp.h"

#include "Sim900Engine.h"

#include <QRegularExpression>

namespace sim {

namespace {
// What the link's news sounds like in each command set; "<l>" is the link.
struct TcpWords {
    const char* connected;
    const char* connectFailed;
    const char* peerClosed;
    const char* notice;
    const char* netLost;
};
constexpr TcpWords kCipStartWords{"CONNECT OK", "CONNECT FAIL", "CLOSED", "+CIPRXGET:1", "+PDP: DEACT"};
// +CIPOPEN error 1: network failure; +IPCLOSE reason 1: closed by the peer.
constexpr TcpWords kNetOpenWords{"+CIPOPEN: <l>,0", "+CIPOPEN: <l>,1", "+IPCLOSE: <l>,1", "+CIPRXGET: 1,<l>",
                                 "+CIPEVENT: NETWORK CLOSED UNEXPECTEDLY"};
} // namespace

QByteArray SimTcp::Word(int which) const
{
    const TcpWords& w = m_engine.Model().Lte() ? kNetOpenWords : kCipStartWords;
    const char* const all[] = {w.connected, w.connectFailed, w.peerClosed, w.notice, w.netLost};
    return QByteArray(all[which]).replace("<l>", QByteArray::number(m_lteLink));
}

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
        Emit(Sim900Engine::Frame(Word(kPeerClosed)));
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
    if (m_engine.Model().Lte())
        Emit(Sim900Engine::Frame(Word(kConnectFailed)), m_okDueAt);
    else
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
    Emit(Sim900Engine::Frame(Word(kConnected)), m_okDueAt);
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
        Emit(Sim900Engine::Frame(Word(kNotice)));
    }
}

void SimTcp::OnPeerClosed(int link)
{
    if (link != m_link || m_state != State::Connected) return;
    // What the peer sent before closing stays fetchable until the next link.
    m_state = State::Closed;
    Emit(Sim900Engine::Frame(Word(kPeerClosed)));
}

void SimTcp::DeactivatePdp()
{
    DropLink();
    m_state = State::PdpDeact;
    m_netOpen = false;
    Emit(Sim900Engine::Frame(Word(kNetLost)));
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
    } else if (m_engine.Model().Lte()) {
        m_socket->Send(m_link, m_payload);
        const QByteArray n = QByteArray::number(m_payload.size());
        Emit(Sim900Engine::Frame("OK") +
                 Sim900Engine::Frame("+CIPSEND: " + QByteArray::number(m_lteLink) + ',' + n + ',' + n),
             at);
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
    RegisterLte();
}

void SimTcp::RegisterLte()
{
    auto on = [&](const char* name, std::function<void(SimTcp&, Sim900Engine&, const AtCommand&)> f, bool shared) {
        auto h = [self = shared_from_this(), f](Sim900Engine& e, const AtCommand& c) { f(*self, e, c); };
        if (shared)
            m_engine.RegisterLteCommand(name, h);
        else
            m_engine.RegisterCommand(name, h);
    };
    auto args = [](const AtCommand& c) {
        QList<QByteArray> a = c.args.startsWith('=') ? c.args.mid(1).split(',') : QList<QByteArray>();
        for (QByteArray& x : a)
            x = x.trimmed();
        return a;
    };
    auto linkOf = [](const QByteArray& v, int& link) {
        bool ok = false;
        link = v.toInt(&ok);
        return ok && link >= 0 && link <= 9;
    };
    auto ipError = [](Sim900Engine& e, const char* text) {
        e.ReplyLine(QByteArray("+IP ERROR: ") + text);
        e.ReplyError();
    };

    on("AT+NETOPEN", [ipError](SimTcp& t, Sim900Engine& e, const AtCommand& c) {
        if (c.args == "?") {
            e.ReplyLine("+NETOPEN: " + QByteArray::number(t.m_netOpen ? 1 : 0));
            return e.ReplyOk();
        }
        if (!c.args.isEmpty()) return e.ReplyError();
        if (t.m_netOpen) return ipError(e, "Network is already opened");
        t.m_netOpen = true;
        t.m_state = State::GprsAct;
        e.ReplyOk();
        e.Reply(Sim900Engine::Frame("+NETOPEN: 0"));
    }, false);
    on("AT+NETCLOSE", [ipError](SimTcp& t, Sim900Engine& e, const AtCommand& c) {
        if (!c.args.isEmpty()) return e.ReplyError();
        if (!t.m_netOpen) return ipError(e, "Network not opened");
        const bool open = t.m_state == State::Connecting || t.m_state == State::Connected;
        t.DropLink();
        t.m_state = State::Initial;
        t.m_netOpen = false;
        e.ReplyOk();
        if (open) e.Reply(Sim900Engine::Frame("+CIPCLOSE: " + QByteArray::number(t.m_lteLink) + ",0"));
        e.Reply(Sim900Engine::Frame("+NETCLOSE: 0"));
    }, false);
    on("AT+CIPOPEN", [args, linkOf](SimTcp& t, Sim900Engine& e, const AtCommand& c) {
        const QList<QByteArray> a = args(c);
        int link = 0;
        bool portOk = false;
        const int port = a.size() == 4 ? a[3].toInt(&portOk) : 0;
        if (a.size() != 4 || !linkOf(a[0], link) || a[1].toUpper() != "\"TCP\"" || !a[2].startsWith('"') ||
            !a[2].endsWith('"') || !portOk || port < 1 || port > 65535)
            return e.ReplyError();
        if (!t.m_netOpen || t.m_state == State::Connecting || t.m_state == State::Connected) return e.ReplyError();
        e.ReplyOk();
        t.DropLink();
        t.m_lteLink = link;
        t.m_udp = false;
        t.m_okDueAt = e.Now() + e.Options().replyDelayMs + 1;
        t.m_state = State::Connecting;
        const QByteArray ip = a[2].mid(1, a[2].size() - 2);
        if (!IsLoopback(ip))
            return t.Fail(QStringLiteral("%1 is not a loopback address; the simulator connects only within 127.0.0.0/8")
                              .arg(QString::fromLatin1(ip)));
        if (!t.m_socket) return t.Fail(QStringLiteral("the simulator has no network"));
        t.m_socket->Open(t.m_link, false, ip, port);
    }, false);
    on("AT+CIPSEND", [args, linkOf](SimTcp& t, Sim900Engine& e, const AtCommand& c) {
        const QList<QByteArray> a = args(c);
        int link = 0;
        bool ok = false;
        const int length = a.size() == 2 ? a[1].toInt(&ok) : 0;
        if (a.size() != 2 || !linkOf(a[0], link) || !ok || length < 1 || length > kMaxLteSend) return e.ReplyError();
        if (t.m_state != State::Connected || link != t.m_lteLink) return e.ReplyError();
        t.m_fixedLength = length;
        t.m_payload.clear();
        t.m_payloadTooLong = false;
        t.m_skipLf = true;
        e.Reply("\r\n> ");
        e.EnterDataMode([&t](Sim900Engine&, char ch) { return t.SendByte(ch); });
    }, true);
    on("AT+CIPRXGET", [args, linkOf, ipError](SimTcp& t, Sim900Engine& e, const AtCommand& c) {
        const QList<QByteArray> a = args(c);
        const QByteArray mode = a.isEmpty() ? QByteArray() : a[0];
        if ((mode == "0" || mode == "1") && a.size() == 1) {
            // Chosen before the data service starts; the same choice again is harmless.
            if (t.m_netOpen && t.m_manualRx != (mode == "1")) return e.ReplyError();
            t.m_manualRx = mode == "1";
            return e.ReplyOk();
        }
        int link = 0;
        if (a.size() < 2 || !linkOf(a[1], link) || !t.m_manualRx) return e.ReplyError();
        const QByteArray l = QByteArray::number(link);
        const bool haveLink = link == t.m_lteLink && (t.m_state == State::Connected || !t.m_rx.isEmpty());
        if (mode == "4" && a.size() == 2) {
            e.ReplyLine("+CIPRXGET: 4," + l + ',' + QByteArray::number(haveLink ? t.m_rx.size() : 0));
            return e.ReplyOk();
        }
        bool ok = a.size() == 2;
        int max = kMaxLteSend;
        if (a.size() == 3) max = a[2].toInt(&ok);
        if (mode != "2" || !ok || max < 1 || max > kMaxLteSend) return e.ReplyError();
        if (!haveLink || t.m_rx.isEmpty()) return ipError(e, "No data");
        const QByteArray data = t.m_rx.left(max);
        t.m_rx.remove(0, data.size());
        t.m_noticeOut = false;
        e.Reply("\r\n+CIPRXGET: 2," + l + ',' + QByteArray::number(data.size()) + ',' +
                QByteArray::number(t.m_rx.size()) + "\r\n" + data + "\r\nOK\r\n");
    }, true);
    on("AT+CIPCLOSE", [args, linkOf](SimTcp& t, Sim900Engine& e, const AtCommand& c) {
        const QList<QByteArray> a = args(c);
        int link = 0;
        if (a.size() != 1 || !linkOf(a[0], link)) return e.ReplyError();
        if (link != t.m_lteLink || (t.m_state != State::Connecting && t.m_state != State::Connected))
            return e.ReplyError();
        t.DropLink();
        t.m_state = State::Closed;
        e.ReplyOk();
        e.Reply(Sim900Engine::Frame("+CIPCLOSE: " + a[0] + ",0"));
    }, true);
}

} // namespace sim
