#include "pages/CHealthView.h"

#include "health/HealthText.h"
#include "pages/CConfigPage.h"
#include "pages/CSignalView.h"
#include "pages/IPageHost.h"
#include "platform/DialogLook.h"
#include "platform/MessageBox.h"
#include "platform/ValueLabel.h"
#include "serial/ReplyCodes.h"

#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {
// After a report of the module, the next check on its own comes this soon.
constexpr int kRefreshAfterReportMs = 2000;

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

CHealthView::CHealthView(CConfigPage* page) : QObject(page), m_page(page) {
    setObjectName(QStringLiteral("healthView"));
}

void CHealthView::OnIdentified() {
    m_health.Identified();
    ShowHealth();
    if (m_healthRequested)
        ArmRefresh(m_refreshMs);
}

void CHealthView::ForgetLateReply() { m_check.Reset(); }

void CHealthView::OnExchangeEnded(ExchangeEnd why) {
    const int step = m_page->m_nStep;
    if (step == CConfigPage::kStepSignal) {
        m_signal->OnExchangeEnded();
        return;
    }
    if (step != CConfigPage::kStepHealthDrain && step != CConfigPage::kStepHealthStart) {
        m_healthTimer->stop();
        m_check.OnEnded(why); // the module does not answer
        ShowHealth();
    }
    m_check.Reset();
    if (IPageHost* host = m_page->Host())
        host->EnableSwitching(1);
    m_page->m_nStep = 1;
    ArmRefresh(m_refreshMs);
}

void CHealthView::BuildHealthView() {
    auto place = [this](QWidget* w, int x, int y, int cx, int cy) {
        w->setGeometry(platform::DluToPixels(m_page, x, y, cx, cy));
    };
    m_btnCheck = new QPushButton(tr("检测网络"), m_page);
    m_btnCheck->setObjectName(QStringLiteral("btnCheckNetwork"));
    m_btnCheck->setAccessibleName(m_btnCheck->text());
    m_btnCheck->setAutoDefault(false);
    m_btnCheck->setToolTip(tr("查询 SIM 卡、信号、网络注册、GPRS 附着和运营商 (只读)"));
    // Beside the progress bar, which shows the check's steps too.
    place(m_btnCheck, 112, 194, 46, 13);

    auto makeValue = [this, &place](const char* name, int x, int y, int cx) {
        auto* label = new QLabel(m_page);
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
    auto* bars = new SignalBarsView(m_page);
    bars->setObjectName(QStringLiteral("signalBars"));
    bars->setAccessibleName(tr("信号格数"));
    place(bars, 44, 210, 18, 9);
    m_signalBars = bars;
    m_labelSignal = makeValue("labelSignal", 64, 210, 32);
    m_page->AddLabel(tr("信号:"), 24, 210, 20, 9, left, m_labelSignal);
    m_labelSim = makeValue("labelSim", 122, 210, 40);
    m_page->AddLabel(tr("SIM卡:"), 98, 210, 24, 9, left, m_labelSim);
    m_labelReg = makeValue("labelRegistration", 44, 220, 54);
    m_page->AddLabel(tr("注册:"), 24, 220, 20, 9, left, m_labelReg);
    m_labelGprs = makeValue("labelGprs", 122, 220, 40);
    m_page->AddLabel(tr("GPRS:"), 98, 220, 24, 9, left, m_labelGprs);
    m_labelOperator = makeValue("labelOperator", 50, 230, 112);
    QLabel* operatorCaption = m_page->AddLabel(tr("运营商:"), 24, 230, 26, 9, left, m_labelOperator);

    // The template suits the Chinese texts; English runs wider. A value is
    // as wide as its widest text, and each widget of a row moves right as
    // far as the one before it needs, the last one ending inside the page.
    auto widen = [](QLabel* value, const QStringList& texts) {
        int w = value->width();
        for (const QString& text : texts)
            w = std::max(w, value->fontMetrics().horizontalAdvance(text) + 2);
        value->resize(w, value->height());
    };
    widen(m_labelSignal, HealthText::AllSignal());
    widen(m_labelSim, HealthText::AllSim());
    widen(m_labelReg, HealthText::AllRegistration());
    widen(m_labelGprs, HealthText::AllGprs());
    const int pageRight = CPageDialog::kShownWidth - 2;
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
        for (QLabel* label : m_page->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == value)
                return static_cast<QWidget*>(label);
        return static_cast<QWidget*>(nullptr);
    };
    flow({captionOf(m_labelSignal), bars, m_labelSignal, captionOf(m_labelSim), m_labelSim});
    flow({captionOf(m_labelReg), m_labelReg, captionOf(m_labelGprs), m_labelGprs});
    flow({operatorCaption, m_labelOperator});

    m_labelDiagnosis = new QLabel(m_page);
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
    connect(m_healthTimer, &QTimer::timeout, this, &CHealthView::OnHealthTimeout);
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(QStringLiteral("healthRefreshTimer"));
    m_refreshTimer->setSingleShot(true);
    connect(m_refreshTimer, &QTimer::timeout, this, &CHealthView::OnRefreshTick);
    connect(m_btnCheck, &QPushButton::clicked, this, &CHealthView::OnCheckNetwork);

    // The check is possible exactly while the initialisation is: while the
    // port is open. Following that button keeps the port code untouched.
    m_btnCheck->setEnabled(m_page->m_btnInit->isEnabled());
    m_page->m_btnInit->installEventFilter(this);
    ShowHealth();

    m_signal = new CSignalView(m_page);
    m_signal->Build();
    // Once checked, the signal shown follows antenna mode's readings; before
    // that, one value alone would make the rest look checked.
    connect(m_signal, &CSignalView::SignalRead, this, [this](int rssi) {
        if (m_health.Diagnose() == Diagnosis::NotChecked)
            return;
        m_health.MutableState().rssi = rssi;
        ShowHealth();
    });
    connect(m_signal, &CSignalView::LteRead, this, [this](const SignalReading& reading) {
        if (m_health.Diagnose() == Diagnosis::NotChecked)
            return;
        m_health.MutableState().signal = reading;
        ShowHealth();
    });
}

