// quillet-sim: a SIM900 on a pseudo-terminal. The first line of standard
// output is the device path; commands on standard input drive faults and
// incoming messages.

#include "SimulatorHost.h"
#include "SimNet.h"
#include "SimReplay.h"
#include "platform/UiLanguage.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QTranslator>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

volatile std::sig_atomic_t g_signalled = 0;
void OnSignal(int) { g_signalled = 1; }

// The help in the user's language (see platform/UiLanguage.h); the option
// names and the commands themselves are the same in every language.
const char* const kUsage = QT_TRANSLATE_NOOP("SimUsage",
    "用法: quillet-sim [--baud N] [--no-sim] [--reply-delay MS] [--sms-delay MS]\n"
    "                  [--esc-silent] [--no-stdin] [--quiet] [--inbox-demo]\n"
    "                  [--far-end OUTCOME] [--far-end-delay MS] [--hang-up-after MS]\n"
    "                  [--mms-dir DIR] [--bearer-delay MS] [--mms-send-delay MS] [--echo-port N]\n"
    "                  [--power-on] [--urc TEXT]...\n"
    "                  [--sim ready|pin|none] [--csq N] [--creg N] [--cgatt 0|1] [--cops NAME]\n"
    "                  [--lang zh|en]\n"
    "     quillet-sim --replay FILE [--no-stdin]\n"
    "  --replay FILE     回放保存的会话 (会话记录) 中模块一方的回复\n"
    "  --baud N          按 N 波特控制线路速度 (默认: 跟随主机设置的波特率)\n"
    "  --no-sim          没有 SIM 卡: AT+CIMI 回复 ERROR\n"
    "  --no-stdin        不读标准输入; 只在 SIGINT/SIGTERM 时停止\n"
    "  --inbox-demo      开机时 SIM 卡中有四条短信, 其中一条分两部分\n"
    "  --far-end OUTCOME 对方如何处理拨出的电话: answer (默认),\n"
    "                    busy, no-answer, no-carrier, no-dialtone\n"
    "  --far-end-delay MS  在 ATD 的 OK 之后多久 (默认 3000)\n"
    "  --hang-up-after MS  接通后对方在 MS 毫秒后挂断 (默认: 不挂断)\n"
    "  --echo-port N     在 127.0.0.1:N 上提供 TCP 和 UDP 回显服务, 供 AT+CIPSTART 连接\n"
    "  --power-on        串口就绪后发送开机代码 (RDY, +CFUN: 1, +CPIN: READY,\n"
    "                    Call Ready)\n"
    "  --urc TEXT        串口就绪后发送一次 \\r\\nTEXT\\r\\n (可重复)\n"
    "  --mms-dir DIR     把每条发出的彩信写入 DIR (默认: 新建的临时\n"
    "                    文件夹, 其名称在输出的第二行)\n"
    "  --sim STATE       SIM 卡: ready (默认), pin (等待 PIN 1234), none\n"
    "  --csq N           信号: rssi 0..31, 99 表示无信号 (默认 24)\n"
    "  --creg N          SIM 卡可用后的注册状态: 0 空闲, 1 本地网 (默认),\n"
    "                    2 搜索中, 3 被拒绝, 5 漫游\n"
    "  --cgatt 0|1       注册后是否附着 GPRS (默认 1)\n"
    "  --cops NAME       运营商名称 (默认 CHINA MOBILE)\n"
    "  --lang zh|en      帮助的语言 (默认: 跟随系统语言)\n"
    "标准输入上的命令:\n"
    "  sms [--store SM|ME] <from> <text>   送来一条短信 (+CMTI); 长文本分几部分到达,\n"
    "                         每部分各自保存并通知; <from> 可以是名称;\n"
    "                         --store: 存入 SIM 卡 (SM) 或模块 (ME) 的存储,\n"
    "                         默认为 AT+CPMS 选定的接收存储\n"
    "  error <command>        对该命令回复 ERROR\n"
    "  silent <command>       对该命令不回复\n"
    "  split <command> <at> <gap-ms>   把它的回复分成两段\n"
    "  refuse-part <n> [code] [times]  网络拒绝发出的第 n 部分 (单条短信算第 1 部分):\n"
    "                         收下 PDU 后回复 +CMS ERROR: code (默认 500), 共 times 次 (默认 1)\n"
    "  clear                  清除所有故障\n"
    "  noise [hex]            发送杂乱字节 (默认: 几个随机样子的字节)\n"
    "  send <text>            原样发送文本, 可用 \\r 和 \\n\n"
    "  urc <text>             发送一个主动上报代码, 加上框定: \\r\\n<text>\\r\\n\n"
    "  power-on               模块重启: 回显打开, RDY, +CFUN: 1, +CPIN: READY, Call Ready\n"
    "  baud <N>               固定线路速度 (0: 跟随串口)\n"
    "  far-end <outcome> [ms] [hang-up-after-ms]   对方对之后的电话如何应答\n"
    "  answer                 对方立即接听正在拨出的电话\n"
    "  hangup                 对方立即挂断电话 (NO CARRIER)\n"
    "  ring <number> [interval-ms] [count]   来电 (RING, AT+CLIP=1 之后还有 +CLIP)\n"
    "  pdp-deact              网络断开 GPRS 上下文 (+PDP: DEACT)\n"
    "  sim ready|pin|none     SIM 卡 (拔出可用的卡时上报 +CPIN: NOT READY)\n"
    "  csq <rssi>             信号强度, 0..31 或 99 (无信号)\n"
    "  creg <stat>            注册状态: 0 空闲, 1 本地网, 2 搜索中, 3 被拒绝, 5 漫游\n"
    "  cgatt 0|1              GPRS 附着\n"
    "  cops <name>            运营商名称\n"
    "  vanish                 让设备消失并退出\n"
    "  quit                   停止\n");

