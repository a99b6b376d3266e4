/*
 * Cuts the module's byte stream into pieces and gives each to the page that owns it. Route appends
 * a chunk to m_pending and walks it by state: an owed LF, counted fetch data, the rest of a line
 * already passed on, or the start of a new line. Whole lines go to OwnerOfLine, which reads and
 * clears the flags that NoteTransmit set, so a command must be noted before its reply is routed.
 * What cannot be decided yet stays in m_pending for the next call.
 */
#include "serial/UrcRouter.h"

#include "serial/CipRxGet.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

bool IsBreak(char c) { return c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives a view into the same bytes, so it lives no longer than the buffer behind the argument.
QByteArrayView Trimmed(QByteArrayView v) {
    while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t'))
        v = v.sliced(1);
    while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\t'))
        v.chop(1);
    return v;
}

// "0, CLOSED" names the link in multi-link mode; the code is what follows.
QByteArrayView WithoutLink(QByteArrayView line) {
    qsizetype i = 0;
    while (i < line.size() && IsDigit(line[i]))
        ++i;
    // Only one or two digits directly followed by a comma count as a link. "0, CLOSED" gives
    // "CLOSED", while "123,4" and a bare "12" come back unchanged.
    if (i == 0 || i > 2 || i >= line.size() || line[i] != ',')
        return line;
    ++i;
    while (i < line.size() && line[i] == ' ')
        ++i;
    return line.sliced(i);
}

bool Is(QByteArrayView line, std::string_view text) {
    return line == QByteArrayView(text.data(), static_cast<qsizetype>(text.size()));
}

bool StartsWith(QByteArrayView line, std::string_view text) {
    return line.startsWith(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

bool IsCallEnd(QByteArrayView line) {
    return Is(line, "NO CARRIER") || Is(line, "BUSY") || Is(line, "NO ANSWER") ||
           Is(line, "NO DIALTONE");
}

bool IsError(QByteArrayView line) {
    return Is(line, "ERROR") || StartsWith(line, "+CME ERROR") || StartsWith(line, "+CMS ERROR");
}

// The codes that end a command: after one, the module takes the next.
bool IsFinal(QByteArrayView line) {
    return Is(line, "OK") || IsError(line) || IsCallEnd(line) || Is(line, "SEND OK") ||
           Is(line, "SEND FAIL") || Is(line, "CLOSE OK") || Is(line, "SHUT OK") ||
           Is(line, "CONNECT OK") || Is(line, "CONNECT FAIL") || Is(line, "ALREADY CONNECT");
}

// "+CIPRXGET:1", "+CIPRXGET: 1" and, with several links, "+CIPRXGET: 1,<id>".
bool IsDataNotice(QByteArrayView line) {
    if (CipRxGetReader::IsDataNotice(line))
        return true;
    if (!StartsWith(line, "+CIPRXGET:"))
        return false;
    // Ten is the length of "+CIPRXGET:". For "+CIPRXGET: 1,0" the rest goes "1,0", ",0", "0" and
    // passes; "+CIPRXGET: 1,0,5" fails at the second comma, which is no digit.
    QByteArrayView rest = Trimmed(line.sliced(10));
    if (!rest.startsWith('1'))
        return false;
    rest = Trimmed(rest.sliced(1));
    if (!rest.startsWith(','))
        return false;
    rest = Trimmed(rest.sliced(1));
    // std::all_of is true for an empty range, so "+CIPRXGET: 1," needs the emptiness test to be
    // turned down.
    return !rest.isEmpty() && std::all_of(rest.begin(), rest.end(), IsDigit);
}

bool IsStateReport(QByteArrayView line) {
    return Is(line, "RDY") || Is(line, "Call Ready") || Is(line, "SMS Ready") ||
           Is(line, "NORMAL POWER DOWN") || StartsWith(line, "UNDER-VOLTAGE") ||
           StartsWith(line, "OVER-VOLTAGE");
}

// The beginnings that make an unfinished line worth holding back.
constexpr std::array<std::string_view, 28> kTags{
    "RING",       "+CLIP:",      "NO CARRIER",      "BUSY",          "NO ANSWER",
    "NO DIALTONE", "+CIPRXGET:", "CLOSED",          "+PDP: DEACT",   "+CMTI:",
    "RDY",        "+CFUN:",      "+CPIN:",          "Call Ready",    "SMS Ready",
    "NORMAL POWER DOWN",         "UNDER-VOLTAGE",   "OVER-VOLTAGE",  "CONNECT OK",
    "CONNECT FAIL", "ALREADY CONNECT", "SEND OK",   "SEND FAIL",     "OK",
    "ERROR",      "+CME ERROR:", "CLOSE OK",        "SHUT OK",
};

} // namespace

// m_midOwner and m_skipLfOwner may keep old values: they are read only while m_midLine or m_skipLf
// is set, and each is written together with its flag.
void UrcRouter::Reset() {
    m_pending.clear();
    m_midLine = false;
    m_dataLeft = 0;
    m_skipLf = false;
    m_awaiting = false;
    m_fetchOwed = false;
    m_sendOwed = false;
    m_payloadNext = false;
    m_answers.clear();
}

// Milder than Reset: held bytes in m_pending, m_sendOwed and m_answers stay as they were.
void UrcRouter::AbandonData() {
    m_dataLeft = 0;
    m_skipLf = false;
    m_fetchOwed = false;
    m_awaiting = false;
}

void UrcRouter::NoteTransmit(QByteArrayView bytes) {
    m_awaiting = true;
    if (m_payloadNext) {
        // What follows a prompt or CONNECT is data, whatever it looks like.
        m_payloadNext = false;
        return;
    }
    // Bytes that don't start with AT in either case leave the tag and the owed flags of the
    // command before them untouched.
    if (bytes.size() < 2 || (bytes[0] != 'A' && bytes[0] != 'a') || (bytes[1] != 'T' && bytes[1] != 't'))
        return;
    // The information tag the command's reply carries: "AT+CPIN?" -> "+CPIN".
    m_answers.clear();
    qsizetype i = 2;
    if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '#' || bytes[i] == '$' || bytes[i] == '^')) {
        m_answers.append(bytes[i++]);
        // The cap of 32 counts the leading sign too. "at+cpin?" stops at "?" and becomes "+CPIN"
        // once in upper case, the form the comparisons below and in OwnerOfLine expect.
        while (i < bytes.size() && m_answers.size() < 32 &&
               ((bytes[i] >= 'A' && bytes[i] <= 'Z') || (bytes[i] >= 'a' && bytes[i] <= 'z') ||
                IsDigit(bytes[i])))
            m_answers.append(bytes[i++]);
        m_answers = m_answers.toUpper();
    }
    // Up to four bytes after the tag are enough to tell the forms apart: "AT+CIPRXGET=2,0,100"
    // leaves "=2,0" and owes a fetch, "AT+CIPRXGET?" leaves "?" and doesn't.
    const QByteArray rest = bytes.sliced(i, std::min<qsizetype>(bytes.size() - i, 4)).toByteArray();
    if (m_answers == "+CIPRXGET" && rest.startsWith("=2"))
        m_fetchOwed = true;
    // The query forms must not set the flag: they can end in a plain "OK", which never clears
    // m_sendOwed, and a later prompt or "ERROR" would then go to the TCP/IP page.
    if (m_answers == "+CIPSEND" && !rest.startsWith("?") && !rest.startsWith("=?"))
        m_sendOwed = true;
}

