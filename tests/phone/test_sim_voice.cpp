// Voice calls of the simulated module, driven by the engine's clock alone.
#include "sim/Sim900Engine.h"
#include "sim/SimVoice.h"

#include <gtest/gtest.h>

namespace {

using sim::CallState;
using sim::FarEnd;
using sim::Sim900Engine;

constexpr int kReply = 10;
constexpr int kFarEnd = 1000;
constexpr int kRingGap = 3000;

const QByteArray kOk = QByteArrayLiteral("\r\nOK\r\n");
const QByteArray kError = QByteArrayLiteral("\r\nERROR\r\n");
const QByteArray kNoCarrier = QByteArrayLiteral("\r\nNO CARRIER\r\n");
const QByteArray kRing = QByteArrayLiteral("\r\nRING\r\n");

class VoiceTest : public ::testing::Test {
protected:
    VoiceTest() : e(Options())
    {
        e.Voice().Options().farEndDelayMs = kFarEnd;
        e.Voice().Options().ringIntervalMs = kRingGap;
        e.Voice().Options().ringCount = 3;
        e.Input("ATE0\r", t);
        Until(t + kReply);
        e.TakeOutput();
    }
    static sim::EngineOptions Options()
    {
        sim::EngineOptions o;
        o.replyDelayMs = kReply;
        return o;
    }
    // A command line now; its reply once the reply delay has passed.
    QByteArray Command(const QByteArray& line)
    {
        e.Input(line + "\r\n", t);
        return Until(t + kReply);
    }
    // Output that comes out up to time `when` (moving the clock there).
    QByteArray Until(std::int64_t when)
    {
        t = when;
        e.Advance(t);
        return e.TakeOutput();
    }
    sim::SimVoice& Voice() { return e.Voice(); }

