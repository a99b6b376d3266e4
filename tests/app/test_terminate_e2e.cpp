// The window asked to end by a signal (a session manager's SIGTERM, kill)
// ends as a closed window does: its port closes and the lock file the port
// took goes with it, so the next program can open the port.
#include "support/SimProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

constexpr int kGenerous = testsupport::kSimGenerous;

// Where Qt's serial port puts the lock of a device: LCK..<name with / as _>
// in the first lock folder there is.
QString LockFileOf(const QString& device) {
    QString name = device;
    name.remove(0, 5); // "/dev/"
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char* folder : {"/run/lock", "/var/lock", "/tmp"}) {
        const QString path = QDir(QString::fromLatin1(folder)).filePath(QStringLiteral("LCK..") + name);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

} // namespace

class TestTerminateE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shouldRemoveThePortsLockWhenTerminated_data();
    void shouldRemoveThePortsLockWhenTerminated();
};

void TestTerminateE2e::shouldRemoveThePortsLockWhenTerminated_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestTerminateE2e::shouldRemoveThePortsLockWhenTerminated() {
    QFETCH(int, signal);
    QProcess sim;
    sim.start(QStringLiteral(QUILLET_SIM_EXE), {QStringLiteral("--quiet"), QStringLiteral("--reply-delay"),
                                                QStringLiteral("5")});
    QVERIFY(sim.waitForStarted(kGenerous));
    const QString device = testsupport::ReadDevicePath(sim);
    QVERIFY(device.startsWith(QStringLiteral("/dev/")));
    // The identification never ends, so the window stays open on the port.
    sim.write("silent AT+CIMI\n");
    QVERIFY(sim.waitForBytesWritten(kGenerous));

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUILLET_SETTINGS"), QDir::temp().filePath(QStringLiteral("quillet-terminate.conf")));
    env.insert(QStringLiteral("QUILLET_SCREENSHOT"), QDir::temp().filePath(QStringLiteral("quillet-terminate.png")));
    env.insert(QStringLiteral("QUILLET_SCREENSHOT_WAIT_MS"), QString::number(kGenerous * 3));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(QUILLET_EXE), {device});
    QVERIFY(app.waitForStarted(kGenerous));
    QTRY_VERIFY_WITH_TIMEOUT(!LockFileOf(device).isEmpty() || app.state() == QProcess::NotRunning, kGenerous);
    const QString lock = LockFileOf(device);
    if (lock.isEmpty()) {
        app.kill();
        app.waitForFinished(kGenerous);
        QSKIP("no lock file for the port (no writable lock folder)");
    }
    QCOMPARE(::kill(static_cast<pid_t>(app.processId()), signal), 0);
    QVERIFY(app.waitForFinished(kGenerous));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QVERIFY2(!QFileInfo::exists(lock), qPrintable(lock));

    sim.closeWriteChannel(); // end of input stops it
    if (!sim.waitForFinished(kGenerous))
        sim.kill();
}

QTEST_GUILESS_MAIN(TestTerminateE2e)
#include "test_terminate_e2e.moc"
