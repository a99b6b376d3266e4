#include "support/PartyName.h"
#include "serial/ReplyCodes.h"
#include "serial/ReplyRouter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const char* Name(Party p) { return testsupport::PartyName(p); }

// Makes CR and LF visible, since where they fall is what many cases are about and raw ones would
// break up the failure message. Other bytes pass through unchanged.
std::string Escaped(const QByteArray& bytes) {
    std::string out;
    for (char c : bytes)
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// One step of a session: a party's transmit, or a read from the module.
struct Step {
    enum Kind { Tx, Rx } kind;
    // Session reads this for a transmit only. Rx fills in Shown merely to have a value, which says
    // nothing about who should get the bytes.
    Party party;
    std::string bytes;
};
Step Tx(Party p, std::string b) { return {Step::Tx, p, std::move(b)}; }
Step Rx(std::string b) { return {Step::Rx, Party::Shown, std::move(b)}; }

// What a session gave each party: its bytes joined, and one "code@party"
// per reply, "ended(why)@party" per exchange that ended without a result.
struct Outcome {
    // Keyed by party, so the bytes print in enum order and not in order of arrival. How the
    // parties' replies interleave can be seen only in events.
    std::map<Party, std::string> bytes;
    std::vector<std::string> events;
    // Leaves events out on purpose of comparison: a reply cut into several reads may come as more
    // events, while the joined bytes must stay the same. A party with an empty entry still prints,
    // as "Sms=[] ", so a stray entry makes two outcomes differ.
    std::string Show() const {
        std::string out;
        for (const auto& [p, b] : bytes)
            out += std::string(Name(p)) + "=[" + Escaped(QByteArray::fromStdString(b)) + "] ";
        return out;
    }
};

void Take(const std::vector<RouterEvent>& events, Outcome& o) {
    for (const RouterEvent& e : events) {
        switch (e.kind) {
        case RouterEvent::Reply:
            EXPECT_FALSE(e.bytes.isEmpty());
            o.bytes[e.owner] += e.bytes.toStdString();
            o.events.push_back(std::to_string(e.code) + "@" + Name(e.owner));
            break;
        case RouterEvent::Report:
            o.bytes[Party::Window] += e.bytes.toStdString();
            o.events.push_back("report@Window");
            break;
        case RouterEvent::Ended:
            o.events.push_back(std::string("ended(") + std::to_string(int(e.end)) + ")@" + Name(e.owner));
            break;
        case RouterEvent::Late:
            break; // only logged: what no page reads any more
        }
    }
}

// Every step gets the same clock value and call flag, and Expire is never called, so no exchange
// can time out in here. The router belongs to the caller and keeps its state: a second Session on
// it continues where the first stopped, but with a fresh Outcome.
Outcome Session(ReplyRouter& router, const std::vector<Step>& steps, bool call = false, qint64 now = 0) {
    Outcome o;
    for (const Step& s : steps) {
        // The view owns nothing; it points into the step's string, which outlives the call. The
        // explicit length keeps a NUL byte from ending the data early.
        const QByteArrayView v(s.bytes.data(), qsizetype(s.bytes.size()));
        if (s.kind == Step::Tx)
            router.NoteTransmit(s.party, v, now);
        else
            Take(router.Route(v, now, call), o);
    }
    return o;
}

// The same session with every read cut in two at every position, and fed
// byte by byte: each party must get the same bytes.
void ExpectSplitsAlike(const std::vector<Step>& steps, const Outcome& whole, bool call, const char* name) {
    // One read is cut at a time while the others stay whole, which ties a failure to a single read
    // and position.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].kind != Step::Rx)
            continue;
        // Starts at 1 and stops before the size, so neither half is empty. The six bytes of
        // "\r\nOK\r\n" give five cuts, and a one-byte read gives none.
        for (std::size_t at = 1; at < steps[i].bytes.size(); ++at) {
            std::vector<Step> cut(steps.begin(), steps.begin() + i);
            cut.push_back(Rx(steps[i].bytes.substr(0, at)));
            cut.push_back(Rx(steps[i].bytes.substr(at)));
            cut.insert(cut.end(), steps.begin() + i + 1, steps.end());
            // A new router for each cut, because an exchange or a half-read line left from the
            // last run would change where the next bytes go.
            ReplyRouter router;
            EXPECT_EQ(Session(router, cut, call).Show(), whole.Show()) << name << ": read " << i << " cut at " << at;
        }
    }
    // The last pass breaks up all the reads together. Transmits stay whole, since they stand for
    // what a party sent in one go.
    std::vector<Step> bytes;
    for (const Step& s : steps) {
        if (s.kind == Step::Tx) {
            bytes.push_back(s);
            continue;
        }
        for (char c : s.bytes)
            bytes.push_back(Rx(std::string(1, c)));
    }
    ReplyRouter router;
    EXPECT_EQ(Session(router, bytes, call).Show(), whole.Show()) << name << ": byte by byte";
}

