// The line discipline, driven by a random session of every sender: commands
// with and without line ends, payloads, reads of replies and reports (split
// anywhere), time passing, closes, withdrawals, and a port that may refuse.
// A model beside it checks the rules of the one line after every step:
// - no command goes out while an exchange is open, only the payload its
//   prompt or CONNECT asked for (and the ESC that answers a withdrawn one);
// - nothing asked before a restart or a close goes out after it;
// - every held command is written, told as dropped, or withdrawn, once;
// - a sender's commands keep their order, pending input joins only its own
//   sender's next send;
// - every received byte is handed on once (reports in the order they came).
// LD_TRACE=1 in the environment prints each step (to read a reproducer).
#include "FuzzOrder.h"
#include "serial/LineDiscipline.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

namespace {

const char* const kCommands[] = {
    "AT",
    "AT+CSQ",
    "AT+COPS?",
    "ATD10086;",
    "AT+CMGS=20",
    "AT+CIPSEND=5",
    "AT+CIPSEND",
    "AT+CMMSDOWN=\"PIC\",100,20000",
    "AT+CIPSTART=\"TCP\",\"1.2.3.4\",80",
    "AT+CUSD=1,\"*100#\"",
    "AT+CLIP=1",
    "AT+CPIN?",
    "AT+CIPRXGET=2,5",
    "AT+HTTPDATA=10,1000",
    "ATH",
    "",
};

// What senders put on the line besides commands: payloads, escapes.
const char* const kPayloads[] = {
    "hello\x1a", "ABCDE", "\x1b", "+++", "0011000B81\x1a", "\x1a", "GIF89a\x01", "AT",
};

const char* const kReplies[] = {
    "\r\nOK\r\n",
    "\r\nERROR\r\n",
    "\r\n> ",
    "\r\nCONNECT\r\n",
    "\r\nRDY\r\n",
    "\r\nNORMAL POWER DOWN\r\n",
    "\r\nRING\r\n",
    "\r\n+CLIP: \"10086\",129\r\n",
    "\r\n+CMTI: \"SM\",3\r\n",
    "\r\n+CSQ: 20,0\r\n",
    "\r\nCONNECT OK\r\n",
    "\r\nCLOSED\r\n",
    "\r\n+PDP: DEACT\r\n",
    "\r\nNO CARRIER\r\n",
    "\r\n+CIPRXGET: 2,5,0\r\nABCDE\r\nOK\r\n",
    "\r\nSEND OK\r\n",
    "\r\nDOWNLOAD\r\n",
    "\r\n+CPIN: READY\r\n",
    "\r\n+CUSD: 0,\"OK\",15\r\n",
    "\r\n+COPS: 0,0,\"CMCC\"\r\n",
    "\r\nUNDER-VOLTAGE WARNNING\r\n",
    "\r",
    "\n",
    "RDY",
};

constexpr Party kParties[] = {Party::Config, Party::Sms, Party::Mms, Party::TcpIp, Party::Phone, Party::Console};
constexpr int kPartyCount = 6;

template <typename T, std::size_t N> constexpr std::size_t Count(T (&)[N]) { return N; }

int Index(Party p) { return static_cast<int>(p) - static_cast<int>(Party::Config); }

const char* Name(Party p) {
    static const char* const names[] = {"Shown", "Window", "Config", "Sms", "Mms", "TcpIp", "Phone", "Console"};
    return names[static_cast<int>(p)];
}

bool g_trace = false;

// Bytes as a C string literal, for the trace.
QByteArray Escaped(QByteArrayView b) {
    QByteArray s;
    for (char c : b) {
        if (c == '\r')
            s += "\\r";
        else if (c == '\n')
            s += "\\n";
        else if (c == '"' || c == '\\')
            s += QByteArray("\\") + c;
        else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            s += "\\x" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        else
            s += c;
    }
    return s;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "line discipline: %s\n", what);
    __builtin_trap();
}

void Check(bool ok, const char* what) {
    if (!ok)
        Fail(what);
}

// Bytes a sender sent, with the closes and restarts there had been.
struct Piece {
    QByteArray bytes;
    int gen = 0;
};

struct Sender {
    std::vector<Piece> pending;  // bytes without a line end, not on the line
    std::deque<Piece> held;      // held commands, oldest first
    int refusedUntold = 0;       // held commands the port refused, not told yet
    long heldCount = 0, written = 0, dropped = 0, withdrawn = 0, refused = 0;

    QByteArray PendingBytes() const {
        QByteArray b;
        for (const Piece& p : pending)
            b += p.bytes;
        return b;
    }
};

struct Write {
    Party sender;
    QByteArray bytes;
    bool binary;
    bool ok;
};

enum class Step { None, Send, Received, Release, Expire, End, Withdraw };

