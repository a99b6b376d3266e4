#include "cli/CliCall.h"

#include "cli/AtSequence.h"
#include "cli/CliJob.h"
#include "cli/PortSession.h"
#include "cli/QuilletCli.h"
#include "serial/LineFramer.h"

#include <functional>
#include <utility>

namespace {

// Moments the module's reports may need, not limits on the call.
constexpr int kNumberWaitMs = 1000; // +CLIP comes right after RING
constexpr int kReasonWaitMs = 1500; // BUSY / NO ANSWER right after +CLCC's "disconnected"

// One command of the call (ATD, ATA, AT+VTS, ATH, a report setting), sent
// and ended as a typed command is; each reply is handed on as it comes, so
// that the dial's OK or the answer is timed when it arrives.
class CallCommand : public AtSequence {
public:
    CallCommand(QByteArray command, std::function<void(const QByteArray&)> onReply)
        : AtSequence(std::move(command)), m_onReply(std::move(onReply)) {}
    QByteArray OnReply(int code, const QByteArray& text) override {
        if (Running())
            m_onReply(text);
        return AtSequence::OnReply(code, text);
    }

private:
    std::function<void(const QByteArray&)> m_onReply;
};

} // namespace

CliCall::CliCall(PortSession& session, Settings settings, QObject* parent)
    : QObject(parent), m_session(session), m_settings(std::move(settings)), m_family(&FallbackProfile()) {
    m_clock.start();
    const std::pair<QTimer*, bool*> timers[] = {{&m_waitTimer, &m_waitOver},
                                                {&m_forTimer, &m_forOver},
                                                {&m_numberTimer, &m_numberWaitOver},
                                                {&m_reasonTimer, &m_reasonWaitOver}};
    for (const auto& [timer, over] : timers) {
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, flag = over] {
            *flag = true;
            Advance();
        });
    }
    m_waitTimer.setInterval(m_settings.waitMs);
    m_forTimer.setInterval(m_settings.forMs);
    m_forTimer.setTimerType(Qt::PreciseTimer);
    m_numberTimer.setInterval(kNumberWaitMs);
    m_reasonTimer.setInterval(kReasonWaitMs);
    connect(&m_session, &PortSession::Finished, this, &CliCall::OnStepFinished);
    connect(&m_session, &PortSession::Unsolicited, this, [this](const QByteArray& line) { OnLine(line); });
    connect(&m_session, &PortSession::Lost, this, [this] {
        m_lost = true;
        Advance(); // with a sequence running, its end comes as Finished
    });
}

CliCall::~CliCall() = default;

void CliCall::Start() { Advance(); }

void CliCall::Stop() {
    m_stopping = true;
    Advance();
}