struct Case {
    const char* name;
    std::vector<Step> steps;
    // Handed to Route with every read of the case. It decides who gets a NO CARRIER that no
    // exchange claims: the phone when true, the shown page when false.
    bool call;
    // Must name every party that gets anything. One that is left out is expected to receive
    // nothing, because Show would print its bytes as a difference.
    std::map<Party, std::string> expected;
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"ring", {Rx("\r\nRING\r\n")}, false, {{Party::Phone, "\r\nRING\r\n"}}},
        {"no carrier in a call", {Rx("\r\nNO CARRIER\r\n")}, true, {{Party::Phone, "\r\nNO CARRIER\r\n"}}},
        {"no carrier, nobody's", {Rx("\r\nNO CARRIER\r\n")}, false, {{Party::Shown, "\r\nNO CARRIER\r\n"}}},
        {"data notice", {Rx("\r\n+CIPRXGET:1\r\n\r\n+CIPRXGET: 1,0\r\n")}, false,
         {{Party::TcpIp, "\r\n+CIPRXGET:1\r\n\r\n+CIPRXGET: 1,0\r\n"}}},
        {"closed and deact", {Rx("\r\n0, CLOSED\r\n\r\n+PDP: DEACT\r\n")}, false,
         {{Party::TcpIp, "\r\n0, CLOSED\r\n\r\n+PDP: DEACT\r\n"}}},
        {"new sms", {Rx("\r\n+CMTI: \"SM\",3\r\n")}, false, {{Party::Sms, "\r\n+CMTI: \"SM\",3\r\n"}}},
        {"power on", {Rx("\r\nRDY\r\n\r\n+CFUN: 1\r\n\r\n+CPIN: READY\r\n\r\nCall Ready\r\n")}, false,
         {{Party::Window, "\r\nRDY\r\n\r\n+CFUN: 1\r\n\r\n+CPIN: READY\r\n\r\nCall Ready\r\n"}}},
        {"registration report", {Rx("\r\n+CREG: 5\r\n\r\n+CGREG: 1\r\n")}, false,
         {{Party::Window, "\r\n+CREG: 5\r\n\r\n+CGREG: 1\r\n"}}},
        {"nobody's ok", {Rx("\r\nOK\r\n")}, false, {{Party::Shown, "\r\nOK\r\n"}}},
        {"cr only", {Rx("\rRING\r\rOK\r")}, false, {{Party::Phone, "\rRING\r"}, {Party::Shown, "\rOK\r"}}},
        {"bare lf", {Rx("\nRING\n\nOK\n")}, false, {{Party::Phone, "\nRING\n"}, {Party::Shown, "\nOK\n"}}},
        {"reply to its sender around a code",
         {Tx(Party::Config, "AT+CGMI\r\n"), Rx("\r\nSIMCOM_Ltd\r\n\r\nRING\r\n\r\nOK\r\n")}, false,
         {{Party::Config, "\r\nSIMCOM_Ltd\r\n\r\nOK\r\n"}, {Party::Phone, "\r\nRING\r\n"}}},
        {"echo then reply", {Tx(Party::Config, "AT\r\n"), Rx("AT\r\r\nOK\r\n")}, false, {{Party::Config, "AT\r\r\nOK\r\n"}}},
        {"the answer is no report",
         {Tx(Party::Console, "AT+CPIN?\r\n"), Rx("\r\n+CPIN: READY\r\n\r\nOK\r\n"), Rx("\r\n+CPIN: NOT READY\r\n")}, false,
         {{Party::Console, "\r\n+CPIN: READY\r\n\r\nOK\r\n"}, {Party::Window, "\r\n+CPIN: NOT READY\r\n"}}},
        {"query of the notice's mode", {Tx(Party::Console, "AT+CIPRXGET?\r\n"), Rx("\r\n+CIPRXGET: 1\r\n\r\nOK\r\n")}, false,
         {{Party::Console, "\r\n+CIPRXGET: 1\r\n\r\nOK\r\n"}}},
        {"link send with company",
         {Tx(Party::TcpIp, "AT+CIPSEND\r\n"), Rx("\r\n> \r\n+CIPRXGET: 1\r\n\r\nRING\r\n"), Tx(Party::TcpIp, "OK>\x1A"),
          Rx("\r\nSEND OK\r\n")},
         false,
         {{Party::TcpIp, "\r\n> \r\n+CIPRXGET: 1\r\n\r\nSEND OK\r\n"}, {Party::Phone, "\r\nRING\r\n"}}},
        {"fetched data is never codes",
         {Tx(Party::TcpIp, "AT+CIPRXGET=2,1460\r\n"),
          Rx("\r\n+CIPRXGET: 2,42,0\r\n\r\nRING\r\nCLOSED\r\n+CMTI: \"SM\",1\r\nRDY\r\n> OK\r\n\r\nOK\r\n"), Rx("\r\nRING\r\n")},
         false,
         {{Party::TcpIp, "\r\n+CIPRXGET: 2,42,0\r\n\r\nRING\r\nCLOSED\r\n+CMTI: \"SM\",1\r\nRDY\r\n> OK\r\n\r\nOK\r\n"},
          {Party::Phone, "\r\nRING\r\n"}}},
        {"several links' fetch and http read",
         {Tx(Party::Console, "AT+CIPRXGET=2,0,100\r\n"), Rx("\r\n+CIPRXGET: 2,0,5,0\r\nRDY\r\n\r\nOK\r\n"),
          Tx(Party::Console, "AT+HTTPREAD\r\n"), Rx("\r\n+HTTPREAD: 7\r\n> OK\r\n\r\nOK\r\n")},
         false,
         {{Party::Console, "\r\n+CIPRXGET: 2,0,5,0\r\nRDY\r\n\r\nOK\r\n\r\n+HTTPREAD: 7\r\n> OK\r\n\r\nOK\r\n"}}},
        {"text-mode body holds codes",
         {Tx(Party::Console, "AT+CMGR=1\r\n"),
          Rx("\r\n+CMGR: \"REC READ\",\"+8613912345678\",\"\",\"24/05/01,16:05:03+32\"\r\nRDY\nCLOSED\n> x\nOK\r\n\r\nOK\r\n")},
         false,
         {{Party::Console,
           "\r\n+CMGR: \"REC READ\",\"+8613912345678\",\"\",\"24/05/01,16:05:03+32\"\r\nRDY\nCLOSED\n> x\nOK\r\n\r\nOK\r\n"}}},
        // A read may end with a line's CR LF and the next begin with a bare
        // LF, the blank line that ends the body: that LF is no tail of the CR.
        {"text-mode body ends at a bare-LF blank line",
         {Tx(Party::Console, "AT+CMGR=1\r\n"),
          Rx("\r\n+CMGR: \"REC READ\",\"+8613912345678\",\"\",\"24/05/01,16:05:03+32\"\r\nhello\r\n\nOK\r\n")},
         false,
         {{Party::Console,
           "\r\n+CMGR: \"REC READ\",\"+8613912345678\",\"\",\"24/05/01,16:05:03+32\"\r\nhello\r\n\nOK\r\n"}}},
        {"pdu entry",
         {Tx(Party::Sms, "AT+CMGL=4\r\n"), Rx("\r\n+CMGL: 1,0,,5\r\n0011000B91\r\n\r\n+CMTI: \"SM\",2\r\n\r\nOK\r\n")}, false,
         {{Party::Sms, "\r\n+CMGL: 1,0,,5\r\n0011000B91\r\n\r\n+CMTI: \"SM\",2\r\n\r\nOK\r\n"}}},
        {"the call's own codes in its exchange",
         {Tx(Party::Phone, "ATD10086;\r\n"), Rx("\r\nRING\r\n\r\nOK\r\n")}, false,
         {{Party::Phone, "\r\nRING\r\n\r\nOK\r\n"}}},
    };
    return cases;
}

