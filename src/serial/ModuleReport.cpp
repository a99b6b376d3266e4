#include "serial/ModuleReport.h"

#include <QCoreApplication>

std::optional<ModuleReport> ReadModuleReport(QByteArrayView line) {
    ModuleReport r;
    r.line = line.toByteArray();
    if (line == "RDY")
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
    else if (line == "Call Ready" || line == "SMS Ready")
        r.kind = ModuleReport::Ready;
    else if (line.startsWith("+CREG:") || line.startsWith("+CGREG:"))
        r.kind = ModuleReport::Registration;
    else
        return std::nullopt;
    return r;
}

QString DescribeModuleReport(const ModuleReport& report) {
    // The status line's texts, under the window's translation context.
    const QByteArray& line = report.line;
    if (line == "RDY")
        return QCoreApplication::translate("CMainDlg", "模块已重启, 请重新初始化");
    if (line == "Call Ready")
        return QCoreApplication::translate("CMainDlg", "通话功能就绪");
    if (line == "SMS Ready")
        return QCoreApplication::translate("CMainDlg", "短信功能就绪");
    if (line == "NORMAL POWER DOWN")
        return QCoreApplication::translate("CMainDlg", "模块已关机");
    if (line == "UNDER-VOLTAGE POWER DOWN")
        return QCoreApplication::translate("CMainDlg", "电压过低, 模块已关机");
    if (line.startsWith("UNDER-VOLTAGE"))
        return QCoreApplication::translate("CMainDlg", "欠压警告: 请检查电源");
    if (line == "OVER-VOLTAGE POWER DOWN")
        return QCoreApplication::translate("CMainDlg", "电压过高, 模块已关机");
    if (line.startsWith("OVER-VOLTAGE"))
        return QCoreApplication::translate("CMainDlg", "过压警告: 请检查电源");
    if (line.startsWith("+CPIN:")) {
        const QByteArray state = line.mid(6).trimmed();
        if (state == "READY")
            return QCoreApplication::translate("CMainDlg", "SIM 卡就绪");
        if (state == "NOT READY" || state == "NOT INSERTED")
            return QCoreApplication::translate("CMainDlg", "SIM 卡不可用 (%1)").arg(QString::fromLatin1(state));
        return QCoreApplication::translate("CMainDlg", "SIM 卡状态: %1").arg(QString::fromLatin1(state));
    }
    if (line.startsWith("+CFUN:")) {
        const QByteArray mode = line.mid(6).trimmed();
        if (mode == "1")
            return QCoreApplication::translate("CMainDlg", "模块功能: 全功能");
        if (mode == "0")
            return QCoreApplication::translate("CMainDlg", "模块功能: 最少功能");
        if (mode == "4")
            return QCoreApplication::translate("CMainDlg", "模块功能: 射频关闭");
        return QCoreApplication::translate("CMainDlg", "模块功能: %1").arg(QString::fromLatin1(mode));
    }
    if (report.kind == ModuleReport::Registration) {
        // "+CREG: <stat>[,<lac>,<ci>]" as the module reports it unasked.
        const qsizetype colon = line.indexOf(':');
        const QByteArray stat = line.mid(colon + 1).trimmed().left(1);
        const char* words[] = {QT_TRANSLATE_NOOP("CMainDlg", "未注册"), QT_TRANSLATE_NOOP("CMainDlg", "已注册 (本地)"),
                               QT_TRANSLATE_NOOP("CMainDlg", "正在搜索网络"), QT_TRANSLATE_NOOP("CMainDlg", "注册被拒绝"),
                               QT_TRANSLATE_NOOP("CMainDlg", "注册状态未知"), QT_TRANSLATE_NOOP("CMainDlg", "已注册 (漫游)")};
        const int s = stat.isEmpty() ? -1 : stat[0] - '0';
        const QString state = s >= 0 && s <= 5 ? QCoreApplication::translate("CMainDlg", words[s])
                                               : QString::fromLatin1(line);
        return line.startsWith("+CGREG") ? QCoreApplication::translate("CMainDlg", "GPRS 网络: %1").arg(state)
                                         : QCoreApplication::translate("CMainDlg", "GSM 网络: %1").arg(state);
    }
    return QString::fromLatin1(line);
}
