/*
 * Holds a fixed table of modem commands and turns it into translated entries, and tests such an
 * entry against a search text. The table keeps untranslated literals; translation happens when the
 * list is built, and the search then works on the finished entries, so it sees the group and
 * meaning in the language they were built in. Nothing here talks to a port or keeps state between
 * calls, and the two functions depend on each other only through the entry type.
 */
#include "serial/AtCatalogue.h"

#include <QStringList>

namespace {

// The values index kGroups, so both must keep the same order. GroupCount stays last: with Identity
// at 0 and Power at 5 it comes to 6, the size of that array.
enum Group { Identity, Network, Sms, Gprs, Calls, Power, GroupCount };

// The macro only marks a literal for extraction and leaves it as it is; the lookup happens in
// Entries(). The text is itself the lookup key, so rewording it here loses its translation until
// the translation files follow. A group added to the enum without a name here would still compile
// and leave a null pointer.
const char* const kGroups[GroupCount] = {
    QT_TRANSLATE_NOOP("AtCatalogue", "识别"),          QT_TRANSLATE_NOOP("AtCatalogue", "网络"),
    QT_TRANSLATE_NOOP("AtCatalogue", "短信"),          QT_TRANSLATE_NOOP("AtCatalogue", "GPRS 与 TCP"),
    QT_TRANSLATE_NOOP("AtCatalogue", "通话"),          QT_TRANSLATE_NOOP("AtCatalogue", "电源与时钟"),
};

struct Raw {
    Group group;
    // Plain ASCII, as is command: both are read as Latin-1, which would turn each byte of a
    // Chinese character into a character of its own.
    const char* syntax;
    // A concrete instance of the syntax, with placeholders filled in: "ATE<n>" becomes "ATE0".
    // Without placeholders the two are equal.
    const char* command;
    // Source text and translation key in one; without a matching translation this text itself is
    // shown.
    const char* meaning;
};

// Commands go to the module as written here: never translated.
constexpr Raw kEntries[] = {
    {Identity, "AT", "AT", QT_TRANSLATE_NOOP("AtCatalogue", "测试模块是否应答 (也用于自动波特率同步)")},
    {Identity, "ATI", "ATI", QT_TRANSLATE_NOOP("AtCatalogue", "显示产品信息")},
    {Identity, "AT+CGMI", "AT+CGMI", QT_TRANSLATE_NOOP("AtCatalogue", "读取制造商")},
    {Identity, "AT+CGMM", "AT+CGMM", QT_TRANSLATE_NOOP("AtCatalogue", "读取型号")},
    {Identity, "AT+CGMR", "AT+CGMR", QT_TRANSLATE_NOOP("AtCatalogue", "读取软件版本")},
    {Identity, "AT+CGSN", "AT+CGSN", QT_TRANSLATE_NOOP("AtCatalogue", "读取 IMEI (模块序列号)")},
    {Identity, "AT+CIMI", "AT+CIMI", QT_TRANSLATE_NOOP("AtCatalogue", "读取 IMSI (SIM 卡用户号)")},
    {Identity, "AT+CCID", "AT+CCID", QT_TRANSLATE_NOOP("AtCatalogue", "读取 SIM 卡的 ICCID")},
    {Identity, "ATE<n>", "ATE0", QT_TRANSLATE_NOOP("AtCatalogue", "关闭 (0) 或打开 (1) 命令回显")},
    {Identity, "AT+CMEE=<n>", "AT+CMEE=2", QT_TRANSLATE_NOOP("AtCatalogue", "错误报告: 0 只报 ERROR, 1 数字代码, 2 文字说明")},
    {Network, "AT+CPIN?", "AT+CPIN?", QT_TRANSLATE_NOOP("AtCatalogue", "查询 SIM 卡状态 (是否需要 PIN)")},
    {Network, "AT+CPIN=\"<pin>\"", "AT+CPIN=\"1234\"", QT_TRANSLATE_NOOP("AtCatalogue", "输入 SIM 卡 PIN 码")},
    {Network, "AT+CSQ", "AT+CSQ", QT_TRANSLATE_NOOP("AtCatalogue", "查询信号强度")},
    {Network, "AT+CREG?", "AT+CREG?", QT_TRANSLATE_NOOP("AtCatalogue", "查询网络注册状态")},
    {Network, "AT+CREG=<n>", "AT+CREG=2", QT_TRANSLATE_NOOP("AtCatalogue", "注册状态变化时主动报告 (2: 带位置区和小区)")},
    {Network, "AT+COPS?", "AT+COPS?", QT_TRANSLATE_NOOP("AtCatalogue", "查询当前运营商")},
    {Network, "AT+COPS=?", "AT+COPS=?", QT_TRANSLATE_NOOP("AtCatalogue", "搜索可用运营商 (可能需要数十秒)")},
    {Network, "AT+CUSD=1,\"<code>\"", "AT+CUSD=1,\"*100#\"", QT_TRANSLATE_NOOP("AtCatalogue", "发送 USSD 查询 (如话费余额)")},
    {Sms, "AT+CMGF=<mode>", "AT+CMGF=1", QT_TRANSLATE_NOOP("AtCatalogue", "短信格式: 0 PDU 模式, 1 文本模式")},
    {Sms, "AT+CSCA?", "AT+CSCA?", QT_TRANSLATE_NOOP("AtCatalogue", "查询短信中心号码")},
    {Sms, "AT+CSCA=\"<number>\"", "AT+CSCA=\"+8613800100500\"", QT_TRANSLATE_NOOP("AtCatalogue", "设置短信中心号码")},
    {Sms, "AT+CNMI=<mode>,<mt>", "AT+CNMI=2,1", QT_TRANSLATE_NOOP("AtCatalogue", "新短信到达时报告 +CMTI")},
    {Sms, "AT+CMGL=<stat>", "AT+CMGL=4", QT_TRANSLATE_NOOP("AtCatalogue", "列出短信 (PDU 模式: 4 全部; 文本模式: \"ALL\")")},
    {Sms, "AT+CMGR=<index>", "AT+CMGR=1", QT_TRANSLATE_NOOP("AtCatalogue", "读取指定位置的短信")},
    {Sms, "AT+CMGD=<index>", "AT+CMGD=1", QT_TRANSLATE_NOOP("AtCatalogue", "删除指定位置的短信")},
    {Sms, "AT+CMGS=\"<number>\"", "AT+CMGS=\"10086\"", QT_TRANSLATE_NOOP("AtCatalogue", "文本模式发送短信: 等 \">\" 后输入内容, 以 Ctrl-Z (0x1A) 结束")},
    {Sms, "AT+CPMS?", "AT+CPMS?", QT_TRANSLATE_NOOP("AtCatalogue", "查询短信存储器的用量")},
    {Gprs, "AT+CGATT?", "AT+CGATT?", QT_TRANSLATE_NOOP("AtCatalogue", "查询 GPRS 是否附着")},
    {Gprs, "AT+CGREG?", "AT+CGREG?", QT_TRANSLATE_NOOP("AtCatalogue", "查询 GPRS 注册状态")},
    {Gprs, "AT+CSTT=\"<apn>\"", "AT+CSTT=\"CMNET\"", QT_TRANSLATE_NOOP("AtCatalogue", "设置 APN, 开始任务")},
    {Gprs, "AT+CIICR", "AT+CIICR", QT_TRANSLATE_NOOP("AtCatalogue", "激活移动场景 (建立 GPRS 连接)")},
    {Gprs, "AT+CIFSR", "AT+CIFSR", QT_TRANSLATE_NOOP("AtCatalogue", "读取本机 IP 地址")},
    {Gprs, "AT+CIPSTATUS", "AT+CIPSTATUS", QT_TRANSLATE_NOOP("AtCatalogue", "查询 TCP/IP 连接状态")},
    {Gprs, "AT+CIPSTART=\"TCP\",\"<host>\",<port>", "AT+CIPSTART=\"TCP\",\"example.com\",80", QT_TRANSLATE_NOOP("AtCatalogue", "建立 TCP 连接")},
    {Gprs, "AT+CIPSEND", "AT+CIPSEND", QT_TRANSLATE_NOOP("AtCatalogue", "发送数据: 等 \">\" 后输入, 以 Ctrl-Z 结束")},
    {Gprs, "AT+CIPCLOSE", "AT+CIPCLOSE", QT_TRANSLATE_NOOP("AtCatalogue", "关闭 TCP 连接")},
    {Gprs, "AT+CIPSHUT", "AT+CIPSHUT", QT_TRANSLATE_NOOP("AtCatalogue", "关闭移动场景 (复位 IP 协议栈)")},
    {Calls, "ATD<number>;", "ATD10086;", QT_TRANSLATE_NOOP("AtCatalogue", "拨打语音电话 (分号不能少)")},
    {Calls, "ATA", "ATA", QT_TRANSLATE_NOOP("AtCatalogue", "接听来电")},
    {Calls, "ATH", "ATH", QT_TRANSLATE_NOOP("AtCatalogue", "挂断电话")},
    {Calls, "AT+CLIP=<n>", "AT+CLIP=1", QT_TRANSLATE_NOOP("AtCatalogue", "来电时显示对方号码 (+CLIP)")},
    {Calls, "AT+CLCC", "AT+CLCC", QT_TRANSLATE_NOOP("AtCatalogue", "列出当前通话")},
    {Power, "AT+CBC", "AT+CBC", QT_TRANSLATE_NOOP("AtCatalogue", "查询电源电压和电量")},
    {Power, "AT+CFUN?", "AT+CFUN?", QT_TRANSLATE_NOOP("AtCatalogue", "查询模块功能状态")},
    {Power, "AT+CFUN=<fun>", "AT+CFUN=1", QT_TRANSLATE_NOOP("AtCatalogue", "设置功能: 0 最少, 1 全功能, 4 关闭射频")},
    {Power, "AT+CPOWD=1", "AT+CPOWD=1", QT_TRANSLATE_NOOP("AtCatalogue", "正常关机")},
    {Power, "AT+CCLK?", "AT+CCLK?", QT_TRANSLATE_NOOP("AtCatalogue", "读取模块时钟")},
    {Power, "AT+CCLK=\"<yy/MM/dd,hh:mm:ss+zz>\"", "AT+CCLK=\"26/01/01,12:00:00+32\"", QT_TRANSLATE_NOOP("AtCatalogue", "设置模块时钟 (时区以 15 分钟为单位)")},
    {Power, "AT&W", "AT&W", QT_TRANSLATE_NOOP("AtCatalogue", "保存当前设置")},
};

} // namespace

