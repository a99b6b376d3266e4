/*
 * Tests the simulated modem's TCP/IP commands as text in and text out, with no real sockets and no
 * real waiting. The fixture feeds commands to the engine and moves a clock by hand, and SimTcp
 * passes connection requests to FakeSocket, which only records them. The test then plays the
 * network by calling SimTcp's On... methods with the recorded link number. Replies come out when
 * the clock advances, so a network event is followed by Settle to collect its text.
 */
#include "sim/Sim900Engine.h"
#include "sim/SimTcp.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <vector>

namespace {

// Records what the commands ask of the network; the test plays the network.
struct FakeSocket : sim::ISimSocket {
    struct Opened {
        int link;
        bool udp;
        QByteArray ip;
        int port;
    };
    // Open appends here, so the last entry holds the link number that the test must hand back when
    // it reports a result.
    std::vector<Opened> opened;
    QList<QByteArray> sent;
    std::vector<int> closed;
    void Open(int link, bool udp, const QByteArray& ip, int port) override { opened.push_back({link, udp, ip, port}); }
    void Send(int, const QByteArray& bytes) override { sent << bytes; }
    void Close(int link) override { closed.push_back(link); }
};

class SimTcpTest : public ::testing::Test {
protected:
    // SimTcp is installed in the body, once socket and log exist, since it is given a pointer to
    // one and a callback that writes to the other. Echo is switched off first, so the expected
    // strings hold replies alone.
    SimTcpTest() : engine(Options()) {
        tcp = sim::SimTcp::Install(engine, &socket, [this](const QString& s) { log << s; });
        Run("ATE0\r\n");
    }
    static sim::EngineOptions Options() {
        sim::EngineOptions o;
        o.replyDelayMs = 10;
        return o;
    }
    // Sends bytes and returns everything the module says within 100 ms.
    QByteArray Run(const QByteArray& bytes) {
        now += 1;
        engine.Input(bytes, now);
        return Settle();
    }
    // The 100 ms step is well past the 10 ms reply delay, so the replies due are in the output
    // that is taken. Taking it also leaves nothing behind for the next comparison.
    QByteArray Settle() {
        now += 100;
        engine.Advance(now);
        return engine.TakeOutput();
    }
    // Returns the five replies joined together, so one comparison against five OKs covers the
    // whole sequence.
    QByteArray BringUp() {
        QByteArray out;
        for (const char* c : {"AT\r\n", "AT+CIPMUX=0\r\n", "AT+CIPRXGET=1\r\n", "AT+CIPQRCLOSE=1\r\n", "AT+CIPMODE=0\r\n"})
            out += Run(c);
        return out;
    }
    // Expects the network to be set up and no link to be open. The OK is checked before the
    // connection is reported, because the two answers are separate, and the returned link is
    // needed for later data and close events.
    int Connect(int port = 7007) {
        const QByteArray out = Run("AT+CIPSTART=\"TCP\", \"127.0.0.1\", " + QByteArray::number(port) + "\r\n");
        EXPECT_EQ(out, "\r\nOK\r\n");
        EXPECT_FALSE(socket.opened.empty());
        const int link = socket.opened.back().link;
        tcp->OnConnected(link);
        EXPECT_EQ(Settle(), "\r\nCONNECT OK\r\n");
        return link;
    }

    sim::Sim900Engine engine;
    FakeSocket socket;
    std::shared_ptr<sim::SimTcp> tcp;
    QStringList log;
    std::int64_t now = 0;
};

} // namespace

// Once a link is up the same settings are refused, and only the shut makes them settable again.
TEST_F(SimTcpTest, SettingsAnswerOkOnlyBeforeTheBearerIsUp) {
    EXPECT_EQ(BringUp(), QByteArray("\r\nOK\r\n").repeated(5));
    Connect();
    for (const char* c : {"AT+CIPMUX=0\r\n", "AT+CIPRXGET=1\r\n", "AT+CIPQRCLOSE=1\r\n", "AT+CIPMODE=0\r\n"})
        EXPECT_EQ(Run(c), "\r\nERROR\r\n") << c;
    EXPECT_EQ(Run("AT+CIPSHUT\r\n"), "\r\nSHUT OK\r\n");
    EXPECT_EQ(Run("AT+CIPMUX=0\r\n"), "\r\nOK\r\n");
    EXPECT_EQ(Run("AT+CIPMUX=1\r\n"), "\r\nERROR\r\n"); // one connection only
}