bool CHealthView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::EnabledChange && m_btnCheck && watched == m_page->m_btnInit) {
        const bool open = m_page->m_btnInit->isEnabledTo(m_page);
        m_btnCheck->setEnabled(open);
        if (!open)
            ResetHealth(); // the port closed: what was seen belongs to that session
    }
    return QObject::eventFilter(watched, event);
}

void CHealthView::SetHealthTiming(int stepTimeoutMs, int refreshMs) {
    m_healthTimeoutMs = stepTimeoutMs;
    m_refreshMs = refreshMs;
}

void CHealthView::ResetHealth() {
    m_healthTimer->stop();
    m_refreshTimer->stop();
    m_check.Reset();
    m_healthRequested = false;
    m_health.Reset();
    ShowHealth();
}

void CHealthView::OnCheckNetwork() {
    IPageHost* host = m_page->Host();
    if (!host || m_page->m_nStep == 0)
        return;
    if (m_page->m_nStep == CConfigPage::kStepSignal) {
        m_signal->AfterReading([this] { OnCheckNetwork(); }); // antenna mode's reading is out
        return;
    }
    // Only from idle; a check that timed out may be tried again.
    if (m_page->m_nStep != 1 && m_page->m_nStep != CConfigPage::kStepHealthDrain)
        return;
    if (!host->ModuleReady()) {
        platform::MessageBox(m_page, tr("模块尚未被初始化"));
        return;
    }
    if (!m_page->LineIdle()) {
        platform::MessageBox(m_page, tr("其他页面的命令正在等待回复, 请稍后再检测"));
        return;
    }
    m_healthRequested = true;
    StartHealthCheck();
}

void CHealthView::StartHealthCheck() {
    IPageHost* host = m_page->Host();
    if (!host)
        return;
    m_refreshTimer->stop();
    // As the identification does: the replies must reach this page.
    host->EnableSwitching(0);
    m_page->m_nStep = CConfigPage::kStepHealthStart;
    m_page->SendMessage(WM_RSP_OK);
}

