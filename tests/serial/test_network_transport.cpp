// CSerialPort over a TCP link to servers played by the test: an RFC 2217
// server that confirms, refuses or stays silent, a raw one, nothing
// listening. The bytes must go through exact both ways, the faults must come
// as one lost device with its reason, and the progress must follow the
// serial line's rate rather than the network's buffers.
#include "serial/CSerialPort.h"
#include "serial/RxAccumulator.h"
#include "serial/TelnetCodec.h"

#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::WaitUntil;

struct Owner : ISerialOwner {
    explicit Owner(CSerialPort& p) : port(p) {}
    void OnSerialRx(int) override {
        char buf[RX_READOUT_SIZE];
        std::uint32_t len = sizeof buf;
        port.ReadOut(buf, len);
        received += QByteArray(buf, static_cast<qsizetype>(len));
    }
    void OnSerialLost() override {
        ++lost;
        reason = port.LostReason();
    }
    CSerialPort& port;
    QByteArray received;
    int lost = 0;
    QString reason;
};

// The far end, on the test's thread.
struct Server {
    enum class Mode { Confirm, RefuseBaud, NoComPort, Silent, NoBinary, Raw };
    explicit Server(Mode m) : mode(m) {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            link.reset(server.nextPendingConnection());
            QObject::connect(link.get(), &QTcpSocket::readyRead, link.get(), [this] { OnData(); });
            if (mode == Mode::NoBinary)
                link->write(TelnetCodec::Verb(TelnetCodec::WONT, 0) + TelnetCodec::Verb(TelnetCodec::DONT, 0));
        });
    }
    QString Url() const {
        return QStringLiteral("%1://127.0.0.1:%2")
            .arg(mode == Mode::Raw ? QStringLiteral("socket") : QStringLiteral("rfc2217"))
            .arg(server.serverPort());
    }
    void OnData() {
        const QByteArray wire = link->readAll();
        if (mode == Mode::Silent)
            return;
        if (mode == Mode::Raw) {
            data += wire;
            return;
        }
        std::vector<TelnetCodec::Command> commands;
        const qsizetype before = data.size();
        codec.Decode(wire, &data, &commands);
        if (data.size() > before && confirmed < 5)
            dataBeforeSettings = true;
        for (const TelnetCodec::Command& c : commands) {
            // Binary both ways, as ser2net grants it (not in NoBinary).
            if (c.option == 0 && mode != Mode::NoBinary && (c.verb == TelnetCodec::WILL || c.verb == TelnetCodec::DO))
                link->write(TelnetCodec::Verb(c.verb == TelnetCodec::WILL ? TelnetCodec::DO : TelnetCodec::WILL, 0));
            if (c.verb == TelnetCodec::WILL && c.option == 44)
                link->write(TelnetCodec::Verb(mode == Mode::NoComPort ? TelnetCodec::DONT : TelnetCodec::DO, 44));
            if (c.verb == TelnetCodec::SB && c.option == 44 && !c.sub.isEmpty()) {
                QByteArray value = c.sub.mid(1);
                if (c.sub.at(0) == 1 && mode == Mode::RefuseBaud)
                    value = QByteArray("\x00\x00\x25\x80", 4); // 9600 instead
                if (c.sub.at(0) == 1)
                    baud = (quint8(c.sub[1]) << 24) | (quint8(c.sub[2]) << 16) | (quint8(c.sub[3]) << 8) |
                           quint8(c.sub[4]);
                link->write(TelnetCodec::Sub(44, QByteArray(1, char(c.sub.at(0) + 100)) + value));
                ++confirmed;
            }
        }
    }
    // Data to the client, framed as the mode frames it.
    void Send(const QByteArray& bytes) {
        link->write(mode == Mode::Raw ? bytes : TelnetCodec::Escape(bytes));
    }
    Mode mode;
    QTcpServer server;
    std::unique_ptr<QTcpSocket> link;
    TelnetCodec codec;
    QByteArray data;
    int confirmed = 0;
    quint32 baud = 0;
    bool dataBeforeSettings = false;
};

