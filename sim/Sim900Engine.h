#pragma once

#include "SimInfo.h"
#include "SimModel.h"
#include "SimRadio.h"
#include "SmsPdu.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

// A SIM900 as seen from its serial line, with no transport: bytes go in with
// the time they arrived, bytes come out once the caller advances the clock.
// Nothing in here sleeps or starts a timer, so tests drive it step by step.
namespace sim {

class SimVoice;

struct EngineOptions {
    bool simPresent = true;
    QByteArray imei = QByteArrayLiteral("865067021234567");
    QByteArray imsi = QByteArrayLiteral("460001234567890");
    QString smsc = QStringLiteral("+8613800100500"); // the centre stored on the SIM
    int replyDelayMs = 30;      // from a command's CR to its result code
    int smsSendDelayMs = 1500;  // from Ctrl-Z to "+CMGS:"; the network round trip
    bool escAnswersOk = true;   // ESC in the SMS prompt: "OK" or no reply at all
    std::function<QDateTime()> clock; // time stamps of received messages; empty: now at UTC+8
    RadioOptions radio;               // SIM, signal and network (SimRadio.h)
    InfoOptions info;                 // error reports, clock, supply, USSD (SimInfo.h)
    ModelId model = ModelId::Sim900;  // the module played (SimModel.h)
    // Messages already in the SIM's store at power-up (no +CMTI for them).
    struct SeedSms {
        QString from;
        QString text;
        bool read = false;
    };
    std::vector<SeedSms> inbox;
};

// A store worth reading: a GSM 7-bit message with characters of the
// extension table, a Chinese one in UCS-2, one from an alphanumeric sender
// and a message in two parts.
std::vector<EngineOptions::SeedSms> DemoInbox();

// One command line as the handlers see it: "AT+CMGS=16" gives the name
// "AT+CMGS" and the arguments "=16"; "ATE0" gives "ATE" and "0".
struct AtCommand {
    QByteArray line; // without CR/LF, as received
    QByteArray name; // upper case
    QByteArray args; // as received
};

struct StoredSms {
    int stat = 0; // 0 REC UNREAD, 1 REC READ, 2 STO UNSENT, 3 STO SENT
    QString from;
    QString text;
    QByteArray pduHex;
    int tpduLength = 0;
    QString timestamp; // "yy/MM/dd,hh:mm:ss+zz" for text mode
};

// A message as the recipient's phone shows it: a single SMS-SUBMIT, or the
// parts of a concatenated one joined in order once every part has come
// (same destination, reference and count).
struct JoinedSms {
    QString smsc;
    QString destination;
    QString text;
    int parts = 1;
    int reference = -1;   // the concatenation reference; -1 for a single message
    QList<int> mrs;       // the module's "+CMGS" reference of each part, in part order
};

class Sim900Engine {
public:
    static constexpr int kSmsSlots = 30; // the SIM's store, "SM"
    static constexpr int kMeSlots = 50;  // the module's own, "ME"
    static constexpr int kMaxLine = 556;    // the module's command-line limit
    static constexpr int kMaxPduDigits = 2 * 176;

    using Handler = std::function<void(Sim900Engine&, const AtCommand&)>;
    // Receives the bytes that follow a prompt (SMS body, later TCP or MMS
    // payloads) until it returns false, which hands the line back to the
    // command interpreter.
    using DataSink = std::function<bool(Sim900Engine&, char byte)>;

    explicit Sim900Engine(EngineOptions options = {});

    // Bytes from the host, arrived at nowMs. Echo goes out at once; replies
    // are scheduled and come out through Advance().
    void Input(const QByteArray& bytes, std::int64_t nowMs);
    // Moves the clock to nowMs and releases every event due by then.
    void Advance(std::int64_t nowMs);
    std::optional<std::int64_t> NextDeadline() const;
    QByteArray TakeOutput();
    bool HasOutput() const { return !m_output.isEmpty(); }
    std::int64_t Now() const { return m_now; }

    // Every byte the host sent, in order.
    const QByteArray& Received() const { return m_received; }
    void ClearReceived() { m_received.clear(); }

