/*
 * Runs one quillet-cli command on its ports and prints the outcome. Exec opens a PortSession for
 * each port, StartJob puts the command's work on it, and the event loop then carries the replies.
 * OnJobFinished marks jobs as done, PrintReady reports them in the order the ports were given, and
 * Finish closes the sessions and leaves the loop. The reports raise m_exit to the worst result so
 * far, while an interruption sets it outright. The signal handler only sets a flag that a timer
 * polls, so stopping is handled in the event loop like the rest.
 */
#include "cli/CliRunner.h"

#include "cli/AtSequence.h"
#include "cli/CliCall.h"
#include "cli/CliJob.h"
#include "cli/PortSession.h"
#include "cli/QuilletCli.h"
#include "family/FamilyProbe.h"
#include "health/HealthCheckSequence.h"
#include "health/HealthText.h"
#include "platform/Gbk.h"
#include "serial/IdentifySequence.h"
#include "serial/LineFramer.h"
#include "serial/OpenFailure.h"
#include "serial/ReplyCodes.h"
#include "serial/PortName.h"
#include "serial/ReplyExplainer.h"

#include <QDateTime>
#include <QTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <memory>
#include <csignal>
#include <cstdio>
#include <utility>

#ifdef Q_OS_WIN
#include <io.h>
#define QUILLET_ISATTY(fd) _isatty(fd)
#else
#include <unistd.h>
#define QUILLET_ISATTY(fd) isatty(fd)
#endif

namespace {

// A signal handler may do very little: it writes this one variable, of the type the language
// provides for that, and leaves printing and all Qt calls to OnInterruptPoll.
volatile std::sig_atomic_t g_stop = 0; // the signal that asked to stop; 0 for none
// A second signal that arrives before the next poll replaces the first, and the one read by the
// poll decides the exit code.
void OnStopSignal(int signal) { g_stop = signal; }

// These words are values in the JSON output, which scripts compare, so they are not translated and
// should stay as they are. The switch has no default label, which lets a compiler warn when a new
// status has no word yet.
QString SimKey(SimStatus s) {
    switch (s) {
    case SimStatus::Ready: return QStringLiteral("ready");
    case SimStatus::Absent: return QStringLiteral("absent");
    case SimStatus::Pin: return QStringLiteral("pin");
    case SimStatus::Puk: return QStringLiteral("puk");
    case SimStatus::NotReady: return QStringLiteral("not-ready");
    case SimStatus::Failed: return QStringLiteral("failed");
    case SimStatus::Unknown: break;
    }
    return QStringLiteral("unknown");
}

// The "registration" value of the health JSON, fixed words like those of SimKey.
QString RegistrationKey(Registration r) {
    switch (r) {
    case Registration::Home: return QStringLiteral("home");
    case Registration::Roaming: return QStringLiteral("roaming");
    case Registration::Searching: return QStringLiteral("searching");
    case Registration::Denied: return QStringLiteral("denied");
    case Registration::NotRegistered: return QStringLiteral("not-registered");
    case Registration::Unknown: break;
    }
    return QStringLiteral("unknown");
}

// The "diagnosis" value of the health JSON. The sentence for people goes beside it as "advice", so
// programs should compare this word and not the sentence.
QString DiagnosisKey(Diagnosis d) {
    switch (d) {
    case Diagnosis::NotChecked: return QStringLiteral("not-checked");
    case Diagnosis::NoAnswer: return QStringLiteral("no-answer");
    case Diagnosis::PoweredDown: return QStringLiteral("powered-down");
    case Diagnosis::Restarted: return QStringLiteral("restarted");
    case Diagnosis::UnderVoltage: return QStringLiteral("under-voltage");
    case Diagnosis::OverVoltage: return QStringLiteral("over-voltage");
    case Diagnosis::NoSim: return QStringLiteral("no-sim");
    case Diagnosis::SimPin: return QStringLiteral("sim-pin");
    case Diagnosis::SimPuk: return QStringLiteral("sim-puk");
    case Diagnosis::SimNotReady: return QStringLiteral("sim-not-ready");
    case Diagnosis::SimFailed: return QStringLiteral("sim-failed");
    case Diagnosis::NoSignal: return QStringLiteral("no-signal");
    case Diagnosis::Denied: return QStringLiteral("denied");
    case Diagnosis::Searching: return QStringLiteral("searching");
    case Diagnosis::NotRegistered: return QStringLiteral("not-registered");
    case Diagnosis::WeakSignal: return QStringLiteral("weak-signal");
    case Diagnosis::NoGprs: return QStringLiteral("no-gprs");
    case Diagnosis::Roaming: return QStringLiteral("roaming");
    case Diagnosis::Registered: return QStringLiteral("registered");
    case Diagnosis::Unknown: break;
    }
    return QStringLiteral("unknown");
}

} // namespace

