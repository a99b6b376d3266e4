#include "health/SignalHistory.h"

#include <algorithm>
#include <cmath>

SignalSample SignalSample::FromCsq(const QDateTime& time, int rssi) {
    SignalSample r;
    r.time = time;
    r.rssi = rssi;
    r.bars = SignalBars(rssi);
    if (r.bars >= 0)
        r.dbm = RssiToDbm(rssi);
    return r;
}

SignalSample SignalSample::FromLte(const QDateTime& time, const SignalReading& lte) {
    SignalSample r;
    r.time = time;
    r.rssi = -1;
    if (lte.kind != SignalReading::Kind::Lte || lte.noService || lte.bars < 0 || lte.access != "LTE")
        return r;
    r.bars = lte.bars;
    r.rsrp = static_cast<int>(std::lround(lte.rsrpDbm));
    r.rsrq = static_cast<int>(std::lround(lte.rsrqDb));
    return r;
}

void SignalHistory::Add(const SignalSample& reading) {
    if (!m_readings.empty() && reading.time < m_readings.back().time)
        m_readings.clear(); // the clock went back: the old times no longer line up
    m_readings.push_back(reading);
    const QDateTime oldest = reading.time.addMSecs(-kWindowMs);
    while (!m_readings.empty() && m_readings.front().time < oldest)
        m_readings.pop_front();
}

std::optional<SignalStats> SignalHistory::Stats() const {
    SignalStats s;
    long long sum = 0;
    for (const SignalSample& r : m_readings) {
        const std::optional<int> level = r.Level();
        if (!level)
            continue;
        if (s.count == 0) {
            s.minimum = s.maximum = *level;
        } else {
            s.minimum = std::min(s.minimum, *level);
            s.maximum = std::max(s.maximum, *level);
        }
        sum += *level;
        ++s.count;
    }
    if (s.count == 0)
        return std::nullopt;
    s.mean = static_cast<double>(sum) / s.count;
    // The latest level, and the first of the minute before it.
    auto latest = std::find_if(m_readings.rbegin(), m_readings.rend(),
                               [](const SignalSample& r) { return r.Level().has_value(); });
    s.latest = *latest->Level();
    const QDateTime from = latest->time.addMSecs(-kTrendMs);
    for (const SignalSample& r : m_readings) {
        if (r.time < from || !r.Level())
            continue;
        if (&r != &*latest)
            s.trend = s.latest - *r.Level();
        break;
    }
    return s;
}

std::vector<SignalBand> SignalBands(bool rsrp) {
    // From the bars functions themselves (RSRP in 1 dB steps over its
    // reported range, -140 to -44 dBm), so that a band and the bars shown
    // agree.
    std::vector<SignalBand> bands;
    auto add = [&bands](int bars, int dbm) {
        if (bands.empty() || bands.back().bars != bars)
            bands.push_back({bars, dbm, dbm});
        else
            bands.back().high = dbm;
    };
    if (rsrp) {
        for (int dbm = -140; dbm <= -44; ++dbm)
            add(LteBars(dbm), dbm);
    } else {
        for (int rssi = 0; rssi <= 31; ++rssi)
            add(SignalBars(rssi), RssiToDbm(rssi));
    }
    return bands;
}

