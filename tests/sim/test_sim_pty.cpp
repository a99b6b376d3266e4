// The simulator on a real pseudo-terminal, driven through QSerialPort as the
// application drives a module.

#include "sim/SimulatorHost.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>

#include <memory>

namespace {

constexpr int kGenerous = 20000; // ms; a deadline for failures, never a speed limit

// Reads until `needle` has been seen; returns everything read.
QByteArray ReadUntil(QSerialPort& port, const QByteArray& needle, int timeoutMs = kGenerous)
{
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    while (!got.contains(needle) && timer.elapsed() < timeoutMs) {
        if (port.bytesAvailable() > 0 || port.waitForReadyRead(50)) got += port.readAll();
        if (port.error() == QSerialPort::ResourceError || port.error() == QSerialPort::ReadError) break;
    }
    return got;
}


class PtyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::SimOptions o;
        o.replyDelayMs = 5;
        o.smsSendDelayMs = 50;
        host = std::make_unique<sim::SimulatorHost>(o);
        QString error;
        ASSERT_TRUE(host->Start(&error)) << error.toStdString();
        ASSERT_TRUE(QFile::exists(host->DevicePath()));
    }

    static bool Open(QSerialPort& port, const QString& path, int baud)
    {
        port.setPortName(path);
        port.setBaudRate(baud);
        return port.open(QIODevice::ReadWrite);
    }

    static void WriteAll(QSerialPort& port, const QByteArray& bytes)
    {
        port.write(bytes);
        QElapsedTimer timer;
        timer.start();
        while (port.bytesToWrite() > 0 && timer.elapsed() < kGenerous)
            port.waitForBytesWritten(100);
        ASSERT_EQ(port.bytesToWrite(), 0);
    }

    QByteArray Command(QSerialPort& port, const QByteArray& line, const QByteArray& until = "OK\r\n")
    {
        WriteAll(port, line);
        return ReadUntil(port, until);
    }

    std::unique_ptr<sim::SimulatorHost> host;
};

TEST_F(PtyTest, IdentifiesThroughARealSerialPort)
{
    QSerialPort port;
    ASSERT_TRUE(Open(port, host->DevicePath(), 115200)) << port.errorString().toStdString();
    EXPECT_EQ(Command(port, "AT\r\n"), QByteArrayLiteral("AT\r\n\r\nOK\r\n"));
    EXPECT_EQ(Command(port, "ATE0\r\n"), QByteArrayLiteral("ATE0\r\n\r\nOK\r\n"));
    EXPECT_EQ(Command(port, "AT+CGMI\r\n"), QByteArrayLiteral("\r\nSIMCOM_Ltd\r\n\r\nOK\r\n"));
    EXPECT_EQ(Command(port, "AT+CGMR\r\n"), QByteArrayLiteral("\r\nRevision:1137B03SIM900M64_ST_MMS\r\n\r\nOK\r\n"));
    EXPECT_EQ(Command(port, "AT+NOPE\r\n", "ERROR\r\n"), QByteArrayLiteral("\r\nERROR\r\n"));
    EXPECT_TRUE(host->Received().startsWith("AT\r\nATE0\r\nAT+CGMI\r\n"));
}

TEST_F(PtyTest, ReopeningThePortFindsTheSameModule)
{
    for (int round = 0; round < 3; ++round) {
        QSerialPort port;
        ASSERT_TRUE(Open(port, host->DevicePath(), 115200)) << round;
        EXPECT_TRUE(Command(port, "AT\r").endsWith("\r\nOK\r\n")) << round;
        port.close();
    }
}

TEST_F(PtyTest, SendsAnSmsAndHearsOfAnIncomingOne)
{
    QSerialPort port;
    ASSERT_TRUE(Open(port, host->DevicePath(), 115200));
    Command(port, "ATE0\r\n");
    EXPECT_EQ(Command(port, "AT+CMGS=16\r\n", "> "), QByteArrayLiteral("\r\n> "));
    EXPECT_EQ(Command(port, "0891683108100005F011000791680180F60008AA0400480069\x1A"),
              QByteArrayLiteral("\r\n+CMGS: 1\r\n\r\nOK\r\n"));
    ASSERT_EQ(host->Submitted().size(), 1);
    EXPECT_EQ(host->Submitted().front().text, QStringLiteral("Hi"));

    EXPECT_EQ(host->DeliverSms(QStringLiteral("+8613912345678"), QString::fromUtf8("你好")), 1);
    EXPECT_EQ(ReadUntil(port, "\",1\r\n"), QByteArrayLiteral("\r\n+CMTI: \"SM\",1\r\n"));
    EXPECT_TRUE(Command(port, "AT+CMGR=1\r\n").startsWith("\r\n+CMGR: 0,,24\r\n0891"));
}

