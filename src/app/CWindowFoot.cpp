#include "app/CWindowFoot.h"

#include "platform/ValueLabel.h"
#include "serial/ModuleReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

CWindowFoot::CWindowFoot(QWidget* window) : QObject(window) {
    m_labelStatus = new QLabel(window);
    m_labelStatus->setObjectName(QStringLiteral("labelModuleStatus"));
    m_labelStatus->setTextFormat(Qt::PlainText);
    platform::SetValueCaption(m_labelStatus, tr("模块状态"));
    m_noticeBar = new QWidget(window);
    m_noticeBar->setObjectName(QStringLiteral("noticeBar"));
    auto* noticeLayout = new QHBoxLayout(m_noticeBar);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    m_labelNotice = new QLabel(m_noticeBar);
    m_labelNotice->setObjectName(QStringLiteral("labelNotice"));
    m_labelNotice->setTextFormat(Qt::PlainText);
    m_btnNoticeGo = new QPushButton(tr("转到电话页"), m_noticeBar);
    m_btnNoticeGo->setAccessibleName(m_btnNoticeGo->text());
    m_btnNoticeGo->setObjectName(QStringLiteral("btnNoticeGo"));
    m_btnNoticeGo->setAutoDefault(false);
    auto* dismiss = new QPushButton(tr("忽略"), m_noticeBar);
    dismiss->setObjectName(QStringLiteral("btnNoticeDismiss"));
    dismiss->setAccessibleName(dismiss->text());
    dismiss->setAutoDefault(false);
    noticeLayout->addWidget(m_labelNotice, 1);
    noticeLayout->addWidget(m_btnNoticeGo);
    noticeLayout->addWidget(dismiss);
    m_btnNoticeGo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    dismiss->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_noticeBar->hide();
    connect(m_btnNoticeGo, &QPushButton::clicked, this, [this] { Q_EMIT GoRequested(m_notice); });
    connect(dismiss, &QPushButton::clicked, this, [this] { Dismiss(); });
}

int CWindowFoot::Height() const { return m_labelStatus->fontMetrics().height() + 12; }

void CWindowFoot::Place(int left, int top, int leftWidth, int right) {
    m_place = QRect(left, top, leftWidth, right);
    Relayout();
}

void CWindowFoot::Relayout() {
    const int left = m_place.x();
    const int top = m_place.y();
    const int leftWidth = m_place.width();
    const int right = m_place.height();
    const int height = Height();
    // The status line takes the whole foot while no notice needs the right
    // part: "SIM card not ready: check that it sits properly …" in full.
    const bool notice = m_notice != Notice::None;
    m_labelStatus->setGeometry(left + 4, top, (notice ? leftWidth : right - left) - 8, height);
    const int noticeLeft = left + leftWidth + 2;
    m_noticeBar->setGeometry(noticeLeft, top + 2, right - noticeLeft - 4, height - 4);
}

void CWindowFoot::ShowReport(const ModuleReport& report, const LogStamp& stamp) {
    if (report.EndsIdentification())
        m_strRestart = DescribeModuleReport(report);
    m_statusStamp = stamp;
    m_strStatus = report.EndsIdentification() ? QString() : DescribeModuleReport(report);
    m_labelStatus->setToolTip(QString::fromLatin1(report.line));
    ShowModuleStatus();
}

void CWindowFoot::Identified() {
    if (m_strRestart.isEmpty())
        return;
    m_strRestart.clear();
    ShowModuleStatus();
}

void CWindowFoot::SetFamily(const QString& family) {
    m_strFamily = family;
    ShowModuleStatus();
}

void CWindowFoot::ShowModuleStatus() {
    // The reports that follow a restart do not hide that it happened, until
    // the module is identified again.
    QString text = m_strStatus;
    if (!m_strRestart.isEmpty())
        text = text.isEmpty() ? m_strRestart : tr("%1; %2").arg(m_strRestart, text);
    if (text.isEmpty() && !m_strFamily.isEmpty()) {
        // No report yet: the family alone, with no time of a report.
        m_labelStatus->setText(tr("模块: %1").arg(m_strFamily));
        return;
    }
    if (!m_strFamily.isEmpty())
        text = tr("模块: %1; %2").arg(m_strFamily, text);
    if (text.isEmpty()) {
        m_labelStatus->clear();
        m_labelStatus->setToolTip(QString());
        return;
    }
    const LogStamp& t = m_statusStamp;
    m_labelStatus->setText(QStringLiteral("[%1:%2:%3] %4")
                               .arg(t.hour, 2, 10, QLatin1Char('0'))
                               .arg(t.minute, 2, 10, QLatin1Char('0'))
                               .arg(t.second, 2, 10, QLatin1Char('0'))
                               .arg(text));
}

QString CWindowFoot::Status() const { return m_labelStatus->text(); }

QString CWindowFoot::NoticeText() const {
    return m_notice == Notice::None ? QString() : m_labelNotice->text();
}

void CWindowFoot::ShowCall(const QString& caller) {
    ShowNotice(Notice::Call, caller.isEmpty() ? tr("来电") : tr("来电: %1").arg(caller));
}

void CWindowFoot::ShowSms() { ShowNotice(Notice::Sms, tr("收到新短信")); }

void CWindowFoot::ShowNotice(Notice notice, const QString& text) {
    // A call outranks a message notice.
    if (notice == Notice::Sms && m_notice == Notice::Call)
        return;
    m_notice = notice;
    // Styled when first needed: a bold face loads a second CJK font
    // (megabytes) that a window without notices never uses.
    if (notice != Notice::None && m_labelNotice->styleSheet().isEmpty())
        m_labelNotice->setStyleSheet(QStringLiteral("QLabel { color: rgb(200, 0, 0); font-weight: bold; }"));
    m_labelNotice->setText(text);
    m_btnNoticeGo->setText(notice == Notice::Call ? tr("转到电话页") : tr("转到短信页"));
    m_btnNoticeGo->setAccessibleName(m_btnNoticeGo->text());
    m_noticeBar->setVisible(notice != Notice::None);
    Relayout();
}