struct Session {
    LineDiscipline line;
    Sender senders[kPartyCount];
    std::vector<Write> writes; // during the current call
    Step step = Step::None;
    bool refuse = false;
    int gen = 0; // closes and restarts so far
    qint64 now = 0;
    QByteArray received;
    QByteArray got;     // every byte handed on, in the order of the events
    QByteArray reports; // the module's reports

    Session() {
        line.SetWriter([this](Party sender, QByteArrayView bytes, bool binary) {
            const ReplyRouter& router = line.Router();
            if (g_trace)
                std::fprintf(stderr, "    write %s \"%s\"%s%s\n", Name(sender), Escaped(bytes).constData(),
                             binary ? " binary" : "", refuse ? " (refused)" : "");
            Check(step != Step::End && step != Step::None, "a write outside a send, read, release or withdrawal");
            // One exchange at a time: while one is open only its payload goes out.
            Check(router.Idle() || router.AwaitsPayload(sender), "a write while another exchange is open");
            if (step == Step::Received)
                Check(router.WithdrawnAtPrompt(), "a write during a read, with no withdrawn prompt to answer");
            if (step == Step::Withdraw)
                Check(router.WithdrawnAtPrompt(), "a write during a withdrawal, with no withdrawn prompt to answer");
            writes.push_back({sender, bytes.toByteArray(), binary, !refuse});
            return !refuse;
        });
    }

    Sender& Of(Party p) {
        const int i = Index(p);
        Check(i >= 0 && i < kPartyCount, "an event for a party that sends nothing");
        return senders[i];
    }

    // Hands on what a call returned; returns whether a restart was reported.
    bool Take(const std::vector<RouterEvent>& events) {
        bool restart = false;
        for (const RouterEvent& e : events) {
            if (e.kind == RouterEvent::Ended) {
                if (g_trace)
                    std::fprintf(stderr, "    Ended %s \"%s\"%s\n", Name(e.owner), Escaped(e.command).constData(),
                                 e.neverSent ? " neverSent" : "");
                if (step == Step::Release) {
                    // The held command the port refused.
                    Sender& s = Of(e.owner);
                    Check(s.refusedUntold > 0, "an end told in a release for no refused command");
                    --s.refusedUntold;
                    ++s.refused;
                } else if (e.neverSent) {
                    Sender& s = Of(e.owner);
                    Check(!s.held.empty(), "a dropped command told to a sender that holds none");
                    Check(s.held.front().bytes.startsWith(e.command), "a dropped command told by another's text");
                    s.held.pop_front();
                    ++s.dropped;
                }
                continue;
            }
            if (g_trace)
                std::fprintf(stderr, "    %s %s \"%s\"\n",
                             e.kind == RouterEvent::Reply    ? "Reply"
                             : e.kind == RouterEvent::Report ? "Report"
                                                             : "Late",
                             Name(e.owner), Escaped(e.bytes).constData());
            Check(!e.bytes.isEmpty(), "an event with no bytes");
            // A reply is held until its final result while reports and
            // unsolicited codes pass it, and the late answer of one command
            // may pass the held reply of the next: only the module's reports
            // keep the order they came in; every byte counts once.
            if (e.kind == RouterEvent::Report)
                reports += e.bytes;
            got += e.bytes;
            Check(got.size() <= received.size(), "more bytes handed on than received");
            if (e.kind == RouterEvent::Report && e.report.EndsIdentification())
                restart = true;
        }
        return restart;
    }

    // Writes of held commands (a release): each the oldest of its sender.
    void TakeReleased() {
        for (const Write& w : writes) {
            Sender& s = Of(w.sender);
            Check(!s.held.empty() && s.held.front().bytes == w.bytes,
                  "a released write that is not its sender's oldest held command");
            Check(s.held.front().gen == gen, "a command held before a restart or close went out after it");
            s.held.pop_front();
            if (w.ok)
                ++s.written;
            else
                ++s.refusedUntold;
        }
        writes.clear();
    }

    // Writes that answer a withdrawn prompt: an ESC each, nothing else.
    void TakeEscapes() {
        for (const Write& w : writes)
            Check(w.bytes == "\x1b", "a write during a read or withdrawal that is no ESC");
        writes.clear();
    }

    void Release() {
        step = Step::Release;
        const auto events = line.Release(now);
        TakeReleased();
        Take(events);
        step = Step::None;
        for (const Sender& s : senders)
            Check(s.refusedUntold == 0, "a held command the port refused, never told");
        Check(!line.Router().Idle() || line.HeldCount() == 0, "a command held while the line is free");
    }