TEST_F(SimTcpTest, ConnectsOnlyToLoopbackAndSaysWhy) {
    BringUp();
    // The whole 127 block counts as loopback. A host name, an octet of 256 and an address with
    // three parts are refused like a foreign address.
    const std::vector<std::pair<QByteArray, bool>> cases = {
        {"127.0.0.1", true}, {"127.255.1.2", true}, {"10.0.0.1", false},  {"128.0.0.1", false},
        {"localhost", false}, {"127.0.0.256", false}, {"127.0.0", false},
    };
    for (const auto& [ip, allowed] : cases) {
        const std::size_t before = socket.opened.size();
        const QByteArray out = Run("AT+CIPSTART=\"TCP\",\"" + ip + "\",80\r\n");
        if (allowed) {
            EXPECT_EQ(out, "\r\nOK\r\n") << ip.constData();
            EXPECT_EQ(socket.opened.size(), before + 1) << ip.constData();
            // The accepted attempt is made to fail so that the next case starts without a
            // connection.
            tcp->OnConnectFailed(socket.opened.back().link, QStringLiteral("refused"));
            EXPECT_EQ(Settle(), "\r\nSTATE: TCP CLOSED\r\n\r\nCONNECT FAIL\r\n");
        } else {
            // A refusal looks to the caller like a failed connection: OK first, then the state and
            // the failure. Only the log tells the reason, and no socket is opened.
            EXPECT_EQ(out, "\r\nOK\r\n\r\nSTATE: TCP CLOSED\r\n\r\nCONNECT FAIL\r\n") << ip.constData();
            EXPECT_EQ(socket.opened.size(), before) << ip.constData();
            ASSERT_FALSE(log.isEmpty());
            EXPECT_TRUE(log.last().contains(QString::fromLatin1(ip))) << log.last().toStdString();
        }
    }
}

TEST_F(SimTcpTest, ConnectResultFollowsTheOkEvenWhenTheSocketIsQuicker) {
    BringUp();
    now += 1;
    // Input is called directly instead of through Run, so the clock does not advance and the OK is
    // still waiting when the socket reports.
    engine.Input("AT+CIPSTART=\"UDP\", \"127.0.0.1\", 9\r\n", now);
    ASSERT_EQ(socket.opened.size(), 1u);
    EXPECT_TRUE(socket.opened[0].udp);
    EXPECT_EQ(socket.opened[0].port, 9);
    tcp->OnConnected(socket.opened[0].link); // before the OK has gone out
    EXPECT_EQ(Settle(), "\r\nOK\r\n\r\nCONNECT OK\r\n");
    EXPECT_EQ(Run("AT+CIPSTART=\"TCP\",\"127.0.0.1\",9\r\n"), "\r\nALREADY CONNECT\r\n");
}

TEST_F(SimTcpTest, SendsInBothFormsExactly) {
    BringUp();
    Connect();
    EXPECT_EQ(Run("AT+CIPSEND\r\n"), "\r\n> ");
    EXPECT_EQ(Run("abc\x1A\r\n"), "\r\nSEND OK\r\n");
    // With a length given, the fifth byte ends the message, so Ctrl+Z, ESC and NUL inside it are
    // ordinary content. The array needs its explicit size because of the NUL.
    EXPECT_EQ(Run("AT+CIPSEND=5\r\n"), "\r\n> ");
    EXPECT_EQ(Run(QByteArray("\n\x1A\x1B\0z", 5)), "\r\nSEND OK\r\n");
    EXPECT_EQ(Run("AT+CIPSEND\r\n"), "\r\n> ");
    EXPECT_EQ(Run("dropped\x1B"), ""); // ESC: nothing sent, nothing said
    EXPECT_EQ(Run("AT+CIPSEND=1461\r\n"), "\r\nERROR\r\n");
    EXPECT_EQ(Run("AT+CIPSEND\r\n"), "\r\n> ");
    // The form without a length has the same limit of 1460 bytes; the excess is noticed when
    // Ctrl+Z ends the message, and nothing is sent.
    EXPECT_EQ(Run(QByteArray(1461, 'x') + '\x1A'), "\r\nERROR\r\n");
    // Of the five attempts, only the two answered with SEND OK reached the socket.
    EXPECT_EQ(socket.sent, (QList<QByteArray>{"abc", QByteArray("\n\x1A\x1B\0z", 5)}));
}

