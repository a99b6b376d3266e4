#pragma once

#include "health/SignalHistory.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class CConfigPage;
class CSignalChart;
class QCheckBox;
class QEvent;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

// The signal over time on the configuration page, for a person placing an
// antenna: the "天线模式" toggle, which reads the signal every 2 s while it
// is on, and the panel with the chart, the latest value, the window's range
// and "导出CSV". The panel and its chart are made the first time the mode is
// turned on, so that nothing of them is loaded at rest; the readings of the
// network check are kept from the start and show then.
//
// A reading is background work: it goes only while the line is idle (no
// exchange open, none held), so a command of the user's, or of any page,
// goes first; while it is out the page's step is kStepSignal. The mode ends
// when the port closes or the page is left.
class CSignalView : public QObject {
    Q_OBJECT
public:
    explicit CSignalView(CConfigPage* page);

    // Builds the toggle (once, from the health view's construction).
    void Build();
    // How often the mode reads the signal (tests make it shorter).
    void SetIntervalMs(int ms);

    // A reading from anywhere (a network check, the mode's own query).
    void AddReading(const SignalSample& reading);
    const SignalHistory& History() const { return m_history; }
    bool IsOn() const;

    // While the page is at kStepSignal: a reply (of any code), or the
    // reading's exchange ended without its result.
    void OnReply();
    void OnExchangeEnded();
    // The line became idle: a reading that is due may go.
    void OnLineIdle();
    // What the user asked for while a reading is out (the initialisation,
    // a network check) runs once it is back.
    void AfterReading(std::function<void()> then);

    // Writes the readings as CSV; false with the reason.
    bool SaveCsv(const QString& path, QString* error) const;

Q_SIGNALS:
    // Antenna mode read the signal: what the health view shows follows it.
    void SignalRead(int rssi);
    void LteRead(const SignalReading& reading);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnToggled(bool on);
    void OnTick();
    void TrySend();
    void Stop();
    void BuildPanel();
    void ShowPanel(bool shown);
    void ShowReadings();
    void OnExport();
    void EndReading();

    CConfigPage* m_page;
    // What the filter watches, as plain objects (compared, never used).
    const QObject* m_initButton = nullptr;
    const QObject* m_pageObject = nullptr;
    QCheckBox* m_toggle = nullptr;
    QTimer* m_tick = nullptr;
    QWidget* m_panel = nullptr;
    CSignalChart* m_chart = nullptr;
    QLabel* m_labelLatest = nullptr;
    QLabel* m_labelRange = nullptr;
    QPushButton* m_btnExport = nullptr;
    QList<QPointer<QWidget>> m_covered; // the page's widgets under the panel
    SignalHistory m_history;
    SignalReadSequence m_read;
    int m_intervalMs = 2000;
    std::vector<std::function<void()>> m_after;
    bool m_due = false;
};
