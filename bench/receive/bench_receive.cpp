// Receiving through the real main window: a pseudo-terminal pair, a writer
// thread on its master side, the window's port on the other. Measures what a
// user sees: how long until every byte is in the table, the CPU and memory
// the window spends per MiB, the longest time the UI thread does not come
// back to its event loop (a 1 ms probe timer), the delay after the last byte
// of a line-rate stream, and the cost of an idle open port.
//
//   bench_receive [--flood-mib 8] [--paced-mib 0.25] [--rate 11520] [--idle-s 5]
//
// Run it with a display (or QT_QPA_PLATFORM=offscreen); the window is shown.
#include "app/CMainDlg.h"
#include "app/TrafficLog.h"
#include "app/TrafficLogView.h"
#include "platform/MessageBox.h"
#include "serial/ReplyCodes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <pty.h>
#include <sys/syscall.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// CPU seconds of every thread of this process except the given one (the
// writer, which stands for the module and is not the window's cost).
double ProcessCpuExcept(pid_t skipTid) {
    const long tick = sysconf(_SC_CLK_TCK);
    double total = 0;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& t : tasks) {
        if (t.toInt() == skipTid)
            continue;
        QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(t));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = f.readAll();
        const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            total += double(fields[11].toLongLong() + fields[12].toLongLong()) / double(tick);
    }
    return total;
}

double RssMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

QByteArray Lines(std::size_t n) {
    static const QByteArray rec("+CMGL: 1,\"REC UNREAD\",\"+8613912345678\",,\"24/05/20,12:34:56+32\"\r\n");
    QByteArray out;
    out.reserve(static_cast<qsizetype>(n + rec.size()));
    while (static_cast<std::size_t>(out.size()) < n)
        out += rec;
    out.truncate(static_cast<qsizetype>(n));
    return out;
}

qint64 ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The longest gap between two turns of the UI thread's event loop, in wall
// time and in the UI thread's own CPU time (on a busy machine the wall gap
// also holds the time the thread waited for a core).
class GapProbe {
public:
    GapProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 cpu = ThreadCpuNs();
            if (m_last >= 0) {
                m_longest = std::max(m_longest, now - m_last);
                m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
            }
            m_last = now;
            m_lastCpu = cpu;
        });
    }
    void Start() {
        m_longest = m_longestCpu = 0;
        m_last = -1;
        m_clock.start();
        m_timer.start();
    }
    void Stop() { m_timer.stop(); }
    double LongestMs() const { return double(m_longest) / 1e6; }
    double LongestCpuMs() const { return double(m_longestCpu) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_lastCpu = 0;
    qint64 m_longest = 0;
    qint64 m_longestCpu = 0;
};

// Counts the bytes that have reached the table's model.
class TableCounter {
public:
    explicit TableCounter(const TrafficLogModel* m) : m_model(m) {}
    qint64 Bytes() {
        for (; m_row < m_model->rowCount(); ++m_row)
            if (!m_model->IsWrite(m_row))
                m_bytes += m_model->Length(m_row);
        return m_bytes;
    }

private:
    const TrafficLogModel* m_model;
    int m_row = 0;
    qint64 m_bytes = 0;
};

// Runs the event loop until pred holds (checked every 5 ms) or timeoutMs.
bool RunUntil(const std::function<bool()>& pred, int timeoutMs) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (pred())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start(5);
    loop.exec();
    return pred();
}