    // What may have dropped pending input: it is gone or as it was.
    void SyncPending(bool dropped, Party only = Party::Shown) {
        for (Party p : kParties) {
            Sender& s = Of(p);
            const QByteArray input = line.PendingInput(p);
            if (input == s.PendingBytes())
                continue;
            Check(dropped && input.isEmpty() && (only == Party::Shown || only == p), "pending input changed");
            s.pending.clear();
        }
    }

    void AfterRestart() {
        ++gen;
        for (const Sender& s : senders)
            Check(s.held.empty(), "a held command outlived a restart or close untold");
    }

    void Send(Party p, const QByteArray& bytes, bool binary) {
        Sender& s = Of(p);
        if (g_trace)
            std::fprintf(stderr, "Send %s \"%s\"%s\n", Name(p), Escaped(bytes).constData(), binary ? " binary" : "");
        step = Step::Send;
        const LineDiscipline::Outcome outcome = line.Send(p, bytes, binary, now);
        step = Step::None;
        if (g_trace)
            std::fprintf(stderr, "    -> %s\n",
                         outcome == LineDiscipline::Outcome::Sent      ? "Sent"
                         : outcome == LineDiscipline::Outcome::Held    ? "Held"
                         : outcome == LineDiscipline::Outcome::Pending ? "Pending"
                                                                       : "Refused");
        const QByteArray before = s.PendingBytes();
        const QByteArray after = line.PendingInput(p);
        if (outcome == LineDiscipline::Outcome::Pending) {
            Check(!binary, "a payload kept as pending input");
            Check(writes.empty(), "pending input written");
            Check(after == before + bytes, "pending input is not what was sent without a line end");
            s.pending.push_back({bytes, gen});
            return;
        }
        // Pending input either went with this send or is still pending.
        Piece whole{bytes, gen};
        if (after.isEmpty() && !before.isEmpty()) {
            whole.bytes = before + bytes;
            for (const Piece& piece : s.pending)
                whole.gen = std::min(whole.gen, piece.gen);
            s.pending.clear();
        } else {
            Check(after == before, "pending input changed by a send");
        }
        if (outcome == LineDiscipline::Outcome::Held) {
            Check(writes.empty(), "a held command written");
            s.held.push_back(whole);
            ++s.heldCount;
            return;
        }
        Check(writes.size() == 1 && writes[0].sender == p && writes[0].bytes == whole.bytes,
              "a send written otherwise than as sent");
        Check(writes[0].ok == (outcome == LineDiscipline::Outcome::Sent), "a send's outcome is not its write's");
        Check(whole.gen == gen, "pending input from before a restart or close went out after it");
        writes.clear();
    }

    void Received(const QByteArray& chunk, bool callOwnsEnds) {
        if (g_trace)
            std::fprintf(stderr, "Received \"%s\"%s\n", Escaped(chunk).constData(), callOwnsEnds ? " (call)" : "");
        received += chunk;
        step = Step::Received;
        const auto events = line.Received(chunk, now, callOwnsEnds);
        TakeEscapes();
        const bool restart = Take(events);
        step = Step::None;
        if (restart)
            AfterRestart();
        SyncPending(restart);
        Release();
    }

    void Pass(qint64 ms) {
        now += ms;
        if (g_trace)
            std::fprintf(stderr, "Time +%lld ms (now %lld)\n", static_cast<long long>(ms), static_cast<long long>(now));
        step = Step::Expire;
        const auto events = line.Expire(now);
        TakeReleased();
        Take(events);
        step = Step::None;
        const qint64 next = line.NextDeadline();
        Check(next < 0 || next > now, "an exchange past its time still open");
        Release();
    }

    void End() {
        if (g_trace)
            std::fprintf(stderr, "End PortClosed\n");
        step = Step::End;
        const auto events = line.End(ExchangeEnd::PortClosed);
        Take(events);
        step = Step::None;
        AfterRestart();
        for (Party p : kParties)
            Check(line.PendingInput(p).isEmpty(), "pending input outlived a close");
        SyncPending(true);
        Check(line.Idle() && line.HeldCount() == 0 && line.NextDeadline() == -1 && line.Router().Held() == 0,
              "something still owed after a close");
    }

    void Withdraw(Party p) {
        if (g_trace)
            std::fprintf(stderr, "Withdraw %s\n", Name(p));
        Sender& s = Of(p);
        step = Step::Withdraw;
        // The ESC may also answer the prompt of an earlier withdrawal whose
        // ESC the port refused.
        const bool escaped = line.Withdraw(p, now);
        Check(escaped == !writes.empty(), "a withdrawal's answer is not what it wrote");
        TakeEscapes();
        step = Step::None;
        s.withdrawn += static_cast<long>(s.held.size());
        s.held.clear();
        Check(!line.Holds(p) && line.PendingInput(p).isEmpty(), "a withdrawn sender still holds something");
        SyncPending(true, p);
    }