void CliCall::Advance() {
    if (m_stepRunning || m_ended)
        return; // the step under way comes back through OnStepFinished
    if (m_lost) {
        m_failure = Failure::Lost;
        return Finish();
    }
    if (!m_probed) {
        m_probed = true;
        auto probe = std::make_unique<FamilyProbeSequence>();
        m_probe = probe.get();
        m_stepKind = Step::Probe;
        m_stepRunning = true;
        m_seq = std::move(probe);
        m_session.Run(m_seq.get());
        return;
    }
    if (m_failure == Failure::Module) {
        // A dial or an answer without its result: the module may be in a
        // call all the same, so it is hung up once.
        if (m_progress.Active() && m_dialled && !m_hangUpSent)
            return HangUp();
        return Finish();
    }
    if (!m_setUpDone) {
        if (m_stopping) {
            m_failure = Failure::Interrupted;
            return Finish();
        }
        if (!m_setUp.empty()) {
            QByteArray next = m_setUp.front();
            m_setUp.erase(m_setUp.begin());
            return RunStep(next.trimmed(), Step::SetUp);
        }
        m_setUpDone = true;
        m_session.SetCallOwnsEnds(true);
    }
    const CallState state = m_progress.State();
    if (state == CallState::Ended) {
        if (m_settings.mode == Mode::Answer && !m_dialled && !m_sawIncoming) {
            m_progress.Reset(); // a stray end code, no call of ours
        } else {
            if (m_progress.ReasonMayFollow() && !m_reasonWaitOver) {
                if (!m_reasonTimer.isActive())
                    m_reasonTimer.start();
                return;
            }
            return Finish();
        }
    }
    if (m_hangUpSent)
        return Finish(); // acknowledged or not, nothing more to do here
    if (!m_dialled) {
        if (m_stopping) {
            m_failure = Failure::Interrupted;
            return Finish();
        }
        if (m_settings.mode == Mode::Dial) {
            m_dialled = true;
            m_progress.SetFamily(*m_family);
            m_progress.Dialled(m_settings.number, Now());
            // Checked by the options: digits and a leading "+" only.
            return RunStep("ATD" + m_settings.number.toLatin1() + ';', Step::Dial);
        }
        if (m_progress.State() == CallState::Incoming) {
            if (m_progress.Number().isEmpty() && !m_numberWaitOver) {
                if (!m_numberTimer.isActive())
                    m_numberTimer.start();
                return;
            }
            m_dialled = true;
            m_waitTimer.stop();
            m_numberTimer.stop();
            m_progress.Answering(Now());
            return RunStep(QByteArrayLiteral("ATA"), Step::Answer);
        }
        if (m_waitOver) {
            m_failure = Failure::NoCall;
            return Finish();
        }
        if (!m_waitTimer.isActive())
            m_waitTimer.start();
        return;
    }
    const bool answered = m_progress.Answered();
    // The keys go before the hang-up, however long they take: a menu at
    // the far end waits for them.
    const qsizetype nextTone = m_tonesSent.size();
    if (state == CallState::InCall && !m_stopping && !m_tonesStopped && nextTone < m_settings.tones.size())
        return RunStep("AT+VTS=" + m_settings.tones.mid(nextTone, 1), Step::Tone);
    if (m_stopping || m_forOver || (m_waitOver && !answered)) {
        if (m_waitOver && !answered)
            m_failure = Failure::NotInTime;
        else if (m_stopping && !answered)
            m_failure = Failure::Interrupted;
        return HangUp();
    }
    if (state == CallState::InCall)
        return; // until --for runs out or the far end hangs up
    // Dialled, not answered yet.
    if (m_settings.mode == Mode::Dial && !m_waitTimer.isActive() && !answered)
        m_waitTimer.start();
}

void CliCall::RunStep(QByteArray command, Step kind) {
    auto step = std::make_unique<CallCommand>(std::move(command), [this](const QByteArray& text) { OnStepReply(text); });
    m_step = step.get();
    m_stepKind = kind;
    m_stepRunning = true;
    m_seq = std::move(step);
    m_session.Run(m_seq.get(), m_step);
}

void CliCall::OnStepReply(const QByteArray& text) {
    if (m_stepKind == Step::Probe || m_stepKind == Step::SetUp)
        return;
    for (const QByteArray& line : LineFramer::LinesOf(text)) {
        if (line == "OK") {
            if (m_stepKind == Step::Dial)
                m_progress.DialAcknowledged(Now());
            else if (m_stepKind == Step::Answer)
                m_progress.AnswerAcknowledged(Now());
            else if (m_stepKind == Step::HangUp)
                m_progress.HangUpAcknowledged(Now());
            continue;
        }
        m_progress.Feed(line, Now());
    }
    Followed();
}

void CliCall::OnLine(const QByteArray& line) {
    // Before the dial nothing is ours; waiting for a call, what rings is.
    if (m_ended || (!m_dialled && m_settings.mode == Mode::Dial))
        return;
    if (m_progress.Feed(line, Now()))
        Followed();
}

