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

void SmsReplyReader::Reset() {
    m_line.clear();
    m_lineTooLong = false;
    m_header.reset();
}

void SmsReplyReader::Feed(QByteArrayView bytes, std::vector<SmsReplyEvent>& out) {
    for (const char c : bytes) {
        if (c == '\r' || c == '\n') {
            EndLine(out);
        } else if (m_line.size() < kLineMax) {
            m_line.append(c);
        } else {
            m_lineTooLong = true;
        }
    }
}

void SmsReplyReader::EndLine(std::vector<SmsReplyEvent>& out) {
    if (m_line.isEmpty()) {
        m_lineTooLong = false;
        return;
    }
    QByteArray line;
    line.swap(m_line);
    const bool tooLong = m_lineTooLong;
    m_lineTooLong = false;

    if (m_header) {
        // The line after a header is its PDU. Anything else means the PDU is
        // missing: the entry goes out without one and the line is read anew.
        SmsReplyEvent e;
        e.kind = SmsReplyEvent::Entry;
        e.entry = *m_header;
        m_header.reset();
        if (!tooLong && IsHexLine(line)) {
            e.entry.pdu = std::move(line);
            out.push_back(std::move(e));
            return;
        }
        out.push_back(std::move(e));
    }
    if (tooLong) {
        SmsReplyEvent e;
        e.line = std::move(line);
        out.push_back(std::move(e));
        return;
    }
    if (auto header = ParseListHeader(line)) {
        m_header = header;
        return;
    }
    if (auto header = ParseReadHeader(line)) {
        m_header = header;
        return;
    }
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
    e.line = std::move(line);
    out.push_back(std::move(e));
}
