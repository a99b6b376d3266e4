#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>

// Voice calls of the simulated module: ATD<number>; (OK at once, the far end
// decides later), ATH, ATA and AT+CLIP, an incoming call that rings until it
// is answered or the caller gives up. All timing goes through the engine's
// clock, so tests drive it with Advance() and never sleep.
namespace sim {

class Sim900Engine;

// What the far end does with a call the module dials.
enum class FarEnd {
    Answer,     // the call is up; the module says nothing (no code on answer)
    Busy,       // "BUSY"
    NoAnswer,   // "NO ANSWER"
    NoCarrier,  // the call fails or is rejected: "NO CARRIER"
    NoDialtone, // "NO DIALTONE"
    Ring,       // it only rings: a far-end answer or hang-up decides
};

enum class CallState {
    Idle,
    Dialling, // ATD answered OK, the far end has not decided yet
    Active,   // in a call, dialled or answered
    Ringing,  // an incoming call is announced with RING
};

struct VoiceOptions {
    FarEnd farEnd = FarEnd::Answer;
    int farEndDelayMs = 3000; // from the OK to ATD until the far end's outcome
    int hangUpAfterMs = -1;   // an answered call ends from the far end after this; < 0: never
    int ringIntervalMs = 3000; // between two RINGs of an incoming call
    int ringCount = 6;         // RINGs before the caller gives up; 0: until answered or ended
};

class SimVoice {
public:
    // Creates the voice state of an engine and registers its commands.
    static std::shared_ptr<SimVoice> Install(Sim900Engine& engine);

    VoiceOptions& Options() { return m_options; }
    const VoiceOptions& Options() const { return m_options; }

    CallState State() const { return m_state; }
    bool ClipOn() const { return m_clip; }
    // The number of the last call dialled or announced.
    const QByteArray& Number() const { return m_number; }
    // The DTMF keys sent with AT+VTS, in order, since the simulator started.
    const QByteArray& Tones() const { return m_tones; }
    bool ClccOn() const { return m_clcc; }

    // The far end ends the call now: "NO CARRIER" while dialling or in a
    // call; while ringing, the caller gives up (also "NO CARRIER"). False
    // when there is no call.
    bool FarEndHangUp();
    // The far end answers now a call being dialled. False when none is.
    bool FarEndAnswers();
    // An incoming call from number: RING at once (with +CLIP when AT+CLIP=1
    // was set), repeated every ringIntervalMs. False unless idle.
    bool Ring(const QByteArray& number);

    explicit SimVoice(Sim900Engine& engine) : m_engine(engine) {}

private:
    void Register();
    void Dial(const QByteArray& args);
    void EndCall(const QByteArray& code);
    void RingOnce(std::uint64_t call, int ringsLeft);
    void ScheduleFor(std::uint64_t call, int delayMs, void (SimVoice::*step)());
    void DecideFarEnd();
    void FarEndEndsAnsweredCall();
    // "+CLCC: 1,<dir>,<stat>,0,0,"<number>",<type>" when AT+CLCC=1 was set,
    // for the call as it stands now (stat 6 once it ended).
    QByteArray CallLine(int stat) const;
    // "VOICE CALL: END: HHMMSS", the call's length by the engine's clock.
    QByteArray EndLine() const;

    Sim900Engine& m_engine;
    VoiceOptions m_options;
    CallState m_state = CallState::Idle;
    bool m_clip = false;
    bool m_clcc = false;
    bool m_incoming = false;       // the call was announced here, not dialled
    std::int64_t m_activeSince = 0; // the engine's clock at the answer
    QByteArray m_tones;
    int m_cvhu = 1; // AT+CVHU: 1 (the default) leaves a voice call to ATH on the LTE models
    QByteArray m_number;
    // Each call gets a new number; timed steps of an ended call find a
    // different one and do nothing.
    std::uint64_t m_call = 0;
};

} // namespace sim
