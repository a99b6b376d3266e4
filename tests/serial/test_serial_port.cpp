// CSerialPort over a real pseudo-terminal against the simulator.
#include "serial/CSerialPort.h"
#include "serial/RxAccumulator.h"

#include "sim/SimulatorHost.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using testsupport::WaitUntil;

// Runs the UI thread's events for a while: used only to show that nothing
// more arrives.
void RunEventsFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

struct Chunk {
    int code;
    QByteArray text;
};

class RecordingOwner : public ISerialOwner {
public:
    explicit RecordingOwner(CSerialPort& port) : m_port(port) {}
    void OnSerialRx(int code) override {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        char buf[RX_READOUT_SIZE];
        std::uint32_t len = sizeof buf;
        m_port.ReadOut(buf, len);
        chunks.push_back({code, QByteArray(buf, static_cast<qsizetype>(len))});
        if (onRx)
            onRx(code);
    }
    void OnSerialLost() override { ++lost; }
    void OnSerialWritten() override {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        unwritten.push_back(m_port.BytesUnwritten());
    }

    std::vector<Chunk> chunks;
    std::vector<std::uint64_t> unwritten; // as each write notification found it
    int lost = 0;
    std::function<void(int)> onRx;

private:
    CSerialPort& m_port;
};

sim::SimOptions FastSim() {
    sim::SimOptions o;
    o.replyDelayMs = 5;
    return o;
}

class SerialPortTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start());
        ASSERT_TRUE(port.Open(&owner, sim.DevicePath(), 115200));
        ASSERT_TRUE(port.StartWorker());
    }
    void TearDown() override { port.Close(); }

    void Send(const QByteArray& bytes) {
        ASSERT_TRUE(port.Write(bytes.constData(), static_cast<std::uint32_t>(bytes.size())));
    }
    bool WaitChunks(std::size_t n, int timeoutMs = 10000) {
        return WaitUntil([&] { return owner.chunks.size() >= n; }, timeoutMs);
    }

    sim::SimulatorHost sim{FastSim()};
    CSerialPort port;
    RecordingOwner owner{port};
};

TEST_F(SerialPortTest, ACommandAndItsReplyGiveOneNotificationEach) {
    Send("AT\r\n");
    ASSERT_TRUE(WaitChunks(1));
    EXPECT_EQ(owner.chunks[0].code, WM_RSP_OK);
    EXPECT_EQ(owner.chunks[0].text, QByteArray("AT\r\n\r\nOK\r\n"));

    // The next notification is the next command's reply, not a left-over.
    Send("AT+CGMI\r\n");
    ASSERT_TRUE(WaitChunks(2));
    EXPECT_EQ(owner.chunks[1].code, WM_RSP_OK);
    EXPECT_TRUE(owner.chunks[1].text.contains("SIMCOM_Ltd"));
    EXPECT_EQ(port.NotificationCount(), 2u);
    EXPECT_TRUE(sim.WaitForReceived("AT\r\nAT+CGMI\r\n", 1000));
}

TEST_F(SerialPortTest, AReplySplitBeyondTheSettleTimeIsClassifiedPieceByPiece) {
    // The information line first, the result code long after the settle pause.
    sim.SetSplit("AT+CGMI", 14, 800);
    Send("AT+CGMI\r\n");
    ASSERT_TRUE(WaitChunks(2));
    EXPECT_EQ(owner.chunks[0].code, WM_RSP_OTHER);
    EXPECT_EQ(owner.chunks[0].text, QByteArray("AT+CGMI\r\n\r\nSIMCOM_Ltd\r\n"));
    EXPECT_EQ(owner.chunks[1].code, WM_RSP_OK);
    EXPECT_EQ(owner.chunks[1].text, QByteArray("\r\nOK\r\n"));
}

TEST_F(SerialPortTest, AReplyWhoseTailComesWithinTheSettleTimeIsOneChunk) {
    // The tail 200 ms after the head: well inside the pause.
    sim.SetSplit("AT+CGMI", 14, 200);
    for (int i = 0; i < 3; ++i) {
        Send("AT+CGMI\r\n");
        ASSERT_TRUE(WaitChunks(static_cast<std::size_t>(i + 1)));
    }
    RunEventsFor(RX_SETTLE_MS); // no late tail comes on its own
    ASSERT_EQ(owner.chunks.size(), 3u);
    for (const Chunk& c : owner.chunks) {
        EXPECT_EQ(c.code, WM_RSP_OK);
        EXPECT_EQ(c.text, QByteArray("AT+CGMI\r\n\r\nSIMCOM_Ltd\r\n\r\nOK\r\n"));
    }
}

