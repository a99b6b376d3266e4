// quillet-cli call and answer: the call followed by CliCall, and its report.
#include "cli/CliCall.h"
#include "cli/CliJob.h"
#include "cli/CliRunner.h"
#include "cli/PortSession.h"
#include "cli/QuilletCli.h"
#include "health/SignalHistory.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <csignal>

namespace {

QString Seconds(std::int64_t ms) { return QString::number(static_cast<double>(ms) / 1000.0, 'g', 6); }

QString ReasonKey(CallEndReason reason) {
    switch (reason) {
    case CallEndReason::HungUpHere: return QStringLiteral("hung-up-here");
    case CallEndReason::HungUpFarEnd: return QStringLiteral("hung-up-far-end");
    case CallEndReason::Busy: return QStringLiteral("busy");
    case CallEndReason::NoAnswer: return QStringLiteral("no-answer");
    case CallEndReason::NoCarrier: return QStringLiteral("no-carrier");
    case CallEndReason::NoDialTone: return QStringLiteral("no-dial-tone");
    case CallEndReason::None: break;
    }
    return QStringLiteral("none");
}

// Who ended the call: this side's ATH, or the far end (or the network on
// its behalf: busy, no answer); null when that is not known.
QJsonValue EndedBy(CallEndReason reason) {
    switch (reason) {
    case CallEndReason::HungUpHere: return QStringLiteral("here");
    case CallEndReason::HungUpFarEnd:
    case CallEndReason::Busy:
    case CallEndReason::NoAnswer: return QStringLiteral("far-end");
    default: return QJsonValue();
    }
}

} // namespace

void CliRunner::StartCall(Job& job) {
    CliCall::Settings s;
    s.mode = m_options.command == CliOptions::Command::Call ? CliCall::Mode::Dial : CliCall::Mode::Answer;
    s.number = m_options.number;
    s.tones = m_options.dtmf;
    s.forMs = m_options.callForMs;
    s.waitMs = m_options.timeoutMs > 0 ? m_options.timeoutMs : CliOptions::kCallWaitMs;
    job.call = std::make_unique<CliCall>(*job.session, s);
    connect(job.call.get(), &CliCall::Ended, this, [this, &job] {
        if (job.done || m_finishing)
            return;
        job.done = true;
        job.interrupted = m_interrupted;
        PrintReady();
        if (std::all_of(m_jobs.begin(), m_jobs.end(), [](const auto& j) { return j->done; }))
            Finish();
    });
    job.call->Start();
}

