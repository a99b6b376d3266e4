#include "pages/CSignalView.h"

#include "pages/CConfigPage.h"
#include "pages/CSignalChart.h"
#include "platform/DialogLook.h"
#include "platform/MessageBox.h"
#include "platform/SaveDialog.h"
#include "platform/ValueLabel.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

CSignalView::CSignalView(CConfigPage* page) : QObject(page), m_page(page) {
    setObjectName(QStringLiteral("signalView"));
}

void CSignalView::Build() {
    m_toggle = new QCheckBox(tr("天线模式"), m_page);
    m_toggle->setObjectName(QStringLiteral("chkAntennaMode"));
    m_toggle->setAccessibleName(m_toggle->text());
    m_toggle->setToolTip(tr("每 2 秒读取一次信号强度 (AT+CSQ, LTE 模块为 AT+CPSI?) 并画出最近10分钟的曲线; "
                            "离开本页或关闭串口时停止"));
    m_toggle->setGeometry(platform::DluToPixels(m_page, 119, 24, 40, 10));
    m_toggle->resize(std::max(m_toggle->width(), m_toggle->sizeHint().width()), m_toggle->height());
    m_toggle->setEnabled(m_page->m_btnInit->isEnabled());
    connect(m_toggle, &QCheckBox::toggled, this, &CSignalView::OnToggled);

    m_tick = new QTimer(this);
    m_tick->setObjectName(QStringLiteral("antennaTimer"));
    m_tick->setTimerType(Qt::PreciseTimer);
    m_tick->setInterval(m_intervalMs);
    connect(m_tick, &QTimer::timeout, this, &CSignalView::OnTick);

    // The mode is possible while the port is open, as the initialisation is;
    // it ends when the page is left.
    m_initButton = m_page->m_btnInit;
    m_pageObject = m_page;
    m_page->m_btnInit->installEventFilter(this);
    m_page->installEventFilter(this);
}

void CSignalView::SetIntervalMs(int ms) {
    m_intervalMs = ms;
    if (m_tick)
        m_tick->setInterval(ms);
}

bool CSignalView::IsOn() const { return m_toggle && m_toggle->isChecked(); }

bool CSignalView::eventFilter(QObject* watched, QEvent* event) {
    // The event's type first: the page's own destruction sends events to
    // this filter too, when the page is no longer a CConfigPage.
    if (event->type() == QEvent::EnabledChange && watched == m_initButton && m_toggle) {
        const bool open = m_page->m_btnInit->isEnabledTo(m_page);
        m_toggle->setEnabled(open);
        if (!open) {
            m_read.Reset(); // its exchange ended with the port
            m_after.clear();
            Stop();
        }
    } else if (event->type() == QEvent::HideToParent && watched == m_pageObject) {
        Stop(); // another tab; a minimised window is no page left
    }
    return QObject::eventFilter(watched, event);
}

void CSignalView::OnToggled(bool on) {
    if (!on) {
        Stop();
        return;
    }
    if (!m_panel)
        BuildPanel();
    ShowPanel(true);
    m_tick->start();
    m_due = true;
    TrySend();
}

void CSignalView::Stop() {
    if (m_tick)
        m_tick->stop();
    m_due = false;
    if (m_toggle && m_toggle->isChecked())
        m_toggle->setChecked(false); // comes back here through OnToggled
    if (m_panel)
        ShowPanel(false);
}

void CSignalView::OnTick() {
    m_due = true;
    TrySend();
}

void CSignalView::OnLineIdle() { TrySend(); }

void CSignalView::TrySend() {
    // Background work: never into an exchange, never before a held command.
    if (!m_due || !IsOn() || m_page->m_nStep != 1 || !m_page->IsShownPage() || !m_page->LineIdle())
        return;
    m_due = false;
    m_page->m_nStep = CConfigPage::kStepSignal;
    // As the identified module's family measures it.
    m_read.SetMeasure(m_page->Family().signal);
    if (!m_page->SendText(m_read.Start())) {
        // The port did not take it (the user has been told).
        if (m_page->m_nStep == CConfigPage::kStepSignal)
            m_page->m_nStep = 1;
        Stop();
    }
}

void CSignalView::AfterReading(std::function<void()> then) { m_after.push_back(std::move(then)); }

