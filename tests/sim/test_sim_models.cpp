// The simulator's models: each says who it is and greets as its manual
// shows, refuses the other families' commands, and speaks its own socket
// set; a model changed at run time greets as the new one.
#include "sim/Sim900Engine.h"
#include "sim/SimTcp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using sim::ModelId;

struct FakeSocket : sim::ISimSocket {
    int opened = -1;
    QByteArray sent;
    void Open(int link, bool, const QByteArray&, int) override { opened = link; }
    void Send(int, const QByteArray& bytes) override { sent += bytes; }
    void Close(int) override {}
};

class Models : public ::testing::Test {
protected:
    void Play(ModelId id) {
        sim::EngineOptions o;
        o.replyDelayMs = 5;
        o.model = id;
        e = std::make_unique<sim::Sim900Engine>(o);
        tcp = sim::SimTcp::Install(*e, &socket);
        e->Input("ATE0\r", t);
        Settle();
    }
    QByteArray Run(const QByteArray& in) {
        e->Input(in, t);
        return Settle();
    }
    QByteArray Settle() {
        t += 50;
        e->Advance(t);
        return e->TakeOutput();
    }
    std::unique_ptr<sim::Sim900Engine> e;
    std::shared_ptr<sim::SimTcp> tcp;
    FakeSocket socket;
    std::int64_t t = 0;
};

TEST_F(Models, EachSaysWhoItIsAndGreetsAsItsManualShows) {
    const struct {
        ModelId id;
        const char* cgmm;
        const char* cgmr;
        const char* greeting;
        const char* atiNames;
    } cases[] = {
        {ModelId::Sim900, "SIMCOM_SIM900", "Revision:1137B03SIM900M64_ST_MMS",
         "\r\nRDY\r\n\r\n+CFUN: 1\r\n\r\n+CPIN: READY\r\n\r\nCall Ready\r\n", "SIM900 R"},
        {ModelId::Sim800L, "SIMCOM_SIM800L", "Revision:1418B05SIM800L24",
         "\r\nRDY\r\n\r\n+CFUN: 1\r\n\r\n+CPIN: READY\r\n\r\nCall Ready\r\n\r\nSMS Ready\r\n", "SIM800 R"},
        {ModelId::A7670, "A7670E-LASE", "+CGMR: A011B07A7670M7_F",
         "\r\n*ATREADY: 1\r\n\r\n+CPIN: READY\r\n\r\nSMS DONE\r\n\r\nPB DONE\r\n", "Model: A7670E-LASE"},
        {ModelId::Sim7600, "SIMCOM_SIM7600C", "+CGMR: LE11B01SIM7600C",
         "\r\nRDY\r\n\r\n+CPIN: READY\r\n\r\nSMS DONE\r\n\r\nPB DONE\r\n", "Model: SIMCOM_SIM7600C"},
    };
    for (const auto& c : cases) {
        Play(c.id);
        EXPECT_EQ(Run("AT+CGMM\r"), QByteArray("\r\n") + c.cgmm + "\r\n\r\nOK\r\n") << c.cgmm;
        EXPECT_EQ(Run("AT+CGMR\r"), QByteArray("\r\n") + c.cgmr + "\r\n\r\nOK\r\n") << c.cgmm;
        // ATI names the model played, not always the SIM900.
        const QByteArray ati = Run("ATI\r");
        EXPECT_TRUE(ati.endsWith("\r\nOK\r\n")) << ati.constData();
        EXPECT_TRUE(ati.contains(c.atiNames)) << ati.constData();
        e->PowerOn();
        EXPECT_EQ(e->TakeOutput(), QByteArray(c.greeting)) << c.cgmm;
    }
}

TEST_F(Models, EachRefusesWhatItsFamilyDoesNotHave) {
    const QByteArray error = "\r\nERROR\r\n";
    const struct {
        ModelId id;
        const char* command;
        bool refused;
    } cases[] = {
        {ModelId::Sim900, "AT+NETOPEN\r", true},     {ModelId::Sim800L, "AT+CPSI?\r", true},
        {ModelId::Sim800L, "AT+CVHU=0\r", true},     {ModelId::Sim800L, "AT+CIPSHUT\r", false},
        {ModelId::A7670, "AT+CIPSTART=\"TCP\",\"127.0.0.1\",7\r", true},
        {ModelId::A7670, "AT+CMMSINIT\r", true},     {ModelId::Sim7600, "AT+CMMSCURL=\"x\"\r", true},
        {ModelId::A7670, "AT+CIPSHUT\r", true},      {ModelId::A7670, "AT+CVHU=0\r", false},
        {ModelId::Sim7600, "AT+CNSMOD?\r", false},   {ModelId::A7670, "AT+CEREG?\r", false},
    };
    for (const auto& c : cases) {
        Play(c.id);
        EXPECT_EQ(Run(c.command) == error, c.refused) << sim::Model(c.id).name << " " << c.command;
    }
}

