#include "codec/SmsSendSequence.h"

#include "codec/Gsm7.h"
#include "platform/Gbk.h"
#include "serial/LineFramer.h"
#include "serial/ReplyCodes.h"
#include "serial/ReplyExplainer.h"

#include <QStringList>

#include <algorithm>

SmsSendSequence::SmsSendSequence(const QByteArray& centre, const QByteArray& recipient,
                                 const QByteArray& text, bool concat, int reference)
    : m_centre(centre) {
    // Without concat the list holds exactly one PDU, so Concatenated() is false however long the
    // text is. An empty list from the other branch is caught in Start().
    if (concat)
        m_parts = BuildConcatSubmitPdus(centre, recipient, text, reference);
    else
        m_parts = {BuildSubmitPdu(centre, recipient, text)};
}

SmsSendSequence::SmsSendSequence(const QByteArray& centre, QList<SubmitPdu> parts, int firstPart)
    : m_centre(centre), m_parts(std::move(parts)), m_firstPart(std::max(0, firstPart)) {}

std::optional<QList<SubmitPdu>> SmsSendSequence::BuildParts(const QByteArray& centre, const QByteArray& recipient,
                                                             const QString& text, bool gsm7, int reference) {
    if (gsm7) {
        if (const std::optional<QByteArray> septets = Gsm7Septets(text))
            return BuildGsm7SubmitPdus(centre, recipient, *septets, reference);
    }
    const std::optional<QByteArray> gbk = SendableText(text);
    if (!gbk)
        return std::nullopt;
    return BuildConcatSubmitPdus(centre, recipient, *gbk, reference);
}

std::optional<QByteArray> SmsSendSequence::SendableText(const QString& text) {
    return platform::SendableGbk(text);
}