    // After every step: the model and the discipline agree.
    void Agree() {
        std::size_t held = 0;
        for (Party p : kParties) {
            const Sender& s = Of(p);
            held += s.held.size();
            Check(line.Holds(p) == !s.held.empty(), "held commands differ from what was held");
            Check(line.PendingInput(p) == s.PendingBytes(), "pending input differs from what was sent");
        }
        Check(line.HeldCount() == held, "the count of held commands differs from what was held");
        Check(line.Idle() == (line.Router().Idle() && held == 0), "idle while something is held");
        Check(got.size() + line.Router().Held() == received.size(), "a received byte lost or given twice");
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_trace = std::getenv("LD_TRACE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Session s;
    std::size_t i = 0;
    auto next = [&]() -> std::uint8_t { return i < size ? data[i++] : 0; };
    auto raw = [&](std::size_t n) {
        n = std::min(n, size - i);
        QByteArray b(reinterpret_cast<const char*>(data + i), static_cast<qsizetype>(n));
        i += n;
        return b;
    };
    while (i < size) {
        const std::uint8_t op = next();
        const bool flag = op & 0x10;
        switch (op & 0x0f) {
        case 0:
        case 1:
        case 2: { // a command from the table, whole or in two sends, with CR, CR LF or no end
            const Party p = kParties[next() % kPartyCount];
            QByteArray command = kCommands[next() % Count(kCommands)];
            const std::uint8_t form = next();
            command += (form % 3 == 0 ? "\r" : form % 3 == 1 ? "\r\n" : "");
            const int cut = (form >> 2) % 8;
            if (cut != 0 && command.size() > 1) {
                const qsizetype at = 1 + cut % (command.size() - 1);
                s.Send(p, command.first(at), flag);
                s.Agree();
                s.Send(p, command.sliced(at), flag);
            } else if (!command.isEmpty()) {
                s.Send(p, command, flag);
            }
            break;
        }
        case 3: { // raw bytes from a sender
            const Party p = kParties[next() % kPartyCount];
            const QByteArray bytes = raw(1 + next() % 24);
            if (!bytes.isEmpty())
                s.Send(p, bytes, flag);
            break;
        }
        case 4:
        case 5:
        case 6: { // replies and reports from the table, maybe split in two reads
            QByteArray chunk;
            for (int k = next() % 4; k >= 0; --k)
                chunk += kReplies[next() % Count(kReplies)];
            const std::uint8_t cut = next();
            if (cut != 0 && chunk.size() > 1) {
                const qsizetype at = 1 + cut % (chunk.size() - 1);
                s.Received(chunk.first(at), flag);
                s.Agree();
                s.Received(chunk.sliced(at), flag);
            } else {
                s.Received(chunk, flag);
            }
            break;
        }
        case 7: { // a read of raw bytes
            const QByteArray chunk = raw(1 + next() % 48);
            if (!chunk.isEmpty())
                s.Received(chunk, flag);
            break;
        }
        case 8:
        case 9: { // time passes: tenths of seconds, seconds, minutes
            const std::uint8_t b = next();
            s.Pass(b < 100 ? b * 100 : b < 200 ? (b - 100) * 2'000 : (b - 199) * 12'000);
            break;
        }
        case 10:
            s.End();
            break;
        case 11:
            s.Withdraw(kParties[next() % kPartyCount]);
            break;
        case 12: // the port refuses writes from now on, or takes them again
            s.refuse = flag;
            if (g_trace)
                std::fprintf(stderr, "Port %s\n", flag ? "refuses" : "takes writes");
            break;
        case 13: { // the line rate: the time-outs count the bytes' time on the line
            static const int rates[] = {0, 115200, 9600, 1200};
            s.line.SetLineRate(rates[(op >> 4) % 4]);
            if (g_trace)
                std::fprintf(stderr, "Line rate %d\n", rates[(op >> 4) % 4]);
            break;
        }
        default: { // a payload, an escape or text without a line end
            const Party p = kParties[next() % kPartyCount];
            s.Send(p, kPayloads[next() % Count(kPayloads)], flag);
            break;
        }
        }
        s.Agree();
    }
    s.End();
    s.Agree();
    Check(s.got.size() == s.received.size(), "received bytes not all handed on after the close");
    std::size_t counts[256] = {};
    for (char c : s.received)
        ++counts[static_cast<unsigned char>(c)];
    for (char c : s.got)
        Check(counts[static_cast<unsigned char>(c)]-- > 0, "a received byte handed on twice");
    Check(InOrder(s.reports, s.received), "the module's reports out of the order they came in");
    for (const Sender& t : s.senders)
        Check(t.held.empty() && t.heldCount == t.written + t.dropped + t.withdrawn + t.refused,
              "a held command not told exactly once");
    return 0;
}
