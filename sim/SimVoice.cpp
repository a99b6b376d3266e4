#include "SimVoice.h"

#include "Sim900Engine.h"

#include <algorithm>

namespace sim {
namespace {

// What a dial string may hold: digits, "*", "#" and the DTMF letters A to D,
// with at most one leading "+".
bool IsDialNumber(const QByteArray& number)
{
    const QByteArray digits = number.startsWith('+') ? number.mid(1) : number;
    if (digits.isEmpty() || digits.size() > 40) return false;
    for (const char c : digits) {
        const bool ok = (c >= '0' && c <= '9') || c == '*' || c == '#' || (c >= 'A' && c <= 'D')
                        || (c >= 'a' && c <= 'd');
        if (!ok) return false;
    }
    return true;
}

} // namespace

std::shared_ptr<SimVoice> SimVoice::Install(Sim900Engine& engine)
{
    auto voice = std::make_shared<SimVoice>(engine);
    voice->Register();
    return voice;
}

void SimVoice::Register()
{
    // Handlers reach the state through the engine they run on, never
    // through a captured pointer.
    m_engine.RegisterCommand("ATD", [](Sim900Engine& e, const AtCommand& c) { e.Voice().Dial(c.args); });

    m_engine.RegisterCommand("ATH", [](Sim900Engine& e, const AtCommand& c) {
        if (!c.args.isEmpty() && c.args != "0") return e.ReplyError();
        SimVoice& v = e.Voice();
        // The LTE models hang up a voice call with ATH only after AT+CVHU=0.
        if (e.Model().voiceCallCodes && v.m_cvhu != 0 && v.m_state != CallState::Idle) return e.ReplyOk();
        if (e.Model().voiceCallCodes && v.m_state == CallState::Active)
            e.Schedule(e.Options().replyDelayMs + 1, Sim900Engine::Frame(v.EndLine()));
        if (v.m_state != CallState::Idle && v.m_clcc)
            e.Schedule(e.Options().replyDelayMs + 1, Sim900Engine::Frame(v.CallLine(6)));
        v.m_state = CallState::Idle;
        ++v.m_call; // whatever the far end had planned is void
        e.ReplyOk();
    });

    m_engine.RegisterCommand("ATA", [](Sim900Engine& e, const AtCommand& c) {
        SimVoice& v = e.Voice();
        if (!c.args.isEmpty()) return e.ReplyError();
        if (v.m_state != CallState::Ringing) return e.ReplyLine(QByteArrayLiteral("NO CARRIER"));
        v.m_state = CallState::Active;
        v.m_activeSince = e.Now();
        ++v.m_call; // no more RINGs
        if (v.m_clcc) e.Reply(Sim900Engine::Frame(v.CallLine(0)));
        e.ReplyOk();
        if (e.Model().voiceCallCodes) e.Reply(Sim900Engine::Frame(QByteArrayLiteral("VOICE CALL: BEGIN")));
    });

    m_engine.RegisterCommand("AT+CVHU", [](Sim900Engine& e, const AtCommand& c) {
        SimVoice& v = e.Voice();
        if (c.args == "?") {
            e.ReplyLine("+CVHU: " + QByteArray::number(v.m_cvhu));
        } else if (c.args == "=0" || c.args == "=1") {
            v.m_cvhu = c.args == "=1" ? 1 : 0;
        } else {
            return e.ReplyError();
        }
        e.ReplyOk();
    });

    m_engine.RegisterCommand("AT+CLCC", [](Sim900Engine& e, const AtCommand& c) {
        SimVoice& v = e.Voice();
        if (c.args.isEmpty()) {
            // The calls now: one at most.
            if (v.m_state != CallState::Idle)
                e.ReplyLine(v.CallLine(v.m_state == CallState::Active ? 0 : v.m_state == CallState::Ringing ? 4 : 3));
        } else if (c.args == "?") {
            e.ReplyLine("+CLCC: " + QByteArray::number(v.m_clcc ? 1 : 0));
        } else if (c.args == "=?") {
            e.ReplyLine(QByteArrayLiteral("+CLCC: (0,1)"));
        } else if (c.args == "=0" || c.args == "=1") {
            v.m_clcc = c.args == "=1";
        } else {
            return e.ReplyError();
        }
        e.ReplyOk();
    });

    m_engine.RegisterCommand("AT+VTS", [](Sim900Engine& e, const AtCommand& c) {
        SimVoice& v = e.Voice();
        // One key: AT+VTS=<c>, the key bare or quoted.
        QByteArray key = c.args.startsWith('=') ? c.args.mid(1) : QByteArray();
        if (key.size() == 3 && key.startsWith('"') && key.endsWith('"')) key = key.mid(1, 1);
        const bool ok = key.size() == 1 && QByteArrayLiteral("0123456789*#ABCD").contains(key.toUpper()[0]);
        if (!ok) return e.ReplyError();
        if (v.m_state != CallState::Active) return e.ReplyLine(QByteArrayLiteral("+CME ERROR: 3"));
        v.m_tones += key.toUpper();
        e.ReplyOk();
    });

    m_engine.RegisterCommand("AT+CLIP", [](Sim900Engine& e, const AtCommand& c) {
        SimVoice& v = e.Voice();
        if (c.args == "?") {
            // <n>, then <m> 1: the network provides the service.
            e.ReplyLine("+CLIP: " + QByteArray::number(v.m_clip ? 1 : 0) + ",1");
        } else if (c.args == "=?") {
            e.ReplyLine(QByteArrayLiteral("+CLIP: (0,1)"));
        } else if (c.args == "=0" || c.args == "=1") {
            v.m_clip = c.args == "=1";
        } else {
            return e.ReplyError();
        }
        e.ReplyOk();
    });
}

void SimVoice::Dial(const QByteArray& args)
{
    if (m_state != CallState::Idle) return m_engine.ReplyError();
    const bool voice = args.endsWith(';');
    const QByteArray number = voice ? args.left(args.size() - 1).trimmed() : args.trimmed();
    if (!IsDialNumber(number)) return m_engine.ReplyError();
    if (!voice) {
        // A data call: the simulated network carries no data calls.
        return m_engine.ReplyLine(QByteArrayLiteral("NO CARRIER"));
    }
    m_number = number;
    m_state = CallState::Dialling;
    m_incoming = false;
    ++m_call;
    // The call is set up, then rings at the far end: reported at once.
    if (m_clcc) m_engine.Reply(Sim900Engine::Frame(CallLine(2)));
    // OK at once: the module does not wait for the far end.
    m_engine.ReplyOk();
    const std::uint64_t call = m_call;
    m_engine.Schedule(m_engine.Options().replyDelayMs + 1, [call](Sim900Engine& e) {
        SimVoice& v = e.Voice();
        if (v.m_call == call && v.m_state == CallState::Dialling && v.m_clcc)
            e.Schedule(0, Sim900Engine::Frame(v.CallLine(3)));
    });
    // The outcome counts from the OK, so it never overtakes it.
    ScheduleFor(m_call, m_engine.Options().replyDelayMs + m_options.farEndDelayMs, &SimVoice::DecideFarEnd);
}

void SimVoice::ScheduleFor(std::uint64_t call, int delayMs, void (SimVoice::*step)())
{
    m_engine.Schedule(delayMs, [call, step](Sim900Engine& e) {
        SimVoice& v = e.Voice();
        if (v.m_call == call) (v.*step)();
    });
}

void SimVoice::DecideFarEnd()
{
    if (m_state != CallState::Dialling) return;
    switch (m_options.farEnd) {
    case FarEnd::Answer:
        FarEndAnswers();
        break;
    case FarEnd::Busy:
        EndCall(QByteArrayLiteral("BUSY"));
        break;
    case FarEnd::NoAnswer:
        EndCall(QByteArrayLiteral("NO ANSWER"));
        break;
    case FarEnd::NoCarrier:
        EndCall(QByteArrayLiteral("NO CARRIER"));
        break;
    case FarEnd::NoDialtone:
        EndCall(QByteArrayLiteral("NO DIALTONE"));
        break;
    case FarEnd::Ring:
        break; // rings on until told
    }
}

bool SimVoice::FarEndAnswers()
{
    if (m_state != CallState::Dialling) return false;
    m_state = CallState::Active;
    m_activeSince = m_engine.Now();
    ++m_call; // a pending outcome no longer applies
    if (m_clcc) m_engine.Schedule(0, Sim900Engine::Frame(CallLine(0)));
    if (m_engine.Model().voiceCallCodes) m_engine.Schedule(0, Sim900Engine::Frame(QByteArrayLiteral("VOICE CALL: BEGIN")));
    if (m_options.hangUpAfterMs >= 0)
        ScheduleFor(m_call, m_options.hangUpAfterMs, &SimVoice::FarEndEndsAnsweredCall);
    return true;
}

void SimVoice::FarEndEndsAnsweredCall() { FarEndHangUp(); }

bool SimVoice::FarEndHangUp()
{
    if (m_state == CallState::Idle) return false;
    EndCall(QByteArrayLiteral("NO CARRIER"));
    return true;
}

void SimVoice::EndCall(const QByteArray& code)
{
    if (m_clcc && m_state != CallState::Idle) m_engine.Schedule(0, Sim900Engine::Frame(CallLine(6)));
    if (m_engine.Model().voiceCallCodes && m_state == CallState::Active)
        m_engine.Schedule(0, Sim900Engine::Frame(EndLine()));
    m_state = CallState::Idle;
    ++m_call;
    // Unsolicited, outside any command's reply.
    m_engine.Schedule(0, Sim900Engine::Frame(code));
}

bool SimVoice::Ring(const QByteArray& number)
{
    if (m_state != CallState::Idle) return false;
    m_number = number;
    m_state = CallState::Ringing;
    m_incoming = true;
    ++m_call;
    if (m_clcc) m_engine.Schedule(0, Sim900Engine::Frame(CallLine(4)));
    RingOnce(m_call, m_options.ringCount);
    return true;
}

void SimVoice::RingOnce(std::uint64_t call, int ringsLeft)
{
    if (m_call != call || m_state != CallState::Ringing) return;
    if (m_options.ringCount > 0 && ringsLeft <= 0) {
        // The caller gave up.
        EndCall(QByteArrayLiteral("NO CARRIER"));
        return;
    }
    QByteArray out = Sim900Engine::Frame(QByteArrayLiteral("RING"));
    if (m_clip) {
        // Type 145: international number with its "+"; 129: anything else.
        const QByteArray type = m_number.startsWith('+') ? "145" : "129";
        out += Sim900Engine::Frame("+CLIP: \"" + m_number + "\"," + type + ",\"\",0,\"\",0");
    }
    m_engine.Schedule(0, out);
    m_engine.Schedule(m_options.ringIntervalMs, [call, ringsLeft](Sim900Engine& e) {
        e.Voice().RingOnce(call, ringsLeft - 1);
    });
}

QByteArray SimVoice::CallLine(int stat) const
{
    // Type 145: international number with its "+"; 129: anything else.
    const QByteArray type = m_number.startsWith('+') ? "145" : "129";
    return "+CLCC: 1," + QByteArray(m_incoming ? "1" : "0") + "," + QByteArray::number(stat) + ",0,0,\"" + m_number
           + "\"," + type;
}

QByteArray SimVoice::EndLine() const
{
    const std::int64_t s = std::max<std::int64_t>(0, (m_engine.Now() - m_activeSince) / 1000);
    const QByteArray hhmmss = QByteArray::number(s / 3600).rightJustified(2, '0')
                              + QByteArray::number(s / 60 % 60).rightJustified(2, '0')
                              + QByteArray::number(s % 60).rightJustified(2, '0');
    return "VOICE CALL: END: " + hhmmss;
}

} // namespace sim
