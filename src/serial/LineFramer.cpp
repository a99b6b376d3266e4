#include "serial/LineFramer.h"

#include <algorithm>

namespace {

bool IsBreak(char c) { return c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

void SkipBlanks(QByteArrayView s, qsizetype& i) {
    while (i < s.size() && s[i] == ' ')
        ++i;
}

// Up to nine digits.
std::optional<int> Number(QByteArrayView s, qsizetype& i) {
    SkipBlanks(s, i);
    const qsizetype start = i;
    long long value = 0;
    while (i < s.size() && IsDigit(s[i])) {
        if (i - start >= 9)
            return std::nullopt;
        value = value * 10 + (s[i] - '0');
        ++i;
    }
    SkipBlanks(s, i);
    if (i == start)
        return std::nullopt;
    return static_cast<int>(value);
}

// The comma-separated numbers after a tag, as far as they are numbers.
std::vector<int> Numbers(QByteArrayView s, qsizetype i, int most) {
    std::vector<int> out;
    while (static_cast<int>(out.size()) < most) {
        const auto n = Number(s, i);
        if (!n)
            break;
        out.push_back(*n);
        if (i >= s.size() || s[i] != ',')
            break;
        ++i;
    }
    return out;
}

// What follows "<tag>" and an optional blank.
std::optional<qsizetype> After(QByteArrayView line, QByteArrayView tag) {
    if (!line.startsWith(tag))
        return std::nullopt;
    qsizetype i = tag.size();
    SkipBlanks(line, i);
    return i;
}

constexpr int kFetchMax = 1460;        // most a TCP or FTP read returns
constexpr int kHttpReadMax = 1 << 20;  // more than the module's HTTP buffer holds

} // namespace

QByteArrayView LineFramer::Trimmed(QByteArrayView v) {
    while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t'))
        v = v.sliced(1);
    while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\t'))
        v.chop(1);
    return v;
}

std::optional<int> LineFramer::FetchAnnounced(QByteArrayView line) {
    if (const auto at = After(line, "+CIPRXGET:")) {
        const std::vector<int> f = Numbers(line, *at, 4);
        if (f.size() < 3 || (f[0] != 2 && f[0] != 3))
            return std::nullopt;
        // <mode>,<n>,<left> with one link; <mode>,<id>,<n>,<left> with several.
        const int count = f.size() == 3 ? f[1] : f[2];
        // A hex fetch sends two characters a byte, so it asks for at most
        // half as many bytes: the characters stay within one read's most.
        if (count > (f[0] == 3 ? kFetchMax / 2 : kFetchMax))
            return std::nullopt;
        return f[0] == 3 ? count * 2 : count;
    }
    return std::nullopt;
}

std::optional<int> LineFramer::DataAnnounced(QByteArrayView line) {
    if (const auto count = FetchAnnounced(line))
        return count;
    if (const auto at = After(line, "+HTTPREAD:")) {
        qsizetype i = *at;
        const auto n = Number(line, i);
        if (!n || i != line.size() || *n > kHttpReadMax)
            return std::nullopt;
        return n;
    }
    if (const auto at = After(line, "+FTPGET:")) {
        const std::vector<int> f = Numbers(line, *at, 3);
        if (f.size() != 2 || f[0] != 2 || f[1] > kFetchMax)
            return std::nullopt;
        return f[1];
    }
    return std::nullopt;
}

// The first character of a stored message's status: after "+CMGR: ", or
// after "+CMGL: <index>,". A digit in PDU mode, a quote in text mode.
static std::optional<char> EntryStatusStart(QByteArrayView line) {
    qsizetype i = 0;
    if (const auto at = After(line, "+CMGR:")) {
        i = *at;
    } else if (const auto list = After(line, "+CMGL:")) {
        i = *list;
        if (!Number(line, i) || i >= line.size() || line[i] != ',')
            return std::nullopt;
        ++i;
        SkipBlanks(line, i);
    } else {
        return std::nullopt;
    }
    if (i >= line.size())
        return std::nullopt;
    return line[i];
}

bool LineFramer::IsPduEntryHeader(QByteArrayView line) {
    const auto c = EntryStatusStart(line);
    return c && IsDigit(*c);
}

bool LineFramer::IsTextEntryHeader(QByteArrayView line) {
    const auto c = EntryStatusStart(line);
    return c && *c == '"';
}

QList<QByteArray> LineFramer::LinesOf(QByteArrayView reply) {
    LineFramer framer;
    std::vector<FramedUnit> units;
    framer.Feed(reply, units);
    QList<QByteArray> lines;
    for (const FramedUnit& u : units)
        if ((u.kind == FramedUnit::Line || u.kind == FramedUnit::Entry) && !u.line.isEmpty())
            lines << u.line;
    // A last line without its end: what it holds is the line.
    if (const auto rest = framer.Flush()) {
        const QByteArrayView line = Trimmed(QByteArrayView(rest->bytes).trimmed());
        if (!line.isEmpty() && line.size() <= kLineMax)
            lines << line.toByteArray();
    }
    return lines;
}

bool LineFramer::IsFinalResult(QByteArrayView line) {
    return line == "OK" || line == "ERROR" || line.startsWith("+CME ERROR") || line.startsWith("+CMS ERROR");
}

void LineFramer::EndEntry(std::vector<FramedUnit>& out) {
    if (m_entryMode == EntryMode::None)
        return;
    out.push_back(std::move(m_entry));
    m_entry = FramedUnit();
    m_entryMode = EntryMode::None;
}

std::optional<FramedUnit> LineFramer::Flush() {
    FramedUnit u;
    u.kind = FramedUnit::Fragment;
    u.bytes = m_entry.bytes + m_buf;
    const bool prompt = m_promptExpected;
    const bool anywhere = m_promptAnywhere;
    Reset();
    m_promptExpected = prompt;
    m_promptAnywhere = anywhere;
    if (u.bytes.isEmpty())
        return std::nullopt;
    return u;
}

void LineFramer::Feed(QByteArrayView bytes, std::vector<FramedUnit>& out) {
    m_buf.append(bytes);
    const QByteArray in = m_buf; // shared, not copied: m_buf changes only at the end
    const qsizetype n = in.size();
    qsizetype i = 0;
    auto push = [&out](FramedUnit::Kind kind, QByteArrayView raw, QByteArrayView line = {}) {
        FramedUnit u;
        u.kind = kind;
        u.bytes = raw.toByteArray();
        u.line = line.toByteArray();
        out.push_back(std::move(u));
    };
    while (i < n) {
        if (m_skipBlank) {
            m_skipBlank = false;
            if (in[i] == ' ') {
                push(FramedUnit::Tail, QByteArrayView(in).sliced(i, 1));
                ++i;
                continue;
            }
        }
        if (m_skipLf) {
            m_skipLf = false;
            if (in[i] == '\n') {
                if (m_entryMode != EntryMode::None)
                    m_entry.bytes.append('\n');
                else
                    push(FramedUnit::Tail, QByteArrayView(in).sliced(i, 1));
                ++i;
                continue;
            }
        }
        if (m_dataLeft > 0) {
            const qsizetype take = std::min<qsizetype>(m_dataLeft, n - i);
            const QByteArrayView piece = QByteArrayView(in).sliced(i, take);
            if (!out.empty() && out.back().kind == FramedUnit::Data)
                out.back().bytes.append(piece);
            else
                push(FramedUnit::Data, piece);
            i += take;
            m_dataLeft -= static_cast<int>(take);
            continue;
        }
        if (m_fragment) {
            qsizetype e = i;
            while (e < n && !IsBreak(in[e]))
                ++e;
            qsizetype t = n;
            if (e < n) {
                t = e + 1;
                if (in[e] == '\r' && t < n && in[t] == '\n')
                    ++t;
                m_fragment = false;
                // Only a CR that ends the read may have its LF in the next.
                m_skipLf = in[e] == '\r' && t == e + 1 && t == n;
            }
            push(FramedUnit::Fragment, QByteArrayView(in).sliced(i, t - i));
            i = t;
            continue;
        }
        // A unit starts: the blank lines before it go with it.
        const qsizetype start = i;
        while (i < n && IsBreak(in[i]))
            ++i;
        if (i == n) {
            if (n - start > kLineMax) {
                push(FramedUnit::Fragment, QByteArrayView(in).sliced(start));
            } else {
                i = start; // held for the line they open
            }
            break;
        }
        if (in[i] == '>' && (m_promptExpected || m_promptAnywhere) && m_entryMode == EntryMode::None) {
            // The prompt has no line end; its blank may come with the next
            // read, and then goes with it.
            if (i + 1 >= n) {
                push(FramedUnit::Prompt, QByteArrayView(in).sliced(start), ">");
                m_promptExpected = false;
                m_skipBlank = true;
                i = n;
                break;
            }
            const qsizetype end = in[i + 1] == ' ' ? i + 2 : i + 1;
            push(FramedUnit::Prompt, QByteArrayView(in).sliced(start, end - start), ">");
            m_promptExpected = false;
            i = end;
            continue;
        }
        qsizetype e = i;
        while (e < n && !IsBreak(in[e]))
            ++e;
        if (e == n) {
            if (n - i > kLineMax) {
                EndEntry(out);
                push(FramedUnit::Fragment, QByteArrayView(in).sliced(start));
                m_fragment = true;
                i = n;
            } else {
                i = start; // held until its line is whole
            }
            break;
        }
        qsizetype t = e + 1;
        if (in[e] == '\r' && t < n && in[t] == '\n')
            ++t;
        // The read ends after the line's CR, whose LF may open the next
        // read; after a whole CR LF the next read's LF is a line of its own.
        const bool crClosesRead = in[e] == '\r' && t == e + 1 && t == n;
        const QByteArrayView raw = QByteArrayView(in).sliced(start, t - start);
        const QByteArrayView line = Trimmed(QByteArrayView(in).sliced(i, e - i));
        const bool blankBefore = i > start;
        if (e - i > kLineMax) {
            EndEntry(out);
            push(FramedUnit::Fragment, raw);
            m_skipLf = crClosesRead;
            i = t;
            continue;
        }
        if (m_entryMode == EntryMode::Pdu) {
            // The line after the header is its PDU when it is hex digits;
            // otherwise the header stands alone and this line is read anew.
            if (!line.isEmpty() && std::all_of(line.begin(), line.end(), IsHexDigit)) {
                m_entry.bytes.append(raw);
                m_skipLf = crClosesRead;
                EndEntry(out);
                i = t;
                continue;
            }
            EndEntry(out);
        } else if (m_entryMode == EntryMode::Text) {
            // A body runs to the blank line before its final result, or to
            // the next entry of a listing.
            const bool ends = (blankBefore && IsFinalResult(line)) ||
                              (m_entryList && line.startsWith("+CMGL:")) ||
                              m_entry.bytes.size() + raw.size() > kBodyMax;
            if (!ends) {
                m_entry.bytes.append(raw);
                m_skipLf = crClosesRead;
                i = t;
                continue;
            }
            EndEntry(out);
        }
        m_skipLf = crClosesRead;
        if (IsPduEntryHeader(line) || IsTextEntryHeader(line)) {
            m_entryMode = IsPduEntryHeader(line) ? EntryMode::Pdu : EntryMode::Text;
            m_entryList = line.startsWith("+CMGL");
            m_entry = FramedUnit();
            m_entry.kind = FramedUnit::Entry;
            m_entry.bytes = raw.toByteArray();
            m_entry.line = line.toByteArray();
            i = t;
            continue;
        }
        push(FramedUnit::Line, raw, line);
        const auto count = m_fetchDataOnly ? FetchAnnounced(line) : DataAnnounced(line);
        if (count && *count > 0) {
            out.back().dataFollows = true;
            m_dataLeft = *count;
            // Data follows the header's CR LF; after a lone CR it may start at once.
            m_skipLf = in[e] == '\r' && t == e + 1;
        }
        i = t;
    }
    m_buf.remove(0, i);
}
