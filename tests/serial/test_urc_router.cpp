#include "serial/UrcRouter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Owner = UrcOwner;
using Split = std::map<Owner, std::string>;

const char* Name(Owner o) {
    switch (o) {
    case Owner::Shown:
        return "Shown";
    case Owner::Phone:
        return "Phone";
    case Owner::TcpIp:
        return "TcpIp";
    case Owner::Sms:
        return "Sms";
    case Owner::Window:
        return "Window";
    }
    return "?";
}

std::string Show(const Split& split) {
    std::string out;
    for (const auto& [owner, bytes] : split) {
        out += Name(owner);
        out += "=[";
        for (char c : bytes)
            out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        out += "] ";
    }
    return out;
}

// Routes the chunks in turn; what each owner got, joined. Every delivery to a
// page other than the one shown must hold whole lines only.
Split RouteAll(UrcRouter& router, const std::vector<std::string>& chunks, bool call = false) {
    Split split;
    for (const std::string& chunk : chunks) {
        for (const auto& d : router.Route(QByteArrayView(chunk.data(), qsizetype(chunk.size())), call)) {
            EXPECT_FALSE(d.bytes.isEmpty());
            split[d.owner] += d.bytes.toStdString();
        }
    }
    return split;
}

struct Case {
    const char* name;
    std::string stream;
    bool call;
    Split expected;
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"ring", "\r\nRING\r\n", false, {{Owner::Phone, "\r\nRING\r\n"}}},
        {"clip", "\r\nRING\r\n\r\n+CLIP: \"13912345678\",129,\"\",0,\"\",0\r\n", false,
         {{Owner::Phone, "\r\nRING\r\n\r\n+CLIP: \"13912345678\",129,\"\",0,\"\",0\r\n"}}},
        {"no carrier in a call", "\r\nNO CARRIER\r\n", true, {{Owner::Phone, "\r\nNO CARRIER\r\n"}}},
        {"no carrier without a call", "\r\nNO CARRIER\r\n", false, {{Owner::Shown, "\r\nNO CARRIER\r\n"}}},
        {"busy in a call", "\r\nBUSY\r\n", true, {{Owner::Phone, "\r\nBUSY\r\n"}}},
        {"no answer in a call", "\r\nNO ANSWER\r\n", true, {{Owner::Phone, "\r\nNO ANSWER\r\n"}}},
        {"data notice", "\r\n+CIPRXGET:1\r\n", false, {{Owner::TcpIp, "\r\n+CIPRXGET:1\r\n"}}},
        {"data notice, blank", "\r\n+CIPRXGET: 1\r\n", false, {{Owner::TcpIp, "\r\n+CIPRXGET: 1\r\n"}}},
        {"data notice, link", "\r\n+CIPRXGET: 1,0\r\n", false, {{Owner::TcpIp, "\r\n+CIPRXGET: 1,0\r\n"}}},
        {"closed", "\r\nCLOSED\r\n", false, {{Owner::TcpIp, "\r\nCLOSED\r\n"}}},
        {"closed, link", "\r\n0, CLOSED\r\n", false, {{Owner::TcpIp, "\r\n0, CLOSED\r\n"}}},
        {"pdp deact", "\r\n+PDP: DEACT\r\n", false, {{Owner::TcpIp, "\r\n+PDP: DEACT\r\n"}}},
        {"new sms", "\r\n+CMTI: \"SM\",3\r\n", false, {{Owner::Sms, "\r\n+CMTI: \"SM\",3\r\n"}}},
        {"power on", "\r\nRDY\r\n\r\n+CFUN: 1\r\n\r\n+CPIN: READY\r\n\r\nCall Ready\r\n", false,
         {{Owner::Window, "\r\nRDY\r\n\r\n+CFUN: 1\r\n\r\n+CPIN: READY\r\n\r\nCall Ready\r\n"}}},
        {"power down", "\r\nNORMAL POWER DOWN\r\n", false, {{Owner::Window, "\r\nNORMAL POWER DOWN\r\n"}}},
        {"under-voltage", "\r\nUNDER-VOLTAGE WARNNING\r\n\r\nUNDER-VOLTAGE POWER DOWN\r\n", false,
         {{Owner::Window, "\r\nUNDER-VOLTAGE WARNNING\r\n\r\nUNDER-VOLTAGE POWER DOWN\r\n"}}},
        {"over-voltage", "\r\nOVER-VOLTAGE WARNNING\r\n", false, {{Owner::Window, "\r\nOVER-VOLTAGE WARNNING\r\n"}}},
        {"solicited ok", "\r\nOK\r\n", false, {{Owner::Shown, "\r\nOK\r\n"}}},
        {"ok then ring", "\r\nOK\r\n\r\nRING\r\n", false,
         {{Owner::Shown, "\r\nOK\r\n"}, {Owner::Phone, "\r\nRING\r\n"}}},
        {"notice then ok", "\r\n+CMTI: \"SM\",1\r\n\r\nOK\r\n", false,
         {{Owner::Sms, "\r\n+CMTI: \"SM\",1\r\n"}, {Owner::Shown, "\r\nOK\r\n"}}},
        {"reply around a code", "\r\nSIMCOM_Ltd\r\n\r\nRING\r\n\r\nOK\r\n", false,
         {{Owner::Shown, "\r\nSIMCOM_Ltd\r\n\r\nOK\r\n"}, {Owner::Phone, "\r\nRING\r\n"}}},
        {"send ok and notice", "\r\nSEND OK\r\n\r\n+CIPRXGET:1\r\n", false,
         {{Owner::Shown, "\r\nSEND OK\r\n"}, {Owner::TcpIp, "\r\n+CIPRXGET:1\r\n"}}},
        {"prompt with company", "\r\n> \r\n+CIPRXGET: 1\r\n\r\nRING\r\n", false,
         {{Owner::Shown, "\r\n> "}, {Owner::TcpIp, "\r\n+CIPRXGET: 1\r\n"}, {Owner::Phone, "\r\nRING\r\n"}}},
        {"bare lf", "\nRING\n\nOK\n", false, {{Owner::Phone, "\nRING\n"}, {Owner::Shown, "\nOK\n"}}},
        {"no blank line ahead", "RING\r\n", false, {{Owner::Phone, "RING\r\n"}}},
        {"cr only", "\rRING\r\rOK\r", false, {{Owner::Phone, "\rRING\r"}, {Owner::Shown, "\rOK\r"}}},
        {"echo then reply", "AT\r\r\nOK\r\n", false, {{Owner::Shown, "AT\r\r\nOK\r\n"}}},
    };
    return cases;
}

