// quillet-cli's sms send: the SMS page's send sequence, a long text in
// parts under one reference, each part reported on stderr while it is a
// terminal.
#include "cli/CliJob.h"
#include "cli/CliRunner.h"
#include "cli/CliSendSequence.h"
#include "cli/QuilletCli.h"
#include "codec/Gsm7.h"
#include "serial/ReplyRouter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

#include <csignal>

void CliRunner::StartSmsSend(Job& job) {
    // No reference is kept between runs: a random one keeps two long
    // messages to the same phone apart; a resumed one goes on under its own.
    const int reference = m_options.resumePart > 0 ? m_options.resumeReference
                                                   : static_cast<int>(QRandomGenerator::global()->bounded(256));
    CliSendSequence* seq =
        job.Start<CliSendSequence>(m_options.centre.toLatin1(), m_options.number.toLatin1(), m_options.text,
                                   !m_options.ucs2, reference, std::max(0, m_options.resumePart - 1));
    if (Progressing()) {
        seq->SetObserver([this, &job](const SmsSendEvent& e) {
            if (e.total < 2 && e.kind != SmsSendEvent::PartSent)
                return;
            if (e.kind == SmsSendEvent::PartStarted)
                Err(QuilletCli::tr("%1: 正在发送第 %2/%3 部分").arg(job.port).arg(e.part + 1).arg(e.total));
            else if (e.kind == SmsSendEvent::PartSent)
                Err(QuilletCli::tr("%1: 第 %2/%3 部分已发送").arg(job.port).arg(e.part + 1).arg(e.total));
        });
    }
    job.send = seq;
    job.session->Run(job.seq.get());
}

namespace {

// The references of the parts the module took, for JSON and for people.
QJsonArray ReferencesOf(const SmsSendSequence* send) {
    QJsonArray references;
    if (send)
        for (int r : send->References())
            references.append(r);
    return references;
}

QString ReferencesText(const SmsSendSequence* send) {
    QStringList refs;
    if (send)
        for (int r : send->References())
            refs << QString::number(r);
    return refs.join(QStringLiteral(", "));
}

} // namespace

QJsonObject CliRunner::SendJson(const Job& job, int partsSent) const {
    QJsonObject o;
    const SmsSendSequence* send = job.send->Send();
    o[QStringLiteral("port")] = job.port;
    o[QStringLiteral("number")] = m_options.number;
    o[QStringLiteral("centre")] = QString::fromLatin1(job.send->Centre());
    o[QStringLiteral("parts")] = partsSent;
    o[QStringLiteral("references")] = ReferencesOf(send);
    if (send) {
        o[QStringLiteral("total")] = send->PartCount();
        o[QStringLiteral("coding")] =
            !m_options.ucs2 && Gsm7Length(m_options.text) >= 0 ? QStringLiteral("gsm7") : QStringLiteral("ucs2");
        if (send->PartCount() > 1) {
            o[QStringLiteral("reference")] = job.send->Reference(); // the long message's own
            o[QStringLiteral("first_part")] = job.send->FirstPart() + 1;
        }
    }
    return o;
}

// A send that ended at a part: what went, which part failed and why, and
// how to send the rest under the same reference.
void CliRunner::ReportSmsSendFailed(Job& job, const QStringList& explanation) {
    const SmsSendSequence* send = job.send->Send();
    if (!send) {
        ReportFailure(job, FailureText(job), explanation);
        return;
    }
    const int failed = send->FailedPart() >= 0 ? send->FailedPart() : send->Part();
    // A later run can send the rest under the same reference.
    const bool resumable = send->PartCount() > 1;
    if (m_options.json) {
        QJsonObject o = SendJson(job, send->PartsSent());
        o[QStringLiteral("ok")] = false;
        o[QStringLiteral("error")] = FailureText(job);
        if (!explanation.isEmpty())
            o[QStringLiteral("explanation")] = QJsonArray::fromStringList(explanation);
        o[QStringLiteral("failed_part")] = failed + 1;
        o[QStringLiteral("reason")] = send->FailureReason().isEmpty() ? FailureText(job) : send->FailureReason();
        o[QStringLiteral("cut_off")] = send->CutOff();
        if (resumable)
            o[QStringLiteral("resume")] = QStringLiteral("%1:%2").arg(job.send->Reference()).arg(failed + 1);
        OutJson(o);
        return;
    }
    QStringList lines = explanation;
    if (send->PartCount() > 1)
        lines.prepend(QuilletCli::tr("已发送 %1/%n 部分", nullptr, send->PartCount()).arg(job.send->FirstPart() + send->PartsSent()) +
                  (send->PartsSent() > 0 ? QStringLiteral(", ") + QuilletCli::tr("参考号 %1").arg(ReferencesText(send))
                                         : QString()));
    if (resumable)
        lines << QuilletCli::tr("发送其余部分: quillet-cli --port %1 sms send --resume %2:%3 %4 TEXT")
                     .arg(job.port)
                     .arg(job.send->Reference())
                     .arg(failed + 1)
                     .arg(m_options.number);
    ReportFailure(job, FailureText(job), lines);
}