void CHealthView::OnHealthReply() {
    IPageHost* host = m_page->Host();
    if (!host)
        return;
    if (m_page->m_nStep == CConfigPage::kStepSignal) {
        m_signal->OnReply();
        return;
    }
    if (m_page->m_nStep == CConfigPage::kStepHealthStart) {
        // Started by the button or the timer: whatever the buffer holds is
        // an earlier reply (the sequence starts its framing afresh).
        m_page->m_nStep = CConfigPage::kStepCpin;
        m_page->SetProgress(0, HealthCheckSequence::kQueries);
        m_healthTimer->start(m_healthTimeoutMs);
        m_check.SetProfile(host->Family());
        m_page->SendText(m_check.Start());
        return;
    }
    // Framed by lines across reads: a step ends with its final result code,
    // whichever reply code the read that brought it was given.
    if (m_page->m_nStep == CConfigPage::kStepHealthDrain) {
        m_check.OnReply(WM_RSP_OTHER, m_page->ReplyText());
        // The late reply of a check that timed out; the line is free again.
        if (!m_check.AwaitingLateReply())
            m_page->m_nStep = 1;
        return;
    }
    if (!m_check.Running())
        return;
    const int before = m_check.Answered();
    const QByteArray next = m_check.OnReply(WM_RSP_OTHER, m_page->ReplyText());
    const int answered = m_check.Answered();
    if (answered == before)
        return; // the reply is not whole yet
    if (m_check.Running()) {
        m_page->m_nStep = CConfigPage::kStepCpin + answered;
        m_page->SetProgress(answered, HealthCheckSequence::kQueries);
        ShowHealth();
        m_healthTimer->start(m_healthTimeoutMs);
        m_page->SendText(next);
        return;
    }
    m_healthTimer->stop();
    m_page->m_nStep = 1;
    m_page->SetProgress(HealthCheckSequence::kQueries, HealthCheckSequence::kQueries);
    host->EnableSwitching(1);
    ShowHealth();
    // Each check's reading joins the signal over time.
    if (m_health.State().Lte())
        m_signal->AddReading(SignalSample::FromLte(QDateTime::currentDateTime(), m_health.State().signal));
    else if (const int rssi = m_health.State().rssi; rssi >= 0)
        m_signal->AddReading(SignalSample::FromCsq(QDateTime::currentDateTime(), rssi));
    ArmRefresh(m_refreshMs);
}

void CHealthView::OnHealthTimeout() {
    if (m_page->m_nStep < CConfigPage::kStepCpin || m_page->m_nStep > CConfigPage::kStepCops)
        return;
    m_check.GiveUp();
    m_page->m_nStep = CConfigPage::kStepHealthDrain;
    if (IPageHost* host = m_page->Host())
        host->EnableSwitching(1);
    ShowHealth();
}

void CHealthView::ArmRefresh(int ms) {
    if (!m_healthRequested)
        return;
    if (m_refreshTimer->isActive() && m_refreshTimer->remainingTime() <= ms)
        return;
    m_refreshTimer->start(ms);
}

void CHealthView::OnRefreshTick() {
    IPageHost* host = m_page->Host();
    if (!host || !m_healthRequested)
        return;
    // Never into another exchange: only from idle, while this page is shown
    // (it would not see the replies otherwise) and no page waits for a reply.
    if (m_page->m_nStep == 1 && host->ModuleReady() && m_page->IsShownPage() && m_page->LineIdle()) {
        StartHealthCheck();
        return;
    }
    m_refreshTimer->start(m_refreshMs);
}

void CHealthView::OnModuleReport(const QByteArray& line) {
    if (!m_health.ApplyReport(line))
        return;
    ShowHealth();
    // A SIM that came or went: look again soon, once the user has asked for
    // checks. After a restart the module needs its identification first.
    if (m_health.State().power == PowerReport::None)
        ArmRefresh(kRefreshAfterReportMs);
}

void CHealthView::ShowHealth() {
    const HealthState& s = m_health.State();

    const bool lte = s.Lte();
    const int bars = s.Bars();
    static_cast<SignalBarsView*>(m_signalBars)->SetBars(std::max(bars, 0), lte ? s.signal.noService : s.rssi == 99);
    m_labelSignal->setText(HealthText::Signal(s));
    m_signalBars->setAccessibleDescription(bars >= 0 ? tr("%1 格, 共 5 格").arg(bars)
                                                     : m_labelSignal->text());
    m_signalBars->setToolTip(m_signalBars->accessibleDescription());
    m_labelSim->setText(HealthText::Sim(s.sim));
    m_labelReg->setText(HealthText::Registration(s.reg));
    m_labelGprs->setText(HealthText::Gprs(s.attached));
    m_labelOperator->setText(HealthText::Operator(s));

    const Diagnosis d = m_health.Diagnose();
    // On LTE the access technology, band, RSRP and RSRQ under the sentence:
    // the box is as wide as the page and wraps.
    const QString detail = HealthText::LteDetail(s.signal);
    m_labelDiagnosis->setText(detail.isEmpty() ? ModuleHealth::Sentence(d)
                                               : ModuleHealth::Sentence(d) + QLatin1Char('\n') + detail);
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
