// One MMS with a large picture sent through the page's whole sequence, by the
// real main window and serial port, to the simulator pacing the line at a
// fixed baud rate with no reply delays of its own:
//  - ratio_to_line: time of the whole send over the line time of every byte
//    the host sent (the floor no sender can beat);
//  - ratio_less_settle: the same after taking off what the protocol itself
//    spends per reply (the port's settle pause and the reply's own line
//    time), which is what a faster sender could not save either;
//  - bytes_equal: 1 when the picture the simulator kept equals the file;
//  - max_ui_stall_ms: the longest the user-interface thread did not run
//    its events during the send.
// 1 MiB at 115200 baud takes about 91 s; at 9600 baud 1 MiB would take about
// 18 minutes, so that rate sends a 64 KiB picture.
#include "support/AppFixture.h"
#include "support/MmsPictures.h"
#include "support/WaitUntil.h"

#include "app/CMainDlg.h"
#include "app/CPageTabCtrl.h"
#include "pages/CMmsPage.h"
#include "serial/ReplyCodes.h"
#include "sim/SimulatorHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

double LineSeconds(double bytes, int baud) {
    return bytes * 10.0 / baud;
} // 8N1

void BM_MmsSendRatio(benchmark::State& state) {
    const int baud = static_cast<int>(state.range(0));
    const auto pictureBytes = static_cast<qsizetype>(state.range(1));

    QTemporaryDir files;
    QTemporaryDir saved;
    sim::SimOptions options;
    options.baud = baud;
    options.replyDelayMs = 0;
    options.mms.bearerOpenDelayMs = 0;
    options.mms.sendDelayMs = 0;
    options.mms.saveDir = saved.path();
    sim::SimulatorHost sim(options);
    if (!files.isValid() || !saved.isValid() || !sim.Start()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    const QByteArray picture = mmstest::PaddedTo(mmstest::Jpeg(320, 240), pictureBytes);
    const QString path = mmstest::WriteFile(files.path(), QStringLiteral("bench.jpg"), picture);

    AppFixture app;
    CPageTabCtrl* tab = app.dlg->m_tab;
    auto* page = app.dlg->findChild<CMmsPage*>();
    if (!page || !app.dlg->OpenPort(sim.DevicePath(), baud)) {
        state.SkipWithError("window or port not ready");
        return;
    }
    for (int i = 0; i < tab->TabBar()->count(); ++i)
        if (tab->TabBar()->tabText(i) == QStringLiteral("彩信"))
            app.ClickTab(i);
    app.dlg->m_bModuleReady = 1;
    page->SetLineRate(baud);
    if (!page->LoadPicture(path)) {
        state.SkipWithError("picture not loaded");
        return;
    }

    // How long the UI thread goes without running its events.
    qint64 maxStallMs = 0;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { maxStallMs = std::max(maxStallMs, sinceTick.restart() - 10); });

    for (auto _ : state) {
        sim.ClearReceived();
        const std::uint64_t repliesBefore = app.dlg->Port().NotificationCount();
        QElapsedTimer t;
        t.start();
        sinceTick.start();
        tick.start();
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("m_btnSend")),
                          Qt::LeftButton);
        const bool done = testsupport::WaitUntil(
            [&] { return !sim.MmsSent().isEmpty() && page->Step() >= CMmsPage::kStepOver; },
            3'600'000, 200);
        const double secs = static_cast<double>(t.nsecsElapsed()) / 1e9;
        tick.stop();
        state.SetIterationTime(secs);
        if (!done || !app.messages.isEmpty()) {
            state.SkipWithError("the send did not finish cleanly");
            break;
        }
        const double sent = static_cast<double>(sim.Received().size());
        const double replies =
            static_cast<double>(app.dlg->Port().NotificationCount() - repliesBefore);
        // Every reply: "\r\nOK\r\n" or "\r\nCONNECT\r\n" on the line, then the settle pause.
        const double perReply = RX_SETTLE_MS / 1000.0 + LineSeconds(8, baud);
        const QByteArray got = sim.MmsSent().first().pictures.value(0).bytes;
        state.counters["ratio_to_line"] = secs / LineSeconds(sent, baud);
        state.counters["ratio_less_settle"] = (secs - replies * perReply) / LineSeconds(sent, baud);
        state.counters["bytes_sent"] = sent;
        state.counters["picture_bytes"] = static_cast<double>(picture.size());
        state.counters["bytes_equal"] = got == picture ? 1 : 0;
        state.counters["replies"] = replies;
        state.counters["max_ui_stall_ms"] = static_cast<double>(maxStallMs);
    }
    app.dlg->ClosePort();
}
BENCHMARK(BM_MmsSendRatio)
    ->Args({115200, 0x100000})
    ->Args({9600, 64 * 1024})
    ->ArgNames({"baud", "bytes"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
