#pragma once

// Runs ser2net (the Debian package) on 127.0.0.1 in front of a device, for
// the tests and benchmarks of network serial ports: one accepter as telnet
// with RFC 2217 and one raw, each on a free port, from a ser2net.yaml in a
// temporary folder. Every wait is bounded.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <vector>

namespace testsupport {

class Ser2Net {
public:
    struct Device {
        QString path;
        quint16 rfc2217 = 0;
        quint16 raw = 0;
    };

    ~Ser2Net() { Stop(); }

    // The program, or empty when ser2net is not installed.
    static QString Program() {
        QString exe = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
        if (exe.isEmpty())
            exe = QStandardPaths::findExecutable(QStringLiteral("ser2net"),
                                                 {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        return exe;
    }
    static QString NotInstalled() {
        return QStringLiteral("ser2net is not installed (scripts/install-deps.sh installs it)");
    }

    // Serves each device; the ports stay the same over Stop() and Start().
    bool Start(const QStringList& devices, QString* why) {
        if (m_devices.empty())
            for (const QString& d : devices)
                m_devices.push_back({d, FreePort(), FreePort()});
        return Start(why);
    }
    bool Start(QString* why) {
        if (!m_dir.isValid()) {
            *why = QStringLiteral("no temporary folder");
            return false;
        }
        QByteArray yaml = "%YAML 1.1\n---\n";
        int n = 0;
        for (const Device& d : m_devices) {
            for (const bool telnet : {true, false}) {
                yaml += "connection: &c" + QByteArray::number(n++) + "\n";
                yaml += "  accepter: " + QByteArray(telnet ? "telnet(rfc2217),tcp," : "tcp,") + "127.0.0.1," +
                        QByteArray::number(telnet ? d.rfc2217 : d.raw) + "\n";
                yaml += "  connector: serialdev," + d.path.toLocal8Bit() + ",115200n81,local\n";
                yaml += "  options:\n    kickolduser: true\n";
            }
        }
        QFile file(m_dir.filePath(QStringLiteral("ser2net.yaml")));
        if (!file.open(QIODevice::WriteOnly) || file.write(yaml) != yaml.size()) {
            *why = QStringLiteral("cannot write ser2net.yaml");
            return false;
        }
        file.close();
        m_proc.setProcessChannelMode(QProcess::MergedChannels);
        m_proc.start(Program(), {QStringLiteral("-n"), QStringLiteral("-c"), file.fileName(), QStringLiteral("-P"),
                                 m_dir.filePath(QStringLiteral("ser2net.pid"))});
        if (!m_proc.waitForStarted(10000)) {
            *why = QStringLiteral("ser2net did not start: ") + m_proc.errorString();
            return false;
        }
        // Listening on every port (read from the kernel's table, so that no
        // test connection opens a device).
        QDeadlineTimer deadline(10000);
        while (!AllListening()) {
            if (deadline.hasExpired() || m_proc.state() != QProcess::Running) {
                *why = QStringLiteral("ser2net is not listening: ") + QString::fromLocal8Bit(m_proc.readAll());
                return false;
            }
            QThread::msleep(5);
        }
        return true;
    }

    // Stops ser2net: every link through it is cut.
    void Stop() {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        m_proc.terminate();
        if (!m_proc.waitForFinished(10000)) {
            m_proc.kill();
            m_proc.waitForFinished(10000);
        }
    }
    bool Running() const { return m_proc.state() == QProcess::Running; }

    // Waits until ser2net holds none of the devices open (a link just
    // closed is let go a little later; meanwhile another accepter of the
    // same device refuses a client). False after timeoutMs.
    bool WaitDevicesReleased(int timeoutMs) const {
        QDeadlineTimer deadline(timeoutMs);
        const QString fds = QStringLiteral("/proc/%1/fd").arg(m_proc.processId());
        for (;;) {
            bool held = false;
            for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
                for (const Device& d : m_devices)
                    held = held || fd.symLinkTarget() == d.path;
            if (!held)
                return true;
            if (deadline.hasExpired())
                return false;
            QThread::msleep(5);
        }
    }

    const std::vector<Device>& Devices() const { return m_devices; }
    QString Rfc2217Url(std::size_t i = 0) const {
        return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_devices.at(i).rfc2217);
    }
    QString RawUrl(std::size_t i = 0) const {
        return QStringLiteral("socket://127.0.0.1:%1").arg(m_devices.at(i).raw);
    }

    // A port on 127.0.0.1 that nothing listens on now.
    static quint16 FreePort() {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        return server.serverPort();
    }

private:
    bool AllListening() const {
        QFile tcp(QStringLiteral("/proc/net/tcp"));
        if (!tcp.open(QIODevice::ReadOnly))
            return false;
        const QByteArray table = tcp.readAll();
        for (const Device& d : m_devices)
            for (const quint16 port : {d.rfc2217, d.raw})
                if (!table.contains("0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0') +
                                    " 00000000:0000 0A"))
                    return false;
        return true;
    }

    QTemporaryDir m_dir;
    QProcess m_proc;
    std::vector<Device> m_devices;
};

} // namespace testsupport