TEST_F(SerialPortTest, TheSettlePauseNeverEndsEarly) {
    // A coarse timer ends about one pause in three a few milliseconds early;
    // thirty replies nearly always find it.
    for (int i = 0; i < 30; ++i) {
        Send("AT\r\n");
        ASSERT_TRUE(WaitChunks(static_cast<std::size_t>(i + 1)));
    }
    EXPECT_GE(port.ShortestSettleMs(), static_cast<std::uint64_t>(RX_SETTLE_MS));
}

TEST_F(SerialPortTest, ThreeKilobytesAtOnceComeAsThreeChunksInOrderAfterOnePause) {
    sim.SetLineRate(100'000'000); // the whole burst is on the line at once
    QByteArray burst;
    for (int i = 0; burst.size() < 3000; ++i)
        burst += QByteArray::number(i).rightJustified(5, '0') + ';';
    burst.truncate(3000);
    const std::uint64_t settles = port.SettleCount();
    sim.SendUnsolicited(burst);
    ASSERT_TRUE(WaitChunks(3));
    RunEventsFor(2 * RX_SETTLE_MS); // nothing more comes
    ASSERT_EQ(owner.chunks.size(), 3u);
    EXPECT_EQ(owner.chunks[0].text, burst.first(1024));
    EXPECT_EQ(owner.chunks[1].text, burst.sliced(1024, 1024));
    EXPECT_EQ(owner.chunks[2].text, burst.sliced(2048));
    for (const Chunk& c : owner.chunks)
        EXPECT_EQ(c.code, WM_RSP_OTHER);
    // Only the first chunk waited for the pause.
    EXPECT_EQ(port.SettleCount() - settles, 1u);
}

TEST_F(SerialPortTest, AFloodOfAMegabyteArrivesWholeInChunksOfAtMostOneKilobyte) {
    sim.SetLineRate(100'000'000);
    QByteArray flood;
    for (int i = 0; flood.size() < 1024 * 1024; ++i)
        flood += "+CMGL: " + QByteArray::number(i).rightJustified(7, '0') + ",\"REC READ\"\r\n";
    flood.truncate(1024 * 1024);
    const std::uint64_t held = port.HeldPauseCount();
    sim.SendUnsolicited(flood);
    QByteArray got;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (std::size_t i = 0; i < owner.chunks.size(); ++i)
                got += owner.chunks[i].text;
            for (const Chunk& c : owner.chunks)
                EXPECT_LE(c.text.size(), static_cast<qsizetype>(RX_CHUNK_MAX));
            owner.chunks.clear();
            return got.size() >= flood.size();
        },
        120000));
    EXPECT_EQ(got, flood);
    // Faster than its line rate: the input is held in the driver for the
    // first pause at most (until a take-in finds more than the line brings),
    // which would otherwise hold the sender up in every pause.
    EXPECT_LE(port.HeldPauseCount() - held, 1u) << "of " << port.SettleCount() << " pauses";
}

TEST_F(SerialPortTest, ABurstReachesTheOwnerOneChunkAtATimeInOrderWhileABoxHoldsTheRestBack) {
    sim.SetLineRate(100'000'000);
    QByteArray burst;
    for (int i = 0; burst.size() < 200 * 1024; ++i)
        burst += QByteArray::number(i).rightJustified(7, '0') + '\n';
    int depth = 0;
    bool boxShown = false;
    std::size_t duringBox = 0;
    std::uint64_t aheadDuringBox = 0;
    owner.onRx = [&](int) {
        ++depth;
        EXPECT_EQ(depth, 1) << "a chunk came while the last one's handler ran";
        if (!boxShown) {
            // As a message box does: an event loop of its own for a while.
            boxShown = true;
            const std::size_t before = owner.chunks.size();
            QEventLoop box;
            QTimer::singleShot(300, &box, &QEventLoop::quit);
            box.exec();
            duringBox = owner.chunks.size() - before;
            aheadDuringBox = port.PostedCount() - port.NotificationCount();
        }
        --depth;
    };
    sim.SendUnsolicited(burst);
    QByteArray got;
    ASSERT_TRUE(WaitUntil(
        [&] {
            got.clear();
            for (const Chunk& c : owner.chunks)
                got += c.text;
            return got.size() >= burst.size();
        },
        120000));
    EXPECT_EQ(got, burst);
    for (const Chunk& c : owner.chunks)
        EXPECT_LE(c.text.size(), static_cast<qsizetype>(RX_CHUNK_MAX));
    EXPECT_EQ(duringBox, 0u);
    // The worker read on only as far as one hand-over: it waits for the
    // owner before it hands over more.
    EXPECT_LE(aheadDuringBox, static_cast<std::uint64_t>(CSerialPort::kBatchChunks));
}

