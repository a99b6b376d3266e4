#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QString>

#include <functional>

class QAction;
class TrafficLogView;
class QProgressDialog;
class QTableView;
class QWidget;
class TrafficLogModel;
struct LogStamp;

// Keeping a session's traffic: the table as text, the received bytes as they
// came, and the whole session as a transcript that quillet-sim can replay.
enum class TrafficFileKind { Text, RawReceived, Transcript };

// A row as text: "HH:MM:SS:mmm<TAB>TX|RX<TAB>hex<TAB>printable\n"; the hex
// is "%02X" per byte with single spaces, the printable form shows 0x20..0x7E
// as they are and "." for every other byte. Copying rows puts these lines on
// the clipboard.
QByteArray TrafficTextLine(const LogStamp& stamp, bool transmit, QByteArrayView bytes);
// What a file of that kind starts with, and what one row adds to it.
// A transcript's header names the zone of its times (zone: as
// TrafficLogModel::ZoneName).
QByteArray TrafficFileHeader(TrafficFileKind kind, QByteArrayView zone = "UTC+8", QByteArrayView port = {});
QByteArray TrafficFileRow(const TrafficLogModel& model, int row, TrafficFileKind kind);

// Writes the rows the model holds when it starts into a file, a slice at a
// time on the UI thread, so that a log of any size saves while the window
// keeps working. Rows that arrive meanwhile are not part of the file. The
// file appears whole or not at all.
class TrafficSaveJob : public QObject {
    Q_OBJECT
public:
    TrafficSaveJob(const TrafficLogModel* model, TrafficFileKind kind, const QString& path,
                   QObject* parent = nullptr);
    // Opens the file and schedules the first slice; false (with the reason)
    // when the file cannot be opened.
    bool Start(QString* error);
    void Cancel();
    // Writes what is left at once and ends the job (Finished is emitted
    // before it returns): for a window about to close.
    void FinishNow();
    int Total() const { return m_total; }

    // How long one slice may hold the UI thread.
    static constexpr int kSliceMs = 15;
    static constexpr qsizetype kSliceBytes = 4 << 20;

Q_SIGNALS:
    void Progress(int done, int total);
    // ok false: error says why (empty when cancelled).
    void Finished(bool ok, const QString& error);

private:
    void Step();
    void Finish(bool ok, const QString& error);

    QPointer<const TrafficLogModel> m_model;
    TrafficFileKind m_kind;
    QSaveFile m_file;
    int m_next = 0;
    int m_total = 0;
    bool m_cancelled = false;
    bool m_done = false;
};

// The traffic actions of the window: on the table's and the log's context
// menus, and Ctrl+C on the table.
class TrafficActions : public QObject {
    Q_OBJECT
public:
    TrafficActions(QWidget* window, QTableView* table, TrafficLogView* log, TrafficLogModel* model);

    // Asks for a file and starts saving the whole traffic into it; false
    // when nothing was started (cancelled, or the file could not be opened:
    // the user has been told).
    bool Save(TrafficFileKind kind);
    // Puts the selected rows, as text lines, on the clipboard.
    void CopySelectedRows();
    // The save under way, or null.
    TrafficSaveJob* RunningJob() const { return m_job; }
    // Finishes a save under way before the window closes; false when it
    // failed (the user has been told and may save again).
    bool FinishRunningSave();

    QAction* CopyAction() const { return m_copy; }
    // Checked: times in the computer's own zone rather than China time. The
    // window applies it (toggled); settings remember it by its object name.
    QAction* LocalTimeAction() const { return m_localTime; }
    QAction* SaveAction(TrafficFileKind kind) const;

Q_SIGNALS:
    void SaveFinished(bool ok, const QString& path);

private:
    QWidget* m_window;
    QTableView* m_table;
    TrafficLogModel* m_model;
    QAction* m_copy = nullptr;
    QAction* m_saveText = nullptr;
    QAction* m_saveRaw = nullptr;
    QAction* m_saveTranscript = nullptr;
    QAction* m_localTime = nullptr;
    QPointer<TrafficSaveJob> m_job;
    QPointer<QProgressDialog> m_progress;
};
