// The traffic log on the UI thread: one 1 MiB payload must not freeze the
// window, and a long run of small transfers must stay cheap per table row.
#include "app/CMainDlg.h"
#include "app/TrafficLog.h"
#include "platform/MessageBox.h"
#include "serial/ReplyCodes.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

// Payload handed over with the port closed: logged, listed and refused (the
// refusal box goes to a silent sink), exactly the UI-thread work of a send.
void BM_LogOneMegabytePayload(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto dlg = std::make_unique<CMainDlg>();
        dlg->show();
        QApplication::processEvents();
        for (std::size_t i = 0; i < CMD_BUF_SIZE; ++i)
            dlg->m_pCmdBuf[i] = static_cast<std::uint8_t>(i * 31 + 7);
        state.ResumeTiming();
        dlg->OnSerialTx(static_cast<std::uint32_t>(CMD_BUF_SIZE));
        // The entry is not done until it has been laid out and painted.
        dlg->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        dlg.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(CMD_BUF_SIZE));
}
BENCHMARK(BM_LogOneMegabytePayload)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100,000 small transfers ("AT\r\n" and "\r\nOK\r\n" alternating) in the
// table model: bytes held per row, and the time per appended row.
void BM_TableRowsForSmallTransfers(benchmark::State& state) {
    constexpr int kRows = 100'000;
    double bytesPerRow = 0;
    for (auto _ : state) {
        TrafficLogModel model;
        for (int i = 0; i < kRows; ++i) {
            if (i % 2 == 0)
                model.Append(true, LogStamp{16, 5, 3, i % 1000}, "AT\r\n", 4);
            else
                model.Append(false, LogStamp{16, 5, 3, i % 1000}, "\r\nOK\r\n", 6);
        }
        bytesPerRow = static_cast<double>(model.MemoryBytes()) / kRows;
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["bytes_per_row"] = bytesPerRow;
    state.counters["rows_per_second"] =
        benchmark::Counter(static_cast<double>(kRows) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TableRowsForSmallTransfers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::SetMessageSink([](QWidget*, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
