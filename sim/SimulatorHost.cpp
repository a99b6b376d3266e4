#include "SimulatorHost.h"

#include "PtyTransport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace sim {

namespace {

// What bytes sent at one rate look like read at another: framing gone, so
// every byte arrives with its high bit set and no line can be read.
QByteArray Garble(QByteArray bytes)
{
    for (char& c : bytes)
        c = static_cast<char>(0x80 | ((static_cast<unsigned char>(c) * 37 + 11) & 0x7F));
    return bytes;
}

} // namespace

struct SimulatorHost::State {
    explicit State(const SimOptions& o) : options(o), engine(o), fixedBaud(o.baud), garbled(o.garbled) {}

    SimOptions options;
    mutable std::mutex mu;
    std::condition_variable cv;
    Sim900Engine engine;     // guarded by mu
    SimMms mms{engine, options.mms}; // guarded by mu
    PtyTransport pty;        // the loop thread's, once started
    std::thread thread;
    bool running = false;    // guarded by mu
    bool stop = false;       // guarded by mu
    bool vanishRequested = false;
    bool vanished = false;
    bool idle = true;        // nothing scheduled, nothing left to put on the line
    QString path;
    std::atomic<int> fixedBaud;
    std::atomic<bool> garbled;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    std::int64_t NowUs() const
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    }
    std::int64_t NowMs() const { return NowUs() / 1000; }
};

SimulatorHost::SimulatorHost(SimOptions options) : d(std::make_unique<State>(options)) {}

SimulatorHost::~SimulatorHost()
{
    {
        std::lock_guard<std::mutex> lock(d->mu);
        d->stop = true;
    }
    d->pty.Wake();
    if (d->thread.joinable()) d->thread.join();
}

bool SimulatorHost::Start(QString* error)
{
    std::lock_guard<std::mutex> lock(d->mu);
    if (d->running || d->vanished || d->thread.joinable()) {
        if (error) *error = QStringLiteral("the simulator has already been started");
        return false;
    }
    if (!d->pty.Open(error)) return false;
    d->path = d->pty.DevicePath();
    d->running = true;
    d->thread = std::thread([this] { Loop(); });
    return true;
}

QString SimulatorHost::DevicePath() const
{
    std::lock_guard<std::mutex> lock(d->mu);
    return d->path;
}

