/*
 * Turns the argument list of quillet-cli into one CliOptions value, or into a sentence that says
 * what is wrong with it. ParseCliOptions takes the options out in a single pass and collects the
 * other words, reads the command from those words, and last checks that the command-specific
 * options fit the command. Everything gathers in a local value that is copied out only on success,
 * so a refused command line leaves the caller's value untouched. Port names from --port and from
 * list files both go through CheckPortName. CliUsage is plain text with no tie to the parser, so a
 * changed option or default has to be changed in both.
 */
#include "cli/CliOptions.h"

#include "cli/QuilletCli.h"
#include "codec/SmsSendSequence.h"
#include "serial/PortName.h"

#include <QFile>

#include <algorithm>
#include <optional>
#include <iterator>

namespace {

// The error text for --baud in ParseCliOptions spells this list out by hand, so the two must
// change together.
constexpr int kBaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// A command sent as typed must stay one line: no CR, LF or Ctrl-Z inside.
bool OneLine(const QString& text) {
    // A CR inside would end the command early and send the rest as a second one; 0x1A is Ctrl-Z,
    // which ends the text at a module's SMS prompt.
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) &&
           !text.contains(QChar(0x1A));
}

// Digits, a "+" in front at most; four characters at least, as the SMS
// page asks.
bool IsPhoneNumber(const QString& number) {
    // The length counts a leading "+", so "+123" is long enough while "123" is not.
    return number.size() >= 4 && number.size() <= 21 && SmsSendSequence::IsPhoneNumber(number);
}

// A number as people write it ("+86 139-1234-5678", "(0755) 1234"): the
// blanks, dashes, dots and brackets that group its digits go.
QString StripNumber(const QString& number) {
    // Only the grouping characters are dropped. Anything else, such as a letter, stays in, so that
    // IsPhoneNumber still sees it: "(0755) 1234" becomes "07551234", but "12x45" stays as it is.
    QString out;
    for (const QChar c : number)
        if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('.') && c != QLatin1Char('(') &&
            c != QLatin1Char(')') && c != QLatin1Char('\t'))
            out += c;
    return out;
}

// The keys AT+VTS sends: 0-9, *, #, A-D (a-d taken as A-D); nothing else,
// so that no key can change the command. Empty when they are all keys.
QString CheckDtmf(const QString& keys) {
    // Reached by "--dtmf=" with nothing after the sign. It has to be refused here, because an
    // empty dtmf field later means that the option was not given.
    if (keys.isEmpty())
        return QuilletCli::tr("--dtmf 需要按键 (0-9、*、#、A-D)");
    constexpr int kMaxKeys = 64; // each key is one exchange with the module
    // All three values go in through one arg call; with chained calls a "%2" typed among the keys
    // would itself be taken for a place marker.
    if (keys.size() > kMaxKeys)
        return QuilletCli::tr("--dtmf 最多 %1 个按键, \"%2\" 有 %3 个").arg(QString::number(kMaxKeys), keys, QString::number(keys.size()));
    for (const QChar c : keys) {
        if (!QStringLiteral("0123456789*#ABCDabcd").contains(c)) {
            // A character that cannot be printed is shown by its code, four hex digits filled with
            // zeros: a tab appears as U+0009.
            const QString shown = c.isPrint() ? QString(c) : QStringLiteral("U+%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            return QuilletCli::tr("--dtmf 只能包含按键 0-9、*、#、A-D, \"%1\" 中的 \"%2\" 不是按键").arg(keys, shown);
        }
    }
    return {};
}

// A port name as given: a network name must be well formed.
QString CheckPortName(const QString& name) {
    // Only the verdict of ParsePortName is used here. The parsed form is thrown away and callers
    // keep the name as text.
    PortName parsed;
    QString problem;
    if (!ParsePortName(name, &parsed, &problem))
        return problem;
    return {};
}

} // namespace

// Stops at the first bad line, and by then the names above it are already in *ports. A caller that
// must not keep half a list passes a list of its own, as ParseCliOptions does.
QString ParsePortList(const QByteArray& text, QStringList* ports) {
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        // The comment is cut off before decoding. That works on raw bytes because no multi-byte
        // UTF-8 character contains the byte of "#".
        if (const qsizetype hash = line.indexOf('#'); hash >= 0)
            line.truncate(hash);
        // Trimming also removes the CR that a file with CRLF line ends leaves on each line after
        // the split at LF.
        const QString name = QString::fromUtf8(line).trimmed();
        if (name.isEmpty())
            continue;
        if (const QString problem = CheckPortName(name); !problem.isEmpty())
            return QuilletCli::tr("第 %1 行: %2").arg(i + 1).arg(problem);
        if (!ports->contains(name))
            *ports << name;
    }
    return {};
}

