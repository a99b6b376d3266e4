#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Why a serial device could not be opened, told in words a user can act on.
// QSerialPort reports "permission denied" both for a device the user may not
// use (Linux: not in the dialout group) and for one that another program
// holds; the system can tell them apart, and often names the holder.

// Where the facts are read from. Tests point it at a tree of their own.
struct SystemView {
    QString procRoot = QStringLiteral("/proc");
    // UUCP-style lock files "LCK..<name>" (Qt Serial Port writes them too).
    QStringList lockDirs{QStringLiteral("/run/lock"), QStringLiteral("/var/lock"),
                         QStringLiteral("/var/spool/locks"), QStringLiteral("/var/spool/uucp"),
                         QStringLiteral("/tmp")};
};
// The view the program uses; returns the previous one.
SystemView SetSystemView(SystemView view);
const SystemView& CurrentSystemView();

struct PortHolder {
    qint64 pid = 0;
    QString name; // the process's command name; empty when unreadable
    bool operator==(const PortHolder&) const = default;
};

struct OpenFailure {
    enum class Kind { Unknown, Missing, NoAccess, Busy };
    Kind kind = Kind::Unknown;
    QString device;             // the path tried
    QString group;              // NoAccess: the group that owns the device
    QList<PortHolder> holders;  // Busy: who has it open, where the system tells
};

// The device path QSerialPort opens for a port name: a bare "ttyUSB0" means
// "/dev/ttyUSB0".
QString DevicePathOf(const QString& portName);

// Looks at the device after a failed open.
OpenFailure DiagnoseOpenFailure(const QString& portName, const SystemView& view = CurrentSystemView());

// The message shown for a failed open: "打开串口失败", then the cause and
// the fix when one is known.
QString OpenFailureMessage(const OpenFailure& failure);

// The processes that have path open: lock files first, then each process's
// open descriptors (only those the user may look at).
QList<PortHolder> FindPortHolders(const QString& path, const SystemView& view = CurrentSystemView());

// Whether a modem manager service is running: it may open a newly plugged
// modem port and send AT commands of its own.
bool ModemManagerRunning(const SystemView& view = CurrentSystemView());
// Pseudo-terminals (the simulator) are never probed by it.
bool MayBeProbedByModemManager(const QString& portName);
QString ModemManagerWarning();
