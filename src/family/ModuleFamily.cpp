#include "family/ModuleFamily.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The LTE families' socket results come after the OK of the command that
// asked, within the command's maximum response time.
constexpr int kLteSocketMs = 120'000;

std::vector<FamilyCode> LteCodes() {
    auto late = [](const char* prefix, const char* tag) {
        FamilyCode c;
        c.prefix = prefix;
        c.owner = Party::TcpIp;
        c.afterOkOf = tag;
        c.lateMs = kLteSocketMs;
        return c;
    };
    auto own = [](const char* prefix, Party owner, bool endsLink) {
        FamilyCode c;
        c.prefix = prefix;
        c.owner = owner;
        c.endsLink = endsLink;
        return c;
    };
    return {
        late("+NETOPEN:", "+NETOPEN"),
        late("+CIPOPEN:", "+CIPOPEN"),
        late("+CIPSEND:", "+CIPSEND"),
        late("+CIPCLOSE:", "+CIPCLOSE"),
        late("+NETCLOSE:", "+NETCLOSE"),
        own("+IPCLOSE:", Party::TcpIp, true),
        own("+CIPEVENT:", Party::TcpIp, true),
        // Information lines of the socket command open ("+IP ERROR: No data"
        // before ERROR); with none open, the TCP/IP page's.
        own("+IP ERROR:", Party::TcpIp, false),
        own("+CIPERROR:", Party::TcpIp, false),
        own("VOICE CALL:", Party::Phone, false),
    };
}

