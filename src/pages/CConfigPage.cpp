#include "pages/CConfigPage.h"

#include "pages/CHealthView.h"
#include "pages/CSignalView.h"
#include "pages/IPageHost.h"
#include "platform/DialogLook.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/ValueLabel.h"
#include "serial/OpenFailure.h"
#include "serial/PortList.h"
#include "serial/PortName.h"
#include "serial/ReplyCodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {
constexpr int kBaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
} // namespace

CConfigPage::CConfigPage(QWidget* parent) : CPageDialog(parent), m_healthView(new CHealthView(this)) {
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
    // A network port's name is longer than the box: the tooltip shows it.
    connect(m_comboPort, &QComboBox::currentTextChanged, m_comboPort, &QWidget::setToolTip);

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
    QLabel* modelCaption = AddLabel(tr("模块型号(AT+CGMM):"), 24, 88, 73, 8, left, m_editModel);
    AddLabel(tr("制造商名称(AT+CGMI):"), 24, 62, 81, 8, left, m_editMaker);
    AddLabel(tr("软件版本号(AT+CGMR)"), 24, 114, 77, 8, left, m_editRevision);
    AddLabel(tr("产品序列号IMEI(AT+CGSN):"), 24, 140, 97, 8, left, m_editImei);
    AddLabel(tr("SIM卡IMSI(AT+CIMI):"), 24, 166, 77, 8, left, m_editImsi);
    // The labels are a little wider than the template's where the font is
    // not the original one.
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->alignment() & Qt::AlignLeft)
            label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    // The family found at identification (or an unknown model driven as a
    // SIM900), on the model's caption row after the caption.
    m_labelFamily = new QLabel(this);
    m_labelFamily->setObjectName(QStringLiteral("labelFamily"));
    m_labelFamily->setTextFormat(Qt::PlainText);
    platform::SetValueCaption(m_labelFamily, tr("模块系列"));
    place(m_labelFamily, 100, 88, 60, 8);
    {
        const int x = std::max(m_labelFamily->x(), modelCaption->geometry().right() + 5);
        const int boxRight = m_editModel->geometry().right();
        m_labelFamily->setGeometry(x, m_labelFamily->y(), std::max(boxRight - x, 10), m_labelFamily->height());
    }

    m_chkExistent = new QCheckBox(QStringLiteral("Existent"), this);
    m_chkExistent->setObjectName(QStringLiteral("chkExistent"));
    m_chkExistent->setAccessibleName(m_chkExistent->text());
    place(m_chkExistent, 119, 9, 40, 10);
    m_chkExistent->resize(std::max(m_chkExistent->width(), m_chkExistent->sizeHint().width()),
                          m_chkExistent->height());

    // Between the rate and the buttons: shown while a raw network port is
    // open, whose far end keeps its own rate.
    m_labelLineNote = new QLabel(this);
    m_labelLineNote->setObjectName(QStringLiteral("labelLineNote"));
    m_labelLineNote->setWordWrap(false);
    place(m_labelLineNote, 1, 35, 160, 9);
    m_labelLineNote->hide();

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
    m_healthView->BuildHealthView();
    // The check's replies come as any reply code: a reply split over reads
    // arrives partly as "other", and an unsolicited code in the same read
    // can decide the code. Outside a check these do nothing, as before.
    for (int code : {WM_RSP_CONNECT, WM_RSP_RXGET, WM_RSP_CLOSED, WM_RSP_SHUT, WM_RSP_SEND_OK,
                     WM_RSP_PROMPT, WM_RSP_OTHER, WM_RSP_NEW_SMS})
        MapMessage(code, &CConfigPage::OnRspOther);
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

