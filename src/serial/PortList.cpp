#include "serial/PortList.h"

#include <QSerialPortInfo>
#include <QTimer>

namespace {

QStringList SystemPorts() {
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports) {
#ifdef Q_OS_WIN
        names << info.portName();
#else
        names << info.systemLocation();
#endif
    }
    return names;
}

PortEnumerator& Enumerator() {
    static PortEnumerator enumerate = SystemPorts;
    return enumerate;
}

} // namespace

PortEnumerator SetPortEnumerator(PortEnumerator enumerate) {
    PortEnumerator previous = std::move(Enumerator());
    Enumerator() = enumerate ? std::move(enumerate) : PortEnumerator(SystemPorts);
    return previous;
}

QStringList ListPresentPorts() { return Enumerator()(); }

QStringList ListUsualPortNames() {
    QStringList names;
#ifdef Q_OS_WIN
    for (int i = 1; i <= 254; ++i)
        names << QStringLiteral("COM%1").arg(i);
#else
    for (int i = 0; i < 32; ++i)
        names << QStringLiteral("/dev/ttyS%1").arg(i);
    for (int i = 0; i < 16; ++i)
        names << QStringLiteral("/dev/ttyUSB%1").arg(i);
    for (int i = 0; i < 16; ++i)
        names << QStringLiteral("/dev/ttyACM%1").arg(i);
#endif
    return names;
}

PortWatcher::PortWatcher(QObject* parent) : QObject(parent), m_listing(ListPresentPorts()) {
    m_timer = new QTimer(this);
    m_timer->setInterval(kDefaultIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &PortWatcher::Poll);
    m_timer->start();
}

void PortWatcher::SetInterval(int ms) { m_timer->setInterval(ms); }

void PortWatcher::Poll() {
    QStringList now = ListPresentPorts();
    if (now == m_listing)
        return;
    m_listing = std::move(now);
    Q_EMIT PortsChanged(m_listing);
}

QStringList PortWatcher::Relist() {
    m_listing = ListPresentPorts();
    return m_listing;
}
