#include "pages/CTcpIpPage.h"

#include "family/ModuleFamily.h"
#include "pages/CIpAddressEdit.h"
#include "pages/IPageHost.h"
#include "platform/DialogLook.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "serial/ModuleReport.h"
#include "serial/ReplyCodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextCursor>

#include <cctype>
#include <utility>
#include <optional>

namespace {

// Steps of the link. The bring-up runs 0, then the family's bring-up
// commands as kStepBringUp + their index, (on the LTE families the wait for
// "+NETOPEN: 0") and ends in 2. Idle has a value of its own with no case: an
// OK that reaches the page between sequences (a notice, a reply to the
// console) must start nothing.
constexpr int kStepBegin = 0;
constexpr int kStepIdle = 9;
constexpr int kStepOpen = 2;
constexpr int kStepConnected = 3;
constexpr int kStepShut = 4;
constexpr int kStepNetOpening = 5;
constexpr int kStepClosingNet = 6;
constexpr int kStepBringUp = 10;

// "+NETOPEN: 0", "+CIPOPEN: 0,0": the last number, the result (0 success).
int LastNumber(const QByteArray& line) {
    const qsizetype colon = line.indexOf(':');
    bool ok = false;
    const int n = line.mid(colon + 1).split(',').last().trimmed().toInt(&ok);
    return ok ? n : -1;
}

// "+CIPSEND: <link>,<req>,<cnf>": whether every byte asked was taken.
bool SendConfirmed(const QByteArray& line) {
    const QList<QByteArray> f = line.mid(line.indexOf(':') + 1).split(',');
    return f.size() == 3 && f[1].trimmed() == f[2].trimmed() && f[2].trimmed().toInt() > 0;
}

// Hex byte pairs, blanks and line breaks allowed between them.
std::optional<QByteArray> ParseHex(const QString& text) {
    QByteArray digits;
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        if (!std::isxdigit(c.unicode() < 0x80 ? c.toLatin1() : 'x'))
            return std::nullopt;
        digits.append(c.toLatin1());
    }
    if (digits.size() % 2 != 0)
        return std::nullopt;
    return QByteArray::fromHex(digits);
}

} // namespace

CTcpIpPage::CTcpIpPage(QWidget* parent) : CPageDialog(parent) {
    m_nStep = kStepIdle;
    for (const int code : {WM_RSP_OK, WM_RSP_ERROR, WM_RSP_CONNECT, WM_RSP_RXGET, WM_RSP_CLOSED,
                           WM_RSP_SHUT, WM_RSP_SEND_OK, WM_RSP_PROMPT, WM_RSP_OTHER, WM_RSP_NEW_SMS})
        MapMessage(code, &CTcpIpPage::OnReply);
}

