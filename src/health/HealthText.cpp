#include "health/HealthText.h"

#include "platform/Gbk.h"

QString HealthText::Unknown() { return tr("未知"); }

QString HealthText::Signal(int rssi) {
    if (SignalBars(rssi) >= 0)
        return tr("%1 dBm").arg(RssiToDbm(rssi));
    if (rssi == 99)
        return tr("无信号");
    return Unknown();
}

QString HealthText::Signal(const HealthState& state) {
    const SignalReading& r = state.signal;
    if (r.kind != SignalReading::Kind::Lte)
        return Signal(state.rssi);
    if (r.noService)
        return tr("无信号");
    if (r.bars < 0)
        return Unknown();
    // RSRP: the detail names it (the label is as narrow as a 2G reading's).
    return tr("%1 dBm").arg(qRound(r.rsrpDbm));
}

QString HealthText::LteDetail(const SignalReading& r) {
    if (r.kind != SignalReading::Kind::Lte || r.noService || r.bars < 0)
        return {};
    // "EUTRAN-BAND3" as the band is usually named: "B3".
    QString band = QString::fromLatin1(r.band);
    if (band.startsWith(QLatin1String("EUTRAN-BAND")))
        band = QLatin1Char('B') + band.mid(11);
    return tr("%1 %2, RSRP %3 dBm, RSRQ %4 dB")
        .arg(QString::fromLatin1(r.access), band)
        .arg(r.rsrpDbm, 0, 'f', r.rsrpDbm == int(r.rsrpDbm) ? 0 : 1)
        .arg(r.rsrqDb, 0, 'f', r.rsrqDb == int(r.rsrqDb) ? 0 : 1);
}

QString HealthText::Sim(SimStatus sim) {
    switch (sim) {
    case SimStatus::Ready:
        return tr("就绪");
    case SimStatus::Absent:
        return tr("未插入");
    case SimStatus::Pin:
        return tr("需要 PIN");
    case SimStatus::Puk:
        return tr("需要 PUK");
    case SimStatus::NotReady:
        return tr("未就绪");
    case SimStatus::Failed:
        return tr("读取失败");
    case SimStatus::Unknown:
        break;
    }
    return Unknown();
}

QString HealthText::Registration(::Registration reg) {
    switch (reg) {
    case ::Registration::Home:
        return tr("已注册 (本地)");
    case ::Registration::Roaming:
        return tr("已注册 (漫游)");
    case ::Registration::Searching:
        return tr("正在搜索");
    case ::Registration::Denied:
        return tr("被拒绝");
    case ::Registration::NotRegistered:
        return tr("未注册");
    case ::Registration::Unknown:
        break;
    }
    return Unknown();
}

QString HealthText::Gprs(int attached) {
    if (attached < 0)
        return Unknown();
    return attached ? tr("已附着") : tr("未附着");
}

QString HealthText::Operator(const HealthState& state) {
    if (!state.operatorKnown)
        return Unknown();
    if (state.operatorName.isEmpty())
        return tr("无");
    return platform::FromGbk(state.operatorName);
}

QStringList HealthText::AllSignal() { return {Unknown(), Signal(99), Signal(0), tr("%1 dBm").arg(-140)}; }

QStringList HealthText::AllSim() {
    QStringList all;
    for (SimStatus s : {SimStatus::Unknown, SimStatus::Ready, SimStatus::Absent, SimStatus::Pin, SimStatus::Puk,
                        SimStatus::NotReady, SimStatus::Failed})
        all << Sim(s);
    return all;
}

QStringList HealthText::AllRegistration() {
    QStringList all;
    for (::Registration r : {::Registration::Unknown, ::Registration::Home, ::Registration::Roaming,
                             ::Registration::Searching, ::Registration::Denied, ::Registration::NotRegistered})
        all << Registration(r);
    return all;
}

QStringList HealthText::AllGprs() { return {Gprs(-1), Gprs(1), Gprs(0)}; }