TEST(UrcRouter, RoutesEachCodeToItsOwner) {
    for (const Case& c : Cases()) {
        UrcRouter router;
        EXPECT_EQ(Show(RouteAll(router, {c.stream}, c.call)), Show(c.expected)) << c.name;
    }
}

TEST(UrcRouter, CodeSplitBetweenTwoReadsAtAnyPositionRoutesAlike) {
    for (const Case& c : Cases()) {
        for (std::size_t at = 1; at < c.stream.size(); ++at) {
            UrcRouter router;
            const Split got = RouteAll(router, {c.stream.substr(0, at), c.stream.substr(at)}, c.call);
            EXPECT_EQ(Show(got), Show(c.expected)) << c.name << " split at " << at;
        }
    }
}

TEST(UrcRouter, CodeIsHeldUntilItsLineIsWholeButOtherTextPassesAtOnce) {
    UrcRouter router;
    EXPECT_TRUE(router.Route("\r\nRI", false).empty());
    const auto ring = router.Route("NG\r\n", false);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].owner, Owner::Phone);
    EXPECT_EQ(ring[0].bytes, QByteArray("\r\nRING\r\n"));

    // An echo without a line end cannot become a code: the page shown has it
    // now, and the rest of its line follows it there.
    const auto echo = router.Route("hello", false);
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(echo[0].owner, Owner::Shown);
    const auto rest = router.Route(" RING\r\n", false);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].owner, Owner::Shown);
}

TEST(UrcRouter, FetchedDataIsNeverReadAsCodes) {
    const std::string data = "\r\nRING\r\nCLOSED\r\n+CMTI: \"SM\",1\r\nRDY\r\n> OK\r\n"; // 45 bytes
    const std::string reply = "\r\n+CIPRXGET: 2," + std::to_string(data.size()) + ",0\r\n" + data + "\r\nOK\r\n";
    for (std::size_t at = 0; at < reply.size(); ++at) {
        UrcRouter router;
        router.NoteTransmit("AT+CIPRXGET=2,1460\r\n");
        EXPECT_TRUE(router.Awaiting());
        std::vector<std::string> chunks{reply.substr(0, at), reply.substr(at), "\r\nRING\r\n"};
        const Split got = RouteAll(router, chunks);
        const Split expected{{Owner::TcpIp, reply}, {Owner::Phone, "\r\nRING\r\n"}};
        EXPECT_EQ(Show(got), Show(expected)) << "split at " << at;
        EXPECT_FALSE(router.Awaiting());
    }
}