void CTcpIpPage::OnInitDialog() {
    auto button = [this](const QString& text, const char* name, int x, int y, int cx, int cy) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(platform::DluToPixels(this, x, y, cx, cy));
        return b;
    };

    m_ipTarget = new CIpAddressEdit(this);
    m_ipTarget->setObjectName(QStringLiteral("m_ipTarget"));
    m_ipTarget->setGeometry(platform::DluToPixels(this, 42, 8, 71, 12));
    AddLabel(tr("目标地址:"), 7, 10, 32, 8, Qt::AlignRight, m_ipTarget->Field(0));

    m_editPort = new QLineEdit(this);
    m_editPort->setObjectName(QStringLiteral("m_editPort"));
    m_editPort->setGeometry(platform::DluToPixels(this, 135, 8, 25, 12));
    // The port goes into the command line: digits only, so nothing typed can
    // end or extend the command.
    m_editPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), this));
    AddLabel(tr("端口:"), 113, 10, 19, 8, Qt::AlignRight, m_editPort);

    m_comboProtocol = new QComboBox(this);
    m_comboProtocol->setObjectName(QStringLiteral("m_comboProtocol"));
    m_comboProtocol->setGeometry(platform::DluToPixels(this, 42, 23, 37, 12));
    m_comboProtocol->setEditable(true);
    m_comboProtocol->setInsertPolicy(QComboBox::NoInsert);
    AddLabel(tr("通讯协议:"), 7, 25, 32, 8, Qt::AlignRight, m_comboProtocol);

    m_btnOpenNet = button(tr("开启网络"), "m_btnOpenNet", 83, 23, 37, 12);
    m_btnCloseNet = button(tr("关闭网络"), "m_btnCloseNet", 123, 23, 37, 12);
    m_btnConnect = button(tr("建立连接"), "m_btnConnect", 1, 38, 38, 12);
    m_btnCloseConn = button(tr("关闭连接"), "m_btnCloseConn", 42, 38, 37, 12);
    m_btnSend = button(tr("发送数据"), "m_btnSend", 83, 38, 37, 12);
    // The receive box now keeps everything received, so this button empties it.
    m_btnClearRecv = button(tr("清空接收"), "m_btnClearRecv", 123, 38, 37, 12);

    m_chkRecvHex = new QCheckBox(QStringLiteral("HEX"), this);
    m_chkRecvHex->setObjectName(QStringLiteral("m_chkRecvHex"));
    m_chkRecvHex->setGeometry(platform::DluToPixels(this, 42, 55, 28, 10));
    m_editRecv = new QPlainTextEdit(this);
    m_editRecv->setObjectName(QStringLiteral("m_editRecv"));
    m_editRecv->setGeometry(platform::DluToPixels(this, 1, 66, 158, 60));
    m_editRecv->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editRecv->setReadOnly(true);
    m_editRecv->setTabChangesFocus(true);
    AddLabel(tr("接收缓冲区:"), 1, 56, 37, 8, Qt::AlignLeft, m_editRecv);

    m_chkSendHex = new QCheckBox(QStringLiteral("HEX"), this);
    m_chkSendHex->setObjectName(QStringLiteral("m_chkSendHex"));
    m_chkSendHex->setGeometry(platform::DluToPixels(this, 42, 129, 28, 10));
    m_editSend = new QPlainTextEdit(this);
    m_editSend->setObjectName(QStringLiteral("m_editSend"));
    m_editSend->setGeometry(platform::DluToPixels(this, 1, 140, 158, 59));
    m_editSend->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editSend->setTabChangesFocus(true);
    AddLabel(tr("发送缓冲区:"), 1, 130, 37, 8, Qt::AlignLeft, m_editSend);

    connect(m_btnOpenNet, &QPushButton::clicked, this, &CTcpIpPage::OnOpenNetwork);
    connect(m_btnCloseNet, &QPushButton::clicked, this, &CTcpIpPage::OnCloseNetwork);
    connect(m_btnConnect, &QPushButton::clicked, this, &CTcpIpPage::OnConnect);
    connect(m_btnCloseConn, &QPushButton::clicked, this, &CTcpIpPage::OnCloseConnection);
    connect(m_btnSend, &QPushButton::clicked, this, &CTcpIpPage::OnSend);
    connect(m_btnClearRecv, &QPushButton::clicked, this, &CTcpIpPage::OnClearReceive);
    connect(m_chkRecvHex, &QCheckBox::toggled, this, &CTcpIpPage::OnRecvHexToggled);

    m_comboProtocol->addItem(QStringLiteral("TCP"));
    m_comboProtocol->addItem(QStringLiteral("UDP"));
    m_comboProtocol->setCurrentIndex(0);
    m_ipTarget->SetAddress(127, 0, 0, 1);
    m_editPort->setText(QString::number(kDefaultPort));
    SetButtons(1, 0, 0, 0, 0);
}

void CTcpIpPage::SetButtons(int openNet, int closeNet, int connect, int closeConn, int send) {
    const std::pair<QPushButton*, int> rows[] = {{m_btnOpenNet, openNet},
                                                 {m_btnCloseNet, closeNet},
                                                 {m_btnConnect, connect},
                                                 {m_btnCloseConn, closeConn},
                                                 {m_btnSend, send}};
    for (const auto& [b, on] : rows)
        if (b && on >= 0)
            b->setEnabled(on != 0);
}

