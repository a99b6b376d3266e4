#pragma once

#include "pages/CPageDialog.h"
#include "serial/CipRxGet.h"

#include <QByteArray>

#include <deque>
#include <vector>

struct FamilyProfile;

class CIpAddressEdit;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The TCP/IP page: brings up the module's IP stack, opens one TCP or UDP
// link, sends the send box's bytes and shows every byte the peer sends,
// fetched from the module in manual receive mode.
class CTcpIpPage : public CPageDialog {
    Q_OBJECT
public:
    explicit CTcpIpPage(QWidget* parent = nullptr);

    // The preset target: the simulator's echo service, which the run
    // command starts on this port, so the page works by clicking alone.
    static constexpr int kDefaultPort = 7007;
    // Most bytes the module takes in one send, and asked for in one fetch.
    static constexpr int kSendMax = 1460;
    // The receive box keeps this many bytes; older ones go, like the log's.
    static constexpr int kRecvMaxBytes = 1'000'000;

    // The received bytes still shown, oldest first.
    const QByteArray& ReceivedData() const { return m_rxRaw; }
    int Step() const { return m_nStep; }

    // Background work while hidden: fetches the notices call for, so that
    // every byte reaches the receive box in order.
    void OnLineIdle() override;
    void OnPageShown() override;
    void OnModuleReport(const QByteArray& line) override;
    void OnPortChanged(bool open) override;
    void OnExchangeEnded(ExchangeEnd why, const QByteArray& command) override;

protected:
    void OnInitDialog() override;

private:
    enum class SendState { Idle, WaitPrompt, WaitSendOk };
    struct Piece {
        QByteArray bytes;
        bool fixedLength = false; // AT+CIPSEND=<n>: the bytes hold Ctrl-Z or ESC
    };

    void OnOpenNetwork();
    void OnCloseNetwork();
    void OnConnect();
    void OnCloseConnection();
    void OnSend();
    void OnClearReceive();
    void OnRecvHexToggled();

    // Every reply code comes here: the chunk's text is read as a stream,
    // since one chunk may hold several replies or part of fetched data.
    void OnReply();
    void HandleEvent(const CipEvent& event);
    void HandleLine(const QByteArray& line);
    void StepOnOk();
    void OnRspError();
    void OnRspPrompt();
    void ToIdleLink(); // drops sends and fetches in flight, reads replies afresh

    // Starts the next fetch or send piece when the module is free for one.
    void Pump();
    bool Transmit(const QByteArray& text);
    // -1 leaves a button as it is.
    void SetButtons(int openNet, int closeNet, int connect, int closeConn, int send);

    void AppendReceived(const QByteArray& bytes);
    QString Render(const QByteArray& bytes, bool keepPending);

    QPlainTextEdit* m_editSend = nullptr;
    QPlainTextEdit* m_editRecv = nullptr;
    QLineEdit* m_editPort = nullptr;
    QComboBox* m_comboProtocol = nullptr;
    CIpAddressEdit* m_ipTarget = nullptr;
    QPushButton* m_btnOpenNet = nullptr;
    QPushButton* m_btnCloseNet = nullptr;
    QPushButton* m_btnConnect = nullptr;
    QPushButton* m_btnCloseConn = nullptr;
    QPushButton* m_btnSend = nullptr;
    QPushButton* m_btnClearRecv = nullptr;
    QCheckBox* m_chkRecvHex = nullptr;
    QCheckBox* m_chkSendHex = nullptr;

    CipRxGetReader m_reader;
    std::deque<CipEvent> m_events;
    bool m_inReply = false;

    std::deque<Piece> m_sendQueue;
    Piece m_current;
    SendState m_sendState = SendState::Idle;
    bool m_fetching = false;    // a fetch command is out, its reply not finished
    bool m_fetchWanted = false; // data waits in the module
    bool m_lastWasFetch = false;
    bool m_shutOwed = false;  // the IP stack must be shut once the line is free
    bool m_bUdp = false;        // the link asked for last is UDP

    std::vector<QByteArray> m_bringUp; // the family's, for the bring-up under way
    QByteArray m_ipError;              // "+IP ERROR: <text>" ahead of an ERROR

    QByteArray m_rxRaw;
    QByteArray m_rxPending; // a GBK lead byte whose second byte has not come yet
};