    // Faults. A command matches when it equals the whole line or the
    // command's name ("AT+CGMR" matches "AT+CGMR" and "AT+CGMR=?"), case
    // ignored. `times` < 0 keeps the fault until ClearFaults().
    void SetSilent(const QByteArray& command, int times = -1);
    void SetError(const QByteArray& command, int times = -1);
    void SetSplit(const QByteArray& command, int splitAt, int gapMs, int times = -1);
    void ClearFaults();
    // Bytes sent at once, outside any reply.
    void SendRaw(const QByteArray& bytes);
    // An unsolicited result code, framed as the module frames it.
    void SendUrc(const QByteArray& text);
    // The module restarts: echo is on again, and it greets with its
    // power-on codes.
    void PowerOn();
    // The module played from now on; the next PowerOn greets as it does.
    void SetModel(ModelId id) { m_options.model = id; }
    const SimModel& Model() const { return sim::Model(m_options.model); }
    // The network's time as the module hears it: the test's clock, else now
    // in China time (UTC+8).
    QDateTime NetworkNow() const;
    // "yy/MM/dd,hh:mm:ss±zz", the zone in quarters of an hour, as +CCLK and
    // the message store's times write it.
    static QByteArray ClockText(const QDateTime& t);

    // Stores an incoming message and announces it with +CMTI. Returns its
    // index, or -1 when the storage is full or the message cannot be built.
    // A text too long for one message arrives as the parts of a concatenated
    // one, each stored and announced on its own; the first part's index is
    // returned.
    int DeliverSms(const QString& from, const QString& text);
    // The same into a given store ("SM" the SIM, "ME" the module's own),
    // announced as +CMTI: "<store>",<index>; -1 also for an unknown store.
    int DeliverSms(const QString& from, const QString& text, const QByteArray& store);
    // The same without the announcement, read or unread: what was already
    // in the store. The first part's index, or -1.
    int StoreSms(const QString& from, const QString& text, bool read);
    int StoreSms(const QString& from, const QString& text, bool read, const QByteArray& store);
    const std::map<int, StoredSms>& Stored() const { return m_stored; }
    // The messages of a store by name; an unknown store holds none.
    const std::map<int, StoredSms>& Stored(const QByteArray& store) const;
    // The store AT+CPMS chose for reading and deleting.
    QByteArray ReadStore() const { return m_mem[0]; }
    // The store received messages go to.
    QByteArray ReceiveStore() const { return m_mem[2]; }
    // The reference the next concatenated message received carries. Senders
    // count them in 8 bits, so two long messages can share one.
    void SetConcatReference(int reference) { m_nextConcatRef = reference % 256; }
    QList<SubmittedSms> Submitted() const { return m_submitted; }
    void SetSubmittedObserver(std::function<void(const SubmittedSms&)> observer) { m_onSubmitted = std::move(observer); }
    // The messages whose every part has been submitted, joined, in the
    // order they were completed; an observer for each one.
    QList<JoinedSms> Joined() const { return m_joined; }
    void SetJoinedObserver(std::function<void(const JoinedSms&)> observer) { m_onJoined = std::move(observer); }
    // The network refuses the next `times` submissions of part `sequence`
    // (1-based; a message in one part counts as part 1) with
    // "+CMS ERROR: <cmsCode>", after the module took the PDU.
    void RefusePart(int sequence, int cmsCode = 500, int times = 1);

    // Voice calls: dialling, the far end, incoming calls (SimVoice.h).
    SimVoice& Voice() { return *m_voice; }
    const SimVoice& Voice() const { return *m_voice; }

    bool EchoOn() const { return m_echo; }
    const EngineOptions& Options() const { return m_options; }
    EngineOptions& MutableOptions() { return m_options; }