bool CTcpIpPage::Transmit(const QByteArray& text) { return SendText(text); }

// ---- buttons ----

void CTcpIpPage::OnOpenNetwork() {
    IPageHost* host = Host();
    if (!host || !host->ModuleReady()) {
        platform::MessageBox(this, tr("模块尚未被初始化"));
        return;
    }
    ToIdleLink();
    m_bringUp = host->Family().TcpBringUp();
    m_nStep = kStepBegin;
    StepOnOk();
}

void CTcpIpPage::OnCloseNetwork() {
    ToIdleLink();
    m_nStep = kStepClosingNet;
    Transmit(Family().TcpShut());
}

void CTcpIpPage::OnConnect() {
    if (m_nStep != kStepOpen) {
        platform::MessageBox(this, tr("请先打开GPRS"));
        return;
    }
    if (m_ipTarget->IsBlank()) {
        platform::MessageBox(this, tr("请输入目标IP地址"));
        return;
    }
    const QString port = m_editPort->text();
    if (port.isEmpty()) {
        platform::MessageBox(this, tr("请输入目标端口"));
        return;
    }
    bool ok = false;
    const int portNumber = port.toInt(&ok);
    if (!ok || portNumber < 1 || portNumber > 65535) {
        platform::MessageBox(this, tr("目标端口应为 1 到 65535 之间的数字"));
        return;
    }
    const QString protocol = m_comboProtocol->currentText().trimmed().toUpper();
    if (protocol != QStringLiteral("TCP") && protocol != QStringLiteral("UDP")) {
        platform::MessageBox(this, tr("通讯协议应为 TCP 或 UDP"));
        return;
    }
    m_bUdp = protocol == QStringLiteral("UDP");
    if (m_bUdp && !Family().TcpUdpAsConnection()) {
        platform::MessageBox(this, tr("此模块 (%1) 的 UDP 须每次发送指明对方地址, 本页只支持 TCP")
                                       .arg(QString::fromLatin1(Family().name)));
        return;
    }
    Transmit(Family().TcpConnect(protocol.toLatin1(), m_ipTarget->Text().toLatin1(), portNumber));
}

void CTcpIpPage::OnCloseConnection() {
    m_nStep = kStepOpen;
    m_sendQueue.clear();
    m_fetchWanted = false;
    Transmit(Family().TcpClose());
}

