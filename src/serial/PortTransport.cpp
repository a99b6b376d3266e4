#include "serial/PortTransport.h"

#include "serial/ReplyCodes.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("PortTransport", text); }

// While the owner handles a chunk the device object keeps reading; a flood
// must not pile up without bound in memory. A mebibyte is about ninety
// seconds of the fastest line; past it the driver (or TCP) holds the rest.
constexpr qint64 kReadBuffer = static_cast<qint64>(CMD_BUF_SIZE);

} // namespace

LocalTransport::LocalTransport(QString device, int baud, QObject* parent)
    : PortTransport(parent), m_device(std::move(device)), m_baud(baud) {}

bool LocalTransport::Open() {
    m_serial = new QSerialPort(this);
    m_serial->setPortName(m_device);
    m_serial->setReadBufferSize(kReadBuffer);
    if (!m_serial->open(QIODevice::ReadWrite)) {
        delete m_serial;
        m_serial = nullptr;
        return false;
    }
    // Once the device is open its set-up is best effort: a pseudo-terminal
    // refuses the modem-control lines and stays usable.
    m_serial->setBaudRate(m_baud);
    m_serial->setDataBits(QSerialPort::Data8);
    m_serial->setParity(QSerialPort::NoParity);
    m_serial->setStopBits(QSerialPort::OneStop);
    m_serial->setFlowControl(QSerialPort::NoFlowControl);
    m_serial->setRequestToSend(true);
    m_serial->clear(QSerialPort::AllDirections);
    m_serial->clearError();
    connect(m_serial, &QSerialPort::readyRead, this, [this] {
        if (onReadyRead)
            onReadyRead();
    });
    connect(m_serial, &QSerialPort::bytesWritten, this, [this](qint64 n) {
        if (onWritten)
            onWritten(n);
    });
    connect(m_serial, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError err) {
        if (err == QSerialPort::NoError || !m_serial || m_gone)
            return;
        if (err != QSerialPort::ResourceError && err != QSerialPort::ReadError) {
            // Framing, parity and unsupported control lines: cleared, ignored.
            m_serial->clearError();
            return;
        }
        // A readable device that gives no bytes, or fails outright, has gone
        // away (a pulled USB adapter, a hung-up line). Told once: what is
        // done with the device afterwards fails again.
        m_gone = true;
        if (onLost)
            onLost(QString());
    });
    return true;
}

qint64 LocalTransport::BytesAvailable() const { return m_serial ? m_serial->bytesAvailable() : 0; }

QByteArray LocalTransport::Read(qint64 max) { return m_serial ? m_serial->read(max) : QByteArray(); }

void LocalTransport::TakeIn() {
    if (m_serial)
        m_serial->waitForReadyRead(0);
}

int LocalTransport::Handle() const { return m_serial ? static_cast<int>(m_serial->handle()) : -1; }

bool LocalTransport::HoldInput(bool hold) {
    if (!hold) {
        if (m_held)
            m_held->setEnabled(true);
        m_held = nullptr;
        return false;
    }
    if (m_held)
        return true;
    if (!m_serial || m_gone)
        return false;
    // QSerialPort watches the device with a read notifier of its own (its
    // child); it has no call to pause it. Only one it left enabled is held
    // off, so that a notifier it stopped itself (a full buffer, an error)
    // stays as it was. Without one (never seen) nothing is held and the
    // input comes as before.
    for (QSocketNotifier* n : m_serial->findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)) {
        if (n->type() == QSocketNotifier::Read && n->isEnabled()) {
            n->setEnabled(false);
            m_held = n;
            return true;
        }
    }
    return false;
}

qint64 LocalTransport::Write(const QByteArray& data) { return m_serial ? m_serial->write(data) : -1; }

qint64 LocalTransport::DropOutput() {
    if (!m_serial)
        return 0;
    const qint64 pending = m_serial->bytesToWrite();
    if (!m_gone)
        m_serial->clear(QSerialPort::Output);
    return pending;
}

void LocalTransport::Purge() {
    if (!m_serial)
        return;
    m_serial->clear(QSerialPort::AllDirections);
    m_serial->readAll(); // bytes already taken from the driver go too
}

void LocalTransport::Close() {
    if (!m_serial)
        return;
    HoldInput(false);
    // What the line has not taken is dropped: a real UART would otherwise
    // hold the close until it has drained.
    if (!m_gone)
        m_serial->clear(QSerialPort::Output);
    m_serial->close();
}

TcpTransport::TcpTransport(PortName name, int baud, int connectTimeoutMs, QObject* parent)
    : PortTransport(parent), m_name(std::move(name)), m_baud(baud), m_timeoutMs(connectTimeoutMs) {}