void CConfigPage::SetRecentNetworkPorts(const QStringList& names) {
    m_recentNetwork.clear();
    for (const QString& name : names) {
        PortName parsed;
        // Only well-formed network names come back from the settings file.
        if (LooksLikeNetworkPort(name) && ParsePortName(name, &parsed) && !m_recentNetwork.contains(name) &&
            m_recentNetwork.size() < 8)
            m_recentNetwork << name.trimmed();
    }
    for (auto it = m_recentNetwork.crbegin(); it != m_recentNetwork.crend(); ++it)
        if (!m_extraPorts.contains(*it))
            m_extraPorts << *it;
    if (m_comboPort)
        RefillPorts(m_comboPort->currentText(), false);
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
    const bool network = LooksLikeNetworkPort(name);
    if (!host || !host->OpenPort(name, kBaudRates[position])) {
        // The cause and its fix where the system tells them; a network
        // port's name says what is wrong with it.
        QString text = tr("打开串口失败");
        if (host && network)
            text += QLatin1Char('\n') + host->PortProblem();
        else if (host)
            text = OpenFailureMessage(DiagnoseOpenFailure(name));
        platform::MessageBox(this, text);
        return;
    }
    m_nStep = 1;
    m_strOpenPort = name;
    SetPortButtons(true);
    if (network) {
        // A typed network port is kept in the list, and across runs.
        m_recentNetwork.removeAll(name);
        m_recentNetwork.prepend(name);
        while (m_recentNetwork.size() > 8)
            m_recentNetwork.removeLast();
        AddPortName(name);
    }
    PortName parsed;
    if (ParsePortName(name, &parsed) && parsed.kind == PortName::Kind::Socket) {
        // One short line fits between the rate and the buttons; the
        // tooltip says it whole.
        m_labelLineNote->setText(tr("socket:// 没有远程波特率: %1 只用于估计").arg(kBaudRates[position]));
        m_labelLineNote->setToolTip(tr("socket:// 端口没有自己的波特率: 所选的 %1 只用于估计进度")
                                        .arg(kBaudRates[position]));
        m_labelLineNote->resize(std::max(m_labelLineNote->width(), m_labelLineNote->sizeHint().width()),
                                m_labelLineNote->height());
        m_labelLineNote->show();
    }
}

void CConfigPage::OnClosePort() {
    if (m_nStep == 0)
        return;
    // An identification or a network check under way can never finish
    // now: the tabs come back and the progress clears.
    const bool busy = IsIdentifyStep(m_nStep) || IsHealthStep(m_nStep);
    m_nStep = 0;
    m_strOpenPort.clear();
    m_labelLineNote->hide();
    IPageHost* host = Host();
    if (host)
        host->ClosePort();
    if (busy) {
        if (host)
            host->EnableSwitching(1);
        m_progress->reset();
        m_healthView->ForgetLateReply();
    }
    SetPortButtons(false);
    // A port that went away while open leaves the list now.
    if (m_chkExistent->isChecked() && !m_portWatcher->Listing().contains(m_comboPort->currentText()))
        OnPortsChanged();
}

void CConfigPage::OnPortLost() {
    if (m_nStep == 0)
        return;
    // Closing gives the tabs back; an identification cut off is told so (a
    // network check is no initialisation to report).
    const bool identifying = IsIdentifyStep(m_nStep);
    // A network port's link says what ended it (refused, dropped, no name).
    IPageHost* host = Host();
    const QString why = host ? host->PortProblem() : QString();
    // A network port that never came up is not one to offer again.
    if (host && !host->PortLinked())
        m_recentNetwork.removeAll(m_strOpenPort);
    OnClosePort();
    const QString tail = why.isEmpty() ? QString() : QLatin1Char('\n') + why;
    if (identifying) {
        platform::MessageBox(this, tr("串口设备已断开, 串口已关闭, 模块初始化已中断。请检查连接后重新打开串口。") + tail);
        return;
    }
    platform::MessageBox(this, tr("串口设备已断开, 串口已关闭。请检查连接后重新打开串口。") + tail);
}

void CConfigPage::OnInitModule() {
    if (m_nStep == 0)
        return;
    if (m_nStep == kStepSignal) {
        // Antenna mode's reading is out: the initialisation follows it.
        m_healthView->Signal()->AfterReading([this] { OnInitModule(); });
        return;
    }
    // A network check holds the line until its last reply or its time-out;
    // one that timed out is given up.
    if (IsHealthStep(m_nStep)) {
        if (m_nStep != kStepHealthDrain)
            return;
        m_healthView->ForgetLateReply();
        m_nStep = 1;
    }
    if (IPageHost* host = Host())
        host->EnableSwitching(0);
    SendMessage(WM_RSP_OK);
}

void CConfigPage::ShowField(QLineEdit* box, IdentifySequence::Field field) {
    box->setText(platform::FromGbk(m_identify.Value(field)));
}

