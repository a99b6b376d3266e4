#include "app/CMainDlg.h"

#include "app/CAboutDlg.h"
#include "app/CPageTabCtrl.h"
#include "app/SystemMenu.h"
#include "app/TrafficSaving.h"
#include "pages/CAtCmdPage.h"
#include "pages/CConfigPage.h"
#include "pages/CMmsPage.h"
#include "pages/CPhonePage.h"
#include "pages/CSmsPage.h"
#include "pages/CTcpIpPage.h"
#include "platform/DialogLook.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QShortcut>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

static void InitQuilletResources() { Q_INIT_RESOURCE(quillet); }

namespace {
constexpr int kLeftWidth = 286;
constexpr int kInfoHeight = 88;
} // namespace

QString CMainDlg::WindowTitle() {
    return QStringLiteral("Quillet For SIM900 MMS V1.0 - Quillet, an open-source SIM900 test tool");
}

CMainDlg::CMainDlg(QWidget* parent)
    : QDialog(parent) {
    InitQuilletResources();
    // Zeroed pages from the system, mapped on their own: a megabyte that
    // costs no memory until a page of it is written.
    void* buf = ::mmap(nullptr, CMD_BUF_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (buf == MAP_FAILED)
        throw std::bad_alloc();
    m_pCmdBuf = static_cast<std::uint8_t*>(buf);

    setObjectName(QStringLiteral("mainDlg"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setMinimumSize(800, 600);
    setFont(platform::DialogFont());
    {
        // Our own PNG, read as one: asked to guess a file's format, Qt loads
        // every image plugin (GIF, ICO, JPEG) to ask each whether it knows it.
        QImageReader icon(QStringLiteral(":/quillet/quillet.png"), "png");
        icon.setAutoDetectImageFormat(false);
        setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));
    }
    setWindowTitle(WindowTitle());

    m_editInfo = new QPlainTextEdit(this);
    m_editInfo->setObjectName(QStringLiteral("editInfo"));
    m_editInfo->setAccessibleName(tr("信息"));
    m_editInfo->setReadOnly(true);
    // Wrapped: the longer lines do not fit the box beside the pages.
    m_editInfo->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    m_traffic = new TrafficPane(this);

    m_tab = new CPageTabCtrl(this);
    m_tab->setObjectName(QStringLiteral("pageTab"));
    connect(m_tab, &CPageTabCtrl::TabContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        menu.addAction(tr("关于 Quillet (&A)..."), this, &CMainDlg::ShowAbout);
        menu.exec(pos);
    });

    connect(m_tab, &CPageTabCtrl::PageShown, this, [this](int) { OnPageShown(); });

    m_foot = new CWindowFoot(this);
    connect(m_foot, &CWindowFoot::GoRequested, this, &CMainDlg::OnNoticeGo);

    m_pageAtCmd = new CAtCmdPage;
    m_pageTcpIp = new CTcpIpPage;
    m_pagePhone = new CPhonePage;
    m_pageSms = new CSmsPage;
    m_pageMms = new CMmsPage;
    m_pageConfig = new CConfigPage;

    // OnInitDialog: system menu, pages, information text.
    AddAboutToSystemMenu(this, tr("关于 Quillet (&A)..."));
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &CMainDlg::ShowAbout);

    m_tab->AddPage(tr("配置"), m_pageConfig, 134);
    m_tab->AddPage(tr("短信"), m_pageSms, 135);
    m_tab->AddPage(tr("彩信"), m_pageMms, 139);
    m_tab->AddPage(QStringLiteral("TCP/IP"), m_pageTcpIp, 138);
    m_tab->AddPage(tr("电话"), m_pagePhone, 137);
    m_tab->AddPage(tr("AT命令"), m_pageAtCmd, 136);
    m_tab->CreatePages();

    m_editInfo->setPlainText(tr(
        "Quillet For SIM900 MMS V1.0, 开源的 SIM900 测试工具\n"
        "没有模块时, 可用模拟器 quillet-sim 代替\n"
        "关于与许可: 按 F1 或在页面标签上点右键\n"
        "问题与建议请提交到本项目的问题跟踪"));

    resize(1000, 700);
    LayoutControls();
}

CMainDlg::~CMainDlg() {
    // No notification may reach the window or a page once teardown begins.
    m_line.Port().Close();
    delete m_tab;
    m_tab = nullptr;
    ::munmap(m_pCmdBuf, CMD_BUF_SIZE);
    m_pCmdBuf = nullptr;
}

void CMainDlg::AddPortName(const QString& name) { m_pageConfig->AddPortName(name); }

void CMainDlg::ShowAbout() {
    CAboutDlg about(this);
    about.exec();
}

