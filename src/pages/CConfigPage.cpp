#include "pages/CConfigPage.h"

#include "pages/IPageHost.h"
#include "platform/DialogLook.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/ValueLabel.h"
#include "serial/IdReply.h"
#include "serial/OpenFailure.h"
#include "serial/PortList.h"
#include "serial/ReplyCodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int kBaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// Steps of the network check: the value names the query whose reply is
// awaited. A check that timed out waits in kStepHealthDrain for the late
// reply, so that it is not taken for the answer to something else.
constexpr int kStepHealthStart = 10;
constexpr int kStepCpin = 11;
constexpr int kStepCsq = 12;
constexpr int kStepCreg = 13;
constexpr int kStepCgatt = 14;
constexpr int kStepCops = 15;
constexpr int kStepHealthDrain = 19;
constexpr int kHealthQueries = 5;
constexpr int kIdentifyCommands = 7;
// After a report of the module, the next check on its own comes this soon.
constexpr int kRefreshAfterReportMs = 2000;

bool IsHealthStep(int step) {
    return (step >= kStepHealthStart && step <= kStepCops) || step == kStepHealthDrain;
}

// Five bars of rising height, as many filled as the signal allows; a cross
// for no signal, all hollow when nothing is known.
class SignalBarsView : public QWidget {
public:
    explicit SignalBarsView(QWidget* parent) : QWidget(parent) {}
    void SetBars(int bars, bool noSignal) {
        m_bars = bars;
        m_noSignal = noSignal;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int n = 5;
        const qreal gap = 2;
        const qreal w = (width() - gap * (n - 1)) / n;
        const QColor on(40, 110, 40);
        const QColor off(150, 150, 130);
        for (int i = 0; i < n; ++i) {
            const qreal h = height() * (i + 1) / n;
            const QRectF bar(i * (w + gap), height() - h, w, h);
            p.setPen(QPen(off, 1));
            p.setBrush(i < m_bars ? on : Qt::transparent);
            p.drawRect(bar.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        if (m_noSignal) {
            p.setPen(QPen(QColor(192, 57, 43), 2));
            const qreal s = height() * 0.45;
            p.drawLine(QPointF(1, 1), QPointF(s, s));
            p.drawLine(QPointF(s, 1), QPointF(1, s));
        }
    }

private:
    int m_bars = 0;
    bool m_noSignal = false;
};
} // namespace

CConfigPage::CConfigPage(QWidget* parent) : CPageDialog(parent) {
    setObjectName(QStringLiteral("configPage"));
}

CConfigPage::~CConfigPage() = default;

void CConfigPage::OnInitDialog() {
    m_nStep = 0;
    auto place = [this](QWidget* w, int x, int y, int cx, int cy) {
        w->setGeometry(platform::DluToPixels(this, x, y, cx, cy));
    };
    auto makeCombo = [this, &place](const char* name, int y) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QString::fromLatin1(name));
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMaxVisibleItems(12);
        place(combo, 55, y, 58, 13);
        return combo;
    };
    m_comboPort = makeCombo("comboPort", 7);
    m_comboBaud = makeCombo("comboBaud", 22);
    // Tooltips of a typed port path would be cut otherwise.
    m_comboPort->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);

    auto makeButton = [this, &place](const QString& text, const char* name, int x) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(text);
        button->setAutoDefault(false);
        place(button, x, 44, 37, 12);
        return button;
    };
    m_btnOpen = makeButton(tr("打开串口"), "btnOpenPort", 1);
    m_btnClose = makeButton(tr("关闭串口"), "btnClosePort", 43);
    m_btnInit = makeButton(tr("初始化"), "btnInitModule", 84);
    m_btnClear = makeButton(tr("清空显示"), "btnClearDisplay", 125);

    auto makeBox = [this, &place](const char* name, int y) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setReadOnly(true);
        place(box, 24, y, 109, 11);
        return box;
    };
    m_editImsi = makeBox("editImsi", 176);
    m_editMaker = makeBox("editMaker", 72);
    m_editModel = makeBox("editModel", 98);
    m_editImei = makeBox("editImei", 150);
    m_editRevision = makeBox("editRevision", 124);

    const auto right = Qt::AlignRight;
    const auto left = Qt::AlignLeft;
    AddLabel(tr("串口号:"), 20, 10, 29, 8, right, m_comboPort);
    AddLabel(tr("波特率:"), 20, 26, 29, 8, right, m_comboBaud);
    AddLabel(tr("模块型号(AT+CGMM):"), 24, 88, 73, 8, left, m_editModel);
    AddLabel(tr("制造商名称(AT+CGMI):"), 24, 62, 81, 8, left, m_editMaker);
    AddLabel(tr("软件版本号(AT+CGMR)"), 24, 114, 77, 8, left, m_editRevision);
    AddLabel(tr("产品序列号IMEI(AT+CGSN):"), 24, 140, 97, 8, left, m_editImei);
    AddLabel(tr("SIM卡IMSI(AT+CIMI):"), 24, 166, 77, 8, left, m_editImsi);
    // The labels are a little wider than the template's where the font is
    // not the original one.
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->alignment() & Qt::AlignLeft)
            label->resize(std::max(label->width(), label->sizeHint().width()), label->height());

    m_chkExistent = new QCheckBox(QStringLiteral("Existent"), this);
    m_chkExistent->setObjectName(QStringLiteral("chkExistent"));
    m_chkExistent->setAccessibleName(m_chkExistent->text());
    place(m_chkExistent, 119, 9, 40, 10);
    m_chkExistent->resize(std::max(m_chkExistent->width(), m_chkExistent->sizeHint().width()),
                          m_chkExistent->height());

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setAccessibleName(tr("进度"));
    m_progress->setTextVisible(false);
    m_progress->setValue(m_progress->minimum());
    m_progress->reset();
    place(m_progress, 26, 193, 80, 14);

    for (const char* text : {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"})
        m_comboBaud->addItem(QString::fromLatin1(text));
    m_comboBaud->setCurrentIndex(7);

    m_chkExistent->setChecked(true);
    m_portWatcher = new PortWatcher(this);
    connect(m_portWatcher, &PortWatcher::PortsChanged, this, &CConfigPage::OnPortsChanged);
    FillPortList();
    SetPortButtons(false);

    connect(m_btnOpen, &QPushButton::clicked, this, &CConfigPage::OnOpenPort);
    connect(m_btnClose, &QPushButton::clicked, this, &CConfigPage::OnClosePort);
    connect(m_btnInit, &QPushButton::clicked, this, &CConfigPage::OnInitModule);
    connect(m_btnClear, &QPushButton::clicked, this, &CConfigPage::OnClearDisplay);
    connect(m_chkExistent, &QCheckBox::clicked, this, &CConfigPage::FillPortList);
    MapMessage(WM_RSP_OK, &CConfigPage::OnRspOk);
    MapMessage(WM_RSP_ERROR, &CConfigPage::OnRspError);
    BuildHealthView();
}

void CConfigPage::SetPortButtons(bool open) {
    m_btnOpen->setEnabled(!open);
    m_btnClose->setEnabled(open);
    m_btnInit->setEnabled(open);
}

void CConfigPage::FillPortList() {
    // A click on "Existent" starts the list afresh at its first entry; only
    // the open connection's port stays selected.
    if (m_chkExistent->isChecked())
        m_portWatcher->Relist();
    RefillPorts(m_strOpenPort, false);
}

void CConfigPage::OnPortsChanged() {
    if (!m_chkExistent->isChecked())
        return; // the usual names do not depend on what is plugged in
    const QString current = m_comboPort->currentText();
    const int index = m_comboPort->currentIndex();
    const bool typed = !current.isEmpty() && (index < 0 || m_comboPort->itemText(index) != current);
    RefillPorts(m_strOpenPort.isEmpty() ? current : m_strOpenPort,
                m_strOpenPort.isEmpty() && typed);
}

void CConfigPage::RefillPorts(const QString& keep, bool keepTyped) {
    QStringList names = m_chkExistent->isChecked() ? m_portWatcher->Listing() : ListUsualPortNames();
    for (const QString& extra : m_extraPorts)
        if (!names.contains(extra))
            names << extra;
    // The open connection's port is shown as long as it is open, even when
    // its adapter has gone from the listing.
    if (!m_strOpenPort.isEmpty() && !names.contains(m_strOpenPort))
        names << m_strOpenPort;
    m_comboPort->clear();
    m_comboPort->addItems(names);
    const int index = keep.isEmpty() ? -1 : static_cast<int>(names.indexOf(keep));
    if (index >= 0) {
        m_comboPort->setCurrentIndex(index);
    } else if (keepTyped) {
        m_comboPort->setCurrentIndex(-1);
        m_comboPort->setEditText(keep);
    } else {
        m_comboPort->setCurrentIndex(names.isEmpty() ? -1 : 0);
    }
}

void CConfigPage::AddPortName(const QString& name) {
    if (name.isEmpty())
        return;
    if (!m_extraPorts.contains(name))
        m_extraPorts << name;
    if (!m_comboPort)
        return;
    int index = m_comboPort->findText(name, Qt::MatchExactly);
    if (index < 0) {
        m_comboPort->addItem(name);
        index = m_comboPort->count() - 1;
    }
    m_comboPort->setCurrentIndex(index);
}

int CConfigPage::SelectedBaudPosition() const {
    // A text typed over the selection means no entry is selected.
    const int index = m_comboBaud->currentIndex();
    if (index < 0 || m_comboBaud->currentText() != m_comboBaud->itemText(index))
        return -1;
    return index;
}

void CConfigPage::OnOpenPort() {
    if (m_nStep != 0) {
        platform::MessageBox(this, tr("串口已经被打开"));
        return;
    }
    // The edit field wins: a typed name is what the user means.
    const QString name = m_comboPort->currentText().trimmed();
    const int position = SelectedBaudPosition();
    if (position < 0 || position > 7) {
        platform::MessageBox(this, tr("错误的波特率"));
        return;
    }
    if (name.isEmpty()) {
        platform::MessageBox(this, tr("请选择或输入串口号"));
        return;
    }
    IPageHost* host = Host();
    if (!m_bWarnedModemManager && MayBeProbedByModemManager(name) && ModemManagerRunning()) {
        m_bWarnedModemManager = true; // once a run: it is advice, not an error
        platform::MessageBox(this, ModemManagerWarning());
    }
    if (!host || !host->OpenPort(name, kBaudRates[position])) {
        // The cause and its fix where the system tells them.
        platform::MessageBox(this, host ? OpenFailureMessage(DiagnoseOpenFailure(name))
                                        : tr("打开串口失败"));
        return;
    }
    m_nStep = 1;
    m_strOpenPort = name;
    SetPortButtons(true);
}

void CConfigPage::OnClosePort() {
    if (m_nStep == 0)
        return;
    m_nStep = 0;
    m_strOpenPort.clear();
    if (IPageHost* host = Host())
        host->ClosePort();
    SetPortButtons(false);
    // A port that went away while open leaves the list now.
    if (m_chkExistent->isChecked() && !m_portWatcher->Listing().contains(m_comboPort->currentText()))
        OnPortsChanged();
}

void CConfigPage::OnPortLost() {
    if (m_nStep == 0)
        return;
    // An identification under way can never finish now: give the tabs back.
    const bool identifying = m_nStep >= 2 && m_nStep <= 8;
    // Nor can a network check, which is no initialisation to report.
    if (m_nStep >= kStepCpin && m_nStep <= kStepCops)
        if (IPageHost* host = Host())
            host->EnableSwitching(1);
    OnClosePort();
    if (identifying) {
        if (IPageHost* host = Host())
            host->EnableSwitching(1);
        platform::MessageBox(this, tr("串口设备已断开, 串口已关闭, 模块初始化已中断。请检查连接后重新打开串口。"));
        return;
    }
    platform::MessageBox(this, tr("串口设备已断开, 串口已关闭。请检查连接后重新打开串口。"));
}

void CConfigPage::OnInitModule() {
    if (m_nStep == 0)
        return;
    // A network check holds the line until its last reply or its time-out;
    // one that timed out is given up.
    if (IsHealthStep(m_nStep)) {
        if (m_nStep != kStepHealthDrain)
            return;
        m_healthReader.Reset();
        m_nStep = 1;
    }
    if (IPageHost* host = Host())
        host->EnableSwitching(0);
    SendMessage(WM_RSP_OK);
}

void CConfigPage::ShowField(QLineEdit* box, const char* prefix) {
    const QByteArray value = ParseIdReply(ReplyText(), QByteArrayView(prefix));
    box->setText(platform::FromGbk(value));
}

void CConfigPage::OnRspOk() {
    IPageHost* host = Host();
    if (!host)
        return;
    if (IsHealthStep(m_nStep)) {
        OnHealthReply();
        return;
    }
    switch (m_nStep) {
    case 1:
        m_nStep = 2;
        SetProgress(0, kIdentifyCommands);
        SendText(QByteArrayLiteral("AT\r\n"));
        break;
    case 2:
        m_nStep = 3;
        SetProgress(1, kIdentifyCommands);
        SendText(QByteArrayLiteral("ATE0\r\n"));
        break;
    case 3:
        m_nStep = 4;
        SetProgress(2, kIdentifyCommands);
        SendText(QByteArrayLiteral("AT+CGMI\r\n"));
        break;
    case 4:
        m_nStep = 5;
        SetProgress(3, kIdentifyCommands);
        ShowField(m_editMaker, "");
        SendText(QByteArrayLiteral("AT+CGMM\r\n"));
        break;
    case 5:
        m_nStep = 6;
        SetProgress(4, kIdentifyCommands);
        ShowField(m_editModel, "");
        host->SetModuleReady(1);
        SendText(QByteArrayLiteral("AT+CGMR\r\n"));
        break;
    case 6:
        m_nStep = 7;
        SetProgress(5, kIdentifyCommands);
        ShowField(m_editRevision, "Revision:");
        SendText(QByteArrayLiteral("AT+CGSN\r\n"));
        break;
    case 7:
        m_nStep = 8;
        SetProgress(6, kIdentifyCommands);
        ShowField(m_editImei, "");
        SendText(QByteArrayLiteral("AT+CIMI\r\n"));
        break;
    case 8:
        m_nStep = 1;
        SetProgress(7, kIdentifyCommands);
        ShowField(m_editImsi, "");
        host->EnableSwitching(1);
        // A restart has been dealt with; a check of its own waits a whole
        // interval, so that the identification ends with its own commands.
        m_health.Identified();
        ShowHealth();
        if (m_healthRequested)
            ArmRefresh(m_refreshMs);
        break;
    default:
        break;
    }
}

void CConfigPage::OnRspError() {
    if (IsHealthStep(m_nStep)) {
        OnHealthReply();
        return;
    }
    QString text;
    switch (m_nStep) {
    case 4:
        text = tr("获取制造商名称失败");
        break;
    case 5:
        text = tr("获取模块型号失败");
        break;
    case 6:
        text = tr("获取软件版本失败");
        break;
    case 7:
        text = tr("获取产品序列号IMEI失败");
        break;
    case 8:
        text = tr("获取IMSI失败");
        break;
    default:
        text = tr("初始化模块不成功");
        break;
    }
    platform::MessageBox(this, text);
    if (IPageHost* host = Host())
        host->EnableSwitching(1);
    // A closed port stays closed: only an open port goes back to idle.
    if (m_nStep != 0)
        m_nStep = 1;
}

void CConfigPage::OnClearDisplay() {
    IPageHost* host = Host();
    if (!host)
        return;
    host->ClearLog();
    host->EnableSwitching(1);
}

// --- The network check and the module's health, below the identity boxes ---

void CConfigPage::BuildHealthView() {
    auto place = [this](QWidget* w, int x, int y, int cx, int cy) {
        w->setGeometry(platform::DluToPixels(this, x, y, cx, cy));
    };
    m_btnCheck = new QPushButton(tr("检测网络"), this);
    m_btnCheck->setObjectName(QStringLiteral("btnCheckNetwork"));
    m_btnCheck->setAccessibleName(m_btnCheck->text());
    m_btnCheck->setAutoDefault(false);
    m_btnCheck->setToolTip(tr("查询 SIM 卡、信号、网络注册、GPRS 附着和运营商 (只读)"));
    // Beside the progress bar, which shows the check's steps too.
    place(m_btnCheck, 112, 194, 46, 13);

    auto makeValue = [this, &place](const char* name, int x, int y, int cx) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        // The operator's name comes from the module: never read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        place(label, x, y, cx, 9);
        return label;
    };
    // Compact rows: the page is taller than the window leaves it at the
    // default size, so everything sits right under the progress bar.
    const auto left = Qt::AlignLeft;
    auto* bars = new SignalBarsView(this);
    bars->setObjectName(QStringLiteral("signalBars"));
    bars->setAccessibleName(tr("信号格数"));
    place(bars, 44, 210, 18, 9);
    m_signalBars = bars;
    m_labelSignal = makeValue("labelSignal", 64, 210, 32);
    AddLabel(tr("信号:"), 24, 210, 20, 9, left, m_labelSignal);
    m_labelSim = makeValue("labelSim", 122, 210, 40);
    AddLabel(tr("SIM卡:"), 98, 210, 24, 9, left, m_labelSim);
    m_labelReg = makeValue("labelRegistration", 44, 220, 54);
    AddLabel(tr("注册:"), 24, 220, 20, 9, left, m_labelReg);
    m_labelGprs = makeValue("labelGprs", 122, 220, 40);
    AddLabel(tr("GPRS:"), 98, 220, 24, 9, left, m_labelGprs);
    m_labelOperator = makeValue("labelOperator", 50, 230, 112);
    QLabel* operatorCaption = AddLabel(tr("运营商:"), 24, 230, 26, 9, left, m_labelOperator);

    // The template suits the Chinese texts; English runs wider. A value is
    // as wide as its widest text, and each widget of a row moves right as
    // far as the one before it needs, the last one ending inside the page.
    const QString unknown = tr("未知");
    auto widen = [](QLabel* value, const QStringList& texts) {
        int w = value->width();
        for (const QString& text : texts)
            w = std::max(w, value->fontMetrics().horizontalAdvance(text) + 2);
        value->resize(w, value->height());
    };
    widen(m_labelSignal, {unknown, tr("无信号"), tr("%1 dBm").arg(-113)});
    widen(m_labelSim, {unknown, tr("就绪"), tr("未插入"), tr("需要 PIN"), tr("需要 PUK"), tr("未就绪"),
                       tr("读取失败")});
    widen(m_labelReg, {unknown, tr("已注册 (本地)"), tr("已注册 (漫游)"), tr("正在搜索"), tr("被拒绝"),
                       tr("未注册")});
    widen(m_labelGprs, {unknown, tr("已附着"), tr("未附着")});
    const int pageRight = kShownWidth - 2;
    auto flow = [pageRight](std::initializer_list<QWidget*> row) {
        QWidget* before = nullptr;
        for (QWidget* w : row) {
            if (before && w->x() < before->geometry().right() + 5)
                w->move(before->geometry().right() + 5, w->y());
            before = w;
        }
        if (before && before->geometry().right() > pageRight)
            before->resize(pageRight - before->x(), before->height());
    };
    auto captionOf = [this](QWidget* value) {
        for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == value)
                return static_cast<QWidget*>(label);
        return static_cast<QWidget*>(nullptr);
    };
    flow({captionOf(m_labelSignal), bars, m_labelSignal, captionOf(m_labelSim), m_labelSim});
    flow({captionOf(m_labelReg), m_labelReg, captionOf(m_labelGprs), m_labelGprs});
    flow({operatorCaption, m_labelOperator});

    m_labelDiagnosis = new QLabel(this);
    m_labelDiagnosis->setObjectName(QStringLiteral("labelDiagnosis"));
    m_labelDiagnosis->setTextFormat(Qt::PlainText);
    m_labelDiagnosis->setWordWrap(true);
    m_labelDiagnosis->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_labelDiagnosis->setFrameShape(QFrame::Box);
    m_labelDiagnosis->setMargin(2);
    platform::SetValueCaption(m_labelDiagnosis, tr("诊断"));
    // The frame sets it apart; a bold face would load a second CJK font
    // (megabytes) for one line.
    place(m_labelDiagnosis, 24, 241, 138, 20);

    m_healthTimer = new QTimer(this);
    m_healthTimer->setObjectName(QStringLiteral("healthStepTimer"));
    m_healthTimer->setSingleShot(true);
    connect(m_healthTimer, &QTimer::timeout, this, &CConfigPage::OnHealthTimeout);
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(QStringLiteral("healthRefreshTimer"));
    m_refreshTimer->setSingleShot(true);
    connect(m_refreshTimer, &QTimer::timeout, this, &CConfigPage::OnRefreshTick);
    connect(m_btnCheck, &QPushButton::clicked, this, &CConfigPage::OnCheckNetwork);

    // The check's replies come as any reply code: a reply split over reads
    // arrives partly as "other", and an unsolicited code in the same read
    // can decide the code. Outside a check these do nothing, as before.
    for (int code : {WM_RSP_CONNECT, WM_RSP_RXGET, WM_RSP_CLOSED, WM_RSP_SHUT, WM_RSP_SEND_OK,
                     WM_RSP_PROMPT, WM_RSP_OTHER, WM_RSP_NEW_SMS})
        MapMessage(code, &CConfigPage::OnRspOther);

    // The check is possible exactly while the initialisation is: while the
    // port is open. Following that button keeps the port code untouched.
    m_btnCheck->setEnabled(m_btnInit->isEnabled());
    m_btnInit->installEventFilter(this);
    ShowHealth();
}

