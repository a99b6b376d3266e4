#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QSerialPort>
#include <QString>
#include <QStringList>

// Helpers for tests that run the quillet-sim program and talk to it over its
// pseudo-terminal as any terminal program would.
namespace testsupport {

constexpr int kSimGenerous = 20000; // ms; a deadline for failures, never a speed limit

// Reads from the port until needle has arrived (or the deadline passed).
inline QByteArray ReadUntil(QSerialPort& port, const QByteArray& needle) {
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    while (!got.contains(needle) && timer.elapsed() < kSimGenerous) {
        if (port.bytesToWrite() > 0)
            port.waitForBytesWritten(10);
        if (port.bytesAvailable() > 0 || port.waitForReadyRead(50))
            got += port.readAll();
    }
    return got;
}

// The first line the program prints: its device path (empty on time-out).
inline QString ReadDevicePath(QProcess& proc) {
    QByteArray firstLine;
    QElapsedTimer timer;
    timer.start();
    while (!firstLine.endsWith('\n') && timer.elapsed() < kSimGenerous) {
        if (!proc.canReadLine())
            proc.waitForReadyRead(100);
        if (proc.canReadLine())
            firstLine = proc.readLine();
    }
    return QString::fromUtf8(firstLine.trimmed());
}

// Starts quillet-sim with args and opens its port; false (with the reason in
// *why) when either fails.
inline bool StartSimAndOpen(QProcess& proc, const QStringList& args, QSerialPort& port,
                            const char* exe, QString* why) {
    proc.start(QString::fromLocal8Bit(exe), args);
    if (!proc.waitForStarted(kSimGenerous)) {
        *why = QStringLiteral("quillet-sim did not start");
        return false;
    }
    const QString path = ReadDevicePath(proc);
    if (!path.startsWith(QStringLiteral("/dev/"))) {
        *why = QStringLiteral("no device path: ") + path;
        return false;
    }
    port.setPortName(path);
    if (!port.open(QIODevice::ReadWrite)) {
        *why = QStringLiteral("cannot open ") + path;
        return false;
    }
    return true;
}

} // namespace testsupport
