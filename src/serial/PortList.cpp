#include "serial/PortList.h"

#include <QFileSystemWatcher>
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

PortWatcher::PortWatcher(QObject* parent) : QObject(parent) {
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &PortWatcher::Poll);
    auto single = [this](int ms) {
        auto* t = new QTimer(this);
        t->setSingleShot(true);
        t->setInterval(ms);
        connect(t, &QTimer::timeout, this, &PortWatcher::Poll);
        return t;
    };
    m_settle = single(kSettleMs);
    m_late = single(kLateMs);
#if defined(Q_OS_UNIX)
    const QStringList dirs{QStringLiteral("/dev")};
#else
    const QStringList dirs;
#endif
    if (!SetWatchedDirectories(dirs))
        SetInterval(kFallbackIntervalMs);
}

void PortWatcher::SetInterval(int ms) {
    if (ms <= 0) {
        m_timer->stop();
        return;
    }
    m_timer->start(ms);
}

bool PortWatcher::SetWatchedDirectories(const QStringList& dirs) {
    delete m_watcher;
    m_watcher = nullptr;
    if (dirs.isEmpty())
        return false;
    m_watcher = new QFileSystemWatcher(this);
    const QStringList failed = m_watcher->addPaths(dirs);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &PortWatcher::OnDirectoryChanged);
    return failed.size() < dirs.size();
}

void PortWatcher::OnDirectoryChanged() {
    // A burst of changes (a plugged adapter makes several nodes) costs one
    // look, and one more once the system has finished with the device. The
    // first look is not put off by later changes: while the directory keeps
    // changing (other devices coming and going) the list still follows.
    if (!m_settle->isActive())
        m_settle->start();
    m_late->start();
}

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
