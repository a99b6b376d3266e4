// The signal over time: the window of readings, its statistics and trend,
// the bands of each bar count, the CSV rows, and one reading read from the
// module's reply across reads.
#include "health/SignalHistory.h"
#include "serial/ReplyCodes.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <string>

namespace {

const QDateTime kStart(QDate(2027, 1, 3), QTime(12, 0), QTimeZone(8 * 3600));

// One reading every `step` seconds from kStart: rssi values, -1 for an LTE
// reading whose RSRP follows in `rsrp`.
struct StatsCase {
    const char* name;
    int stepS;
    std::vector<int> rssi;
    bool known;
    int latest, minimum, maximum;
    double mean;
    std::optional<int> trend;
    int count;
};

class SignalStatsTest : public ::testing::TestWithParam<StatsCase> {};

TEST_P(SignalStatsTest, ShouldCountTheWindowAndTheLastMinute) {
    const StatsCase& c = GetParam();
    SignalHistory h;
    for (std::size_t i = 0; i < c.rssi.size(); ++i)
        h.Add(SignalSample::FromCsq(kStart.addSecs(static_cast<qint64>(i) * c.stepS), c.rssi[i]));
    const std::optional<SignalStats> s = h.Stats();
    ASSERT_EQ(s.has_value(), c.known);
    if (!c.known)
        return;
    EXPECT_EQ(s->latest, c.latest);
    EXPECT_EQ(s->minimum, c.minimum);
    EXPECT_EQ(s->maximum, c.maximum);
    EXPECT_DOUBLE_EQ(s->mean, c.mean);
    EXPECT_EQ(s->trend, c.trend);
    EXPECT_EQ(s->count, c.count);
}

// rssi r is -113 + 2r dBm.
INSTANTIATE_TEST_SUITE_P(
    Table, SignalStatsTest,
    ::testing::Values(
        StatsCase{"empty", 2, {}, false, 0, 0, 0, 0, std::nullopt, 0},
        StatsCase{"only_no_signal", 2, {99, 99}, false, 0, 0, 0, 0, std::nullopt, 0},
        StatsCase{"one_reading_has_no_trend", 2, {21}, true, -71, -71, -71, -71, std::nullopt, 1},
        StatsCase{"rising_within_a_minute", 2, {18, 19, 20, 21}, true, -71, -77, -71, -74, 6, 4},
        StatsCase{"falling", 10, {24, 20, 16}, true, -81, -81, -65, -73, -16, 3},
        StatsCase{"steady", 2, {10, 10}, true, -93, -93, -93, -93, 0, 2},
        // 30 s apart: the trend starts from the reading a minute before the latest.
        StatsCase{"trend_only_over_the_last_minute", 30, {0, 10, 20, 30}, true, -53, -113, -53, -83, 40, 4},
        // No-signal readings are kept but not counted.
        StatsCase{"no_signal_between", 2, {20, 99, 22}, true, -69, -73, -69, -71, 4, 2},
        StatsCase{"latest_no_signal_keeps_last_level", 2, {20, 22, 99}, true, -69, -73, -69, -71, 4, 2},
        // A minute apart, 12 readings: the first is older than ten minutes.
        StatsCase{"older_than_ten_minutes_forgotten", 60, {0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, true, -103, -103,
                  -103, -103, 0, 11}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SignalHistoryTest, ShouldCountRsrpWhenTheReadingIsLte) {
    SignalHistory h;
    SignalSample a = SignalSample::FromCsq(kStart, 20);
    a.rsrp = -100;
    a.rsrq = -12;
    SignalSample b = a;
    b.time = kStart.addSecs(2);
    b.rsrp = -94;
    h.Add(a);
    h.Add(b);
    ASSERT_TRUE(h.IsLte());
    EXPECT_EQ(h.Stats()->latest, -94);
    EXPECT_EQ(h.Stats()->trend, 6);
}

TEST(SignalHistoryTest, ShouldStartAfreshWhenTheClockGoesBack) {
    SignalHistory h;
    h.Add(SignalSample::FromCsq(kStart, 10));
    h.Add(SignalSample::FromCsq(kStart.addSecs(-5), 20));
    ASSERT_EQ(h.Readings().size(), 1u);
    EXPECT_EQ(h.Stats()->latest, -73);
}

TEST(SignalHistoryTest, ShouldSayTheLatestValueAndTheTrend) {
    SignalHistory h;
    EXPECT_EQ(SignalText::Spoken(h), QStringLiteral("无读数"));
    h.Add(SignalSample::FromCsq(kStart, 18));
    h.Add(SignalSample::FromCsq(kStart.addSecs(30), 21));
    EXPECT_EQ(SignalText::Spoken(h), QStringLiteral("-71 dBm, 最近一分钟上升 6 dB"));
    EXPECT_EQ(SignalText::Range(h), QStringLiteral("最低 -77 / 平均 -74.0 / 最高 -71 dBm"));
    h.Add(SignalSample::FromCsq(kStart.addSecs(32), 99));
    EXPECT_EQ(SignalText::Spoken(h), QStringLiteral("无信号 (上次 -71 dBm, 最近一分钟上升 6 dB)"));
}

TEST(SignalBandsTest, ShouldAgreeWithTheBarsShown) {
    const std::vector<SignalBand> bands = SignalBands(false);
    ASSERT_EQ(bands.size(), 6u);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i].bars, static_cast<int>(i));
        for (int rssi = 0; rssi <= 31; ++rssi) {
            const int dbm = RssiToDbm(rssi);
            if (dbm >= bands[i].low && dbm <= bands[i].high) {
                EXPECT_EQ(SignalBars(rssi), bands[i].bars) << rssi;
            }
        }
        if (i > 0) {
            EXPECT_EQ(bands[i].low, bands[i - 1].high + 2); // no gap between
        }
    }
    EXPECT_EQ(bands.front().low, -113);
    EXPECT_EQ(bands.back().high, -51);
}

