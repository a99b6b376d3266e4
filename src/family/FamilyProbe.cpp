#include "family/FamilyProbe.h"

#include "serial/IdReply.h"
#include "serial/ReplyCodes.h"

QByteArray FamilyProbeSequence::Start() {
    m_answered = 0;
    m_model.clear();
    m_family = {};
    m_error.clear();
    m_state = State::Running;
    return QByteArrayLiteral("AT+CGMM\r\n");
}

namespace {
// A module just powered on echoes what it is sent ("AT+CGMM\r" before
// its answer), and this probe runs before anything turns the echo off.
QByteArray WithoutEcho(const QByteArray& text, QByteArrayView command) {
    return text.startsWith(command) ? text.mid(command.size()) : text;
}
} // namespace

QByteArray FamilyProbeSequence::OnReply(int code, const QByteArray& reply) {
    if (!Running() || (code != WM_RSP_OK && code != WM_RSP_ERROR))
        return {};
    const QByteArray text = WithoutEcho(reply, m_answered == 0 ? "AT+CGMM" : "AT+CGMR");
    // A refused query says nothing of the family: an unknown one, a SIM900.
    if (m_answered == 0) {
        m_model = code == WM_RSP_OK ? ParseIdReply(text) : QByteArray();
        m_answered = 1;
        return QByteArrayLiteral("AT+CGMR\r\n");
    }
    const RevisionReply revision = code == WM_RSP_OK ? ParseRevisionReply(text) : RevisionReply{};
    m_family = DetectFamily(m_model, revision.value, revision.prefixed);
    m_state = State::Done;
    return {};
}

QByteArray FamilyHealthCheck::Start() {
    m_checking = false;
    m_error.clear();
    m_state = State::Running;
    return m_probe.Start();
}

QByteArray FamilyHealthCheck::Settle(QByteArray next) {
    const ModuleSequence& inner = m_checking ? static_cast<const ModuleSequence&>(m_check) : m_probe;
    if (inner.state() == State::Failed) {
        Fail(inner.Error());
    } else if (inner.state() == State::Done) {
        if (!m_checking) {
            m_checking = true;
            m_check.SetProfile(ProfileOf(m_probe.Family().family));
            return m_check.Start();
        }
        m_state = State::Done;
    }
    return next;
}

QByteArray FamilyHealthCheck::OnReply(int code, const QByteArray& text) {
    if (!Running())
        return {};
    QByteArray next = m_checking ? m_check.OnReply(code, text) : m_probe.OnReply(code, text);
    return Settle(std::move(next));
}

void FamilyHealthCheck::OnEnded(ExchangeEnd why) {
    if (m_checking)
        m_check.OnEnded(why);
    else
        m_health.CheckTimedOut(); // no answer to the probe: none to the check either
    ModuleSequence::OnEnded(why);
}
