// The router of everything the module sends, driven by a random session:
// transmits of any party (commands that prompt, fetch, dial, connect, and
// raw bytes), reads of any size and content, time passing and the port
// cutting off. Checks that every received byte reaches exactly one party,
// in order, and that nothing stays owed once its exchange ended.
#include "FuzzOrder.h"
#include "serial/ReplyRouter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace {

const char* const kCommands[] = {
    "AT\r\n",           "AT+CMGS=20\r\n",         "AT+CIPSEND\r\n",   "AT+CIPRXGET=2,1460\r\n",
    "ATD10086;\r\n",    "AT+CIPSTART=\"TCP\",\"1.2.3.4\",80\r\n", "AT+CMMSDOWN=\"PIC\",10,5000\r\n",
    "AT+CPIN?\r\n",     "AT+CMGR=1\r\n",          "AT+HTTPREAD\r\n",  "AT+CIPSTATUS\r\n",
    "AT+CREG?\r\n",     "0011000B81\x1A",         "ATH\r\n",          "AT+CIPRXGET?\r\n",
    "AT+CSQ",
};

// Replies and codes the reads are made of, so that the fuzzer reaches the
// framing's corners quickly; raw bytes mix in.
const char* const kPieces[] = {
    "\r\nOK\r\n", "\r\nERROR\r\n", "\r\n> ", "\r\n+CIPRXGET: 2,5,0\r\n", "\r\nRDY\r\n", "\r\nRING\r\n",
    "\r\n+CLIP: \"1\",129,\"\",0,\"OK\",0\r\n", "\r\nNO CARRIER\r\n", "\r\nCONNECT OK\r\n", "\r\nCONNECT\r\n",
    "\r\nSEND OK\r\n", "\r\n+CMTI: \"SM\",1\r\n", "\r\n+CMGR: \"REC READ\",\"1\"\r\n", "\r\n+CMGR: 0,,5\r\n",
    "\r\n+HTTPREAD: 3\r\n", "\r\nSTATE: IP INITIAL\r\n", "\r\n+CREG: 1\r\n", "\r", "\n", "\r\nCLOSED\r\n",
};

struct Session {
    ReplyRouter router;
    QByteArray received;
    std::map<int, QByteArray> got;
    qsizetype out = 0;
    std::map<int, bool> sent;

    void Take(const std::vector<RouterEvent>& events) {
        for (const RouterEvent& e : events) {
            if (e.kind == RouterEvent::Ended) {
                if (!sent[int(e.owner)])
                    std::abort(); // an end for a party that never sent
                continue;
            }
            if (e.bytes.isEmpty())
                std::abort();
            got[int(e.owner)] += e.bytes;
            out += e.bytes.size();
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Session s;
    qint64 now = 0;
    std::size_t i = 0;
    auto next = [&]() -> std::uint8_t { return i < size ? data[i++] : 0; };
    while (i < size) {
        const std::uint8_t op = next();
        switch (op % 8) {
        case 0:
        case 1: { // a party sends
            const auto party = static_cast<Party>(2 + next() % 6);
            s.sent[int(party)] = true;
            const char* command = kCommands[next() % (sizeof kCommands / sizeof *kCommands)];
            s.router.NoteTransmit(party, QByteArrayView(command), now, next());
            break;
        }
        case 2:
        case 3: { // a read of raw bytes
            const std::size_t n = std::min<std::size_t>(next() % 64, size - i);
            const QByteArray chunk(reinterpret_cast<const char*>(data + i), static_cast<qsizetype>(n));
            i += n;
            s.received += chunk;
            s.Take(s.router.Route(chunk, now, op & 0x10));
            break;
        }
        case 4:
        case 5: { // a read made of known pieces
            QByteArray chunk;
            for (int k = next() % 4; k >= 0; --k)
                chunk += kPieces[next() % (sizeof kPieces / sizeof *kPieces)];
            s.received += chunk;
            s.Take(s.router.Route(chunk, now, op & 0x10));
            break;
        }
        case 6: // time passes
            now += next() * 1000;
            s.Take(s.router.Expire(now));
            if (s.router.NextDeadline() >= 0 && s.router.NextDeadline() <= now)
                std::abort(); // an exchange past its time still open
            break;
        case 7: // the port closes
            s.Take(s.router.EndAll(ExchangeEnd::PortClosed));
            if (!s.router.Idle() || s.router.NextDeadline() != -1 || s.router.Held() != 0)
                std::abort(); // something still owed after the close
            break;
        }
        if (s.out + s.router.Held() != s.received.size())
            std::abort(); // a byte lost or given twice
    }
    s.Take(s.router.EndAll(ExchangeEnd::PortClosed));
    if (s.out != s.received.size() || !s.router.Idle())
        std::abort();
    for (const auto& [party, bytes] : s.got)
        if (!InOrder(bytes, s.received))
            std::abort();
    return 0;
}