TEST_F(SimTcpTest, BuffersPeerDataAndReturnsExactlyWhatIsAskedFor) {
    BringUp();
    const int link = Connect();
    tcp->OnData(link, "hello ");
    tcp->OnData(link, "world");
    EXPECT_EQ(Settle(), "\r\n+CIPRXGET:1\r\n"); // one notice for both
    // Form 4 only reports the 11 waiting bytes and takes none, so the fetch of 6 that follows
    // leaves 5.
    EXPECT_EQ(Run("AT+CIPRXGET=4\r\n"), "\r\n+CIPRXGET:4,11\r\n\r\nOK\r\n");
    EXPECT_EQ(Run("AT+CIPRXGET=2,6\r\n"), "\r\n+CIPRXGET:2,6,5\r\nhello \r\nOK\r\n");
    // The fetch has re-armed the notice, although 5 bytes were still waiting. The new byte makes 6
    // for the next fetch.
    tcp->OnData(link, "!");
    EXPECT_EQ(Settle(), "\r\n+CIPRXGET:1\r\n");
    EXPECT_EQ(Run("AT+CIPRXGET=2,1460\r\n"), "\r\n+CIPRXGET:2,6,0\r\nworld!\r\nOK\r\n");
    EXPECT_EQ(Run("AT+CIPRXGET=2,1460\r\n"), "\r\n+CIPRXGET:2,0,0\r\n\r\nOK\r\n");
    EXPECT_EQ(Run("AT+CIPRXGET=2,1461\r\n"), "\r\nERROR\r\n");
}

TEST_F(SimTcpTest, PeerCloseKeepsWhatWasSentUntilTheNextLink) {
    BringUp();
    const int link = Connect();
    tcp->OnData(link, "last words");
    tcp->OnPeerClosed(link);
    // The data notice comes before the close, and the ten bytes stay readable although sending and
    // closing are now refused.
    EXPECT_EQ(Settle(), "\r\n+CIPRXGET:1\r\n\r\nCLOSED\r\n");
    EXPECT_EQ(Run("AT+CIPCLOSE=0\r\n"), "\r\nERROR\r\n");
    EXPECT_EQ(Run("AT+CIPSEND\r\n"), "\r\nERROR\r\n");
    EXPECT_EQ(Run("AT+CIPRXGET=2,1460\r\n"), "\r\n+CIPRXGET:2,10,0\r\nlast words\r\nOK\r\n");
    const int next = Connect();
    tcp->OnData(link, "stale"); // the old link is gone
    EXPECT_EQ(Settle(), "");
    tcp->OnData(next, "new");
    EXPECT_EQ(Settle(), "\r\n+CIPRXGET:1\r\n");
    EXPECT_EQ(Run("AT+CIPCLOSE=0\r\n"), "\r\nCLOSE OK\r\n");
    // Only the link closed by command was closed through the socket; the one the peer ended was
    // not.
    EXPECT_EQ(socket.closed, std::vector<int>{next});
}

TEST_F(SimTcpTest, ALostContextNeedsAShutBeforeTheNextLink) {
    BringUp();
    Connect();
    tcp->DeactivatePdp();
    EXPECT_EQ(Settle(), "\r\n+PDP: DEACT\r\n");
    // Losing the context is more than losing a link: connecting is refused until the shut has
    // cleared the state and the settings are made afresh.
    EXPECT_EQ(Run("AT+CIPSTART=\"TCP\",\"127.0.0.1\",1\r\n"), "\r\nERROR\r\n");
    EXPECT_EQ(Run("AT+CIPSTATUS\r\n"), "\r\nOK\r\n\r\nSTATE: PDP DEACT\r\n");
    EXPECT_EQ(Run("AT+CIPSHUT\r\n"), "\r\nSHUT OK\r\n");
    EXPECT_EQ(BringUp(), QByteArray("\r\nOK\r\n").repeated(5));
    Connect();
}

// The address can be asked for only after the access point is set and the connection brought up,
// in that order.
TEST_F(SimTcpTest, ExplicitBringUpAnswersLikeTheModule) {
    EXPECT_EQ(Run("AT+CIFSR\r\n"), "\r\nERROR\r\n");
    EXPECT_EQ(Run("AT+CSTT=\"CMNET\"\r\n"), "\r\nOK\r\n");
    EXPECT_EQ(Run("AT+CIICR\r\n"), "\r\nOK\r\n");
    EXPECT_EQ(Run("AT+CIFSR\r\n"), "\r\n10.78.41.17\r\n"); // the address alone, no OK
    EXPECT_EQ(Run("AT+CIPSTATUS\r\n"), "\r\nOK\r\n\r\nSTATE: IP GPRSACT\r\n");
}