void CliRunner::ReportSmsSend(Job& job) {
    const SmsSendSequence* send = job.send->Send();
    const int parts = send ? send->PartsSent() : 0;
    if (m_options.json) {
        QJsonObject o = SendJson(job, parts);
        o[QStringLiteral("ok")] = true;
        OutJson(o);
        return;
    }
    if (send && job.send->FirstPart() > 0) {
        // The rest of a message begun in an earlier run.
        Out(QuilletCli::tr("已发送到 %1 (第 %2 到 %3 部分, 共 %4 部分, 参考号 %5)")
                .arg(m_options.number)
                .arg(job.send->FirstPart() + 1)
                .arg(send->PartCount())
                .arg(send->PartCount())
                .arg(ReferencesText(send)));
        return;
    }
    Out(QuilletCli::tr("已发送到 %1 (%n 部分, 参考号 %2)", nullptr, parts).arg(m_options.number, ReferencesText(send)));
}

int CliRunner::PromptMs(const Job& job) const {
    // AT+CMGS went and its "> " has not come: the module may be at the
    // prompt already. It answers at once, so the ESC's own bound will do.
    const SmsSendSequence* send = job.send ? job.send->Send() : nullptr;
    return send && send->stage() == SmsSendSequence::Stage::Submit ? ReplyRouter::kEscapeMs : 0;
}

void CliRunner::ReportSmsSendInterrupted(Job& job) {
    const SmsSendSequence* send = job.send->Send();
    const int sent = send ? send->PartsSent() : 0;
    const int total = send ? send->PartCount() : 0;
    const QString signal = m_signal == SIGTERM ? QStringLiteral("SIGTERM") : QStringLiteral("SIGINT");
    QString text = QuilletCli::tr("被 %1 中断").arg(signal) + QStringLiteral(": ") +
                   QuilletCli::tr("已发送 %1/%n 部分", nullptr, total).arg(sent);
    if (sent > 0)
        text += QStringLiteral(", ") + QuilletCli::tr("参考号 %1").arg(ReferencesText(send));
    // Its PDU went and no result came: the recipient may yet receive it.
    if (send && send->stage() == SmsSendSequence::Stage::Body)
        text += QStringLiteral("; ") + QuilletCli::tr("第 %1 部分已交给模块, 不知是否发出").arg(send->Part() + 1);
    if (m_options.json) {
        QJsonObject o = SendJson(job, sent);
        o[QStringLiteral("total")] = total;
        o[QStringLiteral("ok")] = false;
        o[QStringLiteral("interrupted")] = true;
        o[QStringLiteral("signal")] = signal;
        o[QStringLiteral("error")] = text;
        OutJson(o);
        return;
    }
    ReportFailure(job, text, {});
}

bool CliRunner::SendableSmsText() {
    const bool sendable = (!m_options.ucs2 && Gsm7Length(m_options.text) >= 0) ||
                          SmsSendSequence::SendableText(m_options.text);
    if (sendable && m_options.resumePart > SmsPartCount(m_options.text, m_options.ucs2)) {
        Err(QStringLiteral("quillet-cli: ") +
            QuilletCli::tr("--resume: 这条短信只有 %n 部分", nullptr, SmsPartCount(m_options.text, m_options.ucs2)));
        return false;
    }
    if (sendable)
        return true;
    // The text is at fault, not the module: a usage error, before any port.
    Err(QStringLiteral("quillet-cli: ") + QuilletCli::tr("短消息内容中有无法发送的字符(如表情符号), 未发送"));
    return false;
}