int CMainDlg::InfoHeightNeeded() const {
    const QFontMetrics fm(m_editInfo->font());
    const int margin = static_cast<int>(std::ceil(m_editInfo->document()->documentMargin()));
    const int frame = m_editInfo->frameWidth();
    const int textWidth = kLeftWidth - 2 * frame - 2 * margin;
    int height = 0;
    for (const QString& line : m_editInfo->toPlainText().split(QLatin1Char('\n')))
        height += fm.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, line.isEmpty() ? QStringLiteral(" ") : line)
                      .height();
    return height + 2 * frame + 2 * margin + fm.lineSpacing() / 2;
}

void CMainDlg::done(int result) {
    auto* actions = findChild<TrafficActions*>(QStringLiteral("trafficActions"), Qt::FindDirectChildrenOnly);
    // A failed save keeps the window open, so that the log can be saved
    // elsewhere; closing again closes.
    if (actions && actions->RunningJob()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool saved = actions->FinishRunningSave();
        QApplication::restoreOverrideCursor();
        if (!saved)
            return;
    }
    QDialog::done(result);
}

void CMainDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayoutControls();
}

bool CMainDlg::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    if (IsAboutSysCommand(message)) {
        ShowAbout();
        *result = 0;
        return true;
    }
    return QDialog::nativeEvent(eventType, message, result);
}

void CMainDlg::LayoutControls() {
    if (!m_tab)
        return;
    QRect c = rect();
    c.setBottom(c.bottom() - m_foot->Height());
    const int right = c.right() + 1;
    const int bottom = c.bottom() + 1;
    m_foot->Place(c.left(), bottom, kLeftWidth, right);
    // The information box grows to show its whole text (English wraps to
    // more lines) where the window has room below the tallest page.
    int pagesNeed = CPageTabCtrl::kTabHeight;
    for (int i = 0; i < m_tab->m_nPageCount; ++i)
        pagesNeed = std::max(pagesNeed, CPageTabCtrl::kTabHeight + m_tab->m_pPages[i]->childrenRect().bottom() + 4);
    const int infoHeight =
        std::max(kInfoHeight, std::min(InfoHeightNeeded(), bottom - c.top() - pagesNeed));
    m_tab->setGeometry(c.left(), c.top(), kLeftWidth, bottom - infoHeight - c.top());
    m_editInfo->setGeometry(c.left(), bottom - infoHeight, kLeftWidth, infoHeight);
    m_traffic->Place(c.left() + 288, c.top(), right, bottom);
    update();
}

bool CMainDlg::OnSerialTx(std::uint32_t wParam) { return Transmit(Party::Shown, wParam); }

bool CMainDlg::SerialTxFrom(const QWidget* sender, std::uint32_t wParam) {
    return Transmit(PartyOf(sender), wParam);
}

bool CMainDlg::Transmit(Party sender, std::uint32_t wParam) {
    const char* buf = reinterpret_cast<const char*>(m_pCmdBuf);
    const bool binary = wParam != 0;
    // A count beyond the buffer cannot be read, let alone sent.
    const bool oversize = wParam > CMD_BUF_SIZE;
    const std::size_t n = binary ? std::min<std::size_t>(wParam, CMD_BUF_SIZE)
                                 : strnlen(buf, CMD_BUF_SIZE);
    bool accepted = false;
    if (oversize) {
        m_traffic->LogTransmit(buf, n, binary, true);
    } else {
        // The line decides: now, after the exchange under way, or with the
        // sender's next line end. It is recorded when it goes.
        accepted = m_line.Send(sender, QByteArray(buf, static_cast<qsizetype>(n)), binary) !=
                   LineDiscipline::Outcome::Refused;
    }
    // Cleared before the box: replies handled while it is up may send again.
    ClearCmdBuf();
    if (!accepted)
        platform::MessageBox(this, tr("请先打开串口并初始化!"));
    return accepted;
}

void CMainDlg::ClearCmdBuf() {
    // Only the pages that hold a byte are written: a page never written stays
    // unmapped (reading it maps the shared zero page), so a session of short
    // commands keeps a few KiB of the megabyte, not all of it.
    static constexpr std::size_t kPage = 4096;
    static_assert(CMD_BUF_SIZE % kPage == 0);
    static const std::uint8_t zeros[kPage] = {};
    for (std::size_t at = 0; at < CMD_BUF_SIZE; at += kPage)
        if (std::memcmp(m_pCmdBuf + at, zeros, kPage) != 0)
            std::memset(m_pCmdBuf + at, 0, kPage);
}

void CMainDlg::OnLineTransmit(Party, QByteArrayView bytes, bool binary, bool accepted) {
    m_traffic->LogTransmit(bytes.data(), static_cast<std::size_t>(bytes.size()), binary, !accepted);
}