void CConfigPage::OnRspOk() {
    IPageHost* host = Host();
    if (!host)
        return;
    if (IsHealthStep(m_nStep)) {
        m_healthView->OnHealthReply();
        return;
    }
    // Step 1 starts the identification; steps 2..8 await the reply to its
    // commands in turn (the sequence's Answered() + 2).
    if (m_nStep == 1) {
        m_nStep = 2;
        SetProgress(0, IdentifySequence::kCommands);
        SendText(m_identify.Start());
        return;
    }
    if (!IsIdentifyStep(m_nStep) || !m_identify.Running())
        return;
    const QByteArray next = m_identify.OnReply(WM_RSP_OK, ReplyText());
    const int answered = m_identify.Answered();
    m_nStep = m_identify.Running() ? 2 + answered : 1;
    SetProgress(answered, m_identify.Total());
    const int field = IdentifySequence::FieldOf(answered - 1);
    if (field >= 0) {
        QLineEdit* const boxes[IdentifySequence::kFields] = {m_editMaker, m_editModel, m_editRevision,
                                                             m_editImei, m_editImsi};
        ShowField(boxes[field], static_cast<IdentifySequence::Field>(field));
    }
    if (field == IdentifySequence::Model)
        host->SetModuleReady(1);
    if (field == IdentifySequence::Revision) {
        // The family is known: its own commands follow, with its times.
        const FamilyDetection& family = m_identify.Family();
        const QString text = DescribeFamily(family, m_identify.Value(IdentifySequence::Model));
        m_labelFamily->setText(text);
        host->SetFamily(family, text);
    }
    if (!next.isEmpty()) {
        SendText(next);
        return;
    }
    if (m_identify.state() == ModuleSequence::State::Done)
        FinishIdentification();
}

void CConfigPage::FinishIdentification() {
    if (IPageHost* host = Host())
        host->EnableSwitching(1);
    if (!m_identify.Refused().isEmpty())
        Tell(tr("模块拒绝了 %1, 挂断可能无效").arg(QString::fromLatin1(m_identify.Refused())));
    // A restart has been dealt with; a check of its own waits a whole
    // interval, so that the identification ends with its own commands.
    m_healthView->OnIdentified();
}

void CConfigPage::OnRspError() {
    if (IsHealthStep(m_nStep)) {
        m_healthView->OnHealthReply();
        return;
    }
    // The sequence names what could not be read.
    QString text = tr("初始化模块不成功");
    if (IsIdentifyStep(m_nStep) && m_identify.Running()) {
        const QByteArray next = m_identify.OnReply(WM_RSP_ERROR, ReplyText());
        if (m_identify.Running() || m_identify.state() == ModuleSequence::State::Done) {
            // A family setting the module refused: the identification goes on.
            m_nStep = m_identify.Running() ? 2 + m_identify.Answered() : 1;
            SetProgress(m_identify.Answered(), m_identify.Total());
            if (!next.isEmpty()) {
                SendText(next);
                return;
            }
            FinishIdentification();
            return;
        }
        text = m_identify.Error();
    }
    platform::MessageBox(this, text);
    if (IPageHost* host = Host())
        host->EnableSwitching(1);
    // A closed port stays closed: only an open port goes back to idle.
    if (m_nStep != 0)
        m_nStep = 1;
}

void CConfigPage::OnExchangeEnded(ExchangeEnd why, const QByteArray& command) {
    // A closed or lost port is the port's own handling to report.
    if (why == ExchangeEnd::PortClosed)
        return;
    if (IsHealthStep(m_nStep)) {
        m_healthView->OnExchangeEnded(why);
        return;
    }
    if (!IsIdentifyStep(m_nStep))
        return;
    m_identify.OnEnded(why);
    // The identification never stays locked: the tabs come back and the
    // user learns which command got no answer, and why.
    if (IPageHost* host = Host())
        host->EnableSwitching(1);
    m_nStep = 1;
    SetProgress(0, IdentifySequence::kCommands);
    platform::MessageBox(this, tr("模块初始化中断: %1 (%2)")
                                   .arg(DescribeExchangeEnd(why), QString::fromLatin1(command)));
}

void CConfigPage::OnClearDisplay() {
    IPageHost* host = Host();
    if (!host)
        return;
    host->ClearLog();
    host->EnableSwitching(1);
}

void CConfigPage::OnRspOther() {
    if (IsHealthStep(m_nStep))
        m_healthView->OnHealthReply();
}

void CConfigPage::SetHealthTiming(int stepTimeoutMs, int refreshMs) {
    m_healthView->SetHealthTiming(stepTimeoutMs, refreshMs);
}

const ModuleHealth& CConfigPage::Health() const { return m_healthView->Health(); }

void CConfigPage::OnLineIdle() { m_healthView->Signal()->OnLineIdle(); }

void CConfigPage::OnModuleReport(const QByteArray& line) { m_healthView->OnModuleReport(line); }

void CConfigPage::SetProgress(int done, int total) {
    m_progress->setRange(0, total);
    m_progress->setValue(done);
}