TEST_F(SerialPortTest, ReplyBytesReadBeforeCloseAreHandedBackNotDropped) {
    // The worker has read the reply and waits for the owner, who is busy.
    Send("AT\r\n");
    QDeadlineTimer deadline(10000);
    while (port.PostedCount() == 0 && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(port.PostedCount(), 1u);
    port.Close();
    EXPECT_EQ(port.TakeUndelivered(), QByteArray("AT\r\n\r\nOK\r\n"));
    EXPECT_TRUE(port.TakeUndelivered().isEmpty()); // taken once

    // Closed during the pause: what the device object holds comes back too.
    ASSERT_TRUE(port.Open(&owner, sim.DevicePath(), 115200));
    ASSERT_TRUE(port.StartWorker());
    const std::uint64_t settles = port.SettleCount();
    Send("AT+CGMI\r\n");
    deadline.setRemainingTime(10000);
    while (port.SettleCount() == settles && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(port.SettleCount(), settles);
    port.Close();
    const QByteArray back = port.TakeUndelivered();
    EXPECT_FALSE(back.isEmpty());
    EXPECT_TRUE(QByteArray("AT+CGMI\r\n\r\nSIMCOM_Ltd\r\n\r\nOK\r\n").startsWith(back)) << back.constData();
    EXPECT_TRUE(owner.chunks.empty());
}

TEST_F(SerialPortTest, CloseDropsOutputTheLineHasNotTakenYet) {
    // A long request on a paced line: most of it still waits when the port
    // closes, and must not drain out afterwards (a real UART would keep the
    // close waiting until it had).
    sim.SetLineRate(115200);
    const QByteArray payload(512 * 1024, 'x');
    Send(payload);
    ASSERT_TRUE(WaitUntil([&] { return sim.Received().size() > 16 * 1024; }));
    port.Close();
    const qsizetype atClose = sim.Received().size();
    // The simulator's side of the line may still hold what it had been given
    // (the terminal's 4 KiB line buffer), nothing beyond.
    EXPECT_FALSE(WaitUntil([&] { return sim.Received().size() > atClose + 8 * 1024; }, 2000));
}

TEST_F(SerialPortTest, WrittenNotificationsCountDownWhatTheLineHasTakenToNothing) {
    // A paced line takes 48 KiB in about a second: the device writes it in
    // many pieces, and the notifications follow them.
    sim.SetLineRate(460800);
    const QByteArray payload(48 * 1024, 'x');
    Send(payload);
    EXPECT_GT(port.BytesUnwritten(), 0u);
    ASSERT_TRUE(WaitUntil([&] { return sim.Received().size() == payload.size(); }, 60000));
    ASSERT_TRUE(WaitUntil([&] { return !owner.unwritten.empty() && owner.unwritten.back() == 0; }));
    EXPECT_EQ(port.BytesUnwritten(), 0u);
    // Some came while most was still on its way; never more than was sent,
    // never going up.
    EXPECT_GE(owner.unwritten.size(), 2u);
    EXPECT_GT(owner.unwritten.front(), 0u);
    for (std::size_t i = 0; i < owner.unwritten.size(); ++i) {
        EXPECT_LE(owner.unwritten[i], static_cast<std::uint64_t>(payload.size()));
        if (i > 0) {
            EXPECT_LE(owner.unwritten[i], owner.unwritten[i - 1]);
        }
    }

    // A close drops what the line has not taken: nothing is left to write,
    // and no notification comes afterwards.
    Send(payload);
    ASSERT_TRUE(WaitUntil([&] { return sim.Received().size() > payload.size() + 4096; }));
    port.Close();
    EXPECT_EQ(port.BytesUnwritten(), 0u);
    const std::size_t seen = owner.unwritten.size();
    RunEventsFor(200);
    EXPECT_EQ(owner.unwritten.size(), seen);
}

TEST_F(SerialPortTest, WriteAcceptsUpToTheSlotSizeAndRefusesOneByteMore) {
    EXPECT_TRUE(port.Write("", 0));
    const QByteArray full(static_cast<qsizetype>(CMD_BUF_SIZE), 'x');
    EXPECT_FALSE(port.Write(full.constData(), static_cast<std::uint32_t>(CMD_BUF_SIZE + 1)));
    EXPECT_TRUE(port.Write(full.constData(), static_cast<std::uint32_t>(CMD_BUF_SIZE)));
    // Closing with most of it still queued neither hangs nor crashes.
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.Write("AT\r\n", 4));
}

TEST_F(SerialPortTest, OpenOnAnOpenPortOnlyPurgesAndKeepsWorking) {
    EXPECT_TRUE(port.Open(&owner, QStringLiteral("/dev/does-not-exist"), 1200));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(port.StartWorker());
    Send("AT\r\n");
    ASSERT_TRUE(WaitChunks(1));
    EXPECT_EQ(owner.chunks[0].code, WM_RSP_OK);
}

TEST_F(SerialPortTest, CloseWhileTheWorkerWaitsForTheOwnerNeitherDeadlocksNorDeliversLate) {
    Send("AT\r\n");
    // Keep the UI thread busy (no events) until the worker has handed over
    // the reply and is waiting for it to be handled.
    QDeadlineTimer deadline(10000);
    while (port.PostedCount() == 0 && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(port.PostedCount(), 1u);

    port.Close();
    EXPECT_FALSE(port.IsOpen());
    RunEventsFor(200);
    EXPECT_EQ(port.NotificationCount(), 0u);
    EXPECT_TRUE(owner.chunks.empty());
}

TEST_F(SerialPortTest, CloseFromInsideTheOwnersHandlerReturns) {
    owner.onRx = [&](int) { port.Close(); };
    Send("AT\r\n");
    ASSERT_TRUE(WaitChunks(1));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(port.Close());
}

TEST_F(SerialPortTest, ACommandSentFromTheHandlerIsWrittenAfterTheNotification) {
    // The way pages work: each reply triggers the next command.
    owner.onRx = [&](int) {
        if (owner.chunks.size() == 1)
            Send("AT+CGMM\r\n");
    };
    Send("ATE0\r\n");
    ASSERT_TRUE(WaitChunks(2));
    EXPECT_TRUE(owner.chunks[1].text.contains("SIMCOM_SIM900"));
    EXPECT_FALSE(owner.chunks[1].text.contains("AT+CGMM")); // echo is off now
}

TEST_F(SerialPortTest, AVanishedDeviceIsReportedOnceAndAFreshPortOpens) {
    Send("AT\r\n");
    ASSERT_TRUE(WaitChunks(1));
    sim.Vanish();
    ASSERT_TRUE(WaitUntil([&] { return owner.lost == 1; }));
    RunEventsFor(400);
    EXPECT_EQ(owner.lost, 1);
    EXPECT_FALSE(port.IsRunning());
    EXPECT_FALSE(port.Write("AT\r\n", 4));

    // The worker thread is idle, not spinning on the dead descriptor.
    EXPECT_TRUE(port.Close());

    sim::SimulatorHost other(FastSim());
    ASSERT_TRUE(other.Start());
    ASSERT_TRUE(port.Open(&owner, other.DevicePath(), 115200));
    ASSERT_TRUE(port.StartWorker());
    Send("AT\r\n");
    ASSERT_TRUE(WaitChunks(2));
    EXPECT_EQ(owner.chunks[1].code, WM_RSP_OK);
    port.Close();
}

TEST(SerialPortLifecycle, OpenOnAMissingDeviceFailsAndLeavesThePortClosed) {
    CSerialPort port;
    RecordingOwner owner(port);
    EXPECT_FALSE(port.Open(&owner, QStringLiteral("/dev/quillet-no-such-port"), 115200));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.StartWorker());
    EXPECT_FALSE(port.Write("AT\r\n", 4));
    EXPECT_TRUE(port.StopWorker());
    EXPECT_TRUE(port.Close());
}

TEST(SerialPortLifecycle, StartStopCyclesLeaveNoWorkerBehind) {
    sim::SimulatorHost sim(FastSim());
    ASSERT_TRUE(sim.Start());
    CSerialPort port;
    RecordingOwner owner(port);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(port.Open(&owner, sim.DevicePath(), 115200));
        ASSERT_TRUE(port.StartWorker());
        EXPECT_TRUE(port.StartWorker()); // never a second worker
        const QByteArray cmd("AT\r\n");
        ASSERT_TRUE(port.Write(cmd.constData(), 4));
        ASSERT_TRUE(WaitUntil([&] { return owner.chunks.size() == static_cast<std::size_t>(i + 1); }));
        EXPECT_TRUE(port.Close());
    }
}

