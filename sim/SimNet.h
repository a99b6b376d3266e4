#pragma once

#include "SimTcp.h"

#include <QString>

#include <memory>

// Real sockets behind a simulator's TCP/IP commands: links to loopback
// addresses only, and an echo service of the simulator's own. One thread
// with poll() serves them; what happens on a link reaches the engine under
// the simulator host's lock.
//
//   sim::SimulatorHost host(options);
//   sim::SimNet net(host);           // the AT+CIP... commands now work
//   net.StartEcho(7007);             // TCP and UDP echo on 127.0.0.1:7007
namespace sim {

class SimulatorHost;

// Destroy it before the host it serves: its thread reaches the engine
// through that host.
class SimNet final : public ISimSocket {
public:
    explicit SimNet(SimulatorHost& host, std::function<void(const QString&)> log = {});
    ~SimNet() override;
    SimNet(const SimNet&) = delete;
    SimNet& operator=(const SimNet&) = delete;

    // Echoes TCP and UDP on 127.0.0.1:port (0 picks a free port).
    bool StartEcho(int port, QString* error = nullptr);
    int EchoPort() const;
    // The network drops the GPRS context.
    void DeactivatePdp();

    void Open(int link, bool udp, const QByteArray& ip, int port) override;
    void Send(int link, const QByteArray& bytes) override;
    void Close(int link) override;

private:
    struct State;
    std::unique_ptr<State> d;
    void Loop();
};

} // namespace sim
