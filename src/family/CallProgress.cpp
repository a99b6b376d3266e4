#include "family/CallProgress.h"

#include "serial/ReplyCodes.h"
#include "serial/ReplyFields.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>

namespace {

// The fields of a reply line after its "+TAG: ", the quotes taken off;
// none when a quote is left open.
QList<QByteArray> Fields(QByteArrayView line) {
    QList<QByteArray> out;
    const auto fields = replyfields::Fields(line.sliced(line.indexOf(':') + 1));
    if (!fields)
        return out;
    for (QByteArrayView f : *fields)
        out.append(replyfields::Quoted(f).value_or(f).toByteArray());
    return out;
}

int IntField(const QList<QByteArray>& fields, int index) {
    return index < fields.size() ? replyfields::Number(fields[index]).value_or(-1) : -1;
}

// A caller's number as the module reports it: digits, "*" and "#" after at
// most one "+", no longer than a dial string may be.
QString NumberOf(const QByteArray& field) {
    if (field.isEmpty() || field.size() > 40)
        return {};
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (!((c >= '0' && c <= '9') || c == '*' || c == '#' || (c == '+' && i == 0)))
            return {};
    }
    return QString::fromLatin1(field);
}

// A phone-book name: printable, without control characters.
QString NameOf(const QByteArray& field) {
    QString name = QString::fromUtf8(field.left(64));
    for (QChar& c : name)
        if (!c.isPrint())
            c = QLatin1Char(' ');
    return name.trimmed();
}

// "VOICE CALL: END: 000123" -> 83 000 ms; -1 when there is no figure.
std::int64_t EndFigure(QByteArrayView line) {
    const QByteArray digits = line.toByteArray().mid(line.toByteArray().lastIndexOf(':') + 1).trimmed();
    if (digits.size() != 6)
        return -1;
    bool ok = false;
    const int h = digits.left(2).toInt(&ok);
    if (!ok)
        return -1;
    const int m = digits.mid(2, 2).toInt(&ok);
    if (!ok || m > 59)
        return -1;
    const int s = digits.mid(4, 2).toInt(&ok);
    if (!ok || s > 59)
        return -1;
    return ((h * 60 + m) * 60 + s) * std::int64_t{1000};
}

} // namespace

void CallProgress::Reset() {
    m_state = CallState::Idle;
    m_outgoing = false;
    m_hangingUp = false;
    m_reasonRefinable = false;
    m_number.clear();
    m_name.clear();
    m_answeredAtMs = -1;
    m_endedAtMs = -1;
    m_moduleDurationMs = -1;
    m_callId = -1;
    m_reason = CallEndReason::None;
}

void CallProgress::Dialled(const QString& number, std::int64_t nowMs) {
    (void)nowMs;
    Reset();
    m_state = CallState::Dialling;
    m_outgoing = true;
    m_number = number;
}

void CallProgress::DialAcknowledged(std::int64_t nowMs) {
    if (m_profile->dialOkIsAnswer && (m_state == CallState::Dialling || m_state == CallState::FarEndRinging))
        Answer(nowMs);
}

void CallProgress::Answering(std::int64_t nowMs) {
    (void)nowMs;
    // The answer itself is the module's to report (+CLCC, VOICE CALL:
    // BEGIN, or the OK to ATA, which the caller hands on as such).
    m_hangingUp = false;
}

void CallProgress::AnswerAcknowledged(std::int64_t nowMs) {
    if (m_state == CallState::Incoming)
        Answer(nowMs);
}

void CallProgress::HangingUp() {
    if (Active())
        m_hangingUp = true;
}

void CallProgress::HangUpAcknowledged(std::int64_t nowMs) {
    // The SIM900 says nothing more than OK to ATH.
    if (Active())
        End(CallEndReason::HungUpHere, nowMs, false);
}

void CallProgress::Answer(std::int64_t nowMs) {
    if (m_state == CallState::InCall)
        return;
    m_state = CallState::InCall;
    m_answeredAtMs = nowMs;
}

void CallProgress::Ringing(std::int64_t nowMs) {
    (void)nowMs;
    if (m_state == CallState::Idle || m_state == CallState::Ended) {
        Reset();
        m_state = CallState::Incoming;
    }
}

void CallProgress::End(CallEndReason reason, std::int64_t nowMs, bool refinable) {
    if (m_state == CallState::Ended) {
        // A code that names why a call that was never answered ended.
        if (m_reasonRefinable && !refinable && !Answered()) {
            m_reason = reason;
            m_reasonRefinable = false;
        }
        return;
    }
    if (m_hangingUp)
        reason = CallEndReason::HungUpHere;
    else if (Answered() && reason == CallEndReason::NoCarrier)
        reason = CallEndReason::HungUpFarEnd;
    else if (m_state == CallState::Incoming && reason == CallEndReason::NoCarrier)
        reason = CallEndReason::HungUpFarEnd; // the caller gave up
    m_state = CallState::Ended;
    m_reason = reason;
    m_endedAtMs = nowMs;
    m_reasonRefinable = refinable && reason != CallEndReason::HungUpHere;
    m_hangingUp = false;
}

std::int64_t CallProgress::DurationMs(std::int64_t nowMs) const {
    if (!Answered())
        return 0;
    if (m_state == CallState::Ended) {
        if (m_moduleDurationMs > 0)
            return m_moduleDurationMs;
        return std::max<std::int64_t>(0, m_endedAtMs - m_answeredAtMs);
    }
    return std::max<std::int64_t>(0, nowMs - m_answeredAtMs);
}

