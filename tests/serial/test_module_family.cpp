// The module families as the core library has them: which family a model
// is, each family's response times, who owns each family's own codes on the
// line, the identification's family step, the LTE network check's readings
// and the words for the LTE families' replies.
#include "support/PartyName.h"
#include "family/FamilyProbe.h"
#include "family/ModuleFamily.h"
#include "health/HealthCheckSequence.h"
#include "health/ModuleHealth.h"
#include "serial/CipRxGet.h"
#include "serial/IdentifySequence.h"
#include "serial/ReplyCodes.h"
#include "serial/ReplyExplainer.h"
#include "serial/ReplyRouter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ModuleFamily, DetectsTheFamilyFromTheModelThenTheRevision) {
    const struct {
        const char* model;
        const char* revision;
        bool prefixed;
        ModuleFamily family;
        bool known;
    } cases[] = {
        {"SIMCOM_SIM900", "1137B03SIM900M64_ST_MMS", false, ModuleFamily::Sim900, true},
        {"SIMCOM_SIM800L", "1418B05SIM800L24", false, ModuleFamily::Sim800, true},
        {"SIM800C", "", false, ModuleFamily::Sim800, true},
        {"SIMCOM_SIM808", "", false, ModuleFamily::Sim800, true},
        {"A7670E-LASE", "A011B07A7670M7_F", true, ModuleFamily::A76xx, true},
        {"A7600C1", "", true, ModuleFamily::A76xx, true},
        {"SIMCOM_SIM7600C", "LE11B01SIM7600C", true, ModuleFamily::Sim7600, true},
        {"SIMCOM_SIM7500E", "", true, ModuleFamily::Sim7600, true},
        // The model says nothing: the revision does, with the prefix that fits it.
        {"MODEL", "1418B05SIM800L24", false, ModuleFamily::Sim800, true},
        {"MODEL", "A011B07A7670M7_F", true, ModuleFamily::A76xx, true},
        // A 2G name behind the LTE prefix is no sign; nor an LTE name without it.
        {"MODEL", "1418B05SIM800L24", true, ModuleFamily::Sim900, false},
        {"MODEL", "LE11B01SIM7600C", false, ModuleFamily::Sim900, false},
        // Unknown: driven as a SIM900, and said so.
        {"Quectel_M95", "M95FAR02A08", false, ModuleFamily::Sim900, false},
        {"", "", false, ModuleFamily::Sim900, false},
        {"A76", "", false, ModuleFamily::Sim900, false}, // no model number after the series
    };
    for (const auto& c : cases) {
        const FamilyDetection d = DetectFamily(c.model, c.revision, c.prefixed);
        EXPECT_EQ(d.family, c.family) << c.model << " / " << c.revision;
        EXPECT_EQ(d.known, c.known) << c.model << " / " << c.revision;
    }
    EXPECT_EQ(DescribeFamily({ModuleFamily::Sim800, true}, "SIMCOM_SIM800L"), QStringLiteral("SIM800"));
    const QString unknown = DescribeFamily({ModuleFamily::Sim900, false}, "Quectel_M95");
    EXPECT_TRUE(unknown.contains(QStringLiteral("Quectel_M95"))) << unknown.toStdString();
    EXPECT_TRUE(unknown.contains(QStringLiteral("SIM900"))) << unknown.toStdString();
}

