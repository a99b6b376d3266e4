#pragma once

#include "serial/CSerialPort.h"
#include "serial/ModuleSequence.h"
#include "serial/ReplyRouter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

class AtSequence;

// One port of quillet-cli: the port and its worker, the reply router that
// frames what the module sends and keeps who asked, and the sequence run
// on it, as the main window drives a page's sequence. Every exchange ends:
// by its final result, by its time (the router's, from the command's
// ReplyRouter::TimeoutMs, or the one given with SetTimeoutMs), or when the
// port goes away. Several sessions share one event loop.
class PortSession : public QObject, public ISerialOwner {
    Q_OBJECT
public:
    PortSession(QString port, int baud, QObject* parent = nullptr);
    ~PortSession() override;

    const QString& Port() const { return m_name; }
    bool Open();
    void Close();
    bool IsLost() const { return m_lost; }

    // Every exchange waits this long for its final result instead of the
    // command's own time; -1 for the command's own.
    void SetTimeoutMs(int ms) { m_timeoutMs = ms; }

    // Runs seq (kept by the caller until Finished) from its first bytes;
    // at: the same object when it is a raw command, which the session tells
    // when its exchange has ended.
    void Run(ModuleSequence* seq, AtSequence* at = nullptr);
    // The reply that came last to the sequence (the error it ended with).
    const QByteArray& LastReply() const { return m_lastReply; }
    // The command whose exchange was cut off (time-out, restart, port
    // closed); empty when none was.
    const QByteArray& EndedCommand() const { return m_endedCommand; }

Q_SIGNALS:
    // The sequence ended (done, failed, or its port went away).
    void Finished();
    // A line the module sent of its own accord ("RDY", "+CPIN: NOT READY",
    // "RING", "+CMTI: ..."), without its CR LF.
    void Unsolicited(const QByteArray& line, bool moduleReport);
    // The device went away while open.
    void Lost();
    // Bytes went to the module (progress of a long sequence).
    void Sent(const QByteArray& bytes);

private:
    void OnSerialRx(int code) override;
    void OnSerialLost() override;
    void Handle(const std::vector<RouterEvent>& events);
    void Send(const QByteArray& bytes);
    void ArmTimer();
    void OnTimer();
    void CheckFinished();
    qint64 Now() const { return m_clock.elapsed(); }

    QString m_name;
    int m_baud;
    CSerialPort m_port;
    ReplyRouter m_router;
    QElapsedTimer m_clock;
    QTimer m_timer;
    ModuleSequence* m_seq = nullptr;
    AtSequence* m_at = nullptr;
    QByteArray m_lastReply;
    QByteArray m_endedCommand;
    qint64 m_sentAt = 0; // when the last bytes are on the line
    int m_timeoutMs = -1;
    bool m_lost = false;
    bool m_finished = true;
};