TcpTransport::~TcpTransport() {
    if (m_socket)
        m_socket->abort();
}

bool TcpTransport::Open() {
    m_socket = new QTcpSocket(this);
    m_socket->setReadBufferSize(kReadBuffer);
    m_timeout = new QTimer(this);
    m_timeout->setSingleShot(true);
    m_pace = new QTimer(this);
    m_pace->setInterval(10);
    connect(m_pace, &QTimer::timeout, this, &TcpTransport::Pace);
    connect(m_timeout, &QTimer::timeout, this, [this] {
        if (m_ready)
            return;
        const QString where = m_name.host + QLatin1Char(':') + QString::number(m_name.port);
        Fail(m_socket && m_socket->state() == QAbstractSocket::ConnectedState
                 ? Tr("%1 没有在 %2 秒内确认串口设置 (RFC 2217)").arg(where).arg(m_timeoutMs / 1000.0)
                 : Tr("连接 %1 超时 (%2 秒)").arg(where).arg(m_timeoutMs / 1000.0));
    });
    connect(m_socket, &QTcpSocket::connected, this, &TcpTransport::OnConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpTransport::OnSocketData);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &TcpTransport::OnSocketWritten);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError err) {
        const QString where = m_name.host + QLatin1Char(':') + QString::number(m_name.port);
        switch (err) {
        case QAbstractSocket::ConnectionRefusedError:
            Fail(Tr("%1 拒绝了连接 (那里没有程序在这个端口上提供串口)").arg(where));
            break;
        case QAbstractSocket::HostNotFoundError:
            Fail(Tr("找不到主机 %1").arg(m_name.host));
            break;
        case QAbstractSocket::RemoteHostClosedError:
            Fail(Tr("%1 断开了连接").arg(where));
            break;
        default:
            Fail(Tr("与 %1 的连接出错: %2").arg(where, m_socket->errorString()));
            break;
        }
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        Fail(Tr("%1 断开了连接").arg(m_name.host + QLatin1Char(':') + QString::number(m_name.port)));
    });
    if (m_name.kind == PortName::Kind::Rfc2217)
        m_negotiation.emplace(true, static_cast<std::uint32_t>(m_baud));
    if (m_timeoutMs > 0)
        m_timeout->start(m_timeoutMs);
    m_socket->connectToHost(m_name.host, m_name.port);
    return true;
}

void TcpTransport::OnConnected() {
    // Replies of the module must not wait for a full segment.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!m_negotiation) {
        BecomeReady();
        return;
    }
    SendWire(m_negotiation->Start(), 0);
}

void TcpTransport::OnSocketData() {
    if (!m_socket || m_failed)
        return;
    // Bounded as a local device's read buffer: while the owner is slow the
    // rest stays with the socket (and TCP holds the sender back).
    const qint64 room = kReadBuffer - m_in.size();
    if (room <= 0)
        return;
    const QByteArray wire = m_socket->read(room);
    if (wire.isEmpty())
        return;
    const qsizetype before = m_in.size();
    if (!m_negotiation) {
        m_in += wire;
    } else {
        QByteArray data;
        std::vector<TelnetCodec::Command> commands;
        m_codec.Decode(wire, &data, &commands);
        if (!m_negotiation->BinaryIn()) {
            // A telnet end that is not in binary mode sends CR as CR NUL.
            QByteArray plain;
            plain.reserve(data.size());
            for (qsizetype i = 0; i < data.size(); ++i) {
                if (data[i] == '\0' && (i > 0 ? data[i - 1] == '\r' : m_lastCr))
                    continue;
                plain.append(data[i]);
            }
            if (!data.isEmpty())
                m_lastCr = data.back() == '\r';
            data = plain;
        }
        m_in += data;
        if (!commands.empty()) {
            const ComPortNegotiation::State was = m_negotiation->state();
            const QByteArray answer = m_negotiation->OnCommands(commands);
            if (!answer.isEmpty())
                SendWire(answer, 0);
            if (m_negotiation->state() == ComPortNegotiation::State::Refused) {
                Fail(m_negotiation->Problem());
                return;
            }
            if (was != ComPortNegotiation::State::Ready &&
                m_negotiation->state() == ComPortNegotiation::State::Ready)
                BecomeReady();
        }
    }
    if (m_in.size() > before && onReadyRead)
        onReadyRead();
}

void TcpTransport::BecomeReady() {
    m_ready = true;
    m_timeout->stop();
    if (onLinked)
        onLinked();
    if (!m_held.isEmpty()) {
        const QByteArray held = std::exchange(m_held, QByteArray());
        Write(held);
    }
}

