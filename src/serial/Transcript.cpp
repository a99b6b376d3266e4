#include "serial/Transcript.h"

namespace {

constexpr std::uint32_t kDayMs = 24u * 60u * 60u * 1000u;

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "HH:MM:SS:mmm", each field in range.
std::optional<std::uint32_t> ParseTime(QByteArrayView t) {
    if (t.size() != 12 || t[2] != ':' || t[5] != ':' || t[8] != ':')
        return std::nullopt;
    auto number = [&](qsizetype at, qsizetype n) -> int {
        int v = 0;
        for (qsizetype i = at; i < at + n; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return -1;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    const int h = number(0, 2), m = number(3, 2), s = number(6, 2), ms = number(9, 3);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || ms < 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(((h * 60 + m) * 60 + s) * 1000 + ms);
}

} // namespace

QByteArray TranscriptHeader(QByteArrayView zone, QByteArrayView port) {
    QByteArray header = QByteArrayLiteral("# Quillet transcript 1\n# time (HH:MM:SS:mmm, ");
    header += zone;
    header += QByteArrayLiteral(") TX|RX \"bytes\" (\\r \\n \\t \\\\ \\\" \\xHH escaped)\n");
    if (!port.isEmpty())
        header += QByteArrayLiteral("# port ") + QuoteBytes(port) + '\n';
    return header;
}

QByteArray QuoteBytes(QByteArrayView bytes) {
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() + 2 + bytes.size() / 4);
    out += '"';
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default:
            if (b >= 0x20 && b < 0x7F) {
                out += c;
            } else {
                out += "\\x";
                out += digits[b >> 4];
                out += digits[b & 0xF];
            }
        }
    }
    out += '"';
    return out;
}

QByteArray FormatTranscriptRecord(const TranscriptRecord& r) {
    const std::uint32_t ms = r.msOfDay % kDayMs;
    QByteArray line = QByteArray::number(ms / 3'600'000).rightJustified(2, '0') + ':' +
                      QByteArray::number(ms / 60'000 % 60).rightJustified(2, '0') + ':' +
                      QByteArray::number(ms / 1000 % 60).rightJustified(2, '0') + ':' +
                      QByteArray::number(ms % 1000).rightJustified(3, '0');
    line += r.transmit ? " TX " : " RX ";
    line += QuoteBytes(r.bytes);
    line += '\n';
    return line;
}

std::optional<TranscriptRecord> ParseTranscriptLine(QByteArrayView line, QString* error) {
    error->clear();
    if (line.endsWith('\r'))
        line.chop(1);
    qsizetype i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    if (i == line.size() || line[i] == '#')
        return std::nullopt;
    auto fail = [error](const char* why) {
        *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    const qsizetype timeEnd = line.indexOf(' ', i);
    if (timeEnd < 0)
        return fail("expected: time TX|RX \"bytes\"");
    const auto time = ParseTime(line.sliced(i, timeEnd - i));
    if (!time)
        return fail("bad time, expected HH:MM:SS:mmm");
    i = timeEnd + 1;
    TranscriptRecord r;
    r.msOfDay = *time;
    const QByteArrayView rest = line.sliced(i);
    if (rest.startsWith("TX "))
        r.transmit = true;
    else if (!rest.startsWith("RX "))
        return fail("bad direction, expected TX or RX");
    i += 3;
    if (i >= line.size() || line[i] != '"')
        return fail("expected the bytes in double quotes");
    for (++i;; ++i) {
        if (i >= line.size())
            return fail("missing closing double quote");
        const char c = line[i];
        if (c == '"')
            break;
        if (r.bytes.size() >= kMaxTranscriptRecordBytes)
            return fail("record too long");
        if (c != '\\') {
            r.bytes += c;
            continue;
        }
        if (++i >= line.size())
            return fail("backslash at the end of the line");
        switch (line[i]) {
        case 'r': r.bytes += '\r'; break;
        case 'n': r.bytes += '\n'; break;
        case 't': r.bytes += '\t'; break;
        case '\\': r.bytes += '\\'; break;
        case '"': r.bytes += '"'; break;
        case 'x': {
            if (i + 2 >= line.size())
                return fail("\\x needs two hex digits");
            const int hi = HexValue(line[i + 1]);
            const int lo = HexValue(line[i + 2]);
            if (hi < 0 || lo < 0)
                return fail("\\x needs two hex digits");
            r.bytes += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            return fail("unknown escape");
        }
    }
    for (++i; i < line.size(); ++i)
        if (line[i] != ' ' && line[i] != '\t')
            return fail("text after the closing double quote");
    return r;
}

TranscriptParse ParseTranscript(QByteArrayView text) {
    TranscriptParse out;
    qsizetype start = 0;
    int lineNo = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        ++lineNo;
        QString error;
        std::optional<TranscriptRecord> r = ParseTranscriptLine(text.sliced(start, end - start), &error);
        if (!error.isEmpty()) {
            out.error = error;
            out.errorLine = lineNo;
            return out;
        }
        if (r)
            out.records.push_back(std::move(*r));
        start = end + 1;
    }
    return out;
}

std::uint32_t TranscriptGapMs(std::uint32_t from, std::uint32_t to) {
    from %= kDayMs;
    to %= kDayMs;
    return to >= from ? to - from : kDayMs - from + to;
}