TEST_F(Models, TheLteModelsSpeakTheNetOpenSet) {
    for (ModelId id : {ModelId::A7670, ModelId::Sim7600}) {
        Play(id);
        EXPECT_EQ(Run("AT+CIPRXGET=1\r"), "\r\nOK\r\n");
        EXPECT_EQ(Run("AT+NETOPEN\r"), "\r\nOK\r\n\r\n+NETOPEN: 0\r\n");
        EXPECT_EQ(Run("AT+NETOPEN\r"), "\r\n+IP ERROR: Network is already opened\r\n\r\nERROR\r\n");
        EXPECT_EQ(Run("AT+NETOPEN?\r"), "\r\n+NETOPEN: 1\r\n\r\nOK\r\n");
        EXPECT_EQ(Run("AT+CIPOPEN=0,\"TCP\",\"127.0.0.1\",7007\r"), "\r\nOK\r\n");
        ASSERT_GE(socket.opened, 0); // the simulator's own count of links, not the link number
        const int link = socket.opened;
        tcp->OnConnected(link);
        EXPECT_EQ(Settle(), "\r\n+CIPOPEN: 0,0\r\n");
        EXPECT_EQ(Run("AT+CIPSEND=0,3\r"), "\r\n> ");
        EXPECT_EQ(Run("abc"), "\r\nOK\r\n\r\n+CIPSEND: 0,3,3\r\n");
        EXPECT_EQ(socket.sent, "abc");
        EXPECT_EQ(Run("AT+CIPRXGET=2,0,1460\r"), "\r\n+IP ERROR: No data\r\n\r\nERROR\r\n");
        tcp->OnData(link, "xyz");
        EXPECT_EQ(Settle(), "\r\n+CIPRXGET: 1,0\r\n");
        EXPECT_EQ(Run("AT+CIPRXGET=4,0\r"), "\r\n+CIPRXGET: 4,0,3\r\n\r\nOK\r\n");
        EXPECT_EQ(Run("AT+CIPRXGET=2,0,2\r"), "\r\n+CIPRXGET: 2,0,2,1\r\nxy\r\nOK\r\n");
        tcp->OnPeerClosed(link);
        EXPECT_EQ(Settle(), "\r\n+IPCLOSE: 0,1\r\n");
        EXPECT_EQ(Run("AT+CIPRXGET=2,0\r"), "\r\n+CIPRXGET: 2,0,1,0\r\nz\r\nOK\r\n");
        tcp->DeactivatePdp();
        EXPECT_EQ(Settle(), "\r\n+CIPEVENT: NETWORK CLOSED UNEXPECTEDLY\r\n");
        EXPECT_EQ(Run("AT+NETOPEN\r"), "\r\nOK\r\n\r\n+NETOPEN: 0\r\n");
        EXPECT_EQ(Run("AT+NETCLOSE\r"), "\r\nOK\r\n\r\n+NETCLOSE: 0\r\n");
        socket = FakeSocket();
    }
}

TEST_F(Models, TheLteModelsReportRsrpInTheirOwnUnits) {
    Play(ModelId::A7670);
    EXPECT_EQ(Run("AT+CPSI?\r"),
              "\r\n+CPSI: LTE,Online,460-00,0x1806,27551374,428,EUTRAN-BAND3,1825,5,5,20,72,45,10\r\n\r\nOK\r\n");
    Play(ModelId::Sim7600);
    EXPECT_EQ(Run("AT+CPSI?\r"),
              "\r\n+CPSI: LTE,Online,460-00,0x1806,27551374,428,EUTRAN-BAND3,1825,5,5,-100,-680,-650,10\r\n\r\nOK\r\n");
    EXPECT_EQ(Run("AT+CEREG?\r"), "\r\n+CEREG: 0,1\r\n\r\nOK\r\n");
    EXPECT_EQ(Run("AT+CNSMOD?\r"), "\r\n+CNSMOD: 0,8\r\n\r\nOK\r\n");
    e->MutableOptions().radio.rssi = 99;
    EXPECT_EQ(Run("AT+CPSI?\r"), "\r\n+CPSI: NO SERVICE,Online\r\n\r\nOK\r\n");
}

TEST_F(Models, AModelChangedAtRunTimeGreetsAsTheNewOne) {
    Play(ModelId::Sim900);
    e->SetModel(ModelId::A7670);
    e->PowerOn();
    EXPECT_TRUE(e->TakeOutput().startsWith("\r\n*ATREADY: 1\r\n"));
    EXPECT_EQ(Run("AT+CGMM\r"), "AT+CGMM\r\r\nA7670E-LASE\r\n\r\nOK\r\n"); // echo is on again after a restart
    EXPECT_EQ(sim::ModelNamed("A7670"), ModelId::A7670);
    EXPECT_EQ(sim::ModelNamed("sim800"), std::nullopt);
}

} // namespace
