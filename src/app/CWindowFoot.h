#pragma once

#include "app/TrafficLog.h"

#include <QObject>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;
struct ModuleReport;

// The foot of the main window: the module's own state reports on the left,
// and a notice when something reaches a page that is not shown. The window
// decides when a notice shows; its controls are the window's children.
class CWindowFoot : public QObject {
    Q_OBJECT
public:
    enum class Notice { None, Call, Sms };

    explicit CWindowFoot(QWidget* window);

    // The height of the foot's row.
    int Height() const;
    // The status takes the left column (leftWidth wide), the notice the rest
    // up to right.
    void Place(int left, int top, int leftWidth, int right);

    // One of the module's reports, received at stamp. A restart or a power
    // down stays said until the module is identified again.
    void ShowReport(const ModuleReport& report, const LogStamp& stamp);
    void Identified();
    // The family of the module identified, named before its reports.
    void SetFamily(const QString& family);
    // The status line's text (empty before any report).
    QString Status() const;

    void ShowCall(const QString& caller);
    void ShowSms();
    void Dismiss() { ShowNotice(Notice::None, {}); }
    Notice Shown() const { return m_notice; }
    // The notice's text (empty when none).
    QString NoticeText() const;

Q_SIGNALS:
    // The notice's button: the window goes to the page the notice is about.
    void GoRequested(CWindowFoot::Notice notice);

private:
    void ShowNotice(Notice notice, const QString& text);
    void ShowModuleStatus();

    QLabel* m_labelStatus = nullptr;
    QWidget* m_noticeBar = nullptr;
    QLabel* m_labelNotice = nullptr;
    QPushButton* m_btnNoticeGo = nullptr;
    Notice m_notice = Notice::None;
    QString m_strRestart; // why the module must be identified again, until it is
    QString m_strFamily;  // the identified family, in the words of DescribeFamily
    QString m_strStatus;  // the last report's words (none for a restart: m_strRestart says it)
    QRect m_place;        // left, top, left column's width, right edge as last placed
    void Relayout();
    LogStamp m_statusStamp;
};
