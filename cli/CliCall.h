#pragma once

#include "family/CallProgress.h"
#include "family/FamilyProbe.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class AtSequence;
class ModuleSequence;
class PortSession;

// quillet-cli call and answer on one port: a voice call followed from the
// module's own reports, as the phone page follows it. Short sequences go one
// after another on the session (the family probe, the family's call reports,
// ATD or ATA, each AT+VTS, ATH); between them the call is followed from the
// lines the module sends of its own accord (+CLCC, VOICE CALL, RING, +CLIP,
// and NO CARRIER / BUSY … once the session owns the call's end codes), fed
// to CallProgress. Ended() comes once, when the call is over and nothing is
// owed to the module any more.
class CliCall : public QObject {
    Q_OBJECT
public:
    enum class Mode { Dial, Answer };
    struct Settings {
        Mode mode = Mode::Dial;
        QString number;    // Dial: the number, checked (digits, a leading "+")
        QByteArray tones;  // Dial: the keys to send once answered, checked (0-9 * # A-D)
        int forMs = 5000;  // how long to stay in the call once answered
        int waitMs = 60'000; // Dial: for the answer after the dial; Answer: for a call
    };
    // Why the call went as it did, beyond CallProgress's own end reason.
    enum class Failure {
        None,
        Module,       // the module refused a command or did not answer it (Error())
        NotInTime,    // Dial: not answered within waitMs (then hung up here)
        NoCall,       // Answer: no call came within waitMs
        Lost,         // the port went away
        Interrupted,  // stopped by a signal before the call was answered
    };

    CliCall(PortSession& session, Settings settings, QObject* parent = nullptr);
    ~CliCall() override;

    void Start();
    // A signal: a call that stands is hung up first, then Ended().
    void Stop();

    const Settings& Setup() const { return m_settings; }
    const CallProgress& Progress() const { return m_progress; }
    bool Answered() const { return m_progress.Answered(); }
    // By the wall clock, when the answer was seen; invalid when never.
    const QDateTime& AnsweredAt() const { return m_answeredAt; }
    std::int64_t DurationMs() const { return m_progress.DurationMs(Now()); }
    // ForMs ran out and the call was hung up here, as asked.
    bool StayedFor() const { return m_forOver; }
    Failure Why() const { return m_failure; }
    // The module's error (or the exchange that got no answer), in words,
    // and its error lines explained; empty unless Why() is Module.
    const QString& Error() const { return m_error; }
    const QStringList& Explanation() const { return m_explanation; }
    // The hang-up here was refused or not answered (the call may stand):
    // the error line or what ended the exchange, and the lines explained.
    bool HangUpFailed() const { return m_hangUpFailed; }
    const QString& HangUpError() const { return m_hangUpError; }
    const QStringList& HangUpExplanation() const { return m_hangUpExplanation; }
    // The keys the module took, and those that did not go.
    const QByteArray& TonesSent() const { return m_tonesSent; }
    QByteArray TonesNotSent() const { return m_settings.tones.mid(m_tonesSent.size()); }
    // The module refused a key (empty when none was refused; the keys left
    // after the far end hung up are not sent and not refused).
    const QString& ToneError() const { return m_toneError; }
    const QStringList& ToneExplanation() const { return m_toneExplanation; }
    // The family found by the probe (the fallback until then).
    const FamilyProfile& Family() const { return *m_family; }
    // Set-up commands the module refused (its reports will not come).
    const QStringList& Refused() const { return m_refused; }

Q_SIGNALS:
    void Ended();

private:
    // The sequence on the session now, and what it is.
    enum class Step { None, Probe, SetUp, Dial, Answer, Tone, HangUp };

    std::int64_t Now() const { return m_clock.elapsed(); }
    // Does what the call needs next, when no step is under way.
    void Advance();
    void RunStep(QByteArray command, Step kind);
    void OnStepReply(const QByteArray& text);
    void OnStepFinished();
    void OnLine(const QByteArray& line);
    // After CallProgress moved: the timers that follow from it.
    void Followed();
    void HangUp();
    void Finish();
    void FailModule(const AtSequence& step);

    PortSession& m_session;
    Settings m_settings;
    CallProgress m_progress;
    const FamilyProfile* m_family;
    QElapsedTimer m_clock;
    QDateTime m_answeredAt;

    // The step under way.
    std::unique_ptr<ModuleSequence> m_seq;
    bool m_stepRunning = false;
    FamilyProbeSequence* m_probe = nullptr;
    AtSequence* m_step = nullptr;
    Step m_stepKind = Step::None;
    bool m_probed = false;
    std::vector<QByteArray> m_setUp; // the set-up commands still to send
    bool m_setUpDone = false;
    bool m_dialled = false;   // ATD (or ATA) went
    bool m_hangUpSent = false;
    bool m_sawIncoming = false;
    bool m_tonesStopped = false; // a key was refused (or the call ended): the rest stay

    QTimer m_waitTimer;   // for the answer, or for a call
    QTimer m_forTimer;    // the time in the call
    QTimer m_numberTimer; // Answer: a moment for +CLIP after RING
    QTimer m_reasonTimer; // after +CLCC's "disconnected": BUSY or NO ANSWER may follow
    bool m_waitOver = false;
    bool m_forOver = false;
    bool m_numberWaitOver = false;
    bool m_reasonWaitOver = false;
    bool m_stopping = false;
    bool m_lost = false;
    bool m_hangUpFailed = false;
    bool m_ended = false;

    Failure m_failure = Failure::None;
    QString m_error;
    QStringList m_explanation;
    QByteArray m_tonesSent;
    QString m_toneError;
    QStringList m_toneExplanation;
    QString m_hangUpError;
    QStringList m_hangUpExplanation;
    QStringList m_refused;
};
