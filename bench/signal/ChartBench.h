#pragma once

// What one chart costs in memory when first shown, for the two ways of
// drawing the signal: the page's own painter (CSignalChart) and Qt Charts.
// Each program prints one line: the resident set before the chart (the
// application and a shown, painted window) and with the chart shown and
// painted, in KiB. compare.sh runs both and gives the ratio.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QWidget>

#include <cstdio>

namespace chartbench {

inline long RssKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// The window before the chart: a label, so that the fonts every page loads
// anyway are in the baseline, not charged to the chart.
inline void Baseline(QWidget& w) {
    auto* label = new QLabel(QStringLiteral("信号 -65 dBm 0123456789 abc"), &w);
    label->move(0, 0);
}

// Shows the window, paints it, lets the event loop settle.
inline void ShowAndPaint(QWidget& w) {
    w.resize(300, 200);
    w.show();
    (void)w.grab();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// 300 readings, one per 2 s: ten minutes, moving as an antenna is moved.
inline int Level(int i) { return -95 + (i * 7) % 40 - ((i / 30) % 2) * 10; }
constexpr int kReadings = 300;

inline void Print(const char* name, long before, long after) {
    std::printf("%s rss_before_kib=%ld rss_with_chart_kib=%ld chart_kib=%ld\n", name, before, after, after - before);
}

} // namespace chartbench