void CSignalView::EndReading() {
    if (m_page->m_nStep == CConfigPage::kStepSignal)
        m_page->m_nStep = 1;
    // What the user asked for meanwhile goes now.
    std::vector<std::function<void()>> after;
    after.swap(m_after);
    for (auto& then : after)
        then();
}

void CSignalView::OnReply() {
    if (!m_read.Running())
        return;
    m_read.OnReply(0, m_page->ReplyText());
    if (m_read.Running())
        return; // not whole yet
    if (m_read.Reading()) {
        AddReading(*m_read.Reading());
        if (m_read.LteReading())
            Q_EMIT LteRead(*m_read.LteReading());
        else
            Q_EMIT SignalRead(m_read.Reading()->rssi);
    }
    EndReading();
}

void CSignalView::OnExchangeEnded() {
    m_read.OnEnded(ExchangeEnd::TimedOut);
    EndReading();
}

void CSignalView::AddReading(const SignalSample& reading) {
    m_history.Add(reading);
    ShowReadings();
}

void CSignalView::BuildPanel() {
    m_panel = new QWidget(m_page);
    m_panel->setObjectName(QStringLiteral("signalPanel"));
    m_panel->setAutoFillBackground(true);
    const QRect top = platform::DluToPixels(m_page, 1, 60, 1, 1);
    const QRect bottom = platform::DluToPixels(m_page, 1, 189, 1, 1);
    m_panel->setGeometry(4, top.y(), CPageDialog::kShownWidth - 8, bottom.y() - top.y());

    auto makeValue = [this](const char* name, const QString& caption) {
        auto* label = new QLabel(m_panel);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        platform::SetValueCaption(label, caption);
        return label;
    };
    m_labelLatest = makeValue("labelSignalLatest", tr("最新信号"));
    m_labelRange = makeValue("labelSignalRange", tr("最近10分钟"));
    m_chart = new CSignalChart(m_history, m_panel);
    m_chart->setAccessibleName(tr("信号曲线 (最近10分钟)"));
    m_btnExport = new QPushButton(tr("导出CSV"), m_panel);
    m_btnExport->setObjectName(QStringLiteral("btnExportSignal"));
    m_btnExport->setAccessibleName(m_btnExport->text());
    m_btnExport->setAutoDefault(false);
    m_btnExport->setToolTip(tr("把最近10分钟的读数保存为 CSV 文件 (时间, dBm, 格数, rssi)"));
    connect(m_btnExport, &QPushButton::clicked, this, &CSignalView::OnExport);

    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_labelLatest);
    layout->addWidget(m_labelRange);
    layout->addWidget(m_chart, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_btnExport);
    layout->addLayout(row);
    m_panel->hide();
    ShowReadings();
}

void CSignalView::ShowPanel(bool shown) {
    if (shown == !m_panel->isHidden())
        return;
    if (shown) {
        // The identity boxes lie under the panel: hidden, they are not read
        // out from behind it either.
        m_covered.clear();
        const QRect area = m_panel->geometry();
        for (QWidget* w : m_page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w != m_panel && w->isVisibleTo(m_page) && w->geometry().intersects(area)) {
                m_covered << w;
                w->hide();
            }
        m_panel->show();
        m_panel->raise();
        return;
    }
    m_panel->hide();
    for (const QPointer<QWidget>& w : m_covered)
        if (w)
            w->show();
    m_covered.clear();
}

void CSignalView::ShowReadings() {
    if (!m_panel)
        return;
    m_labelLatest->setText(SignalText::Spoken(m_history));
    m_labelRange->setText(SignalText::Range(m_history));
    m_btnExport->setEnabled(!m_history.IsEmpty());
    m_chart->Changed();
}

bool CSignalView::SaveCsv(const QString& path, QString* error) const {
    QSaveFile file(path);
    const QByteArray csv = SignalCsv(m_history.Readings());
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void CSignalView::OnExport() {
    const QString suggested = QDir::home().filePath(
        QStringLiteral("signal-%1.csv").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    const QString path = platform::ChooseSavePath(m_page, tr("导出信号读数"), suggested, tr("CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!SaveCsv(path, &error))
        platform::MessageBox(m_page, tr("无法保存 %1: %2").arg(QDir::toNativeSeparators(path), error));
}