void CTcpIpPage::OnSend() {
    if (m_nStep != kStepConnected) {
        platform::MessageBox(this, tr("请先建立网络连接"));
        return;
    }
    const QString text = m_editSend->toPlainText();
    if (text.isEmpty()) {
        platform::MessageBox(this, tr("发送缓冲区无数据"));
        return;
    }
    QByteArray bytes;
    if (m_chkSendHex->isChecked()) {
        const std::optional<QByteArray> parsed = ParseHex(text);
        if (!parsed) {
            platform::MessageBox(this, tr("HEX数据格式错误, 应为成对的十六进制数字, 如: 41 42 1A"));
            return;
        }
        bytes = *parsed;
        if (bytes.isEmpty()) {
            platform::MessageBox(this, tr("发送缓冲区无数据"));
            return;
        }
    } else {
        QString lines = text;
        lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n")); // the line breaks of a Windows edit
        const std::optional<QByteArray> gbk = platform::ToGbk(lines);
        if (!gbk) {
            platform::MessageBox(this, tr("发送缓冲区含有无法用 GBK 表示的字符, 未发送"));
            return;
        }
        bytes = *gbk;
    }
    if (static_cast<std::size_t>(bytes.size()) > CMD_BUF_SIZE - 4) {
        platform::MessageBox(this, tr("发送数据超过 1 MiB 缓冲区, 未发送"));
        return;
    }
    // A datagram is sent whole or not at all: split, it would reach the
    // peer as several.
    if (m_bUdp && bytes.size() > kSendMax) {
        platform::MessageBox(this, tr("UDP 数据报最多 %1 字节, 当前 %2 字节, 未发送").arg(kSendMax).arg(bytes.size()));
        return;
    }
    // The module takes at most kSendMax bytes per send: longer data goes as
    // several sends, in order; typed text is cut only between characters.
    // Ctrl-Z or ESC would end or cancel a prompt's data, so such a piece goes
    // with its length announced.
    const bool typed = !m_chkSendHex->isChecked();
    for (qsizetype at = 0, take = 0; at < bytes.size(); at += take) {
        take = std::min<qsizetype>(kSendMax, bytes.size() - at);
        if (typed && at + take < bytes.size()) {
            qsizetype end = 0; // the last character boundary within the piece
            for (qsizetype i = at; i < at + take;) {
                const qsizetype width = platform::IsGbkLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
                if (i + width > at + take)
                    break;
                i += width;
                end = i - at;
            }
            take = std::max<qsizetype>(end, 1);
        }
        Piece piece;
        piece.bytes = bytes.mid(at, take);
        piece.fixedLength = Family().TcpSendAlwaysCounted() || piece.bytes.contains('\x1A') ||
                            piece.bytes.contains('\x1B');
        m_sendQueue.push_back(std::move(piece));
    }
    Pump();
}

void CTcpIpPage::OnClearReceive() {
    m_rxRaw.clear();
    m_rxPending.clear();
    m_editRecv->clear();
}

void CTcpIpPage::OnRecvHexToggled() {
    m_rxPending.clear();
    m_editRecv->setPlainText(Render(m_rxRaw, true));
    m_editRecv->verticalScrollBar()->setValue(m_editRecv->verticalScrollBar()->maximum());
}

// ---- the link's traffic ----

void CTcpIpPage::Pump() {
    if (m_sendState != SendState::Idle || m_fetching)
        return;
    // Hidden, the page sends only between other pages' exchanges, and only
    // what cannot wait: a send would ask for a prompt that another page's
    // next command could fill.
    const bool shown = IsShownPage();
    if (!shown && !LineIdle())
        return;
    if (m_shutOwed) {
        m_shutOwed = false;
        m_nStep = kStepClosingNet;
        if (!Transmit(Family().TcpShut()))
            SetButtons(0, 1, 0, 0, 0);
        return;
    }
    const bool canSend = !m_sendQueue.empty() && shown;
    // Fetches and sends take turns, so that neither a busy peer nor a long
    // text holds up the other.
    if (m_fetchWanted && (!canSend || !m_lastWasFetch)) {
        m_fetchWanted = false;
        m_lastWasFetch = true;
        m_fetching = Transmit(Family().TcpFetch(kSendMax));
        return;
    }
    if (!canSend)
        return;
    m_current = std::move(m_sendQueue.front());
    m_sendQueue.pop_front();
    m_lastWasFetch = false;
    const QByteArray command =
        Family().TcpSend(static_cast<int>(m_current.bytes.size()), m_current.fixedLength);
    if (Transmit(command))
        m_sendState = SendState::WaitPrompt;
    else
        m_sendQueue.clear();
}

void CTcpIpPage::OnLineIdle() { Pump(); }

void CTcpIpPage::OnPageShown() {
    TellLater();
    Pump();
}

void CTcpIpPage::OnModuleReport(const QByteArray& line) {
    // A restarted or switched-off module has no IP stack and no link.
    if (!IsRestartGreeting(line) && !line.endsWith("POWER DOWN"))
        return;
    ToIdleLink();
    m_shutOwed = false;
    m_nStep = kStepIdle;
    SetButtons(1, 0, 0, 0, 0);
}

