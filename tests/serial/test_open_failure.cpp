// Why a port could not be opened: a missing device, one the user may not
// use (the dialout group), one another program holds (named from its lock
// file or its open descriptors), and a modem manager that may probe ports.
// The system's facts come from a tree the test builds, except where noted.
#include "serial/OpenFailure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

class OpenFailureTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_view.procRoot = m_dir.filePath(QStringLiteral("proc"));
        m_view.lockDirs = {m_dir.filePath(QStringLiteral("lock"))};
        QDir().mkpath(m_view.procRoot);
        QDir().mkpath(m_view.lockDirs.first());
        m_device = m_dir.filePath(QStringLiteral("ttyUSB0"));
        Write(m_device, "");
    }
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A process of the fake tree, with a command name and open files.
    void AddProcess(qint64 pid, const QByteArray& comm, const QStringList& openFiles = {}) {
        const QString dir = m_view.procRoot + QLatin1Char('/') + QString::number(pid);
        QDir().mkpath(dir + QStringLiteral("/fd"));
        Write(dir + QStringLiteral("/comm"), comm + '\n');
        int fd = 3;
        for (const QString& target : openFiles)
            ASSERT_TRUE(QFile::link(target, dir + QStringLiteral("/fd/") + QString::number(fd++)));
    }

    QTemporaryDir m_dir;
    SystemView m_view;
    QString m_device;
};

TEST_F(OpenFailureTest, shouldNameTheHolderFromItsLockFileOrItsDescriptors) {
    AddProcess(100, "bash");
    AddProcess(4242, "minicom");
    AddProcess(777, "cutecom", {QStringLiteral("/dev/null"), m_device});
    // The UUCP form ("  4242\n") and QLockFile's ("4242\napp\nhost\n").
    Write(m_view.lockDirs.first() + QStringLiteral("/LCK..ttyUSB0"), "      4242\n");
    const OpenFailure f = DiagnoseOpenFailure(m_device, m_view);
    EXPECT_EQ(f.kind, OpenFailure::Kind::Busy);
    const QList<PortHolder> expected{{4242, QStringLiteral("minicom")}, {777, QStringLiteral("cutecom")}};
    EXPECT_EQ(f.holders, expected);
    const QString message = OpenFailureMessage(f);
    EXPECT_TRUE(message.startsWith(QStringLiteral("打开串口失败\n")));
    EXPECT_TRUE(message.contains(QStringLiteral("minicom (进程 4242)")));
    EXPECT_TRUE(message.contains(QStringLiteral("cutecom (进程 777)")));
}