void CallProgress::FeedClcc(QByteArrayView line, std::int64_t nowMs) {
    // +CLCC: <id>,<dir>,<stat>,<mode>,<mpty>[,<number>,<type>[,<alpha>]]
    const QList<QByteArray> f = Fields(line);
    const int id = IntField(f, 0);
    const int dir = IntField(f, 1);
    const int stat = IntField(f, 2);
    const int mode = IntField(f, 3);
    if (id < 0 || dir < 0 || stat < 0 || mode != 0)
        return; // not a voice call
    if (m_callId >= 0 && id != m_callId && Active())
        return; // a second call (waiting, held): the first is followed
    if (f.size() > 5) {
        if (const QString n = NumberOf(f[5]); !n.isEmpty() && (m_number.isEmpty() || dir == 1))
            m_number = n;
    }
    if (f.size() > 7)
        if (const QString a = NameOf(f[7]); !a.isEmpty())
            m_name = a;
    switch (stat) {
    case 0: // active
        if (m_state != CallState::Ended) {
            m_callId = id;
            Answer(nowMs);
        }
        break;
    case 2: // dialling
        if (m_state == CallState::Idle || m_state == CallState::Ended) {
            const QString number = m_number;
            Reset();
            m_number = number;
            m_outgoing = true;
            m_state = CallState::Dialling;
        }
        m_callId = id;
        break;
    case 3: // alerting: the far end rings
        if (m_state == CallState::Dialling) {
            m_state = CallState::FarEndRinging;
            m_callId = id;
        }
        break;
    case 4: // incoming
        if (m_state == CallState::Idle || m_state == CallState::Ended || m_state == CallState::Incoming) {
            const QString number = m_number;
            const QString name = m_name;
            Ringing(nowMs);
            m_number = number;
            m_name = name;
            m_callId = id;
        }
        break;
    case 6: // disconnected; BUSY or NO ANSWER may follow and say why
        if (Active())
            End(CallEndReason::NoCarrier, nowMs, true);
        break;
    default:
        break;
    }
}

bool CallProgress::Feed(QByteArrayView line, std::int64_t nowMs) {
    const CallState before = m_state;
    const QString number = m_number;
    const QString name = m_name;
    const CallEndReason reason = m_reason;
    const std::int64_t answered = m_answeredAtMs;

    if (line.startsWith("+CLCC:")) {
        FeedClcc(line, nowMs);
    } else if (line.startsWith("+COLP:")) {
        if (m_state == CallState::Dialling || m_state == CallState::FarEndRinging)
            Answer(nowMs);
    } else if (line.startsWith("VOICE CALL: BEGIN")) {
        if (Active())
            Answer(nowMs);
    } else if (line.startsWith("VOICE CALL: END")) {
        if (Active()) {
            End(CallEndReason::NoCarrier, nowMs, !Answered());
            if (Answered())
                m_moduleDurationMs = EndFigure(line);
        }
    } else if (line == "NO CARRIER") {
        if (Active())
            End(CallEndReason::NoCarrier, nowMs, false);
    } else if (line == "BUSY") {
        End(CallEndReason::Busy, nowMs, false);
    } else if (line == "NO ANSWER") {
        End(CallEndReason::NoAnswer, nowMs, false);
    } else if (line == "NO DIALTONE") {
        End(CallEndReason::NoDialTone, nowMs, false);
    } else if (line == "RING" || line.startsWith("+CRING:")) {
        Ringing(nowMs);
    } else if (line.startsWith("+CLIP:")) {
        // +CLIP: "<number>",<type>,"<subaddr>",<satype>,"<alpha>",<validity>
        Ringing(nowMs);
        if (m_state == CallState::Incoming) {
            const QList<QByteArray> f = Fields(line);
            if (const QString n = NumberOf(f.value(0)); !n.isEmpty())
                m_number = n;
            if (const QString a = NameOf(f.value(4)); !a.isEmpty())
                m_name = a;
        }
    }
    return before != m_state || number != m_number || name != m_name || reason != m_reason ||
           answered != m_answeredAtMs;
}

bool CallProgress::EndsCall(QByteArrayView line) {
    return IsCallEndCode(line) || line.startsWith("VOICE CALL: END");
}

QString CallProgress::ClockText(std::int64_t ms) {
    const std::int64_t total = std::max<std::int64_t>(0, ms) / 1000;
    const std::int64_t h = total / 3600;
    const std::int64_t m = total / 60 % 60;
    const std::int64_t s = total % 60;
    const QString mmss = QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return h > 0 ? QStringLiteral("%1:%2").arg(h).arg(mmss) : mmss;
}

QString CallProgress::ReasonText(CallEndReason reason) {
    switch (reason) {
    case CallEndReason::HungUpHere:
        return tr("本方挂断");
    case CallEndReason::HungUpFarEnd:
        return tr("对方挂断");
    case CallEndReason::Busy:
        return tr("对方忙");
    case CallEndReason::NoAnswer:
        return tr("无人接听");
    case CallEndReason::NoCarrier:
        return tr("无载波");
    case CallEndReason::NoDialTone:
        return tr("无拨号音");
    case CallEndReason::None:
        break;
    }
    return {};
}