void CliRunner::ReportCall(Job& job) {
    const CliCall& call = *job.call;
    const CallProgress& progress = call.Progress();
    const bool dialling = call.Setup().mode == CliCall::Mode::Dial;
    const bool answered = call.Answered();
    const CallEndReason end = progress.Reason();
    const QString signal = m_signal == SIGTERM ? QStringLiteral("SIGTERM") : QStringLiteral("SIGINT");

    // Why it went as it did: a key for scripts, and words.
    QString key;
    QString words;
    switch (call.Why()) {
    case CliCall::Failure::Lost:
        key = QStringLiteral("port-lost");
        words = QuilletCli::tr("串口设备已断开");
        if (const QString why = job.session->LostReason(); !why.isEmpty())
            words += QStringLiteral(" (") + why + QLatin1Char(')');
        break;
    case CliCall::Failure::Module:
        key = QStringLiteral("error");
        words = call.Error();
        break;
    case CliCall::Failure::NotInTime:
        key = QStringLiteral("not-answered-in-time");
        words = QuilletCli::tr("%1 秒内无人接听, 已挂断").arg(Seconds(call.Setup().waitMs));
        break;
    case CliCall::Failure::NoCall:
        key = QStringLiteral("no-call");
        words = QuilletCli::tr("%1 秒内没有来电").arg(Seconds(call.Setup().waitMs));
        break;
    case CliCall::Failure::Interrupted:
        key = QStringLiteral("interrupted");
        words = QuilletCli::tr("被 %1 中断").arg(signal);
        break;
    case CliCall::Failure::None:
        key = ReasonKey(end);
        words = !dialling && !answered && end == CallEndReason::HungUpFarEnd ? QuilletCli::tr("来电方在接听前挂断")
                                                                           : CallProgress::ReasonText(end);
        break;
    }

    // What is wrong with the run, when anything is.
    QString error;
    QStringList explanation;
    if (!answered) {
        // The far end's answer needs saying that the call did not come about.
        error = call.Why() == CliCall::Failure::None
                    ? QStringLiteral("%1: %2").arg(dialling ? QuilletCli::tr("未接通") : QuilletCli::tr("未接听"), words)
                    : words;
        explanation = call.Explanation();
    } else if (call.Why() == CliCall::Failure::Lost) {
        error = words;
    } else if (job.interrupted) {
        error = QuilletCli::tr("被 %1 中断").arg(signal);
    } else if (!call.TonesNotSent().isEmpty()) {
        if (!call.ToneError().isEmpty()) {
            error = QuilletCli::tr("模块拒绝了按键音 %1: %2")
                        .arg(QString::fromLatin1(call.TonesNotSent().left(1)), call.ToneError());
            explanation = call.ToneExplanation();
        } else {
            error = QuilletCli::tr("对方在按键音 %1 发出之前挂断").arg(QString::fromLatin1(call.TonesNotSent()));
        }
    } else if (call.HangUpFailed()) {
        error = QuilletCli::tr("挂断失败: %1").arg(call.HangUpError());
        explanation = call.HangUpExplanation();
    }
    const bool ok = error.isEmpty();
    if (!job.interrupted && !job.session->IsLost())
        m_exit = std::max<int>(m_exit, ok ? kExitOk : kExitModule);

    const QString number = dialling ? call.Setup().number : progress.Number();
    const std::int64_t duration = call.DurationMs();
    if (m_options.json) {
        QJsonObject o;
        o[QStringLiteral("port")] = job.port;
        o[QStringLiteral("ok")] = ok;
        if (!ok) {
            o[QStringLiteral("error")] = error;
            if (!explanation.isEmpty())
                o[QStringLiteral("explanation")] = QJsonArray::fromStringList(explanation);
        }
        o[QStringLiteral("number")] = number.isEmpty() ? QJsonValue() : QJsonValue(number);
        o[QStringLiteral("answered")] = answered;
        o[QStringLiteral("answered_at")] =
            call.AnsweredAt().isValid() ? QJsonValue(IsoTimeWithZone(call.AnsweredAt())) : QJsonValue();
        o[QStringLiteral("duration_s")] = answered ? QJsonValue(static_cast<double>(duration) / 1000.0) : QJsonValue();
        o[QStringLiteral("ended_by")] = call.Why() == CliCall::Failure::None || call.Why() == CliCall::Failure::NotInTime
                                            ? EndedBy(end)
                                            : QJsonValue();
        o[QStringLiteral("reason")] = key;
        o[QStringLiteral("tones")] = QString::fromLatin1(call.TonesSent());
        o[QStringLiteral("tones_not_sent")] = QString::fromLatin1(call.TonesNotSent());
        o[QStringLiteral("family")] = QString::fromLatin1(call.Family().name);
        if (job.interrupted) {
            o[QStringLiteral("interrupted")] = true;
            o[QStringLiteral("signal")] = signal;
        }
        OutJson(o);
        return;
    }
    QString head;
    if (dialling)
        head = QuilletCli::tr("呼叫 %1").arg(number);
    else
        head = number.isEmpty() ? QuilletCli::tr("来电") : QuilletCli::tr("来电 %1").arg(number);
    const QString state = answered ? (dialling ? QuilletCli::tr("已接通") : QuilletCli::tr("已接听"))
                                   : (dialling ? QuilletCli::tr("未接通") : QuilletCli::tr("未接听"));
    QString text = QStringLiteral("%1: %2: %3").arg(job.port, head, state);
    auto row = [&text](const QString& label, const QString& value) {
        text += QStringLiteral("\n  %1: %2").arg(label, value);
    };
    if (answered) {
        row(QuilletCli::tr("接通时间"), IsoTimeWithZone(call.AnsweredAt()));
        row(QuilletCli::tr("通话时长"),
            QuilletCli::tr("%1 (%2 秒)").arg(CallProgress::ClockText(duration), QString::number(duration / 1000.0, 'f', 1)));
        if (!call.Setup().tones.isEmpty())
            row(QuilletCli::tr("按键音"), call.TonesSent().isEmpty() ? QuilletCli::tr("无") : QString::fromLatin1(call.TonesSent()));
        QString ended = words;
        if (end == CallEndReason::HungUpHere && call.StayedFor())
            ended += QStringLiteral(" (") + QuilletCli::tr("--for %1 秒已到").arg(Seconds(call.Setup().forMs)) +
                     QLatin1Char(')');
        else if (end == CallEndReason::HungUpFarEnd)
            ended += QStringLiteral(" (") + QuilletCli::tr("早于 --for 的 %1 秒").arg(Seconds(call.Setup().forMs)) +
                     QLatin1Char(')');
        row(QuilletCli::tr("结束"), ended);
    } else {
        row(QuilletCli::tr("原因"), words);
    }
    row(QuilletCli::tr("模块系列"), QString::fromLatin1(call.Family().name));
    for (const QString& refused : call.Refused())
        row(QuilletCli::tr("注意"), QuilletCli::tr("模块拒绝了 %1; 相应的上报不会出现").arg(refused));
    Out(text);
    if (!error.isEmpty())
        ReportFailure(job, error, explanation);
}