TEST(ReplyRouter, EachByteGoesToItsOwnerHoweverTheReadsAreCut) {
    for (const Case& c : Cases()) {
        ReplyRouter router;
        const Outcome whole = Session(router, c.steps, c.call);
        Outcome expected;
        expected.bytes = c.expected;
        // The expected outcome has no events, which does no harm because Show compares bytes only.
        // The cut runs are then held against this whole run, so a wrong whole result is reported
        // here and not there.
        EXPECT_EQ(whole.Show(), expected.Show()) << c.name;
        ExpectSplitsAlike(c.steps, whole, c.call, c.name);
    }
}

TEST(ReplyRouter, AReplyGoesToItsSenderWhateverPageIsShown) {
    // A hidden page's shut after the context dropped: its SHUT OK is its own.
    ReplyRouter router;
    // The notice comes while no exchange is open and still goes to the TcpIp party. SHUT OK then
    // has to end the exchange by itself, as no plain OK follows it.
    Outcome o = Session(router, {Rx("\r\n+PDP: DEACT\r\n"), Tx(Party::TcpIp, "AT+CIPSHUT\r\n"), Rx("\r\nSHUT OK\r\n")});
    EXPECT_EQ(o.bytes[Party::TcpIp], "\r\n+PDP: DEACT\r\n\r\nSHUT OK\r\n");
    EXPECT_EQ(o.events.back(), std::to_string(WM_RSP_SHUT) + "@TcpIp");
    EXPECT_TRUE(router.Idle());
}