// The error lines of a reply, each with what it means.
QStringList ExplainErrors(const QByteArray& reply) {
    QStringList out;
    for (const QByteArray& line : LineFramer::LinesOf(reply)) {
        // "OK" is a final result too, but no error; lines that are not final results are the
        // reply's ordinary content.
        if (!LineFramer::IsFinalResult(line) || line == "OK")
            continue;
        const QString words = ReplyExplainer::ExplainLine(line);
        // A line the explainer has no words for is still listed, just as it came, so no error is
        // dropped.
        out << (words.isEmpty() ? QString::fromLatin1(line) : QString::fromLatin1(line) + QStringLiteral(": ") + words);
    }
    return out;
}

// Has to run before Exec. Otherwise the default action of the signal ends the process at once, and
// no call is hung up and no exchange is given up.
void InstallStopHandlers() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}

CliRunner::CliRunner(const CliOptions& options, QObject* parent) : QObject(parent), m_options(options) {
    // A signal is noticed within about a tenth of a second. The timer is started in Exec, once
    // there is something to interrupt.
    m_interruptPoll.setInterval(100);
    connect(&m_interruptPoll, &QTimer::timeout, this, &CliRunner::OnInterruptPoll);
}

// Defined here, where CliJob.h has made Job a complete type, which deleting the jobs requires.
CliRunner::~CliRunner() = default;

// Works in two passes: first every port is opened, then every open one is started, so that the
// work on several ports runs side by side. Returns the exit code for the process.
int CliRunner::Exec() {
    // Tested before any port is opened, so a text that is turned down here touches no module.
    if (m_options.command == CliOptions::Command::SmsSend && !SendableSmsText())
        return kExitUsage;
    bool warned = false;
    for (const QString& port : m_options.ports) {
        auto job = std::make_unique<Job>();
        job->port = port;
        job->session = std::make_unique<PortSession>(port, m_options.baud);
        // warned comes first, so the two ModemManager questions are no longer asked once the
        // advice is out. It is printed before the port is opened and so appears even when opening
        // fails.
        if (!warned && MayBeProbedByModemManager(port) && ModemManagerRunning()) {
            warned = true; // advice, once a run
            Err(ModemManagerWarning());
        }
        if (!job->session->Open()) {
            if (LooksLikeNetworkPort(port)) {
                // The name itself is wrong; the system has nothing to add.
                job->openError = QuilletCli::tr("打开串口失败") + QStringLiteral(": ") + job->session->LostReason();
            } else {
                const OpenFailure failure = DiagnoseOpenFailure(port);
                QString text = OpenFailureMessage(failure);
                if (failure.kind == OpenFailure::Kind::Missing)
                    text += QLatin1Char('\n') + QuilletCli::tr("%1 不存在").arg(failure.device);
                job->openError = text;
            }
            // A port that did not open stays in the list as a finished job with its openError, so
            // that it is reported in its turn and is not started below.
            job->done = true;
        }
        // Each job lives on the heap, so the Job& captured by the handlers in StartJob does not
        // depend on where m_jobs keeps its pointers.
        m_jobs.push_back(std::move(job));
    }
    for (auto& job : m_jobs)
        if (!job->done)
            StartJob(*job);
    // Tells the ports that failed to open, as far as they stand at the front of the list. One that
    // follows a running port waits for that port's report.
    PrintReady();
    // With every job done, nothing would be left to call Finish and the loop would run forever.
    // This also covers jobs that ended while they were being started, when there was no loop yet
    // to leave.
    if (std::all_of(m_jobs.begin(), m_jobs.end(), [](const auto& j) { return j->done; }))
        return m_exit;
    m_interruptPoll.start();
    QEventLoop loop;
    // Set only while the loop runs, so that Finish can tell whether there is a loop to leave.
    m_loop = &loop;
    const int code = loop.exec();
    m_loop = nullptr;
    return code;
}

