#pragma once

#include "serial/ModuleLine.h"
#include "serial/ModuleSequence.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class AtSequence;

// One port of quillet-cli: the module line (the port, its discipline and
// the deadlines of its exchanges, as the window has it) and the sequence
// run on it, as the main window drives a page's sequence. Every exchange
// ends: by its final result, by its time (the command's
// ReplyRouter::TimeoutMs, or the one given with SetTimeoutMs), or when the
// port goes away. Several sessions share one event loop.
class PortSession : public QObject, public IModuleLineOwner {
    Q_OBJECT
public:
    PortSession(QString port, int baud, QObject* parent = nullptr);
    ~PortSession() override;

    const QString& Port() const { return m_name; }
    int Baud() const { return m_baud; }
    bool Open();
    void Close();
    bool IsLost() const { return m_lost; }
    // A network port's link: whether it came up, and why it failed or ended.
    bool Linked() const { return m_line.Port().IsLinked(); }
    QString LostReason() const { return m_line.Port().LostReason(); }

    // Every exchange waits this long for its final result instead of the
    // command's own time; -1 for the command's own.
    void SetTimeoutMs(int ms) { m_line.SetTimeoutOverride(ms); }

    // Runs seq (kept by the caller until Finished) from its first bytes;
    // at: the same object when it is a raw command, which the session tells
    // when its exchange has ended.
    void Run(ModuleSequence* seq, AtSequence* at = nullptr);
    // The reply that came last to the sequence (the error it ended with).
    const QByteArray& LastReply() const { return m_lastReply; }
    // The command whose exchange was cut off (time-out, restart, port
    // closed); empty when none was.
    const QByteArray& EndedCommand() const { return m_endedCommand; }

    // While a call is followed: the codes that end it (NO CARRIER, BUSY …)
    // outside the exchange of ATD or ATA come as Unsolicited lines, as the
    // phone page gets them, instead of to whichever command runs then.
    void SetCallOwnsEnds(bool owns) { m_callOwnsEnds = owns; }

    // Whether the module waits at a prompt for the sequence's payload.
    bool AtPrompt() const { return m_atPrompt; }
    // Gives up the sequence's exchange: a prompt is answered with ESC, and
    // `answered` runs once the module has answered it or the ESC's time is
    // up (at once when no prompt waits). The sequence is not told.
    // promptMs: the sequence's command asked for a prompt that has not come
    // yet; it is awaited this long, to be answered with ESC too.
    void Interrupt(std::function<void()> answered, int promptMs = 0);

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
    // For --verbose: a command or payload that went (sent) or a line that
    // came, without its line end; a prompt "> " is a line of its own.
    void Traced(bool sent, const QByteArray& line);

private:
    // IModuleLineOwner
    void OnLineTransmit(Party sender, QByteArrayView bytes, bool binary, bool accepted) override;
    void OnLineEvents(const std::vector<RouterEvent>& events) override;
    void OnLineSettled() override;
    void OnLineLost() override;
    void OnLineReceived(QByteArrayView bytes) override;
    bool CallOwnsEnds() const override { return m_callOwnsEnds; }

public:
    // Bytes came from the module but not one line read as text: at a wrong
    // baud rate every byte is junk.
    bool OnlyJunkReceived() const { return m_rxBytes > 0 && !m_readableLine; }

private:

    void Send(const QByteArray& bytes);
    void CheckFinished();

    QString m_name;
    int m_baud;
    ModuleLine m_line{this};
    ModuleSequence* m_seq = nullptr;
    AtSequence* m_at = nullptr;
    QByteArray m_lastReply;
    QByteArray m_endedCommand;
    std::function<void()> m_interrupted; // runs when the interrupted exchange is over
    bool m_atPrompt = false;
    bool m_escaped = false; // an ESC went out for the interrupted exchange
    bool m_sent = false; // the sequence sent its next bytes in this round of events
    bool m_lost = false;
    qint64 m_rxBytes = 0;
    bool m_readableLine = false;
    QByteArray m_rxLine; // a line that came in part
    bool m_finished = true;
    bool m_callOwnsEnds = false;
};
