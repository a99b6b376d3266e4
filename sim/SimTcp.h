#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// The module's single-connection TCP/IP commands (AT+CIPMUX ... AT+CIPSHUT)
// on a Sim900Engine. The engine stays transport-free: the link itself is
// asked of an ISimSocket, and what happens on it comes back through the
// On... calls below, made by whoever owns the engine's lock.
namespace sim {

class Sim900Engine;

// One link at a time. Calls are made while the engine is locked: they must
// not block or call back into the engine. `link` tells links apart, so late
// news of an earlier link can be recognised and dropped.
class ISimSocket {
public:
    virtual ~ISimSocket() = default;
    // Result: SimTcp::OnConnected or OnConnectFailed.
    virtual void Open(int link, bool udp, const QByteArray& ip, int port) = 0;
    virtual void Send(int link, const QByteArray& bytes) = 0;
    virtual void Close(int link) = 0;
};

class SimTcp : public std::enable_shared_from_this<SimTcp> {
public:
    static constexpr int kMaxSend = 1460;
    static constexpr int kMaxLteSend = 1500; // AT+CIPSEND=<link>,<len> on the LTE models

    // Registers the commands on the engine. The engine's handlers hold the
    // returned object; `log` receives the simulator's remarks (why a connect
    // failed) and may be empty.
    static std::shared_ptr<SimTcp> Install(Sim900Engine& engine, ISimSocket* socket,
                                           std::function<void(const QString&)> log = {});

    // The socket goes away (null): links fail from now on.
    void SetSocket(ISimSocket* socket);

    // News from the socket side.
    void OnConnected(int link);
    void OnConnectFailed(int link, const QString& why);
    void OnData(int link, const QByteArray& bytes);
    void OnPeerClosed(int link);
    // The network drops the context: "+PDP: DEACT".
    void DeactivatePdp();

    // Only 127.0.0.0/8 in dotted form: the simulator never sends traffic off
    // this machine.
    static bool IsLoopback(const QByteArray& ip);

    QByteArray StateName() const;
    int Buffered() const { return static_cast<int>(m_rx.size()); }

    explicit SimTcp(Sim900Engine& engine) : m_engine(engine) {}

private:
    enum class State { Initial, Start, GprsAct, Connecting, Connected, Closed, PdpDeact };

    void Register();
    // The LTE models' AT+NETOPEN set, on the same link.
    void RegisterLte();
    enum { kConnected, kConnectFailed, kPeerClosed, kNotice, kNetLost };
    QByteArray Word(int which) const;
    void Say(const QString& text) const;
    // Unsolicited output at `at` or later, after what is already due then.
    void Emit(const QByteArray& bytes, std::int64_t at = 0);
    void Fail(const QString& why);
    bool SendByte(char c);
    void FinishSend();
    void DropLink();

    Sim900Engine& m_engine;
    ISimSocket* m_socket = nullptr;
    std::function<void(const QString&)> m_log;
    State m_state = State::Initial;
    bool m_udp = false;
    bool m_manualRx = false;
    bool m_noticeOut = false; // "+CIPRXGET:1" sent and no fetch since
    int m_link = 0;
    int m_lteLink = 0;     // the link number AT+CIPOPEN chose
    bool m_netOpen = false; // AT+NETOPEN ran
    std::int64_t m_okDueAt = 0; // when CIPSTART's OK goes out: its result must follow it
    QByteArray m_rx;            // peer data not yet fetched
    QByteArray m_payload;       // the send being typed
    int m_fixedLength = 0;      // AT+CIPSEND=<n>, 0 for the prompt's Ctrl-Z form
    bool m_payloadTooLong = false;
    bool m_skipLf = false;
};

} // namespace sim
