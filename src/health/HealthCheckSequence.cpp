#include "health/HealthCheckSequence.h"

#include <vector>

namespace {
constexpr const char* kCommands[HealthCheckSequence::kQueries] = {"AT+CPIN?\r\n", "AT+CSQ\r\n", "AT+CREG?\r\n",
                                                                  "AT+CGATT?\r\n", "AT+COPS?\r\n"};
constexpr HealthQuery kQueryOf[HealthCheckSequence::kQueries] = {
    HealthQuery::Cpin, HealthQuery::Csq, HealthQuery::Creg, HealthQuery::Cgatt, HealthQuery::Cops};
} // namespace

QByteArray HealthCheckSequence::Command(int index) {
    if (index < 0 || index >= kQueries)
        return {};
    return QByteArray(kCommands[index]);
}

HealthQuery HealthCheckSequence::QueryOf(int index) const {
    if (m_profile->signal != SignalMeasure::Csq) {
        // LTE: RSRP and RSRQ from AT+CPSI?, the EPS registration from AT+CEREG?.
        if (index == 1)
            return m_profile->signal == SignalMeasure::CpsiTenths ? HealthQuery::CpsiTenths : HealthQuery::CpsiRaw;
        if (index == 2)
            return HealthQuery::Cereg;
    }
    return kQueryOf[index];
}

QByteArray HealthCheckSequence::CommandOf(int index) const {
    if (index < 0 || index >= kQueries)
        return {};
    switch (QueryOf(index)) {
    case HealthQuery::CpsiRaw:
    case HealthQuery::CpsiTenths:
        return QByteArrayLiteral("AT+CPSI?\r\n");
    case HealthQuery::Cereg:
        return QByteArrayLiteral("AT+CEREG?\r\n");
    default:
        return Command(index);
    }
}

QByteArray HealthCheckSequence::Start() {
    // Whatever was framed before belongs to an earlier exchange.
    Reset();
    m_answered = 0;
    m_error.clear();
    m_state = State::Running;
    return CommandOf(0);
}

QByteArray HealthCheckSequence::OnReply(int /*code*/, const QByteArray& text) {
    if (!Running() && !m_late)
        return {};
    std::vector<ModuleReply> replies;
    m_reader.Feed(text, replies);
    if (replies.empty())
        return {};
    if (m_late) {
        // The reply of a query given up: the line is free again.
        m_late = false;
        return {};
    }
    // One query is out at a time: its reply is the first that ends.
    m_health.ApplyReply(QueryOf(m_answered), replies.front());
    ++m_answered;
    if (m_answered < kQueries)
        return CommandOf(m_answered);
    m_health.CheckCompleted();
    m_state = State::Done;
    return {};
}

void HealthCheckSequence::OnEnded(ExchangeEnd why) {
    if (Running())
        m_health.CheckTimedOut();
    Reset();
    ModuleSequence::OnEnded(why);
}

void HealthCheckSequence::GiveUp() {
    if (!Running())
        return;
    m_health.CheckTimedOut();
    m_late = true;
    Fail(DescribeExchangeEnd(ExchangeEnd::TimedOut));
}

void HealthCheckSequence::Reset() {
    m_reader.Reset();
    m_late = false;
}

bool HealthCheckSequence::Good() const {
    const HealthState& s = m_health.State();
    const bool measured = (s.rssi >= 0 && s.rssi <= 31) || s.LteMeasured();
    return m_state == State::Done && measured && IsGood(m_health.Diagnose());
}

bool HealthCheckSequence::IsGood(Diagnosis diagnosis) {
    switch (diagnosis) {
    case Diagnosis::Registered:
    case Diagnosis::Roaming:
    case Diagnosis::WeakSignal:
    case Diagnosis::NoGprs:
        return true;
    default:
        return false;
    }
}
