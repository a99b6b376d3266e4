// The simulated module's two message stores: AT+CPMS as the module answers
// it, and a message delivered into the module's own store.
#include "sim/Sim900Engine.h"

#include <gtest/gtest.h>

namespace {

using sim::Sim900Engine;

const QByteArray kOk = QByteArrayLiteral("\r\nOK\r\n");

class StoreTest : public ::testing::Test {
protected:
    StoreTest() : e(Options()) { Run("ATE0\r"); }

    static sim::EngineOptions Options()
    {
        sim::EngineOptions o;
        o.replyDelayMs = 5;
        o.inbox = {{QStringLiteral("+8613800138000"), QStringLiteral("SIM one"), true},
                   {QStringLiteral("+8613800138000"), QStringLiteral("SIM two"), false}};
        return o;
    }
    QByteArray Run(const QByteArray& in)
    {
        e.Input(in, t);
        t += 100;
        e.Advance(t);
        return e.TakeOutput();
    }

    Sim900Engine e;
    std::int64_t t = 1000;
};

TEST_F(StoreTest, SelectsTheStoreReadAndAnswersAsTheModule)
{
    EXPECT_EQ(Run("AT+CPMS?\r"), "\r\n+CPMS: \"SM\",2,30,\"SM\",2,30,\"SM\",2,30\r\n" + kOk);
    EXPECT_EQ(Run("AT+CPMS=?\r"), "\r\n+CPMS: (\"SM\",\"ME\"),(\"SM\",\"ME\"),(\"SM\",\"ME\")\r\n" + kOk);
    // A message into the module's own store, announced by its name.
    EXPECT_EQ(e.DeliverSms(QStringLiteral("+8613912345678"), QStringLiteral("in ME"), "ME"), 1);
    EXPECT_EQ(Run(""), "\r\n+CMTI: \"ME\",1\r\n");
    // The SIM's slot 1 is another message: reading it reads the SIM's.
    EXPECT_TRUE(Run("AT+CMGR=1\r").contains("+CMGR: 1,,"));
    // The set command changes the first store only and answers with counts.
    EXPECT_EQ(Run("AT+CPMS=\"ME\"\r"), "\r\n+CPMS: 1,50,2,30,2,30\r\n" + kOk);
    EXPECT_EQ(e.ReadStore(), QByteArray("ME"));
    EXPECT_EQ(Run("AT+CPMS?\r"), "\r\n+CPMS: \"ME\",1,50,\"SM\",2,30,\"SM\",2,30\r\n" + kOk);
    const QByteArray read = Run("AT+CMGR=1\r");
    EXPECT_TRUE(read.startsWith("\r\n+CMGR: 0,,")) << read.constData(); // unread, and now read
    EXPECT_EQ(e.Stored("ME").at(1).stat, 1);
    EXPECT_EQ(Run("AT+CMGL=4\r").count("+CMGL:"), 1);
    EXPECT_EQ(Run("AT+CMGD=1\r"), kOk);
    EXPECT_TRUE(e.Stored("ME").empty());
    EXPECT_EQ(e.Stored("SM").size(), 2u);
    EXPECT_EQ(Run("AT+CPMS=\"sm\"\r"), "\r\n+CPMS: 2,30,2,30,2,30\r\n" + kOk);
    EXPECT_EQ(e.ReadStore(), QByteArray("SM"));
}

TEST_F(StoreTest, RefusesAStoreItHasNot)
{
    EXPECT_EQ(Run("AT+CPMS=\"XX\"\r"), QByteArray("\r\n+CMS ERROR: 302\r\n"));
    EXPECT_EQ(Run("AT+CPMS=ME\r"), QByteArray("\r\nERROR\r\n"));
    EXPECT_EQ(Run("AT+CPMS=\"SM\",\"ME\",\"SM\",\"ME\"\r"), QByteArray("\r\nERROR\r\n"));
    EXPECT_EQ(e.ReadStore(), QByteArray("SM"));
    EXPECT_EQ(e.DeliverSms(QStringLiteral("+8613912345678"), QStringLiteral("x"), "XX"), -1);
}

TEST_F(StoreTest, DeliversWhereTheThirdStoreSays)
{
    EXPECT_EQ(Run("AT+CPMS=\"SM\",\"SM\",\"ME\"\r"), "\r\n+CPMS: 2,30,2,30,0,50\r\n" + kOk);
    EXPECT_EQ(e.DeliverSms(QStringLiteral("+8613912345678"), QStringLiteral("to ME")), 1);
    EXPECT_EQ(Run(""), "\r\n+CMTI: \"ME\",1\r\n");
    EXPECT_EQ(e.Stored("ME").size(), 1u);
}

} // namespace
