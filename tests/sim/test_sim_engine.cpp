#include "sim/Sim900Engine.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

using sim::Sim900Engine;

constexpr int kReply = 10;
constexpr int kSend = 200;

sim::EngineOptions FastOptions()
{
    sim::EngineOptions o;
    o.replyDelayMs = kReply;
    o.smsSendDelayMs = kSend;
    o.clock = [] { return QDateTime(QDate(2024, 1, 15), QTime(10, 20, 30), QTimeZone(8 * 3600)); };
    return o;
}

const QByteArray kOk = QByteArrayLiteral("\r\nOK\r\n");
const QByteArray kError = QByteArrayLiteral("\r\nERROR\r\n");
const QByteArray kPrompt = QByteArrayLiteral("\r\n> ");
const QByteArray k304 = QByteArrayLiteral("\r\n+CMS ERROR: 304\r\n");
// The worked example: centre +8613800100500, to +8610086, UCS-2 "Hi".
const QByteArray kHiPdu = QByteArrayLiteral("0891683108100005F011000791680180F60008AA0400480069");

class EngineTest : public ::testing::Test {
protected:
    explicit EngineTest(sim::EngineOptions o = FastOptions()) : e(std::move(o)) {}

    // Feeds the bytes now and lets every reply due within `settleMs` out.
    QByteArray Run(const QByteArray& in, int settleMs = kSend + kReply + 50)
    {
        e.Input(in, t);
        t += settleMs;
        e.Advance(t);
        return e.TakeOutput();
    }
    QByteArray Quiet(const QByteArray& in)
    {
        Run("ATE0\r");
        return Run(in);
    }

    Sim900Engine e;
    std::int64_t t = 1000;
};

// --- framing and echo ------------------------------------------------------

struct EchoCase {
    const char* name;
    QByteArray in;
    QByteArray out;
};

