#include "serial/IdReply.h"

#include <algorithm>

namespace {
// White space as the C locale's isspace() knows it; bytes from 0x80 up are
// never white space, so GBK text stays inside the word.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

QByteArray ParseIdReply(QByteArrayView reply, QByteArrayView prefix) {
    qsizetype i = 0;
    const qsizetype n = reply.size();
    // At least one line break must open the reply.
    while (i < n && (reply[i] == '\r' || reply[i] == '\n'))
        ++i;
    if (i == 0)
        return {};
    if (!prefix.isEmpty()) {
        if (n - i < prefix.size() || reply.sliced(i, prefix.size()) != prefix)
            return {};
        i += prefix.size();
    }
    while (i < n && IsSpace(reply[i]))
        ++i;
    // The text ends at its NUL, as the reply in the shared buffer does.
    const qsizetype start = i;
    while (i < n && reply[i] != '\0' && !IsSpace(reply[i]))
        ++i;
    const qsizetype len = std::min(i - start, kIdFieldMax);
    return reply.sliced(start, len).toByteArray();
}

RevisionReply ParseRevisionReply(QByteArrayView reply) {
    RevisionReply r;
    r.value = ParseIdReply(reply, "Revision:");
    if (r.value.isEmpty()) {
        r.value = ParseIdReply(reply, "+CGMR:");
        r.prefixed = !r.value.isEmpty();
    }
    return r;
}