void CliCall::Followed() {
    if (m_progress.State() == CallState::Incoming)
        m_sawIncoming = true;
    if (m_progress.Answered() && !m_answeredAt.isValid()) {
        m_answeredAt = QDateTime::currentDateTime();
        m_waitTimer.stop();
        m_forTimer.start();
    }
    if (m_progress.State() == CallState::Ended) {
        m_forTimer.stop();
        m_waitTimer.stop();
        m_numberTimer.stop();
    }
    if (m_reasonTimer.isActive() && !m_progress.ReasonMayFollow())
        m_reasonTimer.stop();
    Advance();
}

void CliCall::OnStepFinished() {
    if (!m_stepRunning)
        return;
    m_stepRunning = false;
    // The step that ended; the next one (from Advance, last) replaces it.
    const ModuleSequence* done = m_seq.get();
    const Step kind = std::exchange(m_stepKind, Step::None);
    const FamilyProbeSequence* probe = std::exchange(m_probe, nullptr);
    const AtSequence* step = std::exchange(m_step, nullptr);
    const bool ok = done->state() == ModuleSequence::State::Done;
    switch (kind) {
    case Step::Probe:
        if (!ok) {
            m_failure = Failure::Module;
            m_error = WithEndedCommand(done->Error(), m_session);
            break;
        }
        m_family = &ProfileOf(probe->Family().family);
        m_progress.SetFamily(*m_family);
        // The family's own settings (AT+CVHU=0: ATH hangs up a voice call
        // on the LTE families), then its call reports; the caller's number
        // when a call is awaited.
        m_setUp = m_family->afterIdentify;
        for (const QByteArray& c : m_family->callReports)
            m_setUp.push_back(c);
        if (m_settings.mode == Mode::Answer)
            m_setUp.push_back(QByteArrayLiteral("AT+CLIP=1"));
        break;
    case Step::SetUp:
        if (!ok && step->ErrorResult())
            m_refused << QString::fromLatin1(step->Command());
        else if (!ok)
            FailModule(*step);
        break;
    case Step::Dial:
    case Step::Answer:
        if (!ok) {
            FailModule(*step);
            if (step->ErrorResult() && kind == Step::Dial)
                m_progress.Reset(); // refused: no call was made
        }
        break;
    case Step::Tone:
        if (ok) {
            m_tonesSent += step->Command().right(1);
        } else if (m_progress.State() == CallState::InCall) {
            // The call goes on; the keys left are not sent.
            m_tonesStopped = true;
            m_toneError = step->ErrorResult() ? QString::fromLatin1(step->Result()) : done->Error();
            m_toneExplanation = ExplainErrors(step->Result());
        } else {
            m_tonesStopped = true; // the far end hung up meanwhile
        }
        break;
    case Step::HangUp:
        if (!ok) {
            m_hangUpFailed = true;
            m_hangUpError = step->ErrorResult() ? QString::fromLatin1(step->Result()) : done->Error();
            m_hangUpExplanation = ExplainErrors(step->Result());
        }
        break;
    case Step::None:
        break;
    }
    Advance();
}

void CliCall::FailModule(const AtSequence& step) {
    m_failure = Failure::Module;
    if (step.ErrorResult()) {
        m_error = QuilletCli::tr("模块拒绝了 %1").arg(QString::fromLatin1(step.Command()));
        m_explanation = ExplainErrors(step.Result());
        return;
    }
    m_error = WithEndedCommand(step.Error(), m_session);
}

void CliCall::HangUp() {
    m_hangUpSent = true;
    m_forTimer.stop();
    m_waitTimer.stop();
    m_progress.HangingUp();
    RunStep(QByteArrayLiteral("ATH"), Step::HangUp);
}

void CliCall::Finish() {
    if (m_ended)
        return;
    m_ended = true;
    for (QTimer* t : {&m_waitTimer, &m_forTimer, &m_numberTimer, &m_reasonTimer})
        t->stop();
    m_session.SetCallOwnsEnds(false);
    // After the handler of the line that ended it has returned: the runner
    // closes the port.
    QMetaObject::invokeMethod(this, &CliCall::Ended, Qt::QueuedConnection);
}