class EchoFraming : public EngineTest, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(EchoFraming, AnswersExactly)
{
    EXPECT_EQ(Run(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Engine, EchoFraming, ::testing::Values(
    EchoCase{"CrOnly", "AT\r", "AT\r" + kOk},
    EchoCase{"CrLfBothEchoed", "AT\r\n", "AT\r\n" + kOk},
    EchoCase{"LowerCase", "at\r", "at\r" + kOk},
    EchoCase{"Ate0IsItselfEchoed", "ATE0\r", "ATE0\r" + kOk},
    EchoCase{"Ate0KeepsItsLf", "ATE0\r\n", "ATE0\r\n" + kOk},
    EchoCase{"NothingEchoedAfterAte0", "ATE0\r\nAT\r\n", "ATE0\r\n" + kOk + kOk},
    // All three arrive at once: the last line is echoed before any reply.
    EchoCase{"Ate1TurnsItBackOn", "ATE0\rATE1\rAT\r", "ATE0\rAT\r" + kOk + kOk + kOk},
    EchoCase{"BareCrHasNoReply", "\r\n\r", "\r\n\r"},
    EchoCase{"BackspaceEdits", "ATX\bE0\r", "ATX\bE0\r" + kOk}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(EngineTest, ByteByByteInputAnswersLikeBulkInput)
{
    const QByteArray script = "AT\r\nAT+CGMI\r\nATE0\r\nAT+CGMR\r\nAT+NOPE\r\nAT+CSCA=\"+8613800100500\"\r\n"
                              "AT+CMGF=0\r\nAT+CMGS=16\r\n" + kHiPdu + "\x1A" "AT+CMGR=1\r\nATE1\r\nAT+CIMI\r\n";
    Sim900Engine bulk(FastOptions());
    bulk.Input(script, 0);
    bulk.Advance(10'000);

    Sim900Engine single(FastOptions());
    for (const char c : script) {
        single.Input(QByteArray(1, c), 0);
        single.Advance(0);
    }
    single.Advance(10'000);

    const QByteArray out = bulk.TakeOutput();
    EXPECT_EQ(single.TakeOutput(), out);
    EXPECT_TRUE(out.contains("+CMGS: 1\r\n")) << out.constData();
    EXPECT_EQ(bulk.Received(), script);
    EXPECT_EQ(single.Received(), script);
}

TEST_F(EngineTest, RepliesWaitForTheReplyDelay)
{
    e.Input("AT\r", t);
    e.Advance(t + kReply - 1);
    EXPECT_EQ(e.TakeOutput(), QByteArrayLiteral("AT\r"));
    EXPECT_EQ(e.NextDeadline(), t + kReply);
    e.Advance(t + kReply);
    EXPECT_EQ(e.TakeOutput(), kOk);
    EXPECT_FALSE(e.NextDeadline().has_value());
}

// --- identification and unknown commands ---------------------------------

struct ReplyCase {
    const char* name;
    QByteArray in;
    QByteArray out;
};

class Replies : public EngineTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(Replies, AnswerWithEchoOff)
{
    EXPECT_EQ(Quiet(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Engine, Replies, ::testing::Values(
    ReplyCase{"Maker", "AT+CGMI\r\n", "\r\nSIMCOM_Ltd\r\n" + kOk},
    ReplyCase{"Model", "AT+CGMM\r\n", "\r\nSIMCOM_SIM900\r\n" + kOk},
    ReplyCase{"Revision", "AT+CGMR\r\n", "\r\nRevision:1137B03SIM900M64_ST_MMS\r\n" + kOk},
    ReplyCase{"Imei", "AT+CGSN\r\n", "\r\n865067021234567\r\n" + kOk},
    ReplyCase{"Imsi", "AT+CIMI\r\n", "\r\n460001234567890\r\n" + kOk},
    ReplyCase{"TestForm", "AT+CGMI=?\r\n", kOk},
    ReplyCase{"Unknown", "AT+FOO\r\n", kError},
    ReplyCase{"NoAtPrefix", "HELLO\r\n", kError},
    ReplyCase{"QueryWithArgument", "AT+CGMI=1\r\n", kError},
    ReplyCase{"BadEcho", "ATE5\r\n", kError},
    ReplyCase{"AtWithTrailingJunk", "ATQQ\r\n", kError},
    ReplyCase{"SmsFormatQuery", "AT+CMGF?\r\n", "\r\n+CMGF: 0\r\n" + kOk},
    ReplyCase{"CentreQuery", "AT+CSCA?\r\n", "\r\n+CSCA: \"+8613800100500\",145\r\n" + kOk},
    ReplyCase{"CentreSet", "AT+CSCA=\"+8613800200500\",145\r\n", kOk},
    ReplyCase{"CentreUnquoted", "AT+CSCA=+8613800200500\r\n", kError},
    ReplyCase{"CentreNotDigits", "AT+CSCA=\"+86A\"\r\n", kError},
    ReplyCase{"FormatOutOfRange", "AT+CMGF=2\r\n", kError},
    ReplyCase{"SendLengthZero", "AT+CMGS=0\r\n", kError},
    ReplyCase{"SendLengthMissing", "AT+CMGS\r\n", kError},
    ReplyCase{"ReadOutOfRange", "AT+CMGR=31\r\n", "\r\n+CMS ERROR: 321\r\n"},
    ReplyCase{"ReadEmptySlot", "AT+CMGR=3\r\n", kOk},
    ReplyCase{"ListEmpty", "AT+CMGL=4\r\n", kOk},
    ReplyCase{"ListBadStat", "AT+CMGL=7\r\n", kError}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(EngineTest, OverlongLineIsRefused)
{
    EXPECT_EQ(Quiet("AT+" + QByteArray(Sim900Engine::kMaxLine + 10, 'A') + "\r"), kError);
    EXPECT_EQ(Run("AT\r"), kOk);
}

class NoSimTest : public EngineTest {
protected:
    static sim::EngineOptions NoSim()
    {
        sim::EngineOptions o = FastOptions();
        o.simPresent = false;
        return o;
    }
    NoSimTest() : EngineTest(NoSim()) {}
};

TEST_F(NoSimTest, ImsiAndSendingFailWithoutASim)
{
    EXPECT_EQ(Quiet("AT+CIMI\r\n"), kError);
    EXPECT_EQ(Run("AT+CGMM\r\n"), "\r\nSIMCOM_SIM900\r\n" + kOk);
    EXPECT_EQ(Run("AT+CMGS=16\r\n"), QByteArrayLiteral("\r\n+CMS ERROR: 310\r\n"));
}

// --- sending SMS -----------------------------------------------------------

TEST_F(EngineTest, AcceptsTheWorkedExampleAndDecodesIt)
{
    EXPECT_EQ(Quiet("AT+CSCA=\"+8613800100500\"\r\n"), kOk);
    EXPECT_EQ(Run("AT+CMGF=0\r\n"), kOk);
    EXPECT_EQ(Run("AT+CMGS=16\r\n", kReply), kPrompt);

    // The result waits for the network: nothing before the send delay.
    e.Input(kHiPdu + "\x1A", t);
    e.Advance(t + kSend - 1);
    EXPECT_EQ(e.TakeOutput(), QByteArray());
    e.Advance(t + kSend);
    EXPECT_EQ(e.TakeOutput(), "\r\n+CMGS: 1\r\n" + kOk);

    ASSERT_EQ(e.Submitted().size(), 1);
    const sim::SubmittedSms sms = e.Submitted().front();
    EXPECT_EQ(sms.smsc, QStringLiteral("+8613800100500"));
    EXPECT_EQ(sms.destination, QStringLiteral("+8610086"));
    EXPECT_EQ(sms.dcs, 8);
    EXPECT_EQ(sms.text, QStringLiteral("Hi"));
    EXPECT_EQ(sms.tpduLength, 16);
    EXPECT_EQ(sms.mr, 1);
    EXPECT_EQ(sms.pduHex, kHiPdu);

    // The module numbers its messages.
    Run("AT+CMGS=16\r");
    Run(kHiPdu + "\x1A");
    EXPECT_EQ(e.Submitted().back().mr, 2);
}

TEST_F(EngineTest, EchoesThePduWhileEchoIsOn)
{
    EXPECT_EQ(Run("AT+CMGS=16\r\n", kReply), "AT+CMGS=16\r\n" + kPrompt);
    EXPECT_EQ(Run(kHiPdu + "\x1A"), kHiPdu + "\r\n+CMGS: 1\r\n" + kOk);
}

struct PduCase {
    const char* name;
    int length;
    QByteArray pdu;
    QString text;    // empty: refused with 304
    QString smsc;
    QString destination;
};

class SubmitPdus : public EngineTest, public ::testing::WithParamInterface<PduCase> {};

TEST_P(SubmitPdus, AreCheckedAgainstLengthAndLayout)
{
    const PduCase& c = GetParam();
    EXPECT_EQ(Quiet("AT+CMGS=" + QByteArray::number(c.length) + "\r\n"), kPrompt);
    const QByteArray out = Run(c.pdu + "\x1A");
    if (c.text.isEmpty()) {
        EXPECT_EQ(out, k304);
        EXPECT_TRUE(e.Submitted().isEmpty());
        return;
    }
    EXPECT_EQ(out, "\r\n+CMGS: 1\r\n" + kOk);
    ASSERT_EQ(e.Submitted().size(), 1);
    EXPECT_EQ(e.Submitted().front().text, c.text);
    EXPECT_EQ(e.Submitted().front().smsc, c.smsc);
    EXPECT_EQ(e.Submitted().front().destination, c.destination);
}

const QString kCentre = QStringLiteral("+8613800100500");
const QString kTo = QStringLiteral("+8610086");

INSTANTIATE_TEST_SUITE_P(Engine, SubmitPdus, ::testing::Values(
    PduCase{"Ucs2Hi", 16, kHiPdu, QStringLiteral("Hi"), kCentre, kTo},
    PduCase{"Ucs2Chinese", 16, "0891683108100005F011000791680180F60008AA044F60597D", QString::fromUtf8("你好"), kCentre, kTo},
    PduCase{"LowerCaseHexAndLineBreaks", 16, "0891683108100005f011000791680180f6\r\n0008aa0400480069", QStringLiteral("Hi"), kCentre, kTo},
    PduCase{"SevenBitNoCentreNoValidity", 16, "0001000791680180F6000005E8329BFD06", QStringLiteral("hello"), kCentre, kTo},
    PduCase{"EightBit", 15, "0891683108100005F011000791680180F60004AA03414243", QStringLiteral("ABC"), kCentre, kTo},
    PduCase{"NationalNumber", 15, "00110005810180F60008AA0400480069", QStringLiteral("Hi"), kCentre, QStringLiteral("10086")},
    PduCase{"AbsoluteValidity", 22, "0019000791680180F600084210510102032304" "00480069", QStringLiteral("Hi"), kCentre, kTo},
    PduCase{"LengthTooShort", 15, kHiPdu, {}, {}, {}},
    PduCase{"LengthTooLong", 17, kHiPdu, {}, {}, {}},
    PduCase{"OddDigitCount", 16, kHiPdu.chopped(1), {}, {}, {}},
    PduCase{"NotHex", 16, "0891683108100005F011000791680180F60008AA04004G0069", {}, {}, {}},
    PduCase{"DeliverNotSubmit", 16, "0891683108100005F004000791680180F60008AA0400480069", {}, {}, {}},
    PduCase{"UdlTooLong", 16, "0891683108100005F011000791680180F60008AA0500480069", {}, {}, {}},
    PduCase{"TrailingOctet", 17, kHiPdu + "00", {}, {}, {}},
    PduCase{"ValidityMissing", 15, "0891683108100005F011000791680180F600080400480069", {}, {}, {}},
    PduCase{"OddUcs2", 15, "0891683108100005F011000791680180F60008AA03004800", {}, {}, {}},
    PduCase{"CompressedText", 16, "0891683108100005F011000791680180F60028AA0400480069", {}, {}, {}},
    PduCase{"PadNotF", 16, "0891683108100005F0110007916801808600080AA0400480069", {}, {}, {}},
    PduCase{"CentreTooLong", 16, "0C91683108100005F0", {}, {}, {}},
    PduCase{"Empty", 16, "", {}, {}, {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(EngineTest, EscapeCancelsTheMessage)
{
    EXPECT_EQ(Quiet("AT+CMGS=16\r\n"), kPrompt);
    EXPECT_EQ(Run(kHiPdu.left(20) + "\x1B"), kOk);
    EXPECT_TRUE(e.Submitted().isEmpty());
    EXPECT_EQ(Run("AT\r\n"), kOk); // back in command mode
}

class SilentEscapeTest : public EngineTest {
protected:
    static sim::EngineOptions Options()
    {
        sim::EngineOptions o = FastOptions();
        o.escAnswersOk = false;
        return o;
    }
    SilentEscapeTest() : EngineTest(Options()) {}
};

TEST_F(SilentEscapeTest, EscapeCanBeSilent)
{
    Quiet("AT+CMGS=16\r\n");
    EXPECT_EQ(Run(kHiPdu + "\x1B"), QByteArray());
    EXPECT_EQ(Run("AT\r\n"), kOk);
}

TEST_F(EngineTest, OverlongPduIsRefusedWithoutOverrun)
{
    Quiet("AT+CMGS=164\r\n");
    EXPECT_EQ(Run(QByteArray(Sim900Engine::kMaxPduDigits * 4, '0') + "\x1A"), k304);
    EXPECT_EQ(Run("AT\r\n"), kOk);
}

TEST_F(EngineTest, TextModeSendsTheTypedLine)
{
    Quiet("AT+CMGF=1\r\n");
    EXPECT_EQ(Run("AT+CMGS=\"+8610086\"\r\n"), kPrompt);
    EXPECT_EQ(Run("hello\x1A"), "\r\n+CMGS: 1\r\n" + kOk);
    ASSERT_EQ(e.Submitted().size(), 1);
    EXPECT_EQ(e.Submitted().front().destination, kTo);
    EXPECT_EQ(e.Submitted().front().text, QStringLiteral("hello"));
}

TEST_F(EngineTest, MessageWithoutCentreNeedsAConfiguredOne)
{
    sim::EngineOptions o = FastOptions();
    o.smsc.clear();
    Sim900Engine bare(o);
    bare.Input("ATE0\rAT+CMGS=16\r0001000791680180F6000005E8329BFD06\x1A", 0);
    bare.Advance(1000);
    EXPECT_EQ(bare.TakeOutput(), "ATE0\r" + kOk + kPrompt + "\r\n+CMS ERROR: 330\r\n");
}

// --- receiving SMS ---------------------------------------------------------

TEST_F(EngineTest, DeliveredMessagesAreAnnouncedReadListedAndDeleted)
{
    Run("ATE0\r");
    EXPECT_EQ(e.DeliverSms(QStringLiteral("+8613912345678"), QStringLiteral("hello")), 1);
    EXPECT_EQ(Run({}), QByteArrayLiteral("\r\n+CMTI: \"SM\",1\r\n"));
    EXPECT_EQ(e.DeliverSms(QStringLiteral("+8613912345678"), QString::fromUtf8("你好")), 2);
    Run({});

    const QByteArray pdu1 = "0891683108100005F0040D91683119325476F8000042105101020323" "05E8329BFD06";
    const QByteArray pdu2 = "0891683108100005F0040D91683119325476F8000842105101020323" "044F60597D";
    EXPECT_EQ(Run("AT+CMGR=1\r\n"), "\r\n+CMGR: 0,,25\r\n" + pdu1 + "\r\n" + kOk);
    EXPECT_EQ(Run("AT+CMGR=1\r\n"), "\r\n+CMGR: 1,,25\r\n" + pdu1 + "\r\n" + kOk); // now read
    EXPECT_EQ(Run("AT+CMGL=0\r\n"), "\r\n+CMGL: 2,0,,24\r\n" + pdu2 + "\r\n" + kOk);
    EXPECT_EQ(Run("AT+CMGL=0\r\n"), kOk);
    EXPECT_EQ(Run("AT+CMGL=4\r\n"),
              "\r\n+CMGL: 1,1,,25\r\n" + pdu1 + "\r\n\r\n+CMGL: 2,1,,24\r\n" + pdu2 + "\r\n" + kOk);

    EXPECT_EQ(Run("AT+CMGF=1\r\nAT+CMGR=2\r\n"),
              kOk + "\r\n+CMGR: \"REC READ\",\"+8613912345678\",,\"24/01/15,10:20:30+32\"\r\n4F60597D\r\n" + kOk);
    EXPECT_EQ(Run("AT+CMGL=\"ALL\"\r\n").count("+CMGL:"), 2);

    EXPECT_EQ(Run("AT+CMGD=1\r\n"), kOk);
    EXPECT_EQ(Run("AT+CMGR=1\r\n"), kOk);
    EXPECT_EQ(Run("AT+CMGD=0,4\r\n"), kOk);
    EXPECT_TRUE(e.Stored().empty());
    EXPECT_EQ(Run("AT+CMGD=40\r\n"), QByteArrayLiteral("\r\n+CMS ERROR: 321\r\n"));
}

TEST_F(EngineTest, FullStorageRefusesFurtherMessages)
{
    for (int i = 1; i <= Sim900Engine::kSmsSlots; ++i)
        ASSERT_EQ(e.DeliverSms(QStringLiteral("10086"), QStringLiteral("x")), i);
    EXPECT_EQ(e.DeliverSms(QStringLiteral("10086"), QStringLiteral("x")), -1);
    EXPECT_EQ(e.DeliverSms(QStringLiteral("10086"), QString(200, QLatin1Char('x'))), -1);
    EXPECT_EQ(Run({}).count("+CMTI"), Sim900Engine::kSmsSlots);
}

// --- faults ----------------------------------------------------------------

TEST_F(EngineTest, SilentCommandGetsNoReplyForAsLongAsAsked)
{
    e.SetSilent("at+cgmr", 2);
    EXPECT_EQ(Quiet("AT+CGMR\r\n"), QByteArray());
    EXPECT_EQ(Run("AT+CGMR=?\r\n"), QByteArray()); // the name matches too
    EXPECT_EQ(Run("AT+CGMR\r\n"), "\r\nRevision:1137B03SIM900M64_ST_MMS\r\n" + kOk);
}

TEST_F(EngineTest, ErrorFaultReplacesTheReplyUntilCleared)
{
    e.SetError("AT+CGMM");
    EXPECT_EQ(Quiet("AT+CGMM\r\n"), kError);
    EXPECT_EQ(Run("AT+CGMM\r\n"), kError);
    EXPECT_EQ(Run("AT+CGMI\r\n"), "\r\nSIMCOM_Ltd\r\n" + kOk);
    e.ClearFaults();
    EXPECT_EQ(Run("AT+CGMM\r\n"), "\r\nSIMCOM_SIM900\r\n" + kOk);
}

TEST_F(EngineTest, WholeLineFaultLeavesOtherArgumentsAlone)
{
    e.SetError("AT+CMGS=16");
    EXPECT_EQ(Quiet("AT+CMGS=16\r\n"), kError);
    EXPECT_EQ(Run("AT+CMGS=15\r\n"), kPrompt);
}

TEST_F(EngineTest, SplitReplyComesInTwoPartsTheGapApart)
{
    e.SetSplit("AT+CGMI", 5, 400, 1);
    Run("ATE0\r");
    e.Input("AT+CGMI\r\n", t);
    e.Advance(t + kReply);
    EXPECT_EQ(e.TakeOutput(), QByteArrayLiteral("\r\nSIM"));
    e.Advance(t + kReply + 399);
    EXPECT_EQ(e.TakeOutput(), QByteArray());
    e.Advance(t + kReply + 400);
    EXPECT_EQ(e.TakeOutput(), "COM_Ltd\r\n" + kOk);
    t += 1000;
    EXPECT_EQ(Run("AT+CGMI\r\n"), "\r\nSIMCOM_Ltd\r\n" + kOk); // used up
}

TEST_F(EngineTest, NoiseGoesOutAtOnceAndDoesNotDisturbTheNextCommand)
{
    e.SendRaw(QByteArrayLiteral("\xFF\x00\x80"));
    EXPECT_EQ(e.TakeOutput(), QByteArrayLiteral("\xFF\x00\x80"));
    EXPECT_EQ(Run("AT\r"), "AT\r" + kOk);
}

TEST_F(EngineTest, AddedCommandsUseTheSameReplyPath)
{
    e.RegisterCommand("ATH", [](Sim900Engine& en, const sim::AtCommand& c) {
        if (!c.args.isEmpty()) return en.ReplyError();
        en.ReplyOk();
        en.Schedule(100, Sim900Engine::Frame("NO CARRIER"));
    });
    EXPECT_EQ(Quiet("ath\r"), kOk + "\r\nNO CARRIER\r\n");
}

} // namespace
