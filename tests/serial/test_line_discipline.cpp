// Sessions on the one line, with a fake port and a fake clock: what goes on
// the wire, and what each sender hears, for the ways pages and the console
// meet on it.
#include "support/PartyName.h"
#include "serial/LineDiscipline.h"
#include "serial/ReplyCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* Name(Party p) { return testsupport::PartyName(p); }

std::string Escaped(QByteArrayView bytes) {
    std::string out;
    for (char c : bytes)
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n")
             : c == '\x1a' ? std::string("^Z") : c == '\x1b' ? std::string("ESC") : std::string(1, c);
    return out;
}

// One step: a send, a read from the module, or time passing (the driver
// then ends what is due and lets held commands go, as ModuleLine does).
struct Step {
    enum Kind { Send, Read, Wait, Close, Withdraw } kind;
    Party party = Party::Shown;
    std::string bytes;
    qint64 ms = 0;
};
Step Send(Party p, std::string b) { return {Step::Send, p, std::move(b)}; }
Step Read(std::string b) { return {Step::Read, Party::Shown, std::move(b)}; }
Step Wait(qint64 ms) { return {Step::Wait, Party::Shown, {}, ms}; }
Step Close() { return {Step::Close, Party::Shown, {}, 0}; }
Step Withdraw(Party p) { return {Step::Withdraw, p, {}, 0}; }

struct Row {
    const char* name;
    int baud;
    std::vector<Step> steps;
    std::vector<std::string> wire;   // "Party:bytes" for every write, in order
    std::vector<std::string> events; // what each sender heard, in order
};

std::string CodeName(int code) {
    switch (code) {
    case WM_RSP_OK: return "ok";
    case WM_RSP_ERROR: return "error";
    case WM_RSP_CONNECT: return "connect";
    case WM_RSP_RXGET: return "data";
    case WM_RSP_CLOSED: return "closed";
    case WM_RSP_SHUT: return "shut";
    case WM_RSP_SEND_OK: return "sendok";
    case WM_RSP_PROMPT: return "prompt";
    case WM_RSP_NEW_SMS: return "newsms";
    default: return "other";
    }
}

std::string Describe(const RouterEvent& e) {
    switch (e.kind) {
    case RouterEvent::Reply:
        return std::string(Name(e.owner)) + " " + CodeName(e.code) + " [" + Escaped(e.bytes) + "]";
    case RouterEvent::Report:
        return "report [" + Escaped(e.bytes) + "]";
    case RouterEvent::Late:
        return std::string(Name(e.owner)) + " late [" + Escaped(e.bytes) + "]";
    case RouterEvent::Ended: {
        const char* why = e.end == ExchangeEnd::TimedOut ? "timed out" : e.end == ExchangeEnd::Restart ? "restart" : "closed";
        return std::string(Name(e.owner)) + (e.neverSent ? " dropped (" : " ended (") + why + ") " +
               Escaped(e.command);
    }
    }
    return "?";
}

struct Session {
    std::vector<std::string> wire;
    std::vector<std::string> events;
    LineDiscipline line;
    qint64 now = 0;

    explicit Session(int baud) {
        line.SetWriter([this](Party p, QByteArrayView bytes, bool) {
            wire.push_back(std::string(Name(p)) + ":" + Escaped(bytes));
            return true;
        });
        line.SetLineRate(baud);
    }
    void Take(const std::vector<RouterEvent>& out) {
        for (const RouterEvent& e : out)
            events.push_back(Describe(e));
    }
    void Run(const Step& s) {
        switch (s.kind) {
        case Step::Send:
            line.Send(s.party, QByteArray::fromStdString(s.bytes), false, now);
            return;
        case Step::Read:
            Take(line.Received(QByteArray::fromStdString(s.bytes), now, false));
            break;
        case Step::Wait:
            now += s.ms;
            Take(line.Expire(now));
            break;
        case Step::Close:
            Take(line.End(ExchangeEnd::PortClosed));
            break;
        case Step::Withdraw:
            line.Withdraw(s.party, now);
            return;
        }
        Take(line.Release(now));
    }
};

