#pragma once

#include "serial/ReplyRouter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QString>

#include <optional>
#include <vector>

// The module families Quillet drives, and what differs between them, as
// tables: how each is recognised, the commands each page sends, the replies
// it waits for and how long, and who owns each of the family's own
// unsolicited codes. A page asks the profile of the module on the line,
// never its model name, so that a new family is a new table.
enum class ModuleFamily { Sim900, Sim800, A76xx, Sim7600 };

// How the family opens sockets: the SIM900's AT+CIPSTART set, or the
// AT+NETOPEN / AT+CIPOPEN set of the LTE modules.
enum class TcpDialect { CipStart, NetOpen };

// How the family measures its signal for the network check.
enum class SignalMeasure {
    Csq,          // AT+CSQ, 0..31 (2G)
    CpsiRaw,      // AT+CPSI? fields raw: RSRP v - 140 dBm, RSRQ (v - 40) / 2 dB (A76xx)
    CpsiTenths,   // AT+CPSI? RSRP and RSRQ in tenths of dBm / dB (SIM7600)
};

// One of the family's own codes, by the start of its line, and whose it is.
struct FamilyCode {
    QByteArray prefix;
    Party owner = Party::TcpIp;
    // The result of a command that comes after that command's OK: it goes
    // to whoever sent the command (tag, e.g. "+CIPOPEN"), within lateMs.
    QByteArray afterOkOf;
    int lateMs = 0;
    // Data the module holds for the owner, or a code that ends a link.
    bool endsLink = false;
};

struct FamilyTimeout {
    QByteArray tag; // "+CMGS", "D" for ATD
    int ms = 0;
};

struct FamilyProfile {
    ModuleFamily family = ModuleFamily::Sim900;
    const char* name = "SIM900"; // as the window and quillet-cli show it
    bool lte = false;
    bool mms = true;                 // the CMMS command set
    int tcpLinks = 8;                // links the module offers
    TcpDialect tcp = TcpDialect::CipStart;
    SignalMeasure signal = SignalMeasure::Csq;
    // Sent once the module is identified (AT+CVHU=0 so that ATH hangs up).
    std::vector<QByteArray> afterIdentify;
    // Calls: what whoever follows a call enables once after identification
    // (AT+CLCC=1: +CLCC at each change; AT+COLP=1 where +CLCC is missing),
    // and whether the dial's OK then means the far end answered (COLP).
    std::vector<QByteArray> callReports = {QByteArrayLiteral("AT+CLCC=1\r\n")};
    bool dialOkIsAnswer = false;
    // The maximum response times the family's manual names, by command tag;
    // `defaultMs` where it names none.
    std::vector<FamilyTimeout> timeouts;
    int defaultMs = 10'000;
    // The family's own codes beyond the SIM900's.
    std::vector<FamilyCode> codes;

    // The time the module may take to answer `tag` (set or action form).
    std::optional<int> TimeoutOf(QByteArrayView tag) const;
    // The code table's row for a line, if any.
    const FamilyCode* CodeOf(QByteArrayView line) const;

    // ---- TCP/IP: the commands the page sends, each with its line end ----
    // The bring-up, run in order, each to its OK.
    std::vector<QByteArray> TcpBringUp() const;
    // On NetOpen, the bring-up's last OK is followed by "+NETOPEN: <err>".
    bool TcpOpenResultFollows() const { return tcp == TcpDialect::NetOpen; }
    QByteArray TcpConnect(QByteArrayView protocol, QByteArrayView host, int port) const;
    // counted: the payload holds Ctrl-Z or ESC (CipStart) ; NetOpen always counts.
    QByteArray TcpSend(int length, bool counted) const;
    bool TcpSendAlwaysCounted() const { return tcp == TcpDialect::NetOpen; }
    // A UDP "connection" the page can send on as on TCP: on NetOpen a UDP
    // socket names its peer with every send instead.
    bool TcpUdpAsConnection() const { return tcp != TcpDialect::NetOpen; }
    QByteArray TcpFetch(int max) const;
    QByteArray TcpClose() const;
    QByteArray TcpShut() const;
};

const FamilyProfile& ProfileOf(ModuleFamily family);
// Every family, SIM900 first.
std::vector<ModuleFamily> AllFamilies();

struct FamilyDetection {
    ModuleFamily family = ModuleFamily::Sim900;
    bool known = false; // false: an unknown model, driven as a SIM900
};

// From the replies' values: AT+CGMM's model ("SIMCOM_SIM800L", "A7670E-LASE")
// first, then AT+CGMR's revision ("1418B05SIM800L24"); revisionPrefixed: the
// revision came as "+CGMR: …", which only the LTE families send.
FamilyDetection DetectFamily(QByteArrayView model, QByteArrayView revision, bool revisionPrefixed);

// The profile of a module not yet identified, or of a model no family
// claims: the SIM900's, the command set every later family still knows.
const FamilyProfile& FallbackProfile();

// The family's name, or "未知型号 X, 按 <the fallback family> 驱动" for an unknown model.
QString DescribeFamily(const FamilyDetection& detection, QByteArrayView model);
