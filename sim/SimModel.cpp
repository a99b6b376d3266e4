#include "SimModel.h"

namespace sim {

namespace {

// What the 2G models lack: the LTE socket and radio commands.
const QList<QByteArray> kNo2gLte = {"AT+NETOPEN", "AT+NETCLOSE", "AT+CIPOPEN", "AT+CPSI",
                                    "AT+CNSMOD",  "AT+CEREG",    "AT+CVHU"};
// What the LTE models lack: the SIM900's bearer, socket and MMS commands.
const QList<QByteArray> kNoLte2g = {"AT+CIPSTART", "AT+CIPSHUT",   "AT+CIPMUX", "AT+CIPQRCLOSE",
                                    "AT+CSTT",     "AT+CIICR",     "AT+CIFSR",  "AT+CIPSTATUS",
                                    "AT+SAPBR",    "AT+CMMS*"};

SimModel Make(ModelId id) {
    SimModel m;
    m.id = id;
    switch (id) {
    case ModelId::Sim900:
        m.name = "sim900";
        m.cgmi = "SIMCOM_Ltd";
        m.cgmm = "SIMCOM_SIM900";
        m.cgmr = "Revision:1137B03SIM900M64_ST_MMS";
        m.greeting = {"RDY", "+CFUN: 1", "+CPIN: READY", "Call Ready"};
        m.ati = {"SIM900 R11.0"};
        m.refused = kNo2gLte;
        break;
    case ModelId::Sim800L:
        m.name = "sim800l";
        m.cgmi = "SIMCOM_Ltd";
        m.cgmm = "SIMCOM_SIM800L";
        m.cgmr = "Revision:1418B05SIM800L24";
        m.greeting = {"RDY", "+CFUN: 1", "+CPIN: READY", "Call Ready", "SMS Ready"};
        m.ati = {"SIM800 R14.18"};
        m.refused = kNo2gLte;
        break;
    case ModelId::A7670:
        m.name = "a7670";
        m.cgmi = "SIMCOM INCORPORATED";
        m.cgmm = "A7670E-LASE";
        m.cgmr = "+CGMR: A011B07A7670M7_F";
        m.greeting = {"*ATREADY: 1", "+CPIN: READY", "SMS DONE", "PB DONE"};
        m.ati = {"Manufacturer: SIMCOM INCORPORATED", "Model: A7670E-LASE", "Revision: A011B07A7670M7_F",
                 "+GCAP: +CGSM"};
        m.tcp = TcpSet::NetOpen;
        m.refused = kNoLte2g;
        m.voiceCallCodes = true;
        break;
    case ModelId::Sim7600:
        m.name = "sim7600";
        m.cgmi = "SIMCOM INCORPORATED";
        m.cgmm = "SIMCOM_SIM7600C";
        m.cgmr = "+CGMR: LE11B01SIM7600C";
        m.greeting = {"RDY", "+CPIN: READY", "SMS DONE", "PB DONE"};
        m.ati = {"Manufacturer: SIMCOM INCORPORATED", "Model: SIMCOM_SIM7600C", "Revision: LE11B01SIM7600C",
                 "+GCAP: +CGSM"};
        m.tcp = TcpSet::NetOpen;
        m.refused = kNoLte2g;
        m.cpsiTenths = true;
        m.voiceCallCodes = true;
        break;
    }
    return m;
}

} // namespace

bool SimModel::Refuses(QByteArrayView commandName) const {
    for (const QByteArray& r : refused) {
        if (r.endsWith('*') ? commandName.startsWith(QByteArrayView(r).chopped(1)) : commandName == r)
            return true;
    }
    return false;
}

const SimModel& Model(ModelId id) {
    static const SimModel models[] = {Make(ModelId::Sim900), Make(ModelId::Sim800L), Make(ModelId::A7670),
                                      Make(ModelId::Sim7600)};
    return models[static_cast<int>(id)];
}

std::optional<ModelId> ModelNamed(QByteArrayView name) {
    for (ModelId id : {ModelId::Sim900, ModelId::Sim800L, ModelId::A7670, ModelId::Sim7600})
        if (name.compare(QByteArrayView(Model(id).name), Qt::CaseInsensitive) == 0)
            return id;
    return std::nullopt;
}

const char* ModelNames() { return "sim900|sim800l|a7670|sim7600"; }

} // namespace sim
