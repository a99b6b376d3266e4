// The simulated SIM card, signal and network: what AT+CPIN?, AT+CSQ,
// AT+CREG?, AT+CGATT? and AT+COPS? answer in each state a user can set, and
// what the module announces when the state changes.
#include "sim/Sim900Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using sim::Sim900Engine;

class Radio {
public:
    explicit Radio(const std::function<void(sim::EngineOptions&)>& set = {}) : e(Options(set)) { Run("ATE0\r"); }

    static sim::EngineOptions Options(const std::function<void(sim::EngineOptions&)>& set) {
        sim::EngineOptions o;
        o.replyDelayMs = 10;
        if (set)
            set(o);
        return o;
    }
    QByteArray Run(const QByteArray& in) {
        e.Input(in, t);
        t += 100;
        e.Advance(t);
        return e.TakeOutput();
    }
    // The five queries' replies, one after the other.
    QByteArray Check() {
        QByteArray all;
        for (const char* q : {"AT+CPIN?\r", "AT+CSQ\r", "AT+CREG?\r", "AT+CGATT?\r", "AT+COPS?\r"})
            all += Run(q);
        return all;
    }

    Sim900Engine e;
    std::int64_t t = 1000;
};

QByteArray Ok(const QByteArray& line) { return "\r\n" + line + "\r\n\r\nOK\r\n"; }

struct StateCase {
    const char* name;
    std::function<void(sim::EngineOptions&)> set;
    QByteArray replies;
};

class RadioStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(RadioStates, ShouldAnswerTheChecksQueriesAsAModuleInThatState) {
    Radio r(GetParam().set);
    EXPECT_EQ(r.Check(), GetParam().replies);
}

const QByteArray kNotRegistered = Ok("+CREG: 0,0") + Ok("+CGATT: 0") + Ok("+COPS: 0");

INSTANTIATE_TEST_SUITE_P(
    States, RadioStates,
    ::testing::Values(
        StateCase{"registeredHome", {},
                  Ok("+CPIN: READY") + Ok("+CSQ: 24,0") + Ok("+CREG: 0,1") + Ok("+CGATT: 1") +
                      Ok("+COPS: 0,0,\"CHINA MOBILE\"")},
        StateCase{"roamingOtherOperator",
                  [](sim::EngineOptions& o) { o.radio.creg = 5; o.radio.operatorName = "VODAFONE"; },
                  Ok("+CPIN: READY") + Ok("+CSQ: 24,0") + Ok("+CREG: 0,5") + Ok("+CGATT: 1") +
                      Ok("+COPS: 0,0,\"VODAFONE\"")},
        StateCase{"noSignalKeepsSearching", [](sim::EngineOptions& o) { o.radio.rssi = 99; },
                  Ok("+CPIN: READY") + Ok("+CSQ: 99,99") + Ok("+CREG: 0,2") + Ok("+CGATT: 0") + Ok("+COPS: 0")},
        StateCase{"weakSignal", [](sim::EngineOptions& o) { o.radio.rssi = 3; },
                  Ok("+CPIN: READY") + Ok("+CSQ: 3,0") + Ok("+CREG: 0,1") + Ok("+CGATT: 1") +
                      Ok("+COPS: 0,0,\"CHINA MOBILE\"")},
        StateCase{"denied", [](sim::EngineOptions& o) { o.radio.creg = 3; },
                  Ok("+CPIN: READY") + Ok("+CSQ: 24,0") + Ok("+CREG: 0,3") + Ok("+CGATT: 0") + Ok("+COPS: 0")},
        StateCase{"gprsDetached", [](sim::EngineOptions& o) { o.radio.attached = false; },
                  Ok("+CPIN: READY") + Ok("+CSQ: 24,0") + Ok("+CREG: 0,1") + Ok("+CGATT: 0") +
                      Ok("+COPS: 0,0,\"CHINA MOBILE\"")},
        StateCase{"simPin", [](sim::EngineOptions& o) { o.radio.sim = sim::SimCard::Pin; },
                  Ok("+CPIN: SIM PIN") + Ok("+CSQ: 24,0") + kNotRegistered},
        StateCase{"noSim", [](sim::EngineOptions& o) { o.simPresent = false; },
                  "\r\n+CME ERROR: 10\r\n" + Ok("+CSQ: 24,0") + kNotRegistered}),
    [](const ::testing::TestParamInfo<StateCase>& p) { return std::string(p.param.name); });

TEST(RadioChanges, ShouldUnlockWithTheRightPinOnly) {
    Radio r([](sim::EngineOptions& o) { o.radio.sim = sim::SimCard::Pin; });
    EXPECT_EQ(r.Run("AT+CPIN=\"0000\"\r"), "\r\n+CME ERROR: 16\r\n");
    EXPECT_EQ(r.Run("AT+CPIN=\"1234\"\r"), "\r\nOK\r\n");
    EXPECT_EQ(r.Run("AT+CPIN?\r"), Ok("+CPIN: READY"));
    EXPECT_EQ(r.Run("AT+CREG?\r"), Ok("+CREG: 0,1"));
    EXPECT_EQ(r.Run("AT+CPIN=1234\r"), "\r\n+CME ERROR: 3\r\n");
}

TEST(RadioChanges, ShouldAnnounceWhatAModuleAnnounces) {
    Radio r;
    // Registration reports only once asked for.
    sim::SetRadioRegistration(r.e, 2);
    EXPECT_EQ(r.e.TakeOutput(), "");
    EXPECT_EQ(r.Run("AT+CREG=1\r"), "\r\nOK\r\n");
    sim::SetRadioRegistration(r.e, 3);
    EXPECT_EQ(r.e.TakeOutput(), "\r\n+CREG: 3\r\n");
    sim::SetRadioRegistration(r.e, 1);
    sim::SetRadioSignal(r.e, 99);
    EXPECT_EQ(r.e.TakeOutput(), "\r\n+CREG: 1\r\n\r\n+CREG: 2\r\n");
    sim::SetRadioSignal(r.e, 20);
    EXPECT_EQ(r.e.TakeOutput(), "\r\n+CREG: 1\r\n");
    EXPECT_EQ(r.Run("AT+CREG?\r"), Ok("+CREG: 1,1"));
    // Pulling a usable card: "+CPIN: NOT READY", and the network is gone.
    sim::SetRadioSim(r.e, sim::SimCard::Absent);
    EXPECT_EQ(r.e.TakeOutput(), "\r\n+CPIN: NOT READY\r\n\r\n+CREG: 0\r\n");
    EXPECT_EQ(r.Run("AT+CIMI\r"), "\r\nERROR\r\n");
    sim::SetRadioSim(r.e, sim::SimCard::Ready);
    EXPECT_EQ(r.e.TakeOutput(), "\r\n+CREG: 1\r\n");
    sim::SetRadioAttached(r.e, false);
    sim::SetRadioOperator(r.e, "CMCC");
    EXPECT_EQ(r.Run("AT+CGATT?\r") + r.Run("AT+COPS?\r"), Ok("+CGATT: 0") + Ok("+COPS: 0,0,\"CMCC\""));
}

} // namespace
