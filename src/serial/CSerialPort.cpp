#include "serial/CSerialPort.h"

#include "serial/PortName.h"
#include "serial/PortTransport.h"
#include "serial/RxAccumulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <utility>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

// Lives on the thread that constructed the port (the UI thread) and hands
// the worker's deliveries to the owner there.
class SerialRelay : public QObject {
    Q_OBJECT
public:
    explicit SerialRelay(CSerialPort* port) : m_port(port) {}
    Q_INVOKABLE void Drain() { m_port->DrainRelay(); }
    Q_INVOKABLE void Written() { m_port->DeliverWritten(); }

private:
    CSerialPort* m_port;
};

// Lives on the I/O thread and owns the device there: a QSerialPort (or a
// QTcpSocket) belongs to the thread that created it.
class SerialIo : public QObject {
    Q_OBJECT
public:
    explicit SerialIo(CSerialPort* port) : m_port(port) {}

    Q_INVOKABLE void Drain() { m_port->DrainIo(); }

    bool OpenDevice(const QString& name, int baud) {
        PortName parsed;
        QString problem;
        if (!ParsePortName(name, &parsed, &problem)) {
            m_port->SetLostReason(problem);
            return false;
        }
        if (parsed.IsNetwork())
            m_serial = new TcpTransport(parsed, baud, m_port->m_nConnectTimeoutMs.load(), this);
        else
            m_serial = new LocalTransport(parsed.device, baud, this);
        if (!m_serial->Open()) {
            delete m_serial;
            m_serial = nullptr;
            return false;
        }
        m_settle = new QTimer(this);
        m_settle->setSingleShot(true);
        // A coarse timer may fire about 5 % early and split a reply whose
        // tail is still on the way.
        m_settle->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_settle, &QTimer::timeout, this, [this] { OnSettled(); });
        // During the pause the device's input is held in the driver, so that
        // a stream does not wake this thread with every piece; it is taken
        // in at least as often as the driver's read buffer (4 KiB on Linux)
        // could half fill at the line rate, and every kTakeInMaxMs. A device
        // that brings more than its line rate (a pseudo-terminal, a USB
        // modem's port) is not held: the driver would hold its sender up.
        // A network link keeps its own buffers and is not held.
        if (!parsed.IsNetwork() && baud > 0) {
            m_nLineBytesPerSec = baud / 10;
            const qint64 ms = std::min<qint64>(qint64(kTakeInBytes) * 1000 / m_nLineBytesPerSec, kTakeInMaxMs);
            m_takeIn = new QTimer(this);
            m_takeIn->setInterval(static_cast<int>(std::max<qint64>(ms, 5)));
            QObject::connect(m_takeIn, &QTimer::timeout, this, [this] { OnTakeIn(); });
        }
        m_serial->onReadyRead = [this] { OnReadyRead(); };
        m_serial->onLost = [this](const QString& why) { OnLost(why); };
        m_serial->onLinked = [this] { m_port->m_bLinked = true; };
        if (!parsed.IsNetwork())
            m_port->m_bLinked = true;
        m_serial->onWritten = [this](qint64 n) {
            if (n > 0)
                m_port->WorkerWritten(static_cast<std::uint64_t>(n));
        };
        return true;
    }

    void Purge() {
        if (m_serial) {
            DropUnwritten();
            m_serial->Purge();
        }
        m_leftover.clear();
    }

    void SetRunning(bool running) {
        m_running = running;
        if (!running) {
            if (m_settle)
                m_settle->stop();
            ReleaseInput();
            return;
        }
        if (m_serial && m_serial->BytesAvailable() > 0)
            StartSettle();
    }

    void Enqueue(const QByteArray& data) {
        // The transport keeps what the line has not taken yet and writes it
        // as the device accepts more: a long request is never cut short.
        const qint64 taken = std::max<qint64>(m_serial ? m_serial->Write(data) : -1, 0);
        // What the device object did not take will never be written.
        if (taken < data.size())
            m_port->WorkerWritten(static_cast<std::uint64_t>(data.size() - taken));
    }

    // Closes the device and returns the bytes already taken from it that no
    // notification carried.
    QByteArray CloseDevice() {
        m_running = false;
        delete m_settle;
        m_settle = nullptr;
        delete m_takeIn;
        m_takeIn = nullptr;
        if (m_serial && m_bHeld) {
            // What came during the pause is in the driver, where it would
            // have been taken in had the input not been held.
            ReleaseInput();
            m_serial->TakeIn(); // may find the device gone (OnLost)
        }
        if (m_serial) {
            KeepBuffered();
            // What the line has not taken yet is dropped: a real UART would
            // otherwise hold the close until it has drained (up to half a
            // minute at a low rate). A connection still being made is given up.
            m_serial->Close();
            delete m_serial;
            m_serial = nullptr;
        }
        return std::exchange(m_leftover, QByteArray());
    }

