#pragma once

#include <QWidget>

class SignalHistory;

// The signal over the last ten minutes (or what is held of them), painted: a band per bar count, the
// line of the readings (broken where the module had no signal) and the
// latest point. It draws the history it is given and keeps none of its own.
// A screen reader hears its latest value, trend and range through its own
// accessible interface (SignalChartAccessible), as a chart, not a blank
// picture.
class CSignalChart : public QWidget {
    Q_OBJECT
public:
    CSignalChart(const SignalHistory& history, QWidget* parent = nullptr);

    // The history changed: repaint, and tell a listening reader.
    void Changed();
    // What a reader hears: the latest value and its trend, then the range.
    QString Spoken() const;

    QSize sizeHint() const override { return {260, 150}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const SignalHistory& m_history;
};

// Makes the chart's accessible interface the one Qt hands out for it; once
// per process, from the chart's constructor.
void InstallSignalChartAccessible();
