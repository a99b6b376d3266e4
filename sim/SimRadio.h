#pragma once

#include <QByteArray>

// The SIM card, the radio and the network as the simulated module reports
// them: AT+CPIN (query and PIN entry), AT+CSQ, AT+CREG, AT+CGATT, AT+COPS.
// The state lives in the engine's options (EngineOptions::radio, with
// EngineOptions::simPresent for a missing card), so a test sets it before
// the engine starts and the simulator's command input changes it later.
namespace sim {

class Sim900Engine;

enum class SimCard { Ready, Pin, Absent };

struct RadioOptions {
    SimCard sim = SimCard::Ready; // a missing card also when simPresent is false
    QByteArray pin = QByteArrayLiteral("1234");
    int rssi = 24; // 0..31, 99 not detectable
    int ber = 0;
    int creg = 1;  // <stat> once the SIM is usable: 0 idle, 1 home, 2 searching, 3 denied, 5 roaming
    bool attached = true; // GPRS attach while registered
    QByteArray operatorName = QByteArrayLiteral("CHINA MOBILE");
    int cregMode = 0; // AT+CREG=<n>: 1 and 2 announce changes with "+CREG:"
};

// Registers the commands on the engine.
void InstallRadio(Sim900Engine& engine);

// The card as the module sees it, counting simPresent.
SimCard RadioSim(const Sim900Engine& engine);
// <stat> of +CREG: 0 while the SIM is not usable, 2 (searching) without signal.
int RadioRegistration(const Sim900Engine& engine);

// Changes made from outside (the simulator's command input). Each announces
// what a module announces: "+CPIN: NOT READY" when a usable card goes away,
// "+CREG: <stat>" after AT+CREG=1 when the registration changes.
void SetRadioSim(Sim900Engine& engine, SimCard card);
void SetRadioSignal(Sim900Engine& engine, int rssi);
bool SetRadioRegistration(Sim900Engine& engine, int stat); // false: not 0..5
void SetRadioAttached(Sim900Engine& engine, bool attached);
void SetRadioOperator(Sim900Engine& engine, const QByteArray& name);

} // namespace sim