TEST_F(OpenFailureTest, shouldNotNameAPseudoTerminalsOwnOtherEnd) {
    // The simulator holds the master of pts/7 (and its slave, so that the
    // device stays up); a terminal program holds the slave alone.
    QDir().mkpath(m_dir.filePath(QStringLiteral("pts")));
    const QString pty = m_dir.filePath(QStringLiteral("pts/7"));
    Write(pty, "");
    const QString ptmx = m_dir.filePath(QStringLiteral("ptmx"));
    Write(ptmx, "");
    AddProcess(300, "quillet-sim", {ptmx, pty});
    const QString info = m_view.procRoot + QStringLiteral("/300/fdinfo");
    QDir().mkpath(info);
    Write(info + QStringLiteral("/3"), "pos:\t0\nflags:\t02\nmnt_id:\t25\ntty-index:\t7\n");
    AddProcess(301, "picocom", {pty});
    // Another simulator, the master of another pty: it does not count as pts/7's other end.
    AddProcess(302, "quillet-sim", {ptmx, pty});
    QDir().mkpath(m_view.procRoot + QStringLiteral("/302/fdinfo"));
    Write(m_view.procRoot + QStringLiteral("/302/fdinfo/3"), "tty-index:\t8\n");
    const QList<PortHolder> expected{{301, QStringLiteral("picocom")}, {302, QStringLiteral("quillet-sim")}};
    QList<PortHolder> holders = FindPortHolders(pty, m_view);
    std::sort(holders.begin(), holders.end(), [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
    EXPECT_EQ(holders, expected);
}

TEST_F(OpenFailureTest, shouldIgnoreAStaleLockFile) {
    Write(m_view.lockDirs.first() + QStringLiteral("/LCK..ttyUSB0"), "999\nquillet\nhost\n");
    const OpenFailure f = DiagnoseOpenFailure(m_device, m_view);
    EXPECT_EQ(f.kind, OpenFailure::Kind::Unknown);
    EXPECT_EQ(OpenFailureMessage(f), QStringLiteral("打开串口失败"));
}

TEST_F(OpenFailureTest, shouldSayAMissingDeviceFailedPlainly) {
    const OpenFailure f = DiagnoseOpenFailure(m_dir.filePath(QStringLiteral("ttyUSB9")), m_view);
    EXPECT_EQ(f.kind, OpenFailure::Kind::Missing);
    EXPECT_EQ(OpenFailureMessage(f), QStringLiteral("打开串口失败"));
}

TEST(OpenFailureMessage, shouldNameTheGroupAndTheNewLogin) {
    struct Case {
        QString group;
        QString named;
    } cases[] = {{QStringLiteral("dialout"), QStringLiteral("dialout")},
                 {QStringLiteral("uucp"), QStringLiteral("uucp")},
                 {QString(), QStringLiteral("dialout")},
                 {QStringLiteral("root"), QStringLiteral("dialout")}};
    for (const Case& c : cases) {
        OpenFailure f;
        f.kind = OpenFailure::Kind::NoAccess;
        f.device = QStringLiteral("/dev/ttyUSB0");
        f.group = c.group;
        const QString message = OpenFailureMessage(f);
        EXPECT_TRUE(message.contains(QStringLiteral("sudo usermod -aG %1 $USER").arg(c.named)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("重新登录"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("/dev/ttyUSB0")));
    }
}

TEST_F(OpenFailureTest, shouldSeeADeviceTheUserMayNotUse) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may open anything";
    ASSERT_TRUE(QFile::setPermissions(m_device, QFileDevice::ReadOwner));
    EXPECT_EQ(DiagnoseOpenFailure(m_device, m_view).kind, OpenFailure::Kind::NoAccess);
}

TEST_F(OpenFailureTest, shouldFindARunningModemManager) {
    AddProcess(12, "systemd");
    EXPECT_FALSE(ModemManagerRunning(m_view));
    AddProcess(13, "ModemManager");
    EXPECT_TRUE(ModemManagerRunning(m_view));
}

TEST(OpenFailurePorts, shouldLeavePseudoTerminalsOutOfTheModemManagerWarning) {
    EXPECT_TRUE(MayBeProbedByModemManager(QStringLiteral("/dev/ttyUSB0")));
    EXPECT_TRUE(MayBeProbedByModemManager(QStringLiteral("ttyACM0")));
    EXPECT_FALSE(MayBeProbedByModemManager(QStringLiteral("/dev/pts/3")));
    EXPECT_FALSE(MayBeProbedByModemManager(QStringLiteral("pts/3")));
    EXPECT_FALSE(MayBeProbedByModemManager(QStringLiteral("rfc2217://bench-pi:7001")));
    EXPECT_FALSE(MayBeProbedByModemManager(QStringLiteral("socket://10.0.0.5:7002")));
    EXPECT_EQ(DevicePathOf(QStringLiteral("ttyUSB1")), QStringLiteral("/dev/ttyUSB1"));
}

// The real /proc: this process holding a pseudo-terminal is found by it.
TEST(OpenFailureSystem, shouldFindAProgramHoldingATerminalButNotItsMaker) {
    // This process makes the pseudo-terminal (holds its master and its
    // slave), as the simulator does; a child holds the slave alone (the
    // master is not inherited).
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString path = QString::fromLocal8Bit(::ptsname(master));
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    QProcess child;
    child.setStandardInputFile(path);
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted(10000));
    const qint64 childPid = child.processId();
    QList<PortHolder> holders;
    // Until the child's descriptor shows in /proc (it opens its input after the fork).
    for (int tries = 0; tries < 200; ++tries) {
        holders = FindPortHolders(path);
        if (!holders.isEmpty())
            break;
        QThread::msleep(10);
    }
    child.kill();
    child.waitForFinished(10000);
    ::close(slave);
    ::close(master);
    bool child_found = false;
    bool self_found = false;
    for (const PortHolder& h : holders) {
        child_found = child_found || h.pid == childPid;
        self_found = self_found || h.pid == ::getpid();
    }
    EXPECT_TRUE(child_found);
    EXPECT_FALSE(self_found);
}

} // namespace