TEST(SignalBandsTest, ShouldAgreeWithTheLteBarsShown) {
    const std::vector<SignalBand> bands = SignalBands(true);
    ASSERT_EQ(bands.size(), 6u);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i].bars, static_cast<int>(i));
        for (int dbm = bands[i].low; dbm <= bands[i].high; ++dbm)
            EXPECT_EQ(LteBars(dbm), bands[i].bars) << dbm;
        if (i > 0) {
            EXPECT_EQ(bands[i].low, bands[i - 1].high + 1); // no gap between
        }
    }
    EXPECT_EQ(bands.front().low, -140);
    EXPECT_EQ(bands.back().high, -44);
}

TEST(SignalCsvTest, ShouldWriteOneRowPerReadingWithEmptyFieldsForWhatIsNotKnown) {
    std::deque<SignalSample> readings;
    readings.push_back(SignalSample::FromCsq(kStart, 21));
    readings.push_back(SignalSample::FromCsq(kStart.addMSecs(2500), 99));
    SignalSample lte = SignalSample::FromCsq(kStart.addSecs(4), 20);
    lte.rsrp = -97;
    lte.rsrq = -11;
    readings.push_back(lte);
    EXPECT_EQ(SignalCsv(readings), QByteArray("time,dbm,bars,rssi,rsrp,rsrq\r\n"
                                              "2027-01-03T12:00:00.000+08:00,-71,5,21,,\r\n"
                                              "2027-01-03T12:00:02.500+08:00,,,99,,\r\n"
                                              "2027-01-03T12:00:04.000+08:00,-73,5,20,-97,-11\r\n"));
}

struct ReadCase {
    const char* name;
    std::vector<QByteArray> chunks;
    bool done;
    int rssi; // of the reading when done
};

class SignalReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SignalReadTest, ShouldReadOneReadingAcrossReads) {
    const ReadCase& c = GetParam();
    SignalReadSequence seq;
    seq.SetMeasure(SignalMeasure::Csq);
    ASSERT_EQ(seq.Start(), QByteArray("AT+CSQ\r\n"));
    for (const QByteArray& chunk : c.chunks)
        EXPECT_TRUE(seq.OnReply(0, chunk).isEmpty());
    EXPECT_EQ(seq.state() == ModuleSequence::State::Done, c.done);
    EXPECT_EQ(seq.Reading().has_value(), c.done);
    if (c.done) {
        EXPECT_EQ(seq.Reading()->rssi, c.rssi);
        EXPECT_TRUE(seq.Reading()->time.isValid());
    } else {
        EXPECT_EQ(seq.state(), ModuleSequence::State::Failed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SignalReadTest,
    ::testing::Values(ReadCase{"whole", {"AT+CSQ\r\r\n+CSQ: 21,0\r\n\r\nOK\r\n"}, true, 21},
                      ReadCase{"split", {"AT+CSQ\r\r\n+CS", "Q:7,99\r\n", "\r\nO", "K\r\n"}, true, 7},
                      ReadCase{"no_signal", {"\r\n+CSQ: 99,99\r\n\r\nOK\r\n"}, true, 99},
                      ReadCase{"report_before", {"\r\n+CREG: 1\r\n+CSQ: 30,0\r\n\r\nOK\r\n"}, true, 30},
                      ReadCase{"error", {"\r\n+CME ERROR: 10\r\n"}, false, 0},
                      ReadCase{"ok_without_value", {"\r\nOK\r\n"}, false, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// On LTE the reading is AT+CPSI?, in each family's units; no service or a
// module camped on GSM gives a reading without a level.
struct LteCase {
    const char* name;
    SignalMeasure measure;
    QByteArray reply;
    bool done;
    std::optional<int> rsrp;
    std::optional<int> rsrq;
};

class LteReadTest : public ::testing::TestWithParam<LteCase> {};

TEST_P(LteReadTest, ShouldReadRsrpAndRsrqInTheFamilysUnits) {
    const LteCase& c = GetParam();
    SignalReadSequence seq;
    seq.SetMeasure(c.measure);
    ASSERT_EQ(seq.Start(), QByteArray("AT+CPSI?\r\n"));
    EXPECT_TRUE(seq.OnReply(WM_RSP_OK, c.reply).isEmpty());
    ASSERT_EQ(seq.state() == ModuleSequence::State::Done, c.done) << seq.Error().toStdString();
    if (!c.done)
        return;
    EXPECT_EQ(seq.Reading()->rsrp, c.rsrp);
    EXPECT_EQ(seq.Reading()->rsrq, c.rsrq);
    EXPECT_EQ(seq.Reading()->rssi, -1);
    EXPECT_EQ(seq.Reading()->Level(), c.rsrp);
    // The CSV leaves what LTE does not measure empty.
    EXPECT_TRUE(SignalCsvRow(*seq.Reading()).contains(",,")) << SignalCsvRow(*seq.Reading()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, LteReadTest,
    ::testing::Values(
        LteCase{"a76xx_raw",
                SignalMeasure::CpsiRaw,
                "\r\n+CPSI: LTE,Online,460-00,0x1816,27447298,282,EUTRAN-BAND3,1650,5,5,20,72,52,13\r\n\r\nOK\r\n",
                true, -68, -10},
        LteCase{"sim7600_tenths",
                SignalMeasure::CpsiTenths,
                "\r\n+CPSI: LTE,Online,460-00,0x1816,27447298,282,EUTRAN-BAND3,1650,5,5,-105,-835,-560,130\r\n\r\nOK\r\n",
                true, -84, -11},
        LteCase{"no_service", SignalMeasure::CpsiRaw, "\r\n+CPSI: NO SERVICE,Online\r\n\r\nOK\r\n", true,
                std::nullopt, std::nullopt},
        LteCase{"error", SignalMeasure::CpsiRaw, "\r\nERROR\r\n", false, std::nullopt, std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SignalReadSequence, ShouldAskTheFamilyFirstWhenToldNoMeasure) {
    // A script that did not identify the module: AT+CGMM, AT+CGMR, then
    // the family's own measure.
    SignalReadSequence seq;
    ASSERT_EQ(seq.Start(), QByteArray("AT+CGMM\r\n"));
    EXPECT_EQ(seq.OnReply(WM_RSP_OK, "\r\nA7670E-LASE\r\n\r\nOK\r\n"), QByteArray("AT+CGMR\r\n"));
    EXPECT_EQ(seq.OnReply(WM_RSP_OK, "\r\n+CGMR: A011B07A7670M7_F\r\n\r\nOK\r\n"), QByteArray("AT+CPSI?\r\n"));
    ASSERT_NE(seq.FoundFamily(), nullptr);
    EXPECT_TRUE(seq.FoundFamily()->lte);
    seq.OnReply(WM_RSP_OK,
                "\r\n+CPSI: LTE,Online,460-00,0x1816,27447298,282,EUTRAN-BAND3,1650,5,5,20,72,52,13\r\n\r\nOK\r\n");
    ASSERT_TRUE(seq.Reading());
    EXPECT_EQ(seq.Reading()->rsrp, -68);
    // The next reading asks for the measure alone.
    EXPECT_EQ(seq.Start(), QByteArray("AT+CPSI?\r\n"));
}

} // namespace
