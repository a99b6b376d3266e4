// The quillet-sim program's radio settings, as a user gives them: options on
// the command line and command words on standard input.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSerialPort>

#include "support/SimProgram.h"

namespace {

using testsupport::ReadUntil;
constexpr int kGenerous = testsupport::kSimGenerous;

TEST(SimRadioProgram, ShouldTakeTheRadioStateFromOptionsAndCommandInput) {
    QProcess proc;
    QSerialPort port;
    QString why;
    ASSERT_TRUE(testsupport::StartSimAndOpen(
        proc, {QStringLiteral("--quiet"), QStringLiteral("--csq"), QStringLiteral("7"), QStringLiteral("--creg"),
               QStringLiteral("5"), QStringLiteral("--cops"), QStringLiteral("TEST NET")},
        port, QUILLET_SIM_EXE, &why))
        << qPrintable(why);
    port.write("ATE0\rAT+CSQ\rAT+COPS?\r");
    EXPECT_TRUE(ReadUntil(port, "\"TEST NET\"\r\n\r\nOK\r\n")
                    .endsWith("\r\n+CSQ: 7,0\r\n\r\nOK\r\n\r\n+COPS: 0,0,\"TEST NET\"\r\n\r\nOK\r\n"));

    QByteArray said;
    proc.write("sim pin\ncsq 99\ncreg 4\n");
    ASSERT_TRUE(testsupport::WaitSays(proc, said, "signal: 99"));
    port.write("AT+CPIN?\rAT+CSQ\r");
    EXPECT_TRUE(ReadUntil(port, "99,99\r\n\r\nOK\r\n").endsWith("\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n\r\n+CSQ: 99,99\r\n\r\nOK\r\n"));
    // "creg 4" is no state a user can set: refused on standard error.
    proc.closeWriteChannel();
    ASSERT_TRUE(proc.waitForFinished(kGenerous));
    EXPECT_TRUE(proc.readAllStandardError().contains("usage: creg"));
    EXPECT_EQ(proc.exitCode(), 0);
}

TEST(SimRadioProgram, ShouldRefuseAnOperatorNameThatWouldBreakItsQuotes) {
    QProcess proc;
    proc.start(QStringLiteral(QUILLET_SIM_EXE), {QStringLiteral("--cops"), QStringLiteral("A\"B")});
    ASSERT_TRUE(proc.waitForFinished(kGenerous));
    EXPECT_EQ(proc.exitCode(), 2);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
