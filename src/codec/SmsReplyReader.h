#pragma once

#include "serial/LineFramer.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

// Splits the module's replies to AT+CMGL and AT+CMGR in PDU mode into events,
// across reads of any size: a 30-message listing runs to many reads, and a
// read may end anywhere, inside a header or a PDU. Framing is by lines:
//   +CMGL: <index>,<stat>,[<alpha>],<length>   then one line of PDU hex
//   +CMGR: <stat>,[<alpha>],<length>           then one line of PDU hex
// and the reply ends with "OK", "ERROR", "+CMS ERROR: <n>" or
// "+CME ERROR: <n>". A "+CMTI" notice may land anywhere in between.
// No widgets, no I/O: bytes in, events out.
struct SmsStoreEntry {
    int index = -1; // -1 for AT+CMGR, which names none
    int stat = 0;   // 0 REC UNREAD, 1 REC READ, 2 STO UNSENT, 3 STO SENT
    int length = 0; // TPDU octets as the header announces them
    QByteArray pdu; // hex digits; empty when no hex line followed the header
    QByteArray store; // the store it was read from when not the user's ("ME"); empty otherwise
};

struct SmsReplyEvent {
    enum Kind {
        Entry,   // a stored message: `entry`
        Notice,  // "+CMTI: <mem>,<index>": `index`, `mem`
        Final,   // the reply's end: `ok`
        Line,    // any other line (echo, noise), without CR/LF
    };
    Kind kind = Line;
    SmsStoreEntry entry;
    int index = -1;
    QByteArray mem;
    bool ok = false;
    QByteArray line;
};

struct SmsNewMessage {
    QByteArray mem;
    int index = 0;
};

class SmsReplyReader {
public:
    // Longest line kept; the rest of a longer line is dropped. A PDU is at
    // most 2 * (12 + 164) digits.
    static constexpr int kLineMax = LineFramer::kLineMax;

    // Starts afresh: the reply of a new command, or after the port changed.
    void Reset();
    void Feed(QByteArrayView bytes, std::vector<SmsReplyEvent>& out);

    // "+CMTI: "SM",3" (a blank after the colon optional).
    static std::optional<SmsNewMessage> ParseNewMessage(QByteArrayView line);
    // "+CMGL: 3,0,,24" / "+CMGL: 3,0,"name",24"; the PDU is not filled in.
    static std::optional<SmsStoreEntry> ParseListHeader(QByteArrayView line);
    // "+CMGR: 0,,24"
    static std::optional<SmsStoreEntry> ParseReadHeader(QByteArrayView line);
    // "OK" gives true, an error result false, anything else nothing.
    static std::optional<bool> ParseFinal(QByteArrayView line);

private:
    void EndEntry(const FramedUnit& u, std::vector<SmsReplyEvent>& out);
    void EndLine(const QByteArray& line, std::vector<SmsReplyEvent>& out);

    LineFramer m_framer;
};
