// Qt Charts: a line series over six bands (area series), the same data.
#include "ChartBench.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    chartbench::Baseline(window);
    chartbench::ShowAndPaint(window);
    const long before = chartbench::RssKiB();

    auto* chart = new QChart;
    chart->legend()->hide();
    auto* axisX = new QValueAxis;
    axisX->setRange(-600, 0);
    auto* axisY = new QValueAxis;
    axisY->setRange(-113, -51);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    const int edges[] = {-113, -109, -97, -89, -81, -73, -51};
    for (int b = 0; b < 6; ++b) {
        auto* low = new QLineSeries;
        auto* high = new QLineSeries;
        low->append(-600, edges[b]);
        low->append(0, edges[b]);
        high->append(-600, edges[b + 1]);
        high->append(0, edges[b + 1]);
        auto* band = new QAreaSeries(high, low);
        band->setColor(QColor(200, 230 - b * 5, 195));
        chart->addSeries(band);
        band->attachAxis(axisX);
        band->attachAxis(axisY);
    }
    auto* line = new QLineSeries;
    for (int i = 0; i < chartbench::kReadings; ++i)
        line->append(-600 + 2 * i, chartbench::Level(i));
    chart->addSeries(line);
    line->attachAxis(axisX);
    line->attachAxis(axisY);
    auto* view = new QChartView(chart, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(view);
    chartbench::ShowAndPaint(window);
    chartbench::Print("qtcharts", before, chartbench::RssKiB());
    return 0;
}