void CTcpIpPage::OnPortChanged(bool open) {
    (void)open;
    ToIdleLink();
    m_shutOwed = false;
    m_nStep = kStepIdle;
    SetButtons(1, 0, 0, 0, 0);
}

void CTcpIpPage::OnExchangeEnded(ExchangeEnd why, const QByteArray& command) {
    // The window has ended the exchange and framing starts afresh there:
    // so does the reader here.
    m_reader.Reset();
    const bool wasFetch = m_fetching;
    m_fetching = false;
    // A closed port resets the page as a whole, and so does the restart
    // report that follows a restart.
    if (why == ExchangeEnd::PortClosed || why == ExchangeEnd::Restart)
        return;
    if (wasFetch) {
        // Whatever the module still holds is announced again by its next
        // notice; queued sends stay queued.
        Pump();
        return;
    }
    if (m_sendState != SendState::Idle) {
        m_sendState = SendState::Idle;
        m_sendQueue.clear();
        SetButtons(0, 0, 0, 1, 1);
        Tell(tr("发送未完成 (%1), 其余数据未发送").arg(DescribeExchangeEnd(why)));
        return;
    }
    // A step of the bring-up, a connect, a close or a shut that got no
    // final result: what the module did is unknown, so the network can be
    // closed (which always works) or opened again.
    m_nStep = kStepIdle;
    SetButtons(1, 1, 0, 0, 0);
    Tell(tr("命令 %1 未完成: %2").arg(QString::fromLatin1(command), DescribeExchangeEnd(why)));
}

void CTcpIpPage::ToIdleLink() {
    // Starts the link's traffic afresh: a reply cut short must not turn
    // every later reply into data, and nothing waits for a prompt or a
    // fetch that will not come.
    m_reader.Reset();
    m_sendQueue.clear();
    m_sendState = SendState::Idle;
    m_fetching = false;
    m_fetchWanted = false;
    m_ipError.clear();
}

void CTcpIpPage::OnReply() {
    std::vector<CipEvent> events;
    m_reader.Feed(ReplyBytes(), events);
    for (CipEvent& e : events)
        m_events.push_back(std::move(e));
    // A handler may send, and a reply may be handed over while it does (or
    // while a message box is up); it joins the queue so that order holds.
    if (m_inReply)
        return;
    m_inReply = true;
    while (!m_events.empty()) {
        const CipEvent event = std::move(m_events.front());
        m_events.pop_front();
        HandleEvent(event);
    }
    m_inReply = false;
}

void CTcpIpPage::HandleEvent(const CipEvent& event) {
    switch (event.kind) {
    case CipEvent::Line:
        HandleLine(event.bytes);
        break;
    case CipEvent::Prompt:
        OnRspPrompt();
        break;
    case CipEvent::Data:
        AppendReceived(event.bytes);
        break;
    case CipEvent::FetchDone:
        m_fetching = false;
        if (event.left > 0)
            m_fetchWanted = true;
        Pump();
        break;
    }
}