    // --- for command handlers ---
    void RegisterCommand(const QByteArray& name, Handler handler);
    // A command of the LTE models' set that shares its name with one of the
    // SIM900's (AT+CIPSEND=<link>,<len>): taken when the model speaks it.
    void RegisterLteCommand(const QByteArray& name, Handler handler);
    // Appends to the reply of the command being handled; it leaves after the
    // reply delay (or split, when a fault asks for it).
    void Reply(const QByteArray& bytes) { m_reply.append(bytes); }
    void ReplyLine(const QByteArray& text) { Reply(Frame(text)); }
    void ReplyOk() { ReplyLine(QByteArrayLiteral("OK")); }
    void ReplyError() { ReplyLine(QByteArrayLiteral("ERROR")); }
    void ReplyCmsError(int code) { ReplyLine("+CMS ERROR: " + QByteArray::number(code)); }
    // Output at now + delayMs, independent of the current command.
    void Schedule(int delayMs, const QByteArray& bytes);
    void Schedule(int delayMs, std::function<void(Sim900Engine&)> action);
    void EnterDataMode(DataSink sink) { m_sink = std::move(sink); }
    static QByteArray Frame(const QByteArray& text) { return "\r\n" + text + "\r\n"; }

private:
    struct Event {
        QByteArray bytes;
        std::function<void(Sim900Engine&)> action;
    };
    struct Fault {
        enum Kind { Silent, Error, Split } kind = Silent;
        int times = -1;
        int splitAt = 0;
        int gapMs = 0;
    };

    void InputByte(char c);
    void RunLine();
    static AtCommand ParseLine(const QByteArray& line);
    std::optional<Fault> TakeFault(const AtCommand& cmd);
    void RegisterBasics();
    void RegisterSms();
    bool SmsPduByte(char c);
    bool SmsTextByte(char c);
    void FinishPdu();
    // Files a submitted part under its message; reports the message when whole.
    void JoinPart(const SubmittedSms& sms);
    void FinishText();
    QByteArray ListEntry(int index, StoredSms& sms, bool textMode, bool list, bool markRead);
    // Stores the message's PDUs in free slots; their indexes, or none.
    std::vector<int> PutInStore(const QString& from, const QString& text, int stat,
                                const QByteArray& store = QByteArrayLiteral("SM"));
    // A store by name ("SM", "ME", any case); null when there is none such.
    std::map<int, StoredSms>* StoreNamed(const QByteArray& name);
    static int SlotsOf(const QByteArray& name);

    EngineOptions m_options;
    std::int64_t m_now = 0;
    std::uint64_t m_seq = 0;
    std::multimap<std::pair<std::int64_t, std::uint64_t>, Event> m_events;
    QByteArray m_output;
    QByteArray m_received;
    QByteArray m_line;
    bool m_lineOverflow = false;
    bool m_echo = true;
    bool m_afterCr = false;    // the previous command-mode byte was the CR ending a line
    bool m_lineEchoed = false; // echo state while that line came in
    QByteArray m_reply; // collects the current command's reply
    DataSink m_sink;
    QHash<QByteArray, Handler> m_handlers;
    QHash<QByteArray, Handler> m_lteHandlers;
    QHash<QByteArray, Fault> m_faults; // key: upper-case command

    // SMS state
    bool m_textMode = false;
    QString m_smsc;
    int m_pendingLength = 0;    // <n> of AT+CMGS
    QString m_pendingAddress;   // text-mode destination
    QByteArray m_body;
    bool m_bodyOverflow = false;
    int m_nextMr = 1;
    int m_nextConcatRef = 0x5A; // reference of the next concatenated message received
    std::map<int, StoredSms> m_stored;   // "SM"
    std::map<int, StoredSms> m_storedMe; // "ME"
    QByteArray m_mem[3] = {"SM", "SM", "SM"}; // AT+CPMS: read/delete, write, receive
    QList<SubmittedSms> m_submitted;
    std::function<void(const SubmittedSms&)> m_onSubmitted;
    struct Refusal {
        int cmsCode = 500;
        int times = 1;
    };
    std::map<int, Refusal> m_refusals; // by part number
    struct PartialKey {
        QString destination;
        int reference = 0;
        int total = 0;
        bool operator<(const PartialKey& o) const
        {
            return std::tie(destination, reference, total) < std::tie(o.destination, o.reference, o.total);
        }
    };
    std::map<PartialKey, std::map<int, SubmittedSms>> m_partial; // parts so far, by sequence
    QList<JoinedSms> m_joined;
    std::function<void(const JoinedSms&)> m_onJoined;

    std::shared_ptr<SimVoice> m_voice;
};

} // namespace sim