qint64 TcpTransport::BytesAvailable() const {
    // The socket's bytes count too (their framing taken off when read).
    return m_in.size() + (m_socket ? m_socket->bytesAvailable() : 0);
}

QByteArray TcpTransport::Read(qint64 max) {
    if (m_in.size() < max && m_socket && m_socket->bytesAvailable() > 0)
        OnSocketData(); // what the socket held back while the buffer was full
    const qsizetype n = std::min<qsizetype>(max, m_in.size());
    QByteArray out = m_in.left(n);
    m_in.remove(0, n);
    return out;
}

void TcpTransport::TakeIn() {
    // Never waits: whatever the socket has is read now (its readyRead
    // comes through OnSocketData).
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->waitForReadyRead(0);
        if (m_socket && m_socket->bytesAvailable() > 0)
            OnSocketData();
    }
}

int TcpTransport::Handle() const {
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return -1;
    return static_cast<int>(m_socket->socketDescriptor());
}

qint64 TcpTransport::Write(const QByteArray& data) {
    if (!m_socket || m_failed)
        return -1;
    if (!m_ready) {
        m_held += data; // the settings come first
        return data.size();
    }
    if (!m_negotiation) {
        SendWire(data, data.size());
        return data.size();
    }
    QByteArray wire = TelnetCodec::Escape(data);
    if (!m_negotiation->BinaryOut()) {
        // Outside binary mode a CR that is not followed by LF goes as CR NUL.
        QByteArray stuffed;
        stuffed.reserve(wire.size() + 8);
        for (qsizetype i = 0; i < wire.size(); ++i) {
            stuffed.append(wire[i]);
            if (wire[i] == '\r' && (i + 1 >= wire.size() || wire[i + 1] != '\n'))
                stuffed.append('\0');
        }
        wire = stuffed;
    }
    SendWire(wire, data.size());
    return data.size();
}

void TcpTransport::SendWire(const QByteArray& wire, qint64 dataBytes) {
    if (wire.isEmpty())
        return;
    m_segments.push_back({wire.size(), dataBytes});
    m_socket->write(wire);
}

void TcpTransport::OnSocketWritten(qint64 wire) {
    qint64 data = 0;
    while (wire > 0 && !m_segments.empty()) {
        Segment& front = m_segments.front();
        const qint64 take = std::min(wire, front.wire);
        // The data part of a request in proportion to its wire bytes; the
        // last byte of a segment gives the rest of it.
        const qint64 part = take == front.wire ? front.data : front.data * take / front.wire;
        data += part;
        front.data -= part;
        front.wire -= take;
        wire -= take;
        if (front.wire == 0)
            m_segments.pop_front();
    }
    if (data <= 0)
        return;
    if (m_baud <= 0) {
        if (onWritten)
            onWritten(data);
        return;
    }
    if (m_unpaced == 0) {
        // The far line was idle: its clock starts now.
        m_paceClock.start();
        m_pacedNs = 0;
    }
    m_unpaced += data;
    if (!m_pace->isActive())
        m_pace->start();
    Pace();
}

void TcpTransport::Pace() {
    // Ten bits a byte at 8N1.
    const qint64 nsPerByte = 10'000'000'000LL / m_baud;
    const qint64 allowed = (m_paceClock.nsecsElapsed() - m_pacedNs) / nsPerByte;
    const qint64 n = std::min(allowed, m_unpaced);
    if (n > 0) {
        m_pacedNs += n * nsPerByte;
        m_unpaced -= n;
        if (onWritten)
            onWritten(n);
    }
    if (m_unpaced == 0)
        m_pace->stop();
}

qint64 TcpTransport::DropOutput() {
    qint64 pending = m_held.size() + m_unpaced;
    m_held.clear();
    m_unpaced = 0;
    if (m_pace)
        m_pace->stop();
    // What the socket already holds still goes out; it no longer counts.
    for (Segment& s : m_segments) {
        pending += s.data;
        s.data = 0;
    }
    return pending;
}

void TcpTransport::Purge() {
    // Through the codec first: a command split by the purge must not
    // turn the rest of it into data.
    if (m_socket && !m_failed) {
        const auto tell = std::exchange(onReadyRead, nullptr);
        OnSocketData();
        onReadyRead = tell;
    }
    m_in.clear();
}

void TcpTransport::Close() {
    m_failed = true;
    if (m_timeout)
        m_timeout->stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void TcpTransport::Fail(const QString& why) {
    if (m_failed)
        return;
    m_failed = true;
    m_timeout->stop();
    m_pace->stop();
    // Told once: the socket reports an error and then its disconnection.
    if (onLost)
        onLost(why);
}
