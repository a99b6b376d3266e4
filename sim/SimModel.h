#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// The modules the simulator can play, as tables: what each says about
// itself, how it greets at power-on, which command set it speaks and what it
// refuses. The engine and its command groups read the model on the line;
// nothing else tells the models apart.
namespace sim {

enum class ModelId { Sim900, Sim800L, A7670, Sim7600 };

// How the model opens sockets: the SIM900's AT+CIPSTART set, or the LTE
// modules' AT+NETOPEN / AT+CIPOPEN set (whose commands of the same name,
// AT+CIPSEND and AT+CIPRXGET, take a link number).
enum class TcpSet { CipStart, NetOpen };

struct SimModel {
    ModelId id = ModelId::Sim900;
    const char* name = "sim900";   // as --model and the "model" command take it
    QByteArray cgmi;
    QByteArray cgmm;
    QByteArray cgmr;               // the whole information line, label included
    QList<QByteArray> greeting;    // the power-on codes, in order
    QList<QByteArray> ati;         // ATI's information lines
    TcpSet tcp = TcpSet::CipStart;
    // Commands the model does not have: answered ERROR. An entry ending in
    // '*' stands for every command it begins ("AT+CMMS*").
    QList<QByteArray> refused;
    // AT+CPSI? units: the A76xx sends raw values, the SIM7600 tenths of dB(m).
    bool cpsiTenths = false;
    // "VOICE CALL: BEGIN" / "VOICE CALL: END: <HHMMSS>", and ATH that hangs
    // up only after AT+CVHU=0.
    bool voiceCallCodes = false;

    bool Refuses(QByteArrayView commandName) const;
    bool Lte() const { return tcp == TcpSet::NetOpen; }
};

const SimModel& Model(ModelId id);
std::optional<ModelId> ModelNamed(QByteArrayView name);
// "sim900|sim800l|a7670|sim7600", for usage texts.
const char* ModelNames();

} // namespace sim
