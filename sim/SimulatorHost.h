#pragma once

#include "Sim900Engine.h"
#include "SimVoice.h"
#include "SimMms.h"
#include "SmsPdu.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// A SIM900 on a pseudo-terminal, served by a thread of its own, for tests and
// for the quillet-sim program. Every public call is thread-safe.
//
//   sim::SimOptions o;
//   o.replyDelayMs = 5;            // keep tests fast
//   sim::SimulatorHost sim(o);
//   sim.Start();
//   port.setPortName(sim.DevicePath());
//   ... sim.WaitForReceived("AT+CGMI\r", 5000) ...
namespace sim {

struct SimOptions : EngineOptions {
    // Line rate in baud for pacing both directions; 0 follows the rate the
    // host set on its side of the port (115200 until it sets one).
    int baud = 0;
    // Starts with the line garbled (SetGarbled).
    bool garbled = false;
    // Bearer and MMS: delays and the folder sent messages are written to.
    MmsOptions mms;
};

class SimulatorHost {
public:
    explicit SimulatorHost(SimOptions options = {});
    ~SimulatorHost();
    SimulatorHost(const SimulatorHost&) = delete;
    SimulatorHost& operator=(const SimulatorHost&) = delete;

    // Creates the pseudo-terminal and starts serving it.
    bool Start(QString* error = nullptr);
    // "/dev/pts/N"; empty before Start().
    QString DevicePath() const;

    // Every byte the host wrote (as taken off the line), in order.
    QByteArray Received() const;
    void ClearReceived();
    // True once Received() contains needle; false after timeoutMs.
    bool WaitForReceived(const QByteArray& needle, int timeoutMs);
    // True once the simulator has put every reply byte on the line.
    bool WaitForIdle(int timeoutMs);

    // Faults. A command matches the whole line ("AT+CMGS=16") or the
    // command's name ("AT+CGMR"), case ignored; `times` < 0: until cleared.
    void SetSilent(const QByteArray& command, int times = -1);
    void SetError(const QByteArray& command, int times = -1);
    void SetSplit(const QByteArray& command, int splitAt, int gapMs, int times = -1);
    void ClearFaults();
    void SendNoise(const QByteArray& bytes);
    void SendUnsolicited(const QByteArray& bytes);
    // "\r\n<text>\r\n", and the power-on greeting (echo on again).
    void SendUrc(const QByteArray& text);
    void PowerOn();
    // Another model on the same port, as if the module were changed: it
    // restarts and greets as that model does.
    void SetModel(ModelId id);
    // The device goes away: the pseudo-terminal is closed and its path
    // disappears. Returns once done. Final: the host cannot be restarted.
    void Vanish();
    bool Vanished() const;
    // Fixed line rate in baud; 0 follows the port again.
    void SetLineRate(int baud);
    // The line as at a wrong baud rate: every byte either way arrives as
    // junk (high bit set, never a line a host can read). Off again with false.
    void SetGarbled(bool garbled);

    // SMS: store an incoming message and announce it with +CMTI. Returns
    // its storage index, or -1 when it cannot be stored.
    int DeliverSms(const QString& from, const QString& text);
    // The same into a named store ("SM", "ME"), whatever AT+CPMS chose.
    int DeliverSms(const QString& from, const QString& text, const QByteArray& store);
    QList<SubmittedSms> Submitted() const;
    // Called on the simulator's thread for each accepted SMS-SUBMIT; it must
    // not call back into this host.
    void SetSubmittedObserver(std::function<void(const SubmittedSms&)> observer);
    // Messages as the recipient's phone joins them (see Sim900Engine), and
    // an observer for each, with the same rules as the one above.
    QList<JoinedSms> Joined() const;
    void SetJoinedObserver(std::function<void(const JoinedSms&)> observer);
    // The network refuses the next `times` submissions of part `sequence`
    // with "+CMS ERROR: <cmsCode>".
    void RefusePart(int sequence, int cmsCode = 500, int times = 1);

    // Voice calls. What the far end does with the calls dialled from now on,
    // afterMs after the OK to ATD; an answered call is ended by the far end
    // after hangUpAfterMs (< 0: never).
    void SetFarEnd(FarEnd outcome, int afterMs, int hangUpAfterMs = -1);
    // The far end answers the call being dialled, now.
    bool FarEndAnswers();
    // The far end ends the call now ("NO CARRIER"); a caller whose call
    // rings gives up. False when there is no call.
    bool FarEndHangUp();
    // An incoming call from number: RING every intervalMs, count times
    // (0: until answered or ended). False unless the line is idle.
    bool Ring(const QByteArray& number, int intervalMs = 3000, int count = 6);
    CallState VoiceState() const;
    // The DTMF keys the module was told to send (AT+VTS), in order.
    QByteArray Tones() const;
    // MMS: the messages sent with AT+CMMSSEND so far, and an observer called
    // on the simulator's thread for each one (it must not call back into
    // this host).
    QList<SentMms> MmsSent() const;
    void SetMmsObserver(std::function<void(const SentMms&)> observer);
    // Payload bytes taken by AT+CMMSDOWN so far.
    std::int64_t MmsDownloadedBytes() const;

    // Runs f on the engine under the host's lock (adding commands, reading
    // the message store). f must not call back into this host.
    void WithEngine(const std::function<void(Sim900Engine&)>& f);

private:
    struct State;
    std::unique_ptr<State> d;
    void Loop();
};

} // namespace sim
