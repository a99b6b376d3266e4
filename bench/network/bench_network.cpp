// Network serial ports against local ones: quillet-cli's `health` on eight
// simulated boards at once, through ser2net on 127.0.0.1 (rfc2217:// and
// socket://) and on the same eight pseudo-terminals directly, in one run,
// rounds interleaved. Prints the median wall time of each and the ratios
// network / local (goal: at most 1.2).
//   bench_network [ROUNDS]
#include "sim/SimulatorHost.h"
#include "support/Ser2Net.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kBoards = 8;
const testsupport::Ser2Net* g_ser2net = nullptr;

// One run of quillet-cli health on the ports; seconds, or -1 when it failed.
double RunHealth(const QStringList& ports) {
    QStringList args{QStringLiteral("--json")};
    for (const QString& p : ports)
        args << QStringLiteral("--port") << p;
    args << QStringLiteral("health");
    QProcess cli;
    // Timed from a free bench: ser2net lets a device go shortly after the
    // last link to it closed.
    if (g_ser2net && !g_ser2net->WaitDevicesReleased(10000))
        return -1;
    QElapsedTimer t;
    t.start();
    cli.start(QStringLiteral(QUILLET_CLI_EXE), args);
    if (!cli.waitForFinished(120000)) {
        cli.kill();
        cli.waitForFinished();
        return -1;
    }
    const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
    const QByteArray out = cli.readAllStandardOutput();
    if (cli.exitCode() != 0 || out.count("\"good\":true") != ports.size()) {
        std::fprintf(stderr, "health failed (exit %d): %s%s\n", cli.exitCode(), out.constData(),
                     cli.readAllStandardError().constData());
        return -1;
    }
    return s;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    if (testsupport::Ser2Net::Program().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(testsupport::Ser2Net::NotInstalled()));
        return 2;
    }
    // The simulator as a module answers: its usual reply delays.
    std::vector<std::unique_ptr<sim::SimulatorHost>> sims;
    QStringList local;
    for (int i = 0; i < kBoards; ++i) {
        sims.push_back(std::make_unique<sim::SimulatorHost>());
        if (!sims.back()->Start())
            return 1;
        local << sims.back()->DevicePath();
    }
    testsupport::Ser2Net ser2net;
    QString why;
    if (!ser2net.Start(local, &why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    g_ser2net = &ser2net;
    QStringList rfc2217;
    QStringList raw;
    for (int i = 0; i < kBoards; ++i) {
        rfc2217 << ser2net.Rfc2217Url(static_cast<std::size_t>(i));
        raw << ser2net.RawUrl(static_cast<std::size_t>(i));
    }
    std::vector<double> tLocal, tRfc, tRaw;
    RunHealth(local); // warm-up: caches, the first ser2net device opens
    RunHealth(rfc2217);
    for (int r = 0; r < rounds; ++r) {
        const double a = RunHealth(local);
        const double b = RunHealth(rfc2217);
        const double c = RunHealth(raw);
        if (a < 0 || b < 0 || c < 0)
            return 1;
        tLocal.push_back(a);
        tRfc.push_back(b);
        tRaw.push_back(c);
    }
    const double ml = Median(tLocal), mr = Median(tRfc), mw = Median(tRaw);
    std::printf("health on %d boards, median of %d rounds\n", kBoards, rounds);
    std::printf("  local pseudo-terminals   %.3f s\n", ml);
    std::printf("  rfc2217:// via ser2net   %.3f s   ratio %.3f (goal <= 1.2)\n", mr, mr / ml);
    std::printf("  socket:// via ser2net    %.3f s   ratio %.3f (goal <= 1.2)\n", mw, mw / ml);
    return mr / ml <= 1.2 && mw / ml <= 1.2 ? 0 : 3;
}
