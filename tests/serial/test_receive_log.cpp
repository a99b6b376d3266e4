// What the main window records of received bytes, over a real
// pseudo-terminal against the simulator: every byte of a flood, and the
// bytes the port had read when it was closed.
#include "support/AppFixture.h"

#include "serial/ReplyCodes.h"
#include "sim/SimulatorHost.h"

#include <QDeadlineTimer>
#include <QTest>

#include <chrono>
#include <thread>

namespace {

sim::SimOptions FastSim() {
    sim::SimOptions o;
    o.replyDelayMs = 5;
    return o;
}

QByteArray TableBytes(const TrafficLogModel* model, bool* allReads, qsizetype* longest) {
    QByteArray all;
    *allReads = true;
    *longest = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QByteArray b = model->Bytes(r);
        all += b;
        *allReads = *allReads && !model->IsWrite(r);
        *longest = std::max(*longest, b.size());
    }
    return all;
}

} // namespace

class TestReceiveLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shouldKeepEveryByteOfAMegabyteFloodInTheTable();
    void shouldLogTheBytesReadBeforeThePortClosed();
};

void TestReceiveLog::shouldKeepEveryByteOfAMegabyteFloodInTheTable() {
    sim::SimulatorHost sim(FastSim());
    QVERIFY(sim.Start());
    sim.SetLineRate(100'000'000); // as fast as the terminal takes it
    AppFixture f;
    QVERIFY(f.dlg->OpenPort(sim.DevicePath(), 115200));

    QByteArray flood;
    for (int i = 0; flood.size() < 1024 * 1024; ++i)
        flood += "+CMGL: " + QByteArray::number(i).rightJustified(7, '0') + ",\"REC READ\"\r\n";
    flood.truncate(1024 * 1024);
    sim.SendUnsolicited(flood);

    qsizetype total = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            total = 0;
            for (int r = 0; r < f.Model()->rowCount(); ++r)
                total += f.Model()->Bytes(r).size();
            return total >= flood.size();
        }(),
        120000);
    bool allReads = false;
    qsizetype longest = 0;
    QCOMPARE(TableBytes(f.Model(), &allReads, &longest), flood);
    QVERIFY(allReads);
    QVERIFY(longest <= qsizetype(RX_CHUNK_MAX));
    // The log ends with the newest chunk (line breaks as the log shows them).
    // Chunks need not be whole 1024-byte ones when the machine is slow, and
    // each has its own header, so the tail is the last row's bytes.
    QString tail = QString::fromLatin1(f.Model()->Bytes(f.Model()->rowCount() - 1));
    tail.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The log takes a burst with its next frames; sanitizers slow them.
    QTRY_VERIFY_WITH_TIMEOUT(f.Log()->toPlainText().endsWith(tail), 120000);
    f.dlg->ClosePort();
}

void TestReceiveLog::shouldLogTheBytesReadBeforeThePortClosed() {
    sim::SimulatorHost sim(FastSim());
    QVERIFY(sim.Start());
    AppFixture f;
    QVERIFY(f.dlg->OpenPort(sim.DevicePath(), 115200));
    f.SendText("AT\r\n");
    // The reply has been read and waits for this thread, which is busy:
    // then the user closes the port.
    QDeadlineTimer deadline(10000);
    while (f.dlg->Port().PostedCount() == 0 && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QCOMPARE(f.dlg->Port().PostedCount(), 1u);
    f.dlg->ClosePort();

    QCOMPARE(f.Model()->rowCount(), 2);
    QVERIFY(!f.Model()->IsWrite(1));
    QCOMPARE(f.Model()->Bytes(1), QByteArray("AT\r\n\r\nOK\r\n"));
    QCOMPARE(f.Cell(1, 2), QStringLiteral("IRP_MJ_READ"));
    // The port's opening and closing are noted around the traffic.
    QTRY_COMPARE(f.Log()->toPlainText(),
                 QStringLiteral("\n[-- 16:05:03:042] 已打开串口 %1, 115200 波特\n[TX 16:05:03:042]AT\n\n[RX "
                                "16:05:03:042]AT\n\nOK\n\n[-- 16:05:03:042] 已关闭串口 %1")
                     .arg(sim.DevicePath()));
    // No page hears of it.
    QVERIFY(f.messages.isEmpty());
}

QTEST_MAIN(TestReceiveLog)
#include "test_receive_log.moc"
