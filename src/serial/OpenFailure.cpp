#include "serial/OpenFailure.h"

#include "serial/PortName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

SystemView& View() {
    static SystemView view;
    return view;
}


QString ReadSmallFile(const QString& path, qint64 max = 256) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(max));
}

QString CommandName(const SystemView& view, qint64 pid) {
    return ReadSmallFile(view.procRoot + QLatin1Char('/') + QString::number(pid) +
                         QStringLiteral("/comm"))
        .trimmed();
}

bool ProcessExists(const SystemView& view, qint64 pid) {
    return QFileInfo::exists(view.procRoot + QLatin1Char('/') + QString::number(pid));
}

// A lock file holds the owner's pid as text ("  1234\n", or QLockFile's
// "1234\napp\nhost\n") or, in old programs, as a binary int.
qint64 LockFilePid(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = f.read(64);
    const QByteArray first = head.left(head.indexOf('\n') < 0 ? head.size() : head.indexOf('\n'))
                                 .trimmed();
    bool ok = false;
    const qint64 pid = first.toLongLong(&ok);
    if (ok && pid > 0)
        return pid;
    if (head.size() == 4) {
        qint32 binary = 0;
        std::memcpy(&binary, head.constData(), 4);
        if (binary > 0)
            return binary;
    }
    return 0;
}

QList<qint64> ProcessIds(const SystemView& view) {
    QList<qint64> pids;
    const QStringList entries = QDir(view.procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (ok && pid > 0)
            pids << pid;
    }
    return pids;
}

// A pseudo-terminal's number (/dev/pts/<n>), -1 for any other device.
int PtyIndex(const QString& path) {
    const QFileInfo info(path);
    bool ok = false;
    const int n = info.fileName().toInt(&ok);
    return ok && QFileInfo(info.path()).fileName() == QLatin1String("pts") ? n : -1;
}

// Whether the process holds the master side of pseudo-terminal `index` (a
// /dev/ptmx descriptor whose fdinfo names it): the program that made the
// device, such as the simulator, is its other end, not a program in the way.
bool HoldsPtyMaster(const QString& fdDir, const QStringList& fds, int index) {
    const QString infoDir = QFileInfo(fdDir).path() + QStringLiteral("/fdinfo/");
    for (const QString& fd : fds) {
        if (QFileInfo(QFileInfo(fdDir + QLatin1Char('/') + fd).symLinkTarget()).fileName() != QLatin1String("ptmx"))
            continue;
        QFile info(infoDir + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n'))
            if (line.startsWith("tty-index:") && line.mid(10).trimmed().toInt() == index)
                return true;
    }
    return false;
}

void AddHolder(QList<PortHolder>& holders, const SystemView& view, qint64 pid) {
    for (const PortHolder& h : holders)
        if (h.pid == pid)
            return;
    holders << PortHolder{pid, CommandName(view, pid)};
}

} // namespace

SystemView SetSystemView(SystemView view) {
    SystemView previous = View();
    View() = std::move(view);
    return previous;
}

const SystemView& CurrentSystemView() { return View(); }

