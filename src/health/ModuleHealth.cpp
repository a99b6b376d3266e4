#include "health/ModuleHealth.h"

#include "serial/ModuleReport.h"
#include "serial/ReplyFields.h"

#include <QCoreApplication>

using replyfields::Fields;
using replyfields::Number;
using replyfields::Quoted;
using replyfields::TrimBlanks;
using replyfields::ValueOf;

namespace {

bool EqualsNoCase(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<Registration> RegistrationOf(int stat) {
    switch (stat) {
    case 0:
        return Registration::NotRegistered;
    case 1:
        return Registration::Home;
    case 2:
        return Registration::Searching;
    case 3:
        return Registration::Denied;
    case 4:
        return Registration::Unknown;
    case 5:
        return Registration::Roaming;
    default:
        return std::nullopt;
    }
}

// The SIM's state from an error to AT+CPIN? (3GPP TS 27.007 9.2.1 numbers,
// or the texts of verbose mode).
SimStatus SimFromError(const ModuleReply& reply) {
    if (reply.result != ModuleReply::CmeError)
        return SimStatus::Failed;
    switch (reply.errorCode) {
    case 10: // SIM not inserted
        return SimStatus::Absent;
    case 5:  // PH-SIM PIN required
    case 11: // SIM PIN required
        return SimStatus::Pin;
    case 12: // SIM PUK required
        return SimStatus::Puk;
    case 14: // SIM busy
        return SimStatus::NotReady;
    case -1:
        break;
    default: // SIM failure, wrong SIM ...
        return SimStatus::Failed;
    }
    const QByteArray text = reply.errorText.toLower();
    if (text.contains("not inserted"))
        return SimStatus::Absent;
    if (text.contains("puk"))
        return SimStatus::Puk;
    if (text.contains("pin"))
        return SimStatus::Pin;
    if (text.contains("busy"))
        return SimStatus::NotReady;
    return SimStatus::Failed;
}

} // namespace

// --- reader ---

void ModuleReplyReader::Feed(QByteArrayView bytes, std::vector<ModuleReply>& out) {
    std::vector<FramedUnit> units;
    m_framer.Feed(bytes, units);
    for (const FramedUnit& u : units)
        if (u.kind == FramedUnit::Line || u.kind == FramedUnit::Entry)
            EndLine(u.line, out); // an over-long line is no reply: dropped
}

void ModuleReplyReader::Reset() {
    m_framer.Reset();
    m_reply = {};
}

void ModuleReplyReader::EndLine(QByteArrayView line, std::vector<ModuleReply>& out) {
    line = TrimBlanks(line);
    if (!line.isEmpty()) {
        if (IsFinal(line, &m_reply)) {
            out.push_back(std::move(m_reply));
            m_reply = {};
        } else if (m_reply.lines.size() < kLinesMax) {
            m_reply.lines << line.toByteArray();
        }
    }
}

bool ModuleReplyReader::IsFinal(QByteArrayView line, ModuleReply* reply) {
    line = TrimBlanks(line);
    ModuleReply r;
    if (line == "OK") {
        r.result = ModuleReply::Ok;
    } else if (line == "ERROR") {
        r.result = ModuleReply::Error;
    } else if (line.startsWith("+CME ERROR:") || line.startsWith("+CMS ERROR:")) {
        r.result = line.startsWith("+CME") ? ModuleReply::CmeError : ModuleReply::CmsError;
        const QByteArrayView value = TrimBlanks(line.sliced(11));
        if (auto n = Number(value))
            r.errorCode = *n;
        else
            r.errorText = value.toByteArray();
    } else {
        return false;
    }
    if (reply) {
        reply->result = r.result;
        reply->errorCode = r.errorCode;
        reply->errorText = r.errorText;
    }
    return true;
}

// --- line parsers ---

std::optional<SimStatus> ParseCpin(QByteArrayView line) {
    const auto value = ValueOf(line, "+CPIN:");
    if (!value)
        return std::nullopt;
    const QByteArrayView v = *value;
    if (EqualsNoCase(v, "READY"))
        return SimStatus::Ready;
    if (EqualsNoCase(v, "NOT INSERTED") || EqualsNoCase(v, "NO SIM"))
        return SimStatus::Absent;
    if (EqualsNoCase(v, "NOT READY"))
        return SimStatus::NotReady;
    // PIN2 and PUK2 guard a few SIM records only; the SIM works for the network.
    if (EqualsNoCase(v, "SIM PIN2") || EqualsNoCase(v, "SIM PUK2"))
        return SimStatus::Ready;
    if (EqualsNoCase(v, "SIM PIN") || EqualsNoCase(v, "PH-SIM PIN") || EqualsNoCase(v, "PH-NET PIN"))
        return SimStatus::Pin;
    if (EqualsNoCase(v, "SIM PUK") || EqualsNoCase(v, "PH-SIM PUK") || EqualsNoCase(v, "PH-NET PUK"))
        return SimStatus::Puk;
    return std::nullopt;
}

std::optional<SignalQuality> ParseCsq(QByteArrayView line) {
    const auto value = ValueOf(line, "+CSQ:");
    if (!value)
        return std::nullopt;
    const auto fields = Fields(*value);
    if (!fields || fields->size() != 2)
        return std::nullopt;
    const auto rssi = Number((*fields)[0]);
    const auto ber = Number((*fields)[1]);
    if (!rssi || !ber || (*rssi > 31 && *rssi != 99) || (*ber > 7 && *ber != 99))
        return std::nullopt;
    return SignalQuality{*rssi, *ber};
}

std::optional<RegistrationInfo> ParseRegistration(QByteArrayView line, QByteArrayView tag) {
    const auto value = ValueOf(line, tag);
    if (!value)
        return std::nullopt;
    const auto fields = Fields(*value);
    if (!fields || fields->empty())
        return std::nullopt;
    const auto first = Number((*fields)[0]);
    if (!first)
        return std::nullopt;
    // The read reply has two numbers first; the unsolicited code one, then
    // the quoted area and cell (or nothing).
    const std::optional<int> second = fields->size() >= 2 ? Number((*fields)[1]) : std::nullopt;
    std::size_t quotedFrom = 1;
    int stat = *first;
    if (second) {
        if (*first > 2)
            return std::nullopt; // <n> is 0, 1 or 2
        stat = *second;
        quotedFrom = 2;
    }
    std::size_t rest = fields->size() - quotedFrom;
    // A trailing access technology (27.007's <AcT>, as +CEREG sends it).
    if (rest == 3 && Number(fields->back()))
        rest = 2;
    if (rest != 0 && rest != 2)
        return std::nullopt;
    RegistrationInfo info;
    for (std::size_t i = quotedFrom; i < quotedFrom + rest; ++i) {
        const auto hex = Quoted((*fields)[i]);
        if (!hex)
            return std::nullopt;
        (i == quotedFrom ? info.lac : info.cellId) = hex->toByteArray();
    }
    const auto reg = RegistrationOf(stat);
    if (!reg)
        return std::nullopt;
    info.stat = stat;
    info.reg = *reg;
    return info;
}

std::optional<Registration> ParseCreg(QByteArrayView line) {
    const auto info = ParseRegistration(line, "+CREG:");
    if (!info)
        return std::nullopt;
    return info->reg;
}

std::optional<bool> ParseCgatt(QByteArrayView line) {
    const auto value = ValueOf(line, "+CGATT:");
    if (!value)
        return std::nullopt;
    const auto state = Number(*value);
    if (!state || *state > 1)
        return std::nullopt;
    return *state == 1;
}

std::optional<OperatorInfo> ParseCops(QByteArrayView line) {
    const auto value = ValueOf(line, "+COPS:");
    if (!value)
        return std::nullopt;
    const auto fields = Fields(*value);
    if (!fields || fields->empty() || fields->size() == 2 || fields->size() > 4)
        return std::nullopt;
    const auto mode = Number((*fields)[0]);
    if (!mode || *mode > 4)
        return std::nullopt;
    OperatorInfo info;
    info.mode = *mode;
    if (fields->size() >= 3) {
        const auto format = Number((*fields)[1]);
        const auto name = Quoted((*fields)[2]);
        if (!format || *format > 2 || !name)
            return std::nullopt;
        info.name = name->toByteArray();
        if (fields->size() == 4 && !Number((*fields)[3]))
            return std::nullopt; // access technology
    }
    return info;
}

int SignalBars(int rssi) {
    if (rssi < 0 || rssi > 31)
        return -1;
    // -111 dBm and below: nothing usable; -73 dBm and above: full.
    if (rssi <= 1)
        return 0;
    if (rssi <= 7)
        return 1;
    if (rssi <= 11)
        return 2;
    if (rssi <= 15)
        return 3;
    if (rssi <= 19)
        return 4;
    return 5;
}

int RssiToDbm(int rssi) { return -113 + 2 * rssi; }

int LteBars(double rsrpDbm) {
    if (rsrpDbm >= -85)
        return 5;
    if (rsrpDbm >= -95)
        return 4;
    if (rsrpDbm >= -105)
        return 3;
    if (rsrpDbm >= -115)
        return 2;
    if (rsrpDbm >= -125)
        return 1;
    return 0;
}

std::optional<SignalReading> ParseCpsi(QByteArrayView line, bool tenths) {
    const auto value = ValueOf(line, "+CPSI:");
    if (!value)
        return std::nullopt;
    const QList<QByteArray> f = value->toByteArray().split(',');
    SignalReading r;
    r.kind = SignalReading::Kind::Lte;
    const QByteArray mode = f.front().trimmed();
    if (mode == "NO SERVICE") {
        r.noService = true;
        r.bars = 0;
        return r;
    }
    if (mode != "LTE") {
        // GSM, WCDMA …: the access technology, no LTE measure.
        r.access = mode.left(16);
        return r;
    }
    if (f.size() < 14)
        return std::nullopt;
    bool okQ = false;
    bool okP = false;
    const int rsrq = f[10].trimmed().toInt(&okQ);
    const int rsrp = f[11].trimmed().toInt(&okP);
    if (!okQ || !okP)
        return std::nullopt;
    r.access = mode;
    r.band = f[6].trimmed().left(24);
    r.rsrpDbm = tenths ? rsrp / 10.0 : rsrp - 140.0;
    r.rsrqDb = tenths ? rsrq / 10.0 : (rsrq - 40) / 2.0;
    if (r.rsrpDbm < -160 || r.rsrpDbm > -20 || r.rsrqDb < -40 || r.rsrqDb > 5)
        return std::nullopt; // not a measure a module reports
    r.bars = LteBars(r.rsrpDbm);
    return r;
}

// --- state ---

void ModuleHealth::ApplyReply(HealthQuery query, const ModuleReply& reply) {
    const bool ok = reply.result == ModuleReply::Ok;
    // The answer is the last line of its kind: an unsolicited report of the
    // same kind ("+CPIN: NOT READY", "+CREG: 2") can come before it.
    auto lastOf = [&reply](auto parse) -> decltype(parse(QByteArrayView())) {
        for (auto it = reply.lines.crbegin(); it != reply.lines.crend(); ++it)
            if (auto v = parse(*it))
                return v;
        return std::nullopt;
    };
    switch (query) {
    case HealthQuery::Cpin:
        if (!ok)
            m_state.sim = SimFromError(reply);
        else
            m_state.sim = lastOf(ParseCpin).value_or(SimStatus::Unknown);
        break;
    case HealthQuery::Csq: {
        const auto q = ok ? lastOf(ParseCsq) : std::nullopt;
        m_state.rssi = q ? q->rssi : -1;
        m_state.signal = {};
        if (q) {
            m_state.signal.kind = SignalReading::Kind::Gsm;
            m_state.signal.access = "GSM";
            m_state.signal.bars = SignalBars(q->rssi);
            m_state.signal.dbm = q->rssi <= 31 ? RssiToDbm(q->rssi) : 0;
        }
        break;
    }
    case HealthQuery::CpsiRaw:
    case HealthQuery::CpsiTenths: {
        const bool tenths = query == HealthQuery::CpsiTenths;
        const auto r = ok ? lastOf([tenths](QByteArrayView l) { return ParseCpsi(l, tenths); }) : std::nullopt;
        m_state.signal = r.value_or(SignalReading());
        m_state.rssi = -1; // AT+CSQ's scale is no measure of an LTE signal
        break;
    }
    case HealthQuery::Creg:
        m_state.reg = ok ? lastOf(ParseCreg).value_or(Registration::Unknown) : Registration::Unknown;
        break;
    case HealthQuery::Cereg: {
        const auto info = ok ? lastOf([](QByteArrayView l) { return ParseRegistration(l, "+CEREG:"); }) : std::nullopt;
        m_state.reg = info ? info->reg : Registration::Unknown;
        break;
    }
    case HealthQuery::Cgatt: {
        const auto a = ok ? lastOf(ParseCgatt) : std::nullopt;
        m_state.attached = a ? (*a ? 1 : 0) : -1;
        break;
    }
    case HealthQuery::Cops: {
        const auto o = ok ? lastOf(ParseCops) : std::nullopt;
        m_state.operatorKnown = o.has_value();
        m_state.operatorName = o ? o->name : QByteArray();
        break;
    }
    }
}

void ModuleHealth::CheckCompleted() {
    m_state.noAnswer = false;
    if (m_state.power != PowerReport::Restarted)
        m_state.power = PowerReport::None;
}

void ModuleHealth::Identified() {
    if (m_state.power == PowerReport::Restarted)
        m_state.power = PowerReport::None;
}

bool ModuleHealth::ApplyReport(QByteArrayView rawLine) {
    const QByteArrayView line = TrimBlanks(rawLine);
    const HealthState before = m_state;
    auto changed = [&before, this] {
        const HealthState& s = m_state;
        return s.sim != before.sim || s.rssi != before.rssi || s.reg != before.reg ||
               s.attached != before.attached || s.operatorKnown != before.operatorKnown ||
               s.operatorName != before.operatorName || s.power != before.power ||
               s.noAnswer != before.noAnswer;
    };
    if (IsRestartGreeting(line)) {
        // A restart: everything known before is stale, and the echo is back on.
        m_state = {};
        m_state.power = PowerReport::Restarted;
        return changed();
    }
    if (line.startsWith("UNDER-VOLTAGE") || line.startsWith("OVER-VOLTAGE") ||
        line == "NORMAL POWER DOWN") {
        if (line.endsWith("POWER DOWN")) {
            const PowerReport keep = PowerReport::Down;
            m_state = {};
            m_state.power = keep;
        } else {
            m_state.power = line.startsWith("UNDER") ? PowerReport::UnderVoltage : PowerReport::OverVoltage;
        }
        m_state.noAnswer = false;
        return changed();
    }
    if (const auto sim = ParseCpin(line)) {
        m_state.sim = *sim;
        m_state.noAnswer = false;
        if (*sim != SimStatus::Ready) {
            // Without a usable SIM the module leaves the network: what the
            // last check saw of it no longer holds.
            m_state.reg = Registration::Unknown;
            m_state.attached = -1;
            m_state.operatorKnown = false;
            m_state.operatorName.clear();
        }
        return changed();
    }
    if (line == "Call Ready") {
        // Calls need a usable SIM.
        m_state.noAnswer = false;
        if (m_state.sim == SimStatus::Unknown || m_state.sim == SimStatus::NotReady)
            m_state.sim = SimStatus::Ready;
        return changed();
    }
    if (const auto reg = ParseCreg(line)) {
        m_state.reg = *reg;
        return changed();
    }
    if (const auto gprs = ParseRegistration(line, "+CGREG:")) {
        // Registered for GPRS is attached; searching, denied or not
        // registered is not; "unknown" says nothing.
        if (gprs->reg == Registration::Home || gprs->reg == Registration::Roaming)
            m_state.attached = 1;
        else if (gprs->reg != Registration::Unknown)
            m_state.attached = 0;
        return changed();
    }
    return false;
}

Diagnosis ModuleHealth::Diagnose(const HealthState& s) {
    switch (s.power) {
    case PowerReport::Down:
        return Diagnosis::PoweredDown;
    case PowerReport::Restarted:
        return Diagnosis::Restarted;
    default:
        break;
    }
    if (s.noAnswer)
        return Diagnosis::NoAnswer;
    if (s.power == PowerReport::UnderVoltage)
        return Diagnosis::UnderVoltage;
    if (s.power == PowerReport::OverVoltage)
        return Diagnosis::OverVoltage;
    switch (s.sim) {
    case SimStatus::Absent:
        return Diagnosis::NoSim;
    case SimStatus::Pin:
        return Diagnosis::SimPin;
    case SimStatus::Puk:
        return Diagnosis::SimPuk;
    case SimStatus::NotReady:
        return Diagnosis::SimNotReady;
    case SimStatus::Failed:
        return Diagnosis::SimFailed;
    case SimStatus::Unknown:
    case SimStatus::Ready:
        break;
    }
    const bool lte = s.Lte();
    if (s.rssi == 99 || (lte && s.signal.noService))
        return Diagnosis::NoSignal;
    switch (s.reg) {
    case Registration::Denied:
        return Diagnosis::Denied;
    case Registration::Searching:
        return Diagnosis::Searching;
    case Registration::NotRegistered:
        return Diagnosis::NotRegistered;
    case Registration::Unknown:
        // A SIM that has just become ready: the module looks for the network next.
        if (s.sim == SimStatus::Ready)
            return Diagnosis::Searching;
        return s.rssi < 0 && !lte && s.attached < 0 && !s.operatorKnown ? Diagnosis::NotChecked
                                                                : Diagnosis::Unknown;
    case Registration::Home:
    case Registration::Roaming:
        break;
    }
    const int bars = s.Bars();
    if (bars >= 0 && bars <= kWeakBars)
        return Diagnosis::WeakSignal;
    if (s.attached == 0)
        return Diagnosis::NoGprs;
    return s.reg == Registration::Roaming ? Diagnosis::Roaming : Diagnosis::Registered;
}

QString ModuleHealth::Sentence(Diagnosis d) {
    const char* text = "";
    switch (d) {
    case Diagnosis::NotChecked:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "尚未检测: 初始化后点击“检测网络”");
        break;
    case Diagnosis::NoAnswer:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "模块无应答: 请检查串口连接、波特率和模块电源");
        break;
    case Diagnosis::PoweredDown:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "模块已关机: 请检查电源后重新开机");
        break;
    case Diagnosis::Restarted:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "模块已重启: 请重新初始化");
        break;
    case Diagnosis::UnderVoltage:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "电源电压过低: 请检查电源, 发射时需要约 2 A 电流");
        break;
    case Diagnosis::OverVoltage:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "电源电压过高: 请检查电源");
        break;
    case Diagnosis::NoSim:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "未检测到 SIM 卡: 请插入 SIM 卡");
        break;
    case Diagnosis::SimPin:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "需要 SIM 卡 PIN: 请先解锁 SIM 卡 (AT+CPIN=<PIN>)");
        break;
    case Diagnosis::SimPuk:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "SIM 卡已锁定, 需要 PUK: 请联系运营商");
        break;
    case Diagnosis::SimNotReady:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "SIM 卡未就绪: 请检查 SIM 卡是否插好");
        break;
    case Diagnosis::SimFailed:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "无法读取 SIM 卡: 请检查 SIM 卡是否插好");
        break;
    case Diagnosis::NoSignal:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "无信号: 请检查天线");
        break;
    case Diagnosis::Denied:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "网络拒绝注册: 请检查 SIM 卡是否停机或欠费");
        break;
    case Diagnosis::Searching:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "正在搜索网络, 请稍候");
        break;
    case Diagnosis::NotRegistered:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "未注册网络: 请检查 SIM 卡和天线");
        break;
    case Diagnosis::WeakSignal:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "已注册, 但信号弱: 请调整天线位置");
        break;
    case Diagnosis::NoGprs:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "已注册, 可以发送短信; GPRS 未附着, 暂时不能上网");
        break;
    case Diagnosis::Roaming:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "已注册 (漫游), 可以发送短信");
        break;
    case Diagnosis::Registered:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "已注册, 可以发送短信");
        break;
    case Diagnosis::Unknown:
        text = QT_TRANSLATE_NOOP("ModuleHealth", "状态不明: 请重新检测");
        break;
    }
    return QCoreApplication::translate("ModuleHealth", text);
}

Severity ModuleHealth::SeverityOf(Diagnosis d) {
    switch (d) {
    case Diagnosis::NotChecked:
    case Diagnosis::Unknown:
        return Severity::None;
    case Diagnosis::Searching:
    case Diagnosis::WeakSignal:
    case Diagnosis::NoGprs:
        return Severity::Wait;
    case Diagnosis::Roaming:
    case Diagnosis::Registered:
        return Severity::Good;
    default:
        return Severity::Problem;
    }
}
