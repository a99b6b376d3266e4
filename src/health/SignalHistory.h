#pragma once

#include "family/FamilyProbe.h"
#include "family/ModuleFamily.h"
#include "health/ModuleHealth.h"
#include "serial/ModuleSequence.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

// The signal over time, as a person placing an antenna watches it: one
// reading per query, the last ten minutes of them, and what they say (the
// latest value, the window's minimum, mean and maximum, the change over the
// last minute). A reading carries the 2G values (AT+CSQ) and, where the
// module measures LTE, RSRP and RSRQ; the level drawn and counted is RSRP
// when present, dBm otherwise. No widgets, no I/O.
struct SignalSample {
    QDateTime time;          // when the reply came, with its zone
    int rssi = 99;           // AT+CSQ 0..31, 99 no signal; -1 not read (LTE)
    std::optional<int> dbm;  // from rssi; none without a signal
    int bars = -1;           // 0..5; -1 without a signal
    std::optional<int> rsrp; // dBm, LTE only
    std::optional<int> rsrq; // dB, LTE only

    // What the chart draws and the statistics count.
    std::optional<int> Level() const { return rsrp ? rsrp : dbm; }
    bool IsLte() const { return rsrp.has_value(); }
    static SignalSample FromCsq(const QDateTime& time, int rssi);
    // From an LTE measure (AT+CPSI?): RSRP and RSRQ rounded, no rssi; no
    // service or another access technology: no level.
    static SignalSample FromLte(const QDateTime& time, const SignalReading& lte);
};

struct SignalStats {
    int count = 0; // readings with a level in the window
    int latest = 0;
    int minimum = 0;
    int maximum = 0;
    double mean = 0;
    // Latest minus the first level of the last minute; none with only one
    // reading in that minute.
    std::optional<int> trend;
};

// A band of levels that shows as `bars` bars: [low, high] in dBm.
struct SignalBand {
    int bars;
    int low;
    int high;
};

class SignalHistory {
public:
    static constexpr qint64 kWindowMs = 10 * 60 * 1000;
    static constexpr qint64 kTrendMs = 60 * 1000;

    // Adds a reading and forgets those older than the window before it. A
    // reading older than the latest one (the clock went back) starts afresh.
    void Add(const SignalSample& reading);
    void Clear() { m_readings.clear(); }
    const std::deque<SignalSample>& Readings() const { return m_readings; }
    bool IsEmpty() const { return m_readings.empty(); }
    // Empty when no reading in the window has a level.
    std::optional<SignalStats> Stats() const;
    // Whether the window's levels are RSRP (its latest reading is LTE).
    bool IsLte() const { return !m_readings.empty() && m_readings.back().IsLte(); }

private:
    std::deque<SignalSample> m_readings;
};

// The bands of each bar count, weakest first: for AT+CSQ in dBm as
// SignalBars() counts them, or for RSRP.
std::vector<SignalBand> SignalBands(bool rsrp);

// ISO 8601 with milliseconds and the zone's offset ("Z" for UTC): a point
// in time wherever the file or the log is read.
QString IsoTimeWithZone(const QDateTime& time);

// The readings as RFC 4180 CSV (CRLF line ends): time in ISO 8601 with its
// zone, dBm, bars, rssi, rsrp, rsrq; a value not known is an empty field.
QByteArray SignalCsvHeader();
QByteArray SignalCsvRow(const SignalSample& reading);
QByteArray SignalCsv(const std::deque<SignalSample>& readings);

// The words a reader hears and the labels show.
class SignalText {
    Q_DECLARE_TR_FUNCTIONS(SignalText)
public:
    // "-71 dBm, 最近一分钟上升 6 dB"; "无信号" or "无读数" when no level.
    static QString Spoken(const SignalHistory& history);
    // "最低 -85 / 平均 -77.5 / 最高 -71 dBm"; empty when no level.
    static QString Range(const SignalHistory& history);
    static QString Trend(const std::optional<int>& trend);
    // A reading that failed: the module answered no signal value.
    static QString NoReading();
    // "dBm" or "dBm (RSRP)"
    static QString Unit(bool rsrp);
};

// One signal reading from the module, as its family measures it: AT+CSQ
// on 2G, AT+CPSI? on LTE. Told no measure, the first reading asks the
// module for its family first (AT+CGMM, AT+CGMR), as a script that did not
// identify the module needs. Replies are framed by lines across reads.
class SignalReadSequence : public ModuleSequence {
public:
    // The command for a measure.
    static QByteArray Command(SignalMeasure measure = SignalMeasure::Csq);
    void SetMeasure(SignalMeasure measure) { m_measure = measure; }
    const std::optional<SignalMeasure>& Measure() const { return m_measure; }

    QByteArray Start() override;
    QByteArray OnReply(int code, const QByteArray& text) override;
    void OnEnded(ExchangeEnd why) override;
    // Forgets a partial reply (the port closed, the reading was given up).
    void Reset() { m_reader.Reset(); }

    // The reading of the last reply that ended in OK with a +CSQ line.
    const std::optional<SignalSample>& Reading() const { return m_reading; }
    // The whole LTE measure behind the last reading (access, band …).
    const std::optional<SignalReading>& LteReading() const { return m_lte; }
    const FamilyProfile* FoundFamily() const override { return m_found; }

private:
    QByteArray ReadNow();

    ModuleReplyReader m_reader;
    std::optional<SignalMeasure> m_measure;
    FamilyProbeSequence m_probe;
    bool m_probing = false;
    const FamilyProfile* m_found = nullptr;
    std::optional<SignalSample> m_reading;
    std::optional<SignalReading> m_lte;
};