// The options and commands the synopsis names that the lines above do not
// describe.
const char* const kUsageMore = QT_TRANSLATE_NOOP("SimUsage",
    "其他选项:\n"
    "  --reply-delay MS  每个回复前等待的毫秒数\n"
    "  --sms-delay MS    发出短信后多久回复 +CMGS (默认 2000)\n"
    "  --esc-silent      在 > 提示符处收到 ESC 时不回复 OK\n"
    "  --quiet           启动时不打印本帮助\n"
    "  --bearer-delay MS AT+SAPBR=1,1 的 OK 之前的毫秒数\n"
    "  --mms-send-delay MS  AT+CMMSSEND 的 OK 之前的毫秒数\n"
    "  --garbled         线路如同波特率不对: 双向的每个字节都变成乱码\n"
    "其他命令:\n"
    "  garble on|off          线路如同波特率不对 (on) 或恢复正常 (off)\n");

// The modules played: a text of its own beside the usage above.
const char* const kUsageModel = QT_TRANSLATE_NOOP("SimUsage",
    "模块型号:\n"
    "  --model sim900|sim800l|a7670|sim7600   扮演的模块 (默认 sim900): 标识, 开机代码, 命令集\n"
    "  model <name>           (标准输入) 换成另一型号并重启, 如同换了一块模块\n");

// The far end of voice calls: a text of its own beside the usage above.
const char* const kUsageCall = QT_TRANSLATE_NOOP("SimUsage",
    "对方 (拨出的电话):\n"
    "  far-end ring           之后的电话只振铃, 由 answer 或 hangup 决定\n"
    "  far-end answer|busy|no-answer [时间] [接通后挂断的时间]   时间为毫秒, 或加 s 表示秒 (2s)\n"
    "  far-end hangup         对方立即挂断 (同 hangup)\n"
    "  tones                  打印通话中收到的按键音 (AT+VTS)\n"
    "  AT+CLCC=1 之后每次变化都有 +CLCC; LTE 型号另有 VOICE CALL: BEGIN / END\n");

std::string g_usage = std::string(kUsage) + kUsageMore + kUsageModel + kUsageCall;
const char* Usage() { return g_usage.c_str(); }

std::mutex g_outMutex;

void Say(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_outMutex);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Complain(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_outMutex);
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
}

bool ToInt(const char* text, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 10'000'000) return false;
    out = static_cast<int>(v);
    return true;
}