void CTcpIpPage::HandleLine(const QByteArray& line) {
    const QByteArray text = line.trimmed();
    if (text.startsWith("+IP ERROR:")) {
        m_ipError = text.mid(10).trimmed(); // the ERROR that follows says what failed
        return;
    }
    if (text == "OK" && m_sendState == SendState::WaitSendOk && Family().TcpSendAlwaysCounted()) {
        // The LTE families take the payload with OK; "+CIPSEND:" confirms it later.
        m_sendState = SendState::Idle;
        SetButtons(0, 0, 0, 1, 1);
        Pump();
    } else if (text == "OK") {
        StepOnOk();
    } else if (text == "ERROR" || text.startsWith("+CME ERROR")) {
        OnRspError();
    } else if (text == "CONNECT OK" || text == "ALREADY CONNECT") {
        m_nStep = kStepConnected;
        SetButtons(0, 0, 0, 1, 1);
    } else if (text == "CONNECT FAIL") {
        // Holds "CONNECT" but is a failure: a new connect stays possible.
        m_nStep = kStepOpen;
        SetButtons(0, 1, 1, 0, 0);
        Tell(tr("连接失败"));
    } else if (text == "SEND OK") {
        if (m_sendState == SendState::WaitSendOk)
            m_sendState = SendState::Idle;
        SetButtons(0, 0, 0, 1, 1);
        Pump();
    } else if (text == "SEND FAIL") {
        m_sendState = SendState::Idle;
        m_sendQueue.clear();
        Tell(tr("发送失败"));
        Pump();
    } else if (text.startsWith("+NETOPEN:")) {
        if (m_nStep != kStepNetOpening)
            return;
        if (LastNumber(text) == 0) {
            m_nStep = kStepOpen;
            SetButtons(0, 1, 1, -1, 0);
        } else {
            m_nStep = kStepIdle;
            SetButtons(1, 1, 0, 0, 0);
            Tell(tr("开启网络失败 (%1)").arg(QString::fromLatin1(text)));
        }
    } else if (text.startsWith("+CIPOPEN:")) {
        if (m_nStep != kStepOpen)
            return;
        if (LastNumber(text) == 0) {
            m_nStep = kStepConnected;
            SetButtons(0, 0, 0, 1, 1);
        } else {
            SetButtons(0, 1, 1, 0, 0);
            Tell(tr("连接失败 (%1)").arg(QString::fromLatin1(text)));
        }
    } else if (text.startsWith("+CIPSEND:")) {
        if (!SendConfirmed(text)) {
            m_sendQueue.clear();
            Tell(tr("发送失败 (%1)").arg(QString::fromLatin1(text)));
        }
    } else if (text.startsWith("+NETCLOSE:")) {
        m_nStep = kStepShut;
        ToIdleLink();
        SetButtons(1, 0, 0, 0, 0);
    } else if (text == "CLOSE OK" || text == "NO CARRIER" || text == "CLOSED" || text.startsWith("+CIPCLOSE:") ||
               text.startsWith("+IPCLOSE:")) {
        // "+IPCLOSE: <link>,<reason>": 1 the peer closed, 2 a send timed out.
        const bool peerCode = text == "CLOSED" || (text.startsWith("+IPCLOSE:") && LastNumber(text) != 0);
        if (text.startsWith("+CIPCLOSE:") && m_nStep == kStepClosingNet)
            return; // one per socket as the data service stops; "+NETCLOSE:" ends it
        const bool byPeer = peerCode && m_nStep == kStepConnected;
        m_nStep = kStepOpen;
        ToIdleLink();
        SetButtons(0, 1, 1, 0, 0);
        if (byPeer)
            Tell(tr("连接已被对方关闭"));
    } else if (text == "SHUT OK") {
        m_nStep = kStepShut;
        ToIdleLink();
        SetButtons(1, 0, 0, 0, 0);
    } else if (text == "+PDP: DEACT" || text.startsWith("+CIPEVENT:")) {
        // The context is gone; the module takes no new link until its IP
        // stack has been shut, so shut it and let the user open it again.
        ToIdleLink();
        m_nStep = kStepOpen;
        SetButtons(0, 0, 0, 0, 0);
        m_shutOwed = true;
        Pump();
        Tell(tr("GPRS 连接已断开, 网络已关闭, 请重新开启网络"));
    } else if (CipRxGetReader::IsDataNotice(text)) {
        m_fetchWanted = true;
        Pump();
    }
}

