// What a user feels of the serial link, measured through the simulator over
// a real pseudo-terminal:
//  - reply latency: from a command written to its notification delivered, as
//    a ratio to the floor (the settle pause plus the line time of command and
//    reply);
//  - throughput: a 256 KiB request against the line rate;
//  - receiving: 256 KiB sent by the module at the line rate, against the
//    line time (the settle pause must not hold the reader back).
#include "serial/CSerialPort.h"
#include "sim/SimulatorHost.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

namespace {

// Read by the latency benchmark alone; the other two take their rate from Arg, so changing this
// leaves them at 115200.
constexpr int kBaud = 115200;

// At 115200 baud, 262,144 bytes take 262144 * 10 / 115200, about 22.8 s.
double LineSeconds(qsizetype bytes, int baud) {
    return static_cast<double>(bytes) * 10.0 / baud; // 8N1: ten bits a byte
}

// Drains the port at each notification and keeps the tallies the benchmarks poll through Pump. The
// tallies have no lock, so OnSerialRx has to run on the thread that polls them.
struct Owner : ISerialOwner {
    explicit Owner(CSerialPort& p) : port(p) {}
    void OnSerialRx(int) override {
        char buf[RX_READOUT_SIZE];
        // Goes in as the buffer's capacity and comes back as the number of bytes read.
        std::uint32_t len = sizeof buf;
        port.ReadOut(buf, len);
        lastLen = len;
        total += len;
        ++count;
    }
    CSerialPort& port;
    int count = 0;
    std::uint32_t lastLen = 0;
    std::uint64_t total = 0;
};

bool Pump(const std::function<bool()>& done, int timeoutMs) {
    return testsupport::WaitUntil(done, timeoutMs, 200);
}

// The simulator paced at a fixed line rate, and a running port on it.
struct Link {
    explicit Link(int baud) : sim(Options(baud)) {
        // The order matters: the device path is used only after the simulator has started, and the
        // worker only after the port is open. The first failure skips the rest and leaves up
        // false, which each benchmark checks before touching the link.
        up = sim.Start() && port.Open(&owner, sim.DevicePath(), baud) && port.StartWorker();
    }
    // Members are destroyed in reverse order, owner first, so the port is closed here while its
    // owner and the simulator still exist. This also runs after a failed start.
    ~Link() { port.Close(); }
    static sim::SimOptions Options(int baud) {
        sim::SimOptions o;
        o.replyDelayMs = 0;
        o.baud = baud;
        return o;
    }
    sim::SimulatorHost sim;
    CSerialPort port;
    Owner owner{port};
    bool up = false;
};

void BM_ReplyLatencyRatio(benchmark::State& state) {
    Link link(kBaud);
    if (!link.up) {
        state.SkipWithError("simulator or port did not start");
        return;
    }
    CSerialPort& port = link.port;
    Owner& owner = link.owner;
    const QByteArray cmd("AT+CGMI\r\n");
    double ratioSum = 0;
    int n = 0;
    for (auto _ : state) {
        // Taken before the write, so a notification that arrives at once still counts as new.
        const int before = owner.count;
        QElapsedTimer t;
        t.start();
        port.Write(cmd.constData(), static_cast<std::uint32_t>(cmd.size()));
        if (!Pump([&] { return owner.count > before; }, 10000)) {
            state.SkipWithError("no reply");
            break;
        }
        const double secs = static_cast<double>(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(secs);
        // The command is 9 bytes; with a 20-byte reply the line part is 29 * 10 / 115200, about
        // 2.5 ms, on top of the settle pause.
        const double floor = RX_SETTLE_MS / 1000.0 + LineSeconds(cmd.size() + owner.lastLen, kBaud);
        ratioSum += secs / floor;
        ++n;
    }
    // n is zero when the very first reply times out.
    state.counters["ratio_to_floor"] = n ? ratioSum / n : 0;
}
BENCHMARK(BM_ReplyLatencyRatio)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

void BM_ThroughputRatio(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    Link link(baud);
    if (!link.up) {
        state.SkipWithError("simulator or port did not start");
        return;
    }
    CSerialPort& port = link.port;
    sim::SimulatorHost& sim = link.sim;
    QByteArray payload(256 * 1024, 'U');
    // These five bytes count in both the wait and the rate: 262,149 in all.
    payload.append("<end>");
    double ratio = 0;
    for (auto _ : state) {
        sim.ClearReceived();
        QElapsedTimer t;
        t.start();
        port.Write(payload.constData(), static_cast<std::uint32_t>(payload.size()));
        if (!Pump([&] { return sim.Received().size() >= payload.size(); }, 600000)) {
            state.SkipWithError("payload did not arrive");
            break;
        }
        const double secs = static_cast<double>(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(secs);
        // Achieved rate over line rate, so higher is better: 25 s gives about 10,486 B/s against
        // 11,520, or 0.91.
        ratio = (static_cast<double>(payload.size()) / secs) / (baud / 10.0);
    }
    state.counters["ratio_to_line_rate"] = ratio;
}
BENCHMARK(BM_ThroughputRatio)->Arg(115200)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_ReceiveRatio(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    Link link(baud);
    if (!link.up) {
        state.SkipWithError("simulator or port did not start");
        return;
    }
    QByteArray payload;
    // Each record is 21 bytes, so 12,484 of them make 262,164 and the truncation cuts the last one
    // down to its "+".
    for (int i = 0; payload.size() < 256 * 1024; ++i)
        payload += "+CIPRXGET: 2," + QByteArray::number(i).rightJustified(6, '0') + "\r\n";
    payload.truncate(256 * 1024);
    double ratio = 0;
    for (auto _ : state) {
        // total runs for the life of the link, so progress is measured as a difference.
        const std::uint64_t before = link.owner.total;
        QElapsedTimer t;
        t.start();
        link.sim.SendUnsolicited(payload);
        if (!Pump([&] { return link.owner.total - before >= std::uint64_t(payload.size()); }, 600000)) {
            state.SkipWithError("not everything arrived");
            break;
        }
        const double secs = static_cast<double>(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(secs);
        // Elapsed time over line time, the inverse sense of the throughput ratio: 25 s gives about
        // 1.10, and lower is better.
        ratio = secs / LineSeconds(payload.size(), baud);
    }
    state.counters["time_per_line_time"] = ratio;
}
BENCHMARK(BM_ReceiveRatio)->Arg(115200)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
