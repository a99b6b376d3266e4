#include "app/CMainDlg.h"

#include "app/CAboutDlg.h"
#include "app/CPageTabCtrl.h"
#include "app/SystemMenu.h"
#include "app/TrafficLog.h"
#include "pages/CAtCmdPage.h"
#include "pages/CConfigPage.h"
#include "pages/CMmsPage.h"
#include "pages/CPhonePage.h"
#include "pages/CSmsPage.h"
#include "pages/CTcpIpPage.h"
#include "platform/DialogLook.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"

#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <cstring>

static void InitQuilletResources() { Q_INIT_RESOURCE(quillet); }

namespace {
const QColor kTxColour(200, 0, 0);
const QColor kRxColour(0, 186, 0);
constexpr int kLeftWidth = 286;
constexpr int kInfoHeight = 88;
} // namespace

QString CMainDlg::WindowTitle() {
    return QStringLiteral("Quillet For SIM900 MMS V1.0 - Quillet, an open-source SIM900 test tool");
}

CMainDlg::CMainDlg(QWidget* parent)
    : QDialog(parent), m_clock([] { return QDateTime::currentDateTimeUtc(); }) {
    InitQuilletResources();
    m_pCmdBuf = new std::uint8_t[CMD_BUF_SIZE];
    std::memset(m_pCmdBuf, 0, CMD_BUF_SIZE);

    setObjectName(QStringLiteral("mainDlg"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setMinimumSize(800, 600);
    setFont(platform::DialogFont());
    setWindowIcon(QIcon(QStringLiteral(":/quillet/quillet.png")));
    setWindowTitle(WindowTitle());

    m_editInfo = new QPlainTextEdit(this);
    m_editInfo->setObjectName(QStringLiteral("editInfo"));
    m_editInfo->setAccessibleName(QStringLiteral("信息"));
    m_editInfo->setReadOnly(true);
    m_editInfo->setLineWrapMode(QPlainTextEdit::NoWrap);

    m_logModel = new TrafficLogModel(this);
    m_listLog = new QTableView(this);
    m_listLog->setObjectName(QStringLiteral("listLog"));
    m_listLog->setAccessibleName(QStringLiteral("通信记录表"));
    m_listLog->setModel(m_logModel);
    m_listLog->setItemDelegate(new TrafficCellDelegate(m_listLog));
    m_listLog->setShowGrid(true);
    m_listLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listLog->setWordWrap(false);
    m_listLog->setTextElideMode(Qt::ElideRight);
    m_listLog->verticalHeader()->hide();
    // Fixed row heights keep a table of many thousands of rows cheap.
    m_listLog->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_listLog->verticalHeader()->setDefaultSectionSize(m_listLog->fontMetrics().height() + 4);
    m_listLog->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_listLog->horizontalHeader()->setStretchLastSection(false);

    m_richLog = new QPlainTextEdit(this);
    m_richLog->setObjectName(QStringLiteral("richLog"));
    m_richLog->setAccessibleName(QStringLiteral("通信记录"));
    m_richLog->setUndoRedoEnabled(false);
    m_richLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_tab = new CPageTabCtrl(this);
    m_tab->setObjectName(QStringLiteral("pageTab"));
    connect(m_tab, &CPageTabCtrl::TabContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("关于 Quillet (&A)..."), this, &CMainDlg::ShowAbout);
        menu.exec(pos);
    });

    m_pageAtCmd = new CAtCmdPage;
    m_pageTcpIp = new CTcpIpPage;
    m_pagePhone = new CPhonePage;
    m_pageSms = new CSmsPage;
    m_pageMms = new CMmsPage;
    m_pageConfig = new CConfigPage;

    // OnInitDialog: system menu, pages, table columns, information text.
    AddAboutToSystemMenu(this, QStringLiteral("关于 Quillet (&A)..."));
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &CMainDlg::ShowAbout);

    m_tab->AddPage(QStringLiteral("配置"), m_pageConfig, 134);
    m_tab->AddPage(QStringLiteral("短信"), m_pageSms, 135);
    m_tab->AddPage(QStringLiteral("彩信"), m_pageMms, 139);
    m_tab->AddPage(QStringLiteral("TCP/IP"), m_pageTcpIp, 138);
    m_tab->AddPage(QStringLiteral("电话"), m_pagePhone, 137);
    m_tab->AddPage(QStringLiteral("AT命令"), m_pageAtCmd, 136);
    m_tab->CreatePages();

    const int widths[] = {28, 88, 88, 280};
    // The widths suit the dialog font; a wider fallback font still shows a
    // whole time stamp and action.
    const QFontMetrics fm(m_listLog->font());
    const QString widest[] = {QString(), QStringLiteral("00:00:00:000"),
                              QStringLiteral("IRP_MJ_WRITE"), QString()};
    for (int i = 0; i < TrafficLogModel::ColumnCount; ++i)
        m_listLog->setColumnWidth(i, std::max(widths[i], fm.horizontalAdvance(widest[i]) + 12));

    m_editInfo->setPlainText(QStringLiteral(
        "Quillet For SIM900 MMS V1.0, 开源的 SIM900 测试工具\n"
        "没有模块时, 可用模拟器 quillet-sim 代替\n"
        "关于与许可: 按 F1 或在页面标签上点右键\n"
        "问题与建议请提交到本项目的问题跟踪"));

    m_viewTimer = new QTimer(this);
    m_viewTimer->setSingleShot(true);
    m_viewTimer->setInterval(kViewFrameMs);
    connect(m_viewTimer, &QTimer::timeout, this, [this] { UpdateViews(false); });

    resize(1000, 700);
    LayoutControls();
}