// Builds a new list on each call, so a list kept across a language change still holds the old
// texts. The context passed to translate must equal the one in the table's macros, or no
// translation is found.
QList<AtCatalogue::Entry> AtCatalogue::Entries() {
    QList<Entry> out;
    // Table order is kept, and the rows of a group stand together there, so the result comes out
    // already grouped.
    for (const Raw& r : kEntries)
        out.push_back({QCoreApplication::translate("AtCatalogue", kGroups[r.group]), QString::fromLatin1(r.syntax),
                       QString::fromLatin1(r.command), QCoreApplication::translate("AtCatalogue", r.meaning)});
    return out;
}

bool AtCatalogue::Matches(const Entry& e, const QString& search) {
    // Only the space character separates words; a tab stays part of its word. Skipping empty parts
    // makes leading or doubled spaces harmless.
    const QStringList words = search.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& w : words) {
        // Each word may be found in a different field, but one found in none rejects the entry.
        // "cpin 1234" matches the PIN entry: "cpin" is in its syntax, "1234" only in its command.
        // "cpin 99" fails on the second word.
        if (!e.syntax.contains(w, Qt::CaseInsensitive) && !e.command.contains(w, Qt::CaseInsensitive) &&
            !e.meaning.contains(w, Qt::CaseInsensitive) && !e.group.contains(w, Qt::CaseInsensitive))
            return false;
    }
    // An empty or blank search has no words, skips the loop and matches every entry.
    return true;
}
