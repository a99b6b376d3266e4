#pragma once

#include <QByteArray>

// The module's own odds and ends as a SIM900 answers them: AT+CMEE (error
// reports), ATI (product), AT+CGREG (GPRS registration), AT+CBC (supply),
// AT+CCLK (real-time clock) and AT+CUSD (USSD, the answer as +CUSD after
// the OK). The state lives in EngineOptions::info.
namespace sim {

class Sim900Engine;

struct InfoOptions {
    int cmee = 0;          // AT+CMEE=<n>: 0 ERROR only, 1 numeric, 2 verbose
    int cgregMode = 0;     // AT+CGREG=<n>
    int batteryPercent = 95;
    int batteryMv = 4150;  // the supply as AT+CBC reports it, in mV
    qint64 clockOffsetS = 0; // AT+CCLK="…" moves the clock by this much
    int cusdMode = 0;      // AT+CUSD=<n>: 1 shows network answers
    // What the network answers to any USSD code.
    QByteArray ussdAnswer = QByteArrayLiteral("Your balance is 12.34 yuan, valid until 2027-12-31.");
};

// Registers the commands on the engine.
void InstallInfo(Sim900Engine& engine);

} // namespace sim