TEST(SerialPortTransfer, ALongRequestAtAPacedRateArrivesWholeAndInOrder) {
    sim::SimOptions o = FastSim();
    o.baud = 115200; // the simulator takes bytes off the line no faster than this
    sim::SimulatorHost sim(o);
    ASSERT_TRUE(sim.Start());
    CSerialPort port;
    RecordingOwner owner(port);
    ASSERT_TRUE(port.Open(&owner, sim.DevicePath(), 115200));
    ASSERT_TRUE(port.StartWorker());

    // 200 KiB of numbered lines without CR, so the simulator takes it as data.
    QByteArray payload;
    for (int i = 0; payload.size() < 200 * 1024; ++i)
        payload += QByteArray::number(i).rightJustified(8, '0') + ';';
    payload.truncate(200 * 1024);
    ASSERT_TRUE(port.Write(payload.constData(), static_cast<std::uint32_t>(payload.size())));
    // A second request queued behind the first must not change it.
    ASSERT_TRUE(port.Write("tail", 4));

    // The UI thread keeps serving notifications (the echo comes back) while
    // the request is on the line.
    ASSERT_TRUE(WaitUntil([&] { return sim.Received().endsWith("tail"); }, 120000));
    EXPECT_EQ(sim.Received(), payload + "tail");
    port.Close();
}

