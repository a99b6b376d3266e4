// Call stories, told in each family's own reports, through CallProgress: the
// states, who ended the call, and its length by the test's own clock.
#include "family/CallProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One step of a story: a line from the module, a command sent, or time.
struct Step {
    enum Kind { Line, Dial, DialOk, Answer, AnswerOk, HangUp, HangUpOk, Wait } kind;
    std::string text{};
    int ms = 0;
};

Step L(const char* line) { return {Step::Line, line}; }
Step W(int ms) { return {Step::Wait, {}, ms}; }

struct Ending {
    CallState state;
    CallEndReason reason;
    std::int64_t durationMs;
};

enum class Story { AnsweredHungUpHere, FarEndHangsUp, Busy, NoAnswer, IncomingEndedByFarEnd, ColpAnswered };

// What a family says in a story. The 2G families report with +CLCC (after
// AT+CLCC=1); the LTE ones with VOICE CALL: BEGIN / END and no far-end ring.
std::vector<Step> Tell(Story story, const FamilyProfile& p) {
    const bool lte = p.lte;
    switch (story) {
    case Story::AnsweredHungUpHere:
        if (lte)
            return {{Step::Dial, "10086"}, {Step::DialOk}, W(1500), L("VOICE CALL: BEGIN"), W(2000),
                    {Step::HangUp}, {Step::HangUpOk}, L("VOICE CALL: END: 000002")};
        return {{Step::Dial, "10086"}, L("+CLCC: 1,0,2,0,0,\"10086\",129,\"\""), {Step::DialOk},
                L("+CLCC: 1,0,3,0,0,\"10086\",129,\"\""), W(1500), L("+CLCC: 1,0,0,0,0,\"10086\",129,\"\""),
                W(2000), {Step::HangUp}, L("+CLCC: 1,0,6,0,0,\"10086\",129,\"\""), {Step::HangUpOk}};
    case Story::FarEndHangsUp:
        if (lte)
            return {{Step::Dial, "10086"}, {Step::DialOk}, W(800), L("VOICE CALL: BEGIN"), W(5000),
                    L("VOICE CALL: END: 000005"), L("NO CARRIER")};
        return {{Step::Dial, "10086"}, {Step::DialOk}, L("+CLCC: 1,0,3,0,0,\"10086\",129,\"\""), W(800),
                L("+CLCC: 1,0,0,0,0,\"10086\",129,\"\""), W(5000), L("+CLCC: 1,0,6,0,0,\"10086\",129,\"\""),
                L("NO CARRIER")};
    case Story::Busy:
        if (lte)
            return {{Step::Dial, "10086"}, {Step::DialOk}, W(3000), L("BUSY")};
        return {{Step::Dial, "10086"}, {Step::DialOk}, L("+CLCC: 1,0,3,0,0,\"10086\",129,\"\""), W(3000),
                L("+CLCC: 1,0,6,0,0,\"10086\",129,\"\""), L("BUSY")};
    case Story::NoAnswer:
        if (lte)
            return {{Step::Dial, "10086"}, {Step::DialOk}, W(30000), L("NO ANSWER")};
        return {{Step::Dial, "10086"}, {Step::DialOk}, L("+CLCC: 1,0,3,0,0,\"10086\",129,\"\""), W(30000),
                L("+CLCC: 1,0,6,0,0,\"10086\",129,\"\""), L("NO ANSWER")};
    case Story::IncomingEndedByFarEnd:
        if (lte)
            return {L("RING"), L("+CLIP: \"13800138000\",129,,,\"Li Lei\",0"), {Step::Answer}, {Step::AnswerOk},
                    L("VOICE CALL: BEGIN"), W(4000), L("VOICE CALL: END: 000004"), L("NO CARRIER")};
        return {L("+CLCC: 1,1,4,0,0,\"13800138000\",129,\"Li Lei\""), L("RING"),
                L("+CLIP: \"13800138000\",129,\"\",0,\"Li Lei\",0"), {Step::Answer},
                L("+CLCC: 1,1,0,0,0,\"13800138000\",129,\"Li Lei\""), {Step::AnswerOk}, W(4000),
                L("+CLCC: 1,1,6,0,0,\"13800138000\",129,\"Li Lei\""), L("NO CARRIER")};
    case Story::ColpAnswered:
        // AT+COLP=1 without +CLCC: the dial's OK comes with the answer.
        return {{Step::Dial, "10086"}, W(2000), L("+COLP: \"10086\",129,\"\",0,\"\""), {Step::DialOk}, W(3000),
                {Step::HangUp}, {Step::HangUpOk}};
    }
    return {};
}

Ending Expected(Story story, const FamilyProfile& p) {
    switch (story) {
    case Story::AnsweredHungUpHere:
        return {CallState::Ended, CallEndReason::HungUpHere, 2000};
    case Story::FarEndHangsUp:
        return {CallState::Ended, CallEndReason::HungUpFarEnd, 5000};
    case Story::Busy:
        return {CallState::Ended, CallEndReason::Busy, 0};
    case Story::NoAnswer:
        return {CallState::Ended, CallEndReason::NoAnswer, 0};
    case Story::IncomingEndedByFarEnd:
        return {CallState::Ended, CallEndReason::HungUpFarEnd, 4000};
    case Story::ColpAnswered:
        return {CallState::Ended, CallEndReason::HungUpHere, 3000};
    }
    (void)p;
    return {};
}

struct Case {
    Story story;
    ModuleFamily family;
};

class CallStories : public ::testing::TestWithParam<Case> {};

