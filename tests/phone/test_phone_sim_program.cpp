// Voice calls of the quillet-sim program as a user drives them: the far end's
// outcome from an option, then from commands on standard input.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSerialPort>

#include "support/SimProgram.h"

namespace {

using testsupport::ReadUntil;
constexpr int kGenerous = testsupport::kSimGenerous;

TEST(SimProgramVoice, FarEndFromTheOptionAndFromStandardInput)
{
    QProcess proc;
    QSerialPort port;
    QString why;
    ASSERT_TRUE(testsupport::StartSimAndOpen(proc, {QStringLiteral("--quiet"), QStringLiteral("--reply-delay"), QStringLiteral("5"),
                             QStringLiteral("--far-end"), QStringLiteral("busy"), QStringLiteral("--far-end-delay"),
                             QStringLiteral("50")}, port, QUILLET_SIM_EXE, &why))
        << qPrintable(why);
    port.write("ATE0\r");
    ASSERT_TRUE(ReadUntil(port, "OK\r\n").endsWith("OK\r\n"));

    port.write("ATD10086;\r");
    EXPECT_EQ(ReadUntil(port, "BUSY\r\n"), QByteArrayLiteral("\r\nOK\r\n\r\nBUSY\r\n"));

    // Answered at once, then ended from the far end on command.
    proc.write("far-end answer 0\n");
    ASSERT_TRUE(proc.waitForBytesWritten(kGenerous));
    QByteArray said;
    // The start-up lines (the MMS folder) may come first.
    ASSERT_TRUE(testsupport::WaitSays(proc, said, "far end: answer after 0 ms\n")) << said.constData();
    ASSERT_TRUE(said.endsWith("far end: answer after 0 ms\n")) << said.constData();
    port.write("ATD10086;\r");
    EXPECT_EQ(ReadUntil(port, "OK\r\n"), QByteArrayLiteral("\r\nOK\r\n"));
    proc.write("hangup\n");
    ASSERT_TRUE(proc.waitForBytesWritten(kGenerous));
    EXPECT_EQ(ReadUntil(port, "NO CARRIER\r\n"), QByteArrayLiteral("\r\nNO CARRIER\r\n"));

    // An incoming call that rings twice and gives up.
    port.write("AT+CLIP=1\r");
    ASSERT_TRUE(ReadUntil(port, "OK\r\n").endsWith("OK\r\n"));
    proc.write("ring 13912345678 50 2\n");
    ASSERT_TRUE(proc.waitForBytesWritten(kGenerous));
    const QByteArray ring = QByteArrayLiteral("\r\nRING\r\n\r\n+CLIP: \"13912345678\",129,\"\",0,\"\",0\r\n");
    EXPECT_EQ(ReadUntil(port, "NO CARRIER\r\n"), ring + ring + "\r\nNO CARRIER\r\n");

    // A far end that only rings, told on standard input to answer; tones
    // recorded; the far end hangs up. +CLCC at each change once asked.
    port.write("AT+CLCC=1\r");
    ASSERT_TRUE(ReadUntil(port, "OK\r\n").endsWith("OK\r\n"));
    auto hear = [&](const QByteArray& what) {
        said.clear();
        return testsupport::WaitSays(proc, said, what);
    };
    proc.write("far-end ring 1s\n");
    ASSERT_TRUE(hear("far end: ring after 1000 ms\n")) << said.constData();
    port.write("ATD10086;\r");
    const QByteArray clcc = QByteArrayLiteral("\r\n+CLCC: 1,0,%,0,0,\"10086\",129\r\n");
    auto at = [&clcc](char stat) { return QByteArray(clcc).replace('%', QByteArray(1, stat)); };
    EXPECT_EQ(ReadUntil(port, at('3')), at('2') + "\r\nOK\r\n" + at('3'));
    proc.write("answer\n");
    ASSERT_TRUE(proc.waitForBytesWritten(kGenerous));
    EXPECT_EQ(ReadUntil(port, at('0')), at('0'));
    port.write("AT+VTS=1\r");
    ASSERT_TRUE(ReadUntil(port, "OK\r\n").endsWith("OK\r\n"));
    port.write("AT+VTS=#\r");
    ASSERT_TRUE(ReadUntil(port, "OK\r\n").endsWith("OK\r\n"));
    proc.write("tones\nfar-end hangup\n");
    ASSERT_TRUE(proc.waitForBytesWritten(kGenerous));
    EXPECT_EQ(ReadUntil(port, "NO CARRIER\r\n"), at('6') + "\r\nNO CARRIER\r\n");
    EXPECT_TRUE(hear("tones: 1#\n")) << said.constData();

    proc.closeWriteChannel(); // EOF ends the program
    ASSERT_TRUE(proc.waitForFinished(kGenerous));
    EXPECT_EQ(proc.readAllStandardError(), QByteArray());
    EXPECT_EQ(proc.exitCode(), 0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
