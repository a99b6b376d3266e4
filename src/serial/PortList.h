#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QFileSystemWatcher;
class QTimer;

// Names of the serial ports present, as the port can open them, in the order
// the system enumerates them (never re-sorted: as text, ttyS10 would come
// before ttyS2).
QStringList ListPresentPorts();

// The platform's usual port names, present or not, by number within each
// family: COM1..COM254 on Windows; on Linux /dev/ttyS0..31, /dev/ttyUSB0..15
// and /dev/ttyACM0..15.
QStringList ListUsualPortNames();

// Where ListPresentPorts takes the system's enumeration from; returns the
// previous source. Tests put a list of their own here.
using PortEnumerator = std::function<QStringList()>;
PortEnumerator SetPortEnumerator(PortEnumerator enumerate);

// Follows adapters being plugged in and pulled out: lists the ports present
// again when a device node comes or goes (the folders watched, /dev on
// Linux) and, where nothing can be watched, every interval. Listing the ports
// can take tens of milliseconds (udev, sysfs), so it is not done on a fixed
// beat where the system can say when something changed.
class PortWatcher : public QObject {
    Q_OBJECT
public:
    // Where no folder can be watched.
    static constexpr int kFallbackIntervalMs = 2000;
    // After a change: a first look, and a later one for the system's own
    // set-up of the device (names, permissions) to finish.
    static constexpr int kSettleMs = 250;
    static constexpr int kLateMs = 1500;

    explicit PortWatcher(QObject* parent = nullptr);

    // The listing the last look saw (Poll(), Relist()); empty before either.
    QStringList Listing() const { return m_listing; }
    // Periodic listing every ms (0: none).
    void SetInterval(int ms);
    // Watches these folders instead; false when none can be watched.
    bool SetWatchedDirectories(const QStringList& dirs);
    // Lists the ports now; emits PortsChanged when the listing differs.
    void Poll();
    // Lists the ports now without telling anyone (for a list rebuilt anyway).
    QStringList Relist();

Q_SIGNALS:
    void PortsChanged(const QStringList& present);

private:
    void OnDirectoryChanged();

    QTimer* m_timer = nullptr;
    QTimer* m_settle = nullptr;
    QTimer* m_late = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
    QStringList m_listing;
};