TEST_P(CallStories, EndAsTheFamilysReportsSay) {
    const FamilyProfile& profile = ProfileOf(GetParam().family);
    FamilyProfile colp = profile;
    colp.callReports = {QByteArrayLiteral("AT+COLP=1\r\n")};
    colp.dialOkIsAnswer = true;
    const bool useColp = GetParam().story == Story::ColpAnswered;
    CallProgress call(useColp ? colp : profile);
    std::int64_t now = 100'000;
    std::vector<CallState> seen;
    for (const Step& s : Tell(GetParam().story, profile)) {
        switch (s.kind) {
        case Step::Line:
            call.Feed(QByteArray::fromStdString(s.text), now);
            break;
        case Step::Dial:
            call.Dialled(QString::fromStdString(s.text), now);
            break;
        case Step::DialOk:
            call.DialAcknowledged(now);
            break;
        case Step::Answer:
            call.Answering(now);
            break;
        case Step::AnswerOk:
            break;
        case Step::HangUp:
            call.HangingUp();
            break;
        case Step::HangUpOk:
            call.HangUpAcknowledged(now);
            break;
        case Step::Wait:
            now += s.ms;
            if (call.State() == CallState::InCall) {
                EXPECT_GT(call.DurationMs(now), 0);
            }
            break;
        }
        if (seen.empty() || seen.back() != call.State())
            seen.push_back(call.State());
    }
    const Ending e = Expected(GetParam().story, profile);
    EXPECT_EQ(call.State(), e.state);
    EXPECT_EQ(call.Reason(), e.reason);
    EXPECT_EQ(call.DurationMs(now + 60'000), e.durationMs) << "the length holds once ended";

    const bool outgoing = GetParam().story != Story::IncomingEndedByFarEnd;
    EXPECT_EQ(call.Outgoing(), outgoing);
    EXPECT_EQ(call.Number(), outgoing ? QStringLiteral("10086") : QStringLiteral("13800138000"));
    if (!outgoing) {
        EXPECT_EQ(call.Name(), QStringLiteral("Li Lei"));
    }
    // The far end's ringing shows where the family reports it (+CLCC stat 3).
    const bool rings = std::find(seen.begin(), seen.end(), CallState::FarEndRinging) != seen.end();
    EXPECT_EQ(rings, outgoing && !profile.lte && !useColp);
    const bool talked = std::find(seen.begin(), seen.end(), CallState::InCall) != seen.end();
    EXPECT_EQ(talked, e.durationMs > 0);
}

std::vector<Case> AllCases() {
    std::vector<Case> out;
    for (Story s : {Story::AnsweredHungUpHere, Story::FarEndHangsUp, Story::Busy, Story::NoAnswer,
                    Story::IncomingEndedByFarEnd, Story::ColpAnswered})
        for (ModuleFamily f : AllFamilies())
            out.push_back({s, f});
    return out;
}

INSTANTIATE_TEST_SUITE_P(StoriesByFamily, CallStories, ::testing::ValuesIn(AllCases()));

TEST(CallProgress, EveryFamilyEnablesCallReportsInItsTable) {
    for (ModuleFamily f : AllFamilies()) {
        const FamilyProfile& p = ProfileOf(f);
        ASSERT_FALSE(p.callReports.empty()) << p.name;
        for (const QByteArray& c : p.callReports)
            EXPECT_TRUE(c.startsWith("AT+") && c.endsWith("\r\n")) << c.constData();
    }
}

TEST(CallProgress, ModuleFigureGivesTheLengthOfAnLteCall) {
    CallProgress call(ProfileOf(ModuleFamily::A76xx));
    call.Dialled(QStringLiteral("10086"), 0);
    call.Feed("VOICE CALL: BEGIN", 1000);
    call.Feed("VOICE CALL: END: 000123", 1500); // the module counted 1 min 23 s
    EXPECT_EQ(call.DurationMs(0), 83'000);
    EXPECT_EQ(CallProgress::ClockText(call.DurationMs(0)), QStringLiteral("01:23"));
    EXPECT_EQ(CallProgress::ClockText(3'723'000), QStringLiteral("1:02:03"));
}

TEST(CallProgress, IgnoresOtherCallsAndDataModes) {
    CallProgress call;
    call.Dialled(QStringLiteral("10086"), 0);
    call.Feed("+CLCC: 1,0,0,0,0,\"10086\",129,\"\"", 100);
    call.Feed("+CLCC: 2,1,5,0,0,\"555\",129,\"\"", 200); // a waiting call
    call.Feed("+CLCC: 2,1,6,0,0,\"555\",129,\"\"", 300);
    call.Feed("+CLCC: 1,0,6,1,0", 300); // data mode: not a voice call
    EXPECT_EQ(call.State(), CallState::InCall);
    EXPECT_EQ(call.Number(), QStringLiteral("10086"));
    call.Feed("+CLCC: 1,0,6,0,0,\"10086\",129,\"\"", 900);
    EXPECT_EQ(call.State(), CallState::Ended);
    EXPECT_EQ(call.Reason(), CallEndReason::HungUpFarEnd);
    EXPECT_EQ(call.DurationMs(5000), 800);
}

TEST(CallProgress, KeepsOutNumbersThatAreNoNumbers) {
    CallProgress call;
    call.Feed("RING", 0);
    call.Feed("+CLIP: \"12\r\n3\",129,,,\"\",0", 0);
    EXPECT_EQ(call.State(), CallState::Incoming);
    EXPECT_TRUE(call.Number().isEmpty());
}

} // namespace
