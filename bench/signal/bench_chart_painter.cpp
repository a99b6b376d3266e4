// The page's own painter: CSignalChart over a SignalHistory.
#include "ChartBench.h"

#include "health/SignalHistory.h"
#include "pages/CSignalChart.h"

#include <QDateTime>
#include <QVBoxLayout>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    chartbench::Baseline(window);
    chartbench::ShowAndPaint(window);
    const long before = chartbench::RssKiB();

    SignalHistory history;
    const QDateTime t0 = QDateTime::currentDateTime();
    for (int i = 0; i < chartbench::kReadings; ++i) {
        SignalSample r = SignalSample::FromCsq(t0.addSecs(2 * i), 0);
        r.dbm = chartbench::Level(i);
        r.bars = 3;
        history.Add(r);
    }
    auto* layout = new QVBoxLayout(&window);
    auto* chart = new CSignalChart(history, &window);
    layout->addWidget(chart);
    chart->Changed();
    chartbench::ShowAndPaint(window);
    chartbench::Print("painter", before, chartbench::RssKiB());
    return 0;
}
