#include "serial/ReplyExplainer.h"

#include "health/ModuleHealth.h"
#include "serial/ModuleReport.h"
#include "serial/ReplyFields.h"

#include <QList>

#include <algorithm>

using replyfields::Fields;
using replyfields::Number;
using replyfields::Quoted;
using replyfields::TrimBlanks;
using replyfields::ValueOf;

namespace {

// One error code: its number, the words the module prints in verbose mode
// (AT+CMEE=2), and what it means for the user.
struct ErrorCode {
    int code;
    const char* verbose;
    const char* words;
};

// 3GPP TS 27.007 9.2.1 and 9.2.2, then the SIM900's own codes from its AT
// command manual.
constexpr ErrorCode kCme[] = {
    {0, "phone failure", QT_TRANSLATE_NOOP("ReplyExplainer", "模块故障")},
    {1, "no connection to phone", QT_TRANSLATE_NOOP("ReplyExplainer", "与模块没有连接")},
    {2, "phone-adaptor link reserved", QT_TRANSLATE_NOOP("ReplyExplainer", "模块与适配器的链路被占用")},
    {3, "operation not allowed", QT_TRANSLATE_NOOP("ReplyExplainer", "不允许此操作 (当前状态下不能执行该命令)")},
    {4, "operation not supported", QT_TRANSLATE_NOOP("ReplyExplainer", "不支持此操作 (命令或参数不被支持)")},
    {5, "PH-SIM PIN required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要手机-SIM 卡锁密码 (PH-SIM PIN)")},
    {6, "PH-FSIM PIN required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要手机-首张 SIM 卡锁密码 (PH-FSIM PIN)")},
    {7, "PH-FSIM PUK required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要手机-首张 SIM 卡锁解锁码 (PH-FSIM PUK)")},
    {10, "SIM not inserted", QT_TRANSLATE_NOOP("ReplyExplainer", "未插入 SIM 卡")},
    {11, "SIM PIN required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要 SIM 卡 PIN 码: 用 AT+CPIN=\"<PIN>\" 解锁")},
    {12, "SIM PUK required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要 SIM 卡 PUK 码 (PIN 已锁定)")},
    {13, "SIM failure", QT_TRANSLATE_NOOP("ReplyExplainer", "SIM 卡故障")},
    {14, "SIM busy", QT_TRANSLATE_NOOP("ReplyExplainer", "SIM 卡忙, 请稍后再试")},
    {15, "SIM wrong", QT_TRANSLATE_NOOP("ReplyExplainer", "SIM 卡不被接受")},
    {16, "incorrect password", QT_TRANSLATE_NOOP("ReplyExplainer", "密码错误")},
    {17, "SIM PIN2 required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要 SIM 卡 PIN2 码")},
    {18, "SIM PUK2 required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要 SIM 卡 PUK2 码")},
    {20, "memory full", QT_TRANSLATE_NOOP("ReplyExplainer", "存储器已满")},
    {21, "invalid index", QT_TRANSLATE_NOOP("ReplyExplainer", "存储位置编号无效")},
    {22, "not found", QT_TRANSLATE_NOOP("ReplyExplainer", "未找到")},
    {23, "memory failure", QT_TRANSLATE_NOOP("ReplyExplainer", "存储器故障")},
    {24, "text string too long", QT_TRANSLATE_NOOP("ReplyExplainer", "文本太长")},
    {25, "invalid characters in text string", QT_TRANSLATE_NOOP("ReplyExplainer", "文本中有无效字符")},
    {26, "dial string too long", QT_TRANSLATE_NOOP("ReplyExplainer", "号码太长")},
    {27, "invalid characters in dial string", QT_TRANSLATE_NOOP("ReplyExplainer", "号码中有无效字符")},
    {30, "no network service", QT_TRANSLATE_NOOP("ReplyExplainer", "没有网络服务")},
    {31, "network timeout", QT_TRANSLATE_NOOP("ReplyExplainer", "网络超时")},
    {32, "network not allowed - emergency calls only", QT_TRANSLATE_NOOP("ReplyExplainer", "网络不允许, 只能拨打紧急电话")},
    {40, "network personalization PIN required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要网络锁密码")},
    {41, "network personalization PUK required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要网络锁解锁码")},
    {42, "network subset personalization PIN required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要网络子集锁密码")},
    {43, "network subset personalization PUK required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要网络子集锁解锁码")},
    {44, "service provider personalization PIN required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要服务商锁密码")},
    {45, "service provider personalization PUK required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要服务商锁解锁码")},
    {46, "corporate personalization PIN required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要企业锁密码")},
    {47, "corporate personalization PUK required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要企业锁解锁码")},
    {99, "resource limitation", QT_TRANSLATE_NOOP("ReplyExplainer", "资源不足")},
    {100, "unknown", QT_TRANSLATE_NOOP("ReplyExplainer", "未知错误")},
    {103, "Illegal MS", QT_TRANSLATE_NOOP("ReplyExplainer", "非法移动台 (网络拒绝此 SIM 卡)")},
    {106, "Illegal ME", QT_TRANSLATE_NOOP("ReplyExplainer", "非法设备 (网络拒绝此模块)")},
    {107, "GPRS services not allowed", QT_TRANSLATE_NOOP("ReplyExplainer", "不允许使用 GPRS 业务")},
    {111, "PLMN not allowed", QT_TRANSLATE_NOOP("ReplyExplainer", "不允许使用此运营商网络")},
    {112, "Location area not allowed", QT_TRANSLATE_NOOP("ReplyExplainer", "不允许在此位置区使用")},
    {113, "Roaming not allowed in this location area", QT_TRANSLATE_NOOP("ReplyExplainer", "此位置区不允许漫游")},
    {132, "service option not supported", QT_TRANSLATE_NOOP("ReplyExplainer", "不支持此业务选项")},
    {133, "requested service option not subscribed", QT_TRANSLATE_NOOP("ReplyExplainer", "未开通所请求的业务 (请检查 APN 和套餐)")},
    {134, "service option temporarily out of order", QT_TRANSLATE_NOOP("ReplyExplainer", "业务选项暂时不可用")},
    {148, "unspecified GPRS error", QT_TRANSLATE_NOOP("ReplyExplainer", "未指明的 GPRS 错误")},
    {149, "PDP authentication failure", QT_TRANSLATE_NOOP("ReplyExplainer", "PDP 认证失败 (请检查 APN 用户名和密码)")},
    {150, "invalid mobile class", QT_TRANSLATE_NOOP("ReplyExplainer", "移动台类别无效")},
    {256, "operation temporarily not allowed", QT_TRANSLATE_NOOP("ReplyExplainer", "暂时不允许此操作")},
    {257, "call barred", QT_TRANSLATE_NOOP("ReplyExplainer", "呼叫被限制")},
    {258, "phone is busy", QT_TRANSLATE_NOOP("ReplyExplainer", "模块忙")},
    {259, "user abort", QT_TRANSLATE_NOOP("ReplyExplainer", "用户中止")},
    {260, "invalid dial string", QT_TRANSLATE_NOOP("ReplyExplainer", "拨号字符串无效")},
    {261, "ss not executed", QT_TRANSLATE_NOOP("ReplyExplainer", "补充业务未执行")},
    {262, "SIM blocked", QT_TRANSLATE_NOOP("ReplyExplainer", "SIM 卡已锁死")},
    {263, "invalid block", QT_TRANSLATE_NOOP("ReplyExplainer", "数据块无效")},
    {754, "invalid SIM command", QT_TRANSLATE_NOOP("ReplyExplainer", "SIM 卡命令无效")},
    {755, "invalid File Id", QT_TRANSLATE_NOOP("ReplyExplainer", "SIM 卡文件编号无效")},
    {756, "missing required P1/2/3 parameter", QT_TRANSLATE_NOOP("ReplyExplainer", "缺少必需的 P1/P2/P3 参数")},
    {757, "invalid P1/2/3 parameter", QT_TRANSLATE_NOOP("ReplyExplainer", "P1/P2/P3 参数无效")},
    {758, "missing required command data", QT_TRANSLATE_NOOP("ReplyExplainer", "缺少必需的命令数据")},
    {759, "invalid characters in command data", QT_TRANSLATE_NOOP("ReplyExplainer", "命令数据中有无效字符")},
    {765, "Invalid input value", QT_TRANSLATE_NOOP("ReplyExplainer", "输入值无效")},
    {766, "Unsupported mode", QT_TRANSLATE_NOOP("ReplyExplainer", "不支持的模式")},
    {767, "Operation failed", QT_TRANSLATE_NOOP("ReplyExplainer", "操作失败")},
    {768, "Mux already running", QT_TRANSLATE_NOOP("ReplyExplainer", "多路复用已在运行")},
    {769, "Unable to get control", QT_TRANSLATE_NOOP("ReplyExplainer", "无法取得控制权")},
    {770, "SIM network reject", QT_TRANSLATE_NOOP("ReplyExplainer", "网络拒绝此 SIM 卡")},
    {771, "Call setup in progress", QT_TRANSLATE_NOOP("ReplyExplainer", "正在建立呼叫")},
    {772, "SIM powered down", QT_TRANSLATE_NOOP("ReplyExplainer", "SIM 卡已断电")},
    {773, "SIM file not present", QT_TRANSLATE_NOOP("ReplyExplainer", "SIM 卡上没有此文件")},
};