void SimulatorHost::Loop()
{
    // Pacing: each direction keeps the time its line becomes free; a short
    // burst is allowed so that fast rates do not need a wake-up per byte.
    constexpr std::int64_t kBurstUs = 5000;
    std::vector<char> buffer(4096);
    QByteArray outQueue;
    std::int64_t inFreeUs = 0;
    std::int64_t outFreeUs = 0;

    for (;;) {
        std::int64_t nowUs = d->NowUs();
        {
            std::lock_guard<std::mutex> lock(d->mu);
            if (d->stop) break;
            if (d->vanishRequested) break;
        }
        int baud = d->fixedBaud.load();
        if (baud <= 0) baud = d->pty.PortBaud();
        if (baud <= 0) baud = 115200;
        const std::int64_t usPerByte = std::max<std::int64_t>(1, 10'000'000 / baud);
        bool gone = false;

        if (inFreeUs <= nowUs) {
            inFreeUs = std::max(inFreeUs, nowUs - kBurstUs);
            const std::size_t budget = std::min<std::size_t>(
                buffer.size(), static_cast<std::size_t>((nowUs - inFreeUs) / usPerByte + 1));
            const long n = d->pty.Read(buffer.data(), budget);
            if (n < 0) {
                gone = true;
            } else if (n > 0) {
                inFreeUs += n * usPerByte;
                QByteArray in(buffer.data(), n);
                if (d->garbled.load()) in = Garble(in);
                std::lock_guard<std::mutex> lock(d->mu);
                d->engine.Input(in, inFreeUs / 1000);
                d->cv.notify_all();
            }
        }

        std::optional<std::int64_t> deadline;
        {
            std::lock_guard<std::mutex> lock(d->mu);
            d->engine.Advance(d->NowMs());
            outQueue.append(d->engine.TakeOutput());
            deadline = d->engine.NextDeadline();
        }

        bool lineFull = false;
        nowUs = d->NowUs();
        if (!outQueue.isEmpty() && outFreeUs <= nowUs && !gone) {
            outFreeUs = std::max(outFreeUs, nowUs - kBurstUs);
            const std::size_t budget = std::min<std::size_t>(
                static_cast<std::size_t>(outQueue.size()), static_cast<std::size_t>((nowUs - outFreeUs) / usPerByte + 1));
            const QByteArray garbled = d->garbled.load() ? Garble(outQueue.left(static_cast<qsizetype>(budget))) : QByteArray();
            const long n = d->pty.Write(garbled.isEmpty() ? outQueue.constData() : garbled.constData(), budget);
            if (n < 0) {
                gone = true;
            } else if (n == 0) {
                lineFull = true;
            } else {
                outQueue.remove(0, n);
                outFreeUs += n * usPerByte;
            }
        }

        {
            std::lock_guard<std::mutex> lock(d->mu);
            const bool idle = outQueue.isEmpty() && !d->engine.NextDeadline() && !d->engine.HasOutput();
            if (idle != d->idle) {
                d->idle = idle;
                d->cv.notify_all();
            }
            if (gone) break;
        }

        // Sleep until the next thing to do: a scheduled reply, the line
        // becoming free again, or the host writing.
        nowUs = d->NowUs();
        std::int64_t wakeUs = nowUs + 200'000;
        if (deadline) wakeUs = std::min(wakeUs, *deadline * 1000);
        if (!outQueue.isEmpty() && !lineFull) wakeUs = std::min(wakeUs, outFreeUs);
        const bool wantRead = inFreeUs <= nowUs;
        if (!wantRead) wakeUs = std::min(wakeUs, inFreeUs);
        const std::int64_t waitUs = std::max<std::int64_t>(0, wakeUs - nowUs);
        d->pty.Wait(static_cast<int>((waitUs + 999) / 1000), wantRead, lineFull);
    }

    std::lock_guard<std::mutex> lock(d->mu);
    if (d->vanishRequested || !d->stop) {
        // Asked to vanish, or the line broke under us: either way the device is gone.
        d->pty.Close();
        d->vanished = true;
    }
    d->running = false;
    d->idle = true;
    d->cv.notify_all();
}

QByteArray SimulatorHost::Received() const
{
    std::lock_guard<std::mutex> lock(d->mu);
    return d->engine.Received();
}

void SimulatorHost::ClearReceived()
{
    std::lock_guard<std::mutex> lock(d->mu);
    d->engine.ClearReceived();
}

bool SimulatorHost::WaitForReceived(const QByteArray& needle, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(d->mu);
    return d->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return d->engine.Received().contains(needle); });
}

bool SimulatorHost::WaitForIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(d->mu);
    return d->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return d->idle || !d->running; });
}

QList<SentMms> SimulatorHost::MmsSent() const
{
    std::lock_guard<std::mutex> lock(d->mu);
    return d->mms.Sent();
}

void SimulatorHost::SetMmsObserver(std::function<void(const SentMms&)> observer)
{
    std::lock_guard<std::mutex> lock(d->mu);
    d->mms.SetSentObserver(std::move(observer));
}

std::int64_t SimulatorHost::MmsDownloadedBytes() const
{
    std::lock_guard<std::mutex> lock(d->mu);
    return d->mms.DownloadedBytes();
}

void SimulatorHost::WithEngine(const std::function<void(Sim900Engine&)>& f)
{
    {
        std::lock_guard<std::mutex> lock(d->mu);
        d->engine.Advance(d->NowMs());
        f(d->engine);
        if (d->engine.HasOutput() || d->engine.NextDeadline()) d->idle = false;
    }
    d->pty.Wake();
}

void SimulatorHost::SetSilent(const QByteArray& command, int times)
{
    WithEngine([&](Sim900Engine& e) { e.SetSilent(command, times); });
}

void SimulatorHost::SetError(const QByteArray& command, int times)
{
    WithEngine([&](Sim900Engine& e) { e.SetError(command, times); });
}

void SimulatorHost::SetSplit(const QByteArray& command, int splitAt, int gapMs, int times)
{
    WithEngine([&](Sim900Engine& e) { e.SetSplit(command, splitAt, gapMs, times); });
}

void SimulatorHost::ClearFaults()
{
    WithEngine([](Sim900Engine& e) { e.ClearFaults(); });
}

void SimulatorHost::SendNoise(const QByteArray& bytes)
{
    WithEngine([&](Sim900Engine& e) { e.SendRaw(bytes); });
}