bool CConfigPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_btnInit && event->type() == QEvent::EnabledChange && m_btnCheck) {
        const bool open = m_btnInit->isEnabledTo(this);
        m_btnCheck->setEnabled(open);
        if (!open)
            ResetHealth(); // the port closed: what was seen belongs to that session
    }
    return CPageDialog::eventFilter(watched, event);
}

void CConfigPage::SetHealthTiming(int stepTimeoutMs, int refreshMs) {
    m_healthTimeoutMs = stepTimeoutMs;
    m_refreshMs = refreshMs;
}

void CConfigPage::SetProgress(int done, int total) {
    m_progress->setRange(0, total);
    m_progress->setValue(done);
}

void CConfigPage::ResetHealth() {
    m_healthTimer->stop();
    m_refreshTimer->stop();
    m_healthReader.Reset();
    m_healthRequested = false;
    m_health.Reset();
    ShowHealth();
}

void CConfigPage::OnCheckNetwork() {
    IPageHost* host = Host();
    if (!host || m_nStep == 0)
        return;
    // Only from idle; a check that timed out may be tried again.
    if (m_nStep != 1 && m_nStep != kStepHealthDrain)
        return;
    if (!host->ModuleReady()) {
        platform::MessageBox(this, tr("模块尚未被初始化"));
        return;
    }
    if (!LineIdle()) {
        platform::MessageBox(this, tr("其他页面的命令正在等待回复, 请稍后再检测"));
        return;
    }
    m_healthRequested = true;
    StartHealthCheck();
}