void CTcpIpPage::StepOnOk() {
    auto next = [this](const QByteArray& command, int step) {
        if (Transmit(command)) {
            m_nStep = step;
        } else {
            m_nStep = kStepIdle;
            SetButtons(1, 0, 0, 0, 0);
        }
    };
    switch (m_nStep) {
    case kStepBegin:
        if (!m_bringUp.empty())
            next(m_bringUp.front(), kStepBringUp);
        break;
    case kStepConnected:
        SetButtons(0, 1, 0, -1, 1);
        break;
    case kStepShut:
        m_nStep = kStepIdle;
        SetButtons(1, 0, 0, -1, 0);
        break;
    default: {
        // The family's bring-up; kStepOpen: the OK ahead of a connection's result.
        const int index = m_nStep - kStepBringUp;
        if (index < 0 || index >= static_cast<int>(m_bringUp.size()))
            break;
        if (index + 1 < static_cast<int>(m_bringUp.size())) {
            next(m_bringUp[static_cast<std::size_t>(index + 1)], m_nStep + 1);
        } else if (Family().TcpOpenResultFollows()) {
            m_nStep = kStepNetOpening;
        } else {
            m_nStep = kStepOpen;
            SetButtons(0, 1, 1, -1, 0);
        }
        break;
    }
    }
}

void CTcpIpPage::OnRspError() {
    const QByteArray ipError = std::exchange(m_ipError, QByteArray());
    if (m_fetching && ipError.startsWith("No data")) {
        // The LTE families answer a fetch of nothing with an error.
        m_fetching = false;
        Pump();
        return;
    }
    if (ipError.contains("already opened") && m_nStep >= kStepBringUp &&
        m_nStep - kStepBringUp + 1 == static_cast<int>(m_bringUp.size())) {
        // The data service is up from before: the link can be opened.
        m_nStep = kStepOpen;
        SetButtons(0, 1, 1, -1, 0);
        return;
    }
    // A send or fetch the module refused is over; nothing more comes for it.
    ToIdleLink();
    SetButtons(0, 1, 0, 0, 0);
}

void CTcpIpPage::OnRspPrompt() {
    // Only a prompt this page asked for gets a payload.
    if (m_sendState != SendState::WaitPrompt)
        return;
    QByteArray payload = m_current.bytes;
    if (!m_current.fixedLength)
        payload.append("\x1A\r\n");
    m_sendState = SendState::WaitSendOk;
    // Text goes as text, so the log shows it as typed; only bytes holding a
    // NUL need the counted form.
    const bool sent = payload.contains('\0')
                          ? SendPayload(payload.constData(), static_cast<std::uint32_t>(payload.size()))
                          : SendText(payload);
    if (!sent) {
        m_sendState = SendState::Idle;
        m_sendQueue.clear();
    }
}

// ---- the receive box ----

QString CTcpIpPage::Render(const QByteArray& bytes, bool keepPending) {
    if (m_chkRecvHex && m_chkRecvHex->isChecked()) {
        QString out;
        out.reserve(bytes.size() * 3);
        for (const char b : bytes)
            out += QString::asprintf("%02X ", static_cast<unsigned char>(b));
        return out;
    }
    QByteArray all = m_rxPending + bytes;
    m_rxPending.clear();
    // A GBK character split between two fetches waits for its second byte.
    qsizetype end = 0;
    while (end < all.size()) {
        if (platform::IsGbkLeadByte(static_cast<unsigned char>(all[end]))) {
            if (end + 1 >= all.size())
                break;
            end += 2;
        } else {
            end += 1;
        }
    }
    if (keepPending && end < all.size()) {
        m_rxPending = all.mid(end);
        all.truncate(end);
    }
    all.replace("\r", ""); // lines break on LF; a CR alone would show a second break
    return platform::FromGbk(all);
}

void CTcpIpPage::AppendReceived(const QByteArray& bytes) {
    m_rxRaw.append(bytes);
    if (m_rxRaw.size() > kRecvMaxBytes) {
        // Drop the oldest quarter at once so that redraws stay rare.
        m_rxRaw.remove(0, m_rxRaw.size() - kRecvMaxBytes * 3 / 4);
        m_rxPending.clear();
        m_editRecv->setPlainText(Render(m_rxRaw, true));
    } else {
        QTextCursor cursor(m_editRecv->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(Render(bytes, true));
    }
    m_editRecv->verticalScrollBar()->setValue(m_editRecv->verticalScrollBar()->maximum());
}
