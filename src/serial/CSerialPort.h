#pragma once

#include "serial/ReplyCodes.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QThread;
class SerialIo;

// Receives what the port's worker reports. Both calls arrive on the thread
// that constructed the CSerialPort (the UI thread), never after Close() has
// returned.
class ISerialOwner {
public:
    virtual ~ISerialOwner() = default;
    // One classified chunk; chunks come one at a time, in order, and the
    // next never comes while this runs (a message box opened here holds it
    // back). Call ReadOut() from here to take the text.
    virtual void OnSerialRx(int code) = 0;
    // The device went away while open (a USB adapter pulled). Reported once;
    // the port has stopped its worker and the owner should Close() it.
    virtual void OnSerialLost() {}
    // The device has written more of what Write() was handed: ask
    // BytesUnwritten() how much is left. One call may stand for several
    // writes; the worker never waits for it.
    virtual void OnSerialWritten() {}
};

// The serial link to the module: one worker thread owns the device while it
// is open, writes what the UI thread hands it and reports each received chunk
// to the owner. The worker hands over the chunks of a burst together, with
// one wake-up of the UI thread, and waits until the owner has handled all
// of them before it reads on.
class CSerialPort {
public:
    CSerialPort();
    virtual ~CSerialPort();

    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens the device exclusively at 8N1, no flow control, RTS on. On a port
    // already open only purges both directions (name and baud are ignored).
    // A network name (rfc2217://host:port, socket://host:port) opens at once
    // and connects in the worker: a link that cannot be made, or is refused
    // its settings, is reported as a lost device (OnSerialLost), with
    // LostReason() saying why; what is written meanwhile waits for the link.
    bool Open(ISerialOwner* owner, const QString& name, int baud);
    // Why the device went away or could not be opened, in words for the
    // user; empty for a local device (its cause is told elsewhere). Kept
    // until the next Open().
    QString LostReason() const;
    // How long a network link may take to connect and settle its settings.
    void SetConnectTimeoutMs(int ms) { m_nConnectTimeoutMs = ms; }
    bool StartWorker();
    // Queues a request of at most CMD_BUF_SIZE bytes; it is written whole,
    // however long the line takes. Refused when not running.
    bool Write(const void* bytes, std::uint32_t count);
    // Copies the accumulated text (at most capacity - 1 bytes plus a NUL) and
    // empties the accumulator. len: in capacity, out bytes copied.
    bool ReadOut(char* dest, std::uint32_t& len);
    bool StopWorker();
    // Stops the worker, drops what the line has not taken yet and closes the
    // device. Bytes already read from it that no notification carried are
    // kept for TakeUndelivered().
    bool Close();
    // The bytes read before the last Close() that never reached the owner
    // (NUL-terminated text rules as for a chunk); empties them.
    QByteArray TakeUndelivered();

    // Bytes handed to Write() since the port opened that the device has not
    // written to the line yet; bytes dropped (a purge, a lost device) count
    // as gone, and a closed port has none.
    std::uint64_t BytesUnwritten() const;

    bool IsOpen() const { return m_bOpen.load(); }
    // The device is there: a local one once open, a network link once it
    // is connected with its settings confirmed. Kept until the next Open().
    bool IsLinked() const { return m_bLinked.load(); }
    bool IsRunning() const { return m_bRunning.load(); }

    // Most chunks the worker hands over before it waits for the owner.
    static constexpr int kBatchChunks = 64;

    // Test seams: chunks delivered to the owner so far; chunks the worker
    // has handed over (delivered, waiting or dropped).
    std::uint64_t NotificationCount() const { return m_nNotified.load(); }
    std::uint64_t PostedCount() const { return m_nPosted.load(); }
    // Settle pauses started, and the shortest one that ended in a read.
    std::uint64_t SettleCount() const { return m_nSettles.load(); }
    std::uint64_t ShortestSettleMs() const { return m_nShortestSettleMs.load(); }
    // Times the worker was woken to take input in outside its reads (the
    // device's notifications and the takes during a pause).
    std::uint64_t InputWakeCount() const { return m_nInputWakes.load(); }
    // Pauses during which the device's input was held in the driver.
    std::uint64_t HeldPauseCount() const { return m_nHeldPauses.load(); }

private:
    friend class SerialIo;
    friend class SerialRelay;