void CConfigPage::StartHealthCheck() {
    IPageHost* host = Host();
    if (!host)
        return;
    m_refreshTimer->stop();
    // As the identification does: the replies must reach this page.
    host->EnableSwitching(0);
    m_nStep = kStepHealthStart;
    SendMessage(WM_RSP_OK);
}

void CConfigPage::OnRspOther() {
    if (IsHealthStep(m_nStep))
        OnHealthReply();
}

void CConfigPage::OnHealthReply() {
    if (m_nStep == kStepHealthStart) {
        // Started by the button or the timer: whatever the buffer holds is
        // an earlier reply.
        m_healthReader.Reset();
        m_nStep = kStepCpin;
        SetProgress(0, kHealthQueries);
        m_healthTimer->start(m_healthTimeoutMs);
        SendText(QByteArrayLiteral("AT+CPIN?\r\n"));
        return;
    }
    // Framed by lines across reads: a step ends with its final result code,
    // whichever reply code the read that brought it was given.
    std::vector<ModuleReply> replies;
    m_healthReader.Feed(ReplyText(), replies);
    for (const ModuleReply& reply : replies) {
        if (!IsHealthStep(m_nStep) || m_nStep == kStepHealthStart)
            break;
        OnHealthStepDone(reply);
    }
}

void CConfigPage::OnHealthStepDone(const ModuleReply& reply) {
    IPageHost* host = Host();
    if (!host)
        return;
    const auto next = [this](int step, int done, const QByteArray& command) {
        m_nStep = step;
        SetProgress(done, kHealthQueries);
        ShowHealth();
        m_healthTimer->start(m_healthTimeoutMs);
        SendText(command);
    };
    switch (m_nStep) {
    case kStepCpin:
        m_health.ApplyReply(HealthQuery::Cpin, reply);
        next(kStepCsq, 1, QByteArrayLiteral("AT+CSQ\r\n"));
        break;
    case kStepCsq:
        m_health.ApplyReply(HealthQuery::Csq, reply);
        next(kStepCreg, 2, QByteArrayLiteral("AT+CREG?\r\n"));
        break;
    case kStepCreg:
        m_health.ApplyReply(HealthQuery::Creg, reply);
        next(kStepCgatt, 3, QByteArrayLiteral("AT+CGATT?\r\n"));
        break;
    case kStepCgatt:
        m_health.ApplyReply(HealthQuery::Cgatt, reply);
        next(kStepCops, 4, QByteArrayLiteral("AT+COPS?\r\n"));
        break;
    case kStepCops:
        m_health.ApplyReply(HealthQuery::Cops, reply);
        m_health.CheckCompleted();
        m_healthTimer->stop();
        m_nStep = 1;
        SetProgress(kHealthQueries, kHealthQueries);
        host->EnableSwitching(1);
        ShowHealth();
        ArmRefresh(m_refreshMs);
        break;
    case kStepHealthDrain:
        // The late reply of a check that timed out; the line is free again.
        m_nStep = 1;
        break;
    default:
        break;
    }
}

