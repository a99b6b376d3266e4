#include "serial/ModuleReport.h"

#include "serial/ReplyExplainer.h"

std::optional<ModuleReport> ReadModuleReport(QByteArrayView line) {
    ModuleReport r;
    r.line = line.toByteArray();
    // Every family's greeting, whatever family was identified last: the
    // module on the port may have been changed for another.
    if (IsRestartGreeting(line))
        r.kind = ModuleReport::Restart;
    else if (line.endsWith("POWER DOWN") &&
             (line == "NORMAL POWER DOWN" || line.startsWith("UNDER-VOLTAGE") || line.startsWith("OVER-VOLTAGE")))
        r.kind = ModuleReport::PowerDown;
    else if (line.startsWith("UNDER-VOLTAGE") || line.startsWith("OVER-VOLTAGE"))
        r.kind = ModuleReport::VoltageWarning;
    else if (line.startsWith("+CPIN:"))
        r.kind = ModuleReport::SimState;
    else if (line.startsWith("+CFUN:"))
        r.kind = ModuleReport::Function;
    else if (line == "Call Ready" || line == "SMS Ready" || line == "SMS DONE" || line == "PB DONE")
        r.kind = ModuleReport::Ready;
    else if (line.startsWith("+CREG:") || line.startsWith("+CGREG:"))
        r.kind = ModuleReport::Registration;
    else
        return std::nullopt;
    return r;
}

QString DescribeModuleReport(const ModuleReport& report) {
    // The same words the console and the traffic table use for the line.
    const QString text = ReplyExplainer::ExplainLine(report.line);
    return text.isEmpty() ? QString::fromLatin1(report.line) : text;
}
