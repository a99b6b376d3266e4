#pragma once

#include "health/ModuleHealth.h"
#include "pages/CPageDialog.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class PortWatcher;

// The configuration page: port and baud rate, open and close, and the
// identification sequence that fills five boxes and marks the module ready.
// m_nStep: 0 port closed, 1 open and idle, 2..8 the reply awaited.
// Below the identity boxes, a network check (11..15 the reply awaited, 19 a
// check that timed out waits for its late reply) and the module's health.
class CConfigPage : public CPageDialog {
    Q_OBJECT
public:
    explicit CConfigPage(QWidget* parent = nullptr);
    ~CConfigPage() override;

    // Adds a port name to the list (kept across refills) and selects it.
    void AddPortName(const QString& name);
    // The device went away while open: one message, then the closed state.
    void OnPortLost();

    int Step() const { return m_nStep; }
    // Follows the ports present; tests poll it by hand.
    PortWatcher* Watcher() const { return m_portWatcher; }

    // The module's own state reports, whatever page is shown.
    void OnModuleReport(const QByteArray& line) override;
    void OnExchangeEnded(ExchangeEnd why, const QByteArray& command) override;
    const ModuleHealth& Health() const { return m_health; }
    // How long one query of the network check waits for its reply, and how
    // often a check the user has run repeats while the page is shown.
    void SetHealthTiming(int stepTimeoutMs, int refreshMs);

    QLineEdit* m_editRevision = nullptr;
    QLineEdit* m_editImsi = nullptr;
    QLineEdit* m_editImei = nullptr;
    QLineEdit* m_editModel = nullptr;
    QLineEdit* m_editMaker = nullptr;
    QComboBox* m_comboPort = nullptr;
    QComboBox* m_comboBaud = nullptr;

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnOpenPort();
    void OnClosePort();
    void OnInitModule();
    void OnRspOk();
    void OnRspError();
    void OnClearDisplay();
    void FillPortList();
    // The listing changed: rebuild it, keeping what the user chose.
    void OnPortsChanged();
    void RefillPorts(const QString& keep, bool keepTyped);
    void SetPortButtons(bool open);
    void ShowField(QLineEdit* box, const char* prefix);
    int SelectedBaudPosition() const;

    // The network check and the health view.
    void BuildHealthView();
    void OnCheckNetwork();
    void StartHealthCheck();
    void OnRspOther();
    void OnHealthReply();
    void OnHealthStepDone(const ModuleReply& reply);
    void OnHealthTimeout();
    void OnRefreshTick();
    void ArmRefresh(int ms);
    void ResetHealth();
    void ShowHealth();
    void SetProgress(int done, int total);

    QPushButton* m_btnOpen = nullptr;
    QPushButton* m_btnClose = nullptr;
    QPushButton* m_btnInit = nullptr;
    QPushButton* m_btnClear = nullptr;
    QCheckBox* m_chkExistent = nullptr;
    QProgressBar* m_progress = nullptr;
    QStringList m_extraPorts;

    QPushButton* m_btnCheck = nullptr;
    QWidget* m_signalBars = nullptr;
    QLabel* m_labelSignal = nullptr;
    QLabel* m_labelSim = nullptr;
    QLabel* m_labelReg = nullptr;
    QLabel* m_labelGprs = nullptr;
    QLabel* m_labelOperator = nullptr;
    QLabel* m_labelDiagnosis = nullptr;
    ModuleHealth m_health;
    ModuleReplyReader m_healthReader;
    QTimer* m_healthTimer = nullptr;  // one query's reply
    QTimer* m_refreshTimer = nullptr; // the next check on its own
    bool m_healthRequested = false;   // the user ran a check since the port opened
    int m_healthTimeoutMs = 5000;
    int m_refreshMs = 10000;
    PortWatcher* m_portWatcher = nullptr;
    QString m_strOpenPort;           // the open connection's port, empty while closed
    bool m_bWarnedModemManager = false;
};
