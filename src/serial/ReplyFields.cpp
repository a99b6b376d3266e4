/*
 * Cuts a reply line into parts without copying: the views returned point into the caller's bytes,
 * which must outlive them. ValueOf's result suits Fields, whose trimmed items suit Number and
 * Quoted, since those two trim nothing; text that doesn't fit gives nullopt.
 */
#include "serial/ReplyFields.h"

#include <algorithm>

namespace replyfields {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView TrimBlanks(QByteArrayView s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

std::optional<QByteArrayView> ValueOf(QByteArrayView line, QByteArrayView tag) {
    line = TrimBlanks(line);
    if (!line.startsWith(tag))
        return std::nullopt;
    return TrimBlanks(line.sliced(tag.size()));
}

// Commas inside quotes don't split: "a,b", 2 gives "a,b" with its quotes, then 2. An empty value
// gives one empty field.
std::optional<std::vector<QByteArrayView>> Fields(QByteArrayView value) {
    std::vector<QByteArrayView> out;
    bool quoted = false;
    qsizetype start = 0;
    // The step past the last byte pushes the final field, which no comma ends.
    for (qsizetype i = 0; i <= value.size(); ++i) {
        if (i < value.size() && value[i] == '"') {
            quoted = !quoted;
            continue;
        }
        if (i == value.size() || (!quoted && value[i] == ',')) {
            out.push_back(TrimBlanks(value.sliced(start, i - start)));
            start = i + 1;
        }
    }
    if (quoted)
        return std::nullopt;
    return out;
}

std::optional<int> Number(QByteArrayView field, int maxDigits) {
    // Nine digits at most keep v within 999999999, which fits a 32-bit int.
    maxDigits = std::clamp(maxDigits, 1, 9);
    if (field.isEmpty() || field.size() > maxDigits)
        return std::nullopt;
    int v = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::optional<QByteArrayView> Quoted(QByteArrayView field) {
    if (field.size() < 2 || field.front() != '"' || field.back() != '"')
        return std::nullopt;
    const QByteArrayView inner = field.sliced(1, field.size() - 2);
    // Refuses "a"b", as there is no escape for an inner quote.
    if (inner.contains('"'))
        return std::nullopt;
    return inner;
}

} // namespace replyfields
