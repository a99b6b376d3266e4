#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// One of the module's reports on its own state, which it sends unasked:
// a restart, power and voltage, the SIM, the network registration.
struct ModuleReport {
    enum Kind {
        Restart,        // "RDY", "*ATREADY: 1" (A76xx)
        PowerDown,      // "NORMAL POWER DOWN", "UNDER-VOLTAGE POWER DOWN" ...
        VoltageWarning, // "UNDER-VOLTAGE WARNNING", "OVER-VOLTAGE WARNNING"
        SimState,       // "+CPIN: <state>"
        Function,       // "+CFUN: <mode>"
        Ready,          // "Call Ready", "SMS Ready", "SMS DONE", "PB DONE" (LTE)
        Registration,   // "+CREG: <stat>…", "+CGREG: <stat>…"
    };
    Kind kind = Restart;
    QByteArray line; // without CR/LF and outer blanks

    // A module that restarted or switched off must be identified again,
    // and nothing it was asked before will be answered.
    bool EndsIdentification() const { return kind == Restart || kind == PowerDown; }
};

// A restart's greeting on any family: "RDY", "*ATREADY: 1".
inline bool IsRestartGreeting(QByteArrayView line) { return line == "RDY" || line.startsWith("*ATREADY:"); }

// The report a line is, read from that line alone.
std::optional<ModuleReport> ReadModuleReport(QByteArrayView line);

// What the status line says for a report, in the user's language.
QString DescribeModuleReport(const ModuleReport& report);