// "+" alone fails, as no digit is left after it. Comparing with '0' to '9' also keeps out the
// digits of other scripts, which QChar::isDigit() would accept.
bool SmsSendSequence::IsPhoneNumber(QStringView number) {
    const QStringView digits = number.startsWith(u'+') ? number.mid(1) : number;
    return !digits.isEmpty() &&
           std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QByteArray SmsSendSequence::Start() {
    m_references.clear();
    m_failedPart = -1;
    m_reason.clear();
    m_error.clear();
    m_bCutOff = false;
    m_part = m_firstPart;
    if (m_parts.isEmpty() || m_firstPart >= m_parts.size()) {
        // More parts than a one-octet count can number.
        m_stage = Stage::Failed;
        Fail(tr("短信太长, 无法分段发送"));
        return {};
    }
    m_state = State::Running;
    m_stage = Stage::Echo;
    return QByteArrayLiteral("ATE0\r\n");
}

// A refusal during the set-up can be resumed too, since FailPart() records m_part whatever the
// stage.
bool SmsSendSequence::CanResume() const {
    return m_state == State::Failed && m_failedPart >= 0 && m_failedPart < m_parts.size();
}

QByteArray SmsSendSequence::Resume() {
    if (!CanResume())
        return {};
    // The module may have been told other things since (by the console, or
    // a restart): the set-up goes again before the part.
    m_part = m_failedPart;
    // m_references is kept: it counts the parts that went. After a failure at index 1 it holds one
    // entry, and the resumed part appends the second.
    m_failedPart = -1;
    m_reason.clear();
    m_error.clear();
    m_bCutOff = false;
    m_state = State::Running;
    m_stage = Stage::Echo;
    return QByteArrayLiteral("ATE0\r\n");
}

// AT+CMGS in PDU mode counts the octets of the TPDU, without the service centre field and not the
// hex digits, hence the separate tpduLength.
QByteArray SmsSendSequence::SubmitCommand() const {
    return "AT+CMGS=" + QByteArray::number(m_parts[m_part].tpduLength) + "\r\n";
}

// Part and stage are set before Notify(), so an observer that asks for Status() already sees the
// new part.
QByteArray SmsSendSequence::BeginPart(int part) {
    m_part = part;
    m_stage = Stage::Submit;
    Notify(SmsSendEvent::PartStarted);
    return SubmitCommand();
}

QByteArray SmsSendSequence::OnReply(int code, const QByteArray& text) {
    if (m_state != State::Running)
        return {};
    // The body's reply may come in several reads: "+CMGS: <mr>" in one, OK
    // in the next. What it held so far is kept for the reference.
    if (m_stage == Stage::Body && m_bodyReply.size() < kBodyReplyMax)
        m_bodyReply += text;
    // A reply read before its end says nothing yet.
    if (code == WM_RSP_OTHER)
        return {};
    // Tested ahead of the stages, since an error ends the sequence at whichever one it arrives.
    if (code == WM_RSP_ERROR) {
        FailPart(ErrorReason(text), false);
        return {};
    }
    switch (m_stage) {
    case Stage::Echo:
        if (code != WM_RSP_OK)
            return {};
        m_stage = Stage::Centre;
        return "AT+CSCA=\"" + m_centre + "\"\r\n";
    case Stage::Centre:
        if (code != WM_RSP_OK)
            return {};
        m_stage = Stage::Format;
        return QByteArrayLiteral("AT+CMGF=0\r\n");
    case Stage::Format:
        if (code != WM_RSP_OK)
            return {};
        // m_part is 0 after Start() but the failed part after Resume(), so parts that went are not
        // sent twice.
        return BeginPart(m_part);
    case Stage::Submit:
        if (code == WM_RSP_PROMPT) {
            m_stage = Stage::Body;
            // ModuleReference() takes the first "+CMGS:" it finds, so the previous part's reply
            // must be gone before this body is sent.
            m_bodyReply.clear();
            return m_parts[m_part].pdu + '\x1A';
        }
        if (code == WM_RSP_OK) {
            // The exchange is over without the prompt: nothing more will
            // come for this part.
            FailPart(tr("模块没有给出输入提示符 \">\""), false);
        }
        return {};
    case Stage::Body: {
        if (code != WM_RSP_OK)
            return {};
        const int reference = ModuleReference(m_bodyReply);
        // A missing reference is stored as -1 and not skipped, because PartsSent() is the size of
        // this list.
        m_references.append(reference);
        Notify(SmsSendEvent::PartSent, reference);
        if (m_part + 1 < m_parts.size())
            return BeginPart(m_part + 1);
        m_stage = Stage::Done;
        // The state changes before the event goes out, so the observer finds the references in
        // Status() and not a send in progress.
        m_state = State::Done;
        Notify(SmsSendEvent::Done);
        return {};
    }
    case Stage::Idle:
    case Stage::Done:
    case Stage::Failed:
        break;
    }
    return {};
}

void SmsSendSequence::OnEnded(ExchangeEnd why) {
    if (m_state != State::Running)
        return;
    FailPart(DescribeExchangeEnd(why), true);
}

void SmsSendSequence::FailPart(const QString& reason, bool cutOff) {
    m_failedPart = m_part;
    m_reason = reason;
    m_bCutOff = cutOff;
    m_stage = Stage::Failed;
    const QString part = QString::number(m_part + 1);
    const QString total = QString::number(m_parts.size());
    const int sent = PartsSent();
    QString why;
    if (cutOff) {
        // The texts take their arguments in different orders. The arg() with several strings
        // replaces them in one pass, so a "%1" inside the reason stays as it is.
        why = Concatenated()
                  ? tr("短信发送中断: %1, 第 %2/%3 部分可能未发出; 已发出 %n 部分", nullptr, sent)
                        .arg(reason, part, total)
                  : tr("短信发送中断: %1, 短信可能未发出").arg(reason);
    } else {
        why = Concatenated()
                  ? tr("第 %1/%2 部分发送失败: %3; 已发出 %n 部分", nullptr, sent).arg(part, total, reason)
                  : tr("短信发送失败: %1").arg(reason);
    }
    // Fail() comes before the event, so that Error() is ready when the observer hears of the
    // failure.
    Fail(why);
    Notify(SmsSendEvent::Failed);
}

void SmsSendSequence::Notify(SmsSendEvent::Kind kind, int reference) {
    if (!m_observer)
        return;
    SmsSendEvent e;
    e.kind = kind;
    e.part = m_part;
    e.total = PartCount();
    e.reference = reference;
    m_observer(e);
}

QString SmsSendSequence::Status() const {
    const auto references = [this] {
        QStringList out;
        // "?" holds the place of a part without a reference, as in "12, ?, 14".
        for (const int r : m_references)
            out << (r < 0 ? QStringLiteral("?") : QString::number(r));
        return out.join(QStringLiteral(", "));
    };
    switch (m_state) {
    case State::Idle:
        return {};
    case State::Failed:
        return m_error;
    case State::Done:
        if (!Concatenated())
            return m_references.value(0, -1) < 0 ? tr("已发送")
                                                 : tr("已发送, 参考号 %1").arg(m_references.value(0));
        return tr("已发送 %n 部分, 参考号 %1", nullptr, PartCount()).arg(references());
    case State::Running:
        break;
    }
    if (!Concatenated())
        return tr("正在发送短信");
    const QString total = QString::number(m_parts.size());
    const QString next = tr("正在发送第 %1/%2 部分").arg(QString::number(m_part + 1), total);
    // The previous part is mentioned only when its reference entry exists. With m_part 1 of 3 and
    // a first reference of 12, the line tells that part 1/3 went with 12, then that 2/3 is being
    // sent.
    if (m_part == 0 || m_references.size() < m_part)
        return next;
    const int last = m_references.value(m_part - 1, -1);
    const QString went = last < 0 ? tr("第 %1/%2 部分已发出").arg(QString::number(m_part), total)
                                  : tr("第 %1/%2 部分已发出, 参考号 %3")
                                        .arg(QString::number(m_part), total, QString::number(last));
    return went + QStringLiteral("; ") + next;
}

QString SmsSendSequence::ErrorReason(const QByteArray& text) {
    // The last error line the reply holds, in the console's words.
    const QList<QByteArray> lines = LineFramer::LinesOf(text);
    // An error line without an explanation is passed over for an earlier one; the general text is
    // the last resort.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QByteArray line = it->trimmed();
        if (line == "ERROR" || line.startsWith("+CMS ERROR") || line.startsWith("+CME ERROR")) {
            const QString words = ReplyExplainer::ExplainLine(line);
            if (!words.isEmpty())
                return words;
        }
    }
    return tr("模块返回错误");
}

// "+CMGS: 17" gives 17. A value that is no number or does not fit one octet is skipped, and -1 is
// returned when no line serves.
int SmsSendSequence::ModuleReference(const QByteArray& text) {
    for (const QByteArray& line : LineFramer::LinesOf(text)) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.startsWith("+CMGS:"))
            continue;
        bool ok = false;
        const int mr = trimmed.mid(6).trimmed().toInt(&ok);
        if (ok && mr >= 0 && mr <= 255)
            return mr;
    }
    return -1;
}
