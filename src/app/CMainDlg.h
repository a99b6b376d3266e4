#pragma once

#include "app/CWindowFoot.h"
#include "app/TrafficPane.h"
#include "pages/IPageHost.h"
#include "serial/ModuleLine.h"

#include <QDialog>

#include <cstdint>
#include <map>
#include <vector>

class CPageTabCtrl;
class CConfigPage;
class CSmsPage;
class CMmsPage;
class CTcpIpPage;
class CPhonePage;
class CAtCmdPage;
class QPlainTextEdit;
class CPageDialog;

// The main window: page host, traffic log and table, the serial port, the
// shared command buffer. Pages reach it through their parent chain, only
// through IPageHost; its calls stand for the blocking sends of the protocol.
class CMainDlg : public QDialog, public IModuleLineOwner, public IPageHost {
    Q_OBJECT
public:
    explicit CMainDlg(QWidget* parent = nullptr);
    ~CMainDlg() override;

    // Every way of closing (the title bar, Esc, the session ending) ends
    // here: a save under way is finished first.
    void done(int result) override;

    // WM_SERIAL_TX: wParam 0 = NUL-terminated text in m_pCmdBuf, n > 0 = the
    // first n bytes are a binary payload. Logs, hands to the port, zero-fills
    // m_pCmdBuf. Returns whether the port took the bytes (a refusal has been
    // shown to the user).
    bool OnSerialTx(std::uint32_t wParam);
    // WM_SERIAL_RX: the port has a read: the line logs it and hands its
    // bytes to the pages they belong to (an empty read's code to the page
    // shown).
    void OnSerialRx(int code) { m_line.OnSerialRx(code); }
    // WM_CLEAR_LOG: empties the text log; the table keeps its rows.
    int OnClearLog();

    // Caps the time every exchange may wait for its final result (tests).
    void SetExchangeTimeoutCap(int ms) { m_line.SetTimeoutCap(ms); }
    // The port under the line (tests look at it).
    CSerialPort& Port() { return m_line.Port(); }
    ModuleLine& Line() { return m_line; }

    // The source of "now" in UTC for the log's time stamps; tests fix it.
    using Clock = TrafficPane::Clock;
    void SetClock(Clock clock) { m_traffic->SetClock(std::move(clock)); }
    // The zone of the log's and the table's times (the log's context menu
    // switches it; China time unless chosen).
    void SetLogZone(LogZone zone) { m_traffic->SetZone(zone); }
    LogZone LogTimeZone() const { return m_traffic->Zone(); }

    // Adds a port name (given on the command line) to the configuration
    // page's list and selects it.
    void AddPortName(const QString& name);

    void ShowAbout();

    static QString WindowTitle();

    // What the module last reported of its own state, as the status line
    // shows it (empty before any report).
    QString ModuleStatus() const { return m_foot->Status(); }
    // The notice about a hidden page shown at the window's foot (empty when
    // none).
    QString NoticeText() const { return m_foot->NoticeText(); }

    // The text log's bounds, as the traffic pane keeps them.
    static constexpr int kLogMaxChars = TrafficPane::kLogMaxChars;
    static constexpr std::size_t kLogEntryShowMax = TrafficPane::kLogEntryShowMax;

    CPageTabCtrl* m_tab = nullptr;
    std::uint8_t* m_pCmdBuf = nullptr; // CMD_BUF_SIZE bytes, zero-filled
    int m_bModuleReady = 0;
    FamilyDetection m_family; // of the module identified last
    std::size_t m_nReplyLength = 0; // bytes of the last reply copied into m_pCmdBuf
    int m_nBaud = 0;                // the open port's rate, 0 while closed
    QString m_strLogPort; // the port open, as the log named it

    // IPageHost
    const FamilyProfile& Family() const override { return ProfileOf(m_family.family); }
    void SetFamily(const FamilyDetection& family, const QString& description) override;
    int ModuleReady() const override { return m_bModuleReady; }
    void SetModuleReady(int ready) override;
    std::uint8_t* CmdBuf() override { return m_pCmdBuf; }
    std::size_t ReplyLength() const override { return m_nReplyLength; }
    int LineRate() const override { return m_nBaud; }
    QString PortProblem() const override { return m_line.Port().LostReason(); }
    bool PortLinked() const override { return m_line.Port().IsLinked(); }
    bool SerialTx(std::uint32_t wParam) override { return OnSerialTx(wParam); }
    bool SerialTxFrom(const QWidget* sender, std::uint32_t wParam) override;
    void ClearLog() override { OnClearLog(); }
    int EnableSwitching(int enable) override;
    bool IsPageShown(const QWidget* page) const override;
    bool LineIdle() const override;
    bool OpenPort(const QString& name, int baud) override;
    void ClosePort() override;
    void WatchLine(const QWidget* page, LineWatch watch) override;
    void Withdraw(const QWidget* page) override;
    bool Holds(const QWidget* page) const override;
    QByteArray PendingInput(const QWidget* page) const override;

    // IModuleLineOwner
    void OnLineTransmit(Party sender, QByteArrayView bytes, bool binary, bool accepted) override;
    void OnLineReceived(QByteArrayView bytes) override;
    void OnLineEmptyRead(int code) override;
    void OnLineEvents(const std::vector<RouterEvent>& events) override;
    void OnLineSettled() override;
    void OnLineLost() override;
    void OnLineWritten(std::uint64_t unwritten) override;
    bool CallOwnsEnds() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void LayoutControls();
    // The height the information box needs to show its whole text.
    int InfoHeightNeeded() const;
    // The port closed or was lost: no rate, and the watching pages hear it.
    void LineEnded();

    // Hands one delivery of a received chunk to its page: the bytes go into
    // m_pCmdBuf, their reply code to the page.
    void Deliver(CPageDialog* page, const QByteArray& bytes, int code);
    CPageDialog* PageOf(Party party) const;
    Party PartyOf(const QWidget* page) const;
    bool Transmit(Party sender, std::uint32_t wParam);
    // Zero-fills m_pCmdBuf, writing only the pages that are not zero.
    void ClearCmdBuf();
    // One of the module's own state reports.
    void OnModuleReport(const ModuleReport& report);
    void UpdateCallNotice();
    void OnNoticeGo(CWindowFoot::Notice notice);
    void OnPageShown();
    void TellPortChanged(bool open);

    QPlainTextEdit* m_editInfo = nullptr;
    TrafficPane* m_traffic = nullptr;
    CWindowFoot* m_foot = nullptr;

    CAtCmdPage* m_pageAtCmd = nullptr;
    CTcpIpPage* m_pageTcpIp = nullptr;
    CPhonePage* m_pagePhone = nullptr;
    CSmsPage* m_pageSms = nullptr;
    CMmsPage* m_pageMms = nullptr;
    CConfigPage* m_pageConfig = nullptr;

    ModuleLine m_line{this};
    QByteArray m_lastLateCommand; // the ended command whose late reply was noted last
    std::map<const QWidget*, LineWatch> m_lineWatches;
};
