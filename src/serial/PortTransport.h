#pragma once

#include "serial/PortName.h"
#include "serial/TelnetCodec.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

class QSerialPort;
class QTcpSocket;
class QTimer;

// The device under the serial worker: created, used and deleted on the
// worker's thread only. Bytes in and out are the module's bytes; whatever
// framing the link has stays inside.
class PortTransport : public QObject {
public:
    using QObject::QObject;
    ~PortTransport() override = default;

    std::function<void()> onReadyRead;            // bytes have come
    std::function<void(qint64)> onWritten;        // the line took this many bytes
    std::function<void(const QString&)> onLost;   // gone; why (empty: the device itself)
    std::function<void()> onLinked;               // a link is up (its settings confirmed)

    // False: the device cannot be opened (a link is opened in the
    // background: its failure comes later, through onLost).
    virtual bool Open() = 0;
    virtual qint64 BytesAvailable() const = 0;
    virtual QByteArray Read(qint64 max) = 0;
    // Takes in at once what the device has (never waits); may report onLost.
    virtual void TakeIn() = 0;
    // A descriptor to poll for input, or -1.
    virtual int Handle() const = 0;
    // While held, what comes in waits in the driver and is taken in only by
    // TakeIn(): a stream then wakes the worker when it asks, not with every
    // piece the line brings. Releasing does not take anything in. Returns
    // whether the input is held now (a device that cannot hold says no).
    virtual bool HoldInput(bool hold) { (void)hold; return false; }
    // Returns how much of data was taken (all of it but on a failure).
    virtual qint64 Write(const QByteArray& data) = 0;
    // Drops what the line has not taken yet; returns how many bytes that was.
    virtual qint64 DropOutput() = 0;
    // Drops what has come in and not been read.
    virtual void Purge() = 0;
    virtual void Close() = 0;
};

// A local serial device at 8N1, no flow control, RTS on.
class LocalTransport : public PortTransport {
public:
    LocalTransport(QString device, int baud, QObject* parent);
    bool Open() override;
    qint64 BytesAvailable() const override;
    QByteArray Read(qint64 max) override;
    void TakeIn() override;
    int Handle() const override;
    bool HoldInput(bool hold) override;
    qint64 Write(const QByteArray& data) override;
    qint64 DropOutput() override;
    void Purge() override;
    void Close() override;

private:
    QString m_device;
    int m_baud;
    QSerialPort* m_serial = nullptr;
    bool m_gone = false; // reported lost
    QPointer<QSocketNotifier> m_held; // the device's read notifier, while held off
};

// A serial port shared over TCP (ser2net): raw (socket://) or telnet with
// the COM-PORT-OPTION (rfc2217://). Connecting runs in the background with
// a time-out; data written before the link is ready waits for it. What the
// socket takes is reported as written at the serial line's rate (the far
// UART sends it no faster), so that a progress follows the line, not the
// network's buffers.
class TcpTransport : public PortTransport {
public:
    TcpTransport(PortName name, int baud, int connectTimeoutMs, QObject* parent);
    ~TcpTransport() override;
    bool Open() override;
    qint64 BytesAvailable() const override;
    QByteArray Read(qint64 max) override;
    void TakeIn() override;
    int Handle() const override;
    qint64 Write(const QByteArray& data) override;
    qint64 DropOutput() override;
    void Purge() override;
    void Close() override;

private:
    void OnConnected();
    void OnSocketData();
    void OnSocketWritten(qint64 wire);
    void Fail(const QString& why);
    void BecomeReady();
    void SendWire(const QByteArray& wire, qint64 dataBytes);
    void Pace();

    PortName m_name;
    int m_baud;
    int m_timeoutMs;
    QTcpSocket* m_socket = nullptr;
    QTimer* m_timeout = nullptr;
    QTimer* m_pace = nullptr;
    TelnetCodec m_codec;
    std::optional<ComPortNegotiation> m_negotiation; // rfc2217 only
    bool m_ready = false;
    bool m_failed = false;
    bool m_lastCr = false; // outside binary mode: the last data byte was CR
    QByteArray m_in;     // data received, framing taken off
    QByteArray m_held;   // data written before the link was ready
    // What the socket still has to send: wire bytes per request and the
    // data bytes they stand for (0 for the link's own commands or dropped).
    struct Segment {
        qint64 wire;
        qint64 data;
    };
    std::deque<Segment> m_segments;
    qint64 m_unpaced = 0;  // sent by the socket, not yet reported (pacing)
    QElapsedTimer m_paceClock;
    qint64 m_pacedNs = 0;  // line time already used since m_paceClock started
};
