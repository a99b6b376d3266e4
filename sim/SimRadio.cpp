#include "SimRadio.h"

#include "Sim900Engine.h"

namespace sim {
namespace {

RadioOptions& Radio(Sim900Engine& e) { return e.MutableOptions().radio; }

bool Registered(int stat) { return stat == 1 || stat == 5; }

// Sends "+CREG:" when the host asked for it and the state changed; after the
// reply of the command being handled when there is one.
void AnnounceRegistration(Sim900Engine& e, int before, bool afterReply = false)
{
    const int after = RadioRegistration(e);
    if (after == before || Radio(e).cregMode == 0) return;
    const QByteArray line = Sim900Engine::Frame("+CREG: " + QByteArray::number(after));
    if (afterReply)
        e.Schedule(e.Options().replyDelayMs + 1, line);
    else
        e.SendRaw(line);
}

QByteArray CregReply(const Sim900Engine& e)
{
    const RadioOptions& r = e.Options().radio;
    QByteArray line = "+CREG: " + QByteArray::number(r.cregMode) + "," + QByteArray::number(RadioRegistration(e));
    if (r.cregMode == 2 && Registered(RadioRegistration(e))) line += ",\"1806\",\"2CB3\"";
    return line;
}

// The LTE signal the module measures, from the same 0..31 level the 2G
// models report: RSRP -140 dBm up in 3 dB steps, RSRQ -10 dB, RSSI as AT+CSQ's.
struct LteSignal {
    int rsrp = 0;
    int rsrq = -10;
    int rssi = 0;
};
LteSignal LteSignalOf(const RadioOptions& r)
{
    LteSignal s;
    s.rsrp = -140 + 3 * r.rssi;
    s.rssi = -113 + 2 * r.rssi;
    return s;
}

// "+CPSI: LTE,Online,<MCC>-<MNC>,0x<TAC>,<cell>,<pci>,EUTRAN-BAND<n>,<earfcn>,<dlbw>,<ulbw>,<RSRQ>,<RSRP>,<RSSI>,<RSSNR>"
QByteArray CpsiReply(const Sim900Engine& e)
{
    const RadioOptions& r = e.Options().radio;
    if (!Registered(RadioRegistration(e)) || r.rssi == 99) return "+CPSI: NO SERVICE,Online";
    const LteSignal s = LteSignalOf(r);
    const bool tenths = e.Model().cpsiTenths;
    auto n = [](int v) { return QByteArray::number(v); };
    const QByteArray rsrq = tenths ? n(s.rsrq * 10) : n(2 * s.rsrq + 40);
    const QByteArray rsrp = tenths ? n(s.rsrp * 10) : n(s.rsrp + 140);
    const QByteArray rssi = tenths ? n(s.rssi * 10) : n(s.rssi + 110);
    return "+CPSI: LTE,Online,460-00,0x1806,27551374,428,EUTRAN-BAND3,1825,5,5," + rsrq + "," + rsrp + "," + rssi + ",10";
}

} // namespace

SimCard RadioSim(const Sim900Engine& engine)
{
    return engine.Options().simPresent ? engine.Options().radio.sim : SimCard::Absent;
}

int RadioRegistration(const Sim900Engine& engine)
{
    if (RadioSim(engine) != SimCard::Ready) return 0;
    // Without signal the module keeps looking for a network.
    return engine.Options().radio.rssi == 99 ? 2 : engine.Options().radio.creg;
}

void InstallRadio(Sim900Engine& engine)
{
    engine.RegisterCommand("AT+CPIN", [](Sim900Engine& e, const AtCommand& c) {
        const SimCard card = RadioSim(e);
        if (c.args == "=?") return e.ReplyOk();
        if (card == SimCard::Absent) return e.ReplyLine(QByteArrayLiteral("+CME ERROR: 10"));
        if (c.args == "?") {
            e.ReplyLine(card == SimCard::Pin ? QByteArrayLiteral("+CPIN: SIM PIN") : QByteArrayLiteral("+CPIN: READY"));
            return e.ReplyOk();
        }
        if (!c.args.startsWith('=')) return e.ReplyError();
        QByteArray pin = c.args.mid(1).trimmed();
        if (pin.size() >= 2 && pin.startsWith('"') && pin.endsWith('"')) pin = pin.mid(1, pin.size() - 2);
        if (card != SimCard::Pin) return e.ReplyLine(QByteArrayLiteral("+CME ERROR: 3")); // not allowed
        if (pin != Radio(e).pin) return e.ReplyLine(QByteArrayLiteral("+CME ERROR: 16")); // incorrect password
        const int before = RadioRegistration(e);
        Radio(e).sim = SimCard::Ready;
        e.ReplyOk();
        AnnounceRegistration(e, before, true);
    });

    // The LTE models' own radio reports (the 2G models refuse them).
    engine.RegisterCommand("AT+CPSI", [](Sim900Engine& e, const AtCommand& c) {
        if (c.args != "?") return e.ReplyError();
        e.ReplyLine(CpsiReply(e));
        e.ReplyOk();
    });
    engine.RegisterCommand("AT+CEREG", [](Sim900Engine& e, const AtCommand& c) {
        if (c.args != "?") return e.ReplyError();
        e.ReplyLine("+CEREG: 0," + QByteArray::number(RadioRegistration(e)));
        e.ReplyOk();
    });
    engine.RegisterCommand("AT+CNSMOD", [](Sim900Engine& e, const AtCommand& c) {
        if (c.args != "?") return e.ReplyError();
        // <stat> 8: LTE; 0: no service.
        e.ReplyLine(Registered(RadioRegistration(e)) ? QByteArrayLiteral("+CNSMOD: 0,8") : QByteArrayLiteral("+CNSMOD: 0,0"));
        e.ReplyOk();
    });

    engine.RegisterCommand("AT+CSQ", [](Sim900Engine& e, const AtCommand& c) {
        if (c.args == "=?") {
            e.ReplyLine(QByteArrayLiteral("+CSQ: (0-31,99),(0-7,99)"));
            return e.ReplyOk();
        }
        if (!c.args.isEmpty()) return e.ReplyError();
        const RadioOptions& r = e.Options().radio;
        const int ber = r.rssi == 99 ? 99 : r.ber;
        e.ReplyLine("+CSQ: " + QByteArray::number(r.rssi) + "," + QByteArray::number(ber));
        e.ReplyOk();
    });

    engine.RegisterCommand("AT+CREG", [](Sim900Engine& e, const AtCommand& c) {
        if (c.args == "?") {
            e.ReplyLine(CregReply(e));
            return e.ReplyOk();
        }
        if (c.args == "=?") {
            e.ReplyLine(QByteArrayLiteral("+CREG: (0-2)"));
            return e.ReplyOk();
        }
        const QByteArray n = c.args.mid(1).trimmed();
        if (!c.args.startsWith('=') || (n != "0" && n != "1" && n != "2")) return e.ReplyError();
        Radio(e).cregMode = n.toInt();
        e.ReplyOk();
    });

    engine.RegisterCommand("AT+CGATT", [](Sim900Engine& e, const AtCommand& c) {
        if (c.args == "?") {
            const bool on = Registered(RadioRegistration(e)) && e.Options().radio.attached;
            e.ReplyLine(on ? QByteArrayLiteral("+CGATT: 1") : QByteArrayLiteral("+CGATT: 0"));
            return e.ReplyOk();
        }
        if (c.args == "=?") {
            e.ReplyLine(QByteArrayLiteral("+CGATT: (0,1)"));
            return e.ReplyOk();
        }
        const QByteArray v = c.args.mid(1).trimmed();
        if (!c.args.startsWith('=') || (v != "0" && v != "1")) return e.ReplyError();
        if (v == "1" && !Registered(RadioRegistration(e))) return e.ReplyError();
        Radio(e).attached = v == "1";
        e.ReplyOk();
    });

    engine.RegisterCommand("AT+COPS", [](Sim900Engine& e, const AtCommand& c) {
        if (c.args == "?") {
            if (Registered(RadioRegistration(e)))
                e.ReplyLine("+COPS: 0,0,\"" + e.Options().radio.operatorName + "\"");
            else
                e.ReplyLine(QByteArrayLiteral("+COPS: 0"));
            return e.ReplyOk();
        }
        // Network selection is not simulated; the automatic mode is accepted.
        if (c.args == "=0") return e.ReplyOk();
        e.ReplyError();
    });
}

void SetRadioSim(Sim900Engine& engine, SimCard card)
{
    const SimCard beforeCard = RadioSim(engine);
    const int before = RadioRegistration(engine);
    engine.MutableOptions().simPresent = card != SimCard::Absent;
    Radio(engine).sim = card == SimCard::Absent ? SimCard::Ready : card;
    if (beforeCard == SimCard::Ready && card != SimCard::Ready)
        engine.SendRaw(Sim900Engine::Frame(QByteArrayLiteral("+CPIN: NOT READY")));
    AnnounceRegistration(engine, before);
}

void SetRadioSignal(Sim900Engine& engine, int rssi)
{
    const int before = RadioRegistration(engine);
    Radio(engine).rssi = rssi;
    AnnounceRegistration(engine, before);
}

bool SetRadioRegistration(Sim900Engine& engine, int stat)
{
    if (stat < 0 || stat > 5) return false;
    const int before = RadioRegistration(engine);
    Radio(engine).creg = stat;
    AnnounceRegistration(engine, before);
    return true;
}

void SetRadioAttached(Sim900Engine& engine, bool attached)
{
    Radio(engine).attached = attached;
}

void SetRadioOperator(Sim900Engine& engine, const QByteArray& name)
{
    Radio(engine).operatorName = name;
}

} // namespace sim