// Returns at the first problem found, so the order of the checks decides which message the user
// sees. A scalar option given twice keeps its last value, while ports add up. Files named by
// --ports-from are read during the pass, so their errors come before any about the command.
QString ParseCliOptions(const QStringList& args, CliOptions* out) {
    CliOptions o;
    QStringList words; // the command and its arguments
    bool optionsEnded = false;
    // These two flags are needed because the fields start with usable defaults (2000 ms and 5000
    // ms), from which nobody could tell whether --interval or --for was typed.
    bool intervalGiven = false;
    bool forGiven = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // Only arguments that start with "--" and go on after it are long options; the size test
        // sends a bare "--" into this branch. Apart from -h, -q and -v, a single dash makes a
        // plain word, so "-5" can be a message text, and a mistyped "-x" is caught by the argument
        // count of the command.
        if (optionsEnded || !arg.startsWith(QLatin1String("--")) || arg.size() == 2) {
            // Only the first "--" is swallowed. A second one is kept as a word, because
            // optionsEnded is already set by then.
            if (!optionsEnded && arg == QLatin1String("--")) {
                optionsEnded = true;
                continue;
            }
            if (!optionsEnded && arg == QLatin1String("-h")) {
                o.help = true;
                continue;
            }
            if (!optionsEnded && arg == QLatin1String("-q")) {
                o.quiet = true;
                continue;
            }
            if (!optionsEnded && arg == QLatin1String("-v")) {
                o.verbose = true;
                continue;
            }
            words << arg;
            continue;
        }
        QString name = arg;
        QString value;
        bool inlineValue = false;
        // The split is at the first "=", so a value may contain more of them: "--port=a=b" gives
        // the value "a=b".
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
            inlineValue = true;
        }
        // Gets the value from after "=" or from the next argument. The second way moves i on, so
        // it may be called only once for an option. The next argument is taken whatever it looks
        // like: "--baud --json" is refused as a bad rate and does not switch on JSON.
        auto needValue = [&]() -> bool {
            if (inlineValue)
                return true;
            if (i + 1 >= args.size())
                return false;
            value = args.at(++i);
            return true;
        };
        // The option's value as seconds, above (or from) lowest and at most an
        // hour, in milliseconds; none when it is not such a number.
        auto secondsMs = [&](double lowest, bool lowestAllowed) -> std::optional<int> {
            bool ok = false;
            // With no value to read, ok stays false, so a missing number and a malformed one are
            // refused by the same test. "1.5" gives 1500.
            const double seconds = needValue() ? value.toDouble(&ok) : 0;
            // Written so that "nan" fails every test.
            if (!ok || !(lowestAllowed ? seconds >= lowest : seconds > lowest) || !(seconds <= 3600))
                return std::nullopt;
            // Above 0 stays above 0: "0.0004" must not become 0, which
            // would mean the command's own time, or no time at all.
            return std::max(static_cast<int>(seconds * 1000), seconds > 0 ? 1 : 0);
        };
        if (name == QLatin1String("--help")) {
            o.help = true;
        } else if (name == QLatin1String("--version")) {
            o.version = true;
        } else if (name == QLatin1String("--json")) {
            o.json = true;
        } else if (name == QLatin1String("--quiet")) {
            o.quiet = true;
        } else if (name == QLatin1String("--verbose")) {
            o.verbose = true;
        } else if (name == QLatin1String("--mark-read")) {
            o.markRead = true;
        } else if (name == QLatin1String("--ucs2")) {
            o.ucs2 = true;
        } else if (name == QLatin1String("--resume")) {
            // REF:PART as a partly sent message's JSON gives them.
            const QStringList fields = needValue() ? value.split(QLatin1Char(':')) : QStringList();
            // Both flags stay false unless there are exactly two fields, so "17" and "17:2:3" are
            // refused by the same test as "x:2". "17:2" gives reference 17 and part 2.
            bool refOk = false;
            bool partOk = false;
            const int ref = fields.size() == 2 ? fields[0].toInt(&refOk) : -1;
            const int part = fields.size() == 2 ? fields[1].toInt(&partOk) : 0;
            if (!refOk || !partOk || ref < 0 || ref > 255 || part < 1 || part > 255)
                return QuilletCli::tr("--resume 需要 参考号:部分 (参考号 0 到 255, 部分从 1 起), 而不是 \"%1\"")
                    .arg(value);
            o.resumeReference = ref;
            // Parts count from 1, so a resumePart still at 0 means that --resume was not given;
            // the check near the end relies on that.
            o.resumePart = part;
        } else if (name == QLatin1String("--port")) {
            // needValue must run first, as it is what fills value; the order of the || sees to it
            // here and in the branches below.
            if (!needValue() || value.trimmed().isEmpty())
                return QuilletCli::tr("--port 需要一个串口名");
            if (const QString problem = CheckPortName(value.trimmed()); !problem.isEmpty())
                return problem;
            // Each name becomes a job with its own session in CliRunner::Exec, so a name given
            // twice must enter the list once, or the two jobs would compete for one port.
            if (!o.ports.contains(value.trimmed()))
                o.ports << value.trimmed();
        } else if (name == QLatin1String("--ports-from")) {
            if (!needValue() || value.isEmpty())
                return QuilletCli::tr("--ports-from 需要一个文件名");
            // The limit is 1 MiB, 1048576 bytes, and a file of exactly that size still passes. The
            // size is asked only once the file is open.
            QFile file(value);
            // A bench's list is a few lines; a huge file is no list of ports.
            if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20))
                return QuilletCli::tr("无法读取端口列表 %1").arg(value);
            // Kept apart from o.ports so that a file without any port is noticed even when --port
            // has already given some.
            QStringList listed;
            if (const QString problem = ParsePortList(file.readAll(), &listed); !problem.isEmpty())
                return QuilletCli::tr("端口列表 %1: %2").arg(value, problem);
            if (listed.isEmpty())
                return QuilletCli::tr("端口列表 %1 中没有端口").arg(value);
            for (const QString& port : listed)
                if (!o.ports.contains(port))
                    o.ports << port;
        } else if (name == QLatin1String("--baud")) {
            bool ok = false;
            const int baud = needValue() ? value.toInt(&ok) : 0;
            if (!ok || std::find(std::begin(kBaudRates), std::end(kBaudRates), baud) == std::end(kBaudRates))
                return QuilletCli::tr("错误的波特率: %1 (可用: 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200)")
                    .arg(value);
            o.baud = baud;
        } else if (name == QLatin1String("--centre") || name == QLatin1String("--center")) {
            if (!needValue() || !IsPhoneNumber(StripNumber(value)))
                return QuilletCli::tr("--centre 需要一个号码 (数字, 开头可以有一个+号), 而不是 \"%1\"").arg(value);
            o.centre = StripNumber(value);
        } else if (name == QLatin1String("--timeout")) {
            const std::optional<int> ms = secondsMs(0, false);
            if (!ms)
                return QuilletCli::tr("--timeout 需要大于 0、至多 3600 的秒数, 而不是 \"%1\"").arg(value);
            // An accepted time is at least 1 ms, so the field's default of -1 can go on meaning
            // that no --timeout was given.
            o.timeoutMs = *ms;
        } else if (name == QLatin1String("--for")) {
            const std::optional<int> ms = secondsMs(0, false);
            if (!ms)
                return QuilletCli::tr("--for 需要大于 0、至多 3600 的秒数, 而不是 \"%1\"").arg(value);
            o.callForMs = *ms;
            forGiven = true;
        } else if (name == QLatin1String("--dtmf")) {
            if (!needValue())
                return QuilletCli::tr("--dtmf 需要按键 (0-9、*、#、A-D)");
            if (const QString problem = CheckDtmf(value); !problem.isEmpty())
                return problem;
            // CheckDtmf has let only ASCII keys through, so the conversion to Latin-1 loses
            // nothing; "12a#" is stored as "12A#".
            o.dtmf = value.toUpper().toLatin1();
        } else if (name == QLatin1String("--signal")) {
            o.watchSignal = true;
        } else if (name == QLatin1String("--interval")) {
            // The port's reply settle time alone is about 0.3 s.
            const std::optional<int> ms = secondsMs(0.5, true);
            // The lower bound itself is allowed here, unlike for --timeout and --for: 0.5 gives
            // 500 ms, 0.4 is refused.
            if (!ms)
                return QuilletCli::tr("--interval 需要 0.5 到 3600 之间的秒数");
            o.signalIntervalMs = *ms;
            intervalGiven = true;
        } else {
            return QuilletCli::tr("未知的选项 %1").arg(arg);
        }
    }
    // Placed after the pass, so a bad option is still reported beside --help, and before the
    // command checks, so that --help needs neither a command nor a port.
    if (o.help || o.version) {
        *out = o;
        return {};
    }
    if (words.isEmpty())
        return QuilletCli::tr("缺少命令");
    const QString verb = words.takeFirst();
    // words is held by reference, so this counts what is left once the verb has been taken off the
    // front.
    auto count = [&words, &verb](int n) {
        return words.size() == n ? QString() : QuilletCli::tr("%1 的参数数目不对").arg(verb);
    };
    QString problem;
    if (verb == QLatin1String("identify")) {
        o.command = CliOptions::Command::Identify;
        problem = count(0);
    } else if (verb == QLatin1String("health")) {
        o.command = CliOptions::Command::Health;
        problem = count(0);
    } else if (verb == QLatin1String("watch")) {
        o.command = CliOptions::Command::Watch;
        problem = count(0);
    } else if (verb == QLatin1String("at")) {
        o.command = CliOptions::Command::At;
        problem = count(1);
        if (problem.isEmpty()) {
            // Trimmed before the one-line test, so a line end after the command is forgiven and
            // only one inside it is refused.
            const QString command = words.at(0).trimmed();
            if (command.isEmpty())
                problem = QuilletCli::tr("at 需要一条命令");
            else if (!OneLine(command))
                problem = QuilletCli::tr("命令中不能有回车、换行或 Ctrl-Z");
            else
                o.atCommand = command.toUtf8();
        }
    } else if (verb == QLatin1String("call")) {
        o.command = CliOptions::Command::Call;
        problem = words.size() == 1 ? QString() : QuilletCli::tr("用法: call 号码 [--for 秒] [--dtmf 按键]");
        if (problem.isEmpty()) {
            o.number = StripNumber(words.at(0));
            if (!IsPhoneNumber(o.number))
                problem = QuilletCli::tr("号码只能包含数字,开头可以有一个+号 (空格、-、. 和括号可以有), 而不是 \"%1\"")
                              .arg(words.at(0));
        }
    } else if (verb == QLatin1String("answer")) {
        o.command = CliOptions::Command::Answer;
        problem = count(0);
    } else if (verb == QLatin1String("sms")) {
        // A bare "sms" leaves sub empty, matches none of the names and ends in the last branch,
        // which lists the subcommands.
        const QString sub = words.isEmpty() ? QString() : words.takeFirst();
        if (sub == QLatin1String("send")) {
            o.command = CliOptions::Command::SmsSend;
            // The text has to be one argument. Two words without quotes make three arguments in
            // all and get the usage line.
            problem = words.size() == 2 ? QString() : QuilletCli::tr("用法: sms send 号码 文本");
            if (problem.isEmpty()) {
                o.number = StripNumber(words.at(0));
                // Taken as typed, blanks at the ends included; only a text with no characters at
                // all is refused.
                o.text = words.at(1);
                if (!IsPhoneNumber(o.number))
                    problem = QuilletCli::tr("收件人号码只能包含数字,开头可以有一个+号 (空格和 - 可以有), 而不是 \"%1\"")
                                  .arg(words.at(0));
                else if (o.text.isEmpty())
                    problem = QuilletCli::tr("请填写短消息内容");
            }
        } else if (sub == QLatin1String("list")) {
            o.command = CliOptions::Command::SmsList;
            problem = words.isEmpty() ? QString() : QuilletCli::tr("sms list 不带参数");
        } else if (sub == QLatin1String("read") || sub == QLatin1String("delete")) {
            o.command = sub == QLatin1String("read") ? CliOptions::Command::SmsRead : CliOptions::Command::SmsDelete;
            bool ok = false;
            const int index = words.size() == 1 ? words.at(0).toInt(&ok) : -1;
            if (!ok || index < 1 || index > 65535)
                problem = QuilletCli::tr("用法: sms %1 序号 (1 到 65535)").arg(sub);
            // Also stored when it is out of range, which does no harm: o is dropped as soon as
            // problem is returned.
            o.index = index;
        } else {
            problem = QuilletCli::tr("sms 需要 send, list, read 或 delete");
        }
    } else {
        problem = QuilletCli::tr("未知的命令 %1").arg(verb);
    }
    // A wrong command is told before a missing port, since the ports are looked at only from here
    // on.
    if (!problem.isEmpty())
        return problem;
    if (o.ports.isEmpty())
        return QuilletCli::tr("至少需要一个 --port");
    // Repeated names were dropped earlier, so "--port A --port A watch" counts as one port and
    // passes.
    if (o.ports.size() > 1 && !o.ManyPorts())
        return QuilletCli::tr("只有 identify 和 health 可以用于多个串口");
    // From here on, an option that would do nothing for this command is refused rather than
    // ignored. Where no flag was kept, the test is on the field itself, which works because no
    // accepted value equals its default.
    if (!o.centre.isEmpty() && o.command != CliOptions::Command::SmsSend)
        return QuilletCli::tr("--centre 只用于 sms send");
    const bool calling = o.command == CliOptions::Command::Call || o.command == CliOptions::Command::Answer;
    if (o.timeoutMs >= 0 && o.command != CliOptions::Command::At && !calling)
        return QuilletCli::tr("--timeout 只用于 at、call 和 answer");
    if (forGiven && !calling)
        return QuilletCli::tr("--for 只用于 call 和 answer");
    if (!o.dtmf.isEmpty() && o.command != CliOptions::Command::Call)
        return QuilletCli::tr("--dtmf 只用于 call");
    if (o.watchSignal && o.command != CliOptions::Command::Watch)
        return QuilletCli::tr("--signal 只用于 watch");
    // Testing watchSignal is enough: the check above has already made sure that it is set only for
    // watch.
    if (intervalGiven && !o.watchSignal)
        return QuilletCli::tr("--interval 只用于 watch --signal");
    if ((o.ucs2 || o.resumePart > 0) && o.command != CliOptions::Command::SmsSend)
        return QuilletCli::tr("--ucs2 和 --resume 只用于 sms send");
    if (o.markRead && o.command != CliOptions::Command::SmsList && o.command != CliOptions::Command::SmsRead)
        return QuilletCli::tr("--mark-read 只用于 sms list 和 sms read");
    *out = o;
    return {};
}

