#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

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
// every interval and says when the listing has changed. Polling the listing
// works on every platform and costs about a millisecond a second.
class PortWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultIntervalMs = 1000;

    explicit PortWatcher(QObject* parent = nullptr);

    // The listing the last poll saw (taken at construction and by Poll()).
    QStringList Listing() const { return m_listing; }
    void SetInterval(int ms);
    // Lists the ports now; emits PortsChanged when the listing differs.
    void Poll();
    // Lists the ports now without telling anyone (for a list rebuilt anyway).
    QStringList Relist();

Q_SIGNALS:
    void PortsChanged(const QStringList& present);

private:
    QTimer* m_timer = nullptr;
    QStringList m_listing;
};
