// Many open / write / close cycles of CSerialPort against the simulator, with
// replies on the line and notifications waiting when the port closes. Run
// under ThreadSanitizer: no race, no deadlock, nothing delivered after Close.
#include "serial/CSerialPort.h"

#include "sim/SimulatorHost.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using testsupport::WaitUntil;

class CountingOwner : public ISerialOwner {
public:
    explicit CountingOwner(CSerialPort& port) : m_port(port) {}
    void OnSerialRx(int) override {
        char buf[RX_READOUT_SIZE];
        std::uint32_t len = sizeof buf;
        m_port.ReadOut(buf, len);
        received += QByteArray(buf, static_cast<qsizetype>(len));
        ++notified;
        if (closeInHandler)
            m_port.Close();
    }
    QByteArray received;
    int notified = 0;
    bool closeInHandler = false;

private:
    CSerialPort& m_port;
};

TEST(SerialPortStress, AThousandOpenWriteCloseCyclesWithRepliesInFlight) {
    sim::SimOptions o;
    o.replyDelayMs = 1;
    sim::SimulatorHost sim(o);
    ASSERT_TRUE(sim.Start());
    CSerialPort port;
    CountingOwner owner(port);
    const QByteArray cmd("AT\r\n");
    std::size_t waited = 0;
    std::size_t handedBack = 0;

    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(port.Open(&owner, sim.DevicePath(), 115200)) << i;
        ASSERT_TRUE(port.StartWorker()) << i;
        ASSERT_TRUE(port.Write(cmd.constData(), 4)) << i;
        const int notifiedBefore = owner.notified;
        switch (i % 100) {
        case 0: {
            // A notification waits while this thread is busy, then Close.
            const std::uint64_t posted = port.PostedCount();
            QDeadlineTimer deadline(10000);
            while (port.PostedCount() == posted && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ASSERT_GT(port.PostedCount(), posted) << i;
            ++waited;
            break;
        }
        case 1:
            // Closed from inside the owner's handler.
            owner.closeInHandler = true;
            ASSERT_TRUE(WaitUntil([&] { return owner.notified > notifiedBefore; })) << i;
            owner.closeInHandler = false;
            break;
        default:
            if (i % 2 == 0) // the reply is on its way, or the pause has begun
                QCoreApplication::processEvents();
            break;
        }
        EXPECT_TRUE(port.Close());
        EXPECT_FALSE(port.IsOpen());
        const QByteArray back = port.TakeUndelivered();
        if (i % 100 == 0) {
            // The waiting reply was handed back whole, never delivered.
            EXPECT_EQ(owner.notified, notifiedBefore) << i;
            EXPECT_TRUE(back.contains("OK")) << i;
        }
        handedBack += back.isEmpty() ? 0 : 1;
    }
    // Nothing arrives for a port that was closed.
    const int notified = owner.notified;
    QDeadlineTimer quiet(200);
    while (!quiet.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(owner.notified, notified);
    EXPECT_EQ(waited, 10u);
    EXPECT_GE(handedBack, waited);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
