#pragma once

#include "health/ModuleHealth.h"
#include "pages/CPageDialog.h"
#include "serial/IdentifySequence.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class PortWatcher;
class CHealthView;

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
    // The network ports opened (newest first), remembered with the settings.
    QStringList RecentNetworkPorts() const { return m_recentNetwork; }
    void SetRecentNetworkPorts(const QStringList& names);
    // The device went away while open: one message, then the closed state.
    void OnPortLost();

    int Step() const { return m_nStep; }
    // Follows the ports present; tests poll it by hand.
    PortWatcher* Watcher() const { return m_portWatcher; }

    // The module's own state reports, whatever page is shown.
    void OnModuleReport(const QByteArray& line) override;
    void OnExchangeEnded(ExchangeEnd why, const QByteArray& command) override;
    const ModuleHealth& Health() const;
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

    // Steps of the network check: the value names the query whose reply is
    // awaited. A check that timed out waits in kStepHealthDrain for the late
    // reply, so that it is not taken for the answer to something else.
    static constexpr int kStepHealthStart = 10;
    static constexpr int kStepCpin = 11;
    static constexpr int kStepCsq = 12;
    static constexpr int kStepCreg = 13;
    static constexpr int kStepCgatt = 14;
    static constexpr int kStepCops = 15;
    static constexpr int kStepHealthDrain = 19;
    // Antenna mode's signal reading is out (CSignalView).
    static constexpr int kStepSignal = 16;
    // Steps 2.. await the identification's commands in turn.
    static bool IsIdentifyStep(int step) { return step >= 2 && step < 2 + IdentifySequence::kCommandsMax; }
    static bool IsHealthStep(int step) {
        return (step >= kStepHealthStart && step <= kStepCops) || step == kStepHealthDrain ||
               step == kStepSignal;
    }

protected:
    void OnInitDialog() override;
    void OnLineIdle() override;

private:
    void OnOpenPort();
    void OnClosePort();
    void OnInitModule();
    void OnRspOk();
    // The identification ended well: the tabs switch again, a refused family
    // setting is told, and the health view takes over.
    void FinishIdentification();
    void OnRspError();
    void OnClearDisplay();
    void FillPortList();
    // The listing changed: rebuild it, keeping what the user chose.
    void OnPortsChanged();
    void RefillPorts(const QString& keep, bool keepTyped);
    void SetPortButtons(bool open);
    void ShowField(QLineEdit* box, IdentifySequence::Field field);
    int SelectedBaudPosition() const;

    // The network check's replies come as any reply code.
    void OnRspOther();
    void SetProgress(int done, int total);

    QPushButton* m_btnOpen = nullptr;
    QPushButton* m_btnClose = nullptr;
    QPushButton* m_btnInit = nullptr;
    QPushButton* m_btnClear = nullptr;
    QCheckBox* m_chkExistent = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_labelFamily = nullptr;
    QStringList m_extraPorts;
    QStringList m_recentNetwork;     // network ports opened, newest first
    QLabel* m_labelLineNote = nullptr; // a raw network port has no rate of its own
    // The identification's commands and what they read; m_nStep follows it.
    IdentifySequence m_identify;

    // The network check and the module's health (it shares m_nStep and
    // the progress bar with the identification).
    friend class CHealthView;
    friend class CSignalView;
    CHealthView* m_healthView;
    PortWatcher* m_portWatcher = nullptr;
    QString m_strOpenPort;           // the open connection's port, empty while closed
    bool m_bWarnedModemManager = false;
};
