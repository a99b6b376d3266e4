#pragma once

#include "serial/LineFramer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// What the module tells about its SIM, radio and network when asked
// (AT+CPIN?, AT+CSQ, AT+CREG?, AT+CGATT?, AT+COPS?) or on its own ("RDY",
// "+CPIN: NOT READY", "Call Ready", voltage warnings), kept as one state and
// turned into a plain sentence that names the likely fix. No widgets, no I/O.

// One command's reply as the module frames it: the information lines, then
// the final result code.
struct ModuleReply {
    enum Result { Ok, Error, CmeError, CmsError };
    Result result = Ok;
    int errorCode = -1;     // the number of "+CME ERROR: <n>"; -1 when textual or absent
    QByteArray errorText;   // the text of "+CME ERROR: SIM not inserted"
    QList<QByteArray> lines; // information lines, without CR/LF and outer blanks
};

// Frames command replies into lines across reads of any size and hands out
// one ModuleReply per final result code. A command echo is just another line.
class ModuleReplyReader {
public:
    static constexpr int kLinesMax = 16;  // information lines kept per reply

    void Feed(QByteArrayView bytes, std::vector<ModuleReply>& out);
    // Forgets a partial line and reply (a new check, the port closed).
    void Reset();

    // Whether a line is a final result code; fills reply's result fields.
    static bool IsFinal(QByteArrayView line, ModuleReply* reply = nullptr);

private:
    void EndLine(QByteArrayView line, std::vector<ModuleReply>& out);

    LineFramer m_framer;
    ModuleReply m_reply;
};

enum class SimStatus { Unknown, Ready, Absent, Pin, Puk, NotReady, Failed };
// +CREG <stat>: 0 not registered and not searching, 1 home, 2 searching,
// 3 denied, 4 unknown, 5 roaming.
enum class Registration { Unknown, NotRegistered, Home, Searching, Denied, Roaming };
enum class PowerReport { None, UnderVoltage, OverVoltage, Down, Restarted };

struct SignalQuality {
    int rssi = 99; // 0..31, 99 not detectable
    int ber = 99;  // 0..7, 99 not known
};

// One reading of the signal, as the module's family measures it: AT+CSQ's
// level in dBm on 2G, AT+CPSI?'s RSRP and RSRQ on LTE. What the health view,
// its chart and quillet-cli show.
struct SignalReading {
    enum class Kind { None, Gsm, Lte };
    Kind kind = Kind::None;
    int dbm = 0;          // Gsm: from AT+CSQ's rssi
    double rsrpDbm = 0;   // Lte
    double rsrqDb = 0;    // Lte
    bool noService = false; // Lte: "+CPSI: NO SERVICE,…"
    QByteArray access;    // "GSM", "LTE": AT+CPSI?'s system mode
    QByteArray band;      // "EUTRAN-BAND3"
    int bars = -1;        // 0..5; -1 unknown
};

struct OperatorInfo {
    int mode = 0;
    QByteArray name; // empty when no operator is selected ("+COPS: 0")
};

// Parsers of one information line (CR/LF already gone; blanks after the
// colon and around values accepted). Empty when the line is not that reply
// or holds values the standard does not allow.
std::optional<SimStatus> ParseCpin(QByteArrayView line);
std::optional<SignalQuality> ParseCsq(QByteArrayView line);
// Both the read reply "+CREG: <n>,<stat>[,<lac>,<ci>]" and the unsolicited
// "+CREG: <stat>[,<lac>,<ci>]".
std::optional<Registration> ParseCreg(QByteArrayView line);
// The same for "+CREG:" or "+CGREG:" (the tag), keeping the number the
// module sent and the area and cell (hex digits, empty when not given).
struct RegistrationInfo {
    int stat = 0;
    Registration reg = Registration::Unknown;
    QByteArray lac;
    QByteArray cellId;
};
std::optional<RegistrationInfo> ParseRegistration(QByteArrayView line, QByteArrayView tag);
std::optional<bool> ParseCgatt(QByteArrayView line);
std::optional<OperatorInfo> ParseCops(QByteArrayView line);
// "+CPSI: LTE,Online,…,<RSRQ>,<RSRP>,<RSSI>,<RSSNR>" (or "+CPSI: NO SERVICE,…");
// tenths: the SIM7600's units (tenths of dB and dBm), else the A76xx's raw
// values (RSRP v - 140 dBm, RSRQ (v - 40) / 2 dB). GSM lines give the access
// technology alone.
std::optional<SignalReading> ParseCpsi(QByteArrayView line, bool tenths);
// Bars 0..5 from RSRP: -85 dBm and up full, 10 dB a bar, below -125 none.
int LteBars(double rsrpDbm);

// Signal bars 0..5 for rssi 0..31; -1 for 99 (no signal) and out of range.
int SignalBars(int rssi);
// -113 dBm + 2 dBm per step, for rssi 0..31.
int RssiToDbm(int rssi);

enum class HealthQuery { Cpin, Csq, Creg, Cgatt, Cops, CpsiRaw, CpsiTenths, Cereg };

enum class Diagnosis {
    NotChecked,
    NoAnswer,
    PoweredDown,
    Restarted,
    UnderVoltage,
    OverVoltage,
    NoSim,
    SimPin,
    SimPuk,
    SimNotReady,
    SimFailed,
    NoSignal,
    Denied,
    Searching,
    NotRegistered,
    WeakSignal,
    NoGprs,
    Roaming,
    Registered,
    Unknown,
};

enum class Severity { None, Good, Wait, Problem };

struct HealthState {
    SimStatus sim = SimStatus::Unknown;
    int rssi = -1; // -1 not known, 99 no signal, else 0..31
    SignalReading signal; // the last reading, whichever the family measures
    Registration reg = Registration::Unknown;
    int attached = -1; // -1 not known, 0 detached, 1 attached
    bool operatorKnown = false;
    QByteArray operatorName; // empty with operatorKnown: none selected
    PowerReport power = PowerReport::None;
    bool noAnswer = false; // the last check got no reply in time

    bool Lte() const { return signal.kind == SignalReading::Kind::Lte; }
    // The bars shown: the LTE reading's, else those of the rssi; -1 when
    // not known.
    int Bars() const { return Lte() ? signal.bars : SignalBars(rssi); }
    // An LTE measure was read, with service.
    bool LteMeasured() const { return Lte() && signal.bars >= 0 && !signal.noService; }
};

class ModuleHealth {
public:
    const HealthState& State() const { return m_state; }
    HealthState& MutableState() { return m_state; }
    void Reset() { m_state = {}; }

    // The reply to one query of the check; an error reply makes that item
    // unknown, except for AT+CPIN?, whose error codes tell the SIM's state.
    void ApplyReply(HealthQuery query, const ModuleReply& reply);
    // A check went through to its end: the module answers, so it is on.
    void CheckCompleted();
    // The module stopped answering during a check.
    void CheckTimedOut() { m_state.noAnswer = true; }
    // The identification ran: a restart has been dealt with.
    void Identified();

    // One of the module's own reports, a line without CR/LF. True when the
    // state changed.
    bool ApplyReport(QByteArrayView line);

    Diagnosis Diagnose() const { return Diagnose(m_state); }
    static Diagnosis Diagnose(const HealthState& state);
    static QString Sentence(Diagnosis diagnosis);
    static Severity SeverityOf(Diagnosis diagnosis);

    // Bars at or below this count are "weak" for a registered module.
    static constexpr int kWeakBars = 1;

private:
    HealthState m_state;
};
