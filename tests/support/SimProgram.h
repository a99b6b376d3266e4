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

// Reads the program's standard output into said until needle is in it (or
// the deadline passed).
inline bool WaitSays(QProcess& proc, QByteArray& said, const QByteArray& needle) {
    QElapsedTimer timer;
    timer.start();
    while (!said.contains(needle) && timer.elapsed() < kSimGenerous) {
        proc.waitForReadyRead(100);
        said += proc.readAllStandardOutput();
    }
    return said.contains(needle);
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

// A quillet-sim process driven through its standard input, as the client's
// end-to-end tests use it: its device path, and what it printed after it.
struct SimProcess {
    QProcess proc;
    QString path;
    QByteArray said; // what it printed after its path

    // Starts it with args; true once it printed a device path.
    bool Start(const char* exe, const QStringList& args) {
        proc.setProcessChannelMode(QProcess::SeparateChannels);
        proc.start(QString::fromLocal8Bit(exe), args);
        if (!proc.waitForStarted(kSimGenerous))
            return false;
        path = ReadDevicePath(proc);
        return path.startsWith(QStringLiteral("/dev/"));
    }
    // Waits until it has printed needle (what it received, an answer to a
    // command) since it started or said was last cleared.
    bool WaitSays(const QByteArray& needle) { return testsupport::WaitSays(proc, said, needle); }
    // Waits for a whole line that starts with key and returns the rest of it
    // (empty when it does not come).
    QByteArray LineAfter(const QByteArray& key) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            const qsizetype at = said.indexOf(key);
            const qsizetype end = at < 0 ? -1 : said.indexOf('\n', at);
            if (end >= 0)
                return said.mid(at + key.size(), end - at - key.size()).trimmed();
            if (t.elapsed() >= kSimGenerous)
                return {};
            proc.waitForReadyRead(100);
            said += proc.readAllStandardOutput();
        }
    }
    void Command(const QByteArray& line) {
        proc.write(line + '\n');
        proc.waitForBytesWritten(kSimGenerous);
    }
    ~SimProcess() {
        if (proc.state() != QProcess::NotRunning) {
            proc.closeWriteChannel(); // end of input stops it
            if (!proc.waitForFinished(kSimGenerous))
                proc.kill();
        }
    }
};

} // namespace testsupport