// Changes state as well as classifying, so it must see each whole line exactly once. The owed
// results are tested first, because the same "OK" or "ERROR" belongs to the page shown when
// nothing is owed.
UrcOwner UrcRouter::OwnerOfLine(QByteArrayView line, bool callOwnsEnds) {
    const QByteArrayView code = WithoutLink(line);
    UrcOwner owner = UrcOwner::Shown;
    if (CipRxGetReader::ParseFetchHeader(line)) {
        owner = UrcOwner::TcpIp;
    } else if (m_fetchOwed && (Is(code, "OK") || IsError(code))) {
        owner = UrcOwner::TcpIp;
        m_fetchOwed = false;
    } else if (m_sendOwed && (Is(code, "SEND OK") || Is(code, "SEND FAIL") || IsError(code))) {
        owner = UrcOwner::TcpIp;
        m_sendOwed = false;
    } else if (Is(line, "RING")) {
        owner = UrcOwner::Phone;
    } else if (StartsWith(line, "+CLIP:")) {
        owner = m_answers == "+CLIP" ? UrcOwner::Shown : UrcOwner::Phone;
    } else if (IsCallEnd(line)) {
        owner = callOwnsEnds ? UrcOwner::Phone : UrcOwner::Shown;
    } else if (IsDataNotice(line)) {
        // "AT+CIPRXGET?" is answered with the same text as the notice.
        owner = m_answers == "+CIPRXGET" && !m_fetchOwed ? UrcOwner::Shown : UrcOwner::TcpIp;
    } else if (Is(code, "CLOSED") || Is(line, "+PDP: DEACT") || Is(code, "CONNECT OK") ||
               Is(code, "CONNECT FAIL") || Is(code, "ALREADY CONNECT")) {
        owner = UrcOwner::TcpIp;
    } else if (StartsWith(line, "+CMTI:")) {
        owner = UrcOwner::Sms;
    } else if (IsStateReport(line)) {
        owner = UrcOwner::Window;
    } else if (StartsWith(line, "+CFUN:") || StartsWith(line, "+CPIN:")) {
        // After "AT+CFUN?" the tag is "+CFUN", so "+CFUN: 1" is a reply while a "+CPIN:" line in
        // between still goes to the window. The emptiness test is needed because every line starts
        // with an empty tag.
        owner = line.startsWith(m_answers) && !m_answers.isEmpty() ? UrcOwner::Shown : UrcOwner::Window;
    }
    // Link numbers are stripped first, so "0, CONNECT OK" is final too. A bare "CONNECT" is not:
    // m_awaiting stays set while the payload goes out.
    if (IsFinal(code))
        NoteFinal(code);
    else if (Is(line, "CONNECT"))
        m_payloadNext = true; // the module now takes a counted payload
    return owner;
}