// A stream at the line rate, as a module's long listing comes: every byte
// reaches the owner once and in order, and the worker is woken a few times
// per pause rather than for every piece the line brings.
TEST(SerialPortTransfer, AStreamAtTheLineRateArrivesWholeAndInOrderWithFewWakeUps) {
    sim::SimOptions o = FastSim();
    o.baud = 115200; // the simulator puts its bytes on the line no faster than this
    sim::SimulatorHost sim(o);
    ASSERT_TRUE(sim.Start());
    CSerialPort port;
    RecordingOwner owner(port);
    ASSERT_TRUE(port.Open(&owner, sim.DevicePath(), 115200));
    ASSERT_TRUE(port.StartWorker());

    QByteArray payload;
    for (int i = 0; payload.size() < 24 * 1024; ++i)
        payload += "+CMGL: " + QByteArray::number(i) + ",\"REC UNREAD\",\"+8613912345678\",,\"24/05/20\"\r\n";
    const std::uint64_t wakes = port.InputWakeCount();
    const std::uint64_t settles = port.SettleCount();
    const std::uint64_t held = port.HeldPauseCount();
    sim.SendUnsolicited(payload);
    auto received = [&] {
        QByteArray all;
        for (const Chunk& c : owner.chunks)
            all += c.text;
        return all;
    };
    ASSERT_TRUE(WaitUntil([&] { return received().size() >= payload.size(); }, 60000));
    RunEventsFor(RX_SETTLE_MS); // nothing more, and no byte twice
    EXPECT_EQ(received(), payload);
    for (const Chunk& c : owner.chunks)
        EXPECT_LE(c.text.size(), static_cast<qsizetype>(RX_CHUNK_MAX));
    const std::uint64_t pauses = port.SettleCount() - settles;
    ASSERT_GE(pauses, 2u); // the stream spans several pauses
    EXPECT_EQ(port.HeldPauseCount() - held, pauses); // within the line rate: held every time
    // The first byte of each pause and a take-in every 100 ms of it, at most.
    EXPECT_LE(port.InputWakeCount() - wakes, pauses * (RX_SETTLE_MS / 100 + 2))
        << "wake-ups " << port.InputWakeCount() - wakes << " over " << pauses << " pauses";
    port.Close();
}

// The accumulator rules, without a device.
TEST(RxAccumulator, KeepsNulBytesAndTheNewestBytesOnOverflow) {
    QByteArray acc;
    AppendReceived(acc, QByteArrayView("OK\0data", 7), CMD_BUF_SIZE);
    EXPECT_EQ(acc, QByteArray("OK\0data", 7));

    const QByteArray exact(1024, 'A');
    acc.clear();
    AppendReceived(acc, exact, CMD_BUF_SIZE);
    EXPECT_EQ(acc.size(), 1024);

    acc = QByteArray(15, 'o');
    AppendReceived(acc, QByteArrayView("new"), 16);
    EXPECT_EQ(acc.size(), 15);
    EXPECT_TRUE(acc.endsWith("new"));
    EXPECT_EQ(acc, QByteArray(12, 'o') + "new");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