// 3GPP TS 27.005 3.2.5: 0...127 the network's RP causes (TS 24.011 E-2),
// 128...255 the service centre's TP causes (TS 23.040 9.2.3.22), 300 and up
// the module's; then the SIM900's own codes from 512.
constexpr ErrorCode kCms[] = {
    {1, "Unassigned (unallocated) number", QT_TRANSLATE_NOOP("ReplyExplainer", "号码不存在 (空号)")},
    {8, "Operator determined barring", QT_TRANSLATE_NOOP("ReplyExplainer", "运营商禁止发送")},
    {10, "Call barred", QT_TRANSLATE_NOOP("ReplyExplainer", "呼叫被限制")},
    {17, "Network failure", QT_TRANSLATE_NOOP("ReplyExplainer", "网络故障")},
    {21, "Short message transfer rejected", QT_TRANSLATE_NOOP("ReplyExplainer", "短信被拒收")},
    {22, "Memory capacity exceeded", QT_TRANSLATE_NOOP("ReplyExplainer", "存储容量已满")},
    {27, "Destination out of service", QT_TRANSLATE_NOOP("ReplyExplainer", "目标号码不在服务区")},
    {28, "Unidentified subscriber", QT_TRANSLATE_NOOP("ReplyExplainer", "无法识别的用户")},
    {29, "Facility rejected", QT_TRANSLATE_NOOP("ReplyExplainer", "业务被拒绝")},
    {30, "Unknown subscriber", QT_TRANSLATE_NOOP("ReplyExplainer", "未知用户")},
    {38, "Network out of order", QT_TRANSLATE_NOOP("ReplyExplainer", "网络故障 (无法服务)")},
    {41, "Temporary failure", QT_TRANSLATE_NOOP("ReplyExplainer", "暂时故障")},
    {42, "Congestion", QT_TRANSLATE_NOOP("ReplyExplainer", "网络拥塞")},
    {47, "Resources unavailable, unspecified", QT_TRANSLATE_NOOP("ReplyExplainer", "资源不可用")},
    {50, "Requested facility not subscribed", QT_TRANSLATE_NOOP("ReplyExplainer", "未开通所请求的业务")},
    {69, "Requested facility not implemented", QT_TRANSLATE_NOOP("ReplyExplainer", "所请求的业务未实现")},
    {81, "Invalid short message transfer reference value", QT_TRANSLATE_NOOP("ReplyExplainer", "短信传送参考号无效")},
    {95, "Invalid message, unspecified", QT_TRANSLATE_NOOP("ReplyExplainer", "短信无效")},
    {96, "Invalid mandatory information", QT_TRANSLATE_NOOP("ReplyExplainer", "必需的信息无效")},
    {97, "Message type non-existent or not implemented", QT_TRANSLATE_NOOP("ReplyExplainer", "消息类型不存在或未实现")},
    {98, "Message not compatible with short message protocol state", QT_TRANSLATE_NOOP("ReplyExplainer", "消息与短信协议状态不符")},
    {99, "Information element non-existent or not implemented", QT_TRANSLATE_NOOP("ReplyExplainer", "信息单元不存在或未实现")},
    {111, "Protocol error, unspecified", QT_TRANSLATE_NOOP("ReplyExplainer", "协议错误")},
    {127, "Interworking, unspecified", QT_TRANSLATE_NOOP("ReplyExplainer", "网间互通错误")},
    {128, "Telematic interworking not supported", QT_TRANSLATE_NOOP("ReplyExplainer", "不支持远程信息互通")},
    {129, "Short message Type 0 not supported", QT_TRANSLATE_NOOP("ReplyExplainer", "不支持 0 类短信")},
    {130, "Cannot replace short message", QT_TRANSLATE_NOOP("ReplyExplainer", "无法替换短信")},
    {143, "Unspecified TP-PID error", QT_TRANSLATE_NOOP("ReplyExplainer", "协议标识 (TP-PID) 错误")},
    {144, "Data coding scheme (alphabet) not supported", QT_TRANSLATE_NOOP("ReplyExplainer", "不支持此编码方式 (字符集)")},
    {145, "Message class not supported", QT_TRANSLATE_NOOP("ReplyExplainer", "不支持此短信类别")},
    {159, "Unspecified TP-DCS error", QT_TRANSLATE_NOOP("ReplyExplainer", "编码方式 (TP-DCS) 错误")},
    {160, "Command cannot be actioned", QT_TRANSLATE_NOOP("ReplyExplainer", "命令无法执行")},
    {161, "Command unsupported", QT_TRANSLATE_NOOP("ReplyExplainer", "不支持此命令")},
    {175, "Unspecified TP-Command error", QT_TRANSLATE_NOOP("ReplyExplainer", "TP 命令错误")},
    {176, "TPDU not supported", QT_TRANSLATE_NOOP("ReplyExplainer", "不支持此 TPDU")},
    {192, "SC busy", QT_TRANSLATE_NOOP("ReplyExplainer", "短信中心忙")},
    {193, "No SC subscription", QT_TRANSLATE_NOOP("ReplyExplainer", "未在短信中心开户")},
    {194, "SC system failure", QT_TRANSLATE_NOOP("ReplyExplainer", "短信中心系统故障")},
    {195, "Invalid SME address", QT_TRANSLATE_NOOP("ReplyExplainer", "短信实体地址无效")},
    {196, "Destination SME barred", QT_TRANSLATE_NOOP("ReplyExplainer", "目标号码被禁止")},
    {197, "SM Rejected-Duplicate SM", QT_TRANSLATE_NOOP("ReplyExplainer", "重复短信被拒收")},
    {198, "TP-VPF not supported", QT_TRANSLATE_NOOP("ReplyExplainer", "不支持此有效期格式 (TP-VPF)")},
    {199, "TP-VP not supported", QT_TRANSLATE_NOOP("ReplyExplainer", "不支持此有效期 (TP-VP)")},
    {208, "(U)SIM SMS storage full", QT_TRANSLATE_NOOP("ReplyExplainer", "SIM 卡短信存储已满")},
    {209, "No SMS storage capability in (U)SIM", QT_TRANSLATE_NOOP("ReplyExplainer", "SIM 卡不能存储短信")},
    {210, "Error in MS", QT_TRANSLATE_NOOP("ReplyExplainer", "移动台内部错误")},
    {211, "Memory Capacity Exceeded", QT_TRANSLATE_NOOP("ReplyExplainer", "存储容量已满")},
    {212, "(U)SIM Application Toolkit Busy", QT_TRANSLATE_NOOP("ReplyExplainer", "SIM 卡应用工具箱忙")},
    {213, "(U)SIM data download error", QT_TRANSLATE_NOOP("ReplyExplainer", "SIM 卡数据下载错误")},
    {255, "Unspecified error cause", QT_TRANSLATE_NOOP("ReplyExplainer", "未指明的错误原因")},
    {300, "ME failure", QT_TRANSLATE_NOOP("ReplyExplainer", "模块故障")},
    {301, "SMS service of ME reserved", QT_TRANSLATE_NOOP("ReplyExplainer", "模块的短信业务被占用")},
    {302, "operation not allowed", QT_TRANSLATE_NOOP("ReplyExplainer", "不允许此操作 (当前状态下不能执行该命令)")},
    {303, "operation not supported", QT_TRANSLATE_NOOP("ReplyExplainer", "不支持此操作")},
    {304, "invalid PDU mode parameter", QT_TRANSLATE_NOOP("ReplyExplainer", "PDU 模式参数无效 (PDU 内容或长度有误)")},
    {305, "invalid text mode parameter", QT_TRANSLATE_NOOP("ReplyExplainer", "文本模式参数无效")},
    {310, "SIM not inserted", QT_TRANSLATE_NOOP("ReplyExplainer", "未插入 SIM 卡")},
    {311, "SIM PIN required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要 SIM 卡 PIN 码")},
    {312, "PH-SIM PIN required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要手机-SIM 卡锁密码 (PH-SIM PIN)")},
    {313, "SIM failure", QT_TRANSLATE_NOOP("ReplyExplainer", "SIM 卡故障")},
    {314, "SIM busy", QT_TRANSLATE_NOOP("ReplyExplainer", "SIM 卡忙, 请稍后再试")},
    {315, "SIM wrong", QT_TRANSLATE_NOOP("ReplyExplainer", "SIM 卡不被接受")},
    {316, "SIM PUK required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要 SIM 卡 PUK 码 (PIN 已锁定)")},
    {317, "SIM PIN2 required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要 SIM 卡 PIN2 码")},
    {318, "SIM PUK2 required", QT_TRANSLATE_NOOP("ReplyExplainer", "需要 SIM 卡 PUK2 码")},
    {320, "memory failure", QT_TRANSLATE_NOOP("ReplyExplainer", "存储器故障")},
    {321, "invalid memory index", QT_TRANSLATE_NOOP("ReplyExplainer", "存储位置编号无效 (该位置没有短信)")},
    {322, "memory full", QT_TRANSLATE_NOOP("ReplyExplainer", "存储器已满")},
    {330, "SMSC address unknown", QT_TRANSLATE_NOOP("ReplyExplainer", "短信中心号码未知: 请用 AT+CSCA 设置")},
    {331, "no network service", QT_TRANSLATE_NOOP("ReplyExplainer", "没有网络服务")},
    {332, "network timeout", QT_TRANSLATE_NOOP("ReplyExplainer", "网络超时")},
    {340, "no +CNMA acknowledgement expected", QT_TRANSLATE_NOOP("ReplyExplainer", "不需要 +CNMA 确认")},
    {500, "unknown error", QT_TRANSLATE_NOOP("ReplyExplainer", "未知错误")},
    {512, "user abort", QT_TRANSLATE_NOOP("ReplyExplainer", "用户中止")},
    {513, "unable to store", QT_TRANSLATE_NOOP("ReplyExplainer", "无法存储")},
    {514, "invalid status", QT_TRANSLATE_NOOP("ReplyExplainer", "状态无效")},
    {515, "device busy or invalid character in string", QT_TRANSLATE_NOOP("ReplyExplainer", "设备忙或字符串中有无效字符")},
    {516, "invalid length", QT_TRANSLATE_NOOP("ReplyExplainer", "长度无效")},
    {517, "invalid character in PDU", QT_TRANSLATE_NOOP("ReplyExplainer", "PDU 中有无效字符")},
    {518, "invalid parameter", QT_TRANSLATE_NOOP("ReplyExplainer", "参数无效")},
    {519, "invalid length or character", QT_TRANSLATE_NOOP("ReplyExplainer", "长度或字符无效")},
    {520, "invalid character in text", QT_TRANSLATE_NOOP("ReplyExplainer", "文本中有无效字符")},
    {521, "timer expired", QT_TRANSLATE_NOOP("ReplyExplainer", "定时器超时")},
    {522, "Operation temporary not allowed", QT_TRANSLATE_NOOP("ReplyExplainer", "暂时不允许此操作")},
    {532, "SIM not ready", QT_TRANSLATE_NOOP("ReplyExplainer", "SIM 卡未就绪")},
    {534, "Cell broadcast error unknown", QT_TRANSLATE_NOOP("ReplyExplainer", "小区广播未知错误")},
    {535, "Protocol stack busy", QT_TRANSLATE_NOOP("ReplyExplainer", "协议栈忙")},
    {538, "invalid parameter", QT_TRANSLATE_NOOP("ReplyExplainer", "参数无效")},
};