TEST(ReplyRouter, EachLineIsCodedByItselfNeverByWordsInIt) {
    // A caller named "TOKYO OFFICE": the ring and the number reach the phone
    // page as what they are.
    ReplyRouter router;
    // The quoted name contains OK (within TOKYO), ">", CONNECT and ERROR, each of which a search
    // through the text would take for a code.
    const Outcome o = Session(router, {Rx("\r\nRING\r\n\r\n+CLIP: \"13912345678\",129,\"\",0,\"TOKYO OFFICE>CONNECT ERROR\",0\r\n")});
    const std::vector<std::string> expected{std::to_string(WM_RSP_OTHER) + "@Phone", std::to_string(WM_RSP_OTHER) + "@Phone"};
    // Comparing the full list also proves that there are exactly two events, one for each line.
    EXPECT_EQ(o.events, expected);
}

TEST(ReplyRouter, LateResultsGoToThePartyThatStartedThem) {
    ReplyRouter router;
    // The OK ends the command's exchange but not the connection attempt or the dialling, so the
    // router must remember who started each. The call flag is false here, so NO CARRIER reaches
    // the phone through that memory alone; without it the line would go to the shown page, as in
    // the table.
    Outcome o = Session(router, {Tx(Party::TcpIp, "AT+CIPSTART=\"TCP\",\"127.0.0.1\",7007\r\n"), Rx("\r\nOK\r\n"),
                             Tx(Party::Phone, "ATD10086;\r\n"), Rx("\r\nOK\r\n"),
                             // Another page's exchange is open when both results come.
                             Tx(Party::Config, "AT+CSQ\r\n"), Rx("\r\nCONNECT OK\r\n\r\nNO CARRIER\r\n")});
    EXPECT_EQ(o.bytes[Party::TcpIp], "\r\nOK\r\n\r\nCONNECT OK\r\n");
    EXPECT_EQ(o.bytes[Party::Phone], "\r\nOK\r\n\r\nNO CARRIER\r\n");
    // Uses count because looking the party up with [] would insert an empty entry.
    EXPECT_EQ(o.bytes.count(Party::Config), 0u);
    EXPECT_FALSE(router.Idle()) << "AT+CSQ still waits for its own result";
    Take(router.Route("\r\n+CSQ: 20,0\r\n\r\nOK\r\n", 0, false), o);
    EXPECT_EQ(o.bytes[Party::Config], "\r\n+CSQ: 20,0\r\n\r\nOK\r\n");
    EXPECT_EQ(o.events.back(), std::to_string(WM_RSP_OK) + "@Config");
    EXPECT_TRUE(router.Idle());

    // A failed connection reports its state first.
    ReplyRouter failed;
    o = Session(failed, {Tx(Party::Console, "AT+CIPSTART=\"TCP\",\"10.0.0.1\",80\r\n"), Rx("\r\nOK\r\n"),
                     Rx("\r\nSTATE: TCP CLOSED\r\n\r\nCONNECT FAIL\r\n")});
    EXPECT_EQ(o.bytes[Party::Console], "\r\nOK\r\n\r\nSTATE: TCP CLOSED\r\n\r\nCONNECT FAIL\r\n");
}

