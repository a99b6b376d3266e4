/*
 * Carries one simulated TCP or UDP link over a real loopback socket and runs an echo server beside
 * it, all on one poll() thread. Open, Send and Close just queue a request under mu and write a
 * byte to the wake pipe; Loop takes the whole queue, works the sockets and gathers what happened
 * as closures. These run on the SimTcp inside the host's WithEngine, after mu was released, so the
 * loop never holds mu while it waits for the engine. The SimTcp must be installed before the
 * thread starts, and detached before the thread is stopped.
 */
#include "SimNet.h"

#include "SimulatorHost.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace sim {
namespace {

// One queued call. An Open fills udp, ip and port, a Send fills bytes, and a Close needs link
// alone.
struct Request {
    enum Kind { Open, Send, Close } kind = Open;
    int link = 0;
    bool udp = false;
    QByteArray ip;
    int port = 0;
    QByteArray bytes;
};

// An accepted echo connection. out holds what was received but not yet sent back; POLLOUT is asked
// for only while it has bytes, since an idle writable socket would make poll() return at once
// every round.
struct EchoClient {
    int fd = -1;
    QByteArray out;
};

QString Errno(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

sockaddr_in Loopback(const QByteArray& ip, int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, ip.constData(), &a.sin_addr);
    return a;
}

} // namespace

// The members fall into groups by owner: the host's lock guards tcp, mu guards the queue, stop and
// the echo sockets, and the link and the clients belong to the loop thread. The destructor touches
// that last group only after join().
struct SimNet::State {
    explicit State(SimulatorHost& h) : host(h) {}
    SimulatorHost& host;
    std::shared_ptr<SimTcp> tcp; // touched only under the host's lock
    std::function<void(const QString&)> log;

    std::mutex mu;
    std::deque<Request> requests; // guarded by mu
    bool stop = false;            // guarded by mu
    int echoTcp = -1;             // guarded by mu
    int echoUdp = -1;             // guarded by mu
    // Read end, then write end. If the pipe could not be made both stay -1: poll() ignores a
    // negative descriptor, and requests are then noticed when its 500 ms time-out ends.
    int wake[2] = {-1, -1};
    std::thread thread;

    // The loop thread's own.
    int linkFd = -1;
    // CloseLink leaves this number in place, so a match here does not mean the link is open;
    // linkFd must be tested too.
    int link = -1;
    bool linkUdp = false;
    // True from EINPROGRESS until SO_ERROR is read; nothing is received or sent on the link
    // meanwhile.
    bool connecting = false;
    std::deque<QByteArray> linkOut; // datagrams for UDP, a stream for TCP
    std::vector<EchoClient> clients;

    // A failed write on a full pipe does no harm, as the bytes already in it wake poll() anyway.
    void Wake() const
    {
        const char c = 0;
        [[maybe_unused]] const auto n = ::write(wake[1], &c, 1);
    }
    // Drops unsent bytes with the socket and tells the engine nothing; a caller that must report
    // the end adds the news itself. A second call finds -1 and closes nothing.
    void CloseLink()
    {
        if (linkFd >= 0) ::close(linkFd);
        linkFd = -1;
        connecting = false;
        linkOut.clear();
    }
};

SimNet::SimNet(SimulatorHost& host, std::function<void(const QString&)> log) : d(std::make_unique<State>(host))
{
    d->log = std::move(log);
    // The read end must not block: Loop reads it until nothing is left and would otherwise hang
    // there.
    if (::pipe2(d->wake, O_NONBLOCK | O_CLOEXEC) != 0) d->wake[0] = d->wake[1] = -1;
    host.WithEngine([this](Sim900Engine& e) { d->tcp = SimTcp::Install(e, this, d->log); });
    d->thread = std::thread([this] { Loop(); });
}

// The host's lock and mu are both free during join(), because the loop may need either one to
// finish its round and see stop.
SimNet::~SimNet()
{
    d->host.WithEngine([this](Sim900Engine&) { d->tcp->SetSocket(nullptr); });
    {
        std::lock_guard<std::mutex> lock(d->mu);
        d->stop = true;
    }
    d->Wake();
    if (d->thread.joinable()) d->thread.join();
    d->CloseLink();
    for (const EchoClient& c : d->clients) ::close(c.fd);
    for (const int fd : {d->echoTcp, d->echoUdp, d->wake[0], d->wake[1]})
        if (fd >= 0) ::close(fd);
}

