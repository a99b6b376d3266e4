#include "serial/ReplyRouter.h"

#include "serial/ReplyCodes.h"

#include "family/ModuleFamily.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "0, CLOSED" names the link in multi-link mode; the code is what follows.
QByteArrayView WithoutLink(QByteArrayView line) {
    const std::string_view code =
        WithoutLinkNumber(std::string_view(line.data(), static_cast<std::size_t>(line.size())));
    return QByteArrayView(code.data(), static_cast<qsizetype>(code.size()));
}

int CodeOf(QByteArrayView line) {
    return ClassifyLine(std::string_view(line.data(), static_cast<std::size_t>(line.size())));
}

bool IsError(QByteArrayView line) {
    return line == "ERROR" || line.startsWith("+CME ERROR") || line.startsWith("+CMS ERROR");
}

// The results that end a command, besides those of calls and connections.
bool IsFinal(QByteArrayView code) {
    return code == "OK" || IsError(code) || code == "CLOSE OK" || code == "SHUT OK";
}

bool IsStartResult(QByteArrayView code) {
    return code == "CONNECT OK" || code == "CONNECT FAIL" || code == "ALREADY CONNECT";
}

// Codes the module also sends unasked, which a set command of the same
// name (AT+CLIP=1, AT+CREG=1 …) may set off at once: such a line is the
// report it is, not that command's answer.
bool IsReportTag(QByteArrayView tag) {
    return tag == "+CLIP" || tag == "+CREG" || tag == "+CGREG" || tag == "+CEREG" || tag == "+CLCC" ||
           tag == "+CMTI" || tag == "+CMT" || tag == "+CDS" || tag == "+CDSI" || tag == "+CUSD";
}

// Only line ends: the module answers nothing to an empty command line.
bool OnlyLineEnds(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n'; });
}

// "AT+CIPSEND=<n>" and "AT+CIPSEND=<link>,<n>" take n bytes; without a
// count the payload ends with Ctrl-Z.
int PayloadCount(const QByteArray& tag, const QByteArray& rest) {
    if (tag != "+CIPSEND" || !rest.startsWith('='))
        return -1;
    const QByteArray last = rest.mid(1).split(',').last().trimmed();
    bool ok = false;
    const int n = last.toInt(&ok);
    return ok && n > 0 ? n : -1;
}

bool IsSendResult(QByteArrayView code) {
    return code == "SEND OK" || code == "SEND FAIL" || code.startsWith("DATA ACCEPT");
}

// The information tag a line carries: "+CPIN: READY" -> "+CPIN".
QByteArrayView TagOf(QByteArrayView line) {
    if (line.isEmpty() || line[0] != '+')
        return {};
    const qsizetype colon = line.indexOf(':');
    return colon > 0 ? line.first(colon) : QByteArrayView();
}

// "+CIPRXGET:1", "+CIPRXGET: 1" and, with several links, "+CIPRXGET: 1,<id>".
bool IsDataNotice(QByteArrayView line) {
    if (!line.startsWith("+CIPRXGET:"))
        return false;
    QByteArrayView rest = LineFramer::Trimmed(line.sliced(10));
    if (!rest.startsWith('1'))
        return false;
    rest = LineFramer::Trimmed(rest.sliced(1));
    if (rest.isEmpty())
        return true;
    if (!rest.startsWith(','))
        return false;
    rest = LineFramer::Trimmed(rest.sliced(1));
    return !rest.isEmpty() && std::all_of(rest.begin(), rest.end(), IsDigit);
}

RouterEvent BytesEvent(RouterEvent::Kind kind, Party owner, QByteArray bytes) {
    RouterEvent e;
    e.kind = kind;
    e.owner = owner;
    e.bytes = std::move(bytes);
    return e;
}

struct Command {
    QByteArray text; // first line, without its end
    QByteArray tag;  // "+CMGS"; for basic commands the letter ("D", "A", "H" ...)
    QByteArray rest; // what follows the tag
};

