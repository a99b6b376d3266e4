#include "codec/SmsReplyReader.h"

namespace {

void SkipBlanks(QByteArrayView s, qsizetype& i) {
    while (i < s.size() && s[i] == ' ')
        ++i;
}

// Up to six digits; false when there are none or more.
bool ReadNumber(QByteArrayView s, qsizetype& i, int& out) {
    SkipBlanks(s, i);
    const qsizetype start = i;
    int value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (i - start >= 6)
            return false;
        value = value * 10 + (s[i] - '0');
        ++i;
    }
    if (i == start)
        return false;
    out = value;
    SkipBlanks(s, i);
    return true;
}

bool Expect(QByteArrayView s, qsizetype& i, char c) {
    SkipBlanks(s, i);
    if (i >= s.size() || s[i] != c)
        return false;
    ++i;
    return true;
}

// An optional quoted field: "" or "<text without quotes>", or nothing.
bool SkipOptionalQuoted(QByteArrayView s, qsizetype& i) {
    SkipBlanks(s, i);
    if (i < s.size() && s[i] == '"') {
        const qsizetype close = s.indexOf('"', i + 1);
        if (close < 0)
            return false;
        i = close + 1;
    }
    SkipBlanks(s, i);
    return true;
}

bool StartsWithTag(QByteArrayView line, QByteArrayView tag, qsizetype& i) {
    if (!line.startsWith(tag))
        return false;
    i = tag.size();
    return true;
}

bool IsHexLine(QByteArrayView line) {
    if (line.isEmpty())
        return false;
    for (const char c : line)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

std::optional<SmsNewMessage> SmsReplyReader::ParseNewMessage(QByteArrayView line) {
    qsizetype i = 0;
    if (!StartsWithTag(line, "+CMTI:", i))
        return std::nullopt;
    SkipBlanks(line, i);
    SmsNewMessage m;
    if (i < line.size() && line[i] == '"') {
        const qsizetype close = line.indexOf('"', i + 1);
        if (close < 0 || close - i - 1 > 8)
            return std::nullopt;
        m.mem = line.sliced(i + 1, close - i - 1).toByteArray();
        i = close + 1;
    } else {
        return std::nullopt;
    }
    if (!Expect(line, i, ',') || !ReadNumber(line, i, m.index) || i != line.size())
        return std::nullopt;
    return m;
}

std::optional<SmsStoreEntry> SmsReplyReader::ParseListHeader(QByteArrayView line) {
    qsizetype i = 0;
    SmsStoreEntry e;
    if (!StartsWithTag(line, "+CMGL:", i) || !ReadNumber(line, i, e.index) || !Expect(line, i, ',') ||
        !ReadNumber(line, i, e.stat) || !Expect(line, i, ',') || !SkipOptionalQuoted(line, i) ||
        !Expect(line, i, ',') || !ReadNumber(line, i, e.length) || i != line.size())
        return std::nullopt;
    return e;
}

std::optional<SmsStoreEntry> SmsReplyReader::ParseReadHeader(QByteArrayView line) {
    qsizetype i = 0;
    SmsStoreEntry e;
    if (!StartsWithTag(line, "+CMGR:", i) || !ReadNumber(line, i, e.stat) || !Expect(line, i, ',') ||
        !SkipOptionalQuoted(line, i) || !Expect(line, i, ',') || !ReadNumber(line, i, e.length) ||
        i != line.size())
        return std::nullopt;
    return e;
}

std::optional<bool> SmsReplyReader::ParseFinal(QByteArrayView line) {
    if (line == "OK")
        return true;
    if (line == "ERROR" || line.startsWith("+CMS ERROR:") || line.startsWith("+CME ERROR:"))
        return false;
    return std::nullopt;
}

void SmsReplyReader::Reset() { m_framer.Reset(); }

void SmsReplyReader::Feed(QByteArrayView bytes, std::vector<SmsReplyEvent>& out) {
    std::vector<FramedUnit> units;
    m_framer.Feed(bytes, units);
    for (const FramedUnit& u : units) {
        if (u.kind == FramedUnit::Entry) {
            EndEntry(u, out);
        } else if (u.kind == FramedUnit::Line) {
            EndLine(u.line, out);
        }
        // An over-long line is no reply (nor a PDU): dropped, as by every reader.
    }
}

void SmsReplyReader::EndEntry(const FramedUnit& u, std::vector<SmsReplyEvent>& out) {
    std::optional<SmsStoreEntry> header = ParseListHeader(u.line);
    if (!header)
        header = ParseReadHeader(u.line);
    if (!header) {
        EndLine(u.line, out); // a text-mode entry: not one of ours
        return;
    }
    // The line after the header is its PDU; the framer joins it only when it
    // is hex digits, so a missing PDU leaves the entry without one.
    SmsReplyEvent e;
    e.kind = SmsReplyEvent::Entry;
    e.entry = *header;
    const QList<QByteArray> lines = u.bytes.split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (!line.isEmpty() && line != u.line && IsHexLine(line)) {
            e.entry.pdu = line;
            break;
        }
    }
    out.push_back(std::move(e));
}

void SmsReplyReader::EndLine(const QByteArray& line, std::vector<SmsReplyEvent>& out) {
    if (line.isEmpty())
        return;
    if (auto notice = ParseNewMessage(line)) {
        SmsReplyEvent e;
        e.kind = SmsReplyEvent::Notice;
        e.index = notice->index;
        e.mem = notice->mem;
        out.push_back(std::move(e));
        return;
    }
    if (auto final = ParseFinal(line)) {
        SmsReplyEvent e;
        e.kind = SmsReplyEvent::Final;
        e.ok = *final;
        out.push_back(std::move(e));
        return;
    }
    SmsReplyEvent e;
    e.line = line;
    out.push_back(std::move(e));
}