std::string Joined(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v)
        out += "\n  " + s;
    return out;
}

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"a dial held behind a slow console command never goes after a restart",
         115200,
         {Send(Party::Console, "AT+COPS=?\r\n"), Wait(5'000), Send(Party::Phone, "ATD10086;\r\n"), Wait(5'000),
          Read("\r\nRDY\r\n"), Wait(60'000)},
         {"Console:AT+COPS=?\\r\\n"},
         {"Console ended (restart) AT+COPS=?", "report [\\r\\nRDY\\r\\n]", "Phone dropped (restart) ATD10086;"}},

        {"a page's second command waits for its first",
         115200,
         {Send(Party::Mms, "AT+SAPBR=1,1\r\n"), Send(Party::Mms, "AT+SAPBR=1,1\r\n"), Read("\r\nOK\r\n"),
          Read("\r\nERROR\r\n")},
         {"Mms:AT+SAPBR=1,1\\r\\n", "Mms:AT+SAPBR=1,1\\r\\n"},
         {"Mms ok [\\r\\nOK\\r\\n]", "Mms error [\\r\\nERROR\\r\\n]"}},

        {"a page that starts over takes nothing of its earlier run",
         115200,
         {Send(Party::Mms, "AT+SAPBR=1,1\r\n"), Withdraw(Party::Mms), Send(Party::Mms, "ATE0\r\n"),
          Read("\r\nOK\r\n"), Read("\r\nOK\r\n")},
         {"Mms:AT+SAPBR=1,1\\r\\n", "Mms:ATE0\\r\\n"},
         {"Mms late [\\r\\nOK\\r\\n]", "Mms ok [\\r\\nOK\\r\\n]"}},

        {"the late answer of a command that timed out is not the next command's",
         115200,
         {Send(Party::Config, "AT+COPS?\r\n"), Wait(120'001), Send(Party::Config, "AT\r\n"),
          Read("\r\n+COPS: 0,0,\"CHINA MOBILE\"\r\n\r\nOK\r\n"), Read("\r\nOK\r\n")},
         {"Config:AT+COPS?\\r\\n", "Config:AT\\r\\n"},
         {"Config ended (timed out) AT+COPS?", "Config late [\\r\\n+COPS: 0,0,\"CHINA MOBILE\"\\r\\n]",
          "Config late [\\r\\nOK\\r\\n]", "Config ok [\\r\\nOK\\r\\n]"}},

        {"a shut asked while a send waits for its prompt goes after it, and its result is its own",
         115200,
         {Send(Party::TcpIp, "AT+CIPSEND\r\n"), Read("\r\n+PDP: DEACT\r\n"), Send(Party::TcpIp, "AT+CIPSHUT\r\n"),
          Send(Party::Console, "AT+CSQ\r\n"), Read("\r\nERROR\r\n"), Read("\r\nSHUT OK\r\n"),
          Read("\r\n+CSQ: 20,0\r\n\r\nOK\r\n")},
         {"TcpIp:AT+CIPSEND\\r\\n", "TcpIp:AT+CIPSHUT\\r\\n", "Console:AT+CSQ\\r\\n"},
         {"TcpIp other [\\r\\n+PDP: DEACT\\r\\n]", "TcpIp error [\\r\\nERROR\\r\\n]", "TcpIp shut [\\r\\nSHUT OK\\r\\n]",
          "Console ok [\\r\\n+CSQ: 20,0\\r\\n\\r\\nOK\\r\\n]"}},

        {"bytes without a line end wait for their sender's next send",
         115200,
         {Send(Party::Console, "AT"), Send(Party::Config, "AT+CPIN?\r\n"), Read("\r\n+CPIN: READY\r\n\r\nOK\r\n"),
          Wait(10'001), Send(Party::Console, "\r\n"), Read("\r\nOK\r\n")},
         {"Config:AT+CPIN?\\r\\n", "Console:AT\\r\\n"},
         {"Config ok [\\r\\n+CPIN: READY\\r\\n\\r\\nOK\\r\\n]", "Console ok [\\r\\nOK\\r\\n]"}},

        {"a lone line end opens no exchange",
         115200,
         {Send(Party::Console, "\r\n"), Send(Party::Console, "AT+CPIN?\r\n"),
          Read("\r\n+CPIN: READY\r\n\r\nOK\r\n"), Wait(60'000)},
         {"Console:\\r\\n", "Console:AT+CPIN?\\r\\n"},
         {"Console ok [\\r\\n+CPIN: READY\\r\\n\\r\\nOK\\r\\n]"}},

        {"a text-mode body and its Ctrl-Z sent apart are one payload",
         115200,
         {Send(Party::Console, "AT+CMGS=\"10086\"\r"), Read("\r\n> "), Send(Party::Console, "hello"),
          Send(Party::Console, "\x1a"), Read("\r\n+CMGS: 7\r\n\r\nOK\r\n"), Wait(120'000)},
         {"Console:AT+CMGS=\"10086\"\\r", "Console:hello", "Console:^Z"},
         {"Console prompt [\\r\\n> ]", "Console ok [\\r\\n+CMGS: 7\\r\\n\\r\\nOK\\r\\n]"}},

        {"announced data past the command's time is still the reply's",
         2400,
         // "+HTTPREAD: 600" at 9.9 s: 600 bytes take 2.5 s at 2400 baud.
         {Send(Party::Console, "AT+HTTPREAD\r\n"), Wait(9'900), Read("\r\n+HTTPREAD: 600\r\n"), Wait(1'000),
          Read(std::string(290, 'x') + "\r\nRING\r\n"), Wait(1'200),
          Read("\r\n+CMTI: \"SM\",1\r\nOK\r\n" + std::string(280, 'y')), Read("\r\nOK\r\n"), Wait(60'000)},
         {"Console:AT+HTTPREAD\\r\\n"},
         {"Console ok [\\r\\n+HTTPREAD: 600\\r\\n" + std::string(290, 'x') + "\\r\\nRING\\r\\n\\r\\n+CMTI: \"SM\",1\\r\\nOK\\r\\n" +
          std::string(280, 'y') + "\\r\\nOK\\r\\n]"}},

        {"a listing that keeps coming is not cut off",
         2400,
         {Send(Party::Sms, "AT+CMGL=4\r\n"), Wait(1'000), Read("\r\n+CMGL: 1,1,,5\r\n0001000000\r\n"), Wait(15'000),
          Read("\r\n+CMGL: 2,1,,5\r\n0001000000\r\n"), Wait(2'900), Read("\r\n+CMGL: 3,1,,5\r\n0001000000\r\n"),
          Wait(2'900), Read("\r\n+CMGL: 4,1,,5\r\n0001000000\r\n"), Wait(2'900), Read("\r\nOK\r\n"),
          Wait(60'000)},
         {"Sms:AT+CMGL=4\\r\\n"},
         {"Sms ok [\\r\\n+CMGL: 1,1,,5\\r\\n0001000000\\r\\n\\r\\n+CMGL: 2,1,,5\\r\\n0001000000\\r\\n\\r\\n+CMGL: 3,1,,5\\r\\n0001000000\\r\\n\\r\\n+CMGL: 4,1,,5\\r\\n0001000000\\r\\n\\r\\nOK\\r\\n]"}},

        {"a console's status query keeps its state line while a connection is awaited",
         115200,
         {Send(Party::TcpIp, "AT+CIPSTART=\"TCP\",\"127.0.0.1\",7\r\n"), Read("\r\nOK\r\n"),
          Send(Party::Console, "AT+CIPSTATUS\r\n"), Read("\r\nOK\r\n\r\nSTATE: TCP CONNECTING\r\n"),
          Read("\r\nCONNECT OK\r\n")},
         {"TcpIp:AT+CIPSTART=\"TCP\",\"127.0.0.1\",7\\r\\n", "Console:AT+CIPSTATUS\\r\\n"},
         {"TcpIp ok [\\r\\nOK\\r\\n]", "Console ok [\\r\\nOK\\r\\n]", "Console other [\\r\\nSTATE: TCP CONNECTING\\r\\n]",
          "TcpIp connect [\\r\\nCONNECT OK\\r\\n]"}},

        {"results after the OK and unsolicited codes reach their owners",
         115200,
         {Send(Party::Console, "AT+CUSD=1,\"*100#\"\r\n"), Read("\r\nOK\r\n"), Read("\r\n+CUSD: 0,\"balance\",15\r\n"),
          Send(Party::Console, "AT+CSQ\r\n"), Read("\r\n+CMT: ,24\r\n0891683108200005F0040D91\r\n"),
          Read("\r\n+CLCC: 1,0,2,0,0,\"10086\",129\r\n"), Read("\r\n+CSQ: 20,0\r\n\r\nOK\r\n")},
         {"Console:AT+CUSD=1,\"*100#\"\\r\\n", "Console:AT+CSQ\\r\\n"},
         {"Console ok [\\r\\nOK\\r\\n]", "Console other [\\r\\n+CUSD: 0,\"balance\",15\\r\\n]",
          "Sms other [\\r\\n+CMT: ,24\\r\\n]", "Sms other [0891683108200005F0040D91\\r\\n]",
          "Phone other [\\r\\n+CLCC: 1,0,2,0,0,\"10086\",129\\r\\n]", "Console ok [\\r\\n+CSQ: 20,0\\r\\n\\r\\nOK\\r\\n]"}},

        {"a report a set command sets off is not its answer",
         115200,
         {Send(Party::Console, "AT+CLIP=1\r\n"), Read("\r\n+CLIP: \"10086\",129\r\n\r\nOK\r\n"),
          Send(Party::Config, "AT+CREG=1\r\n"), Read("\r\n+CREG: 1\r\n\r\nOK\r\n")},
         {"Console:AT+CLIP=1\\r\\n", "Config:AT+CREG=1\\r\\n"},
         {"Phone other [\\r\\n+CLIP: \"10086\",129\\r\\n]", "Console ok [\\r\\nOK\\r\\n]", "report [\\r\\n+CREG: 1\\r\\n]",
          "Config ok [\\r\\nOK\\r\\n]"}},

        {"a close drops what waits and tells each sender once",
         115200,
         {Send(Party::Sms, "AT+CMGL=4\r\n"), Send(Party::Phone, "ATD10086;\r\n"), Send(Party::Config, "AT\r\n"),
          Close(), Wait(60'000)},
         {"Sms:AT+CMGL=4\\r\\n"},
         {"Sms ended (closed) AT+CMGL=4", "Phone dropped (closed) ATD10086;", "Config dropped (closed) AT"}},

        {"a sender that withdraws at its prompt leaves the module with ESC",
         115200,
         {Send(Party::Sms, "AT+CMGS=20\r"), Send(Party::Phone, "ATD10086;\r\n"), Withdraw(Party::Phone),
          Read("\r\n> "), Withdraw(Party::Sms), Read("\r\nOK\r\n"), Send(Party::Config, "AT\r\n"),
          Read("\r\nOK\r\n")},
         {"Sms:AT+CMGS=20\\r", "Sms:ESC", "Config:AT\\r\\n"},
         {"Sms prompt [\\r\\n> ]", "Sms late [\\r\\nOK\\r\\n]", "Config ok [\\r\\nOK\\r\\n]"}},
    };
    return rows;
}

// A row is named by its story, not dumped.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

} // namespace

class LineSessions : public testing::TestWithParam<Row> {};

TEST_P(LineSessions, GoAsTheLineAllows) {
    const Row& row = GetParam();
    Session s(row.baud);
    for (const Step& step : row.steps)
        s.Run(step);
    EXPECT_EQ(s.wire, row.wire) << "wire:" << Joined(s.wire);
    EXPECT_EQ(s.events, row.events) << "events:" << Joined(s.events);
    EXPECT_TRUE(s.line.Idle());
}

INSTANTIATE_TEST_SUITE_P(Rows, LineSessions, testing::ValuesIn(Rows()), [](const testing::TestParamInfo<Row>& row) {
    std::string name;
    for (const char* c = row.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});
