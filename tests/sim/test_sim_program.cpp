// The quillet-sim program as a user (or the application's demo) starts it:
// the device path comes first on standard output, commands go to standard
// input. Kept apart from the other pty tests because it forks a process.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSerialPort>

#include "support/SimProgram.h"
#include "codec/SubmitPdu.h"

namespace {

using testsupport::ReadUntil;
constexpr int kGenerous = testsupport::kSimGenerous;

TEST(SimProgram, PrintsItsDeviceFirstAndReportsMessages)
{
    QProcess proc;
    QSerialPort port;
    QString why;
    ASSERT_TRUE(testsupport::StartSimAndOpen(proc, {QStringLiteral("--quiet"), QStringLiteral("--sms-delay"), QStringLiteral("10")}, port, QUILLET_SIM_EXE, &why))
        << qPrintable(why);
    port.write("ATE0\rAT+CMGS=16\r0891683108100005F011000791680180F60008AA044F60597D\x1A");
    EXPECT_TRUE(ReadUntil(port, "+CMGS: 1\r\n\r\nOK\r\n").endsWith("\r\n> \r\n+CMGS: 1\r\n\r\nOK\r\n"));

    proc.write("sms +8613912345678 hello\n");
    ASSERT_TRUE(proc.waitForBytesWritten(kGenerous));
    EXPECT_EQ(ReadUntil(port, "\",1\r\n"), QByteArrayLiteral("\r\n+CMTI: \"SM\",1\r\n"));

    proc.closeWriteChannel(); // EOF ends the program
    ASSERT_TRUE(proc.waitForFinished(kGenerous));
    const QString out = QString::fromUtf8(proc.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QString::fromUtf8("SMS to +8610086 via +8613800100500: 你好"))) << out.toStdString();
    EXPECT_EQ(proc.exitCode(), 0);
}

// Reads the program's standard output until it holds needle.
QString ReadOutputUntil(QProcess& proc, const QString& needle, QString& out)
{
    QElapsedTimer timer;
    timer.start();
    while (!out.contains(needle) && timer.elapsed() < kGenerous) {
        proc.waitForReadyRead(100);
        out += QString::fromUtf8(proc.readAllStandardOutput());
    }
    return out;
}

TEST(SimProgram, RefusesAPartWhenToldAndJoinsTheParts)
{
    QProcess proc;
    QSerialPort port;
    QString why;
    ASSERT_TRUE(testsupport::StartSimAndOpen(proc, {QStringLiteral("--quiet"), QStringLiteral("--sms-delay"), QStringLiteral("10")}, port, QUILLET_SIM_EXE, &why))
        << qPrintable(why);
    QString out;
    proc.write("refuse-part 2 500\n");
    ASSERT_TRUE(proc.waitForBytesWritten(kGenerous));
    ASSERT_TRUE(ReadOutputUntil(proc, QStringLiteral("will be refused"), out).contains(QStringLiteral("part 2 will be refused")));

    // 80 letters: parts of 67 and 13, reference 0x42.
    const QList<SubmitPdu> parts = BuildConcatSubmitPdus("+8613800100500", "+8610086", QByteArray(67, 'a') + QByteArray(13, 'b'), 0x42);
    ASSERT_EQ(parts.size(), 2);
    const auto submit = [&](const SubmitPdu& part) {
        port.write("AT+CMGS=" + QByteArray::number(part.tpduLength) + "\r");
        EXPECT_TRUE(ReadUntil(port, "> ").endsWith("> "));
        port.write(part.pdu + '\x1A');
        return ReadUntil(port, "\r\n\r\nOK\r\n");
    };
    port.write("ATE0\r");
    ReadUntil(port, "OK\r\n");
    EXPECT_TRUE(submit(parts[0]).contains("+CMGS: 1"));
    port.write("AT+CMGS=" + QByteArray::number(parts[1].tpduLength) + "\r");
    EXPECT_TRUE(ReadUntil(port, "> ").endsWith("> "));
    port.write(parts[1].pdu + '\x1A');
    EXPECT_TRUE(ReadUntil(port, "+CMS ERROR: 500\r\n").endsWith("+CMS ERROR: 500\r\n"));
    // Once refused, the part goes through the second time and completes the message.
    EXPECT_TRUE(submit(parts[1]).contains("+CMGS: 2"));
    const QString joined = QStringLiteral("SMS to +8610086 via +8613800100500: ") + QString(67, QLatin1Char('a')) +
                           QString(13, QLatin1Char('b')) + QStringLiteral(" [2 parts, reference 66]");
    EXPECT_TRUE(ReadOutputUntil(proc, joined, out).contains(joined)) << out.toStdString();
    EXPECT_EQ(out.count(QStringLiteral("SMS part to +8610086")), 2) << out.toStdString();

    proc.closeWriteChannel();
    ASSERT_TRUE(proc.waitForFinished(kGenerous));
    EXPECT_EQ(proc.exitCode(), 0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