Command ReadCommand(QByteArrayView bytes) {
    Command c;
    qsizetype end = 0;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
        ++end;
    c.text = bytes.first(std::min<qsizetype>(end, 64)).toByteArray();
    if (bytes.size() < 2 || (bytes[0] != 'A' && bytes[0] != 'a') || (bytes[1] != 'T' && bytes[1] != 't'))
        return c;
    qsizetype i = 2;
    if (i < end && (bytes[i] == '+' || bytes[i] == '#' || bytes[i] == '$' || bytes[i] == '^')) {
        c.tag.append(bytes[i++]);
        while (i < end && c.tag.size() < 32 && (std::isalnum(static_cast<unsigned char>(bytes[i]))))
            c.tag.append(bytes[i++]);
    } else if (i < end && std::isalpha(static_cast<unsigned char>(bytes[i]))) {
        c.tag.append(bytes[i++]);
    }
    c.tag = c.tag.toUpper();
    c.rest = bytes.sliced(i, end - i).toByteArray().toUpper();
    return c;
}

} // namespace

int ReplyRouter::TimeoutMs(QByteArrayView command, bool payload, const FamilyProfile* profile) {
    const int ms = TimeoutMs(command, payload);
    if (!profile || payload)
        return ms;
    const Command c = ReadCommand(command);
    if (const auto own = profile->TimeoutOf(c.tag))
        return *own;
    // The family's manual replaces only the time where the SIM900's names none.
    return ms == kUnnamedMs ? profile->defaultMs : ms;
}