std::vector<FamilyTimeout> Sim800Timeouts() {
    return {{"D", 20'000},         {"A", 20'000},        {"H", 20'000},        {"+CMGS", 60'000},
            {"+COPS", 120'000},    {"+CGATT", 10'000},   {"+CPIN", 5'000},     {"+CIPSTART", 160'000},
            {"+CIPSHUT", 65'000},  {"+CIICR", 85'000},   {"+SAPBR", 85'000}};
}

std::vector<FamilyTimeout> LteTimeouts(bool a76xx) {
    std::vector<FamilyTimeout> t = {{"+NETOPEN", kLteSocketMs},  {"+CIPOPEN", kLteSocketMs},
                                    {"+CIPSEND", kLteSocketMs},  {"+CIPCLOSE", kLteSocketMs},
                                    {"+NETCLOSE", kLteSocketMs}, {"D", 20'000}, {"A", 20'000}, {"H", 20'000}};
    if (a76xx) {
        for (FamilyTimeout x : std::vector<FamilyTimeout>{
                 {"+CMGS", 40'000}, {"+COPS", 60'000}, {"+CGATT", 9'000}, {"+CPIN", 9'000}})
            t.push_back(x);
    }
    return t;
}

FamilyProfile MakeSim900() { return FamilyProfile{}; }

FamilyProfile MakeSim800() {
    FamilyProfile p;
    p.family = ModuleFamily::Sim800;
    p.name = "SIM800";
    p.tcpLinks = 6;
    p.timeouts = Sim800Timeouts();
    return p;
}

FamilyProfile MakeLte(ModuleFamily family) {
    const bool a76xx = family == ModuleFamily::A76xx;
    FamilyProfile p;
    p.family = family;
    p.name = a76xx ? "A76xx" : "SIM7600";
    p.lte = true;
    p.mms = false;
    p.tcpLinks = 10;
    p.tcp = TcpDialect::NetOpen;
    p.signal = a76xx ? SignalMeasure::CpsiRaw : SignalMeasure::CpsiTenths;
    p.afterIdentify = {QByteArrayLiteral("AT+CVHU=0\r\n")};
    p.timeouts = LteTimeouts(a76xx);
    // The A76xx manual: "most others 9 s"; the SIM7600's names none.
    p.defaultMs = a76xx ? 9'000 : 10'000;
    p.codes = LteCodes();
    return p;
}

bool Names(QByteArrayView text, const char* what) {
    return text.toByteArray().toUpper().contains(what);
}

std::optional<ModuleFamily> FamilyNamed(QByteArrayView text) {
    if (Names(text, "SIM900"))
        return ModuleFamily::Sim900;
    if (Names(text, "SIM800") || Names(text, "SIM808"))
        return ModuleFamily::Sim800;
    // The SIM7500 and SIM7600 share one manual.
    if (Names(text, "SIM7600") || Names(text, "SIM7500"))
        return ModuleFamily::Sim7600;
    // A7670E-LASE, A7670SA, A7600C1, A7608 …
    const QByteArray upper = text.toByteArray().toUpper();
    const qsizetype at = upper.indexOf("A76");
    if (at >= 0 && at + 3 < upper.size() && upper[at + 3] >= '0' && upper[at + 3] <= '9')
        return ModuleFamily::A76xx;
    return std::nullopt;
}

} // namespace

std::optional<int> FamilyProfile::TimeoutOf(QByteArrayView tag) const {
    for (const FamilyTimeout& t : timeouts)
        if (t.tag == tag)
            return t.ms;
    return std::nullopt;
}

const FamilyCode* FamilyProfile::CodeOf(QByteArrayView line) const {
    for (const FamilyCode& c : codes)
        if (line.startsWith(c.prefix))
            return &c;
    return nullptr;
}

std::vector<QByteArray> FamilyProfile::TcpBringUp() const {
    if (tcp == TcpDialect::NetOpen)
        // Buffered receive is chosen before the data service starts.
        return {QByteArrayLiteral("AT\r\n"), QByteArrayLiteral("AT+CIPRXGET=1\r\n"), QByteArrayLiteral("AT+NETOPEN\r\n")};
    return {QByteArrayLiteral("AT\r\n"), QByteArrayLiteral("AT+CIPMUX=0\r\n"), QByteArrayLiteral("AT+CIPRXGET=1\r\n"),
            QByteArrayLiteral("AT+CIPQRCLOSE=1\r\n"), QByteArrayLiteral("AT+CIPMODE=0\r\n")};
}

QByteArray FamilyProfile::TcpConnect(QByteArrayView protocol, QByteArrayView host, int port) const {
    const QByteArray p = protocol.toByteArray();
    const QByteArray h = host.toByteArray();
    if (tcp == TcpDialect::NetOpen)
        return "AT+CIPOPEN=0,\"" + p + "\",\"" + h + "\"," + QByteArray::number(port) + "\r\n";
    return "AT+CIPSTART=\"" + p + "\", \"" + h + "\", " + QByteArray::number(port) + "\r\n";
}

QByteArray FamilyProfile::TcpSend(int length, bool counted) const {
    if (tcp == TcpDialect::NetOpen)
        return "AT+CIPSEND=0," + QByteArray::number(length) + "\r\n";
    return counted ? "AT+CIPSEND=" + QByteArray::number(length) + "\r\n" : QByteArrayLiteral("AT+CIPSEND\r\n");
}

QByteArray FamilyProfile::TcpFetch(int max) const {
    if (tcp == TcpDialect::NetOpen)
        return "AT+CIPRXGET=2,0," + QByteArray::number(max) + "\r\n";
    return "AT+CIPRXGET=2," + QByteArray::number(max) + "\r\n";
}

QByteArray FamilyProfile::TcpClose() const {
    return QByteArrayLiteral("AT+CIPCLOSE=0\r\n");
}

QByteArray FamilyProfile::TcpShut() const {
    return tcp == TcpDialect::NetOpen ? QByteArrayLiteral("AT+NETCLOSE\r\n") : QByteArrayLiteral("AT+CIPSHUT\r\n");
}

const FamilyProfile& ProfileOf(ModuleFamily family) {
    static const FamilyProfile sim900 = MakeSim900();
    static const FamilyProfile sim800 = MakeSim800();
    static const FamilyProfile a76xx = MakeLte(ModuleFamily::A76xx);
    static const FamilyProfile sim7600 = MakeLte(ModuleFamily::Sim7600);
    switch (family) {
    case ModuleFamily::Sim900:
        return sim900;
    case ModuleFamily::Sim800:
        return sim800;
    case ModuleFamily::A76xx:
        return a76xx;
    case ModuleFamily::Sim7600:
        return sim7600;
    }
    return sim900;
}

std::vector<ModuleFamily> AllFamilies() {
    return {ModuleFamily::Sim900, ModuleFamily::Sim800, ModuleFamily::A76xx, ModuleFamily::Sim7600};
}

FamilyDetection DetectFamily(QByteArrayView model, QByteArrayView revision, bool revisionPrefixed) {
    if (const auto f = FamilyNamed(model))
        return {*f, true};
    if (const auto f = FamilyNamed(revision)) {
        // Only the LTE families prefix their revision: a 2G name behind the
        // prefix (or an LTE name without it) is no sign to go by.
        if (ProfileOf(*f).lte == revisionPrefixed)
            return {*f, true};
    }
    return {ModuleFamily::Sim900, false};
}

const FamilyProfile& FallbackProfile() { return ProfileOf(ModuleFamily::Sim900); }

QString DescribeFamily(const FamilyDetection& detection, QByteArrayView model) {
    const QString name = QString::fromLatin1(ProfileOf(detection.family).name);
    if (detection.known)
        return name;
    // Driven as the family detection falls back to.
    return QCoreApplication::translate("ModuleFamily", "未知型号 %1, 按 %2 驱动")
        .arg(QString::fromLatin1(model.toByteArray()), name);
}