TEST(UrcRouter, FetchRepliesGoToTheLinkWhateverIsShown) {
    UrcRouter router;
    router.NoteTransmit("AT+CIPRXGET=2,1460\r\n");
    // A refused fetch: its ERROR is the link's, the next OK the page's.
    EXPECT_EQ(Show(RouteAll(router, {"\r\n+CME ERROR: 3\r\n"})), Show({{Owner::TcpIp, "\r\n+CME ERROR: 3\r\n"}}));
    router.NoteTransmit("AT\r\n");
    EXPECT_EQ(Show(RouteAll(router, {"\r\nOK\r\n"})), Show({{Owner::Shown, "\r\nOK\r\n"}}));

    // A link send: its prompt and result too; the payload, whatever it reads
    // like, is not a command.
    router.NoteTransmit("AT+CIPSEND\r\n");
    EXPECT_EQ(Show(RouteAll(router, {"\r\n> "})), Show({{Owner::TcpIp, "\r\n> "}}));
    router.NoteTransmit("AT+CPIN?\x1A");
    EXPECT_TRUE(router.Awaiting());
    EXPECT_EQ(Show(RouteAll(router, {"\r\nSEND OK\r\n\r\n+CPIN: NOT READY\r\n"})),
              Show({{Owner::TcpIp, "\r\nSEND OK\r\n"}, {Owner::Window, "\r\n+CPIN: NOT READY\r\n"}}));
    EXPECT_FALSE(router.Awaiting());
}

TEST(UrcRouter, InformationThatAnswersTheCommandSentStaysWithThePageShown) {
    struct Row {
        const char* command;
        const char* reply;
    };
    const Row rows[] = {
        {"AT+CPIN?\r\n", "\r\n+CPIN: READY\r\n\r\nOK\r\n"},
        {"at+cfun?\r\n", "\r\n+CFUN: 1\r\n\r\nOK\r\n"},
        {"AT+CIPRXGET?\r\n", "\r\n+CIPRXGET: 1\r\n\r\nOK\r\n"},
        {"AT+CLIP?\r\n", "\r\n+CLIP: 1,1\r\n\r\nOK\r\n"},
    };
    for (const Row& row : rows) {
        UrcRouter router;
        router.NoteTransmit(row.command);
        EXPECT_EQ(Show(RouteAll(router, {row.reply})), Show({{Owner::Shown, row.reply}})) << row.command;
        // Once the command is answered, the same text is a report again.
        EXPECT_NE(RouteAll(router, {"\r\n+CPIN: NOT READY\r\n"}).count(Owner::Window), 0u) << row.command;
    }
}

TEST(UrcRouter, AwaitingFollowsCommandsUntilTheirFinalResult) {
    UrcRouter router;
    EXPECT_FALSE(router.Awaiting());
    router.NoteTransmit("AT+CMGS=19\r\n");
    RouteAll(router, {"\r\n> "});
    EXPECT_TRUE(router.Awaiting()) << "the module waits for the PDU";
    router.NoteTransmit("0011000D91\x1A");
    RouteAll(router, {"\r\n+CMGS: 7\r\n"});
    EXPECT_TRUE(router.Awaiting());
    RouteAll(router, {"\r\nRING\r\n"});
    EXPECT_TRUE(router.Awaiting()) << "an unsolicited code ends nothing";
    RouteAll(router, {"\r\nOK\r\n"});
    EXPECT_FALSE(router.Awaiting());

    router.NoteTransmit("AT+CMMSDOWN=\"PIC\",10,5000\r\n");
    RouteAll(router, {"\r\nCONNECT\r\n"});
    EXPECT_TRUE(router.Awaiting());
    router.NoteTransmit("AT+CIPSEND");
    RouteAll(router, {"\r\nOK\r\n"});
    EXPECT_FALSE(router.Awaiting());

    router.NoteTransmit("AT\r\n");
    router.Reset();
    EXPECT_FALSE(router.Awaiting());
}

} // namespace