void CMainDlg::OnLineReceived(QByteArrayView bytes) {
    // The whole chunk, NUL bytes included: pages that read text stop at the
    // first NUL, a page that reads data asks for ReplyLength() bytes.
    m_traffic->LogReceived(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

void CMainDlg::OnLineEmptyRead(int code) {
    // An empty read holds no line: the page shown hears the read's code.
    if (m_tab && m_tab->m_nCurPage >= 0 && m_tab->m_nCurPage < m_tab->m_nPageCount)
        Deliver(m_tab->m_pPages[m_tab->m_nCurPage], QByteArray(), code);
}

bool CMainDlg::CallOwnsEnds() const { return m_pagePhone && m_pagePhone->OwnsCallCodes(); }

void CMainDlg::OnLineEvents(const std::vector<RouterEvent>& events) {
    if (!m_tab || m_tab->m_nCurPage < 0 || m_tab->m_nCurPage >= m_tab->m_nPageCount)
        return;
    for (const RouterEvent& e : events) {
        if (e.kind == RouterEvent::Report) {
            OnModuleReport(e.report);
            continue;
        }
        if (e.kind == RouterEvent::Late) {
            // In the log already; no page waits for it any more.
            if (e.command != m_lastLateCommand)
                m_traffic->AppendNote(tr("迟到的回复: 命令 %1 已经结束, 回复不再交给页面").arg(platform::FromGbk(e.command)));
            m_lastLateCommand = e.command;
            continue;
        }
        // The page shown may change while an earlier event's box is up.
        CPageDialog* shown = m_tab->m_pPages[m_tab->m_nCurPage];
        CPageDialog* page = e.owner == Party::Shown ? shown : PageOf(e.owner);
        if (e.kind == RouterEvent::Ended) {
            // A closed port explains itself; a time-out or a restart is noted.
            if (e.end != ExchangeEnd::PortClosed)
                m_traffic->AppendNote((e.neverSent ? tr("命令 %1 未发出: %2") : tr("命令 %1 未得到最终结果: %2"))
                               .arg(platform::FromGbk(e.command), DescribeExchangeEnd(e.end)));
            if (page && e.owner != Party::Shown)
                page->OnExchangeEnded(e.end, e.command);
            continue;
        }
        m_lastLateCommand.clear();
        Deliver(page, e.bytes, e.code);
        if (!page)
            continue;
        if (page != m_tab->m_pPages[m_tab->m_nCurPage]) {
            m_tab->MarkPage(m_tab->IndexOf(page));
            if (e.owner == Party::Phone)
                UpdateCallNotice();
            else if (e.owner == Party::Sms && e.code == WM_RSP_NEW_SMS)
                m_foot->ShowSms();
        } else if (e.owner == Party::Phone) {
            UpdateCallNotice();
        }
    }
}

void CMainDlg::OnLineSettled() {
    // Background work of hidden pages (a fetch owed) waits for a free line.
    for (int i = 0; m_tab && i < m_tab->m_nPageCount && m_line.IsOpen(); ++i)
        if (LineIdle())
            m_tab->m_pPages[i]->OnLineIdle();
}

void CMainDlg::Deliver(CPageDialog* page, const QByteArray& bytes, int code) {
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), CMD_BUF_SIZE - 1);
    std::memcpy(m_pCmdBuf, bytes.constData(), n);
    m_pCmdBuf[n] = 0;
    m_nReplyLength = n;
    if (page)
        page->SendMessage(code);
}

CPageDialog* CMainDlg::PageOf(Party party) const {
    switch (party) {
    case Party::Config:
        return m_pageConfig;
    case Party::Sms:
        return m_pageSms;
    case Party::Mms:
        return m_pageMms;
    case Party::TcpIp:
        return m_pageTcpIp;
    case Party::Phone:
        return m_pagePhone;
    case Party::Console:
        return m_pageAtCmd;
    case Party::Shown:
        return m_tab ? m_tab->m_pPages[m_tab->m_nCurPage] : nullptr;
    case Party::Window:
        break;
    }
    return nullptr;
}

Party CMainDlg::PartyOf(const QWidget* page) const {
    if (page == m_pageConfig)
        return Party::Config;
    if (page == m_pageSms)
        return Party::Sms;
    if (page == m_pageMms)
        return Party::Mms;
    if (page == m_pageTcpIp)
        return Party::TcpIp;
    if (page == m_pagePhone)
        return Party::Phone;
    if (page == m_pageAtCmd)
        return Party::Console;
    return Party::Shown;
}

void CMainDlg::OnModuleReport(const ModuleReport& report) {
    if (report.EndsIdentification())
        m_bModuleReady = 0;
    m_foot->ShowReport(report, m_traffic->Now());
    for (int i = 0; i < m_tab->m_nPageCount; ++i)
        m_tab->m_pPages[i]->OnModuleReport(report.line);
    if (report.EndsIdentification())
        UpdateCallNotice();
}

