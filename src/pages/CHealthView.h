#pragma once

#include "health/HealthCheckSequence.h"
#include "health/ModuleHealth.h"

#include <QObject>

class CConfigPage;
class CSignalView;
class QEvent;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

// The configuration page's network check and the module's health, below the
// identity boxes: the "检测网络" button, the signal bars and the value
// labels, the check's queries (the page's steps 10..15 and 19) with their
// time-out, and the check that repeats while the page is shown. The widgets
// are the page's children, placed from its template; the steps are the
// page's m_nStep, which the check shares with the identification. The page
// wires it: reply codes during a check, module reports, the identification's
// end.
class CHealthView : public QObject {
    Q_OBJECT
public:
    explicit CHealthView(CConfigPage* page);

    // Builds the widgets on the page (once, from the page's OnInitDialog).
    void BuildHealthView();

    const ModuleHealth& Health() const { return m_health; }
    // The signal over time and antenna mode.
    CSignalView* Signal() const { return m_signal; }
    // How long one query of the network check waits for its reply, and how
    // often a check the user has run repeats while the page is shown.
    void SetHealthTiming(int stepTimeoutMs, int refreshMs);

    // A reply (of any code) while the page is at a check step.
    void OnHealthReply();
    // One of the module's own state reports.
    void OnModuleReport(const QByteArray& line);
    // The identification finished: a restart has been dealt with.
    void OnIdentified();
    // The initialisation takes the line from a check that timed out: its
    // late reply is no longer awaited.
    void ForgetLateReply();
    // The check's exchange ended without a result (its time, a restart):
    // what it saw so far stays, marked as unanswered; the next may run.
    void OnExchangeEnded(ExchangeEnd why);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCheckNetwork();
    void StartHealthCheck();
    void OnHealthTimeout();
    void OnRefreshTick();
    void ArmRefresh(int ms);
    void ResetHealth();
    void ShowHealth();

    CConfigPage* m_page;
    QPushButton* m_btnCheck = nullptr;
    QWidget* m_signalBars = nullptr;
    QLabel* m_labelSignal = nullptr;
    QLabel* m_labelSim = nullptr;
    QLabel* m_labelReg = nullptr;
    QLabel* m_labelGprs = nullptr;
    QLabel* m_labelOperator = nullptr;
    QLabel* m_labelDiagnosis = nullptr;
    CSignalView* m_signal = nullptr;
    ModuleHealth m_health;
    HealthCheckSequence m_check{m_health}; // its queries; m_nStep follows it
    QTimer* m_healthTimer = nullptr;  // one query's reply
    QTimer* m_refreshTimer = nullptr; // the next check on its own
    bool m_healthRequested = false;   // the user ran a check since the port opened
    int m_healthTimeoutMs = 5000;
    int m_refreshMs = 10000;
};