CMainDlg::~CMainDlg() {
    // No notification may reach the window or a page once teardown begins.
    m_port.Close();
    delete m_tab;
    m_tab = nullptr;
    delete[] m_pCmdBuf;
    m_pCmdBuf = nullptr;
}

void CMainDlg::SetClock(Clock clock) { m_clock = std::move(clock); }

void CMainDlg::AddPortName(const QString& name) { m_pageConfig->AddPortName(name); }

void CMainDlg::ShowAbout() {
    CAboutDlg about(this);
    about.exec();
}

LogStamp CMainDlg::Now() const { return LogStamp::FromUtc(m_clock()); }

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
    const QRect c = rect();
    const int right = c.right() + 1;
    const int bottom = c.bottom() + 1;
    m_tab->setGeometry(c.left(), c.top(), kLeftWidth, bottom - kInfoHeight - c.top());
    m_editInfo->setGeometry(c.left(), bottom - kInfoHeight, kLeftWidth, kInfoHeight);
    m_richLog->setGeometry(c.left() + 288, c.top(), right - (c.left() + 288), bottom / 2 - c.top());
    m_listLog->setGeometry(c.left() + 288, bottom / 2 + 2, right - (c.left() + 288),
                           bottom - (bottom / 2 + 2));
    update();
}

void CMainDlg::AppendLogEntry(bool transmit, const LogStamp& stamp, const QString& text) {
    AppendLogEntries({LogEntry{transmit, stamp, text}});
}

void CMainDlg::AppendLogEntries(const std::vector<LogEntry>& entries) {
    if (entries.empty())
        return;
    QTextCursor cursor(m_richLog->document());
    // One edit: the view lays out and repaints once for all of them. A run
    // of entries in one direction goes in as one text of one colour.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    QString run;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const LogEntry& e = entries[i];
        run += LogHeader(e.transmit, e.stamp);
        run += e.text;
        if (i + 1 < entries.size() && entries[i + 1].transmit == e.transmit)
            continue;
        QTextCharFormat format;
        format.setForeground(e.transmit ? kTxColour : kRxColour);
        format.setFontWeight(QFont::Normal);
        format.setFontUnderline(false);
        cursor.setCharFormat(format);
        cursor.insertText(run);
        run.clear();
    }
    cursor.endEditBlock();
    TrimLog();
    m_richLog->verticalScrollBar()->setValue(m_richLog->verticalScrollBar()->maximum());
}

void CMainDlg::ScheduleViewUpdate() {
    if (m_viewTimer->isActive())
        return;
    // Until the frame is due the table takes rows without repainting.
    m_listLog->setUpdatesEnabled(false);
    m_viewTimer->start();
}

void CMainDlg::UpdateViews(bool all) {
    m_viewTimer->stop();
    // A slice per frame, unless everything is needed now: a burst bigger
    // than a slice is shown over the next frames, never in one long stop,
    // and each frame paints once.
    std::size_t take = 0;
    qsizetype chars = 0;
    while (take < m_pendingLog.size() && (all || chars < kViewSliceChars))
        chars += m_pendingLog[take++].text.size() + 20;
    const auto end = m_pendingLog.begin() + static_cast<std::ptrdiff_t>(take);
    std::vector<LogEntry> entries(std::make_move_iterator(m_pendingLog.begin()),
                                  std::make_move_iterator(end));
    m_pendingLog.erase(m_pendingLog.begin(), end);
    AppendLogEntries(entries);
    if (!m_listLog->updatesEnabled()) {
        m_listLog->scrollToBottom();
        m_listLog->setUpdatesEnabled(true); // one repaint for the whole frame
        // More is waiting and the table's updates go off again at once:
        // paint this frame now, or a long burst would show no rows at all.
        if (!m_pendingLog.empty() && m_listLog->isVisible())
            m_listLog->repaint();
    }
    if (!m_pendingLog.empty())
        ScheduleViewUpdate();
}

