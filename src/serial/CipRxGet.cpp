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
    SkipBlanks(line, i);
    if (i != line.size() || h.count > kFetchMax)
        return std::nullopt;
    return h;
}

void CipRxGetReader::Feed(QByteArrayView bytes, std::vector<CipEvent>& out) {
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        switch (m_state) {
        case State::Data: {
            const qsizetype take = std::min<qsizetype>(m_dataLeft, n - i);
            if (!out.empty() && out.back().kind == CipEvent::Data)
                out.back().bytes.append(bytes.sliced(i, take));
            else
                out.push_back({CipEvent::Data, bytes.sliced(i, take).toByteArray(), 0});
            i += take;
            m_dataLeft -= static_cast<int>(take);
            if (m_dataLeft == 0) {
                m_state = State::Lines;
                m_awaitOk = true;
            }
            break;
        }
        case State::SkipLf:
            // The LF of the header's CR LF; what follows is data.
            if (bytes[i] == '\n')
                ++i;
            m_state = State::Data;
            break;
        case State::Lines: {
            const char c = bytes[i++];
            if (m_skipBlank) {
                m_skipBlank = false;
                if (c == ' ')
                    break;
            }
            if (c == '>' && m_line.isEmpty() && !m_lineTooLong) {
                // The prompt, wherever a line starts and whatever follows
                // it in the same read: the module waits for the payload.
                out.push_back({CipEvent::Prompt, {}, 0});
                m_skipBlank = true;
            } else if (c == '\r' || c == '\n') {
                EndLine(out);
                if (m_state == State::SkipLf && c == '\n')
                    m_state = State::Data;
            } else if (m_line.size() < kLineMax) {
                m_line.append(c);
            } else {
                m_lineTooLong = true;
            }
            break;
        }
        }
    }
}

void CipRxGetReader::EndLine(std::vector<CipEvent>& out) {
    if (m_line.isEmpty()) {
        m_lineTooLong = false;
        return;
    }
    QByteArray line;
    line.swap(m_line);
    const bool tooLong = m_lineTooLong;
    m_lineTooLong = false;
    if (m_awaitOk) {
        m_awaitOk = false;
        out.push_back({CipEvent::FetchDone, {}, m_left});
        if (line == "OK")
            return; // the fetch reply's own OK, not a reply to anything else
    }
    if (!tooLong) {
        if (const auto header = ParseFetchHeader(line)) {
            m_left = header->left;
            if (header->count > 0) {
                m_dataLeft = header->count;
                m_state = State::SkipLf;
            } else {
                m_awaitOk = true;
            }
            return;
        }
    }
    out.push_back({CipEvent::Line, std::move(line), 0});
}