// Leaves m_fetchOwed and m_sendOwed alone; OwnerOfLine clears those only on the results that
// settle them.
void UrcRouter::NoteFinal(QByteArrayView line) {
    (void)line;
    m_awaiting = false;
    m_answers.clear();
    m_payloadNext = false;
}

bool UrcRouter::MayBecomeCode(QByteArrayView partial) {
    // A link number and its comma may still become "0, CLOSED".
    if (std::all_of(partial.begin(), partial.end(),
                    [](char c) { return IsDigit(c) || c == ',' || c == ' '; }) &&
        partial.size() <= 4)
        return true;
    const QByteArrayView code = WithoutLink(partial);
    for (const std::string_view tag : kTags) {
        const QByteArrayView t(tag.data(), static_cast<qsizetype>(tag.size()));
        // The match runs both ways: "CLO" may still grow into "CLOSED", and "+CPIN: REA" has
        // already outgrown its tag "+CPIN:" but isn't whole yet.
        if (t.startsWith(code) || code.startsWith(t))
            return true;
    }
    return false;
}

// Copies the bytes, so pieces stay valid when m_pending changes, and joins neighbours with the
// same owner. Empty input adds nothing, so no delivery is ever empty.
void UrcRouter::Add(std::vector<Piece>& pieces, UrcOwner owner, QByteArrayView bytes) {
    if (bytes.isEmpty())
        return;
    if (!pieces.empty() && pieces.back().owner == owner)
        pieces.back().bytes.append(bytes);
    else
        pieces.push_back({owner, bytes.toByteArray()});
}