    Sim900Engine e;
    std::int64_t t = 1000;
};

TEST_F(VoiceTest, DialAnswersOkAtOnceAndNothingWhenTheFarEndAnswers)
{
    EXPECT_EQ(Command("ATD13800138000;"), kOk);
    EXPECT_EQ(Voice().State(), CallState::Dialling);
    EXPECT_EQ(Voice().Number(), QByteArrayLiteral("13800138000"));
    EXPECT_EQ(Until(t + kFarEnd - 1), QByteArray());
    EXPECT_EQ(Voice().State(), CallState::Dialling);
    EXPECT_EQ(Until(t + 1), QByteArray());
    EXPECT_EQ(Voice().State(), CallState::Active);
    // The call stays up until someone ends it.
    EXPECT_EQ(Until(t + 60'000), QByteArray());
    EXPECT_EQ(Command("ATH"), kOk);
    EXPECT_EQ(Voice().State(), CallState::Idle);
}

struct OutcomeCase {
    const char* name;
    FarEnd farEnd;
    QByteArray code;
};

class FarEndOutcome : public VoiceTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(FarEndOutcome, ComesAfterTheSetTimeAndEndsTheCall)
{
    Voice().Options().farEnd = GetParam().farEnd;
    EXPECT_EQ(Command("ATD+8613800138000;"), kOk);
    EXPECT_EQ(Until(t + kFarEnd - 1), QByteArray());
    EXPECT_EQ(Until(t + 1), "\r\n" + GetParam().code + "\r\n");
    EXPECT_EQ(Voice().State(), CallState::Idle);
    // The line is free for the next call.
    EXPECT_EQ(Command("ATD10086;"), kOk);
}

INSTANTIATE_TEST_SUITE_P(Voice, FarEndOutcome, ::testing::Values(
    OutcomeCase{"Busy", FarEnd::Busy, "BUSY"},
    OutcomeCase{"NoAnswer", FarEnd::NoAnswer, "NO ANSWER"},
    OutcomeCase{"NoCarrier", FarEnd::NoCarrier, "NO CARRIER"},
    OutcomeCase{"NoDialtone", FarEnd::NoDialtone, "NO DIALTONE"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(VoiceTest, FarEndHangsUpAnAnsweredCallAfterTheSetTime)
{
    Voice().Options().hangUpAfterMs = 5000;
    EXPECT_EQ(Command("ATD10086;"), kOk);
    EXPECT_EQ(Until(t + kFarEnd), QByteArray());
    EXPECT_EQ(Voice().State(), CallState::Active);
    EXPECT_EQ(Until(t + 4999), QByteArray());
    EXPECT_EQ(Until(t + 1), kNoCarrier);
    EXPECT_EQ(Voice().State(), CallState::Idle);
}

TEST_F(VoiceTest, FarEndHangsUpOnRequestWhileDiallingOrInCall)
{
    EXPECT_FALSE(Voice().FarEndHangUp());
    EXPECT_EQ(Until(t + 10), QByteArray());

    EXPECT_EQ(Command("ATD10086;"), kOk);
    EXPECT_TRUE(Voice().FarEndHangUp());
    EXPECT_EQ(Until(t), kNoCarrier);
    // The planned answer of the ended call does not come back to life.
    EXPECT_EQ(Until(t + 2 * kFarEnd), QByteArray());
    EXPECT_EQ(Voice().State(), CallState::Idle);

    EXPECT_EQ(Command("ATD10086;"), kOk);
    EXPECT_TRUE(Voice().FarEndAnswers());
    EXPECT_EQ(Voice().State(), CallState::Active);
    EXPECT_TRUE(Voice().FarEndHangUp());
    EXPECT_EQ(Until(t), kNoCarrier);
}

TEST_F(VoiceTest, HangingUpBeforeTheFarEndDecidesCancelsItsOutcome)
{
    Voice().Options().farEnd = FarEnd::Busy;
    EXPECT_EQ(Command("ATD10086;"), kOk);
    EXPECT_EQ(Command("ATH"), kOk);
    EXPECT_EQ(Until(t + 2 * kFarEnd), QByteArray());
    EXPECT_EQ(Voice().State(), CallState::Idle);
}

struct RefusedCase {
    const char* name;
    QByteArray line;
    QByteArray reply;
};

class RefusedCommand : public VoiceTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedCommand, LeavesTheLineIdle)
{
    EXPECT_EQ(Command(GetParam().line), GetParam().reply);
    EXPECT_EQ(Voice().State(), CallState::Idle);
    EXPECT_EQ(Until(t + 2 * kFarEnd), QByteArray());
}

INSTANTIATE_TEST_SUITE_P(Voice, RefusedCommand, ::testing::Values(
    RefusedCase{"EmptyNumber", "ATD;", kError},
    RefusedCase{"Letters", "ATD10O86;", kError},
    RefusedCase{"Quote", "ATD\"10086\";", kError},
    RefusedCase{"PlusInside", "ATD86+10086;", kError},
    RefusedCase{"DataCall", "ATD10086", kNoCarrier},
    RefusedCase{"AnswerWithoutACall", "ATA", kNoCarrier},
    RefusedCase{"BadClipValue", "AT+CLIP=2", kError},
    RefusedCase{"HangUpWithArgument", "ATH1", kError}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(VoiceTest, SecondDialDuringACallIsRefused)
{
    EXPECT_EQ(Command("ATD10086;"), kOk);
    EXPECT_EQ(Command("ATD10010;"), kError);
    EXPECT_EQ(Voice().Number(), QByteArrayLiteral("10086"));
}

TEST_F(VoiceTest, ClipIsSetAndQueried)
{
    EXPECT_EQ(Command("AT+CLIP?"), "\r\n+CLIP: 0,1\r\n" + kOk);
    EXPECT_EQ(Command("AT+CLIP=1"), kOk);
    EXPECT_TRUE(Voice().ClipOn());
    EXPECT_EQ(Command("AT+CLIP?"), "\r\n+CLIP: 1,1\r\n" + kOk);
    EXPECT_EQ(Command("AT+CLIP=?"), "\r\n+CLIP: (0,1)\r\n" + kOk);
    EXPECT_EQ(Command("AT+CLIP=0"), kOk);
    EXPECT_FALSE(Voice().ClipOn());
}

struct RingCase {
    const char* name;
    bool clip;
    QByteArray number;
    QByteArray announce;
};

class IncomingCall : public VoiceTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(IncomingCall, RingsEveryIntervalUntilTheCallerGivesUp)
{
    if (GetParam().clip) {
        EXPECT_EQ(Command("AT+CLIP=1"), kOk);
    }
    ASSERT_TRUE(Voice().Ring(GetParam().number));
    EXPECT_EQ(Voice().State(), CallState::Ringing);
    EXPECT_EQ(Until(t), GetParam().announce);
    EXPECT_EQ(Until(t + kRingGap - 1), QByteArray());
    EXPECT_EQ(Until(t + 1), GetParam().announce);
    EXPECT_EQ(Until(t + kRingGap), GetParam().announce);
    // Three rings, then the caller gives up.
    EXPECT_EQ(Until(t + kRingGap), kNoCarrier);
    EXPECT_EQ(Voice().State(), CallState::Idle);
    EXPECT_EQ(Until(t + 10 * kRingGap), QByteArray());
}

INSTANTIATE_TEST_SUITE_P(Voice, IncomingCall, ::testing::Values(
    RingCase{"WithoutClip", false, "13912345678", kRing},
    RingCase{"NationalNumber", true, "13912345678", kRing + "\r\n+CLIP: \"13912345678\",129,\"\",0,\"\",0\r\n"},
    RingCase{"InternationalNumber", true, "+8613912345678",
             kRing + "\r\n+CLIP: \"+8613912345678\",145,\"\",0,\"\",0\r\n"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(VoiceTest, AnsweringStopsTheRingingAndHangingUpEndsTheCall)
{
    ASSERT_TRUE(Voice().Ring("10086"));
    EXPECT_EQ(Until(t), kRing);
    EXPECT_FALSE(Voice().Ring("10010")); // one call at a time
    EXPECT_EQ(Command("ATA"), kOk);
    EXPECT_EQ(Voice().State(), CallState::Active);
    EXPECT_EQ(Until(t + 5 * kRingGap), QByteArray());
    EXPECT_EQ(Command("ATH"), kOk);
    EXPECT_EQ(Voice().State(), CallState::Idle);
}

TEST_F(VoiceTest, HangingUpRejectsARingingCall)
{
    Voice().Options().ringCount = 0; // rings until someone acts
    ASSERT_TRUE(Voice().Ring("10086"));
    EXPECT_EQ(Until(t + 10 * kRingGap), kRing.repeated(11));
    EXPECT_EQ(Command("ATH"), kOk);
    EXPECT_EQ(Until(t + 5 * kRingGap), QByteArray());
    EXPECT_EQ(Voice().State(), CallState::Idle);
}

TEST_F(VoiceTest, CallerGivesUpOnRequest)
{
    ASSERT_TRUE(Voice().Ring("10086"));
    EXPECT_EQ(Until(t), kRing);
    EXPECT_TRUE(Voice().FarEndHangUp());
    EXPECT_EQ(Until(t + 5 * kRingGap), kNoCarrier);
    EXPECT_EQ(Command("ATA"), kNoCarrier);
}

} // namespace

// After AT+CLCC=1 each change of a call is reported, in the order a module
// reports it: set up, ringing at the far end, answered, disconnected.
TEST_F(VoiceTest, ReportsEachChangeWithClccOnceAsked)
{
    EXPECT_EQ(Command("AT+CLCC=1"), kOk);
    EXPECT_EQ(Command("AT+CLCC?"), QByteArrayLiteral("\r\n+CLCC: 1\r\n") + kOk);
    Voice().Options().hangUpAfterMs = 5000;
    EXPECT_EQ(Command("ATD10086;"), QByteArrayLiteral("\r\n+CLCC: 1,0,2,0,0,\"10086\",129\r\n") + kOk);
    EXPECT_EQ(Until(t + 1), QByteArrayLiteral("\r\n+CLCC: 1,0,3,0,0,\"10086\",129\r\n"));
    EXPECT_EQ(Until(t + kFarEnd), QByteArrayLiteral("\r\n+CLCC: 1,0,0,0,0,\"10086\",129\r\n"));
    EXPECT_EQ(Command("AT+CLCC"), QByteArrayLiteral("\r\n+CLCC: 1,0,0,0,0,\"10086\",129\r\n") + kOk);
    EXPECT_EQ(Until(t + 5000), QByteArrayLiteral("\r\n+CLCC: 1,0,6,0,0,\"10086\",129\r\n") + kNoCarrier);

    // Busy: disconnected, then the reason.
    Voice().Options().farEnd = FarEnd::Busy;
    Command("ATD10086;");
    Until(t + 1);
    EXPECT_EQ(Until(t + kFarEnd), QByteArrayLiteral("\r\n+CLCC: 1,0,6,0,0,\"10086\",129\r\n\r\nBUSY\r\n"));

    // An incoming call: incoming, then active on ATA.
    ASSERT_TRUE(Voice().Ring("+8613800138000"));
    EXPECT_EQ(Until(t), QByteArrayLiteral("\r\n+CLCC: 1,1,4,0,0,\"+8613800138000\",145\r\n") + kRing);
    EXPECT_EQ(Command("ATA"), QByteArrayLiteral("\r\n+CLCC: 1,1,0,0,0,\"+8613800138000\",145\r\n") + kOk);
}

TEST_F(VoiceTest, FarEndThatOnlyRingsWaitsToBeToldAndNothingWithoutClcc)
{
    Voice().Options().farEnd = FarEnd::Ring;
    EXPECT_EQ(Command("ATD10086;"), kOk); // no +CLCC unless asked
    EXPECT_EQ(Until(t + 600'000), QByteArray());
    EXPECT_EQ(Voice().State(), CallState::Dialling);
    EXPECT_TRUE(Voice().FarEndAnswers());
    EXPECT_EQ(Voice().State(), CallState::Active);
}

TEST_F(VoiceTest, RecordsTheTonesOfACallInOrder)
{
    EXPECT_EQ(Command("AT+VTS=1"), QByteArrayLiteral("\r\n+CME ERROR: 3\r\n")); // no call
    Voice().Options().farEndDelayMs = 0;
    Command("ATD10086;");
    Until(t + 1);
    for (const char* key : {"AT+VTS=1", "AT+VTS=#", "AT+VTS=\"5\"", "AT+VTS=*"})
        EXPECT_EQ(Command(key), kOk) << key;
    EXPECT_EQ(Command("AT+VTS=12"), kError);
    EXPECT_EQ(Command("AT+VTS=x"), kError);
    EXPECT_EQ(Voice().Tones(), QByteArrayLiteral("1#5*"));
}

// The LTE models end an answered call with its length by the engine's clock.
TEST(SimVoiceLte, EndsWithTheLengthOfTheCall)
{
    sim::EngineOptions o;
    o.replyDelayMs = kReply;
    o.model = sim::ModelId::A7670;
    Sim900Engine e(o);
    std::int64_t t = 1000;
    e.Voice().Options().farEndDelayMs = 0;
    e.Voice().Options().hangUpAfterMs = 83'000;
    e.Input("ATE0\r\n", t);
    e.Advance(t += kReply);
    e.TakeOutput();
    e.Input("ATD10086;\r\n", t);
    e.Advance(t += kReply);
    EXPECT_EQ(e.TakeOutput(), kOk + QByteArrayLiteral("\r\nVOICE CALL: BEGIN\r\n"));
    e.Advance(t += 83'000);
    EXPECT_EQ(e.TakeOutput(), QByteArrayLiteral("\r\nVOICE CALL: END: 000123\r\n") + kNoCarrier);
}
