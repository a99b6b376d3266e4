#pragma once

#include "family/ModuleFamily.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

// Where a voice call stands, as the module's own reports tell it: +CLCC at
// each change (after AT+CLCC=1), +COLP, VOICE CALL: BEGIN / END on the LTE
// families, the result codes that end a call, RING and +CLIP for incoming
// calls. The window's phone page and quillet-cli feed it the module's lines
// and the commands they send, with the time from their own clock, so that
// a test drives it with a clock of its own.
enum class CallState {
    Idle,
    Dialling,      // ATD sent, no word from the far end yet
    FarEndRinging, // the far end rings (where the family reports it)
    Incoming,      // a call rings here
    InCall,        // answered; answeredAtMs holds when
    Ended,         // over; reason and duration tell how
};

enum class CallEndReason {
    None,
    HungUpHere,   // ATH from this side
    HungUpFarEnd, // the far end (or the caller, before the answer) ended it
    Busy,
    NoAnswer,
    NoCarrier,    // the call could not be made or was rejected
    NoDialTone,
};

class CallProgress {
    Q_DECLARE_TR_FUNCTIONS(CallProgress)

public:
    explicit CallProgress(const FamilyProfile& profile = FallbackProfile()) : m_profile(&profile) {}
    void SetFamily(const FamilyProfile& profile) { m_profile = &profile; }

    // The commands that go out, as the caller sends them.
    void Dialled(const QString& number, std::int64_t nowMs);
    // The OK to ATD: with AT+COLP=1 and no +CLCC it is the far end's answer.
    void DialAcknowledged(std::int64_t nowMs);
    void Answering(std::int64_t nowMs); // ATA for the call that rings
    // The OK to ATA: the call is up, whatever else the module reports.
    void AnswerAcknowledged(std::int64_t nowMs);
    void HangingUp();                   // ATH: what ends the call next ends it here
    void HangUpAcknowledged(std::int64_t nowMs);

    // One line of the module; true when the state or what is known changed.
    bool Feed(QByteArrayView line, std::int64_t nowMs);
    // Back to idle (the end line was seen, the module restarted).
    void Reset();

    CallState State() const { return m_state; }
    bool Active() const { return m_state != CallState::Idle && m_state != CallState::Ended; }
    bool Outgoing() const { return m_outgoing; }
    bool Answered() const { return m_answeredAtMs >= 0; }
    const QString& Number() const { return m_number; }
    const QString& Name() const { return m_name; }
    std::int64_t AnsweredAtMs() const { return m_answeredAtMs; }
    // In call: the time since the answer; ended: the call's length (0 when
    // never answered).
    std::int64_t DurationMs(std::int64_t nowMs) const;
    CallEndReason Reason() const { return m_reason; }
    // Ended before the answer by a report that does not say why (+CLCC's
    // "disconnected", VOICE CALL: END): a BUSY or NO ANSWER right after it
    // names the reason, so whoever reports the end waits a moment for it.
    bool ReasonMayFollow() const { return m_state == CallState::Ended && m_reasonRefinable && !Answered(); }

    // "01:23", "1:02:03" past an hour.
    static QString ClockText(std::int64_t ms);
    // Whether the line is one of the reports that end a call, on any family
    // (NO CARRIER and kin, VOICE CALL: END).
    static bool EndsCall(QByteArrayView line);
    static QString ReasonText(CallEndReason reason);

private:
    void Answer(std::int64_t nowMs);
    void End(CallEndReason reason, std::int64_t nowMs, bool refinable);
    void FeedClcc(QByteArrayView line, std::int64_t nowMs);
    void Ringing(std::int64_t nowMs);

    const FamilyProfile* m_profile;
    CallState m_state = CallState::Idle;
    bool m_outgoing = false;
    bool m_hangingUp = false;
    // Ended by a +CLCC "disconnected" before the answer: a BUSY or NO ANSWER
    // right after names the reason better.
    bool m_reasonRefinable = false;
    QString m_number;
    QString m_name;
    std::int64_t m_answeredAtMs = -1;
    std::int64_t m_endedAtMs = -1;
    std::int64_t m_moduleDurationMs = -1; // VOICE CALL: END's own figure
    int m_callId = -1;                    // the +CLCC id followed
    CallEndReason m_reason = CallEndReason::None;
};