// Each tr call is one translation unit looked up by its whole source text, so changing a single
// character in a block loses the translation of that block until the catalogue follows. New
// options therefore go more cheaply into a block of their own.
QString CliUsage() {
    // The defaults named in the text, such as 115200 baud, 2 s between readings, 5 s of call and
    // 60 s of waiting, are typed by hand and must follow the initial values in CliOptions.
    QString usage = QuilletCli::tr("用法:\n"
              "  quillet-cli --port DEV [--port DEV2 ...] [--baud N] [--json] identify\n"
              "  quillet-cli --port DEV [--port DEV2 ...] [--baud N] [--json] health\n"
              "  quillet-cli --port DEV [--baud N] [--json] sms send [--centre N] NUMBER TEXT\n"
              "  quillet-cli --port DEV [--baud N] [--json] sms list | sms read INDEX | sms delete INDEX\n"
              "  quillet-cli --port DEV [--baud N] [--json] at COMMAND [--timeout S]\n"
              "  quillet-cli --port DEV [--baud N] [--json] watch\n"
              "\n"
              "命令:\n"
              "  identify     读取制造商、型号、软件版本、IMEI 和 IMSI (与窗口的“初始化”相同)\n"
              "  health       检测 SIM 卡、信号、网络注册、GPRS 附着和运营商 (只读)\n"
              "  sms send     发送短信; 长文本分几部分发送\n"
              "  sms list     列出 SIM 卡中的短信 (长短信的各部分合在一起)\n"
              "  sms read     读取一条短信\n"
              "  sms delete   删除一条短信\n"
              "  at           发送一条 AT 命令, 打印回复及其解释\n"
              "  watch        打印模块主动上报的代码 (RING, +CMTI, +CREG ...) 及其解释, 直到 Ctrl-C\n"
              "\n"
              "选项:\n"
              "  --port DEV   串口, 如 /dev/ttyUSB0; identify 和 health 可以给多个, 同时检测\n"
              "  --baud N     波特率 (默认 115200)\n"
              "  --json       每个串口 (或每条短信) 输出一行 JSON 对象\n"
              "  --timeout S  at: 等待最终结果的秒数 (默认: 按命令而定, 多数为 10 秒)\n"
              "  --centre N   sms send: 短消息中心号码 (默认: SIM 卡中保存的, AT+CSCA?)\n"
              "  --lang zh|en 输出的语言 (默认: 跟随系统语言)\n"
              "  --help       显示本帮助; --version 显示版本\n"
              "\n"
              "health 的“良好”: SIM 卡就绪、已注册 (本地或漫游) 且有信号;\n"
              "信号弱或 GPRS 未附着仍算良好 (可以发送短信), 诊断中会说明。\n"
              "\n"
              "退出码:\n"
              "  0  成功 (health: 每个串口都良好)\n"
              "  1  模块回复了错误 (附带解释) 或没有按时回复; health: 有串口不良好\n"
              "  2  用法错误\n"
              "  3  无法打开串口 (附带原因: 权限、被占用、ModemManager)\n"
              "  130 被 Ctrl-C (SIGINT) 中断 (watch 除外: 它以 0 结束)\n"
              "  143 被 SIGTERM 中断 (watch 除外)\n"
              "      sms send 被中断时先用 ESC 取消模块的输入提示符, 再说明已发送几部分\n"
              "多个串口时, 退出码取各串口中最大的一个。\n") +
           QuilletCli::tr("\n"
              "watch --signal [--interval S]:\n"
              "  另外每隔 S 秒 (默认 2, 至少 0.5) 读取一次信号 (AT+CSQ), 每次一行:\n"
              "  时间 (ISO 8601, 带时区)、dBm、格数和 rssi; 用 --json 时每次一个 JSON 对象。\n") +
           QuilletCli::tr("\n"
              "更多选项:\n"
              "  --quiet, -q  不在标准输出上打印结果 (错误仍打印到标准错误, 退出码不变)\n"
              "  --verbose, -v  把每条发出的命令和收到的每一行带时间打印到标准错误\n"
              "  --mark-read  sms list, sms read: 把未读短信标为已读 (默认保持未读: AT+CMGL=4,1, AT+CMGR=<i>,1)\n"
              "  --ucs2       sms send: 总是用 UCS-2 (默认: 每个字符都在 GSM 7 位字母表中时用 7 位,\n"
              "               每条 160 字符, 长短信每部分 153; €、[、{ 等占两个)\n"
              "  --resume R:P sms send: 只发送长短信的第 P 部分及以后各部分, 用原来的参考号 R\n"
              "               (部分发送失败时的输出会给出 R:P)\n"
              "sms read 和 sms delete 对长短信的任何一部分的序号都作用于整条短信。\n"
              "号码中的空格、- 和括号会被去掉。C/POSIX 语言环境下输出英文。\n"
              "退出码 3 也表示串口在运行中断开 (如 watch 时拔出)。\n");
    // Voice calls: a section of their own.
    usage += QuilletCli::tr("\n"
              "通话:\n"
              "  quillet-cli --port DEV [--json] call NUMBER [--for S] [--dtmf KEYS] [--timeout S]\n"
              "  quillet-cli --port DEV [--json] answer [--for S] [--timeout S]\n"
              "  call    拨打 NUMBER (ATD<号码>;), 按模块的上报 (+CLCC, VOICE CALL) 跟踪通话;\n"
              "          接通后依次发送按键音 KEYS (AT+VTS, 只能是 0-9 * # A-D),\n"
              "          通话 S 秒后挂断 (ATH); --timeout: 等待接听的秒数 (默认 60), 到时挂断\n"
              "  answer  等待来电 (RING, +CLIP, +CLCC; --timeout 秒, 默认 60), 用 ATA 接听,\n"
              "          通话 S 秒后挂断\n"
              "  --for S  接通后通话的秒数 (默认 5, 大于 0、至多 3600)\n"
              "  两者都打印号码、接通时间 (ISO 8601, 带时区)、通话时长和由谁挂断。\n"
              "  退出码 0: 已接通 (对方先挂断也算; 有 --dtmf 时每个按键音都已发出);\n"
              "  1: 未接通, 附带原因 (对方忙、无人接听、无载波、无拨号音、模块的错误、\n"
              "  没有来电、来电方先挂断)。被中断时先挂断, 再以 130 或 143 退出。\n");
    // Network ports: a section of their own.
    usage += QuilletCli::tr("\n"
              "网络串口 (ser2net):\n"
              "  --port rfc2217://主机:端口   telnet 加 RFC 2217, 由 --baud 远程设置波特率 (8N1, 无流控)\n"
              "  --port socket://主机:端口    原始 TCP; 远端串口的波特率由 ser2net 决定, --baud 只用于估计\n"
              "  --ports-from FILE           从文件读取串口, 每行一个, # 之后为注释\n");
    return usage;
}