QByteArray Unescape(const QByteArray& text)
{
    QByteArray out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char c = text[++i];
            out.append(c == 'r' ? '\r' : c == 'n' ? '\n' : c == 'z' ? '\x1A' : c);
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

// Reads standard input on its own thread so that the main thread can also
// watch for signals; lines are handed over through a queue.
struct LineQueue {
    std::mutex mu;
    std::condition_variable cv;
    std::deque<std::string> lines;
    bool eof = false;
};

bool ParseFarEnd(const QString& name, sim::FarEnd& out)
{
    const struct {
        const char* name;
        sim::FarEnd outcome;
    } kOutcomes[] = {{"answer", sim::FarEnd::Answer},
                     {"busy", sim::FarEnd::Busy},
                     {"no-answer", sim::FarEnd::NoAnswer},
                     {"no-carrier", sim::FarEnd::NoCarrier},
                     {"no-dialtone", sim::FarEnd::NoDialtone},
                     {"ring", sim::FarEnd::Ring}};
    for (const auto& o : kOutcomes)
        if (name == QLatin1String(o.name)) {
            out = o.outcome;
            return true;
        }
    return false;
}

struct FarEndSetting {
    sim::FarEnd outcome = sim::FarEnd::Answer;
    int delayMs = 3000;
    int hangUpAfterMs = -1;
};
FarEndSetting g_farEnd;

// Voice commands on standard input; false when the verb is not one of them.
bool HandleVoice(sim::SimulatorHost& host, const QString& verb, const QString& rest)
{
    const QStringList parts = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A time in milliseconds, or in seconds with an "s" ("2s").
    auto time = [](const QString& text, int& ms) {
        if (text.endsWith(QLatin1Char('s'))) {
            int s = 0;
            if (!ToInt(text.chopped(1).toUtf8().constData(), s) || s < 0 || s > 86'400) return false;
            ms = s * 1000;
            return true;
        }
        return ToInt(text.toUtf8().constData(), ms);
    };
    if (verb == QStringLiteral("far-end") && parts.size() == 1 && parts[0] == QStringLiteral("hangup")) {
        if (!host.FarEndHangUp()) Complain("no call to end");
        return true;
    }
    if (verb == QStringLiteral("tones")) {
        Say("tones: " + host.Tones().toStdString());
        return true;
    }
    if (verb == QStringLiteral("far-end")) {
        FarEndSetting next = g_farEnd;
        bool ok = !parts.isEmpty() && parts.size() <= 3 && ParseFarEnd(parts[0], next.outcome);
        if (ok && parts.size() > 1) ok = time(parts[1], next.delayMs);
        if (ok && parts.size() > 2) ok = time(parts[2], next.hangUpAfterMs);
        if (!ok) {
            Complain("usage: far-end ring|answer|busy|no-answer|no-carrier|no-dialtone [ms|Ns] [hang-up-after] | far-end hangup");
            return true;
        }
        g_farEnd = next;
        host.SetFarEnd(next.outcome, next.delayMs, next.hangUpAfterMs);
        Say("far end: " + parts[0].toStdString() + " after " + std::to_string(next.delayMs) + " ms");
        return true;
    }
    if (verb == QStringLiteral("answer")) {
        if (!host.FarEndAnswers()) Complain("no call is being dialled");
        return true;
    }
    if (verb == QStringLiteral("hangup")) {
        if (!host.FarEndHangUp()) Complain("no call to end");
        return true;
    }
    if (verb == QStringLiteral("ring")) {
        int interval = 3000;
        int count = 6;
        bool ok = !parts.isEmpty() && parts.size() <= 3;
        if (ok && parts.size() > 1) ok = ToInt(parts[1].toUtf8().constData(), interval) && interval > 0;
        if (ok && parts.size() > 2) ok = ToInt(parts[2].toUtf8().constData(), count);
        if (!ok) {
            Complain("usage: ring <number> [interval-ms] [count]");
            return true;
        }
        if (!host.Ring(parts[0].toUtf8(), interval, count)) Complain("the line is not idle");
        return true;
    }
    return false;
}
// The radio settings shared by the command line and the command input;
// each returns false when the value is not one the module could report.
bool ParseSimCard(const QString& name, sim::SimCard& out)
{
    if (name == QStringLiteral("ready")) out = sim::SimCard::Ready;
    else if (name == QStringLiteral("pin")) out = sim::SimCard::Pin;
    else if (name == QStringLiteral("none")) out = sim::SimCard::Absent;
    else return false;
    return true;
}
bool ValidRssi(int v) { return (v >= 0 && v <= 31) || v == 99; }
bool ValidCreg(int v) { return v >= 0 && v <= 5 && v != 4; }

// SIM and network commands on standard input; false when the verb is not one of them.
bool HandleRadio(sim::SimulatorHost& host, const QString& verb, const QString& rest)
{
    const QByteArray value = rest.toUtf8();
    int n = -1;
    if (verb == QStringLiteral("sim")) {
        sim::SimCard card;
        if (!ParseSimCard(rest, card)) {
            Complain("usage: sim ready|pin|none");
            return true;
        }
        host.WithEngine([card](sim::Sim900Engine& e) { sim::SetRadioSim(e, card); });
        Say("SIM: " + rest.toStdString());
        return true;
    }
    if (verb == QStringLiteral("csq")) {
        if (!ToInt(value.constData(), n) || !ValidRssi(n)) {
            Complain("usage: csq <0..31|99>");
            return true;
        }
        host.WithEngine([n](sim::Sim900Engine& e) { sim::SetRadioSignal(e, n); });
        Say("signal: " + std::to_string(n));
        return true;
    }
    if (verb == QStringLiteral("creg")) {
        if (!ToInt(value.constData(), n) || !ValidCreg(n)) {
            Complain("usage: creg 0|1|2|3|5");
            return true;
        }
        host.WithEngine([n](sim::Sim900Engine& e) { sim::SetRadioRegistration(e, n); });
        Say("registration: " + std::to_string(n));
        return true;
    }
    if (verb == QStringLiteral("cgatt")) {
        if (rest != QStringLiteral("0") && rest != QStringLiteral("1")) {
            Complain("usage: cgatt 0|1");
            return true;
        }
        const bool on = rest == QStringLiteral("1");
        host.WithEngine([on](sim::Sim900Engine& e) { sim::SetRadioAttached(e, on); });
        Say(std::string("GPRS attach: ") + (on ? "1" : "0"));
        return true;
    }
    if (verb == QStringLiteral("cops")) {
        // Goes out inside quotes: no quote or line break may end it early.
        if (rest.isEmpty() || value.size() > 32 || value.contains('"') || value.contains('\r') || value.contains('\n')) {
            Complain("usage: cops <name> (at most 32 bytes, no double quote)");
            return true;
        }
        host.WithEngine([value](sim::Sim900Engine& e) { sim::SetRadioOperator(e, value); });
        Say("operator: " + rest.toStdString());
        return true;
    }
    return false;
}

sim::SimNet* g_net = nullptr;

bool Handle(sim::SimulatorHost& host, const std::string& raw)
{
    const QString line = QString::fromUtf8(raw.c_str()).trimmed();
    if (line.isEmpty()) return true;
    const QString verb = line.section(QLatin1Char(' '), 0, 0).toLower();
    const QString rest = line.section(QLatin1Char(' '), 1).trimmed();
    const QByteArray restBytes = rest.toUtf8();

    if (verb == QStringLiteral("quit") || verb == QStringLiteral("exit")) return false;
    if (verb == QStringLiteral("vanish")) {
        host.Vanish();
        Say("vanished");
        return false;
    }
    if (verb == QStringLiteral("pdp-deact") && g_net) {
        g_net->DeactivatePdp();
        return true;
    }
    if (verb == QStringLiteral("sms")) {
        QString args = rest;
        QByteArray store; // empty: where AT+CPMS sends received messages
        if (args.startsWith(QStringLiteral("--store "))) {
            store = args.section(QLatin1Char(' '), 1, 1).toUpper().toLatin1();
            args = args.section(QLatin1Char(' '), 2).trimmed();
        }
        const QString from = args.section(QLatin1Char(' '), 0, 0);
        const QString text = args.section(QLatin1Char(' '), 1);
        if (from.isEmpty() || text.isEmpty() || (store != "" && store != "SM" && store != "ME")) {
            Complain("usage: sms [--store SM|ME] <from> <text>");
            return true;
        }
        if (store.isEmpty())
            host.WithEngine([&store](sim::Sim900Engine& e) { store = e.ReceiveStore(); });
        const int index = host.DeliverSms(from, text, store);
        if (index < 0)
            Complain("message not stored (storage full, text too long or bad number)");
        else
            Say("stored as " + store.toStdString() + " " + std::to_string(index));
        return true;
    }
    if (verb == QStringLiteral("error") && !rest.isEmpty()) {
        host.SetError(restBytes);
        return true;
    }
    if (verb == QStringLiteral("silent") && !rest.isEmpty()) {
        host.SetSilent(restBytes);
        return true;
    }
    if (verb == QStringLiteral("refuse-part")) {
        const QStringList parts = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = !parts.isEmpty() && parts.size() <= 3;
        int values[3] = {0, 500, 1};
        for (int i = 0; ok && i < parts.size(); ++i)
            ok = ToInt(parts[i].toUtf8().constData(), values[i]);
        if (!ok || values[0] < 1 || values[0] > 255 || values[1] > 999 || values[2] < 1) {
            Complain("usage: refuse-part <n> [cms-code] [times]");
            return true;
        }
        host.RefusePart(values[0], values[1], values[2]);
        Say("part " + std::to_string(values[0]) + " will be refused with +CMS ERROR: " + std::to_string(values[1]) +
            " (" + std::to_string(values[2]) + "x)");
        return true;
    }
    if (verb == QStringLiteral("split")) {
        const QStringList parts = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok1 = false;
        bool ok2 = false;
        if (parts.size() == 3) {
            const int at = parts[1].toInt(&ok1);
            const int gap = parts[2].toInt(&ok2);
            if (ok1 && ok2 && at > 0 && gap >= 0) {
                host.SetSplit(parts[0].toUtf8(), at, gap);
                return true;
            }
        }
        Complain("usage: split <command> <at> <gap-ms>");
        return true;
    }
    if (verb == QStringLiteral("clear")) {
        host.ClearFaults();
        return true;
    }
    if (verb == QStringLiteral("noise")) {
        QByteArray bytes = rest.isEmpty() ? QByteArrayLiteral("\xFF\x00\xF8\x1E\x80") : QByteArray::fromHex(restBytes);
        host.SendNoise(bytes);
        return true;
    }
    if (verb == QStringLiteral("send") && !rest.isEmpty()) {
        host.SendUnsolicited(Unescape(restBytes));
        return true;
    }
    if (verb == QStringLiteral("urc") && !rest.isEmpty()) {
        host.SendUrc(restBytes);
        return true;
    }
    if (verb == QStringLiteral("power-on")) {
        host.PowerOn();
        return true;
    }
    if (verb == QStringLiteral("garble")) {
        if (rest == QStringLiteral("on") || rest == QStringLiteral("off")) {
            host.SetGarbled(rest == QStringLiteral("on"));
            return true;
        }
        Complain("usage: garble on|off");
        return true;
    }
    if (verb == QStringLiteral("model")) {
        const auto id = sim::ModelNamed(restBytes.trimmed());
        if (!id) {
            Complain(std::string("usage: model ") + sim::ModelNames());
            return true;
        }
        host.SetModel(*id);
        Say(std::string("model: ") + sim::Model(*id).name);
        return true;
    }
    if (verb == QStringLiteral("baud")) {
        int baud = 0;
        if (ToInt(restBytes.constData(), baud)) {
            host.SetLineRate(baud);
            return true;
        }
    }
    if (HandleVoice(host, verb, rest)) return true;
    if (HandleRadio(host, verb, rest)) return true;
    Complain("unknown command; try: sms, error, silent, split, refuse-part, clear, noise, send, urc, power-on, baud, "
             "garble, far-end, answer, hangup, ring, pdp-deact, sim, csq, creg, cgatt, cops, vanish, quit");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    sim::SimOptions options;
    options.smsSendDelayMs = 2000;
    bool readStdin = true;
    bool quiet = false;
    bool powerOn = false;
    QList<QByteArray> urcs;
    int echoPort = -1;
    QString replayFile;
    {
        QStringList args;
        for (int i = 0; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        std::optional<platform::UiLanguage> forced;
        if (!platform::TakeLanguageOption(args, &forced)) {
            std::fprintf(stderr, "--lang needs zh or en\n%s", Usage());
            return 2;
        }
        QTranslator translator;
        if (platform::LoadUiCatalogue(platform::ChooseUiLanguage(platform::CurrentLocaleEnvironment(), forced),
                                      translator)) {
            const QString help = translator.translate("SimUsage", kUsage) + translator.translate("SimUsage", kUsageMore);
            const QString model = translator.translate("SimUsage", kUsageModel);
            const QString call = translator.translate("SimUsage", kUsageCall);
            if (!help.isEmpty())
                g_usage = help.toLocal8Bit().toStdString() +
                          (model.isEmpty() ? std::string(kUsageModel) : model.toLocal8Bit().toStdString()) +
                          (call.isEmpty() ? std::string(kUsageCall) : call.toLocal8Bit().toStdString());
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--lang") { // taken above
            ++i;
            continue;
        }
        if (arg.rfind("--lang=", 0) == 0)
            continue;
        auto value = [&](int& out) {
            if (i + 1 >= argc || !ToInt(argv[i + 1], out)) {
                std::fprintf(stderr, "%s needs a number\n%s", arg.c_str(), Usage());
                std::exit(2);
            }
            ++i;
        };
        if (arg == "--baud") {
            value(options.baud);
        } else if (arg == "--power-on") {
            powerOn = true;
        } else if (arg == "--urc") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "--urc needs a text\n%s", Usage());
                std::exit(2);
            }
            urcs << QByteArray(argv[++i]);
        } else if (arg == "--garbled") {
            options.garbled = true;
        } else if (arg == "--no-sim") {
            options.simPresent = false;
        } else if (arg == "--reply-delay") {
            value(options.replyDelayMs);
        } else if (arg == "--sms-delay") {
            value(options.smsSendDelayMs);
        } else if (arg == "--esc-silent") {
            options.escAnswersOk = false;
        } else if (arg == "--inbox-demo") {
            options.inbox = sim::DemoInbox();
        } else if (arg == "--no-stdin") {
            readStdin = false;
        } else if (arg == "--echo-port") {
            value(echoPort);
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--far-end") {
            if (i + 1 >= argc || !ParseFarEnd(QString::fromUtf8(argv[i + 1]), g_farEnd.outcome)) {
                std::fprintf(stderr, "--far-end needs an outcome\n%s", Usage());
                return 2;
            }
            ++i;
        } else if (arg == "--far-end-delay") {
            value(g_farEnd.delayMs);
        } else if (arg == "--hang-up-after") {
            value(g_farEnd.hangUpAfterMs);
        } else if (arg == "--mms-dir") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "--mms-dir needs a folder\n%s", Usage());
                return 2;
            }
            options.mms.saveDir = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--bearer-delay") {
            value(options.mms.bearerOpenDelayMs);
        } else if (arg == "--mms-send-delay") {
            value(options.mms.sendDelayMs);
        } else if (arg == "--sim") {
            if (i + 1 >= argc || !ParseSimCard(QString::fromUtf8(argv[i + 1]), options.radio.sim)) {
                std::fprintf(stderr, "--sim needs ready, pin or none\n%s", Usage());
                return 2;
            }
            ++i;
            if (options.radio.sim == sim::SimCard::Absent) {
                options.simPresent = false;
                options.radio.sim = sim::SimCard::Ready;
            }
        } else if (arg == "--csq") {
            value(options.radio.rssi);
            if (!ValidRssi(options.radio.rssi)) {
                std::fprintf(stderr, "--csq needs 0..31 or 99\n%s", Usage());
                return 2;
            }
        } else if (arg == "--creg") {
            value(options.radio.creg);
            if (!ValidCreg(options.radio.creg)) {
                std::fprintf(stderr, "--creg needs 0, 1, 2, 3 or 5\n%s", Usage());
                return 2;
            }
        } else if (arg == "--cgatt") {
            int on = 0;
            value(on);
            if (on > 1) {
                std::fprintf(stderr, "--cgatt needs 0 or 1\n%s", Usage());
                return 2;
            }
            options.radio.attached = on == 1;
        } else if (arg == "--cops") {
            const QByteArray name = i + 1 < argc ? QByteArray(argv[i + 1]) : QByteArray();
            if (name.isEmpty() || name.size() > 32 || name.contains('"') || name.contains('\r') || name.contains('\n')) {
                std::fprintf(stderr, "--cops needs a name of at most 32 bytes without a double quote\n%s", Usage());
                return 2;
            }
            options.radio.operatorName = name;
            ++i;
        } else if (arg == "--model") {
            const auto id = i + 1 < argc ? sim::ModelNamed(QByteArrayView(argv[i + 1])) : std::nullopt;
            if (!id) {
                std::fprintf(stderr, "--model needs %s\n%s", sim::ModelNames(), Usage());
                return 2;
            }
            options.model = *id;
            ++i;
        } else if (arg == "--replay" && i + 1 < argc) {
            replayFile = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(Usage(), stdout);
            return 0;
        } else {
            std::fprintf(stderr, "unknown option %s\n%s", arg.c_str(), Usage());
            return 2;
        }
    }

    if (!replayFile.isEmpty()) {
        std::fflush(stdout);
        std::_Exit(sim::RunReplay(replayFile, readStdin)); // as below: the stdin reader may block
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    const bool defaultMmsDir = options.mms.saveDir.isEmpty();
    if (defaultMmsDir) {
        // Kept after exit when it holds messages: they are there to be
        // looked at.
        QTemporaryDir mmsDir(QDir::temp().filePath(QStringLiteral("quillet-sim-mms-XXXXXX")));
        if (!mmsDir.isValid()) {
            std::fprintf(stderr, "quillet-sim: cannot create a folder for MMS: %s\n",
                         mmsDir.errorString().toLocal8Bit().constData());
            return 1;
        }
        mmsDir.setAutoRemove(false);
        options.mms.saveDir = mmsDir.path();
    } else if (!QDir().mkpath(options.mms.saveDir)) {
        std::fprintf(stderr, "quillet-sim: cannot create %s\n", options.mms.saveDir.toLocal8Bit().constData());
        return 1;
    }
    auto hostPtr = std::make_unique<sim::SimulatorHost>(options);
    sim::SimulatorHost& host = *hostPtr;
    // A long message is said once, joined, when its last part has come;
    // each part is said as it comes.
    host.SetSubmittedObserver([](const sim::SubmittedSms& sms) {
        if (!sms.udh.isEmpty())
            Say(QStringLiteral("SMS part to %1 (+CMGS: %2): %3").arg(sms.destination).arg(sms.mr).arg(sms.text).toStdString());
    });
    host.SetJoinedObserver([](const sim::JoinedSms& sms) {
        QString line = QStringLiteral("SMS to %1 via %2: %3").arg(sms.destination, sms.smsc, sms.text);
        if (sms.parts > 1)
            line += QStringLiteral(" [%1 parts, reference %2]").arg(sms.parts).arg(sms.reference);
        Say(line.toStdString());
    });
    host.SetMmsObserver([](const sim::SentMms& mms) { Say(sim::SimMms::Summary(mms).toStdString()); });
    QString error;
    if (!host.Start(&error)) {
        std::fprintf(stderr, "quillet-sim: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    host.SetFarEnd(g_farEnd.outcome, g_farEnd.delayMs, g_farEnd.hangUpAfterMs);
    Say(host.DevicePath().toStdString());
    if (powerOn)
        host.PowerOn();
    for (const QByteArray& urc : urcs)
        host.SendUrc(urc);
    Say("MMS folder: " + options.mms.saveDir.toStdString());
    Say(std::string("model: ") + sim::Model(options.model).name);
    auto net = std::make_unique<sim::SimNet>(host, [](const QString& text) { Say(text.toStdString()); });
    g_net = net.get();
    if (echoPort >= 0) {
        if (!net->StartEcho(echoPort, &error))
            Complain("quillet-sim: no echo service: " + error.toStdString());
        else
            Say("echo service on 127.0.0.1:" + std::to_string(net->EchoPort()));
    }
    if (!quiet) std::fputs(Usage(), stderr);

    auto queue = std::make_shared<LineQueue>();
    if (readStdin) {
        // Detached: a blocking read cannot be interrupted portably, and the
        // process ends with it.
        std::thread([queue] {
            std::string line;
            while (std::getline(std::cin, line)) {
                std::lock_guard<std::mutex> lock(queue->mu);
                queue->lines.push_back(line);
                queue->cv.notify_one();
            }
            std::lock_guard<std::mutex> lock(queue->mu);
            queue->eof = true;
            queue->cv.notify_one();
        }).detach();
    }

    for (;;) {
        std::unique_lock<std::mutex> lock(queue->mu);
        queue->cv.wait_for(lock, std::chrono::milliseconds(100),
                           [&] { return !queue->lines.empty() || queue->eof; });
        if (g_signalled) break;
        if (!queue->lines.empty()) {
            const std::string line = queue->lines.front();
            queue->lines.pop_front();
            lock.unlock();
            if (!Handle(host, line)) break;
            continue;
        }
        if (queue->eof) break;
    }
    g_net = nullptr;
    net.reset();
    hostPtr.reset();
    if (defaultMmsDir) QDir().rmdir(options.mms.saveDir); // only when empty
    std::fflush(stdout);
    // The stdin thread may still be blocked in a read; leave without
    // unwinding it.
    std::_Exit(0);
}
