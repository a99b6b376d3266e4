#include "SimInfo.h"

#include "Sim900Engine.h"
#include "SimRadio.h"

#include <QTimeZone>

namespace sim {
namespace {

InfoOptions& Info(Sim900Engine& e) { return e.MutableOptions().info; }

// "=<n>" with n in 0..max; a bare command (no "=") counts as 0, as 27.007
// gives the set commands' defaults.
bool SetMode(const QByteArray& args, int max, int& out)
{
    if (args.isEmpty()) {
        out = 0;
        return true;
    }
    if (!args.startsWith('=')) return false;
    bool ok = false;
    const int n = args.mid(1).trimmed().toInt(&ok);
    if (!ok || n < 0 || n > max) return false;
    out = n;
    return true;
}

// The module's clock: the network's time, moved by what AT+CCLK set.
QDateTime ModuleNow(const Sim900Engine& e)
{
    return e.NetworkNow().addSecs(e.Options().info.clockOffsetS);
}

std::optional<QDateTime> ParseClock(const QByteArray& text)
{
    // yy/MM/dd,hh:mm:ss±zz
    if (text.size() != 20 || (text[17] != '+' && text[17] != '-')) return std::nullopt;
    bool ok = false;
    const int quarters = text.mid(18).toInt(&ok) * (text[17] == '-' ? -1 : 1);
    if (!ok || quarters < -48 || quarters > 56) return std::nullopt;
    QDateTime t = QDateTime::fromString(QString::fromLatin1(text.left(17)), QStringLiteral("yy/MM/dd,HH:mm:ss"));
    if (!t.isValid()) return std::nullopt;
    t = t.addYears(100); // "yy" reads as 19yy
    t.setTimeZone(QTimeZone(quarters * 900));
    return t;
}

} // namespace

void InstallInfo(Sim900Engine& engine)
{
    engine.RegisterCommand("AT+CMEE", [](Sim900Engine& e, const AtCommand& c) {
        if (c.args == "?") {
            e.ReplyLine("+CMEE: " + QByteArray::number(Info(e).cmee));
            return e.ReplyOk();
        }
        if (c.args == "=?") {
            e.ReplyLine(QByteArrayLiteral("+CMEE: (0-2)"));
            return e.ReplyOk();
        }
        int n = 0;
        if (!SetMode(c.args, 2, n)) return e.ReplyError();
        Info(e).cmee = n;
        e.ReplyOk();
    });

    engine.RegisterCommand("ATI", [](Sim900Engine& e, const AtCommand& c) {
        if (!c.args.isEmpty() && c.args != "0") return e.ReplyError();
        for (const QByteArray& line : e.Model().ati)
            e.ReplyLine(line);
        e.ReplyOk();
    });

    engine.RegisterCommand("AT+CGREG", [](Sim900Engine& e, const AtCommand& c) {
        if (c.args == "?") {
            const int reg = RadioRegistration(e);
            // GPRS registration follows the network's while attached.
            const bool attached = (reg == 1 || reg == 5) && e.Options().radio.attached;
            const int stat = attached ? reg : (reg == 1 || reg == 5 ? 0 : reg);
            e.ReplyLine("+CGREG: " + QByteArray::number(Info(e).cgregMode) + "," + QByteArray::number(stat));
            return e.ReplyOk();
        }
        if (c.args == "=?") {
            e.ReplyLine(QByteArrayLiteral("+CGREG: (0-2)"));
            return e.ReplyOk();
        }
        int n = 0;
        if (!SetMode(c.args, 2, n)) return e.ReplyError();
        Info(e).cgregMode = n;
        e.ReplyOk();
    });

    engine.RegisterCommand("AT+CBC", [](Sim900Engine& e, const AtCommand& c) {
        if (c.args == "=?") {
            e.ReplyLine(QByteArrayLiteral("+CBC: (0-2),(1-100),(voltage)"));
            return e.ReplyOk();
        }
        if (!c.args.isEmpty()) return e.ReplyError();
        e.ReplyLine("+CBC: 0," + QByteArray::number(Info(e).batteryPercent) + "," +
                    QByteArray::number(Info(e).batteryMv));
        e.ReplyOk();
    });

    engine.RegisterCommand("AT+CCLK", [](Sim900Engine& e, const AtCommand& c) {
        if (c.args == "?") {
            e.ReplyLine("+CCLK: \"" + Sim900Engine::ClockText(ModuleNow(e)) + "\"");
            return e.ReplyOk();
        }
        if (c.args == "=?") return e.ReplyOk();
        const QByteArray value = c.args.mid(1).trimmed();
        if (!c.args.startsWith('=') || value.size() < 2 || !value.startsWith('"') || !value.endsWith('"'))
            return e.ReplyError();
        const std::optional<QDateTime> set = ParseClock(value.mid(1, value.size() - 2));
        if (!set) return e.ReplyError();
        Info(e).clockOffsetS += ModuleNow(e).secsTo(*set);
        e.ReplyOk();
    });

    engine.RegisterCommand("AT+CUSD", [](Sim900Engine& e, const AtCommand& c) {
        if (c.args == "?") {
            e.ReplyLine("+CUSD: " + QByteArray::number(Info(e).cusdMode));
            return e.ReplyOk();
        }
        if (c.args == "=?") {
            e.ReplyLine(QByteArrayLiteral("+CUSD: (0-2)"));
            return e.ReplyOk();
        }
        if (c.args.isEmpty()) {
            Info(e).cusdMode = 0;
            return e.ReplyOk();
        }
        if (!c.args.startsWith('=')) return e.ReplyError();
        const QList<QByteArray> fields = c.args.mid(1).split(',');
        bool ok = false;
        const int n = fields[0].trimmed().toInt(&ok);
        if (!ok || n < 0 || n > 2) return e.ReplyError();
        Info(e).cusdMode = n;
        if (fields.size() < 2) return e.ReplyOk();
        const QByteArray code = fields[1].trimmed();
        if (code.size() < 3 || !code.startsWith('"') || !code.endsWith('"')) return e.ReplyError();
        const int reg = RadioRegistration(e);
        if (reg != 1 && reg != 5) return e.ReplyLine(QByteArrayLiteral("+CME ERROR: 30")); // no network service
        e.ReplyOk();
        if (n == 2) return; // the session is cancelled: nothing comes back
        // The network's answer a moment after the OK.
        const QByteArray answer = "+CUSD: 0,\"" + Info(e).ussdAnswer + "\",15";
        e.Schedule(e.Options().replyDelayMs + 800, Sim900Engine::Frame(answer));
    });
}

} // namespace sim
