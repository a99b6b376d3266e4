#include "Sim900Engine.h"

#include "SimRadio.h"
#include "SimVoice.h"

#include <QTimeZone>

namespace sim {
namespace {

bool ParseInt(const QByteArray& text, int& out)
{
    if (text.isEmpty() || text.size() > 6) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    out = text.toInt();
    return true;
}

// "=<int>" with nothing else.
bool ParseSetInt(const QByteArray& args, int& out)
{
    return args.startsWith('=') && ParseInt(args.mid(1).trimmed(), out);
}

// AT+CMGL and AT+CMGR take a last ",<mode>": 0 (normal, the default) marks
// a received message read, 1 leaves its status. Takes it off args.
bool TakeReadMode(QByteArray& args, bool& keep)
{
    keep = false;
    const qsizetype comma = args.lastIndexOf(',');
    if (comma < 0 || args.indexOf('"', comma) >= 0) return true;
    int mode = 0;
    if (!ParseInt(args.mid(comma + 1).trimmed(), mode) || mode < 0 || mode > 1) return false;
    keep = mode == 1;
    args.truncate(comma);
    return true;
}

// "=\"<text>\"[,<rest>]": the quoted text, and what follows the comma.
bool ParseSetQuoted(const QByteArray& args, QByteArray& text, QByteArray& rest)
{
    if (!args.startsWith("=\"")) return false;
    const int close = static_cast<int>(args.indexOf('"', 2));
    if (close < 0) return false;
    text = args.mid(2, close - 2);
    rest = args.mid(close + 1);
    if (!rest.isEmpty() && !rest.startsWith(',')) return false;
    if (!rest.isEmpty()) rest.remove(0, 1);
    return true;
}

bool IsDialString(const QByteArray& number)
{
    const QByteArray digits = number.startsWith('+') ? number.mid(1) : number;
    if (digits.isEmpty() || digits.size() > 20) return false;
    for (const char c : digits)
        if (!((c >= '0' && c <= '9') || c == '*' || c == '#')) return false;
    return true;
}

const char* StatName(int stat)
{
    static const char* const kNames[] = {"REC UNREAD", "REC READ", "STO UNSENT", "STO SENT", "ALL"};
    return (stat >= 0 && stat <= 4) ? kNames[stat] : "ALL";
}

int StatFromName(const QByteArray& name)
{
    for (int i = 0; i <= 4; ++i)
        if (name.compare(StatName(i), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// What a text-mode listing shows: plain text when it is ASCII, else UCS-2
// hex as a module in that mode would give it.
QByteArray TextModeBody(const QString& text)
{
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) return text.toLatin1();
    QByteArray hex;
    for (const QChar c : text)
        hex.append(QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper());
    return hex;
}

// Where a submitted part belongs: its concatenation element (8-bit or 16-bit
// reference) in the user-data header, which starts with its own length.
struct Concat {
    int reference = 0;
    int total = 1;
    int sequence = 1;
};

std::optional<Concat> ConcatOf(const QByteArray& udh)
{
    const auto octet = [&](qsizetype i) { return static_cast<unsigned char>(udh.at(i)); };
    for (qsizetype i = 1; i + 1 < udh.size();) {
        const int iei = octet(i);
        const int len = octet(i + 1);
        if (i + 2 + len > udh.size()) break;
        if (iei == 0x00 && len == 3) return Concat{octet(i + 2), octet(i + 3), octet(i + 4)};
        if (iei == 0x08 && len == 4) return Concat{octet(i + 2) << 8 | octet(i + 3), octet(i + 4), octet(i + 5)};
        i += 2 + len;
    }
    return std::nullopt;
}

} // namespace

Sim900Engine::Sim900Engine(EngineOptions options) : m_options(std::move(options)), m_smsc(m_options.smsc)
{
    RegisterBasics();
    RegisterSms();
    m_voice = SimVoice::Install(*this);
    InstallRadio(*this);
    InstallInfo(*this);
}

void Sim900Engine::RegisterCommand(const QByteArray& name, Handler handler)
{
    m_handlers.insert(name.toUpper(), std::move(handler));
}

void Sim900Engine::RegisterLteCommand(const QByteArray& name, Handler handler)
{
    m_lteHandlers.insert(name.toUpper(), std::move(handler));
}

void Sim900Engine::Input(const QByteArray& bytes, std::int64_t nowMs)
{
    // Events due strictly before these bytes arrived go out first, so that a
    // late caller does not reorder replies; events due at the same instant
    // wait for Advance, which keeps bulk and byte-by-byte input identical.
    if (nowMs > m_now) Advance(nowMs - 1);
    if (nowMs > m_now) m_now = nowMs;
    for (const char c : bytes) {
        m_received.append(c);
        InputByte(c);
    }
}

void Sim900Engine::Advance(std::int64_t nowMs)
{
    const std::int64_t target = nowMs > m_now ? nowMs : m_now;
    while (!m_events.empty() && m_events.begin()->first.first <= target) {
        auto node = m_events.extract(m_events.begin());
        if (node.key().first > m_now) m_now = node.key().first;
        Event& ev = node.mapped();
        if (ev.action)
            ev.action(*this);
        else
            m_output.append(ev.bytes);
    }
    m_now = target;
}

std::optional<std::int64_t> Sim900Engine::NextDeadline() const
{
    if (m_events.empty()) return std::nullopt;
    return m_events.begin()->first.first;
}

QByteArray Sim900Engine::TakeOutput()
{
    QByteArray out;
    out.swap(m_output);
    return out;
}

void Sim900Engine::Schedule(int delayMs, const QByteArray& bytes)
{
    if (bytes.isEmpty()) return;
    m_events.emplace(std::make_pair(m_now + (delayMs > 0 ? delayMs : 0), m_seq++), Event{bytes, {}});
}

void Sim900Engine::Schedule(int delayMs, std::function<void(Sim900Engine&)> action)
{
    m_events.emplace(std::make_pair(m_now + (delayMs > 0 ? delayMs : 0), m_seq++), Event{{}, std::move(action)});
}

void Sim900Engine::SendRaw(const QByteArray& bytes)
{
    // A copy, not a shared reference: the caller's buffer may belong to
    // another thread.
    m_output.append(bytes.constData(), bytes.size());
}

void Sim900Engine::SendUrc(const QByteArray& text)
{
    SendRaw("\r\n" + text + "\r\n");
}

void Sim900Engine::PowerOn()
{
    m_echo = true;
    for (const QByteArray& code : Model().greeting)
        SendUrc(code);
}

void Sim900Engine::SetSilent(const QByteArray& command, int times)
{
    m_faults.insert(command.trimmed().toUpper(), Fault{Fault::Silent, times, 0, 0});
}

void Sim900Engine::SetError(const QByteArray& command, int times)
{
    m_faults.insert(command.trimmed().toUpper(), Fault{Fault::Error, times, 0, 0});
}

void Sim900Engine::SetSplit(const QByteArray& command, int splitAt, int gapMs, int times)
{
    m_faults.insert(command.trimmed().toUpper(), Fault{Fault::Split, times, splitAt, gapMs});
}

void Sim900Engine::ClearFaults()
{
    m_faults.clear();
}

std::optional<Sim900Engine::Fault> Sim900Engine::TakeFault(const AtCommand& cmd)
{
    for (const QByteArray& key : {cmd.line.toUpper(), cmd.name}) {
        auto it = m_faults.find(key);
        if (it == m_faults.end()) continue;
        Fault f = it.value();
        if (it->times > 0 && --it->times == 0) m_faults.erase(it);
        return f;
    }
    return std::nullopt;
}

void Sim900Engine::InputByte(char c)
{
    if (m_sink) {
        m_afterCr = false;
        if (!m_sink(*this, c)) m_sink = nullptr;
        return;
    }
    // The LF of a CR LF ending belongs to the line just run: it is echoed
    // when that line was, even if the line was ATE0.
    const bool lfOfLine = c == '\n' && m_afterCr;
    m_afterCr = c == '\r';
    if (lfOfLine ? m_lineEchoed : m_echo) m_output.append(c);
    if (c == '\r') {
        m_lineEchoed = m_echo;
        RunLine();
        return;
    }
    if (m_line.isEmpty() && (c == '\n' || c == ' ')) return; // line-ending leftovers, padding
    if (c == '\b') {
        if (!m_line.isEmpty()) m_line.chop(1);
        return;
    }
    if (m_line.size() < kMaxLine)
        m_line.append(c);
    else
        m_lineOverflow = true;
}

AtCommand Sim900Engine::ParseLine(const QByteArray& raw)
{
    AtCommand cmd;
    cmd.line = raw.trimmed();
    const QByteArray upper = cmd.line.toUpper();
    if (!upper.startsWith("AT")) return cmd; // no name: refused
    const QByteArray rest = upper.mid(2);
    if (rest.isEmpty()) {
        cmd.name = "AT";
        return cmd;
    }
    const char first = rest[0];
    qsizetype len = 1;
    if (QByteArrayView("+&#$%^*").contains(first)) {
        while (len < rest.size() && ((rest[len] >= 'A' && rest[len] <= 'Z') || (rest[len] >= '0' && rest[len] <= '9')))
            ++len;
    } else if (!(first >= 'A' && first <= 'Z')) {
        cmd.name = upper;
        return cmd;
    }
    cmd.name = "AT" + rest.left(len);
    cmd.args = cmd.line.mid(2 + len);
    return cmd;
}

void Sim900Engine::RunLine()
{
    const QByteArray line = m_line;
    const bool overflow = m_lineOverflow;
    m_line.clear();
    m_lineOverflow = false;
    if (line.trimmed().isEmpty() && !overflow) return; // a bare CR is ignored

    const AtCommand cmd = ParseLine(line);
    const std::optional<Fault> fault = TakeFault(cmd);
    if (fault && fault->kind == Fault::Silent) return;

    m_reply.clear();
    const SimModel& model = Model();
    auto handler = m_handlers.constFind(cmd.name);
    if (model.Lte()) {
        const auto own = m_lteHandlers.constFind(cmd.name);
        if (own != m_lteHandlers.constEnd()) handler = own;
    }
    const bool missing = handler == m_handlers.constEnd() || model.Refuses(cmd.name);
    if (overflow || cmd.name.isEmpty() || missing || (fault && fault->kind == Fault::Error))
        ReplyError();
    else
        handler.value()(*this, cmd);

    QByteArray reply;
    reply.swap(m_reply);
    if (fault && fault->kind == Fault::Split && fault->splitAt > 0 && fault->splitAt < reply.size()) {
        Schedule(m_options.replyDelayMs, reply.left(fault->splitAt));
        Schedule(m_options.replyDelayMs + fault->gapMs, reply.mid(fault->splitAt));
    } else {
        Schedule(m_options.replyDelayMs, reply);
    }
}

void Sim900Engine::RegisterBasics()
{
    RegisterCommand("AT", [](Sim900Engine& e, const AtCommand& c) {
        if (c.args.isEmpty())
            e.ReplyOk();
        else
            e.ReplyError();
    });
    RegisterCommand("ATE", [](Sim900Engine& e, const AtCommand& c) {
        if (c.args.isEmpty() || c.args == "0")
            e.m_echo = false;
        else if (c.args == "1")
            e.m_echo = true;
        else
            return e.ReplyError();
        e.ReplyOk();
    });

    // Queries that answer one information line.
    auto info = [this](const QByteArray& name, std::function<std::optional<QByteArray>(Sim900Engine&)> value) {
        RegisterCommand(name, [value](Sim900Engine& e, const AtCommand& c) {
            if (c.args == "=?") return e.ReplyOk();
            const std::optional<QByteArray> v = value(e);
            if (!c.args.isEmpty() || !v) return e.ReplyError();
            e.ReplyLine(*v);
            e.ReplyOk();
        });
    };
    info("AT+CGMI", [](Sim900Engine& e) { return e.Model().cgmi; });
    info("AT+CGMM", [](Sim900Engine& e) { return e.Model().cgmm; });
    info("AT+CGMR", [](Sim900Engine& e) { return e.Model().cgmr; });
    info("AT+CGSN", [](Sim900Engine& e) { return e.m_options.imei; });
    info("AT+CIMI", [](Sim900Engine& e) -> std::optional<QByteArray> {
        if (!e.m_options.simPresent) return std::nullopt;
        return e.m_options.imsi;
    });
}

void Sim900Engine::RegisterSms()
{
    RegisterCommand("AT+CMGF", [](Sim900Engine& e, const AtCommand& c) {
        int mode = 0;
        if (c.args == "?") {
            e.ReplyLine("+CMGF: " + QByteArray::number(e.m_textMode ? 1 : 0));
        } else if (c.args == "=?") {
            e.ReplyLine("+CMGF: (0,1)");
        } else if (ParseSetInt(c.args, mode) && mode <= 1) {
            e.m_textMode = mode == 1;
        } else {
            return e.ReplyError();
        }
        e.ReplyOk();
    });

    RegisterCommand("AT+CSCA", [](Sim900Engine& e, const AtCommand& c) {
        if (c.args == "?") {
            const int type = e.m_smsc.startsWith(QLatin1Char('+')) ? 145 : 129;
            e.ReplyLine("+CSCA: \"" + e.m_smsc.toLatin1() + "\"," + QByteArray::number(type));
            return e.ReplyOk();
        }
        QByteArray number;
        QByteArray rest;
        int type = 0;
        if (!ParseSetQuoted(c.args, number, rest) || !IsDialString(number)
            || (!rest.isEmpty() && !ParseInt(rest.trimmed(), type)))
            return e.ReplyError();
        e.m_smsc = QString::fromLatin1(number);
        e.ReplyOk();
    });

    RegisterCommand("AT+CMGS", [](Sim900Engine& e, const AtCommand& c) {
        if (!e.m_options.simPresent) return e.ReplyCmsError(310);
        // Not registered: a module refuses before the prompt (331 no network
        // service, 332 network time-out while it is searching).
        if (const int reg = RadioRegistration(e); reg != 1 && reg != 5) return e.ReplyCmsError(reg == 2 ? 332 : 331);
        e.m_body.clear();
        e.m_bodyOverflow = false;
        if (e.m_textMode) {
            QByteArray number;
            QByteArray rest;
            if (!ParseSetQuoted(c.args, number, rest) || !IsDialString(number)) return e.ReplyError();
            e.m_pendingAddress = QString::fromLatin1(number);
            e.EnterDataMode([](Sim900Engine& en, char ch) { return en.SmsTextByte(ch); });
        } else {
            int n = 0;
            // The longest SMS-SUBMIT TPDU is 164 octets.
            if (!ParseSetInt(c.args, n) || n < 1 || n > 164) return e.ReplyError();
            e.m_pendingLength = n;
            e.EnterDataMode([](Sim900Engine& en, char ch) { return en.SmsPduByte(ch); });
        }
        e.Reply("\r\n> ");
    });

    RegisterCommand("AT+CMGR", [](Sim900Engine& e, const AtCommand& c) {
        int index = 0;
        bool keep = false;
        if (!c.args.startsWith('=')) return e.ReplyError();
        if (!e.m_options.simPresent && e.m_mem[0] == "SM") return e.ReplyCmsError(310); // SIM not inserted
        QByteArray rest = c.args.mid(1);
        if (!TakeReadMode(rest, keep) || !ParseInt(rest.trimmed(), index)) return e.ReplyError();
        if (index < 1 || index > SlotsOf(e.m_mem[0])) return e.ReplyCmsError(321);
        std::map<int, StoredSms>& store = *e.StoreNamed(e.m_mem[0]);
        auto it = store.find(index);
        if (it != store.end()) e.Reply(e.ListEntry(index, it->second, e.m_textMode, false, !keep));
        e.ReplyOk();
    });

    RegisterCommand("AT+CMGL", [](Sim900Engine& e, const AtCommand& c) {
        int stat = 0;
        bool keep = false;
        QByteArray args = c.args;
        if (!args.isEmpty() && !TakeReadMode(args, keep)) return e.ReplyError();
        if (args.isEmpty()) {
            stat = 0;
        } else if (e.m_textMode) {
            QByteArray name;
            QByteArray rest;
            if (!ParseSetQuoted(args, name, rest) || !rest.isEmpty()) return e.ReplyError();
            stat = StatFromName(name);
        } else if (!ParseSetInt(args, stat)) {
            return e.ReplyError();
        }
        if (stat < 0 || stat > 4) return e.ReplyError();
        if (!e.m_options.simPresent && e.m_mem[0] == "SM") return e.ReplyCmsError(310); // SIM not inserted
        for (auto& [index, sms] : *e.StoreNamed(e.m_mem[0]))
            if (stat == 4 || sms.stat == stat) e.Reply(e.ListEntry(index, sms, e.m_textMode, true, !keep));
        e.ReplyOk();
    });

    RegisterCommand("AT+CMGD", [](Sim900Engine& e, const AtCommand& c) {
        if (!c.args.startsWith('=')) return e.ReplyError();
        const QList<QByteArray> parts = c.args.mid(1).split(',');
        int index = 0;
        int flag = 0;
        if (parts.size() > 2 || !ParseInt(parts[0].trimmed(), index)
            || (parts.size() == 2 && (!ParseInt(parts[1].trimmed(), flag) || flag > 4)))
            return e.ReplyError();
        std::map<int, StoredSms>& store = *e.StoreNamed(e.m_mem[0]);
        if (flag == 0) {
            if (index < 1 || index > SlotsOf(e.m_mem[0])) return e.ReplyCmsError(321);
            store.erase(index);
            return e.ReplyOk();
        }
        // 1: read, 2: read and sent, 3: read, sent and unsent, 4: all.
        for (auto it = store.begin(); it != store.end();) {
            const int s = it->second.stat;
            const bool drop = flag == 4 || s == 1 || (flag >= 2 && s == 3) || (flag >= 3 && s == 2);
            it = drop ? store.erase(it) : std::next(it);
        }
        e.ReplyOk();
    });

    // Preferred stores: <mem1> read and deleted from, <mem2> written to,
    // <mem3> where received messages go. The query names them with their
    // counts; the set command answers with the counts only.
    RegisterCommand("AT+CPMS", [](Sim900Engine& e, const AtCommand& c) {
        auto counts = [&e](const QByteArray& name) {
            return QByteArray::number(static_cast<int>(e.StoreNamed(name)->size())) + ","
                   + QByteArray::number(SlotsOf(name));
        };
        if (c.args == "=?") {
            e.ReplyLine(R"(+CPMS: ("SM","ME"),("SM","ME"),("SM","ME"))");
            return e.ReplyOk();
        }
        if (c.args == "?") {
            QByteArray line = "+CPMS: ";
            for (int k = 0; k < 3; ++k)
                line += QByteArray(k ? "," : "") + '"' + e.m_mem[k] + "\"," + counts(e.m_mem[k]);
            e.ReplyLine(line);
            return e.ReplyOk();
        }
        if (!c.args.startsWith('=')) return e.ReplyError();
        const QList<QByteArray> names = c.args.mid(1).split(',');
        if (names.size() > 3) return e.ReplyError();
        QByteArray chosen[3] = {e.m_mem[0], e.m_mem[1], e.m_mem[2]};
        for (int k = 0; k < names.size(); ++k) {
            const QByteArray quoted = names[k].trimmed();
            if (quoted.size() < 2 || !quoted.startsWith('"') || !quoted.endsWith('"')) return e.ReplyError();
            const QByteArray name = quoted.mid(1, quoted.size() - 2).toUpper();
            if (!e.StoreNamed(name)) return e.ReplyCmsError(302);
            chosen[k] = name;
        }
        for (int k = 0; k < 3; ++k)
            e.m_mem[k] = chosen[k];
        e.ReplyLine("+CPMS: " + counts(e.m_mem[0]) + "," + counts(e.m_mem[1]) + "," + counts(e.m_mem[2]));
        e.ReplyOk();
    });

    // What the SIM holds at power-up.
    for (const EngineOptions::SeedSms& seed : m_options.inbox)
        StoreSms(seed.from, seed.text, seed.read);
}

QByteArray Sim900Engine::ListEntry(int index, StoredSms& sms, bool textMode, bool list, bool markRead)
{
    const QByteArray prefix = list ? "+CMGL: " + QByteArray::number(index) + "," : QByteArrayLiteral("+CMGR: ");
    QByteArray out;
    if (textMode)
        out = Frame(prefix + '"' + StatName(sms.stat) + "\",\"" + sms.from.toLatin1() + "\",,\""
                    + sms.timestamp.toLatin1() + '"')
              + TextModeBody(sms.text) + "\r\n";
    else
        out = Frame(prefix + QByteArray::number(sms.stat) + ",," + QByteArray::number(sms.tpduLength)) + sms.pduHex
              + "\r\n";
    if (markRead && sms.stat == 0) sms.stat = 1; // reading marks a received message read, unless <mode> 1
    return out;
}

bool Sim900Engine::SmsPduByte(char c)
{
    if (c == '\x1A') {
        FinishPdu();
        return false;
    }
    if (c == '\x1B') {
        if (m_options.escAnswersOk) Schedule(m_options.replyDelayMs, Frame("OK"));
        return false;
    }
    if (m_echo) m_output.append(c);
    if (c == '\r' || c == '\n' || c == ' ') return true; // the LF after "AT+CMGS=<n>\r", line breaks
    if (m_body.size() < kMaxPduDigits)
        m_body.append(c);
    else
        m_bodyOverflow = true;
    return true;
}

bool Sim900Engine::SmsTextByte(char c)
{
    if (c == '\x1A') {
        FinishText();
        return false;
    }
    if (c == '\x1B') {
        if (m_options.escAnswersOk) Schedule(m_options.replyDelayMs, Frame("OK"));
        return false;
    }
    if (m_echo) m_output.append(c);
    if (c == '\n' && m_body.isEmpty()) return true;
    if (c == '\r') {
        // Each line of a text-mode message gets a fresh prompt.
        Schedule(0, QByteArrayLiteral("\r\n> "));
        c = '\n';
    }
    if (m_body.size() < 160)
        m_body.append(c);
    else
        m_bodyOverflow = true;
    return true;
}

void Sim900Engine::FinishPdu()
{
    ParsedSubmit parsed = ParseSubmitPdu(m_body);
    if (m_bodyOverflow || parsed.error != PduError::None || parsed.sms.tpduLength != m_pendingLength) {
        Schedule(m_options.replyDelayMs, Frame("+CMS ERROR: 304"));
        return;
    }
    if (!parsed.hasSmsc) {
        if (m_smsc.isEmpty()) {
            Schedule(m_options.replyDelayMs, Frame("+CMS ERROR: 330")); // SMSC address unknown
            return;
        }
        parsed.sms.smsc = m_smsc;
    }
    SubmittedSms sms = parsed.sms;
    const int part = ConcatOf(sms.udh).value_or(Concat{}).sequence;
    if (auto refusal = m_refusals.find(part); refusal != m_refusals.end()) {
        // The network turned it down: nothing is submitted.
        const int code = refusal->second.cmsCode;
        if (--refusal->second.times <= 0) m_refusals.erase(refusal);
        Schedule(m_options.smsSendDelayMs, Frame("+CMS ERROR: " + QByteArray::number(code)));
        return;
    }
    sms.mr = m_nextMr;
    m_nextMr = (m_nextMr + 1) % 256;
    m_submitted.append(sms);
    if (m_onSubmitted) m_onSubmitted(sms);
    JoinPart(sms);
    Schedule(m_options.smsSendDelayMs, Frame("+CMGS: " + QByteArray::number(sms.mr)) + Frame("OK"));
}

void Sim900Engine::RefusePart(int sequence, int cmsCode, int times)
{
    if (times <= 0) return;
    m_refusals[sequence] = Refusal{cmsCode, times};
}

void Sim900Engine::JoinPart(const SubmittedSms& sms)
{
    const std::optional<Concat> concat = ConcatOf(sms.udh);
    if (!concat || concat->total < 2) {
        JoinedSms whole{sms.smsc, sms.destination, sms.text, 1, -1, {sms.mr}};
        m_joined.append(whole);
        if (m_onJoined) m_onJoined(whole);
        return;
    }
    const PartialKey key{sms.destination, concat->reference, concat->total};
    auto& parts = m_partial[key];
    // A part sent again replaces the first copy, as a phone keeps one.
    parts[concat->sequence] = sms;
    for (int seq = 1; seq <= concat->total; ++seq)
        if (!parts.count(seq)) return;
    JoinedSms whole;
    whole.smsc = sms.smsc;
    whole.destination = sms.destination;
    whole.parts = concat->total;
    whole.reference = concat->reference;
    for (const auto& [seq, part] : parts) {
        whole.text += part.text;
        whole.mrs.append(part.mr);
    }
    m_partial.erase(key);
    m_joined.append(whole);
    if (m_onJoined) m_onJoined(whole);
}

void Sim900Engine::FinishText()
{
    if (m_bodyOverflow || m_smsc.isEmpty()) {
        Schedule(m_options.replyDelayMs, Frame(m_bodyOverflow ? "+CMS ERROR: 304" : "+CMS ERROR: 330"));
        return;
    }
    SubmittedSms sms;
    sms.smsc = m_smsc;
    sms.destination = m_pendingAddress;
    sms.firstOctet = 0x11;
    sms.text = QString::fromLatin1(m_body);
    sms.mr = m_nextMr;
    m_nextMr = (m_nextMr + 1) % 256;
    m_submitted.append(sms);
    if (m_onSubmitted) m_onSubmitted(sms);
    Schedule(m_options.smsSendDelayMs, Frame("+CMGS: " + QByteArray::number(sms.mr)) + Frame("OK"));
}

std::map<int, StoredSms>* Sim900Engine::StoreNamed(const QByteArray& name)
{
    const QByteArray upper = name.toUpper();
    if (upper == "SM") return &m_stored;
    if (upper == "ME") return &m_storedMe;
    return nullptr;
}

const std::map<int, StoredSms>& Sim900Engine::Stored(const QByteArray& store) const
{
    static const std::map<int, StoredSms> kNone;
    const QByteArray upper = store.toUpper();
    if (upper == "SM") return m_stored;
    if (upper == "ME") return m_storedMe;
    return kNone;
}

QDateTime Sim900Engine::NetworkNow() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTimeUtc().toOffsetFromUtc(8 * 3600);
}

QByteArray Sim900Engine::ClockText(const QDateTime& t)
{
    const int quarters = t.offsetFromUtc() / 900;
    QByteArray zone = QByteArray::number(quarters < 0 ? -quarters : quarters).rightJustified(2, '0');
    zone.prepend(quarters < 0 ? '-' : '+');
    return t.toString(QStringLiteral("yy/MM/dd,HH:mm:ss")).toLatin1() + zone;
}

int Sim900Engine::SlotsOf(const QByteArray& name)
{
    return name.toUpper() == "ME" ? kMeSlots : kSmsSlots;
}

std::vector<int> Sim900Engine::PutInStore(const QString& from, const QString& text, int stat,
                                          const QByteArray& store)
{
    std::map<int, StoredSms>* slots = StoreNamed(store);
    if (!slots) return {};
    const QDateTime sent = NetworkNow();
    const QString centre = m_smsc.isEmpty() ? m_options.smsc : m_smsc;
    const std::vector<DeliverPdu> pdus = BuildDeliverPdus(centre, from, text, sent, m_nextConcatRef);
    if (pdus.empty()) return {};
    std::vector<int> free;
    for (int i = 1; i <= SlotsOf(store) && free.size() < pdus.size(); ++i)
        if (slots->find(i) == slots->end()) free.push_back(i);
    if (free.size() < pdus.size()) return {};
    if (pdus.size() > 1) m_nextConcatRef = (m_nextConcatRef + 1) % 256;

    const QString timestamp = QString::fromLatin1(ClockText(sent));
    for (std::size_t k = 0; k < pdus.size(); ++k) {
        StoredSms sms;
        sms.stat = stat;
        sms.from = from;
        sms.text = text; // text mode shows every part with the whole text
        sms.pduHex = pdus[k].hex;
        sms.tpduLength = pdus[k].tpduLength;
        sms.timestamp = timestamp;
        (*slots)[free[k]] = sms;
    }
    return free;
}

int Sim900Engine::DeliverSms(const QString& from, const QString& text)
{
    // Received messages go where AT+CPMS's third store says.
    return DeliverSms(from, text, m_mem[2]);
}

int Sim900Engine::DeliverSms(const QString& from, const QString& text, const QByteArray& store)
{
    const std::vector<int> indexes = PutInStore(from, text, 0, store);
    if (indexes.empty()) return -1;
    // The network hands over each part on its own.
    for (const int index : indexes)
        Schedule(0, Frame("+CMTI: \"" + store.toUpper() + "\"," + QByteArray::number(index)));
    return indexes.front();
}

int Sim900Engine::StoreSms(const QString& from, const QString& text, bool read)
{
    return StoreSms(from, text, read, QByteArrayLiteral("SM"));
}

int Sim900Engine::StoreSms(const QString& from, const QString& text, bool read, const QByteArray& store)
{
    const std::vector<int> indexes = PutInStore(from, text, read ? 1 : 0, store);
    return indexes.empty() ? -1 : indexes.front();
}

std::vector<EngineOptions::SeedSms> DemoInbox()
{
    return {
        {QStringLiteral("+8613912345678"), QStringLiteral("Meeting at 5 [room 2] {bring the €10 fee} ~ok?"), true},
        {QStringLiteral("+8613800138000"), QStringLiteral("你好，明天下午三点在公司门口见。"), false},
        {QStringLiteral("Quillet"), QStringLiteral("Your code is 428913"), false},
        {QStringLiteral("+8610086"),
         QStringLiteral("尊敬的客户：您本月的话费账单已出，套餐内通话剩余120分钟，流量剩余2.5GB。"
                        "如需查询详细账单，请回复“账单”到10086，或登录网上营业厅办理。感谢您的使用！"),
         false},
    };
}

} // namespace sim
