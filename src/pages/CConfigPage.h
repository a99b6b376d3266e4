#pragma once

#include "pages/CPageDialog.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class PortWatcher;

// The configuration page: port and baud rate, open and close, and the
// identification sequence that fills five boxes and marks the module ready.
// m_nStep: 0 port closed, 1 open and idle, 2..8 the reply awaited.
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

    QLineEdit* m_editRevision = nullptr;
    QLineEdit* m_editImsi = nullptr;
    QLineEdit* m_editImei = nullptr;
    QLineEdit* m_editModel = nullptr;
    QLineEdit* m_editMaker = nullptr;
    QComboBox* m_comboPort = nullptr;
    QComboBox* m_comboBaud = nullptr;

protected:
    void OnInitDialog() override;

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

    QPushButton* m_btnOpen = nullptr;
    QPushButton* m_btnClose = nullptr;
    QPushButton* m_btnInit = nullptr;
    QPushButton* m_btnClear = nullptr;
    QCheckBox* m_chkExistent = nullptr;
    QProgressBar* m_progress = nullptr;
    QStringList m_extraPorts;
    PortWatcher* m_portWatcher = nullptr;
    QString m_strOpenPort;           // the open connection's port, empty while closed
    bool m_bWarnedModemManager = false;
};