// Both sockets are bound before either is stored, so a failed call leaves an earlier echo service
// in place.
bool SimNet::StartEcho(int port, QString* error)
{
    auto fail = [&](const QString& what, int fd1, int fd2) {
        // errno is turned into text before the closes below, which could change it.
        if (error) *error = what + QStringLiteral(": ") + Errno(errno);
        if (fd1 >= 0) ::close(fd1);
        if (fd2 >= 0) ::close(fd2);
        return false;
    };
    const int tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (tcp < 0) return fail(QStringLiteral("echo socket"), -1, -1);
    const int one = 1;
    ::setsockopt(tcp, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = Loopback("127.0.0.1", port);
    if (::bind(tcp, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(tcp, 8) != 0)
        return fail(QStringLiteral("echo port %1 (TCP)").arg(port), tcp, -1);
    // Reads back the port really bound, so that UDP gets the same one. With port 0 the system may
    // pick 40123 for TCP; a then holds 40123 and the UDP bind asks for exactly that.
    socklen_t len = sizeof a;
    ::getsockname(tcp, reinterpret_cast<sockaddr*>(&a), &len);
    const int udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (udp < 0 || ::bind(udp, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return fail(QStringLiteral("echo port %1 (UDP)").arg(ntohs(a.sin_port)), tcp, udp);
    {
        std::lock_guard<std::mutex> lock(d->mu);
        if (d->echoTcp >= 0) ::close(d->echoTcp);
        if (d->echoUdp >= 0) ::close(d->echoUdp);
        d->echoTcp = tcp;
        d->echoUdp = udp;
    }
    // Makes the loop poll the new sockets now instead of after its time-out.
    d->Wake();
    return true;
}

// Asks the socket itself, since StartEcho(0) leaves the choice to the system. 0 means that no echo
// service runs.
int SimNet::EchoPort() const
{
    std::lock_guard<std::mutex> lock(d->mu);
    if (d->echoTcp < 0) return 0;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(d->echoTcp, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

void SimNet::DeactivatePdp()
{
    d->host.WithEngine([this](Sim900Engine&) { d->tcp->DeactivatePdp(); });
}

// Returns before anything is connected. The outcome arrives later as OnConnected or
// OnConnectFailed with the same link number.
void SimNet::Open(int link, bool udp, const QByteArray& ip, int port)
{
    {
        std::lock_guard<std::mutex> lock(d->mu);
        d->requests.push_back({Request::Open, link, udp, ip, port, {}});
    }
    d->Wake();
}

void SimNet::Send(int link, const QByteArray& bytes)
{
    {
        std::lock_guard<std::mutex> lock(d->mu);
        // The bytes are copied outright, so the loop thread does not share the caller's buffer.
        d->requests.push_back({Request::Send, link, false, {}, 0, QByteArray(bytes.constData(), bytes.size())});
    }
    d->Wake();
}

// The loop closes the link without any news to the engine, unlike an end that comes from the peer.
void SimNet::Close(int link)
{
    {
        std::lock_guard<std::mutex> lock(d->mu);
        d->requests.push_back({Request::Close, link, false, {}, 0, {}});
    }
    d->Wake();
}

void SimNet::Loop()
{
    // Larger than the biggest UDP payload over IPv4 (65507 bytes), so no datagram is cut short.
    std::vector<char> buffer(65536);
    for (;;) {
        std::deque<Request> requests;
        int echoTcp = -1;
        int echoUdp = -1;
        {
            std::lock_guard<std::mutex> lock(d->mu);
            if (d->stop) return;
            // The swap empties the shared queue in one step; the requests are then handled in
            // order without mu.
            requests.swap(d->requests);
            echoTcp = d->echoTcp;
            echoUdp = d->echoUdp;
        }
        // News for the engine, delivered together under its lock.
        std::vector<std::function<void(SimTcp&)>> news;

        for (Request& r : requests) {
            if (r.kind == Request::Send) {
                // A Send for another link or a closed one is dropped. UDP keeps each Send as its
                // own datagram, while TCP joins it to what still waits: "AB" then "CD" become two
                // datagrams, or one chunk "ABCD".
                if (r.link == d->link && d->linkFd >= 0) {
                    if (d->linkUdp || d->linkOut.empty())
                        d->linkOut.push_back(std::move(r.bytes));
                    else
                        d->linkOut.back().append(r.bytes);
                }
                continue;
            }
            if (r.kind == Request::Close) {
                // The comparison keeps a late Close for an earlier link from ending the present
                // one.
                if (r.link == d->link) d->CloseLink();
                continue;
            }
            // There is one socket, so an Open replaces whatever link was there, without an
            // OnPeerClosed for it.
            d->CloseLink();
            d->link = r.link;
            d->linkUdp = r.udp;
            const int link = r.link;
            if (!SimTcp::IsLoopback(r.ip)) {
                news.push_back([link](SimTcp& t) { t.OnConnectFailed(link, QStringLiteral("not a loopback address")); });
                continue;
            }
            d->linkFd = ::socket(AF_INET, (r.udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            const sockaddr_in a = Loopback(r.ip, r.port);
            // A failed socket() is given rc -1 as well and so shares the error branch below. For
            // UDP, connect() merely fixes the peer and finishes at once; TCP often reports
            // EINPROGRESS.
            const int rc = d->linkFd < 0 ? -1 : ::connect(d->linkFd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
            if (rc == 0) {
                news.push_back([link](SimTcp& t) { t.OnConnected(link); });
            } else if (errno == EINPROGRESS) {
                d->connecting = true;
            } else {
                // The text is built before CloseLink, whose close() could overwrite errno.
                const QString why = QStringLiteral("%1:%2: %3").arg(QString::fromLatin1(r.ip)).arg(r.port).arg(Errno(errno));
                d->CloseLink();
                news.push_back([link, why](SimTcp& t) { t.OnConnectFailed(link, why); });
            }
        }

        // When an Open already has a result, polling is skipped so that the engine hears of it
        // without delay.
        if (news.empty()) {
            std::vector<pollfd> fds;
            fds.push_back({d->wake[0], POLLIN, 0});
            const std::size_t linkAt = fds.size();
            // Remembers whether slot linkAt is the link's. Without a link, linkAt equals echoAt
            // and that slot belongs to another socket or to none.
            const bool linkPolled = d->linkFd >= 0;
            if (linkPolled)
                fds.push_back({d->linkFd, static_cast<short>(POLLIN | ((d->connecting || !d->linkOut.empty()) ? POLLOUT : 0)), 0});
            const std::size_t echoAt = fds.size();
            if (echoTcp >= 0) fds.push_back({echoTcp, POLLIN, 0});
            if (echoUdp >= 0) fds.push_back({echoUdp, POLLIN, 0});
            const std::size_t clientsAt = fds.size();
            for (const EchoClient& c : d->clients)
                fds.push_back({c.fd, static_cast<short>(POLLIN | (c.out.isEmpty() ? 0 : POLLOUT)), 0});
            if (::poll(fds.data(), fds.size(), 500) < 0 && errno != EINTR) return;

            // Several calls may have left bytes. They are drained before the queue is next taken,
            // so a request added later writes a fresh byte and is not slept through.
            if (fds[0].revents & POLLIN) {
                char drain[64];
                while (::read(d->wake[0], drain, sizeof drain) > 0) {}
            }

            if (linkPolled) {
                const short ev = fds[linkAt].revents;
                const int link = d->link;
                if (d->connecting && (ev & (POLLOUT | POLLERR | POLLHUP))) {
                    // A non-blocking connect reports its result through SO_ERROR; 0 means
                    // connected.
                    int err = 0;
                    socklen_t len = sizeof err;
                    ::getsockopt(d->linkFd, SOL_SOCKET, SO_ERROR, &err, &len);
                    d->connecting = false;
                    if (err == 0) {
                        news.push_back([link](SimTcp& t) { t.OnConnected(link); });
                    } else {
                        d->CloseLink();
                        const QString why = Errno(err);
                        news.push_back([link, why](SimTcp& t) { t.OnConnectFailed(link, why); });
                    }
                } else if (!d->connecting) {
                    bool closed = false;
                    if (ev & (POLLIN | POLLHUP | POLLERR)) {
                        // Reads until the socket is empty. A result of 0 is the peer's end for TCP
                        // but just an empty datagram for UDP.
                        for (;;) {
                            const ssize_t n = ::recv(d->linkFd, buffer.data(), buffer.size(), 0);
                            if (n > 0) {
                                QByteArray bytes(buffer.data(), static_cast<qsizetype>(n));
                                news.push_back([link, bytes](SimTcp& t) { t.OnData(link, bytes); });
                                continue;
                            }
                            if (n == 0 && !d->linkUdp) closed = true;
                            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && !d->linkUdp) closed = true;
                            break; // a UDP peer's "port unreachable" is not an end
                        }
                    }
                    while (!closed && (ev & POLLOUT) && !d->linkOut.empty()) {
                        QByteArray& out = d->linkOut.front();
                        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a
                        // SIGPIPE that would end the process.
                        const ssize_t n = ::send(d->linkFd, out.constData(), static_cast<std::size_t>(out.size()), MSG_NOSIGNAL);
                        if (n < 0) {
                            if (errno != EAGAIN && errno != EWOULDBLOCK && !d->linkUdp) closed = true;
                            // A datagram that cannot go out is discarded so that it does not hold
                            // up those behind it; on EAGAIN it stays for the next round.
                            if (d->linkUdp && errno != EAGAIN && errno != EWOULDBLOCK) d->linkOut.pop_front();
                            break;
                        }
                        // TCP may take only part: of 10 bytes with n = 4, the last 6 stay at the
                        // front.
                        if (d->linkUdp || n == out.size())
                            d->linkOut.pop_front();
                        else
                            out.remove(0, n);
                    }
                    if (closed) {
                        // Data read in this round is already in news, so the engine gets the last
                        // bytes before it hears of the end.
                        d->CloseLink();
                        news.push_back([link](SimTcp& t) { t.OnPeerClosed(link); });
                    }
                }
            }

            for (std::size_t i = echoAt; i < clientsAt; ++i) {
                if (!(fds[i].revents & POLLIN)) continue;
                if (fds[i].fd == echoTcp) {
                    // One connection per round is enough: poll() reports the socket again while
                    // others wait.
                    const int fd = ::accept4(echoTcp, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (fd >= 0) d->clients.push_back({fd, {}});
                } else {
                    sockaddr_in from{};
                    socklen_t len = sizeof from;
                    const ssize_t n = ::recvfrom(echoUdp, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
                    if (n >= 0) ::sendto(echoUdp, buffer.data(), static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), len);
                }
            }
            // Clients accepted just now have no poll entry yet.
            const std::size_t polled = fds.size() - clientsAt;
            // Survivors move to a new list, which avoids erasing while indexes still have to match
            // the poll entries.
            std::vector<EchoClient> kept;
            for (std::size_t i = 0; i < d->clients.size(); ++i) {
                EchoClient& c = d->clients[i];
                const short ev = i < polled ? fds[clientsAt + i].revents : 0;
                bool done = false;
                if (ev & (POLLIN | POLLHUP | POLLERR)) {
                    const ssize_t n = ::recv(c.fd, buffer.data(), buffer.size(), 0);
                    if (n > 0)
                        c.out.append(buffer.data(), n);
                    else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                        done = true;
                }
                // Tries to send at once, without waiting for POLLOUT; what is left makes the next
                // round ask for it.
                if (!done && !c.out.isEmpty()) {
                    const ssize_t n = ::send(c.fd, c.out.constData(), static_cast<std::size_t>(c.out.size()), MSG_NOSIGNAL);
                    if (n > 0) c.out.remove(0, n);
                    else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) done = true;
                }
                if (done)
                    ::close(c.fd);
                else
                    kept.push_back(std::move(c));
            }
            d->clients.swap(kept);
        }

        if (!news.empty()) {
            // One lock for the whole batch keeps the events in order with no other engine work in
            // between.
            d->host.WithEngine([&](Sim900Engine&) {
                for (const auto& f : news) f(*d->tcp);
            });
        }
    }
}

} // namespace sim
