#include "serial/CipRxGet.h"

namespace {

constexpr QByteArrayView kTag("+CIPRXGET:");

void SkipBlanks(QByteArrayView s, qsizetype& i) {
    while (i < s.size() && s[i] == ' ')
        ++i;
}

// Up to nine digits; false when there are none or more.
bool ReadNumber(QByteArrayView s, qsizetype& i, int& out) {
    const qsizetype start = i;
    long long value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (i - start >= 9)
            return false;
        value = value * 10 + (s[i] - '0');
        ++i;
    }
    if (i == start)
        return false;
    out = static_cast<int>(value);
    return true;
}

bool Expect(QByteArrayView s, qsizetype& i, char c) {
    SkipBlanks(s, i);
    if (i >= s.size() || s[i] != c)
        return false;
    ++i;
    SkipBlanks(s, i);
    return true;
}

} // namespace

bool CipRxGetReader::IsDataNotice(QByteArrayView line) {
    if (!line.startsWith(kTag))
        return false;
    qsizetype i = kTag.size();
    SkipBlanks(line, i);
    if (i >= line.size() || line[i] != '1')
        return false;
    ++i;
    SkipBlanks(line, i);
    if (i == line.size())
        return true;
    // "+CIPRXGET: 1,<link>" where links are numbered.
    int link = 0;
    if (!Expect(line, i, ',') || !ReadNumber(line, i, link))
        return false;
    SkipBlanks(line, i);
    return i == line.size();
}

std::optional<CipFetchHeader> CipRxGetReader::ParseFetchHeader(QByteArrayView line) {
    if (!line.startsWith(kTag))
        return std::nullopt;
    qsizetype i = kTag.size();
    SkipBlanks(line, i);
    if (i >= line.size() || line[i] != '2')
        return std::nullopt;
    ++i;
    CipFetchHeader h;
    if (!Expect(line, i, ',') || !ReadNumber(line, i, h.count) || !Expect(line, i, ',') ||
        !ReadNumber(line, i, h.left))
        return std::nullopt;
    // "+CIPRXGET: 2,<link>,<read>,<rest>" where links are numbered.
    const qsizetype afterTwo = i;
    SkipBlanks(line, i);
    if (i < line.size() && line[i] == ',') {
        CipFetchHeader linked;
        if (!Expect(line, i, ',') || !ReadNumber(line, i, linked.left))
            return std::nullopt;
        linked.count = h.left;
        h = linked;
    } else {
        i = afterTwo;
    }
    SkipBlanks(line, i);
    if (i != line.size() || h.count > kFetchMax)
        return std::nullopt;
    return h;
}

void CipRxGetReader::Feed(QByteArrayView bytes, std::vector<CipEvent>& out) {
    std::vector<FramedUnit> units;
    m_framer.Feed(bytes, units);
    for (FramedUnit& u : units) {
        switch (u.kind) {
        case FramedUnit::Prompt:
            // Wherever a line starts, whatever follows it in the same read:
            // the module waits for the payload.
            out.push_back({CipEvent::Prompt, {}, 0});
            break;
        case FramedUnit::Data: {
            const int taken = static_cast<int>(std::min<qsizetype>(u.bytes.size(), m_dataLeft));
            if (!out.empty() && out.back().kind == CipEvent::Data)
                out.back().bytes.append(u.bytes);
            else
                out.push_back({CipEvent::Data, std::move(u.bytes), 0});
            // Counted here, unit by unit: the framer may already be inside
            // the next reply's data.
            m_dataLeft -= taken;
            if (m_dataLeft == 0)
                m_awaitOk = true;
            break;
        }
        case FramedUnit::Line:
        case FramedUnit::Entry:
            if (u.dataFollows)
                m_dataLeft = LineFramer::FetchAnnounced(u.line).value_or(0);
            if (!u.line.isEmpty())
                EndLine(u.line, out);
            break;
        case FramedUnit::Fragment: // an over-long line is no reply
        case FramedUnit::Tail:
            break;
        }
    }
}

void CipRxGetReader::EndLine(const QByteArray& line, std::vector<CipEvent>& out) {
    if (m_awaitOk) {
        m_awaitOk = false;
        out.push_back({CipEvent::FetchDone, {}, m_left});
        if (line == "OK")
            return; // the fetch reply's own OK, not a reply to anything else
    }
    if (const auto header = ParseFetchHeader(line)) {
        m_left = header->left;
        // Its data, if any, the framer takes by count.
        if (header->count == 0)
            m_awaitOk = true;
        return;
    }
    out.push_back({CipEvent::Line, line, 0});
}