TEST(ReplyRouter, APartysBytesKeepTheirOrderAcrossALateAnswer) {
    // A fetch times out; the page's next commands are open when the fetch's
    // answer comes after all, its data cut inside a line of the new reply,
    // and a second header after that line. Late or not, the page's bytes
    // keep the line's order.
    ReplyRouter router;
    router.NoteTransmit(Party::TcpIp, "AT+CIPRXGET=2,1460\r\n", 0, 43);
    std::vector<RouterEvent> events = router.Expire(139'000);
    router.NoteTransmit(Party::TcpIp, "AT\r\n", 139'000, 0);
    router.NoteTransmit(Party::TcpIp, "AT\r\n", 139'000, 12);
    const QByteArray rx("\r\n+CIPRXGET: 2,5,0\r\n\r\nCONNECT\r\n\r\n+CIPRXGET: 2,5,0\r\n\r\nNO CARRIER\r\nS");
    for (RouterEvent& e : router.Route(rx, 139'000, true))
        events.push_back(std::move(e));
    for (RouterEvent& e : router.EndAll(ExchangeEnd::PortClosed))
        events.push_back(std::move(e));
    QByteArray page;
    for (const RouterEvent& e : events) {
        EXPECT_EQ(e.owner, Party::TcpIp);
        if (e.kind == RouterEvent::Reply || e.kind == RouterEvent::Late)
            page += e.bytes;
    }
    EXPECT_EQ(Escaped(page), Escaped(rx));
}

TEST(ReplyRouter, ARestartEndsEveryExchangeAndCutsCountedData) {
    ReplyRouter router;
    Outcome o = Session(router, {Tx(Party::TcpIp, "AT+CIPRXGET=2,1460\r\n"), Rx("\r\n+CIPRXGET: 2,100,0\r\n0123456789")});
    // The header announces 100 bytes and 10 have come, which leaves 90.
    EXPECT_EQ(router.DataPending(), 90);
    // Seconds later, in a read of its own.
    Take(router.Route("\r\nRDY\r\n\r\n+CFUN: 1\r\n", 5000, false), o);
    // In the table an RDY inside counted data stays data, with all reads at the same clock value.
    // Here it comes 5000 ms after the data stopped and is taken as a restart, so the 90 missing
    // bytes are given up. Otherwise they would swallow the start-up lines.
    EXPECT_EQ(router.DataPending(), 0);
    EXPECT_TRUE(router.Idle());
    EXPECT_EQ(o.bytes[Party::TcpIp], "\r\n+CIPRXGET: 2,100,0\r\n0123456789");
    EXPECT_EQ(o.bytes[Party::Window], "\r\nRDY\r\n\r\n+CFUN: 1\r\n");
    // The order matters: the owner gets its bytes first, as one reply, then hears that its
    // exchange ended, and only then do the start-up reports reach the window.
    const std::vector<std::string> expected{std::to_string(WM_RSP_OTHER) + "@TcpIp", "ended(2)@TcpIp",
                                            "report@Window", "report@Window"};
    EXPECT_EQ(o.events, expected);

    // The next command's ERROR is its own, not the link's.
    const Outcome e = Session(router, {Tx(Party::Config, "AT+CGMM\r\n"), Rx("\r\nERROR\r\n")});
    EXPECT_EQ(e.events.back(), std::to_string(WM_RSP_ERROR) + "@Config");
}

TEST(ReplyRouter, EveryExchangeEndsByItsTimeOrTheClose) {
    ReplyRouter router;
    router.NoteTransmit(Party::Console, "AT+CSQ", 1000); // no CR: the module waits for it
    // One exchange at a time: its own sender waits for it too.
    EXPECT_FALSE(router.MaySend(Party::Sms));
    EXPECT_FALSE(router.MaySend(Party::Console));
    EXPECT_EQ(router.NextDeadline(), 1000 + 10'000);
    EXPECT_TRUE(router.Expire(10'999).empty());
    Outcome o;
    Take(router.Expire(11'000), o);
    EXPECT_EQ(o.events, std::vector<std::string>{"ended(0)@Console"});
    EXPECT_TRUE(router.MaySend(Party::Sms));

    // Bytes of the reply so far reach the sender before it hears of the end.
    router.NoteTransmit(Party::Sms, "AT+CMGL=4\r\n", 0);
    Take(router.Route("\r\n+CMGL: 1,0,,5\r\n00", 0, false), o);
    Take(router.EndAll(ExchangeEnd::PortClosed), o);
    EXPECT_EQ(o.bytes[Party::Sms], "\r\n+CMGL: 1,0,,5\r\n00");
    EXPECT_EQ(o.events.back(), "ended(1)@Sms");
    EXPECT_EQ(router.NextDeadline(), -1);
}

TEST(ReplyRouter, TimeOutsFollowTheManual) {
    struct Row {
        const char* command;
        // Asks for the wait after the payload instead of after the command line. The command still
        // selects the time: AT+CIPSEND with its payload gets 645'000 ms, while AT+CMGS gets 60'000
        // either way.
        bool payload;
        int ms;
    };
    const Row rows[] = {
        {"AT\r\n", false, 10'000},           {"ATD10086;\r\n", false, 20'000},
        {"AT+CMGS=20\r\n", false, 60'000},   {"AT+CMGS=20\r\n", true, 60'000},
        {"AT+COPS?\r\n", false, 120'000},    {"AT+CIPSHUT\r\n", false, 65'000},
        {"AT+CIPSEND\r\n", true, 645'000},   {"AT+SAPBR=1,1\r\n", false, 85'000},
        {"AT+CIPSTART=\"TCP\",\"1.2.3.4\",80\r\n", false, 160'000},
        {"AT+CMMSDOWN=\"PIC\",1000,20000\r\n", true, 30'000},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ReplyRouter::TimeoutMs(r.command, r.payload), r.ms) << r.command;
}

TEST(ReplyRouter, APromptIsOnlyAPromptWhenOneIsAsked) {
    ReplyRouter router;
    // ">" in a reply to a command that prompts for nothing is an ordinary line.
    Outcome o = Session(router, {Tx(Party::Console, "AT+CUSD=1\r\n"), Rx("\r\n> menu\r\n\r\nOK\r\n")});
    // One event in all: the "> menu" line and the OK make up a single reply with the code of its
    // result, and no prompt is announced.
    EXPECT_EQ(o.events, std::vector<std::string>{std::to_string(WM_RSP_OK) + "@Console"});
    o = Session(router, {Tx(Party::Sms, "AT+CMGS=20\r\n"), Rx("\r\n> ")});
    // This "> " has no line end, so the router has to announce it without waiting for one, or the
    // sender would never give its payload.
    EXPECT_EQ(o.events, std::vector<std::string>{std::to_string(WM_RSP_PROMPT) + "@Sms"});
    // The PDU is the payload, not a command; the result ends the exchange.
    o = Session(router, {Tx(Party::Sms, "0011000B81\x1A"), Rx("\r\n+CMGS: 7\r\n\r\nOK\r\n")});
    // Session returned a new outcome, so the prompt's bytes from the step before are not part of
    // this.
    EXPECT_EQ(o.bytes[Party::Sms], "\r\n+CMGS: 7\r\n\r\nOK\r\n");
    EXPECT_TRUE(router.Idle());
}

TEST(ClassifyLine, ReadsTheLineNotTheWordsInIt) {
    struct Row {
        const char* line;
        int code;
    };
    // Lines come without their CR LF. BROKEN and "OK?" show that containing or starting with OK is
    // not enough, while "+CME ERROR: 10" is recognised with a number after it and "0, CLOSE OK"
    // with a link number before it. NO CARRIER shares its code with a closed link, so the code
    // alone cannot tell a call from a connection.
    const Row rows[] = {
        {"OK", WM_RSP_OK},
        {"ERROR", WM_RSP_ERROR},
        {"+CME ERROR: 10", WM_RSP_ERROR},
        {"CONNECT OK", WM_RSP_CONNECT},
        {"0, CLOSE OK", WM_RSP_CLOSED},
        {"NO CARRIER", WM_RSP_CLOSED},
        {"SHUT OK", WM_RSP_SHUT},
        {"SEND OK", WM_RSP_SEND_OK},
        {"+CIPRXGET: 1", WM_RSP_RXGET},
        {"+CMTI: \"SM\",1", WM_RSP_NEW_SMS},
        {"+CLIP: \"1\",129,\"\",0,\"TOKYO OFFICE\",0", WM_RSP_OTHER},
        {"BROKEN", WM_RSP_OTHER},
        {"OK?", WM_RSP_OTHER},
        {"> 1", WM_RSP_OTHER}, // a line is no prompt; only the framer's prompt is
    };
    for (const Row& r : rows)
        EXPECT_EQ(ClassifyLine(r.line), r.code) << r.line;
}

} // namespace

TEST(ReplyRouter, APartyReadsItsBytesInTheOrderTheyCameLateAnswersToo) {
    // The answer of a command that timed out comes while the party's next
    // exchange has already taken a line: the party reads both in the order
    // the module sent them.
    ReplyRouter router;
    router.NoteTransmit(Party::Config, "AT+CIPRXGET?\r\n", 0);
    Outcome ended;
    Take(router.Expire(68'000), ended);
    router.NoteTransmit(Party::Config, "AT+CREG?\r\n", 68'000);
    router.NoteTransmit(Party::Phone, "ATD10086;\r\n", 68'000);
    const QByteArray received("\r\nNO CARRIER\r\n\r\n+CIPRXGET: 2,5,0\r\n\r\nOK\r\n\r\nOK\r\n");
    std::map<Party, QByteArray> got;
    auto take = [&](const std::vector<RouterEvent>& events) {
        for (const RouterEvent& e : events)
            if (e.kind == RouterEvent::Reply || e.kind == RouterEvent::Late)
                got[e.owner] += e.bytes;
    };
    take(router.Route(received, 68'000, false));
    take(router.EndAll(ExchangeEnd::PortClosed));
    QByteArray all;
    for (const auto& [party, bytes] : got)
        all += bytes;
    EXPECT_EQ(all.size(), received.size());
    for (const auto& [party, bytes] : got) {
        // Each party's bytes are a run of the received ones, in order.
        qsizetype j = 0;
        for (qsizetype i = 0; i < received.size() && j < bytes.size(); ++i)
            if (received[i] == bytes[j])
                ++j;
        EXPECT_EQ(j, bytes.size()) << Name(party) << ": " << Escaped(bytes);
    }
}