QString IsoTimeWithZone(const QDateTime& time) {
    // A local time alone prints without its offset.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QByteArray SignalCsvHeader() { return QByteArrayLiteral("time,dbm,bars,rssi,rsrp,rsrq\r\n"); }

QByteArray SignalCsvRow(const SignalSample& r) {
    auto field = [](const std::optional<int>& v) { return v ? QByteArray::number(*v) : QByteArray(); };
    QByteArray row = IsoTimeWithZone(r.time).toLatin1();
    row += ',' + field(r.dbm);
    row += ',' + (r.bars >= 0 ? QByteArray::number(r.bars) : QByteArray());
    row += ',' + (r.rssi >= 0 ? QByteArray::number(r.rssi) : QByteArray());
    row += ',' + field(r.rsrp);
    row += ',' + field(r.rsrq);
    row += "\r\n";
    return row;
}

QByteArray SignalCsv(const std::deque<SignalSample>& readings) {
    QByteArray out = SignalCsvHeader();
    for (const SignalSample& r : readings)
        out += SignalCsvRow(r);
    return out;
}

QString SignalText::NoReading() { return tr("模块没有回复信号强度"); }

QString SignalText::Unit(bool rsrp) { return rsrp ? tr("dBm (RSRP)") : tr("dBm"); }

QString SignalText::Trend(const std::optional<int>& trend) {
    if (!trend)
        return tr("最近一分钟无变化数据");
    if (*trend > 0)
        return tr("最近一分钟上升 %1 dB").arg(*trend);
    if (*trend < 0)
        return tr("最近一分钟下降 %1 dB").arg(-*trend);
    return tr("最近一分钟持平");
}

QString SignalText::Spoken(const SignalHistory& history) {
    const std::optional<SignalStats> s = history.Stats();
    if (!s)
        return history.IsEmpty() ? tr("无读数") : tr("无信号");
    QString text = tr("%1 %2, %3").arg(s->latest).arg(Unit(history.IsLte()), Trend(s->trend));
    // A reading without signal after the last level is what the module says now.
    if (!history.Readings().back().Level())
        text = tr("无信号 (上次 %1)").arg(text);
    return text;
}

QString SignalText::Range(const SignalHistory& history) {
    const std::optional<SignalStats> s = history.Stats();
    if (!s)
        return {};
    return tr("最低 %1 / 平均 %2 / 最高 %3 %4")
        .arg(s->minimum)
        .arg(std::round(s->mean * 10) / 10, 0, 'f', 1)
        .arg(s->maximum)
        .arg(Unit(history.IsLte()));
}

QByteArray SignalReadSequence::Command(SignalMeasure measure) {
    return measure == SignalMeasure::Csq ? QByteArrayLiteral("AT+CSQ\r\n") : QByteArrayLiteral("AT+CPSI?\r\n");
}

QByteArray SignalReadSequence::Start() {
    m_reader.Reset();
    m_reading.reset();
    m_lte.reset();
    m_error.clear();
    m_state = State::Running;
    if (!m_measure) {
        m_probing = true;
        return m_probe.Start();
    }
    return ReadNow();
}

QByteArray SignalReadSequence::ReadNow() {
    m_probing = false;
    return Command(*m_measure);
}

QByteArray SignalReadSequence::OnReply(int code, const QByteArray& text) {
    if (!Running())
        return {};
    if (m_probing) {
        const QByteArray next = m_probe.OnReply(code, text);
        if (m_probe.state() != State::Done)
            return next;
        m_found = &ProfileOf(m_probe.Family().family);
        m_measure = m_found->signal;
        return ReadNow();
    }
    std::vector<ModuleReply> replies;
    m_reader.Feed(text, replies);
    if (replies.empty())
        return {};
    const ModuleReply& reply = replies.front();
    const QDateTime now = QDateTime::currentDateTime();
    // The answer is the last such line: a report can come before it.
    if (*m_measure == SignalMeasure::Csq) {
        std::optional<SignalQuality> q;
        for (auto it = reply.lines.crbegin(); !q && it != reply.lines.crend(); ++it)
            q = ParseCsq(*it);
        if (reply.result != ModuleReply::Ok || !q) {
            Fail(SignalText::NoReading());
            return {};
        }
        m_reading = SignalSample::FromCsq(now, q->rssi);
    } else {
        const bool tenths = *m_measure == SignalMeasure::CpsiTenths;
        for (auto it = reply.lines.crbegin(); !m_lte && it != reply.lines.crend(); ++it)
            m_lte = ParseCpsi(*it, tenths);
        if (reply.result != ModuleReply::Ok || !m_lte) {
            m_lte.reset();
            Fail(SignalText::NoReading());
            return {};
        }
        m_reading = SignalSample::FromLte(now, *m_lte);
    }
    m_state = State::Done;
    return {};
}

void SignalReadSequence::OnEnded(ExchangeEnd why) {
    m_probing = false;
    m_reader.Reset();
    ModuleSequence::OnEnded(why);
}
