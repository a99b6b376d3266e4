#pragma once

#include "serial/CSerialPort.h"

#include <QDialog>

#include <cstdint>
#include <memory>

class CPageTabCtrl;

// The main window: page host, traffic log and table, the serial port, the
// shared command buffer. Pages reach it through their parent chain and call
// its protocol handlers directly (they stand for blocking sends).
class CMainDlg : public QDialog, public ISerialOwner {
    Q_OBJECT
public:
    explicit CMainDlg(QWidget* parent = nullptr);
    ~CMainDlg() override;

    // WM_SERIAL_TX: wParam 0 = NUL-terminated text in m_pCmdBuf, n > 0 = the
    // first n bytes are a binary payload. Logs, hands to the port, zero-fills
    // m_pCmdBuf. Returns 0.
    int OnSerialTx(std::uint32_t wParam);
    // WM_SERIAL_RX: takes the text out of the port, logs it and passes the
    // reply code to the page shown.
    void OnSerialRx(int code) override;
    // WM_CLEAR_LOG: empties the text log; the table keeps its rows.
    int OnClearLog();
    // The device vanished while open: told by the port, once.
    void OnSerialLost() override;

    CPageTabCtrl* m_tab = nullptr;
    CSerialPort m_port;
    std::uint8_t* m_pCmdBuf = nullptr; // CMD_BUF_SIZE bytes, zero-filled
    int m_bModuleReady = 0;

    // The rest (log widgets, pages, layout) is private to the window.
private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
