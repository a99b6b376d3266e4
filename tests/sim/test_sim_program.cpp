// The quillet-sim program as a user (or the application's demo) starts it:
// the device path comes first on standard output, commands go to standard
// input. Kept apart from the other pty tests because it forks a process.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSerialPort>

#include "support/SimProgram.h"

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