int ReplyRouter::TimeoutMs(QByteArrayView command, bool payload) {
    const Command c = ReadCommand(command);
    const QByteArray& t = c.tag;
    // Most response times named by the SIMCom AT manuals ("Max Response
    // Time"); where they name none, ten seconds: the module answers such
    // commands at once.
    if (payload) {
        if (t == "+CIPSEND")
            return 645'000; // the peer's acknowledgement, or the link's close
        if (t == "+CMGS" || t == "+CMGW" || t == "+CMGC")
            return 60'000;
        if (t == "+CMMSDOWN") {
            // AT+CMMSDOWN="PIC",<size>,<time ms>: the module's own limit, and a margin.
            const QList<QByteArray> fields = c.rest.split(',');
            const int ms = fields.size() >= 3 ? fields[2].trimmed().toInt() : 0;
            return std::clamp(ms, 0, 600'000) + 10'000;
        }
        return 60'000;
    }
    if (t == "D" || t == "A" || t == "H")
        return 20'000;
    if (t == "+CMGS" || t == "+CMGW" || t == "+CMGC" || t == "+CMSS")
        return 60'000;
    if (t == "+CMGL")
        return 20'000;
    if (t == "+CMGD")
        return 25'000; // deleting the whole store
    if (t == "+COPS")
        return 120'000;
    if (t == "+CGATT")
        return 75'000;
    if (t == "+CIPSTART")
        return kLateStartMs;
    if (t == "+CIPSHUT")
        return 65'000;
    if (t == "+CIICR" || t == "+SAPBR")
        return 85'000;
    if (t == "+CMMSSEND" || t == "+HTTPACTION" || t == "+FTPGET" || t == "+FTPPUT")
        return 120'000;
    if (t == "+CMMSINIT" || t == "+CMMSTERM" || t == "+CIFSR" || t == "+CLIP" || t == "+CUSD")
        return 20'000;
    return kUnnamedMs;
}

int ReplyRouter::Timeout(const Exchange& x, bool payload, int lineMs) const {
    // A long reply's own time is counted as it comes (Route): this is the
    // most the module may take to start answering.
    int ms = m_timeoutOverride >= 0 ? m_timeoutOverride : TimeoutMs(x.command, payload, m_profile);
    if (m_timeoutCap > 0)
        ms = std::min(ms, m_timeoutCap);
    return ms + std::max(lineMs, 0);
}

bool ReplyRouter::MaySend(Party sender) const { return m_open.empty() || AwaitsPayload(sender); }

bool ReplyRouter::AwaitsPayload(Party sender) const {
    return std::any_of(m_open.begin(), m_open.end(),
                       [sender](const Exchange& x) { return x.sender == sender && x.awaitingPayload; });
}

bool ReplyRouter::WithdrawnAtPrompt() const {
    return std::any_of(m_open.begin(), m_open.end(),
                       // A download that CONNECT opened counts bytes: ESC
                       // would be one of them, so it ends by its own time.
                       [](const Exchange& x) { return x.withdrawn && x.awaitingPayload && x.prompts; });
}

void ReplyRouter::Withdraw(Party sender) {
    for (Exchange& x : m_open)
        if (x.sender == sender)
            x.withdrawn = true;
}

qsizetype ReplyRouter::Held() const {
    qsizetype held = m_framer.Held();
    for (const Exchange& x : m_open)
        held += x.held.size();
    return held;
}

qint64 ReplyRouter::NextDeadline() const {
    qint64 next = -1;
    for (const Exchange& x : m_open)
        if (next < 0 || x.deadline < next)
            next = x.deadline;
    return next;
}

void ReplyRouter::UpdatePrompt() {
    bool expected = false;
    for (const Exchange& x : m_open)
        expected = expected || (x.prompts && !x.awaitingPayload && !x.payloadSent);
    m_framer.SetPromptExpected(expected);
}

void ReplyRouter::NoteTransmit(Party sender, QByteArrayView bytes, qint64 nowMs, int lineMs) {
    if (bytes.isEmpty())
        return;
    for (Exchange& x : m_open) {
        if (x.sender == sender && x.awaitingPayload) {
            // What follows a prompt or CONNECT is data, whatever it looks
            // like, until the payload is whole: a text up to its Ctrl-Z (or
            // the ESC that cancels it), a counted one by its count, a
            // CONNECT's in one piece.
            x.payloadSoFar += static_cast<int>(std::min<qsizetype>(bytes.size(), 1 << 30));
            const char last = bytes.back();
            const bool escape = bytes == "\x1b";
            const bool whole = escape || x.connects ||
                               (x.payloadCount >= 0 ? x.payloadSoFar >= x.payloadCount
                                                    : last == '\x1a' || last == '\x1b');
            if (!whole) {
                x.deadline = nowMs + Timeout(x, false, lineMs);
                return;
            }
            x.awaitingPayload = false;
            x.payloadSent = true;
            x.deadline = nowMs + (escape ? std::min(Timeout(x, true, lineMs), kEscapeMs + std::max(lineMs, 0))
                                         : Timeout(x, true, lineMs));
            UpdatePrompt();
            return;
        }
    }
    // An empty command line: the module answers nothing.
    if (OnlyLineEnds(bytes))
        return;
    const Command c = ReadCommand(bytes);
    Exchange x;
    x.sender = sender;
    x.command = c.text;
    x.tag = c.tag;
    x.query = c.rest.startsWith('?') || c.rest.startsWith("=?");
    x.set = c.rest.startsWith('=') && !x.query;
    x.payloadCount = PayloadCount(c.tag, c.rest);
    x.prompts = !x.query && (x.tag == "+CMGS" || x.tag == "+CMGW" || x.tag == "+CMGC" || x.tag == "+CIPSEND");
    x.connects = !x.query && (x.tag == "+CMMSDOWN" || x.tag == "+HTTPDATA");
    x.deadline = nowMs + Timeout(x, false, lineMs);
    m_open.push_back(std::move(x));
    UpdatePrompt();
}

void ReplyRouter::Emit(Party owner, int code, QByteArray bytes, std::vector<RouterEvent>& out) {
    m_lastOwner = owner;
    m_lastHeld = false;
    m_lastLate = false;
    if (bytes.isEmpty())
        return;
    EmitHeldFirst(owner, out);
    out.push_back(BytesEvent(RouterEvent::Reply, owner, std::move(bytes)));
    out.back().code = code;
}

void ReplyRouter::EmitHeldFirst(Party owner, std::vector<RouterEvent>& out) {
    // Bytes for the party whose reply is being gathered: what the reply
    // holds so far goes first, so that the party reads its bytes in the
    // order they came, and the unit after it keeps its own code.
    if (m_open.empty() || m_open.front().sender != owner || m_open.front().held.isEmpty())
        return;
    Exchange& x = m_open.front();
    RouterEvent first = BytesEvent(x.withdrawn ? RouterEvent::Late : RouterEvent::Reply, owner,
                                   std::exchange(x.held, QByteArray()));
    first.code = WM_RSP_OTHER;
    if (x.withdrawn)
        first.command = x.command;
    out.push_back(std::move(first));
}

void ReplyRouter::EmitLate(Party owner, const QByteArray& command, QByteArray bytes,
                           std::vector<RouterEvent>& out) {
    m_lastOwner = owner;
    m_lastHeld = false;
    m_lastLate = true;
    m_lastLateCommand = command;
    if (bytes.isEmpty())
        return;
    // A late answer to a party's earlier command can come while its next
    // exchange gathers lines: those came first.
    EmitHeldFirst(owner, out);
    out.push_back(BytesEvent(RouterEvent::Late, owner, std::move(bytes)));
    out.back().command = command;
}

void ReplyRouter::Hold(const QByteArray& bytes, std::vector<RouterEvent>& out) {
    Exchange& x = m_open.front();
    x.held.append(bytes);
    m_replyCame = true;
    if (x.held.size() > kHeldMax) {
        // A long reply reaches its sender in parts; its end still decides.
        if (x.withdrawn)
            EmitLate(x.sender, x.command, std::exchange(x.held, QByteArray()), out);
        else
            Emit(x.sender, WM_RSP_OTHER, std::exchange(x.held, QByteArray()), out);
    }
    m_lastOwner = x.sender;
    m_lastHeld = true;
    m_lastLate = false;
}

void ReplyRouter::Final(const FramedUnit& u, qint64 now, std::vector<RouterEvent>& out) {
    Exchange x = std::move(m_open.front());
    m_open.pop_front();
    const QByteArrayView code = WithoutLink(u.line);
    if (code == "OK") {
        if (x.tag == "D" && !x.query)
            m_lateCall = {x.sender, true, 0};
        if (x.tag == "+CIPSTART" && !x.query)
            m_lateStart = {x.sender, true, now + kLateStartMs};
        if (x.tag == "+CIPSTATUS")
            m_lateStatus = {x.sender, true, now + kLateStatusMs};
        if (x.tag == "+CUSD" && x.set)
            m_lateUssd = {x.sender, true, now + 60'000};
        if (x.tag == "+HTTPACTION" && x.set)
            m_lateHttp = {x.sender, true, now + kLateStartMs};
        if ((x.tag == "+FTPGET" || x.tag == "+FTPPUT") && x.set)
            m_lateFtp = {x.sender, true, now + kLateStartMs};
        if (m_profile && !x.query) {
            for (const FamilyCode& row : m_profile->codes) {
                if (row.afterOkOf.isEmpty() || row.afterOkOf != x.tag)
                    continue;
                auto it = std::find_if(m_lateFamily.begin(), m_lateFamily.end(),
                                       [&](const auto& l) { return l.first == x.tag; });
                const Late late{x.sender, true, now + row.lateMs};
                if (it == m_lateFamily.end())
                    m_lateFamily.emplace_back(x.tag, late);
                else
                    it->second = late;
            }
        }
    }
    UpdatePrompt();
    if (x.withdrawn)
        EmitLate(x.sender, x.command, x.held + u.bytes, out);
    else
        Emit(x.sender, CodeOf(u.line), x.held + u.bytes, out);
}

void ReplyRouter::EndFront(ExchangeEnd why, qint64 now, std::vector<RouterEvent>& out) {
    Exchange x = std::move(m_open.front());
    m_open.pop_front();
    UpdatePrompt();
    if (x.withdrawn) {
        // Nobody waits for it any more.
        EmitLate(x.sender, x.command, x.held, out);
        return;
    }
    if (why == ExchangeEnd::TimedOut && x.tag.startsWith('+'))
        m_stale = {x.sender, x.tag, x.command, now + TimeoutMs(x.command, false), false};
    Emit(x.sender, WM_RSP_OTHER, x.held, out);
    RouterEvent e;
    e.kind = RouterEvent::Ended;
    e.owner = x.sender;
    e.end = why;
    e.command = x.command;
    out.push_back(std::move(e));
}

ReplyRouter::Late* ReplyRouter::LateFor(Late& late, qint64 now) {
    if (late.active && late.until > 0 && now > late.until)
        late.active = false;
    return late.active ? &late : nullptr;
}

std::vector<RouterEvent> ReplyRouter::Route(QByteArrayView chunk, qint64 nowMs, bool callOwnsEnds) {
    std::vector<RouterEvent> out;
    m_replyCame = false;
    // A module that restarts in the middle of counted data sends its
    // greeting in a read of its own, seconds later: the data will not come
    // any more. (Data that holds the same text follows its header at once.)
    const qint64 gapMs = 2000 + (m_baud > 0 ? 1024LL * 10 * 1000 / m_baud : 0);
    const bool gap = nowMs - m_lastRxMs > gapMs;
    m_lastRxMs = nowMs;
    if (m_framer.DataPending() > 0 && gap &&
        (chunk.startsWith("\r\nRDY\r\n") || chunk.startsWith("\r\n*ATREADY:") || chunk.startsWith("\r\nNORMAL POWER DOWN") ||
         chunk.startsWith("\r\nUNDER-VOLTAGE POWER DOWN") || chunk.startsWith("\r\nOVER-VOLTAGE POWER DOWN"))) {
        if (auto held = m_framer.Flush()) {
            FramedUnit& f = *held;
            RouteUnit(f, nowMs, callOwnsEnds, out);
        }
    }
    std::vector<FramedUnit> units;
    m_framer.Feed(chunk, units);
    for (FramedUnit& u : units)
        RouteUnit(u, nowMs, callOwnsEnds, out);
    if (m_replyCame && !m_open.empty() && !m_open.front().awaitingPayload) {
        // A reply under way is not cut short: it has a quiet time after its
        // latest bytes, and the time announced data takes on the line.
        Exchange& x = m_open.front();
        qint64 until = nowMs + (m_timeoutCap > 0 ? std::min(kQuietMs, m_timeoutCap) : kQuietMs);
        if (m_framer.DataPending() > 0 && m_baud > 0)
            until += qint64(m_framer.DataPending()) * 10 * 1000 / m_baud;
        x.deadline = std::max(x.deadline, until);
    }
    m_replyCame = false;
    return out;
}

void ReplyRouter::RouteUnit(FramedUnit& u, qint64 now, bool callOwnsEnds, std::vector<RouterEvent>& out) {
    switch (u.kind) {
    case FramedUnit::Tail:
    case FramedUnit::Data:
        // With what went before: the line the LF ends, the header the data follows.
        if (m_lastHeld && !m_open.empty())
            Hold(u.bytes, out);
        else if (m_lastLate)
            EmitLate(m_lastOwner, m_lastLateCommand, u.bytes, out);
        else
            Emit(m_lastOwner, u.kind == FramedUnit::Data ? WM_RSP_RXGET : WM_RSP_OTHER, u.bytes, out);
        return;
    case FramedUnit::Prompt:
        for (Exchange& x : m_open) {
            if (x.prompts && !x.awaitingPayload && !x.payloadSent) {
                x.awaitingPayload = true;
                // Its sender answers the prompt at once: what the reply held
                // so far goes with it.
                const QByteArray held = std::exchange(x.held, QByteArray());
                UpdatePrompt();
                if (x.withdrawn)
                    EmitLate(x.sender, x.command, held + u.bytes, out);
                else
                    Emit(x.sender, WM_RSP_PROMPT, held + u.bytes, out);
                return;
            }
        }
        Emit(Party::Shown, WM_RSP_PROMPT, u.bytes, out);
        return;
    case FramedUnit::Fragment:
    case FramedUnit::Entry:
        if (!m_open.empty())
            Hold(u.bytes, out);
        else
            Emit(Party::Shown, WM_RSP_OTHER, u.bytes, out);
        return;
    case FramedUnit::Line:
        RouteLine(u, now, callOwnsEnds, out);
        return;
    }
}

void ReplyRouter::RouteLine(FramedUnit& u, qint64 now, bool callOwnsEnds, std::vector<RouterEvent>& out) {
    const QByteArrayView line = u.line;
    const QByteArrayView code = WithoutLink(line);
    Exchange* x = m_open.empty() ? nullptr : &m_open.front();
    const QByteArrayView tag = TagOf(line);
    // The answer to the command waiting, though the module also sends such
    // lines unasked ("+CPIN: READY" after AT+CPIN?); a report that a set
    // command sets off ("+CLIP" during AT+CLIP=1) is no answer.
    const bool answers = x && !tag.isEmpty() && x->tag == tag && !(x->set && IsReportTag(tag));

    if (m_nextLineFollows) {
        // The PDU (or text) of a "+CMT:" or "+CDS:" goes where its header went.
        m_nextLineFollows = false;
        if (!ReadModuleReport(line) && line != "RING" && !IsFinal(code)) {
            Emit(m_nextLineOwner, CodeOf(line), u.bytes, out);
            return;
        }
    }
    if (m_stale.until > 0 && now > m_stale.until)
        m_stale = Stale();
    if (m_stale.until > 0 && !answers) {
        // The module answers in order: the answer of a command that timed
        // out comes before anything sent after it, and is no answer to that.
        if (!tag.isEmpty() && tag == m_stale.tag) {
            m_stale.answering = true;
            EmitLate(m_stale.owner, m_stale.command, u.bytes, out);
            return;
        }
        if (m_stale.answering && IsFinal(code)) {
            EmitLate(m_stale.owner, m_stale.command, u.bytes, out);
            m_stale = Stale();
            return;
        }
    }

    if (const auto report = ReadModuleReport(line)) {
        if (report->EndsIdentification()) {
            // Nothing asked before a restart will be answered.
            while (!m_open.empty())
                EndFront(ExchangeEnd::Restart, now, out);
            ForgetLate();
        } else if (answers) {
            Hold(u.bytes, out);
            return;
        }
        RouterEvent e;
        e.kind = RouterEvent::Report;
        e.owner = Party::Window;
        e.bytes = u.bytes;
        e.report = *report;
        out.push_back(std::move(e));
        m_lastOwner = Party::Window;
        m_lastHeld = false;
        return;
    }
    const int lineCode = CodeOf(line);
    if (line == "RING" || ((tag == "+CLIP" || tag == "+CLCC" || tag == "+CRING") && !answers) ||
        line.startsWith("VOICE CALL:") || (tag == "+COLP" && !(x && x->tag == "D"))) {
        Emit(Party::Phone, lineCode, u.bytes, out);
        return;
    }
    if ((tag == "+CMT" || tag == "+CDS") && !answers) {
        Emit(Party::Sms, lineCode, u.bytes, out);
        m_nextLineFollows = true;
        m_nextLineOwner = Party::Sms;
        return;
    }
    if (tag == "+CDSI" && !answers) {
        Emit(Party::Sms, lineCode, u.bytes, out);
        return;
    }
    if (tag == "+CUSD" && !answers) {
        // A USSD answer comes after AT+CUSD's OK, to whoever asked.
        if (x && x->tag == "+CUSD" && !x->withdrawn)
            Emit(x->sender, lineCode, u.bytes, out);
        else if (Late* late = LateFor(m_lateUssd, now))
            Emit(late->owner, lineCode, u.bytes, out);
        else
            Emit(Party::Console, lineCode, u.bytes, out);
        return;
    }
    if (IsCallEndCode(line)) {
        if (x && (x->tag == "D" || x->tag == "A") && !x->query) {
            Final(u, now, out);
        } else if (callOwnsEnds) {
            Emit(Party::Phone, lineCode, u.bytes, out);
        } else if (Late* late = LateFor(m_lateCall, now)) {
            const Party owner = late->owner;
            m_lateCall = Late();
            Emit(owner, lineCode, u.bytes, out);
        } else if (x) {
            Hold(u.bytes, out); // no call to end: a console's own business
        } else {
            Emit(Party::Shown, lineCode, u.bytes, out);
        }
        return;
    }
    if (u.dataFollows || LineFramer::DataAnnounced(line)) {
        // A read's header: its data follows it to the same party.
        if (x)
            Hold(u.bytes, out);
        else
            Emit(Party::TcpIp, lineCode, u.bytes, out);
        return;
    }
    if ((tag == "+HTTPACTION" || tag == "+FTPGET" || tag == "+FTPPUT") && !(x && x->tag == tag)) {
        // The result of a transfer, after the OK of the command that started it.
        Late* late = LateFor(LateResult(tag), now);
        Emit(late ? late->owner : Party::Console, lineCode, u.bytes, out);
        return;
    }
    if (const FamilyCode* row = m_profile && !answers ? m_profile->CodeOf(line) : nullptr) {
        if (x && !row->endsLink && (row->afterOkOf.isEmpty() || x->tag == row->afterOkOf)) {
            // An information line of the exchange open ("+IP ERROR: No data",
            // a UDP "+CIPOPEN:" ahead of its OK).
            Hold(u.bytes, out);
            return;
        }
        Party owner = row->owner;
        for (auto& [lateTag, late] : m_lateFamily) {
            if (lateTag == row->afterOkOf && !row->afterOkOf.isEmpty()) {
                if (Late* l = LateFor(late, now))
                    owner = l->owner;
                break;
            }
        }
        Emit(owner, lineCode, u.bytes, out);
        return;
    }
    if (IsDataNotice(line)) {
        // "AT+CIPRXGET?" is answered with the same text as the notice.
        if (answers && x->query)
            Hold(u.bytes, out);
        else
            Emit(Party::TcpIp, lineCode, u.bytes, out);
        return;
    }
    if (code == "CLOSED" || line == "+PDP: DEACT") {
        Emit(Party::TcpIp, lineCode, u.bytes, out);
        return;
    }
    if (IsStartResult(code)) {
        if (x && x->tag == "+CIPSTART") {
            Final(u, now, out);
        } else if (Late* late = LateFor(m_lateStart, now)) {
            const Party owner = late->owner;
            m_lateStart = Late();
            Emit(owner, lineCode, u.bytes, out);
        } else {
            Emit(Party::TcpIp, lineCode, u.bytes, out);
        }
        return;
    }
    if (line.startsWith("STATE:") || line.startsWith("C:")) {
        if (x) {
            Hold(u.bytes, out);
        } else if (Late* status = LateFor(m_lateStatus, now)) {
            // Whoever asked for the status: a connection waited for by
            // another party does not take it.
            Emit(status->owner, lineCode, u.bytes, out);
        } else if (Late* late = LateFor(m_lateStart, now)) {
            Emit(late->owner, lineCode, u.bytes, out); // the state before "CONNECT FAIL"
        } else {
            Emit(Party::Shown, lineCode, u.bytes, out);
        }
        return;
    }
    if (IsSendResult(code)) {
        if (x && x->tag == "+CIPSEND")
            Final(u, now, out);
        else
            Emit(Party::TcpIp, lineCode, u.bytes, out);
        return;
    }
    if (line.startsWith("+CMTI:")) {
        Emit(Party::Sms, lineCode, u.bytes, out);
        return;
    }
    if (code == "CONNECT" || code.startsWith("CONNECT ") || code == "DOWNLOAD") {
        if (x && x->connects && !x->payloadSent) {
            // The module now takes the payload; the exchange goes on.
            x->awaitingPayload = true;
            const QByteArray held = std::exchange(x->held, QByteArray());
            if (x->withdrawn)
                EmitLate(x->sender, x->command, held + u.bytes, out);
            else
                Emit(x->sender, WM_RSP_CONNECT, held + u.bytes, out);
        } else if (x && code != "DOWNLOAD") {
            Final(u, now, out); // a data call's connection
        } else if (x) {
            Hold(u.bytes, out);
        } else {
            Emit(Party::Shown, lineCode, u.bytes, out);
        }
        return;
    }
    if (IsFinal(code)) {
        if (x)
            Final(u, now, out);
        else
            Emit(Party::Shown, lineCode, u.bytes, out);
        return;
    }
    if (x)
        Hold(u.bytes, out);
    else
        Emit(Party::Shown, lineCode, u.bytes, out);
}

std::vector<RouterEvent> ReplyRouter::Expire(qint64 nowMs) {
    std::vector<RouterEvent> out;
    // The module answers in order: when any exchange's time is up, those
    // before it will not be answered either.
    while (!m_open.empty() && NextDeadline() <= nowMs) {
        // A reply cut short must not turn what follows into its data.
        if (auto held = m_framer.Flush())
            RouteUnit(*held, nowMs, false, out);
        EndFront(ExchangeEnd::TimedOut, nowMs, out);
    }
    return out;
}

std::vector<RouterEvent> ReplyRouter::EndAll(ExchangeEnd why) {
    std::vector<RouterEvent> out;
    if (auto held = m_framer.Flush())
        RouteUnit(*held, 0, false, out);
    while (!m_open.empty())
        EndFront(why, 0, out);
    m_framer.Reset();
    ForgetLate();
    m_lastOwner = Party::Shown;
    m_lastHeld = false;
    m_lastLate = false;
    return out;
}

void ReplyRouter::ForgetLate() {
    m_lateCall = m_lateStart = m_lateStatus = m_lateUssd = m_lateHttp = m_lateFtp = Late();
    m_stale = Stale();
    m_lateFamily.clear();
    m_nextLineFollows = false;
}

ReplyRouter::Late& ReplyRouter::LateResult(QByteArrayView tag) {
    return tag == "+HTTPACTION" ? m_lateHttp : m_lateFtp;
}

QString DescribeExchangeEnd(ExchangeEnd why) {
    switch (why) {
    case ExchangeEnd::TimedOut:
        return QCoreApplication::translate("ReplyRouter", "模块没有在规定时间内回复");
    case ExchangeEnd::PortClosed:
        return QCoreApplication::translate("ReplyRouter", "串口已关闭");
    case ExchangeEnd::Restart:
        return QCoreApplication::translate("ReplyRouter", "模块已重启或关机");
    }
    return {};
}