QString DevicePathOf(const QString& portName) {
    if (portName.startsWith(QLatin1Char('/')))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

QList<PortHolder> FindPortHolders(const QString& path, const SystemView& view) {
    QList<PortHolder> holders;
    // Qt names the lock after the path below /dev with "/" made "_".
    QString base = path;
    if (base.startsWith(QStringLiteral("/dev/")))
        base = base.mid(5);
    const QStringList lockNames{QStringLiteral("LCK..") + QFileInfo(path).fileName(),
                                QStringLiteral("LCK..") + QString(base).replace(QLatin1Char('/'), QLatin1Char('_'))};
    for (const QString& dir : view.lockDirs)
        for (const QString& name : lockNames) {
            const qint64 pid = LockFilePid(dir + QLatin1Char('/') + name);
            if (pid > 0 && ProcessExists(view, pid))
                AddHolder(holders, view, pid);
        }
    const QString target = QFileInfo(path).canonicalFilePath().isEmpty()
                               ? path
                               : QFileInfo(path).canonicalFilePath();
    const int ptyIndex = PtyIndex(target);
    for (const qint64 pid : ProcessIds(view)) {
        const QString fdDir = view.procRoot + QLatin1Char('/') + QString::number(pid) +
                              QStringLiteral("/fd");
        const QStringList fds = QDir(fdDir).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
        for (const QString& fd : fds) {
            const QString link = QFileInfo(fdDir + QLatin1Char('/') + fd).symLinkTarget();
            if (link == path || link == target) {
                if (ptyIndex < 0 || !HoldsPtyMaster(fdDir, fds, ptyIndex))
                    AddHolder(holders, view, pid);
                break;
            }
        }
    }
    return holders;
}

OpenFailure DiagnoseOpenFailure(const QString& portName, const SystemView& view) {
    OpenFailure f;
    f.device = DevicePathOf(portName);
    const QFileInfo info(f.device);
    if (!info.exists()) {
        f.kind = OpenFailure::Kind::Missing;
        return f;
    }
    if (!info.isReadable() || !info.isWritable()) {
        f.kind = OpenFailure::Kind::NoAccess;
        f.group = info.group();
        return f;
    }
    f.holders = FindPortHolders(f.device, view);
    if (!f.holders.isEmpty())
        f.kind = OpenFailure::Kind::Busy;
    return f;
}

QString OpenFailureMessage(const OpenFailure& failure) {
    const QString head = QCoreApplication::translate("OpenFailure", "打开串口失败");
    switch (failure.kind) {
    case OpenFailure::Kind::NoAccess: {
        // Serial devices belong to dialout on Debian and its kin; name the
        // group the device really has when it is another.
        const QString group = failure.group.isEmpty() || failure.group == QStringLiteral("root")
                                  ? QStringLiteral("dialout")
                                  : failure.group;
        return head + QLatin1Char('\n') +
               QCoreApplication::translate("OpenFailure", "没有权限使用 %1。请把当前用户加入 %2 组:\n"
                  "    sudo usermod -aG %2 $USER\n"
                  "然后注销并重新登录 (新的组在重新登录后才生效)。")
                   .arg(failure.device, group);
    }
    case OpenFailure::Kind::Busy: {
        QStringList who;
        for (const PortHolder& h : failure.holders)
            who << (h.name.isEmpty() ? QCoreApplication::translate("OpenFailure", "进程 %1").arg(h.pid)
                                     : QCoreApplication::translate("OpenFailure", "%1 (进程 %2)").arg(h.name).arg(h.pid));
        return head + QLatin1Char('\n') +
               QCoreApplication::translate("OpenFailure", "%1 正被其他程序占用: %2。请先关闭该程序或让它释放串口。")
                   .arg(failure.device, who.join(QStringLiteral(", ")));
    }
    case OpenFailure::Kind::Missing:
    case OpenFailure::Kind::Unknown:
        break;
    }
    return head;
}

bool ModemManagerRunning(const SystemView& view) {
    for (const qint64 pid : ProcessIds(view))
        if (CommandName(view, pid) == QStringLiteral("ModemManager"))
            return true;
    return false;
}

bool MayBeProbedByModemManager(const QString& portName) {
    // A port on another machine is out of this one's ModemManager's reach.
    if (LooksLikeNetworkPort(portName))
        return false;
    const QString path = DevicePathOf(portName);
    return !path.startsWith(QStringLiteral("/dev/pts/")) && !path.startsWith(QStringLiteral("/dev/tnt"));
}

QString ModemManagerWarning() {
    return QCoreApplication::translate("OpenFailure", "ModemManager 服务正在运行: 它可能会打开新接入的调制解调器串口并向模块发送 AT 命令, "
              "使回复错乱。如遇此问题, 请停止它 (sudo systemctl stop ModemManager), "
              "或用 udev 规则为该设备设置 ENV{ID_MM_DEVICE_IGNORE}=\"1\"。");
}