void CMainDlg::SetModuleReady(int ready) {
    m_bModuleReady = ready;
    if (ready)
        m_foot->Identified();
}

void CMainDlg::SetFamily(const FamilyDetection& family, const QString& description) {
    m_family = family;
    // The line's response times and the owners of the family's own codes.
    m_line.SetProfile(&ProfileOf(family.family));
    m_foot->SetFamily(description);
}

void CMainDlg::UpdateCallNotice() {
    const bool hidden = !IsPageShown(m_pagePhone);
    if (hidden && m_pagePhone->IsRinging())
        m_foot->ShowCall(m_pagePhone->Caller());
    else if (m_foot->Shown() == CWindowFoot::Notice::Call)
        m_foot->Dismiss();
}

void CMainDlg::OnNoticeGo(CWindowFoot::Notice notice) {
    CPageDialog* page = notice == CWindowFoot::Notice::Call ? static_cast<CPageDialog*>(m_pagePhone)
                                                            : static_cast<CPageDialog*>(m_pageSms);
    // Under the switching lock (identification runs) the notice stays.
    if (m_tab->SwitchTo(m_tab->IndexOf(page)))
        m_foot->Dismiss();
}

void CMainDlg::OnPageShown() {
    const CWindowFoot::Notice notice = m_foot->Shown();
    if ((notice == CWindowFoot::Notice::Call && IsPageShown(m_pagePhone)) ||
        (notice == CWindowFoot::Notice::Sms && IsPageShown(m_pageSms)))
        m_foot->Dismiss();
}

int CMainDlg::OnClearLog() {
    m_traffic->ClearLog();
    return 0;
}

void CMainDlg::OnLineLost() {
    TellPortChanged(false);
    LineEnded();
    m_pageConfig->OnPortLost();
}

bool CMainDlg::IsPageShown(const QWidget* page) const {
    return m_tab && page && m_tab->m_nCurPage >= 0 && m_tab->m_nCurPage < m_tab->m_nPageCount &&
           m_tab->m_pPages[m_tab->m_nCurPage] == page;
}

bool CMainDlg::LineIdle() const { return m_line.Idle(); }

void CMainDlg::Withdraw(const QWidget* page) {
    const Party party = PartyOf(page);
    if (party != Party::Shown)
        m_line.Withdraw(party);
}

bool CMainDlg::Holds(const QWidget* page) const {
    const Party party = PartyOf(page);
    return party != Party::Shown && m_line.Holds(party);
}

QByteArray CMainDlg::PendingInput(const QWidget* page) const {
    const Party party = PartyOf(page);
    return party == Party::Shown ? QByteArray() : m_line.PendingInput(party);
}

void CMainDlg::TellPortChanged(bool open) {
    for (int i = 0; m_tab && i < m_tab->m_nPageCount; ++i)
        m_tab->m_pPages[i]->OnPortChanged(open);
}

int CMainDlg::EnableSwitching(int enable) { return m_tab ? m_tab->EnableSwitching(enable) : 1; }

bool CMainDlg::OpenPort(const QString& name, int baud) {
    if (!m_line.Open(name, baud))
        return false;
    m_nBaud = baud;
    // The log says when the session on the port began.
    m_traffic->AppendNote(tr("已打开串口 %1, %2 波特").arg(name).arg(baud));
    m_strLogPort = name;
    m_traffic->SetPortName(name);
    TellPortChanged(true);
    return true;
}

void CMainDlg::ClosePort() {
    const bool wasOpen = m_line.IsOpen();
    m_line.Close();
    TellPortChanged(false);
    LineEnded();
    // What the port had read but never delivered is recorded like any
    // reply; no page sees it.
    const QByteArray rest = m_line.TakeUndelivered();
    if (!rest.isEmpty())
        m_traffic->LogReceived(rest.constData(), static_cast<std::size_t>(rest.size()));
    if (wasOpen) // after what the port had read
        m_traffic->AppendNote(tr("已关闭串口 %1").arg(m_strLogPort));
}

void CMainDlg::WatchLine(const QWidget* page, LineWatch watch) {
    if (watch)
        m_lineWatches[page] = std::move(watch);
    else
        m_lineWatches.erase(page);
}

void CMainDlg::OnLineWritten(std::uint64_t unwritten) {
    const auto watches = m_lineWatches; // a watch may change them
    for (const auto& [page, watch] : watches)
        watch(unwritten, true);
}

void CMainDlg::LineEnded() {
    m_nBaud = 0;
    const auto watches = m_lineWatches;
    for (const auto& [page, watch] : watches)
        watch(0, false);
}