template <std::size_t N> const ErrorCode* FindCode(const ErrorCode (&table)[N], int code) {
    for (const ErrorCode& e : table)
        if (e.code == code)
            return &e;
    return nullptr;
}

// Verbose texts vary a little between firmware ("SIM not inserted",
// "SIM NOT INSERTED", "network not allowed, emergency calls only"): compare
// letters and digits only.
QByteArray Folded(QByteArrayView text) {
    QByteArray out;
    for (char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += c;
        else if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

template <std::size_t N> const ErrorCode* FindVerbose(const ErrorCode (&table)[N], QByteArrayView text) {
    const QByteArray folded = Folded(text);
    if (folded.isEmpty())
        return nullptr;
    for (const ErrorCode& e : table)
        if (Folded(e.verbose) == folded)
            return &e;
    return nullptr;
}

QString Tr(const char* text) { return QCoreApplication::translate("ReplyExplainer", text); }

QString Latin(QByteArrayView bytes) { return QString::fromLatin1(bytes.data(), bytes.size()); }

// Text the module sent inside quotes: ASCII in practice; other bytes are
// shown as UTF-8 would read them, never dropped.
QString Text(QByteArrayView bytes) { return QString::fromUtf8(bytes.data(), bytes.size()); }

QString UnknownError(int code) { return ReplyExplainer::tr("未知错误 %1").arg(code); }

// "+CME ERROR: <n>" and "+CMS ERROR: <n>" in either form.
QString ExplainError(QByteArrayView value, bool sms) {
    const QString kind = sms ? ReplyExplainer::tr("短信错误") : ReplyExplainer::tr("设备错误");
    if (value.isEmpty())
        return ReplyExplainer::tr("%1: 模块没有给出错误原因").arg(kind);
    if (const auto code = Number(value, 9)) {
        const QString words = sms ? ReplyExplainer::CmsErrorText(*code) : ReplyExplainer::CmeErrorText(*code);
        return ReplyExplainer::tr("%1 %2: %3").arg(kind, QString::number(*code), words);
    }
    const ErrorCode* e = sms ? FindVerbose(kCms, value) : FindVerbose(kCme, value);
    if (!e && !sms)
        e = FindVerbose(kCms, value); // some firmware words SMS failures as +CME
    if (e)
        return ReplyExplainer::tr("%1 %2: %3").arg(kind, QString::number(e->code), Tr(e->words));
    return ReplyExplainer::tr("%1: 未知错误 \"%2\"").arg(kind, Text(value));
}

QString RegistrationWords(int stat, bool gprs) {
    if (!gprs) {
        // The same words as the health check's verdict.
        switch (stat) {
        case 0:
            return ModuleHealth::Sentence(Diagnosis::NotRegistered);
        case 1:
            return ModuleHealth::Sentence(Diagnosis::Registered);
        case 2:
            return ModuleHealth::Sentence(Diagnosis::Searching);
        case 3:
            return ModuleHealth::Sentence(Diagnosis::Denied);
        case 5:
            return ModuleHealth::Sentence(Diagnosis::Roaming);
        default:
            return ReplyExplainer::tr("注册状态未知");
        }
    }
    switch (stat) {
    case 0:
        return ReplyExplainer::tr("GPRS 未注册, 也未在搜索");
    case 1:
        return ReplyExplainer::tr("GPRS 已注册 (本地网)");
    case 2:
        return ReplyExplainer::tr("正在搜索 GPRS 网络, 请稍候");
    case 3:
        return ReplyExplainer::tr("GPRS 注册被拒绝");
    case 5:
        return ReplyExplainer::tr("GPRS 已注册 (漫游)");
    default:
        return ReplyExplainer::tr("GPRS 注册状态未知");
    }
}

QString ExplainRegistration(QByteArrayView line, QByteArrayView tag, bool gprs) {
    const auto info = ParseRegistration(line, tag);
    if (!info)
        return {};
    QString text = (gprs ? ReplyExplainer::tr("GPRS 注册: %1") : ReplyExplainer::tr("网络注册: %1"))
                       .arg(RegistrationWords(info->stat, gprs));
    if (!info->lac.isEmpty()) {
        bool okLac = false;
        bool okCi = false;
        const uint lac = info->lac.toUInt(&okLac, 16);
        const uint ci = info->cellId.toUInt(&okCi, 16);
        text += ReplyExplainer::tr("; 位置区 LAC %1%2, 小区 ID %3%4")
                    .arg(Latin(info->lac), okLac ? QStringLiteral(" (%1)").arg(lac) : QString(),
                         Latin(info->cellId), okCi ? QStringLiteral(" (%1)").arg(ci) : QString());
    }
    return text;
}

QString ExplainCsq(QByteArrayView line) {
    const auto q = ParseCsq(line);
    if (!q)
        return {};
    if (q->rssi == 99)
        return ReplyExplainer::tr("信号: 无信号 (无法检测), 请检查天线");
    const int bars = SignalBars(q->rssi);
    QString level;
    if (q->rssi == 0)
        level = ReplyExplainer::tr("-113 dBm 或更低");
    else if (q->rssi == 31)
        level = ReplyExplainer::tr("-51 dBm 或更高");
    else
        level = ReplyExplainer::tr("%1 dBm").arg(RssiToDbm(q->rssi));
    QString text = ReplyExplainer::tr("信号: %1, %n 格 (共 5 格)", nullptr, bars).arg(level);
    if (q->ber != 99)
        text += ReplyExplainer::tr("; 误码率等级 %1 (0 最好, 7 最差)").arg(q->ber);
    return text;
}

QString ExplainCpin(QByteArrayView line) {
    const auto value = ValueOf(line, "+CPIN:");
    if (!value)
        return {};
    const QByteArrayView v = *value;
    auto is = [&v](QByteArrayView word) { return v.compare(word, Qt::CaseInsensitive) == 0; };
    if (is("READY"))
        return ReplyExplainer::tr("SIM 卡就绪, 不需要密码");
    if (is("SIM PIN2"))
        return ReplyExplainer::tr("SIM 卡可用; 个别功能需要 PIN2 码");
    if (is("SIM PUK2"))
        return ReplyExplainer::tr("SIM 卡可用; PIN2 已锁定, 个别功能需要 PUK2 码");
    if (is("PH-SIM PIN"))
        return ReplyExplainer::tr("需要手机-SIM 卡锁密码 (PH-SIM PIN)");
    if (is("PH-NET PIN"))
        return ReplyExplainer::tr("需要网络锁密码 (PH-NET PIN)");
    const auto sim = ParseCpin(line);
    if (!sim)
        return ReplyExplainer::tr("SIM 卡状态: %1").arg(Text(v));
    switch (*sim) {
    case SimStatus::Absent:
        return ModuleHealth::Sentence(Diagnosis::NoSim);
    case SimStatus::Pin:
        return ModuleHealth::Sentence(Diagnosis::SimPin);
    case SimStatus::Puk:
        return ModuleHealth::Sentence(Diagnosis::SimPuk);
    case SimStatus::NotReady:
        return ModuleHealth::Sentence(Diagnosis::SimNotReady);
    default:
        return ReplyExplainer::tr("SIM 卡状态: %1").arg(Text(v));
    }
}

QString ExplainCops(QByteArrayView line) {
    const auto value = ValueOf(line, "+COPS:");
    if (!value)
        return {};
    const auto info = ParseCops(line);
    if (!info)
        return {};
    QString mode;
    switch (info->mode) {
    case 0:
        mode = ReplyExplainer::tr("自动选网");
        break;
    case 1:
        mode = ReplyExplainer::tr("手动选网");
        break;
    case 2:
        mode = ReplyExplainer::tr("已从网络注销");
        break;
    case 3:
        mode = ReplyExplainer::tr("只设置了名称格式");
        break;
    default:
        mode = ReplyExplainer::tr("先手动, 失败后自动选网");
        break;
    }
    if (info->name.isEmpty())
        return ReplyExplainer::tr("运营商: 尚未选定 (%1)").arg(mode);
    const auto fields = Fields(*value);
    const bool numeric = fields && fields->size() >= 2 && (*fields)[1] == "2";
    if (numeric)
        return ReplyExplainer::tr("运营商代码 (MCC+MNC): %1 (%2)").arg(Text(info->name), mode);
    return ReplyExplainer::tr("运营商: %1 (%2)").arg(Text(info->name), mode);
}

QString ExplainCgatt(QByteArrayView line) {
    const auto attached = ParseCgatt(line);
    if (!attached)
        return {};
    return *attached ? ReplyExplainer::tr("GPRS 已附着, 可以建立数据连接")
                     : ReplyExplainer::tr("GPRS 未附着, 暂时不能上网");
}

QString ExplainCbc(QByteArrayView line) {
    const auto value = ValueOf(line, "+CBC:");
    if (!value)
        return {};
    const auto fields = Fields(*value);
    if (!fields || fields->size() != 3)
        return {};
    const auto bcs = Number((*fields)[0]);
    const auto bcl = Number((*fields)[1]);
    const auto mv = Number((*fields)[2], 5);
    if (!bcs || !bcl || !mv || *bcs > 2 || *bcl > 100)
        return {};
    QString charge;
    switch (*bcs) {
    case 0:
        charge = ReplyExplainer::tr("未在充电");
        break;
    case 1:
        charge = ReplyExplainer::tr("正在充电");
        break;
    default:
        charge = ReplyExplainer::tr("充电已完成");
        break;
    }
    return ReplyExplainer::tr("电源: 电压 %1 mV (%2 V), 电量 %3%, %4")
        .arg(*mv)
        .arg(*mv / 1000.0, 0, 'f', 2)
        .arg(*bcl)
        .arg(charge);
}

QString ExplainCclk(QByteArrayView line) {
    const auto value = ValueOf(line, "+CCLK:");
    if (!value)
        return {};
    // "yy/MM/dd,hh:mm:ss±zz", the zone in quarters of an hour.
    const auto inner = Quoted(*value);
    if (!inner || inner->size() != 20)
        return {};
    const QByteArrayView t = *inner;
    auto two = [&t](qsizetype at) { return Number(t.sliced(at, 2), 2); };
    const auto yy = two(0), mo = two(3), dd = two(6), hh = two(9), mi = two(12), ss = two(15), zz = two(18);
    if (t[2] != '/' || t[5] != '/' || t[8] != ',' || t[11] != ':' || t[14] != ':' ||
        (t[17] != '+' && t[17] != '-'))
        return {};
    if (!yy || !mo || !dd || !hh || !mi || !ss || !zz || *mo < 1 || *mo > 12 || *dd < 1 || *dd > 31 ||
        *hh > 23 || *mi > 59 || *ss > 59 || *zz > 56)
        return {};
    const int quarters = *zz;
    const QString zone = QStringLiteral("UTC%1%2:%3")
                             .arg(QLatin1Char(t[17]))
                             .arg(quarters / 4)
                             .arg((quarters % 4) * 15, 2, 10, QLatin1Char('0'));
    return ReplyExplainer::tr("模块时钟: 20%1-%2-%3 %4:%5:%6 (%7)")
        .arg(*yy, 2, 10, QLatin1Char('0'))
        .arg(*mo, 2, 10, QLatin1Char('0'))
        .arg(*dd, 2, 10, QLatin1Char('0'))
        .arg(*hh, 2, 10, QLatin1Char('0'))
        .arg(*mi, 2, 10, QLatin1Char('0'))
        .arg(*ss, 2, 10, QLatin1Char('0'))
        .arg(zone);
}

struct Words {
    const char* reply;
    const char* words;
};

// AT+CIPSTATUS, single connection.
constexpr Words kIpStates[] = {
    {"IP INITIAL", QT_TRANSLATE_NOOP("ReplyExplainer", "初始状态: 可以用 AT+CSTT 设置 APN")},
    {"IP START", QT_TRANSLATE_NOOP("ReplyExplainer", "已设置 APN, 下一步 AT+CIICR 激活移动场景")},
    {"IP CONFIG", QT_TRANSLATE_NOOP("ReplyExplainer", "正在激活移动场景")},
    {"IP GPRSACT", QT_TRANSLATE_NOOP("ReplyExplainer", "移动场景已激活, 下一步 AT+CIFSR 取得本机 IP 地址")},
    {"IP STATUS", QT_TRANSLATE_NOOP("ReplyExplainer", "已取得 IP 地址, 可以用 AT+CIPSTART 建立连接")},
    {"TCP CONNECTING", QT_TRANSLATE_NOOP("ReplyExplainer", "正在建立 TCP 连接")},
    {"UDP CONNECTING", QT_TRANSLATE_NOOP("ReplyExplainer", "正在建立 UDP 连接")},
    {"SERVER LISTENING", QT_TRANSLATE_NOOP("ReplyExplainer", "正在作为服务器监听")},
    {"CONNECT OK", QT_TRANSLATE_NOOP("ReplyExplainer", "连接已建立, 可以发送数据")},
    {"TCP CLOSING", QT_TRANSLATE_NOOP("ReplyExplainer", "正在关闭 TCP 连接")},
    {"UDP CLOSING", QT_TRANSLATE_NOOP("ReplyExplainer", "正在关闭 UDP 连接")},
    {"TCP CLOSED", QT_TRANSLATE_NOOP("ReplyExplainer", "TCP 连接已关闭")},
    {"UDP CLOSED", QT_TRANSLATE_NOOP("ReplyExplainer", "UDP 连接已关闭")},
    {"PDP DEACT", QT_TRANSLATE_NOOP("ReplyExplainer", "移动场景已被网络释放: 请用 AT+CIPSHUT 后重新开始")},
};

QString ExplainState(QByteArrayView line) {
    const auto value = ValueOf(line, "STATE:");
    if (!value)
        return {};
    for (const Words& w : kIpStates)
        if (*value == w.reply)
            return ReplyExplainer::tr("连接状态: %1").arg(Tr(w.words));
    return ReplyExplainer::tr("连接状态: %1").arg(Text(*value));
}

QString ExplainCmgs(QByteArrayView line) {
    const auto value = ValueOf(line, "+CMGS:");
    if (!value)
        return {};
    const auto mr = Number(*value);
    if (!mr || *mr > 255)
        return {};
    return ReplyExplainer::tr("短信已发出, 参考号 %1").arg(*mr);
}

QString Storage(QByteArrayView mem) {
    if (mem == "SM")
        return ReplyExplainer::tr("SIM 卡");
    if (mem == "ME")
        return ReplyExplainer::tr("模块存储器");
    return Text(mem);
}

QString ExplainCmti(QByteArrayView line) {
    const auto value = ValueOf(line, "+CMTI:");
    if (!value)
        return {};
    const auto fields = Fields(*value);
    if (!fields || fields->size() != 2)
        return {};
    const auto mem = Quoted((*fields)[0]);
    const auto index = Number((*fields)[1]);
    if (!mem || !index)
        return {};
    return ReplyExplainer::tr("收到新短信, 存在%1第 %2 条; 用 AT+CMGR=%2 读取").arg(Storage(*mem)).arg(*index);
}

QString ExplainClip(QByteArrayView line) {
    const auto value = ValueOf(line, "+CLIP:");
    if (!value)
        return {};
    const auto fields = Fields(*value);
    if (!fields || fields->size() < 2)
        return {};
    const auto number = Quoted((*fields)[0]);
    const auto type = Number((*fields)[1]);
    if (!number || !type)
        return {};
    if (number->isEmpty())
        return ReplyExplainer::tr("来电: 对方号码未显示");
    return *type == 145 ? ReplyExplainer::tr("来电: %1 (国际格式)").arg(Text(*number))
                        : ReplyExplainer::tr("来电: %1").arg(Text(*number));
}

// +CLCC: <id>,<dir>,<stat>,<mode>,<mpty>[,"<number>",<type>[,"<alpha>"]]
// at each change of a call (after AT+CLCC=1), or "+CLCC: <n>" for AT+CLCC?.
QString ExplainClcc(QByteArrayView line) {
    const auto value = ValueOf(line, "+CLCC:");
    if (!value)
        return {};
    const auto fields = Fields(*value);
    if (!fields)
        return {};
    if (fields->size() == 1) {
        const auto n = Number((*fields)[0]);
        if (!n || *n > 1)
            return {};
        return *n == 1 ? ReplyExplainer::tr("通话状态上报: 已打开 (每次变化都上报 +CLCC)")
                       : ReplyExplainer::tr("通话状态上报: 已关闭");
    }
    if (fields->size() < 5)
        return {};
    const auto id = Number((*fields)[0]);
    const auto dir = Number((*fields)[1]);
    const auto stat = Number((*fields)[2]);
    const auto mode = Number((*fields)[3]);
    if (!id || !dir || !stat || !mode || *dir > 1)
        return {};
    static const char* const kStates[] = {
        QT_TRANSLATE_NOOP("ReplyExplainer", "通话中"),   QT_TRANSLATE_NOOP("ReplyExplainer", "保持"),
        QT_TRANSLATE_NOOP("ReplyExplainer", "正在拨号"), QT_TRANSLATE_NOOP("ReplyExplainer", "对方振铃"),
        QT_TRANSLATE_NOOP("ReplyExplainer", "来电振铃"), QT_TRANSLATE_NOOP("ReplyExplainer", "等待中的来电"),
        QT_TRANSLATE_NOOP("ReplyExplainer", "已挂断"),
    };
    static const char* const kModes[] = {QT_TRANSLATE_NOOP("ReplyExplainer", "语音"),
                                         QT_TRANSLATE_NOOP("ReplyExplainer", "数据"),
                                         QT_TRANSLATE_NOOP("ReplyExplainer", "传真")};
    if (*stat > 6)
        return {};
    const QString state = Tr(kStates[*stat]);
    const QString kind = *mode <= 2 ? Tr(kModes[*mode]) : ReplyExplainer::tr("其他");
    const QString direction = *dir == 0 ? ReplyExplainer::tr("拨出") : ReplyExplainer::tr("来电");
    QString text = ReplyExplainer::tr("通话 %1 (%2, %3): %4").arg(*id).arg(direction, kind, state);
    if (fields->size() > 5)
        if (const auto number = Quoted((*fields)[5]); number && !number->isEmpty())
            text += ReplyExplainer::tr(", 号码 %1").arg(Text(*number));
    return text;
}

// +COLP: "<number>",<type>[,...]: the far end answered (after AT+COLP=1).
QString ExplainColp(QByteArrayView line) {
    const auto value = ValueOf(line, "+COLP:");
    if (!value)
        return {};
    const auto fields = Fields(*value);
    if (!fields || fields->empty())
        return {};
    if (fields->size() == 2 && !Quoted((*fields)[0])) {
        // AT+COLP? : <n>,<m>
        const auto n = Number((*fields)[0]);
        if (!n || *n > 1)
            return {};
        return *n == 1 ? ReplyExplainer::tr("接通号码上报: 已打开 (对方接听时上报 +COLP)")
                       : ReplyExplainer::tr("接通号码上报: 已关闭");
    }
    const auto number = Quoted((*fields)[0]);
    if (!number)
        return {};
    if (number->isEmpty())
        return ReplyExplainer::tr("对方已接听");
    return ReplyExplainer::tr("对方已接听: %1").arg(Text(*number));
}

// The LTE families' "VOICE CALL: BEGIN" and "VOICE CALL: END: <HHMMSS>".
QString ExplainVoiceCall(QByteArrayView line) {
    if (line == "VOICE CALL: BEGIN")
        return ReplyExplainer::tr("语音通话已接通");
    if (!line.startsWith("VOICE CALL: END"))
        return {};
    const QByteArrayView rest = TrimBlanks(line.sliced(std::min<qsizetype>(line.size(), 16)));
    if (rest.size() == 6 && std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const QString h = Latin(rest.first(2));
        const QString m = Latin(rest.sliced(2, 2));
        const QString sec = Latin(rest.sliced(4, 2));
        return ReplyExplainer::tr("语音通话已结束, 时长 %1:%2:%3").arg(h, m, sec);
    }
    return ReplyExplainer::tr("语音通话已结束");
}

// USSD text in UCS-2 (data coding scheme 72) arrives as hex digits.
QString UssdText(QByteArrayView str, int dcs) {
    if (dcs == 72 && str.size() % 4 == 0) {
        const QByteArray raw = QByteArray::fromHex(str.toByteArray());
        if (raw.size() * 2 == str.size()) {
            QString out;
            for (qsizetype i = 0; i + 1 < raw.size(); i += 2)
                out += QChar(static_cast<char16_t>((static_cast<unsigned char>(raw[i]) << 8) |
                                                   static_cast<unsigned char>(raw[i + 1])));
            return out;
        }
    }
    return Text(str);
}

QString ExplainCusd(QByteArrayView line) {
    const auto value = ValueOf(line, "+CUSD:");
    if (!value)
        return {};
    const auto fields = Fields(*value);
    if (!fields || fields->empty() || fields->size() > 3)
        return {};
    const auto m = Number((*fields)[0]);
    if (!m || *m > 5)
        return {};
    QString state;
    switch (*m) {
    case 0:
        state = ReplyExplainer::tr("无需进一步操作");
        break;
    case 1:
        state = ReplyExplainer::tr("网络等待回复: 用 AT+CUSD=1,\"<回复>\" 应答");
        break;
    case 2:
        state = ReplyExplainer::tr("会话已被网络结束");
        break;
    case 3:
        state = ReplyExplainer::tr("其他终端已应答");
        break;
    case 4:
        state = ReplyExplainer::tr("网络不支持此操作");
        break;
    default:
        state = ReplyExplainer::tr("网络超时");
        break;
    }
    if (fields->size() < 2)
        return ReplyExplainer::tr("USSD: %1").arg(state);
    const auto str = Quoted((*fields)[1]);
    if (!str)
        return {};
    const std::optional<int> dcs = fields->size() == 3 ? Number((*fields)[2]) : std::optional<int>(15);
    if (!dcs)
        return {};
    return ReplyExplainer::tr("USSD 回复: \"%1\" (%2)").arg(UssdText(*str, *dcs), state);
}

// The LTE families' socket results: "<err>" of +NETOPEN, +CIPOPEN, +CIPCLOSE
// and +NETCLOSE (the A76xx and SIM7600 TCP/IP manuals).
QString SocketError(int err) {
    switch (err) {
    case 0:
        return ReplyExplainer::tr("成功");
    case 1:
        return ReplyExplainer::tr("网络故障");
    case 2:
        return ReplyExplainer::tr("数据服务未开启");
    case 3:
        return ReplyExplainer::tr("参数错误");
    case 4:
        return ReplyExplainer::tr("不支持此操作");
    case 5:
        return ReplyExplainer::tr("创建套接字失败");
    case 6:
        return ReplyExplainer::tr("绑定套接字失败");
    case 7:
        return ReplyExplainer::tr("TCP 服务器已在监听");
    case 8:
        return ReplyExplainer::tr("忙");
    case 9:
        return ReplyExplainer::tr("仍有套接字打开");
    case 10:
        return ReplyExplainer::tr("超时");
    case 11:
        return ReplyExplainer::tr("域名解析失败");
    default:
        return ReplyExplainer::tr("未知错误 %1").arg(err);
    }
}

// The numbers after a tag's colon, blanks allowed; empty when any is not one.
std::vector<int> Numbers(QByteArrayView line, QByteArrayView tag) {
    const auto value = ValueOf(line, tag);
    if (!value)
        return {};
    std::vector<int> out;
    for (const QByteArray& f : value->toByteArray().split(',')) {
        bool ok = false;
        const int n = f.trimmed().toInt(&ok);
        if (!ok)
            return {};
        out.push_back(n);
    }
    return out;
}

QString ExplainNetOpen(QByteArrayView line) {
    const std::vector<int> n = Numbers(line, "+NETOPEN:");
    if (n.size() != 1)
        return {};
    // The same line answers AT+NETOPEN? with the service's state.
    if (n[0] == 0)
        return ReplyExplainer::tr("数据服务已开启 (作为 AT+NETOPEN? 的回复: 数据服务未开启)");
    if (n[0] == 1)
        return ReplyExplainer::tr("数据服务开启失败: 网络故障 (作为 AT+NETOPEN? 的回复: 数据服务已开启)");
    return ReplyExplainer::tr("数据服务开启失败: %1").arg(SocketError(n[0]));
}

QString ExplainSocketResult(QByteArrayView line, QByteArrayView tag, const char* what) {
    const std::vector<int> n = Numbers(line, tag);
    if (n.size() != 2)
        return {};
    return ReplyExplainer::tr("链路 %1 %2: %3").arg(n[0]).arg(ReplyExplainer::tr(what), SocketError(n[1]));
}

QString ExplainCipSend(QByteArrayView line) {
    const std::vector<int> n = Numbers(line, "+CIPSEND:");
    if (n.size() == 1)
        return ReplyExplainer::tr("一次最多可发送 %1 字节").arg(n[0]);
    if (n.size() != 3)
        return {};
    if (n[2] == -1)
        return ReplyExplainer::tr("链路 %1: 连接已断开, %2 字节未发出").arg(n[0]).arg(n[1]);
    if (n[2] != n[1])
        return ReplyExplainer::tr("链路 %1: 请求发送 %2 字节, 只发出 %3 字节; 此连接不能再用, 请关闭后重建")
            .arg(n[0]).arg(n[1]).arg(n[2]);
    return ReplyExplainer::tr("链路 %1: %2 字节已发出").arg(n[0]).arg(n[1]);
}

QString ExplainIpClose(QByteArrayView line) {
    const std::vector<int> n = Numbers(line, "+IPCLOSE:");
    if (n.size() != 2)
        return {};
    switch (n[1]) {
    case 0:
        return ReplyExplainer::tr("链路 %1 已关闭: 本端关闭").arg(n[0]);
    case 1:
        return ReplyExplainer::tr("链路 %1 已关闭: 对方关闭了连接").arg(n[0]);
    case 2:
        return ReplyExplainer::tr("链路 %1 已关闭: 发送超时").arg(n[0]);
    default:
        return ReplyExplainer::tr("链路 %1 已关闭 (原因 %2)").arg(n[0]).arg(n[1]);
    }
}

QString ExplainCipEvent(QByteArrayView line) {
    const auto value = ValueOf(line, "+CIPEVENT:");
    if (!value)
        return {};
    if (TrimBlanks(*value) == "NETWORK CLOSED UNEXPECTEDLY")
        return ReplyExplainer::tr("网络意外断开: 请关闭各连接, 用 AT+NETCLOSE 后重新 AT+NETOPEN");
    return ReplyExplainer::tr("TCP/IP 事件: %1").arg(Text(*value));
}

QString ExplainIpError(QByteArrayView line) {
    const auto value = ValueOf(line, "+IP ERROR:");
    if (!value)
        return {};
    const QByteArrayView text = TrimBlanks(*value);
    static const struct {
        const char* text;
        const char* words;
    } kTexts[] = {
        {"Network is already opened", QT_TRANSLATE_NOOP("ReplyExplainer", "数据服务已经开启")},
        {"Network is already closed", QT_TRANSLATE_NOOP("ReplyExplainer", "数据服务已经关闭")},
        {"Network not opened", QT_TRANSLATE_NOOP("ReplyExplainer", "数据服务未开启: 先用 AT+NETOPEN")},
        {"No data", QT_TRANSLATE_NOOP("ReplyExplainer", "没有待读取的数据")},
        {"Connection is already created", QT_TRANSLATE_NOOP("ReplyExplainer", "该链路的连接已经建立")},
        {"Connection is not created", QT_TRANSLATE_NOOP("ReplyExplainer", "该链路没有连接")},
        {"Invalid parameter", QT_TRANSLATE_NOOP("ReplyExplainer", "参数无效")},
        {"Operation not supported", QT_TRANSLATE_NOOP("ReplyExplainer", "不支持此操作")},
        {"DNS query failed", QT_TRANSLATE_NOOP("ReplyExplainer", "域名解析失败")},
        {"TCP busy", QT_TRANSLATE_NOOP("ReplyExplainer", "TCP 忙")},
        {"Sending time out", QT_TRANSLATE_NOOP("ReplyExplainer", "发送超时")},
        {"Connection time out", QT_TRANSLATE_NOOP("ReplyExplainer", "连接超时")},
        {"Open failure for network error", QT_TRANSLATE_NOOP("ReplyExplainer", "网络错误, 打开失败")},
        {"Sending failure for network error", QT_TRANSLATE_NOOP("ReplyExplainer", "网络错误, 发送失败")},
    };
    for (const auto& t : kTexts)
        if (text.compare(QByteArrayView(t.text), Qt::CaseInsensitive) == 0)
            return ReplyExplainer::tr("IP 错误: %1").arg(Tr(t.words));
    return ReplyExplainer::tr("IP 错误: %1").arg(Text(text));
}

// "+CPSI: <mode>,<status>,…": the serving cell. LTE measures come raw on the
// A76xx (RSRP 0..97 above -140 dBm) and in tenths on the SIM7600 (negative):
// the sign tells them apart.
QString ExplainCpsi(QByteArrayView line) {
    const auto value = ValueOf(line, "+CPSI:");
    if (!value)
        return {};
    const QList<QByteArray> f = value->toByteArray().split(',');
    const QByteArray mode = f.front().trimmed();
    if (mode == "NO SERVICE")
        return ReplyExplainer::tr("无服务: 模块没有找到可用的网络");
    const QString status = f.size() > 1 ? QString::fromLatin1(f[1].trimmed()) : QString();
    if (mode != "LTE" || f.size() < 14)
        return ReplyExplainer::tr("网络: %1, %2").arg(Text(mode), status);
    const bool tenths = f[11].trimmed().startsWith('-');
    const auto reading = ParseCpsi(line, tenths);
    if (!reading)
        return {};
    return ReplyExplainer::tr("网络: LTE, %1, 运营商代码 %2, %3; RSRP %4 dBm, RSRQ %5 dB, %n 格 (共 5 格)", nullptr,
                              reading->bars)
        .arg(status, QString::fromLatin1(f[2].trimmed()), QString::fromLatin1(reading->band))
        .arg(reading->rsrpDbm, 0, 'f', 1)
        .arg(reading->rsrqDb, 0, 'f', 1);
}

QString ExplainCnsmod(QByteArrayView line) {
    const std::vector<int> n = Numbers(line, "+CNSMOD:");
    if (n.size() != 2)
        return {};
    static const char* const kModes[] = {
        QT_TRANSLATE_NOOP("ReplyExplainer", "无服务"), "GSM", "GPRS", "EGPRS (EDGE)", "WCDMA",
        "HSDPA", "HSUPA", "HSPA", "LTE"};
    if (n[1] < 0 || n[1] > 8)
        return ReplyExplainer::tr("接入技术: 代码 %1").arg(n[1]);
    return ReplyExplainer::tr("接入技术: %1").arg(n[1] == 0 ? Tr(kModes[0]) : QString::fromLatin1(kModes[n[1]]));
}

constexpr Words kResults[] = {
    {"OK", QT_TRANSLATE_NOOP("ReplyExplainer", "成功: 命令已执行")},
    {"ERROR", QT_TRANSLATE_NOOP("ReplyExplainer", "失败: 命令有误或当前不能执行; 用 AT+CMEE=2 可让模块说明原因")},
    {"NO CARRIER", QT_TRANSLATE_NOOP("ReplyExplainer", "连接或通话已结束 (或未能接通)")},
    {"BUSY", QT_TRANSLATE_NOOP("ReplyExplainer", "对方忙")},
    {"NO ANSWER", QT_TRANSLATE_NOOP("ReplyExplainer", "对方无人接听")},
    {"NO DIALTONE", QT_TRANSLATE_NOOP("ReplyExplainer", "没有拨号音 (没有网络)")},
    {"RING", QT_TRANSLATE_NOOP("ReplyExplainer", "来电振铃")},
    {"CONNECT", QT_TRANSLATE_NOOP("ReplyExplainer", "已进入数据模式: 模块接收随后的数据")},
    {"CONNECT OK", QT_TRANSLATE_NOOP("ReplyExplainer", "TCP/UDP 连接已建立")},
    {"CONNECT FAIL", QT_TRANSLATE_NOOP("ReplyExplainer", "TCP/UDP 连接失败: 请检查地址、端口和 GPRS 状态")},
    {"ALREADY CONNECT", QT_TRANSLATE_NOOP("ReplyExplainer", "连接已经建立")},
    {"SEND OK", QT_TRANSLATE_NOOP("ReplyExplainer", "数据已发出并被对方确认")},
    {"SEND FAIL", QT_TRANSLATE_NOOP("ReplyExplainer", "数据发送失败")},
    {"CLOSE OK", QT_TRANSLATE_NOOP("ReplyExplainer", "连接已关闭")},
    {"CLOSED", QT_TRANSLATE_NOOP("ReplyExplainer", "对方已关闭连接")},
    {"SHUT OK", QT_TRANSLATE_NOOP("ReplyExplainer", "移动场景已关闭 (IP 协议栈已复位)")},
    {"+PDP: DEACT", QT_TRANSLATE_NOOP("ReplyExplainer", "网络释放了移动场景: 请用 AT+CIPSHUT 后重新开始")},
    {">", QT_TRANSLATE_NOOP("ReplyExplainer", "模块等待输入数据, 以 Ctrl-Z (0x1A) 结束, ESC 取消")},
};

} // namespace

QString ReplyExplainer::CmeErrorText(int code) {
    const ErrorCode* e = FindCode(kCme, code);
    return e ? Tr(e->words) : UnknownError(code);
}

QString ReplyExplainer::CmsErrorText(int code) {
    const ErrorCode* e = FindCode(kCms, code);
    return e ? Tr(e->words) : UnknownError(code);
}

QList<int> ReplyExplainer::CmeCodes() {
    QList<int> out;
    for (const ErrorCode& e : kCme)
        out << e.code;
    return out;
}

QList<int> ReplyExplainer::CmsCodes() {
    QList<int> out;
    for (const ErrorCode& e : kCms)
        out << e.code;
    return out;
}

QString ReplyExplainer::ModuleReportText(QByteArrayView line) {
    line = TrimBlanks(line);
    if (IsRestartGreeting(line))
        return tr("模块已重启, 请重新初始化");
    if (line == "SMS DONE")
        return tr("短信功能就绪");
    if (line == "PB DONE")
        return tr("电话簿就绪");
    if (line == "Call Ready")
        return tr("通话功能就绪");
    if (line == "SMS Ready")
        return tr("短信功能就绪");
    if (line == "NORMAL POWER DOWN")
        return tr("模块已关机");
    if (line == "UNDER-VOLTAGE POWER DOWN")
        return tr("电压过低, 模块已关机");
    if (line.startsWith("UNDER-VOLTAGE"))
        return tr("欠压警告: 请检查电源");
    if (line == "OVER-VOLTAGE POWER DOWN")
        return tr("电压过高, 模块已关机");
    if (line.startsWith("OVER-VOLTAGE"))
        return tr("过压警告: 请检查电源");
    if (const auto mode = ValueOf(line, "+CFUN:")) {
        if (*mode == "1")
            return tr("模块功能: 全功能");
        if (*mode == "0")
            return tr("模块功能: 最少功能");
        if (*mode == "4")
            return tr("模块功能: 射频关闭");
        return tr("模块功能: %1").arg(Latin(*mode));
    }
    return {};
}

QString ReplyExplainer::ExplainLine(QByteArrayView raw) {
    const QByteArrayView line = TrimBlanks(raw);
    if (line.isEmpty() || line.size() > kLineMax)
        return {};
    if (const auto v = ValueOf(line, "+CME ERROR:"))
        return ExplainError(*v, false);
    if (const auto v = ValueOf(line, "+CMS ERROR:"))
        return ExplainError(*v, true);
    for (const Words& w : kResults)
        if (line == w.reply)
            return Tr(w.words);
    const QString report = ModuleReportText(line);
    if (!report.isEmpty())
        return report;
    if (line.startsWith("VOICE CALL:"))
        if (const QString call = ExplainVoiceCall(line); !call.isEmpty())
            return call;

    using Explain = QString (*)(QByteArrayView);
    struct Info {
        const char* tag;
        Explain explain;
    };
    static constexpr Info kInfo[] = {
        {"+CSQ:", ExplainCsq},
        {"+CREG:", [](QByteArrayView l) { return ExplainRegistration(l, "+CREG:", false); }},
        {"+CGREG:", [](QByteArrayView l) { return ExplainRegistration(l, "+CGREG:", true); }},
        {"+CPIN:", ExplainCpin},
        {"+COPS:", ExplainCops},
        {"+CGATT:", ExplainCgatt},
        {"+CBC:", ExplainCbc},
        {"+CCLK:", ExplainCclk},
        {"STATE:", ExplainState},
        {"+CMGS:", ExplainCmgs},
        {"+CMTI:", ExplainCmti},
        {"+CLIP:", ExplainClip},
        {"+CLCC:", ExplainClcc},
        {"+COLP:", ExplainColp},
        {"+CUSD:", ExplainCusd},
        {"+CEREG:", [](QByteArrayView l) { return ExplainRegistration(l, "+CEREG:", false); }},
        {"+CPSI:", ExplainCpsi},
        {"+CNSMOD:", ExplainCnsmod},
        {"+NETOPEN:", ExplainNetOpen},
        {"+CIPOPEN:", [](QByteArrayView l) { return ExplainSocketResult(l, "+CIPOPEN:", QT_TRANSLATE_NOOP("ReplyExplainer", "打开")); }},
        {"+CIPCLOSE:", [](QByteArrayView l) { return ExplainSocketResult(l, "+CIPCLOSE:", QT_TRANSLATE_NOOP("ReplyExplainer", "关闭")); }},
        {"+NETCLOSE:", [](QByteArrayView l) {
             const std::vector<int> n = Numbers(l, "+NETCLOSE:");
             return n.size() == 1 ? ReplyExplainer::tr("数据服务关闭: %1").arg(SocketError(n[0])) : QString();
         }},
        {"+CIPSEND:", ExplainCipSend},
        {"+IPCLOSE:", ExplainIpClose},
        {"+CIPEVENT:", ExplainCipEvent},
        {"+IP ERROR:", ExplainIpError},
    };
    for (const Info& i : kInfo) {
        const auto value = ValueOf(line, i.tag);
        if (!value)
            continue;
        // The reply to a test command ("AT+CSQ=?") lists what may be set.
        if (value->startsWith('('))
            return tr("%1 可设置的取值范围").arg(QLatin1StringView(i.tag).chopped(1));
        const QString text = i.explain(line);
        if (!text.isEmpty())
            return text;
        return tr("%1 回复, 但内容无法解读: %2")
            .arg(QLatin1StringView(i.tag).chopped(1), Text(value->first(std::min<qsizetype>(value->size(), 64))));
    }
    return {};
}

QStringList ReplyExplainer::ExplainReply(QByteArrayView bytes) {
    QStringList out;
    // Framed as the router frames them: the ">" prompt has no line end
    // ("\r\n> "), and a line still without its end counts as one.
    LineFramer framer;
    framer.SetPromptAnywhere(true);
    std::vector<FramedUnit> units;
    framer.Feed(bytes, units);
    if (auto rest = framer.Flush())
        units.push_back(std::move(*rest));
    for (const FramedUnit& u : units) {
        QByteArrayView line = u.line;
        if (u.kind == FramedUnit::Fragment)
            line = LineFramer::Trimmed(QByteArrayView(u.bytes).trimmed());
        else if (u.kind != FramedUnit::Line && u.kind != FramedUnit::Prompt && u.kind != FramedUnit::Entry)
            continue;
        const QString text = ExplainLine(line);
        if (!text.isEmpty())
            out << text;
    }
    return out;
}