void CMainDlg::LogReceived(const LogStamp& stamp, const char* bytes, std::size_t n) {
    const std::size_t shown = std::min(n, kLogEntryShowMax);
    const QByteArrayView head(bytes, static_cast<qsizetype>(shown));
    // Replies are mostly ASCII, which GBK leaves as it is: no converter needed.
    const bool ascii = std::all_of(head.begin(), head.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    QString text = ascii ? QString::fromLatin1(head) : platform::FromGbk(head);
    if (shown < n)
        text += QStringLiteral("…(其余 %1 字节未显示, 全部字节见下方列表)").arg(n - shown);
    m_pendingLog.push_back({false, stamp, std::move(text)});
    m_logModel->Append(false, stamp, bytes, n);
    ++m_nLogRow;
    ScheduleViewUpdate();
}

void CMainDlg::TrimLog() {
    QTextDocument* doc = m_richLog->document();
    const int count = doc->characterCount();
    if (count <= kLogMaxChars)
        return;
    // Drop whole lines from the top, a little more than the excess so that
    // trimming does not run on every entry, and little enough that one trim
    // never holds the window up.
    QTextCursor cursor(doc);
    cursor.setPosition(count - (kLogMaxChars - kLogMaxChars / 16));
    if (!cursor.movePosition(QTextCursor::NextBlock))
        cursor.movePosition(QTextCursor::End);
    cursor.setPosition(0, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

namespace {
// What an entry shows of a transfer's bytes: all of them up to the cap, then
// a note; the table keeps every byte.
QString ShownText(const QByteArray& bytes, std::size_t fullLength) {
    QString text = platform::FromGbk(bytes);
    if (static_cast<std::size_t>(bytes.size()) < fullLength)
        text += QStringLiteral("…(其余 %1 字节未显示, 全部字节见下方列表)")
                    .arg(fullLength - static_cast<std::size_t>(bytes.size()));
    return text;
}
} // namespace

bool CMainDlg::OnSerialTx(std::uint32_t wParam) {
    const char* buf = reinterpret_cast<const char*>(m_pCmdBuf);
    const bool binary = wParam != 0;
    // A count beyond the buffer cannot be read, let alone sent.
    const bool oversize = wParam > CMD_BUF_SIZE;
    const std::size_t n = binary ? std::min<std::size_t>(wParam, CMD_BUF_SIZE)
                                 : strnlen(buf, CMD_BUF_SIZE);
    const LogStamp stamp = Now();
    // Received entries still waiting for the frame go first: the log reads
    // in order, and the entry is there before any box.
    UpdateViews(true);
    const std::size_t shown = std::min(n, kLogEntryShowMax);
    const QByteArray head = binary ? RenderBinary(buf, shown)
                                   : QByteArray(buf, static_cast<qsizetype>(shown));
    AppendLogEntry(true, stamp, ShownText(head, n));
    m_logModel->Append(true, stamp, buf, n);
    ++m_nLogRow;
    m_listLog->scrollToBottom();
    const bool accepted = !oversize && m_port.Write(buf, static_cast<std::uint32_t>(n));
    // Cleared before the box: replies handled while it is up may send again.
    std::memset(m_pCmdBuf, 0, CMD_BUF_SIZE);
    if (!accepted)
        platform::MessageBox(this, QStringLiteral("请先打开串口并初始化!"));
    return accepted;
}

void CMainDlg::OnSerialRx(int code) {
    char area[RX_READOUT_SIZE];
    std::uint32_t len = sizeof area;
    m_port.ReadOut(area, len);
    len = std::min<std::uint32_t>(len, sizeof area - 1);
    area[len] = 0;
    // The whole chunk, NUL bytes included: pages that read text stop at the
    // first NUL, a page that reads data asks for ReplyLength() bytes.
    std::memcpy(m_pCmdBuf, area, len + 1);
    m_nReplyLength = len;
    LogReceived(Now(), area, len);
    if (m_tab && m_tab->m_nCurPage >= 0 && m_tab->m_nCurPage < m_tab->m_nPageCount)
        m_tab->m_pPages[m_tab->m_nCurPage]->SendMessage(code);
}

int CMainDlg::OnClearLog() {
    m_pendingLog.clear(); // they came before the clearing
    m_richLog->setPlainText(QString());
    return 0;
}

void CMainDlg::OnSerialLost() {
    LineEnded();
    m_pageConfig->OnPortLost();
}

bool CMainDlg::IsPageShown(const QWidget* page) const {
    return m_tab && page && m_tab->m_nCurPage >= 0 && m_tab->m_nCurPage < m_tab->m_nPageCount &&
           m_tab->m_pPages[m_tab->m_nCurPage] == page;
}

bool CMainDlg::LineIdle() const { return true; }

int CMainDlg::EnableSwitching(int enable) { return m_tab ? m_tab->EnableSwitching(enable) : 1; }

bool CMainDlg::OpenPort(const QString& name, int baud) {
    if (!m_port.Open(this, name, baud))
        return false;
    m_nBaud = baud;
    m_port.StartWorker();
    return true;
}

void CMainDlg::ClosePort() {
    m_port.Close();
    LineEnded();
    // What the port had read but never delivered is recorded like any
    // reply; no page sees it.
    const QByteArray rest = m_port.TakeUndelivered();
    if (!rest.isEmpty())
        LogReceived(Now(), rest.constData(), static_cast<std::size_t>(rest.size()));
}

void CMainDlg::WatchLine(const QWidget* page, LineWatch watch) {
    if (watch)
        m_lineWatches[page] = std::move(watch);
    else
        m_lineWatches.erase(page);
}

void CMainDlg::OnSerialWritten() {
    const std::uint64_t unwritten = m_port.BytesUnwritten();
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