void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Writer {
    std::thread thread;
    std::atomic<pid_t> tid{0};
    std::atomic<bool> done{false};
    Clock::time_point lastByte;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    double floodMib = 8, pacedMib = 0.25, idleS = 5;
    int rate = 11520;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray k(argv[i]);
        const double v = std::atof(argv[i + 1]);
        if (k == "--flood-mib") floodMib = v;
        else if (k == "--paced-mib") pacedMib = v;
        else if (k == "--rate") rate = int(v);
        else if (k == "--idle-s") idleS = v;
    }
    platform::SetMessageSink([](QWidget*, const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    });

    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    for (int fd : {master, slave}) {
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        cfsetspeed(&t, B115200);
        tcsetattr(fd, TCSANOW, &t);
    }
    const QString path = QString::fromLocal8Bit(ttyname(slave));

    const double rssStart = RssMb();
    CMainDlg dlg;
    dlg.show();
    RunFor(300);
    if (!dlg.OpenPort(path, 115200)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    auto* model = qobject_cast<TrafficLogModel*>(
        dlg.findChild<QTableView*>(QStringLiteral("listLog"))->model());
    TableCounter table(model);
    GapProbe probe;

    // Idle with the port open.
    RunFor(500);
    {
        const double cpu0 = ProcessCpuExcept(0);
        const auto t0 = Clock::now();
        RunFor(int(idleS * 1000));
        const double cpu = ProcessCpuExcept(0) - cpu0;
        std::printf("idle, port open: %.2f %% CPU over %.1f s, RSS %.1f MB (%.1f MB before the window)\n",
                    100.0 * cpu / Seconds(Clock::now() - t0), Seconds(Clock::now() - t0), RssMb(),
                    rssStart);
    }

    // Flood: written as fast as the terminal takes it.
    if (floodMib > 0) {
        const QByteArray payload = Lines(std::size_t(floodMib * 1024 * 1024));
        // Worked out before the clock starts: a copy of a big payload would
        // count as the window's stall.
        QByteArrayView lastLine(payload);
        if (lastLine.endsWith("\r\n"))
            lastLine.chop(2);
        const QString expected = QString::fromLatin1(lastLine.sliced(lastLine.lastIndexOf('\n') + 1));
        Writer w;
        const double rss0 = RssMb();
        const double cpu0 = ProcessCpuExcept(0);
        const auto t0 = Clock::now();
        probe.Start();
        w.thread = std::thread([&] {
            w.tid = static_cast<pid_t>(syscall(SYS_gettid));
            qsizetype off = 0;
            while (off < payload.size()) {
                const ssize_t n = ::write(master, payload.constData() + off,
                                          std::min<qsizetype>(65536, payload.size() - off));
                if (n > 0)
                    off += n;
            }
            w.lastByte = Clock::now();
            w.done = true;
        });
        const bool all = RunUntil([&] { return table.Bytes() >= payload.size(); }, 600000);
        const auto tTable = Clock::now();
        // Shown: the log's last line is the payload's.
        const TrafficLogView* log = dlg.findChild<TrafficLogView*>(QStringLiteral("richLog"));
        const bool shown = RunUntil(
            [&] {
                int line = log->LineCount() - 1;
                if (line > 0 && log->LineText(line).isEmpty())
                    --line;
                return log->LineText(line) == expected;
            },
            600000);
        const auto tShown = Clock::now();
        probe.Stop();
        w.thread.join();
        const double cpu = ProcessCpuExcept(w.tid.load()) - cpu0;
        const double mib = double(payload.size()) / (1024.0 * 1024.0);
        std::printf("flood %.2f MiB: %s in the table after %.3f s, %s in the log after %.3f s "
                    "(last byte written at %.3f s); "
                    "CPU %.2f s = %.3f s/MiB; RSS +%.1f MB = %.2f MB/MiB; "
                    "longest event-loop gap %.1f ms (UI-thread CPU in one gap at most %.1f ms); %d rows\n",
                    mib, all ? "all" : "NOT all", Seconds(tTable - t0), shown ? "all" : "NOT all",
                    Seconds(tShown - t0), Seconds(w.lastByte - t0), cpu,
                    cpu / mib, RssMb() - rss0, (RssMb() - rss0) / mib, probe.LongestMs(),
                    probe.LongestCpuMs(), model->rowCount());
    }

    // Paced at the line rate: the delay after the last byte.
    if (pacedMib > 0) {
        RunFor(500);
        const QByteArray payload = Lines(std::size_t(pacedMib * 1024 * 1024));
        const qint64 before = table.Bytes();
        Writer w;
        const double cpu0 = ProcessCpuExcept(0);
        const auto t0 = Clock::now();
        probe.Start();
        w.thread = std::thread([&] {
            w.tid = static_cast<pid_t>(syscall(SYS_gettid));
            const auto start = Clock::now();
            qsizetype off = 0;
            for (int n = 1; off < payload.size(); ++n) {
                const qsizetype due = std::min<qsizetype>(payload.size(), qsizetype(double(rate) * n * 0.01));
                while (off < due) {
                    const ssize_t k = ::write(master, payload.constData() + off, due - off);
                    if (k > 0)
                        off += k;
                }
                std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * n));
            }
            w.lastByte = Clock::now();
            w.done = true;
        });
        const bool all = RunUntil([&] { return table.Bytes() - before >= payload.size(); }, 600000);
        const auto tTable = Clock::now();
        probe.Stop();
        w.thread.join();
        const double cpu = ProcessCpuExcept(w.tid.load()) - cpu0;
        std::printf("paced %.2f MiB at %d B/s: %s in the table %.3f s after the last byte; "
                    "CPU %.2f %%; longest event-loop gap %.1f ms (UI-thread CPU at most %.1f ms)\n",
                    double(payload.size()) / (1024.0 * 1024.0), rate, all ? "all" : "NOT all",
                    Seconds(tTable - w.lastByte), 100.0 * cpu / Seconds(tTable - t0), probe.LongestMs(),
                    probe.LongestCpuMs());
    }
    dlg.ClosePort();
    ::close(master);
    ::close(slave);
    return 0;
}