QByteArray EveryByte() {
    QByteArray all("\xFF\xFE", 2);
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    return all + QByteArray(64, '\xFF') + "\r\nOK\r\n";
}

struct Fault {
    const char* name;
    Server::Mode mode;
    bool listening;
    const char* says;
};

TEST(NetworkTransport, ALinkThatCannotBeHadIsOneLostDeviceWithItsReason) {
    const Fault faults[] = {
        {"refused baud", Server::Mode::RefuseBaud, true, "9600"},
        {"no COM-PORT-OPTION", Server::Mode::NoComPort, true, "RFC 2217"},
        {"silent server", Server::Mode::Silent, true, "没有在"},
        {"nothing listening", Server::Mode::Confirm, false, "拒绝了连接"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        auto server = std::make_unique<Server>(f.mode);
        const QString url = server->Url();
        if (!f.listening)
            server.reset();
        CSerialPort port;
        port.SetConnectTimeoutMs(500);
        Owner owner(port);
        // Opening never waits for the network: the port is open at once.
        ASSERT_TRUE(port.Open(&owner, url, 115200));
        ASSERT_TRUE(port.StartWorker());
        // A refusal on 127.0.0.1 may come before this write: then the port
        // refuses it, and the loss is still told (once).
        port.Write("AT\r\n", 4);
        ASSERT_TRUE(WaitUntil([&] { return owner.lost > 0; }, 20000));
        WaitUntil([] { return false; }, 100); // nothing more comes
        EXPECT_EQ(owner.lost, 1);
        EXPECT_TRUE(owner.reason.contains(QString::fromUtf8(f.says))) << owner.reason.toStdString();
        EXPECT_FALSE(port.IsLinked());
        EXPECT_FALSE(port.Write("AT\r\n", 4));
        if (server) {
            EXPECT_FALSE(server->data.contains("AT")); // never before its settings
        }
        port.Close();
    }
}

TEST(NetworkTransport, EveryByteGoesThroughExactlyBothWaysAfterTheSettings) {
    for (const Server::Mode mode : {Server::Mode::Confirm, Server::Mode::Raw}) {
        Server server(mode);
        CSerialPort port;
        Owner owner(port);
        ASSERT_TRUE(port.Open(&owner, server.Url(), 57600));
        ASSERT_TRUE(port.StartWorker());
        const QByteArray bytes = EveryByte();
        // Written before the link is up: it waits for the settings.
        ASSERT_TRUE(port.Write(bytes.constData(), static_cast<std::uint32_t>(bytes.size())));
        ASSERT_TRUE(WaitUntil([&] { return server.data.size() >= bytes.size(); }));
        EXPECT_EQ(server.data, bytes);
        EXPECT_TRUE(port.IsLinked());
        if (mode == Server::Mode::Confirm) {
            EXPECT_EQ(server.confirmed, 5);
            EXPECT_EQ(server.baud, 57600u);
            EXPECT_FALSE(server.dataBeforeSettings);
        }
        server.Send(bytes);
        ASSERT_TRUE(WaitUntil([&] { return owner.received.size() >= bytes.size(); }));
        EXPECT_EQ(owner.received, bytes);
        // The settle pause holds over the network as well.
        EXPECT_GE(port.ShortestSettleMs(), 318u);
        port.Close();
    }
}

TEST(NetworkTransport, OutsideBinaryModeACarriageReturnGoesAsCrNul) {
    Server server(Server::Mode::NoBinary);
    CSerialPort port;
    Owner owner(port);
    ASSERT_TRUE(port.Open(&owner, server.Url(), 115200));
    ASSERT_TRUE(port.StartWorker());
    ASSERT_TRUE(WaitUntil([&] { return port.IsLinked(); }));
    ASSERT_TRUE(port.Write("AT\r", 3));
    ASSERT_TRUE(port.Write("AT\r\n", 4));
    ASSERT_TRUE(WaitUntil([&] { return server.data.size() >= 8; }));
    EXPECT_EQ(server.data, QByteArray("AT\r\0AT\r\n", 8));
    server.link->write(QByteArray("A\r\0B\r\n", 6));
    ASSERT_TRUE(WaitUntil([&] { return owner.received.size() >= 5; }));
    EXPECT_EQ(owner.received, QByteArray("A\rB\r\n"));
    port.Close();
}

TEST(NetworkTransport, ADroppedLinkIsOneLossAndTheBytesBeforeItAreKept) {
    Server server(Server::Mode::Confirm);
    CSerialPort port;
    Owner owner(port);
    ASSERT_TRUE(port.Open(&owner, server.Url(), 115200));
    ASSERT_TRUE(port.StartWorker());
    ASSERT_TRUE(WaitUntil([&] { return port.IsLinked() && server.link; }));
    server.Send("\r\nRING\r\n");
    server.link->flush();
    ASSERT_TRUE(WaitUntil([&] { return owner.received == "\r\nRING\r\n"; }));
    server.link->close();
    ASSERT_TRUE(WaitUntil([&] { return owner.lost > 0; }));
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(owner.lost, 1);
    EXPECT_TRUE(owner.reason.contains(QStringLiteral("断开了连接"))) << owner.reason.toStdString();
    EXPECT_TRUE(port.IsLinked()); // it was there: a loss, not a failed open
    port.Close();
    // And it opens again.
    ASSERT_TRUE(port.Open(&owner, server.Url(), 115200));
    ASSERT_TRUE(port.StartWorker());
    ASSERT_TRUE(WaitUntil([&] { return port.IsLinked(); }));
    EXPECT_TRUE(port.LostReason().isEmpty());
    port.Close();
}

TEST(NetworkTransport, AFloodThroughTheTelnetFramingArrivesWholeAndInOrder) {
    Server server(Server::Mode::Confirm);
    CSerialPort port;
    Owner owner(port);
    ASSERT_TRUE(port.Open(&owner, server.Url(), 115200));
    ASSERT_TRUE(port.StartWorker());
    ASSERT_TRUE(WaitUntil([&] { return port.IsLinked() && server.link; }));
    // Three mebibytes (past the link's read buffer), a 0xFF in every few
    // bytes, sent at once.
    QByteArray flood;
    flood.reserve(3 << 20);
    std::uint32_t x = 0x12345678u;
    while (flood.size() < (3 << 20)) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        flood.append(static_cast<char>((x & 7) == 0 ? 0xFF : x & 0xFF));
    }
    server.Send(flood);
    ASSERT_TRUE(WaitUntil([&] { return owner.received.size() >= flood.size(); }, 120000));
    EXPECT_EQ(owner.received.size(), flood.size());
    EXPECT_TRUE(owner.received == flood);
    port.Close();
}

TEST(NetworkTransport, WrittenBytesFollowTheSerialLineRate) {
    Server server(Server::Mode::Raw);
    CSerialPort port;
    Owner owner(port);
    constexpr int kBaud = 9600;
    ASSERT_TRUE(port.Open(&owner, server.Url(), kBaud));
    ASSERT_TRUE(port.StartWorker());
    ASSERT_TRUE(WaitUntil([&] { return port.IsLinked(); }));
    const QByteArray payload(1440, 'x'); // 1.5 s at 9600 baud, 8N1
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(port.Write(payload.constData(), static_cast<std::uint32_t>(payload.size())));
    // The network takes it at once; the far UART does not.
    ASSERT_TRUE(WaitUntil([&] { return server.data.size() == payload.size(); }));
    EXPECT_GT(port.BytesUnwritten(), 0u);
    ASSERT_TRUE(WaitUntil([&] { return port.BytesUnwritten() == 0; }, 20000));
    const double lineSeconds = payload.size() * 10.0 / kBaud;
    EXPECT_GE(t.elapsed() / 1000.0, 0.95 * lineSeconds);
    port.Close();
    EXPECT_EQ(port.BytesUnwritten(), 0u);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