struct RateCase {
    int portBaud;
    int fixedRate; // 0: follow the port
};

class Pacing : public PtyTest, public ::testing::WithParamInterface<RateCase> {
protected:
    int LineRate() const { return GetParam().fixedRate ? GetParam().fixedRate : GetParam().portBaud; }
    // The time the line needs for n bytes at 10 bits each, less a margin for
    // the simulator's short bursts.
    qint64 LowerBoundMs(int n) const { return qint64(n) * 10 * 1000 / LineRate() * 8 / 10; }
};

TEST_P(Pacing, HostWritesAreTakenNoFasterThanTheLine)
{
    host->SetLineRate(GetParam().fixedRate);
    QSerialPort port;
    ASSERT_TRUE(Open(port, host->DevicePath(), GetParam().portBaud));
    const QByteArray block = QByteArray(2046, 'A') + "Z\r";
    QElapsedTimer timer;
    timer.start();
    WriteAll(port, block);
    ASSERT_TRUE(host->WaitForReceived("Z\r", kGenerous));
    EXPECT_GE(timer.elapsed(), LowerBoundMs(static_cast<int>(block.size())));
}

TEST_P(Pacing, RepliesLeaveNoFasterThanTheLine)
{
    host->SetLineRate(GetParam().fixedRate);
    QSerialPort port;
    ASSERT_TRUE(Open(port, host->DevicePath(), GetParam().portBaud));
    const QByteArray block = QByteArray(2046, 'B') + "Z\n";
    QElapsedTimer timer;
    timer.start();
    host->SendUnsolicited(block);
    EXPECT_EQ(ReadUntil(port, "Z\n"), block);
    EXPECT_GE(timer.elapsed(), LowerBoundMs(static_cast<int>(block.size())));
}

INSTANTIATE_TEST_SUITE_P(Sim, Pacing, ::testing::Values(RateCase{9600, 0}, RateCase{115200, 9600}));

TEST_F(PtyTest, SplitReplyArrivesInTwoPieces)
{
    QSerialPort port;
    ASSERT_TRUE(Open(port, host->DevicePath(), 115200));
    Command(port, "ATE0\r\n");
    host->SetSplit("AT+CGMI", 6, 1000, 1);
    WriteAll(port, "AT+CGMI\r\n");
    const QByteArray first = ReadUntil(port, "\r\nSIMC");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(first, QByteArrayLiteral("\r\nSIMC"));
    EXPECT_EQ(ReadUntil(port, "OK\r\n"), QByteArrayLiteral("OM_Ltd\r\n\r\nOK\r\n"));
    EXPECT_GE(timer.elapsed(), 500);
}

TEST_F(PtyTest, SilenceAndNoise)
{
    QSerialPort port;
    ASSERT_TRUE(Open(port, host->DevicePath(), 115200));
    Command(port, "ATE0\r\n");
    host->SetSilent("AT+CGSN", 1);
    WriteAll(port, "AT+CGSN\r\n");
    ASSERT_TRUE(host->WaitForReceived("AT+CGSN\r\n", kGenerous));
    ASSERT_TRUE(host->WaitForIdle(kGenerous));
    host->SendNoise(QByteArrayLiteral("\xFF\xFE"));
    // Nothing but the noise: the silent command left no reply behind it.
    EXPECT_EQ(ReadUntil(port, "\xFF\xFE"), QByteArrayLiteral("\xFF\xFE"));
    EXPECT_EQ(Command(port, "AT+CGSN\r\n"), QByteArrayLiteral("\r\n865067021234567\r\n\r\nOK\r\n"));
}

TEST_F(PtyTest, VanishMakesTheDeviceGoAway)
{
    QSerialPort port;
    ASSERT_TRUE(Open(port, host->DevicePath(), 115200));
    const QString path = host->DevicePath();
    host->Vanish();
    EXPECT_TRUE(host->Vanished());
    EXPECT_FALSE(QFile::exists(path));

    // The open port hangs up: reads end in an error instead of data.
    ReadUntil(port, "never", 3000);
    EXPECT_TRUE(port.error() == QSerialPort::ResourceError || port.error() == QSerialPort::ReadError)
        << port.error();

    QSerialPort again;
    EXPECT_FALSE(Open(again, path, 115200));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