private:
    void OnReadyRead() {
        if (!m_bReading)
            m_port->m_nInputWakes.fetch_add(1, std::memory_order_relaxed);
        // The first character starts the settle pause that gathers the rest
        // of the reply into one chunk.
        if (m_running && m_settle && !m_settle->isActive() && !m_bReading)
            StartSettle();
    }

    void StartSettle() {
        m_settleClock.start();
        m_settle->start(RX_SETTLE_MS);
        m_port->m_nSettles.fetch_add(1, std::memory_order_relaxed);
        if (m_serial && !m_bHeld && m_takeIn && !m_bFaster && m_serial->HoldInput(true)) {
            m_bHeld = true;
            m_port->m_nHeldPauses.fetch_add(1, std::memory_order_relaxed);
            if (m_takeIn)
                m_takeIn->start();
        }
    }

    void OnTakeIn() {
        if (!m_bHeld || !m_serial)
            return;
        m_serial->TakeIn(); // an error drops the device (OnLost)
        // Faster than the line: the rest of the pause, and the pauses after
        // it while it stays so, take input in as it comes.
        if (m_serial && FasterThanTheLine()) {
            m_bFaster = true;
            ReleaseInput();
        }
    }

    // More has come since the pause began than the line rate can bring.
    bool FasterThanTheLine() const {
        const qint64 line = m_nLineBytesPerSec * m_settleClock.elapsed() / 1000;
        return m_serial->BytesAvailable() > 2 * line + 256;
    }

    void ReleaseInput() {
        if (m_takeIn)
            m_takeIn->stop();
        if (m_bHeld && m_serial)
            m_serial->HoldInput(false);
        m_bHeld = false;
    }

    void OnSettled() {
        if (!m_running || !m_serial)
            return;
        // The pause is a rule of the protocol: never cut it short, whatever
        // the timer did.
        constexpr qint64 kSettleNs = qint64(RX_SETTLE_MS) * 1'000'000;
        const qint64 elapsed = m_settleClock.nsecsElapsed();
        if (elapsed < kSettleNs) {
            m_settle->start(static_cast<int>((kSettleNs - elapsed + 999'999) / 1'000'000));
            return;
        }
        m_port->NoteSettle(elapsed);
        m_bReading = true;
        // Everything that came during the pause is taken in before the read,
        // as it would have been had the input not been held: a reply's tail
        // never waits for another pause.
        const bool held = m_bHeld;
        ReleaseInput();
        if (held)
            m_serial->TakeIn();
        if (m_serial && m_takeIn)
            m_bFaster = FasterThanTheLine();
        if (m_serial && m_running)
            ReadChunks();
        m_bReading = false;
        if (m_serial && m_serial->BytesAvailable() > 0 && m_settle && !m_settle->isActive())
            StartSettle();
    }

    void ReadChunks() {
        std::uint64_t last = 0;
        int batch = 0;
        for (bool first = true;; first = false) {
            // What the driver has taken in since the last read counts as
            // waiting too.
            if (!first && m_serial->BytesAvailable() < static_cast<qint64>(RX_CHUNK_MAX)) {
                m_serial->TakeIn();
                if (!m_serial) // it went away meanwhile
                    break;
            }
            const QByteArray chunk = m_serial->Read(static_cast<qint64>(RX_CHUNK_MAX));
            if (chunk.isEmpty())
                break;
            last = m_port->WorkerChunk(chunk);
            if (!m_running || !m_port->IsRunning())
                return;
            // A whole chunk means more had arrived during the pause: the rest
            // of it is read at once, one chunk at a time. After a part chunk
            // the next byte starts a new pause.
            if (chunk.size() < static_cast<qsizetype>(RX_CHUNK_MAX))
                break;
            if (++batch == CSerialPort::kBatchChunks) {
                WaitHandled(last); // the owner keeps pace with a flood
                last = 0;
                batch = 0;
                if (!m_running || !m_serial || !m_port->IsRunning())
                    return;
            }
        }
        if (last)
            WaitHandled(last);
    }

    // Waits until the owner has handled the chunk with this ticket. Meanwhile
    // the device object goes on taking in what the line brings (up to its
    // read buffer), so that the driver's small buffer never holds the
    // sender up while the owner works.
    void WaitHandled(std::uint64_t ticket) {
        m_port->SetWaitFor(ticket);
        while (!m_port->Handled(ticket)) {
            const int handle = m_serial ? m_serial->Handle() : -1;
            const bool room = handle >= 0 && m_serial->BytesAvailable() < static_cast<qint64>(CMD_BUF_SIZE);
            pollfd fds[2] = {{m_port->m_wakeFd, POLLIN, 0}, {room ? handle : -1, POLLIN, 0}};
            // Without the eventfd (never seen) the wait falls back on looking again every millisecond.
            if (::poll(fds, room ? 2 : 1, m_port->m_wakeFd >= 0 ? -1 : 1) < 0)
                continue; // a signal
            if (fds[0].revents) {
                std::uint64_t count;
                [[maybe_unused]] const ssize_t n = ::read(m_port->m_wakeFd, &count, sizeof count);
            }
            if (room && fds[1].revents)
                m_serial->TakeIn(); // takes in what is there; an error drops the device
        }
        m_port->SetWaitFor(UINT64_MAX);
    }

    // What the device object still holds for the line goes unwritten: the
    // progress counts it as gone.
    void DropUnwritten() {
        const qint64 pending = m_serial->DropOutput();
        if (pending > 0)
            m_port->WorkerWritten(static_cast<std::uint64_t>(pending));
    }

    // Keeps what the device object has already read, as the chunks it would
    // have become.
    void KeepBuffered() {
        while (m_serial->BytesAvailable() > 0) {
            const QByteArray part = m_serial->Read(static_cast<qint64>(RX_CHUNK_MAX));
            if (part.isEmpty())
                break;
            AppendReceived(m_leftover, part, CMD_BUF_SIZE);
        }
    }

    void OnLost(const QString& why) {
        if (!m_serial)
            return;
        // A device that went away (a pulled USB adapter, a hung-up line, a
        // link the server dropped or never made) is closed here, so that its
        // notifier cannot fire again and spin, and the owner is told once.
        m_running = false;
        if (m_settle)
            m_settle->stop();
        ReleaseInput();
        KeepBuffered();
        DropUnwritten();
        m_serial->Close();
        m_serial->deleteLater();
        m_serial = nullptr;
        m_port->SetLostReason(why);
        m_port->WorkerLost();
    }

    CSerialPort* m_port;
    PortTransport* m_serial = nullptr;
    QTimer* m_settle = nullptr;
    QTimer* m_takeIn = nullptr; // takes held input in during a long pause
    static constexpr int kTakeInBytes = 2048;
    static constexpr int kTakeInMaxMs = 100;
    qint64 m_nLineBytesPerSec = 0;
    bool m_bFaster = false;     // the input came faster than the line rate
    bool m_bHeld = false;       // the device's input is held during the pause
    QElapsedTimer m_settleClock;
    QByteArray m_leftover; // read from the device, never part of a chunk
    bool m_running = false;
    bool m_bReading = false; // in the read after a pause
};

CSerialPort::CSerialPort()
    : m_pRelay(std::make_unique<SerialRelay>(this)), m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    m_rxBuf.reserve(4096);
}

CSerialPort::~CSerialPort() {
    Close();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool CSerialPort::Open(ISerialOwner* owner, const QString& name, int baud) {
    m_pOwner = owner;
    if (m_bOpen.load()) {
        // Queued, never blocking: the worker may be waiting for this thread.
        SerialIo* io = m_pIo;
        PostToIo([io] { io->Purge(); });
        {
            // Chunks already handed over go too; their tickets stay, so the
            // worker waiting for them goes on.
            std::lock_guard lock(m_waitMutex);
            for (Delivery& d : m_deliveries)
                d.bytes.clear();
        }
        std::lock_guard lock(m_rxMutex);
        m_rxBuf.clear();
        return true;
    }

    SetLostReason(QString());
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("serial-io"));
    auto* io = new SerialIo(this);
    io->moveToThread(thread);
    // The thread's very last act takes the task lock, so that whoever joins
    // it and takes the lock afterwards is ordered after everything it did
    // (QThread::wait alone is invisible to ThreadSanitizer).
    QObject::connect(
        thread, &QThread::finished, thread, [this] { std::lock_guard lock(m_taskMutex); },
        Qt::DirectConnection);
    thread->start();

    m_pThread = thread;
    m_pIo = io;
    bool opened = false;
    // Before the device opens: a link may fail as soon as it is started.
    m_bLost = false;
    m_bLinked = false;
    RunOnIo([&] { opened = io->OpenDevice(name, baud); });
    if (!opened) {
        thread->quit();
        thread->wait();
        { std::lock_guard lock(m_taskMutex); }
        delete io;
        delete thread;
        m_pThread = nullptr;
        m_pIo = nullptr;
        return false;
    }
    {
        std::lock_guard lock(m_rxMutex);
        m_rxBuf.clear();
    }
    m_undelivered.clear();
    m_bOpen = true;
    return true;
}

bool CSerialPort::StartWorker() {
    if (m_bRunning.load())
        return true;
    if (!m_bOpen.load())
        return false;
    {
        std::lock_guard lock(m_waitMutex);
        m_bCancelWait = false;
    }
    ++m_nGeneration;
    m_bRunning = true;
    SerialIo* io = m_pIo;
    // Blocking is safe here: a worker that is not running never waits for
    // this thread.
    RunOnIo([io] { io->SetRunning(true); });
    // A device lost before the worker ran (a link refused at once) is
    // reported now, as any loss; a second report of it is dropped.
    if (m_bLost.load())
        Queue({true, 0, m_nGeneration.load(), {}});
    return true;
}

bool CSerialPort::Write(const void* bytes, std::uint32_t count) {
    if (!m_bOpen.load() || !m_bRunning.load() || m_bLost.load() || count > CMD_BUF_SIZE)
        return false;
    if (count == 0)
        return true;
    // The request is copied: a later request can never change the bytes of
    // one still on the line.
    QByteArray data(static_cast<const char*>(bytes), static_cast<qsizetype>(count));
    // Counted before the I/O thread can write any of it.
    m_nQueued.fetch_add(count);
    SerialIo* io = m_pIo;
    PostToIo([io, data = std::move(data)] { io->Enqueue(data); });
    return true;
}

bool CSerialPort::ReadOut(char* dest, std::uint32_t& len) {
    std::lock_guard lock(m_rxMutex);
    if (len == 0) {
        m_rxBuf.clear();
        return true;
    }
    const std::uint32_t n =
        std::min<std::uint32_t>(len - 1, static_cast<std::uint32_t>(m_rxBuf.size()));
    std::memcpy(dest, m_rxBuf.constData(), n);
    dest[n] = '\0';
    len = n;
    m_rxBuf.clear();
    return true;
}

bool CSerialPort::StopWorker() {
    if (!m_bRunning.load())
        return true;
    m_bRunning = false;
    ++m_nGeneration; // deliveries already posted are dropped
    {
        std::lock_guard lock(m_waitMutex);
        m_bCancelWait = true; // a worker waiting for this thread goes on
    }
    WakeWorker();
    SerialIo* io = m_pIo;
    // The worker no longer waits for this thread, so this cannot deadlock.
    RunOnIo([io] { io->SetRunning(false); });
    return true;
}

bool CSerialPort::Close() {
    StopWorker();
    if (!m_pThread)
        return true;
    SerialIo* io = m_pIo;
    QByteArray leftover;
    RunOnIo([io, &leftover] { leftover = io->CloseDevice(); });
    m_pThread->quit();
    m_pThread->wait();
    {
        std::lock_guard lock(m_taskMutex);
        m_tasks.clear();
    }
    delete m_pIo;
    delete m_pThread;
    m_pIo = nullptr;
    m_pThread = nullptr;
    // What the line had not taken is gone with the device; the I/O thread
    // that counted is joined.
    m_nQueued = 0;
    m_nLineDone = 0;
    m_bOpen = false;
    m_bLost = false;
    QByteArray queued; // read and handed over, never delivered
    {
        std::lock_guard lock(m_waitMutex);
        for (const Delivery& d : m_deliveries)
            queued += d.bytes;
        m_deliveries.clear();
    }
    {
        // Text of a chunk whose notification was dropped comes before the
        // chunks still queued and what the device object still held.
        std::lock_guard lock(m_rxMutex);
        m_undelivered += m_rxBuf;
        m_undelivered += queued;
        m_undelivered += leftover;
        m_rxBuf.clear();
    }
    return true;
}

std::uint64_t CSerialPort::BytesUnwritten() const {
    const std::uint64_t queued = m_nQueued.load();
    const std::uint64_t done = m_nLineDone.load();
    return queued > done ? queued - done : 0;
}

QByteArray CSerialPort::TakeUndelivered() {
    return std::exchange(m_undelivered, QByteArray());
}

QString CSerialPort::LostReason() const {
    std::lock_guard lock(m_reasonMutex);
    return m_lostReason;
}

void CSerialPort::SetLostReason(const QString& why) {
    std::lock_guard lock(m_reasonMutex);
    m_lostReason = why;
}

void CSerialPort::NoteSettle(qint64 ns) {
    const auto ms = static_cast<std::uint64_t>(ns / 1'000'000);
    std::uint64_t seen = m_nShortestSettleMs.load(std::memory_order_relaxed);
    while (ms < seen && !m_nShortestSettleMs.compare_exchange_weak(seen, ms)) {
    }
}

std::uint64_t CSerialPort::WorkerChunk(const QByteArray& chunk) {
    std::uint64_t ticket;
    {
        std::lock_guard lock(m_waitMutex);
        ticket = ++m_nTicket;
        ++m_nPosted;
    }
    Queue({false, ticket, m_nGeneration.load(), chunk});
    return ticket;
}

void CSerialPort::Queue(Delivery delivery) {
    bool post;
    {
        std::lock_guard lock(m_waitMutex);
        m_deliveries.push_back(std::move(delivery));
        post = !std::exchange(m_bDrainPosted, true);
    }
    // One wake-up for however many deliveries wait.
    if (post)
        QMetaObject::invokeMethod(m_pRelay.get(), "Drain", Qt::QueuedConnection);
}

void CSerialPort::SetWaitFor(std::uint64_t ticket) {
    std::lock_guard lock(m_waitMutex);
    m_nWaitFor = ticket;
}

bool CSerialPort::Handled(std::uint64_t ticket) {
    std::lock_guard lock(m_waitMutex);
    return m_nAcked >= ticket || m_bCancelWait;
}

void CSerialPort::WakeWorker() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void CSerialPort::WorkerLost() {
    m_bLost = true;
    Queue({true, 0, m_nGeneration.load(), {}});
}

void CSerialPort::WorkerWritten(std::uint64_t n) {
    m_nLineDone.fetch_add(n);
    // Never blocks: at most one wake-up waits in the UI thread's queue, and
    // it reads the counts when it runs.
    if (!m_bWrittenPosted.exchange(true))
        QMetaObject::invokeMethod(m_pRelay.get(), "Written", Qt::QueuedConnection);
}

void CSerialPort::DeliverWritten() {
    // Cleared first: a write after this point posts a wake-up of its own.
    m_bWrittenPosted = false;
    if (m_bOpen.load() && m_pOwner)
        m_pOwner->OnSerialWritten();
}

void CSerialPort::Deliver(std::uint64_t ticket, int generation, const QByteArray& bytes) {
    int code;
    {
        // The accumulator keeps what the owner has not read out, as before
        // a chunk of its own; a dropped chunk stays there for the next one.
        std::lock_guard lock(m_rxMutex);
        AppendReceived(m_rxBuf, bytes, CMD_BUF_SIZE);
        code = ClassifyReply(std::string_view(m_rxBuf.constData(),
                                              static_cast<std::size_t>(m_rxBuf.size())));
    }
    if (generation == m_nGeneration.load() && m_bRunning.load() && m_pOwner) {
        ++m_nNotified;
        m_pOwner->OnSerialRx(code);
    }
    Ack(ticket);
}

void CSerialPort::Ack(std::uint64_t ticket) {
    bool wake;
    {
        std::lock_guard lock(m_waitMutex);
        m_nAcked = std::max(m_nAcked, ticket);
        wake = m_nAcked >= m_nWaitFor;
    }
    // Only the chunk the worker waits for wakes it: a batch costs one switch.
    if (wake)
        WakeWorker();
}

void CSerialPort::DeliverLost(int generation) {
    if (generation != m_nGeneration.load() || !m_bRunning.load())
        return;
    // The worker stops here; Write is refused until the owner closes and
    // opens the port again.
    m_bRunning = false;
    ++m_nGeneration;
    {
        std::lock_guard lock(m_waitMutex);
        m_bCancelWait = true;
    }
    WakeWorker();
    if (m_pOwner)
        m_pOwner->OnSerialLost();
}

void CSerialPort::PostToIo(std::function<void()> task) {
    {
        std::lock_guard lock(m_taskMutex);
        m_tasks.push_back(std::move(task));
    }
    QMetaObject::invokeMethod(m_pIo, "Drain", Qt::QueuedConnection);
}

void CSerialPort::RunOnIo(const std::function<void()>& task) {
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool done = false;
    PostToIo([&] {
        task();
        std::lock_guard lock(doneMutex);
        done = true;
        doneCv.notify_all();
    });
    std::unique_lock lock(doneMutex);
    doneCv.wait(lock, [&] { return done; });
}

void CSerialPort::DrainIo() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(m_taskMutex);
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}

void CSerialPort::DrainRelay() {
    // A handler that runs an event loop of its own (a message box) holds
    // the next chunk back: the outer call goes on once it returns.
    if (m_bDraining)
        return;
    m_bDraining = true;
    // At most a batch per wake-up: the worker may queue the next one while
    // this runs, and the window must get back to its events (paints,
    // timers) between batches.
    for (int n = 0;; ++n) {
        Delivery item;
        {
            std::lock_guard lock(m_waitMutex);
            if (m_deliveries.empty()) {
                m_bDrainPosted = false;
                break;
            }
            if (n == kBatchChunks) {
                QMetaObject::invokeMethod(m_pRelay.get(), "Drain", Qt::QueuedConnection);
                break;
            }
            item = std::move(m_deliveries.front());
            m_deliveries.pop_front();
        }
        if (item.lost)
            DeliverLost(item.generation);
        else
            Deliver(item.ticket, item.generation, item.bytes);
    }
    m_bDraining = false;
}

#include "CSerialPort.moc"