TEST(ModuleFamily, ResponseTimesFollowEachFamilysManual) {
    const FamilyProfile* sim900 = &ProfileOf(ModuleFamily::Sim900);
    const FamilyProfile* sim800 = &ProfileOf(ModuleFamily::Sim800);
    const FamilyProfile* a76xx = &ProfileOf(ModuleFamily::A76xx);
    const FamilyProfile* sim7600 = &ProfileOf(ModuleFamily::Sim7600);
    const struct {
        const char* command;
        const FamilyProfile* profile;
        int ms;
    } cases[] = {
        {"AT+CGATT=1\r\n", sim900, 75'000}, {"AT+CGATT=1\r\n", sim800, 10'000}, {"AT+CGATT=1\r\n", a76xx, 9'000},
        {"AT+CPIN?\r\n", sim900, 10'000},   {"AT+CPIN?\r\n", sim800, 5'000},    {"AT+CPIN?\r\n", a76xx, 9'000},
        {"AT+CMGS=20\r", sim800, 60'000},   {"AT+CMGS=20\r", a76xx, 40'000},    {"AT+COPS=0\r\n", a76xx, 60'000},
        {"AT+NETOPEN\r\n", a76xx, 120'000}, {"AT+CIPOPEN=0,\"TCP\",\"1.2.3.4\",7\r\n", sim7600, 120'000},
        {"AT+CIPSEND=0,5\r\n", a76xx, 120'000}, {"AT+NETCLOSE\r\n", sim7600, 120'000},
        {"AT+CIPSTART=\"TCP\",\"1.2.3.4\",7\r\n", sim800, 160'000}, {"AT+CIPSHUT\r\n", sim800, 65'000},
        // Where the family's manual names none: its default, or the SIM900's own time.
        {"AT+CSQ\r\n", a76xx, 9'000},       {"AT+CSQ\r\n", sim7600, 10'000},    {"AT+CSQ\r\n", sim800, 10'000},
        {"AT+CMGD=1,4\r\n", a76xx, 25'000}, {"ATD10086;\r\n", a76xx, 20'000},
        {"AT+CSQ\r\n", nullptr, 10'000},    {"AT+CGATT=1\r\n", nullptr, 75'000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplyRouter::TimeoutMs(c.command, false, c.profile), c.ms)
            << c.command << " on " << (c.profile ? c.profile->name : "none");
}

// One read and what each party received from it.
struct Delivery {
    std::string owner;
    std::string text;
};

const char* Name(Party p) { return testsupport::PartyName(p); }

std::vector<std::string> Owners(const std::vector<RouterEvent>& events) {
    std::vector<std::string> out;
    for (const RouterEvent& e : events) {
        if (e.kind == RouterEvent::Reply)
            out.push_back(std::string(Name(e.owner)) + ":" + e.bytes.trimmed().toStdString());
        else if (e.kind == RouterEvent::Report)
            out.push_back("report:" + e.bytes.trimmed().toStdString());
        else if (e.kind == RouterEvent::Ended)
            out.push_back(std::string("ended:") + Name(e.owner));
        else
            out.push_back(std::string("late:") + Name(e.owner));
    }
    return out;
}

using Owned = std::vector<std::string>;

TEST(ModuleFamily, TheLteCodesGoToWhoeverAskedOrToTheirOwner) {
    const FamilyProfile& lte = ProfileOf(ModuleFamily::A76xx);
    ReplyRouter router;
    router.SetProfile(&lte);
    qint64 now = 0;
    // The console opens the data service: its result after the OK is the console's.
    router.NoteTransmit(Party::Console, "AT+NETOPEN\r\n", now);
    EXPECT_EQ(Owners(router.Route("\r\nOK\r\n", ++now, false)), Owned{"Console:OK"});
    EXPECT_EQ(Owners(router.Route("\r\n+NETOPEN: 0\r\n", ++now, false)), Owned{"Console:+NETOPEN: 0"});
    // The page opens a socket; the result comes after a fetch went out.
    router.NoteTransmit(Party::TcpIp, "AT+CIPOPEN=0,\"TCP\",\"127.0.0.1\",7007\r\n", ++now);
    EXPECT_EQ(Owners(router.Route("\r\nOK\r\n", ++now, false)), Owned{"TcpIp:OK"});
    router.NoteTransmit(Party::Console, "AT+CSQ\r\n", ++now);
    EXPECT_EQ(Owners(router.Route("\r\n+CIPOPEN: 0,0\r\n\r\n+CSQ: 20,0\r\n\r\nOK\r\n", ++now, false)),
              (Owned{"TcpIp:+CIPOPEN: 0,0", "Console:+CSQ: 20,0\r\n\r\nOK"}));
    // A fetch of nothing: "+IP ERROR" is the fetch's own line, with its ERROR.
    router.NoteTransmit(Party::TcpIp, "AT+CIPRXGET=2,0,1460\r\n", ++now);
    EXPECT_EQ(Owners(router.Route("\r\n+IP ERROR: No data\r\n\r\nERROR\r\n", ++now, false)),
              Owned{"TcpIp:+IP ERROR: No data\r\n\r\nERROR"});
    // The peer's close and the network's drop reach the page, whoever's exchange is open.
    router.NoteTransmit(Party::Sms, "AT+CMGL=4\r\n", ++now);
    EXPECT_EQ(Owners(router.Route("\r\n+IPCLOSE: 0,1\r\n\r\n+CIPEVENT: NETWORK CLOSED UNEXPECTEDLY\r\n\r\nOK\r\n",
                                  ++now, false)),
              (Owned{"TcpIp:+IPCLOSE: 0,1", "TcpIp:+CIPEVENT: NETWORK CLOSED UNEXPECTEDLY", "Sms:OK"}));
    // The call's codes are the phone page's.
    EXPECT_EQ(Owners(router.Route("\r\nVOICE CALL: BEGIN\r\n", ++now, false)), Owned{"Phone:VOICE CALL: BEGIN"});
    // The LTE greeting is a restart: the open exchange ends; the readiness codes are reports.
    router.NoteTransmit(Party::Config, "AT+CGMM\r\n", ++now);
    EXPECT_EQ(Owners(router.Route("\r\n*ATREADY: 1\r\n\r\n+CPIN: READY\r\n\r\nSMS DONE\r\n\r\nPB DONE\r\n", ++now, false)),
              (Owned{"ended:Config", "report:*ATREADY: 1", "report:+CPIN: READY", "report:SMS DONE", "report:PB DONE"}));
}

TEST(ModuleFamily, TheSim900sTableHasNoLteCodes) {
    ReplyRouter router; // no profile: the SIM900's
    router.NoteTransmit(Party::Console, "AT+NETOPEN\r\n", 0);
    EXPECT_EQ(Owners(router.Route("\r\nERROR\r\n", 1, false)), Owned{"Console:ERROR"});
    EXPECT_EQ(Owners(router.Route("\r\n+IPCLOSE: 0,1\r\n", 2, false)), Owned{"Shown:+IPCLOSE: 0,1"});
    // Every family's greeting ends identification, whatever family was identified.
    router.NoteTransmit(Party::Config, "AT+CGMM\r\n", 3);
    EXPECT_EQ(Owners(router.Route("\r\n*ATREADY: 1\r\n", 4, false)), (Owned{"ended:Config", "report:*ATREADY: 1"}));
}

// Drives the identification with the replies a model gives.
struct IdRun {
    IdentifySequence id;
    std::vector<QByteArray> sent;
    void Run(const std::vector<std::pair<int, QByteArray>>& replies) {
        sent.push_back(id.Start());
        for (const auto& [code, text] : replies) {
            const QByteArray next = id.OnReply(code, text);
            if (!next.isEmpty())
                sent.push_back(next);
        }
    }
};

TEST(ModuleFamily, IdentificationStripsTheLtePrefixAndSetsTheFamilysOwnCommands) {
    const auto ok = [](const char* info) { return std::pair<int, QByteArray>(WM_RSP_OK, QByteArray("\r\n") + info + "\r\n\r\nOK\r\n"); };
    const std::pair<int, QByteArray> bare{WM_RSP_OK, "\r\nOK\r\n"};
    {
        IdRun run;
        run.Run({bare, bare, ok("SIMCOM INCORPORATED"), ok("A7670E-LASE"), ok("+CGMR: A011B07A7670M7_F"),
                 ok("865067021234567"), ok("460001234567890"), bare});
        EXPECT_EQ(run.id.state(), ModuleSequence::State::Done);
        EXPECT_EQ(run.id.Value(IdentifySequence::Revision), QByteArray("A011B07A7670M7_F"));
        EXPECT_EQ(run.id.Family().family, ModuleFamily::A76xx);
        EXPECT_EQ(run.sent.back(), QByteArray("AT+CVHU=0\r\n"));
        EXPECT_EQ(run.id.Total(), IdentifySequence::kCommands + 1);
    }
    {
        // A module that refuses AT+CVHU=0 is identified all the same, and that is kept.
        IdRun run;
        run.Run({bare, bare, ok("SIMCOM INCORPORATED"), ok("SIMCOM_SIM7600C"), ok("+CGMR: LE11B01SIM7600C"),
                 ok("865067021234567"), ok("460001234567890"), {WM_RSP_ERROR, "\r\nERROR\r\n"}});
        EXPECT_EQ(run.id.state(), ModuleSequence::State::Done);
        EXPECT_EQ(run.id.Refused(), QByteArray("AT+CVHU=0"));
    }
    {
        // The 2G families end with the IMSI, as before.
        IdRun run;
        run.Run({bare, bare, ok("SIMCOM_Ltd"), ok("SIMCOM_SIM800L"), ok("Revision:1418B05SIM800L24"),
                 ok("865067021234567"), ok("460001234567890")});
        EXPECT_EQ(run.id.state(), ModuleSequence::State::Done);
        EXPECT_EQ(run.id.Family().family, ModuleFamily::Sim800);
        EXPECT_EQ(run.sent.size(), std::size_t(IdentifySequence::kCommands));
        EXPECT_EQ(run.id.Value(IdentifySequence::Revision), QByteArray("1418B05SIM800L24"));
        // What the driver's line takes its response times from.
        EXPECT_EQ(run.id.FoundFamily(), &ProfileOf(ModuleFamily::Sim800));
    }
    {
        IdRun run;
        run.Run({bare, bare, ok("SIMCOM_Ltd"), ok("SIMCOM_SIM800L")});
        EXPECT_EQ(run.id.FoundFamily(), nullptr); // not before the revision
    }
}

TEST(ModuleFamily, TheLteFetchAndNoticeCarryTheLink) {
    EXPECT_TRUE(CipRxGetReader::IsDataNotice("+CIPRXGET: 1,0"));
    const auto h = CipRxGetReader::ParseFetchHeader("+CIPRXGET: 2,0,5,12");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->count, 5);
    EXPECT_EQ(h->left, 12);
    const auto single = CipRxGetReader::ParseFetchHeader("+CIPRXGET:2,5,12");
    ASSERT_TRUE(single);
    EXPECT_EQ(single->count, 5);
    EXPECT_EQ(single->left, 12);
    EXPECT_FALSE(CipRxGetReader::ParseFetchHeader("+CIPRXGET: 2,0,5,"));
    // The data after a linked header is taken by count, whatever it holds.
    CipRxGetReader reader;
    std::vector<CipEvent> events;
    reader.Feed("\r\n+CIPRXGET: 2,0,4,0\r\nOK\r\n\r\nOK\r\n", events);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].kind, CipEvent::Data);
    EXPECT_EQ(events[0].bytes, QByteArray("OK\r\n"));
    EXPECT_EQ(events.back().kind, CipEvent::FetchDone);
}

ModuleReply Reply(const char* line) {
    ModuleReply r;
    r.lines << QByteArray(line);
    return r;
}

TEST(ModuleFamily, TheLteCheckReadsRsrpAndRsrq) {
    // A76xx raw values: RSRP 72 -> -68 dBm, RSRQ 20 -> -10 dB.
    const auto raw = ParseCpsi("+CPSI: LTE,Online,460-00,0x1806,27551374,428,EUTRAN-BAND3,1825,5,5,20,72,47,10", false);
    ASSERT_TRUE(raw);
    EXPECT_DOUBLE_EQ(raw->rsrpDbm, -68);
    EXPECT_DOUBLE_EQ(raw->rsrqDb, -10);
    EXPECT_EQ(raw->band, QByteArray("EUTRAN-BAND3"));
    EXPECT_EQ(raw->bars, 5);
    // SIM7600 tenths.
    const auto tenths = ParseCpsi("+CPSI: LTE,Online,460-00,0x1816,27551374,428,EUTRAN-BAND3,1825,5,5,-139,-1118,-762,10", true);
    ASSERT_TRUE(tenths);
    EXPECT_DOUBLE_EQ(tenths->rsrpDbm, -111.8);
    EXPECT_DOUBLE_EQ(tenths->rsrqDb, -13.9);
    EXPECT_EQ(tenths->bars, 2);
    EXPECT_TRUE(ParseCpsi("+CPSI: NO SERVICE,Online", false)->noService);
    EXPECT_FALSE(ParseCpsi("+CPSI: LTE,Online,460-00", false));
    EXPECT_FALSE(ParseCpsi("+CPSI: LTE,Online,460-00,0x1806,1,2,B3,1,5,5,x,72,47,10", false));

    const struct {
        const char* cpsi;
        const char* cereg;
        Diagnosis diagnosis;
    } cases[] = {
        {"+CPSI: LTE,Online,460-00,0x1806,1,428,EUTRAN-BAND3,1825,5,5,20,72,47,10", "+CEREG: 0,1", Diagnosis::Registered},
        {"+CPSI: LTE,Online,460-00,0x1806,1,428,EUTRAN-BAND3,1825,5,5,20,10,47,10", "+CEREG: 0,1", Diagnosis::WeakSignal},
        {"+CPSI: LTE,Online,460-00,0x1806,1,428,EUTRAN-BAND3,1825,5,5,20,72,47,10", "+CEREG: 0,5", Diagnosis::Roaming},
        {"+CPSI: NO SERVICE,Online", "+CEREG: 0,2", Diagnosis::NoSignal},
        {"+CPSI: LTE,Online,460-00,0x1806,1,428,EUTRAN-BAND3,1825,5,5,20,72,47,10", "+CEREG: 2,3,\"1806\",\"1A2B3C\",7", Diagnosis::Denied},
    };
    for (const auto& c : cases) {
        ModuleHealth health;
        health.ApplyReply(HealthQuery::Cpin, Reply("+CPIN: READY"));
        health.ApplyReply(HealthQuery::CpsiRaw, Reply(c.cpsi));
        health.ApplyReply(HealthQuery::Cereg, Reply(c.cereg));
        health.ApplyReply(HealthQuery::Cgatt, Reply("+CGATT: 1"));
        EXPECT_EQ(health.Diagnose(), c.diagnosis) << c.cpsi << " / " << c.cereg;
        EXPECT_EQ(health.State().signal.kind, SignalReading::Kind::Lte);
    }
}

TEST(ModuleFamily, TheCheckAsksWhatTheFamilyMeasures) {
    ModuleHealth health;
    HealthCheckSequence gsm(health, ProfileOf(ModuleFamily::Sim800));
    HealthCheckSequence lte(health, ProfileOf(ModuleFamily::Sim7600));
    std::vector<QByteArray> gsmCommands;
    std::vector<QByteArray> lteCommands;
    for (int i = 0; i < HealthCheckSequence::kQueries; ++i) {
        gsmCommands.push_back(gsm.CommandOf(i));
        lteCommands.push_back(lte.CommandOf(i));
    }
    EXPECT_EQ(gsmCommands, (std::vector<QByteArray>{"AT+CPIN?\r\n", "AT+CSQ\r\n", "AT+CREG?\r\n", "AT+CGATT?\r\n", "AT+COPS?\r\n"}));
    EXPECT_EQ(lteCommands, (std::vector<QByteArray>{"AT+CPIN?\r\n", "AT+CPSI?\r\n", "AT+CEREG?\r\n", "AT+CGATT?\r\n", "AT+COPS?\r\n"}));
}

TEST(ModuleFamily, TheProbeFindsTheFamilyBeforeTheCheck) {
    ModuleHealth health;
    FamilyHealthCheck check(health);
    std::vector<QByteArray> sent{check.Start()};
    const std::vector<QByteArray> replies = {
        "\r\nA7670E-LASE\r\n\r\nOK\r\n", "\r\n+CGMR: A011B07A7670M7_F\r\n\r\nOK\r\n", "\r\n+CPIN: READY\r\n\r\nOK\r\n",
        "\r\n+CPSI: LTE,Online,460-00,0x1806,1,428,EUTRAN-BAND3,1825,5,5,20,72,47,10\r\n\r\nOK\r\n",
        "\r\n+CEREG: 0,1\r\n\r\nOK\r\n", "\r\n+CGATT: 1\r\n\r\nOK\r\n", "\r\n+COPS: 0,0,\"CHINA MOBILE\",7\r\n\r\nOK\r\n"};
    for (const QByteArray& r : replies) {
        const QByteArray next = check.OnReply(WM_RSP_OK, r);
        if (!next.isEmpty())
            sent.push_back(next);
    }
    EXPECT_EQ(check.state(), ModuleSequence::State::Done);
    EXPECT_EQ(check.Probe().Family().family, ModuleFamily::A76xx);
    EXPECT_EQ(check.FoundFamily(), &ProfileOf(ModuleFamily::A76xx));
    EXPECT_EQ(sent, (std::vector<QByteArray>{"AT+CGMM\r\n", "AT+CGMR\r\n", "AT+CPIN?\r\n", "AT+CPSI?\r\n",
                                             "AT+CEREG?\r\n", "AT+CGATT?\r\n", "AT+COPS?\r\n"}));
    EXPECT_TRUE(check.Good());
    EXPECT_DOUBLE_EQ(health.State().signal.rsrpDbm, -68);
}

TEST(ModuleFamily, TheProbeReadsAModuleThatStillEchoes) {
    // Just powered on, nothing has sent ATE0 yet: each answer follows the
    // command's echo.
    struct Row {
        QByteArray model, revision;
        ModuleFamily family;
    };
    for (const Row& r : {Row{"AT+CGMM\r\r\nA7670E-LASE\r\n\r\nOK\r\n", "AT+CGMR\r\r\n+CGMR: A011B07A7670M7_F\r\n\r\nOK\r\n",
                             ModuleFamily::A76xx},
                         Row{"AT+CGMM\r\r\nSIMCOM_SIM800L\r\n\r\nOK\r\n",
                             "AT+CGMR\r\r\nRevision:1418B05SIM800L24\r\n\r\nOK\r\n", ModuleFamily::Sim800}}) {
        FamilyProbeSequence probe;
        probe.Start();
        EXPECT_EQ(probe.OnReply(WM_RSP_OK, r.model), QByteArray("AT+CGMR\r\n"));
        probe.OnReply(WM_RSP_OK, r.revision);
        EXPECT_EQ(probe.Family().family, r.family) << r.model.toStdString();
        EXPECT_TRUE(probe.Family().known);
    }
}

TEST(ModuleFamily, TheExplainerKnowsTheLteReplies) {
    const struct {
        const char* line;
        const char* contains;
    } cases[] = {
        {"+CPSI: LTE,Online,460-00,0x1806,1,428,EUTRAN-BAND3,1825,5,5,20,72,47,10", "RSRP -68.0 dBm"},
        {"+CPSI: LTE,Online,460-00,0x1816,1,428,EUTRAN-BAND3,1825,5,5,-139,-1118,-762,10", "RSRQ -13.9 dB"},
        {"+CPSI: NO SERVICE,Online", "无服务"},
        {"+CPSI: GSM,Online,460-00,0x1806,1234,55,EGSM900,-70,0,40-40", "GSM"},
        {"+CEREG: 0,1", "网络注册"},
        {"+CEREG: 2,5,\"1806\",\"1A2B3C\",7", "1806"},
        {"+CNSMOD: 0,8", "LTE"},
        {"+CNSMOD: 0,0", "无服务"},
        {"+NETOPEN: 0", "数据服务已开启"},
        {"+NETOPEN: 2", "数据服务未开启"},
        {"+CIPOPEN: 0,0", "链路 0"},
        {"+CIPOPEN: 1,10", "超时"},
        {"+CIPSEND: 0,5,5", "5 字节已发出"},
        {"+CIPSEND: 0,5,-1", "连接已断开"},
        {"+CIPSEND: 0,5,3", "只发出 3 字节"},
        {"+IPCLOSE: 0,0", "本端关闭"},
        {"+IPCLOSE: 0,1", "对方关闭了连接"},
        {"+IPCLOSE: 0,2", "发送超时"},
        {"+CIPEVENT: NETWORK CLOSED UNEXPECTEDLY", "网络意外断开"},
        {"+IP ERROR: Network is already opened", "数据服务已经开启"},
        {"+IP ERROR: No data", "没有待读取的数据"},
        {"+IP ERROR: something new", "something new"},
        {"+NETCLOSE: 0", "数据服务关闭"},
        {"*ATREADY: 1", "模块已重启"},
        {"PB DONE", "电话簿就绪"},
        {"SMS DONE", "短信功能就绪"},
    };
    for (const auto& c : cases) {
        const QString text = ReplyExplainer::ExplainLine(c.line);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.contains))) << c.line << " -> " << text.toStdString();
    }
    EXPECT_TRUE(ReplyExplainer::ExplainLine("+CIPOPEN: x,0").contains(QStringLiteral("无法解读")));
}

} // namespace