void SimulatorHost::SendUnsolicited(const QByteArray& bytes)
{
    WithEngine([&](Sim900Engine& e) { e.SendRaw(bytes); });
}

void SimulatorHost::SendUrc(const QByteArray& text)
{
    WithEngine([&](Sim900Engine& e) { e.SendUrc(text); });
}

void SimulatorHost::SetModel(ModelId id)
{
    WithEngine([id](Sim900Engine& e) {
        e.SetModel(id);
        e.PowerOn();
    });
}

void SimulatorHost::PowerOn()
{
    WithEngine([](Sim900Engine& e) { e.PowerOn(); });
}

int SimulatorHost::DeliverSms(const QString& from, const QString& text)
{
    int index = -1;
    WithEngine([&](Sim900Engine& e) { index = e.DeliverSms(from, text); });
    return index;
}

int SimulatorHost::DeliverSms(const QString& from, const QString& text, const QByteArray& store)
{
    int index = -1;
    WithEngine([&](Sim900Engine& e) { index = e.DeliverSms(from, text, store); });
    return index;
}

QList<SubmittedSms> SimulatorHost::Submitted() const
{
    std::lock_guard<std::mutex> lock(d->mu);
    return d->engine.Submitted();
}

void SimulatorHost::SetSubmittedObserver(std::function<void(const SubmittedSms&)> observer)
{
    std::lock_guard<std::mutex> lock(d->mu);
    d->engine.SetSubmittedObserver(std::move(observer));
}

QList<JoinedSms> SimulatorHost::Joined() const
{
    std::lock_guard<std::mutex> lock(d->mu);
    return d->engine.Joined();
}

void SimulatorHost::SetJoinedObserver(std::function<void(const JoinedSms&)> observer)
{
    std::lock_guard<std::mutex> lock(d->mu);
    d->engine.SetJoinedObserver(std::move(observer));
}

void SimulatorHost::RefusePart(int sequence, int cmsCode, int times)
{
    WithEngine([&](Sim900Engine& e) { e.RefusePart(sequence, cmsCode, times); });
}

void SimulatorHost::SetGarbled(bool garbled)
{
    d->garbled.store(garbled);
    d->pty.Wake();
}

void SimulatorHost::SetLineRate(int baud)
{
    d->fixedBaud.store(baud > 0 ? baud : 0);
    d->pty.Wake();
}

void SimulatorHost::Vanish()
{
    std::unique_lock<std::mutex> lock(d->mu);
    if (!d->running) {
        d->pty.Close();
        d->vanished = true;
        return;
    }
    d->vanishRequested = true;
    lock.unlock();
    d->pty.Wake();
    lock.lock();
    d->cv.wait(lock, [&] { return !d->running; });
}

bool SimulatorHost::Vanished() const
{
    std::lock_guard<std::mutex> lock(d->mu);
    return d->vanished;
}

void SimulatorHost::SetFarEnd(FarEnd outcome, int afterMs, int hangUpAfterMs)
{
    WithEngine([&](Sim900Engine& e) {
        VoiceOptions& o = e.Voice().Options();
        o.farEnd = outcome;
        o.farEndDelayMs = afterMs;
        o.hangUpAfterMs = hangUpAfterMs;
    });
}

bool SimulatorHost::FarEndAnswers()
{
    bool done = false;
    WithEngine([&](Sim900Engine& e) { done = e.Voice().FarEndAnswers(); });
    return done;
}

bool SimulatorHost::FarEndHangUp()
{
    bool done = false;
    WithEngine([&](Sim900Engine& e) { done = e.Voice().FarEndHangUp(); });
    return done;
}

bool SimulatorHost::Ring(const QByteArray& number, int intervalMs, int count)
{
    bool done = false;
    WithEngine([&](Sim900Engine& e) {
        VoiceOptions& o = e.Voice().Options();
        o.ringIntervalMs = intervalMs;
        o.ringCount = count;
        done = e.Voice().Ring(number);
    });
    return done;
}

CallState SimulatorHost::VoiceState() const
{
    std::lock_guard<std::mutex> lock(d->mu);
    return d->engine.Voice().State();
}

QByteArray SimulatorHost::Tones() const
{
    std::lock_guard<std::mutex> lock(d->mu);
    return d->engine.Voice().Tones();
}

} // namespace sim
