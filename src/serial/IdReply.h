#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Reads one identification value out of a module reply, as the
// identification sequence expects it: one or more CR/LF first, then
// (optionally) a literal prefix such as "Revision:", then, after any white
// space, the first word. The word is cut to kIdFieldMax bytes. A reply that
// does not match up to the word gives an empty result.
constexpr qsizetype kIdFieldMax = 63;

QByteArray ParseIdReply(QByteArrayView reply, QByteArrayView prefix = {});

// The firmware revision out of AT+CGMR's reply: after "Revision:" (the
// SIM900 and SIM800), else after "+CGMR:" (the LTE families), which is a
// sign of the family itself.
struct RevisionReply {
    QByteArray value;
    bool prefixed = false; // it came after "+CGMR:"
};
RevisionReply ParseRevisionReply(QByteArrayView reply);