void CConfigPage::OnHealthTimeout() {
    if (m_nStep < kStepCpin || m_nStep > kStepCops)
        return;
    m_health.CheckTimedOut();
    m_nStep = kStepHealthDrain;
    if (IPageHost* host = Host())
        host->EnableSwitching(1);
    ShowHealth();
}

void CConfigPage::ArmRefresh(int ms) {
    if (!m_healthRequested)
        return;
    if (m_refreshTimer->isActive() && m_refreshTimer->remainingTime() <= ms)
        return;
    m_refreshTimer->start(ms);
}

void CConfigPage::OnRefreshTick() {
    IPageHost* host = Host();
    if (!host || !m_healthRequested)
        return;
    // Never into another exchange: only from idle, while this page is shown
    // (it would not see the replies otherwise) and no page waits for a reply.
    if (m_nStep == 1 && host->ModuleReady() && IsShownPage() && LineIdle()) {
        StartHealthCheck();
        return;
    }
    m_refreshTimer->start(m_refreshMs);
}

void CConfigPage::OnModuleReport(const QByteArray& line) {
    if (!m_health.ApplyReport(line))
        return;
    ShowHealth();
    // A SIM that came or went: look again soon, once the user has asked for
    // checks. After a restart the module needs its identification first.
    if (m_health.State().power == PowerReport::None)
        ArmRefresh(kRefreshAfterReportMs);
}

