#pragma once

#include "health/ModuleHealth.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The words for each item of the module's health, as the health view shows
// them and the command-line client prints them. No widgets.
class HealthText {
    Q_DECLARE_TR_FUNCTIONS(HealthText)
public:
    static QString Unknown();
    // "-65 dBm", "无信号", or unknown.
    static QString Signal(int rssi);
    // The signal as the state holds it: AT+CSQ's dBm on 2G, RSRP's on LTE
    // ("无信号" without service).
    static QString Signal(const HealthState& state);
    // On LTE: "LTE B3, RSRP -85 dBm, RSRQ -10.5 dB"; empty otherwise.
    static QString LteDetail(const SignalReading& reading);
    static QString Sim(SimStatus sim);
    static QString Registration(::Registration reg);
    // attached: -1 unknown, 0 detached, 1 attached.
    static QString Gprs(int attached);
    // The operator's name (the module's code page, GBK), "无" when none is
    // selected, unknown when not asked.
    static QString Operator(const HealthState& state);

    // Every text each item can show, for a view that sizes itself to the
    // widest one.
    static QStringList AllSignal();
    static QStringList AllSim();
    static QStringList AllRegistration();
    static QStringList AllGprs();
};