namespace {

// A line for --verbose: what cannot be read shown as \xHH, Ctrl-Z as ^Z.
QString TraceText(const QByteArray& line) {
    QString out;
    for (const char c : line) {
        // Where char is signed, a byte such as 0xB0 would be negative and come out with a wrong
        // hex value without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u == 0x1A)
            out += QStringLiteral("^Z");
        else if (u == 0x1B)
            out += QStringLiteral("<ESC>");
        else if (u >= 0x20 && u < 0x7F)
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return out;
}

// watch: the reports the man page lists are turned on first (caller ID and
// registration changes); a module that refuses one is still watched.
class WatchSetup : public ModuleSequence {
public:
    // Returns the first command to send. The state is set to Running first because OnReply ignores
    // whatever comes in any other state.
    QByteArray Start() override {
        m_state = State::Running;
        m_step = 0;
        return Command();
    }
    // Returns the next command, or nothing when there is none to send. Only OK and ERROR move it
    // on, so other codes leave it waiting for the result of the current command.
    QByteArray OnReply(int code, const QByteArray&) override {
        if (!Running() || (code != WM_RSP_OK && code != WM_RSP_ERROR))
            return {};
        // A refusal is noted, not treated as a failure, so the set-up goes on and ends as Done.
        // m_step still names the command being answered and must be used before it is advanced.
        if (code == WM_RSP_ERROR)
            m_refused << QString::fromLatin1(kCommands[m_step]);
        // With the two commands below, the first reply moves m_step to 1 and sends AT+CREG=1; the
        // second moves it to 2 and ends the sequence.
        if (++m_step < std::size(kCommands))
            return Command();
        m_state = State::Done;
        return {};
    }
    const QStringList& Refused() const { return m_refused; }

private:
    static constexpr const char* kCommands[] = {"AT+CLIP=1", "AT+CREG=1"};
    QByteArray Command() const { return QByteArray(kCommands[m_step]) + "\r\n"; }
    std::size_t m_step = 0;
    QStringList m_refused;
};

} // namespace

// All handlers are connected before the session is given anything to run, so no early signal is
// lost. The session gets a plain pointer to the sequence, which the job owns and must keep for as
// long as it runs.
void CliRunner::StartJob(Job& job) {
    PortSession* session = job.session.get();
    connect(session, &PortSession::Finished, this, [this, &job] { OnJobFinished(job); });
    if (m_options.verbose) {
        connect(session, &PortSession::Traced, this, [this, &job](bool sent, const QByteArray& line) {
            const QString time = IsoTimeWithZone(QDateTime::currentDateTime());
            Err(QStringLiteral("%1 %2 %3 %4").arg(time, job.port, sent ? QStringLiteral(">") : QStringLiteral("<"),
                                                TraceText(line)));
        });
    }
    connect(session, &PortSession::Unsolicited, this, [this, &job](const QByteArray& line, bool report) {
        // The module's own reports keep its health current, as in the window.
        if (report)
            job.health.ApplyReport(line);
        // watch prints every line that comes in here, also those not flagged as a report; the flag
        // only decides whether the health state is updated.
        if (m_options.command == CliOptions::Command::Watch)
            OnUnsolicited(job, line);
    });
    switch (m_options.command) {
    case CliOptions::Command::Identify: {
        job.identify = job.Start<IdentifySequence>();
        break;
    }
    case CliOptions::Command::Health: {
        // The check works on job.health, the same object the unsolicited reports update, and
        // ReportHealth reads its values from there afterwards.
        job.check = job.Start<FamilyHealthCheck>(job.health);
        break;
    }
    case CliOptions::Command::At: {
        job.at = job.Start<AtSequence>(m_options.atCommand);
        // Without --timeout this passes on -1, which stands for the command's own time.
        session->SetTimeoutMs(m_options.timeoutMs);
        break;
    }
    case CliOptions::Command::Watch: {
        // OnJobFinished never marks a watch job as done, so a lost port has to end the run from
        // here; otherwise the program would go on watching a port that is gone.
        connect(session, &PortSession::Lost, this, [this, &job] {
            const QString why = job.session->LostReason();
            Err(QuilletCli::tr("quillet-cli: %1: 串口设备已断开").arg(job.port) +
                (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')));
            m_exit = std::max<int>(m_exit, kExitPort); // the port's trouble, not the module's answer
            job.done = true;
            Finish();
        });
        auto setup = std::make_unique<WatchSetup>();
        // Stays valid for the handler below because job.seq keeps the set-up for the whole watch;
        // the signal readings use job.signal and do not replace it.
        WatchSetup* typed = setup.get();
        job.seq = std::move(setup);
        // Once the set-up has ended: what the module refused, then the
        // signal readings, which each end the session's sequence again.
        auto setUp = std::make_shared<bool>(false);
        // Finished comes again after each signal reading. exchange returns the old value, false
        // only the first time, so the body runs once. The flag is shared because the handler
        // outlives this call.
        connect(session, &PortSession::Finished, this, [this, &job, typed, setUp] {
            if (std::exchange(*setUp, true))
                return;
            if (!typed->Refused().isEmpty())
                Err(QuilletCli::tr("quillet-cli: %1: 模块拒绝了 %2; 相应的上报不会出现")
                        .arg(job.port, typed->Refused().join(QStringLiteral(", "))));
            // Queued with a zero timer, so that the first reading is started from the event loop
            // and not from inside the session's Finished signal.
            if (m_options.watchSignal)
                QTimer::singleShot(0, this, [this, &job] {
                    // Between queuing and running, the run may have been stopped or the port lost.
                    if (!m_finishing && !job.done)
                        StartSignalWatch(job);
                });
        });
        session->Run(job.seq.get());
        return; // runs until stopped
    }
    case CliOptions::Command::Call:
    case CliOptions::Command::Answer:
        StartCall(job);
        return; // the call's own steps, until it is over
    // What remains are the four sms commands. A command added to the enum lands here too unless it
    // gets a case of its own.
    default:
        StartSms(job);
        return;
    }
    // job.at is null for every command but at.
    session->Run(job.seq.get(), job.at);
}

// Called whenever a sequence on the session ends, which is not always the end of the job: a watch
// and a call run several sequences one after another.
void CliRunner::OnJobFinished(Job& job) {
    if (job.done || m_finishing)
        return;
    // job.signal is still null when the set-up ends, so that first end prints nothing; each later
    // one is a reading to report.
    if (m_options.command == CliOptions::Command::Watch) {
        // watch's set-up ended, or a reading of watch --signal: the
        // watching goes on until stopped or lost.
        if (job.signal && !job.session->IsLost())
            ReportReading(job);
        return;
    }
    if (job.call)
        return; // one of the call's steps; the call says when it is over
    job.done = true;
    PrintReady();
    if (std::all_of(m_jobs.begin(), m_jobs.end(), [](const auto& j) { return j->done; }))
        Finish();
}

// Keeps the output in the order of the ports, whichever finishes first. If the second of three is
// done before the first, nothing is printed until the first is done, and then both are. m_printed
// is moved on before Report runs, so no job is reported twice.
void CliRunner::PrintReady() {
    while (m_printed < m_jobs.size() && m_jobs[m_printed]->done)
        Report(*m_jobs[m_printed++]);
}

void CliRunner::Report(Job& job) {
    // A network port whose link was never made could not be opened: told
    // as a failed open, with what the link said.
    // (The reason is set before the loss is told: the sequence may have
    // ended on a refused write first.)
    if (job.openError.isEmpty() && job.session && !job.session->Linked() &&
        !job.session->LostReason().isEmpty() && !job.interrupted)
        job.openError = QuilletCli::tr("打开串口失败") + QStringLiteral(": ") + job.session->LostReason();
    // Handled before the normal reports because OnInterruptPoll has already set the exit code, and
    // a sequence that was cut short has no result for them to show.
    if (job.interrupted) {
        // Only a send and a call have something to say when cut short:
        // what went, and how the call stood when it was hung up.
        if (m_options.command == CliOptions::Command::SmsSend)
            ReportSmsSendInterrupted(job);
        if (job.call)
            ReportCall(job);
        return;
    }
    // Must return before the switch: a port that never opened was not started, so the typed
    // pointers the reports dereference are null.
    if (!job.openError.isEmpty()) {
        m_exit = std::max<int>(m_exit, kExitPort);
        ReportFailure(job, job.openError, {});
        return;
    }
    // A port that went away is the port's trouble whatever was asked.
    if (job.session->IsLost())
        m_exit = std::max<int>(m_exit, kExitPort);
    switch (m_options.command) {
    case CliOptions::Command::Identify:
        ReportIdentify(job);
        break;
    case CliOptions::Command::Health:
        ReportHealth(job);
        break;
    case CliOptions::Command::At:
        ReportAt(job);
        break;
    // A watch prints its lines as they arrive, so nothing is left to say at the end.
    case CliOptions::Command::Watch:
        break;
    case CliOptions::Command::Call:
    case CliOptions::Command::Answer:
        ReportCall(job);
        break;
    default:
        ReportSms(job);
        break;
    }
}

// With --json a failure is an object on stdout, in line with the results; otherwise it is text on
// stderr. The exit code is not touched here, so callers raise m_exit themselves.
void CliRunner::ReportFailure(Job& job, const QString& error, const QStringList& explanation) {
    if (m_options.json) {
        QJsonObject o;
        o[QStringLiteral("port")] = job.port;
        o[QStringLiteral("ok")] = false;
        o[QStringLiteral("error")] = error;
        if (!explanation.isEmpty())
            o[QStringLiteral("explanation")] = QJsonArray::fromStringList(explanation);
        OutJson(o);
        return;
    }
    QString text = QStringLiteral("quillet-cli: %1: %2").arg(job.port, error);
    for (const QString& line : explanation)
        text += QStringLiteral("\n  ") + line;
    Err(text);
}

// Why the job's sequence failed, in words, with the command that got no
// result when an exchange was cut off.
QString WithEndedCommand(const QString& error, const PortSession& session) {
    const QByteArray& command = session.EndedCommand();
    return command.isEmpty() ? error : error + QStringLiteral(" (%1)").arg(QString::fromLatin1(command));
}

// Builds the text from up to four parts: the sequence's error, the command in brackets, the reason
// the link was lost and the hint about the baud rate. It needs job.seq, so it cannot serve a port
// that was never started.
QString FailureText(const CliRunner::Job& job) {
    QString text = WithEndedCommand(job.seq->Error(), *job.session);
    // A network link that dropped says why.
    if (!job.session->LostReason().isEmpty())
        text += QStringLiteral(": ") + job.session->LostReason();
    if (job.session->OnlyJunkReceived())
        text += QStringLiteral("; ") +
                QuilletCli::tr("收到了字节, 但没有一行可读: 波特率可能不对 (用 --baud 指定模块的波特率, 现在是 %1)")
                    .arg(job.session->Baud());
    return text;
}

// Why a sequence failed: its own words, and the module's error explained
// when it answered with one.
static QStringList FailureExplanation(const ModuleSequence& seq, const QByteArray& lastReply) {
    // The last reply may hold an error line that the sequence got over, so nothing is explained
    // unless the sequence itself failed.
    if (seq.state() != ModuleSequence::State::Failed)
        return {};
    return ExplainErrors(lastReply);
}

void CliRunner::ReportIdentify(Job& job) {
    const IdentifySequence& id = *job.identify;
    const bool ok = id.state() == ModuleSequence::State::Done;
    const QStringList explanation = FailureExplanation(id, job.session->LastReply());
    // Taking the maximum lets one bad port decide the code: results of 0, 1 and 0 on three ports
    // end as 1.
    m_exit = std::max<int>(m_exit, ok ? kExitOk : kExitModule);
    // One table serves both outputs: key is the fixed JSON name, label the translated one for the
    // text form.
    const struct {
        const char* key;
        QString label;
        IdentifySequence::Field field;
    } fields[] = {
        {"manufacturer", QuilletCli::tr("制造商"), IdentifySequence::Manufacturer},
        {"model", QuilletCli::tr("型号"), IdentifySequence::Model},
        {"revision", QuilletCli::tr("软件版本"), IdentifySequence::Revision},
        {"imei", QStringLiteral("IMEI"), IdentifySequence::Imei},
        {"imsi", QStringLiteral("IMSI"), IdentifySequence::Imsi},
    };
    if (m_options.json) {
        QJsonObject o;
        o[QStringLiteral("port")] = job.port;
        // A value not read is null, as in health.
        for (const auto& f : fields)
            o[QLatin1String(f.key)] = id.Value(f.field).isEmpty() ? QJsonValue()
                                                                  : QJsonValue(platform::FromGbk(id.Value(f.field)));
        // Known once the revision has come.
        const bool familyRead = id.FoundFamily() != nullptr;
        o[QStringLiteral("family")] = familyRead ? QJsonValue(QString::fromLatin1(id.Profile().name)) : QJsonValue();
        o[QStringLiteral("family_known")] = familyRead && id.Family().known;
        o[QStringLiteral("ok")] = ok;
        if (!ok) {
            o[QStringLiteral("error")] = FailureText(job);
            if (!explanation.isEmpty())
                o[QStringLiteral("explanation")] = QJsonArray::fromStringList(explanation);
        }
        OutJson(o);
        return;
    }
    QString text = job.port;
    for (const auto& f : fields)
        text += QStringLiteral("\n  %1: %2").arg(f.label, platform::FromGbk(id.Value(f.field)));
    // Without a revision there is no family to describe, and the text form leaves the line out
    // where JSON has null.
    if (id.FoundFamily())
        text += QStringLiteral("\n  %1: %2")
                    .arg(QuilletCli::tr("模块系列"), DescribeFamily(id.Family(), id.Value(IdentifySequence::Model)));
    Out(text);
    // The values that did arrive are already on stdout by now; the reason for stopping follows on
    // stderr.
    if (!ok)
        ReportFailure(job, FailureText(job), explanation);
}

void CliRunner::ReportHealth(Job& job) {
    const FamilyHealthCheck& check = *job.check;
    const FamilyProfile& family = ProfileOf(check.Probe().Family().family);
    // The values come from job.health, where unsolicited reports land as well, so they show the
    // state at the time of reporting.
    const HealthState& s = job.health.State();
    const bool lte = s.LteMeasured();
    const Diagnosis d = job.health.Diagnose();
    const bool good = check.Good();
    m_exit = std::max<int>(m_exit, good ? kExitOk : kExitModule);
    // Only 0 to 31 can be turned into dBm. AT+CSQ uses 99 for a level that is not known: "rssi"
    // then shows 99 while "dbm" is null, and a negative value makes both null.
    const bool signalKnown = s.rssi >= 0 && s.rssi <= 31;
    if (m_options.json) {
        QJsonObject o;
        o[QStringLiteral("port")] = job.port;
        o[QStringLiteral("family")] = QString::fromLatin1(family.name);
        o[QStringLiteral("family_known")] = check.Probe().Family().known;
        // The LTE measures; null on 2G, where "rssi" and "dbm" say the signal.
        o[QStringLiteral("access")] = s.Lte() && !s.signal.access.isEmpty()
                                          ? QJsonValue(QString::fromLatin1(s.signal.access))
                                          : QJsonValue();
        o[QStringLiteral("rsrp")] = lte ? QJsonValue(s.signal.rsrpDbm) : QJsonValue();
        o[QStringLiteral("rsrq")] = lte ? QJsonValue(s.signal.rsrqDb) : QJsonValue();
        o[QStringLiteral("band")] = lte ? QJsonValue(QString::fromLatin1(s.signal.band)) : QJsonValue();
        o[QStringLiteral("sim")] = SimKey(s.sim);
        o[QStringLiteral("rssi")] = s.rssi >= 0 ? QJsonValue(s.rssi) : QJsonValue();
        o[QStringLiteral("dbm")] = signalKnown ? QJsonValue(RssiToDbm(s.rssi)) : QJsonValue();
        o[QStringLiteral("registration")] = RegistrationKey(s.reg);
        // attached has three states: below 0 is not known and gives null, 1 gives true and 0 gives
        // false.
        o[QStringLiteral("gprs")] = s.attached < 0 ? QJsonValue() : QJsonValue(s.attached == 1);
        o[QStringLiteral("operator")] =
            s.operatorKnown ? QJsonValue(platform::FromGbk(s.operatorName)) : QJsonValue();
        o[QStringLiteral("diagnosis")] = DiagnosisKey(d);
        o[QStringLiteral("advice")] = ModuleHealth::Sentence(d);
        // "good" and "ok" carry the same value here; "ok" is the key the objects of the other
        // commands have too.
        o[QStringLiteral("good")] = good;
        o[QStringLiteral("ok")] = good;
        // ok:false always says why.
        if (check.state() == ModuleSequence::State::Failed)
            o[QStringLiteral("error")] = FailureText(job);
        else if (!good)
            o[QStringLiteral("error")] = ModuleHealth::Sentence(d);
        OutJson(o);
        return;
    }
    QString text = QStringLiteral("%1: %2").arg(job.port, good ? QuilletCli::tr("良好") : QuilletCli::tr("有问题"));
    QString signal = HealthText::Signal(s);
    if (s.rssi >= 0)
        signal += QStringLiteral(" (rssi %1)").arg(s.rssi);
    QString access = s.signal.access.isEmpty() ? HealthText::Unknown() : QString::fromLatin1(s.signal.access);
    if (lte)
        access = HealthText::LteDetail(s.signal);
    const QList<std::pair<QString, QString>> rows = {
        {QuilletCli::tr("模块系列"), QString::fromLatin1(family.name)},
        {QuilletCli::tr("接入技术"), access},
        {QuilletCli::tr("SIM 卡"), HealthText::Sim(s.sim)},
        {QuilletCli::tr("信号"), signal},
        {QuilletCli::tr("注册"), HealthText::Registration(s.reg)},
        {QStringLiteral("GPRS"), HealthText::Gprs(s.attached)},
        {QuilletCli::tr("运营商"), HealthText::Operator(s)},
        {QuilletCli::tr("诊断"), ModuleHealth::Sentence(d)},
    };
    for (const auto& [label, value] : rows)
        text += QStringLiteral("\n  %1: %2").arg(label, value);
    Out(text);
    // A module that answered everything but is in a bad state is described by the rows alone;
    // stderr gets a line only when the check itself could not be completed.
    if (check.state() == ModuleSequence::State::Failed)
        ReportFailure(job, FailureText(job), {});
}

void CliRunner::ReportAt(Job& job) {
    const AtSequence& at = *job.at;
    const bool ok = at.state() == ModuleSequence::State::Done;
    m_exit = std::max<int>(m_exit, ok ? kExitOk : kExitModule);
    const QList<QByteArray> lines = at.Lines();
    if (m_options.json) {
        QJsonObject o;
        o[QStringLiteral("port")] = job.port;
        o[QStringLiteral("command")] = platform::FromGbk(at.Command());
        QJsonArray replyLines;
        QJsonArray explanations;
        for (const QByteArray& line : lines) {
            replyLines.append(platform::FromGbk(line));
            // Appended for each line, even when empty, so that the two arrays keep the same length
            // and the explanation at an index belongs to the line at that index.
            explanations.append(ReplyExplainer::ExplainLine(line));
        }
        o[QStringLiteral("lines")] = replyLines;
        o[QStringLiteral("explanations")] = explanations;
        o[QStringLiteral("result")] = QString::fromLatin1(at.Result());
        o[QStringLiteral("ok")] = ok;
        if (!ok) {
            // Tells two failures apart: the module answered with an error, or no usable result
            // came, in which case FailureText has the reason.
            o[QStringLiteral("error")] = at.ErrorResult() ? QuilletCli::tr("模块回复错误") : FailureText(job);
            const QStringList why = ExplainErrors(at.Result());
            if (!why.isEmpty())
                o[QStringLiteral("explanation")] = QJsonArray::fromStringList(why);
        }
        OutJson(o);
        return;
    }
    QStringList text;
    for (const QByteArray& line : lines) {
        text << platform::FromGbk(line);
        const QString words = ReplyExplainer::ExplainLine(line);
        if (!words.isEmpty())
            text << QStringLiteral("    ") + words;
    }
    // Skipped when the module sent nothing, as Out would otherwise print an empty line.
    if (!text.isEmpty())
        Out(text.join(QLatin1Char('\n')));
    if (!ok) {
        // An error result is in the lines above; the reason goes to stderr too.
        if (at.ErrorResult())
            ReportFailure(job, QuilletCli::tr("模块回复错误"), ExplainErrors(at.Result()));
        else
            ReportFailure(job, FailureText(job), {});
    }
}

void CliRunner::OnUnsolicited(Job& job, const QByteArray& line) {
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
    const QString words = ReplyExplainer::ExplainLine(line);
    if (m_options.json) {
        QJsonObject o;
        o[QStringLiteral("port")] = job.port;
        o[QStringLiteral("time")] = IsoTimeWithZone(QDateTime::currentDateTime());
        o[QStringLiteral("line")] = platform::FromGbk(line);
        o[QStringLiteral("explanation")] = words;
        OutJson(o);
        return;
    }
    Out(words.isEmpty() ? QStringLiteral("%1 %2").arg(time, platform::FromGbk(line))
                        : QStringLiteral("%1 %2  (%3)").arg(time, platform::FromGbk(line), words));
}

// Takes a first reading at once and then one at each interval. The result does not come back here:
// the session's Finished signal leads through OnJobFinished to ReportReading.
void CliRunner::StartSignalWatch(Job& job) {
    job.signal = std::make_unique<SignalReadSequence>();
    // The session is the timer's parent, so the timer goes away with it and cannot fire for a
    // session that no longer exists.
    auto* timer = new QTimer(job.session.get());
    // Qt's default timer type may be off by some five percent, which would show in the times
    // printed with the readings.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(m_options.signalIntervalMs);
    // A tick that finds a reading under way is dropped, not queued: at 0.5 s intervals, a reading
    // that takes 0.7 s skips the tick at 0.5 and the next one starts at 1.0.
    auto read = [this, &job] {
        // One reading at a time; one still out when the next is due is
        // not doubled.
        if (m_finishing || job.done || job.signal->Running())
            return;
        job.session->Run(job.signal.get());
    };
    connect(timer, &QTimer::timeout, this, read);
    timer->start();
    read();
}

// Prints one line or object for each reading. A failed reading is told but leaves m_exit alone,
// and the watch goes on to the next one.
void CliRunner::ReportReading(Job& job) {
    const SignalReadSequence& seq = *job.signal;
    // A reading brings the time it was taken; a failed one has none, so the present time stands in
    // for it.
    const QString time = IsoTimeWithZone(seq.Reading() ? seq.Reading()->time : QDateTime::currentDateTime());
    if (!seq.Reading()) {
        const QString error = WithEndedCommand(seq.Error(), *job.session);
        if (m_options.json) {
            QJsonObject o;
            o[QStringLiteral("port")] = job.port;
            o[QStringLiteral("time")] = time;
            o[QStringLiteral("ok")] = false;
            o[QStringLiteral("error")] = error;
            OutJson(o);
        } else {
            Err(QStringLiteral("quillet-cli: %1: %2 %3").arg(job.port, time, error));
        }
        return;
    }
    const SignalSample& r = *seq.Reading();
    auto value = [](const std::optional<int>& v) { return v ? QJsonValue(*v) : QJsonValue(); };
    if (m_options.json) {
        QJsonObject o;
        o[QStringLiteral("port")] = job.port;
        o[QStringLiteral("time")] = time;
        o[QStringLiteral("dbm")] = value(r.dbm);
        o[QStringLiteral("bars")] = r.bars >= 0 ? QJsonValue(r.bars) : QJsonValue();
        o[QStringLiteral("rssi")] = r.rssi >= 0 ? QJsonValue(r.rssi) : QJsonValue();
        o[QStringLiteral("rsrp")] = value(r.rsrp);
        o[QStringLiteral("rsrq")] = value(r.rsrq);
        o[QStringLiteral("ok")] = true;
        OutJson(o);
        return;
    }
    if (r.IsLte() || r.rssi < 0) {
        // LTE: RSRP and RSRQ, or no service.
        const QString level = r.rsrp ? QuilletCli::tr("RSRP %1 dBm  RSRQ %2 dB  %3/5 格").arg(*r.rsrp).arg(*r.rsrq).arg(r.bars)
                                     : QuilletCli::tr("无 LTE 信号");
        Out(QStringLiteral("%1  %2").arg(time, level));
        return;
    }
    // When the level cannot be given in dBm, the words for it take that place and the raw rssi
    // still follows.
    const QString level = r.dbm ? QuilletCli::tr("%1 dBm  %2/5 格").arg(*r.dbm).arg(r.bars) : HealthText::Signal(r.rssi);
    Out(QStringLiteral("%1  %2  rssi %3").arg(time, level).arg(r.rssi));
}

void CliRunner::OnInterruptPoll() {
    // m_interrupted makes this happen once, even though g_stop stays set.
    if (!g_stop || m_finishing || m_interrupted)
        return;
    m_interrupted = true;
    m_signal = g_stop;
    m_interruptPoll.stop();
    // Watching ends with Ctrl-C by design; anything else was cut short.
    if (m_options.command == CliOptions::Command::Watch) {
        // m_exit is left as it is, so a watch that had no trouble ends with 0.
        Finish();
        return;
    }
    // Assigned, not raised with max, so the interruption replaces whatever code earlier reports
    // left behind.
    m_exit = m_signal == SIGTERM ? kExitTerminated : kExitInterrupted;
    if (m_options.command == CliOptions::Command::Call || m_options.command == CliOptions::Command::Answer) {
        // A call that stands is hung up first; each says when it is over.
        for (auto& job : m_jobs)
            if (!job->done && job->call)
                job->call->Stop();
        // The loop keeps running, because hanging up takes further exchanges with the module.
        return;
    }
    // Each port's exchange is given up before its port closes: a module
    // left at a prompt would take the next program's commands as text.
    std::vector<Job*> running;
    for (auto& job : m_jobs)
        if (!job->done)
            running.push_back(job.get());
    // Set before the first Interrupt, since a session may answer at once and OnInterruptAnswered
    // ignores an answer that comes while the count is 0.
    m_unanswered = running.size();
    // With nobody to ask, no answer would ever come to end the run.
    if (running.empty()) {
        Finish();
        return;
    }
    for (Job* job : running)
        job->session->Interrupt([this] { OnInterruptAnswered(); }, PromptMs(*job));
}

// Called once for each interrupted session, and only the last answer goes on: with three ports the
// first two just lower the count. Jobs that finished by themselves meanwhile keep their normal
// report, as only those not yet done are marked as interrupted.
void CliRunner::OnInterruptAnswered() {
    if (m_finishing || m_unanswered == 0 || --m_unanswered > 0)
        return;
    for (auto& job : m_jobs) {
        if (!job->done) {
            job->done = true;
            job->interrupted = true;
        }
    }
    // The reports have to come before Finish, which closes the sessions they still read from.
    PrintReady();
    Finish();
}

// Ends the run and can be reached from several places, so only the first call has an effect. The
// flag is set before the sessions are closed, because a signal raised by closing one must not
// start another round of reports.
void CliRunner::Finish() {
    if (m_finishing)
        return;
    m_finishing = true;
    m_interruptPoll.stop();
    for (auto& job : m_jobs)
        job->session->Close();
    // There is no loop when the jobs end while Exec is still starting them; Exec then returns
    // m_exit itself.
    if (m_loop)
        m_loop->exit(m_exit);
}

void CliRunner::Out(const QString& text) {
    if (m_options.quiet)
        return; // the exit code says it; errors still go to stderr
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    // Written out after every line, since stdout into a pipe is otherwise held back in blocks and
    // a program reading a watch would see its lines late.
    std::fflush(stdout);
}

// Does not look at --quiet, so errors and warnings come through in any case.
void CliRunner::Err(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// The compact form contains no line breaks, so each object takes exactly one line and a reader can
// split the output at line ends.
void CliRunner::OutJson(const QJsonObject& object) {
    Out(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

// Descriptor 2 is stderr, so progress is shown only when that is a terminal and does not end up in
// a log file.
bool CliRunner::Progressing() const { return !m_options.quiet && QUILLET_ISATTY(2) != 0; }