std::vector<UrcRouter::Delivery> UrcRouter::Route(QByteArrayView chunk, bool callOwnsEnds) {
    std::vector<Piece> pieces;
    m_pending.append(chunk);
    // A view into m_pending, which therefore must not be changed until the loop is over.
    const QByteArrayView in(m_pending);
    const qsizetype n = in.size();
    qsizetype i = 0;
    qsizetype done = 0; // bytes before this have gone to someone
    while (i < n) {
        if (m_skipLf) {
            // Good for one byte only: if that byte isn't an LF, it is read as data or as the start
            // of a line below.
            m_skipLf = false;
            if (in[i] == '\n') {
                Add(pieces, m_skipLfOwner, in.sliced(i, 1));
                done = ++i;
                continue;
            }
        }
        if (m_dataLeft > 0) {
            // With 10 bytes announced and 4 in this read, 4 go out and m_dataLeft becomes 6; the
            // next call takes those before it looks for lines again.
            const qsizetype take = std::min<qsizetype>(m_dataLeft, n - i);
            Add(pieces, UrcOwner::TcpIp, in.sliced(i, take));
            i += take;
            m_dataLeft -= static_cast<int>(take);
            done = i;
            continue;
        }
        if (m_midLine) {
            qsizetype e = i;
            while (e < n && !IsBreak(in[e]))
                ++e;
            if (e < n) {
                ++e;
                if (in[e - 1] == '\r' && e < n && in[e] == '\n')
                    ++e;
                m_midLine = false;
                // When the read ends on the CR, its LF may open the next chunk and must follow the
                // same owner instead of counting as a blank line.
                m_skipLf = in[e - 1] == '\r' && e == n;
                m_skipLfOwner = m_midOwner;
            }
            Add(pieces, m_midOwner, in.sliced(i, e - i));
            done = i = e;
            continue;
        }
        // A line starts: blank lines go with what follows them.
        const qsizetype start = i;
        // Leading breaks stay joined to their line: in "\r\nRING\r\n" all 8 bytes go to the phone
        // page.
        while (i < n && IsBreak(in[i]))
            ++i;
        if (i == n) {
            // Held for the line they open, unless there is no end to them.
            if (n - start > kLineMax) {
                Add(pieces, UrcOwner::Shown, in.sliced(start));
                done = n;
            }
            break;
        }
        if (in[i] == '>') {
            // The prompt has no line end; whatever follows it starts afresh.
            if (i + 1 >= n) {
                i = start; // wait for its blank
                break;
            }
            // The blank after ">" belongs to the prompt when there is one; any other byte is left
            // to start a new line.
            const qsizetype end = in[i + 1] == ' ' ? i + 2 : i + 1;
            Add(pieces, m_sendOwed ? UrcOwner::TcpIp : UrcOwner::Shown, in.sliced(start, end - start));
            m_payloadNext = true;
            done = i = end;
            continue;
        }
        qsizetype e = i;
        while (e < n && !IsBreak(in[e]))
            ++e;
        if (e == n) {
            const QByteArrayView partial = in.sliced(i);
            // "CLO" is held, "+CSQ: 2" matches no tag and goes out at once. The size limit keeps a
            // line without an end from growing m_pending forever.
            if (partial.size() < kLineMax && MayBecomeCode(partial)) {
                i = start;
                break; // held until its line is whole
            }
            // From here the line is never classified: m_midLine sends its remaining bytes the same
            // way up to its break.
            Add(pieces, UrcOwner::Shown, in.sliced(start));
            m_midLine = true;
            m_midOwner = UrcOwner::Shown;
            done = i = n;
            break;
        }
        qsizetype t = e + 1;
        if (in[e] == '\r' && t < n && in[t] == '\n')
            ++t;
        // Trimming serves recognition only; the delivery below carries the untouched bytes.
        const QByteArrayView line = Trimmed(in.sliced(i, e - i));
        const UrcOwner owner = OwnerOfLine(line, callOwnsEnds);
        Add(pieces, owner, in.sliced(start, t - start));
        // A line ended by a CR that closes the read: its LF may open the next.
        m_skipLf = in[e] == '\r' && t == n;
        m_skipLfOwner = owner;
        if (owner == UrcOwner::TcpIp) {
            if (const auto header = CipRxGetReader::ParseFetchHeader(line)) {
                // Marks the "OK" after the data as the TCP/IP page's, even if no fetch was noted.
                // With a count of 5 the next five bytes pass unread, line breaks included.
                m_fetchOwed = true;
                m_dataLeft = header->count;
                // Data follows the header's CR LF; a lone CR is followed by data.
                m_skipLf = in[e] == '\r' && t == e + 1;
            }
        }
        done = i = t;
    }
    // Keeps only the undecided tail, which the next call scans again from its start.
    m_pending.remove(0, done);

    std::vector<Delivery> out;
    for (Piece& p : pieces) {
        // Pieces for Shown, Phone, Shown become two deliveries, Shown with both its parts and then
        // Phone. Order holds within an owner, not between owners.
        auto it = std::find_if(out.begin(), out.end(), [&](const Delivery& d) { return d.owner == p.owner; });
        if (it == out.end())
            out.push_back({p.owner, std::move(p.bytes)});
        else
            it->bytes.append(p.bytes);
    }
    return out;
}