void CConfigPage::ShowHealth() {
    const HealthState& s = m_health.State();
    const QString unknown = tr("未知");

    const int bars = SignalBars(s.rssi);
    static_cast<SignalBarsView*>(m_signalBars)->SetBars(std::max(bars, 0), s.rssi == 99);
    if (bars >= 0)
        m_labelSignal->setText(tr("%1 dBm").arg(RssiToDbm(s.rssi)));
    else if (s.rssi == 99)
        m_labelSignal->setText(tr("无信号"));
    else
        m_labelSignal->setText(unknown);
    m_signalBars->setAccessibleDescription(bars >= 0 ? tr("%1 格, 共 5 格").arg(bars)
                                                     : m_labelSignal->text());
    m_signalBars->setToolTip(m_signalBars->accessibleDescription());

    QString sim = unknown;
    switch (s.sim) {
    case SimStatus::Ready:
        sim = tr("就绪");
        break;
    case SimStatus::Absent:
        sim = tr("未插入");
        break;
    case SimStatus::Pin:
        sim = tr("需要 PIN");
        break;
    case SimStatus::Puk:
        sim = tr("需要 PUK");
        break;
    case SimStatus::NotReady:
        sim = tr("未就绪");
        break;
    case SimStatus::Failed:
        sim = tr("读取失败");
        break;
    case SimStatus::Unknown:
        break;
    }
    m_labelSim->setText(sim);

    QString reg = unknown;
    switch (s.reg) {
    case Registration::Home:
        reg = tr("已注册 (本地)");
        break;
    case Registration::Roaming:
        reg = tr("已注册 (漫游)");
        break;
    case Registration::Searching:
        reg = tr("正在搜索");
        break;
    case Registration::Denied:
        reg = tr("被拒绝");
        break;
    case Registration::NotRegistered:
        reg = tr("未注册");
        break;
    case Registration::Unknown:
        break;
    }
    m_labelReg->setText(reg);

    m_labelGprs->setText(s.attached < 0 ? unknown : s.attached ? tr("已附着") : tr("未附着"));
    if (!s.operatorKnown)
        m_labelOperator->setText(unknown);
    else if (s.operatorName.isEmpty())
        m_labelOperator->setText(tr("无"));
    else
        m_labelOperator->setText(platform::FromGbk(s.operatorName));

    const Diagnosis d = m_health.Diagnose();
    m_labelDiagnosis->setText(ModuleHealth::Sentence(d));
    QColor colour(Qt::black);
    switch (ModuleHealth::SeverityOf(d)) {
    case Severity::Good:
        colour = QColor(30, 110, 30);
        break;
    case Severity::Wait:
        colour = QColor(160, 90, 0);
        break;
    case Severity::Problem:
        colour = QColor(180, 30, 30);
        break;
    case Severity::None:
        break;
    }
    QPalette pal = m_labelDiagnosis->palette();
    pal.setColor(QPalette::WindowText, colour);
    m_labelDiagnosis->setPalette(pal);
}
