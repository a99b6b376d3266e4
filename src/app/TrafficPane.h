#pragma once

#include "app/TrafficLog.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>

class QTimer;
class QWidget;
class TrafficLogView;
class TrafficTableView;

// The window's two views of the traffic: the coloured text log above, the
// table below, and their context menus. Every transfer is a table row at
// once; a received one reaches the log with the next view frame, so that a
// burst of chunks costs one repaint. The views are the window's children.
class TrafficPane : public QObject {
    Q_OBJECT
public:
    explicit TrafficPane(QWidget* window);

    // The text log keeps at most this many characters: the oldest lines go.
    static constexpr int kLogMaxChars = 1'000'000;
    // One entry shows at most this many bytes; the table row keeps them all.
    static constexpr std::size_t kLogEntryShowMax = 16 * 1024;
    // Received entries reach the views at most once per this many ms.
    static constexpr int kViewFrameMs = 16;

    // The source of "now" in UTC for the time stamps; tests fix it.
    using Clock = std::function<QDateTime()>;
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    LogStamp Now() const;
    // The zone of the log's and the table's times. The log's text keeps the
    // stamps it showed: a note marks the change.
    void SetZone(LogZone zone);
    LogZone Zone() const { return m_zone; }

    // Records a transmit in both views at once (a refused one is marked so
    // in the table).
    void LogTransmit(const char* bytes, std::size_t n, bool binary, bool refused);
    // Records a received transfer: its row at once, its log entry with the
    // next view update.
    void LogReceived(const char* bytes, std::size_t n);
    // A line of the program's own in the text log (no table row: it is no
    // transfer).
    void AppendNote(const QString& text);
    // Empties the text log; the table keeps its rows.
    void ClearLog();
    // The port opened, named in a saved transcript's header.
    void SetPortName(const QString& name);

    // The log takes the upper half of the column up to bottom, the table the
    // rest.
    void Place(int left, int top, int right, int bottom);

private:
    void AppendLogEntry(bool transmit, const LogStamp& stamp, const QString& text);
    void ScheduleViewUpdate();
    // Brings both views up to date: the log takes the received rows it has
    // not shown yet, the table repaints once.
    void UpdateViews();

    TrafficTableView* m_listLog = nullptr;
    TrafficLogModel* m_logModel = nullptr;
    TrafficLogView* m_richLog = nullptr;
    QTimer* m_viewTimer = nullptr;
    Clock m_clock;
    LogZone m_zone = LogZone::China;
    bool m_bTableScrollOwed = false; // rows came in since the table last scrolled to its end
    int m_nLogShownRow = 0; // the first table row whose entry m_richLog does not show yet
};