    // Hand-offs between the threads go through queues guarded by std
    // primitives; Qt's event loop only wakes the other side.
    void PostToIo(std::function<void()> task);
    void RunOnIo(const std::function<void()>& task); // waits until it has run
    void DrainIo();                                   // I/O thread
    void DrainRelay();                                // UI thread

    // Worker side: called on the I/O thread. A chunk is queued for the
    // owner at once and gets a ticket; the worker then waits until the
    // ticket is handled (or the worker is stopped), woken through m_wakeFd.
    std::uint64_t WorkerChunk(const QByteArray& chunk);
    struct Delivery;
    void Queue(Delivery delivery);
    void SetWaitFor(std::uint64_t ticket);
    bool Handled(std::uint64_t ticket);
    void WakeWorker();
    void WorkerLost();
    // The device wrote (or dropped) n bytes of the requests.
    void WorkerWritten(std::uint64_t n);
    void DeliverWritten(); // UI thread
    void Deliver(std::uint64_t ticket, int generation, const QByteArray& bytes);
    void Ack(std::uint64_t ticket);
    void DeliverLost(int generation);
    void NoteSettle(qint64 ns);
    void SetLostReason(const QString& why); // I/O thread

    struct Delivery {
        bool lost;
        std::uint64_t ticket;
        int generation;
        QByteArray bytes;
    };

    ISerialOwner* m_pOwner = nullptr;
    std::atomic<bool> m_bOpen{false};
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bLost{false};
    std::atomic<bool> m_bLinked{false};  // the device went away; Close() before reuse
    std::atomic<int> m_nConnectTimeoutMs{10000};
    mutable std::mutex m_reasonMutex;
    QString m_lostReason;
    std::atomic<int> m_nGeneration{0}; // bumped by StopWorker: stale deliveries are dropped
    std::atomic<std::uint64_t> m_nNotified{0};
    std::atomic<std::uint64_t> m_nPosted{0};
    std::atomic<std::uint64_t> m_nSettles{0};
    std::atomic<std::uint64_t> m_nShortestSettleMs{UINT64_MAX};
    std::atomic<std::uint64_t> m_nInputWakes{0};
    std::atomic<std::uint64_t> m_nHeldPauses{0};
    // Write progress: bytes requested (UI thread) and bytes the device has
    // written or dropped (I/O thread), both since the open; a wake-up of
    // the UI thread is posted only when none is pending.
    std::atomic<std::uint64_t> m_nQueued{0};
    std::atomic<std::uint64_t> m_nLineDone{0};
    std::atomic<bool> m_bWrittenPosted{false};

    std::unique_ptr<QObject> m_pRelay; // lives on the UI thread, receives the worker's events

    std::mutex m_taskMutex;
    std::deque<std::function<void()>> m_tasks; // for the I/O thread
    QThread* m_pThread = nullptr;      // the I/O thread that owns the device
    SerialIo* m_pIo = nullptr;         // lives on m_pThread

    // Receive accumulator: newest bytes kept, NUL-terminated text.
    std::mutex m_rxMutex;
    QByteArray m_rxBuf;
    QByteArray m_undelivered; // UI thread only

    // Handshake of the hand-over, under m_waitMutex.
    std::mutex m_waitMutex;
    int m_wakeFd = -1; // an eventfd: the worker polls it beside the device
    std::uint64_t m_nTicket = 0;  // last ticket posted (worker)
    std::uint64_t m_nAcked = 0;   // last ticket handled (UI)
    std::uint64_t m_nWaitFor = UINT64_MAX; // the ticket the worker waits for
    bool m_bCancelWait = false;   // StopWorker releases a waiting worker
    bool m_bDrainPosted = false;  // a wake-up of the UI thread is on its way
    std::deque<Delivery> m_deliveries; // for the UI thread
    bool m_bDraining = false;     // UI thread: a chunk's handler is running
};
