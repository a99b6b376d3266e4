// The reply explainer against the code tables of 3GPP TS 27.007 9.2,
// TS 27.005 3.2.5 and the SIM900 AT manual, restated here on purpose: every
// code has words in Chinese and in the English catalogue, numeric and
// verbose forms say the same, unknown codes say their number, and malformed
// or foreign lines are never mistaken for a reply.
#include "serial/AtCatalogue.h"
#include "serial/ReplyExplainer.h"
#include "platform/UiLanguage.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <span>

namespace {

struct Code {
    int code;
    const char* verbose;
};

// +CME ERROR: TS 27.007 9.2.1 (general), 9.2.2 (GPRS) and the SIM900 manual.
const Code kCme[] = {
    {0, "phone failure"}, {1, "no connection to phone"}, {2, "phone-adaptor link reserved"},
    {3, "operation not allowed"}, {4, "operation not supported"}, {5, "PH-SIM PIN required"},
    {6, "PH-FSIM PIN required"}, {7, "PH-FSIM PUK required"}, {10, "SIM not inserted"},
    {11, "SIM PIN required"}, {12, "SIM PUK required"}, {13, "SIM failure"}, {14, "SIM busy"},
    {15, "SIM wrong"}, {16, "incorrect password"}, {17, "SIM PIN2 required"}, {18, "SIM PUK2 required"},
    {20, "memory full"}, {21, "invalid index"}, {22, "not found"}, {23, "memory failure"},
    {24, "text string too long"}, {25, "invalid characters in text string"}, {26, "dial string too long"},
    {27, "invalid characters in dial string"}, {30, "no network service"}, {31, "network timeout"},
    {32, "network not allowed - emergency calls only"}, {40, "network personalization PIN required"},
    {41, "network personalization PUK required"}, {42, "network subset personalization PIN required"},
    {43, "network subset personalization PUK required"}, {44, "service provider personalization PIN required"},
    {45, "service provider personalization PUK required"}, {46, "corporate personalization PIN required"},
    {47, "corporate personalization PUK required"}, {99, "resource limitation"}, {100, "unknown"},
    {103, "Illegal MS"}, {106, "Illegal ME"}, {107, "GPRS services not allowed"}, {111, "PLMN not allowed"},
    {112, "Location area not allowed"}, {113, "Roaming not allowed in this location area"},
    {132, "service option not supported"}, {133, "requested service option not subscribed"},
    {134, "service option temporarily out of order"}, {148, "unspecified GPRS error"},
    {149, "PDP authentication failure"}, {150, "invalid mobile class"},
    {256, "operation temporarily not allowed"}, {257, "call barred"}, {258, "phone is busy"},
    {259, "user abort"}, {260, "invalid dial string"}, {261, "ss not executed"}, {262, "SIM blocked"},
    {263, "invalid block"}, {754, "invalid SIM command"}, {755, "invalid File Id"},
    {756, "missing required P1/2/3 parameter"}, {757, "invalid P1/2/3 parameter"},
    {758, "missing required command data"}, {759, "invalid characters in command data"},
    {765, "Invalid input value"}, {766, "Unsupported mode"}, {767, "Operation failed"},
    {768, "Mux already running"}, {769, "Unable to get control"}, {770, "SIM network reject"},
    {771, "Call setup in progress"}, {772, "SIM powered down"}, {773, "SIM file not present"},
};

// +CMS ERROR: TS 24.011 E-2 and TS 23.040 9.2.3.22 causes as TS 27.005
// carries them, TS 27.005's own 300..500, and the SIM900 manual's from 512.
const Code kCms[] = {
    {1, "Unassigned (unallocated) number"}, {8, "Operator determined barring"}, {10, "Call barred"},
    {17, "Network failure"}, {21, "Short message transfer rejected"}, {22, "Memory capacity exceeded"},
    {27, "Destination out of service"}, {28, "Unidentified subscriber"}, {29, "Facility rejected"},
    {30, "Unknown subscriber"}, {38, "Network out of order"}, {41, "Temporary failure"}, {42, "Congestion"},
    {47, "Resources unavailable, unspecified"}, {50, "Requested facility not subscribed"},
    {69, "Requested facility not implemented"}, {81, "Invalid short message transfer reference value"},
    {95, "Invalid message, unspecified"}, {96, "Invalid mandatory information"},
    {97, "Message type non-existent or not implemented"},
    {98, "Message not compatible with short message protocol state"},
    {99, "Information element non-existent or not implemented"}, {111, "Protocol error, unspecified"},
    {127, "Interworking, unspecified"}, {128, "Telematic interworking not supported"},
    {129, "Short message Type 0 not supported"}, {130, "Cannot replace short message"},
    {143, "Unspecified TP-PID error"}, {144, "Data coding scheme (alphabet) not supported"},
    {145, "Message class not supported"}, {159, "Unspecified TP-DCS error"},
    {160, "Command cannot be actioned"}, {161, "Command unsupported"}, {175, "Unspecified TP-Command error"},
    {176, "TPDU not supported"}, {192, "SC busy"}, {193, "No SC subscription"}, {194, "SC system failure"},
    {195, "Invalid SME address"}, {196, "Destination SME barred"}, {197, "SM Rejected-Duplicate SM"},
    {198, "TP-VPF not supported"}, {199, "TP-VP not supported"}, {208, "(U)SIM SMS storage full"},
    {209, "No SMS storage capability in (U)SIM"}, {210, "Error in MS"}, {211, "Memory Capacity Exceeded"},
    {212, "(U)SIM Application Toolkit Busy"}, {213, "(U)SIM data download error"},
    {255, "Unspecified error cause"}, {300, "ME failure"}, {301, "SMS service of ME reserved"},
    {302, "operation not allowed"}, {303, "operation not supported"}, {304, "invalid PDU mode parameter"},
    {305, "invalid text mode parameter"}, {310, "SIM not inserted"}, {311, "SIM PIN required"},
    {312, "PH-SIM PIN required"}, {313, "SIM failure"}, {314, "SIM busy"}, {315, "SIM wrong"},
    {316, "SIM PUK required"}, {317, "SIM PIN2 required"}, {318, "SIM PUK2 required"},
    {320, "memory failure"}, {321, "invalid memory index"}, {322, "memory full"},
    {330, "SMSC address unknown"}, {331, "no network service"}, {332, "network timeout"},
    {340, "no +CNMA acknowledgement expected"}, {500, "unknown error"}, {512, "user abort"},
    {513, "unable to store"}, {514, "invalid status"}, {515, "device busy or invalid character in string"},
    {516, "invalid length"}, {517, "invalid character in PDU"}, {518, "invalid parameter"},
    {519, "invalid length or character"}, {520, "invalid character in text"}, {521, "timer expired"},
    {522, "Operation temporary not allowed"}, {532, "SIM not ready"}, {534, "Cell broadcast error unknown"},
    {535, "Protocol stack busy"}, {538, "invalid parameter"},
};

bool HasChinese(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

// Letters and digits, lower case: how verbose words are compared.
QByteArray Folded(const char* words) {
    QByteArray out;
    for (const char* p = words; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return out;
}

QString Line(const char* line) { return ReplyExplainer::ExplainLine(QByteArrayView(line)); }

// A QCoreApplication with the English catalogue for the length of a test.
class English {
public:
    English() : m_app(m_argc, m_argv) {
        m_loaded = platform::LoadUiCatalogue(platform::UiLanguage::English, m_translator) &&
                   QCoreApplication::installTranslator(&m_translator);
    }
    ~English() { QCoreApplication::removeTranslator(&m_translator); }
    bool Loaded() const { return m_loaded; }

private:
    int m_argc = 1;
    char m_name[8] = "test";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication m_app;
    QTranslator m_translator;
    bool m_loaded = false;
};

} // namespace

TEST(ReplyExplainer, shouldHaveWordsForEveryCodeOfTheTablesInBothLanguages) {
    for (const auto& [table, sms] :
         {std::pair{std::span<const Code>(kCme), false}, std::pair{std::span<const Code>(kCms), true}}) {
        for (const Code& c : table) {
            const QString words = sms ? ReplyExplainer::CmsErrorText(c.code) : ReplyExplainer::CmeErrorText(c.code);
            EXPECT_TRUE(HasChinese(words)) << c.code;
            EXPECT_FALSE(words.startsWith(QStringLiteral("未知错误 "))) << (sms ? "CMS " : "CME ") << c.code;
        }
    }
    // Every code with words of its own is one of the tables'.
    EXPECT_EQ(ReplyExplainer::CmeCodes().size(), std::size(kCme));
    EXPECT_EQ(ReplyExplainer::CmsCodes().size(), std::size(kCms));

    English english;
    ASSERT_TRUE(english.Loaded());
    for (const Code& c : kCme) {
        const QString words = ReplyExplainer::CmeErrorText(c.code);
        EXPECT_FALSE(words.isEmpty());
        EXPECT_FALSE(HasChinese(words)) << "CME " << c.code << ": " << words.toStdString();
    }
    for (const Code& c : kCms) {
        const QString words = ReplyExplainer::CmsErrorText(c.code);
        EXPECT_FALSE(words.isEmpty());
        EXPECT_FALSE(HasChinese(words)) << "CMS " << c.code << ": " << words.toStdString();
    }
    // The information lines and the catalogue of commands too.
    for (const char* line : {"+CSQ: 20,0", "+CREG: 2,1,\"1A2B\",\"0C3D\"", "+CPIN: SIM PIN", "+CBC: 0,80,4012",
                             "+CCLK: \"26/12/17,15:04:05+32\"", "STATE: IP GPRSACT", "+CMTI: \"SM\",3",
                             "+CME ERROR: 999", "ERROR"})
        EXPECT_FALSE(HasChinese(Line(line))) << line << ": " << Line(line).toStdString();
    for (const AtCatalogue::Entry& e : AtCatalogue::Entries())
        EXPECT_FALSE(HasChinese(e.group + e.meaning)) << e.syntax.toStdString();
}

TEST(ReplyExplainer, shouldSayTheSameForNumericAndVerboseErrors) {
    for (const Code& c : kCme) {
        const QString numeric = Line(QByteArray("+CME ERROR: " + QByteArray::number(c.code)).constData());
        const QString verbose = Line(QByteArray(QByteArray("+CME ERROR: ") + c.verbose).constData());
        EXPECT_EQ(numeric, verbose) << c.verbose;
        EXPECT_TRUE(numeric.contains(ReplyExplainer::CmeErrorText(c.code)));
    }
    for (const Code& c : kCms) {
        const QString numeric = Line(QByteArray("+CMS ERROR: " + QByteArray::number(c.code)).constData());
        const QString verbose = Line(QByteArray(QByteArray("+CMS ERROR: ") + c.verbose).constData());
        // A few codes share their words ("invalid parameter", "memory
        // capacity exceeded"): the words name the first.
        if (std::any_of(kCms, &c, [&c](const Code& earlier) { return Folded(earlier.verbose) == Folded(c.verbose); }))
            continue;
        EXPECT_EQ(numeric, verbose) << c.verbose;
    }
    // Firmware differs in case, spacing and punctuation of the words.
    EXPECT_EQ(Line("+CME ERROR: SIM NOT INSERTED"), Line("+CME ERROR: 10"));
    EXPECT_EQ(Line("+CME ERROR: network not allowed, emergency calls only"), Line("+CME ERROR: 32"));
    EXPECT_EQ(Line("  +CMS ERROR:304  "), Line("+CMS ERROR: 304"));
}

TEST(ReplyExplainer, shouldExplainErrorsWithTheirNumber) {
    EXPECT_EQ(Line("+CME ERROR: 10"), QStringLiteral("设备错误 10: 未插入 SIM 卡"));
    EXPECT_EQ(Line("+CMS ERROR: 330"), QStringLiteral("短信错误 330: 短信中心号码未知: 请用 AT+CSCA 设置"));
    // Unknown codes say so, with the number; never nothing.
    EXPECT_EQ(Line("+CME ERROR: 999"), QStringLiteral("设备错误 999: 未知错误 999"));
    EXPECT_EQ(Line("+CMS ERROR: 600"), QStringLiteral("短信错误 600: 未知错误 600"));
    EXPECT_EQ(Line("+CME ERROR: 123456"), QStringLiteral("设备错误 123456: 未知错误 123456"));
    EXPECT_EQ(ReplyExplainer::CmeErrorText(-1), QStringLiteral("未知错误 -1"));
    EXPECT_EQ(Line("+CME ERROR: flux capacitor"), QStringLiteral("设备错误: 未知错误 \"flux capacitor\""));
    EXPECT_EQ(Line("+CME ERROR:"), QStringLiteral("设备错误: 模块没有给出错误原因"));
    // A number too long for any table is not read as a smaller one.
    EXPECT_EQ(Line("+CME ERROR: 99999999999"), QStringLiteral("设备错误: 未知错误 \"99999999999\""));
}

TEST(ReplyExplainer, shouldDecodeTheCommonInformationReplies) {
    const struct {
        const char* line;
        const char* words;
    } rows[] = {
        {"+CSQ: 20,0", "信号: -73 dBm, 5 格 (共 5 格); 误码率等级 0 (0 最好, 7 最差)"},
        {"+CSQ: 5,99", "信号: -103 dBm, 1 格 (共 5 格)"},
        {"+CSQ: 0,99", "信号: -113 dBm 或更低, 0 格 (共 5 格)"},
        {"+CSQ: 31,99", "信号: -51 dBm 或更高, 5 格 (共 5 格)"},
        {"+CSQ: 99,99", "信号: 无信号 (无法检测), 请检查天线"},
        {"+CREG: 0,1", "网络注册: 已注册, 可以发送短信"},
        {"+CREG: 0,5", "网络注册: 已注册 (漫游), 可以发送短信"},
        {"+CREG: 0,3", "网络注册: 网络拒绝注册: 请检查 SIM 卡是否停机或欠费"},
        {"+CREG: 2,1,\"1A2B\",\"0C3D\"", "网络注册: 已注册, 可以发送短信; 位置区 LAC 1A2B (6699), 小区 ID 0C3D (3133)"},
        {"+CREG: 2", "网络注册: 正在搜索网络, 请稍候"},
        {"+CREG: 4", "网络注册: 注册状态未知"},
        {"+CGREG: 0,1", "GPRS 注册: GPRS 已注册 (本地网)"},
        {"+CGREG: 1,\"00A1\",\"1F2E\"", "GPRS 注册: GPRS 已注册 (本地网); 位置区 LAC 00A1 (161), 小区 ID 1F2E (7982)"},
        {"+CGREG: 0,3", "GPRS 注册: GPRS 注册被拒绝"},
        {"+CPIN: READY", "SIM 卡就绪, 不需要密码"},
        {"+CPIN: SIM PIN", "需要 SIM 卡 PIN: 请先解锁 SIM 卡 (AT+CPIN=<PIN>)"},
        {"+CPIN: SIM PUK", "SIM 卡已锁定, 需要 PUK: 请联系运营商"},
        {"+CPIN: NOT INSERTED", "未检测到 SIM 卡: 请插入 SIM 卡"},
        {"+CPIN: SIM PIN2", "SIM 卡可用; 个别功能需要 PIN2 码"},
        {"+COPS: 0,0,\"CHINA MOBILE\"", "运营商: CHINA MOBILE (自动选网)"},
        {"+COPS: 0,2,\"46000\"", "运营商代码 (MCC+MNC): 46000 (自动选网)"},
        {"+COPS: 0", "运营商: 尚未选定 (自动选网)"},
        {"+CGATT: 1", "GPRS 已附着, 可以建立数据连接"},
        {"+CGATT: 0", "GPRS 未附着, 暂时不能上网"},
        {"+CBC: 0,80,4012", "电源: 电压 4012 mV (4.01 V), 电量 80%, 未在充电"},
        {"+CBC: 1,100,4200", "电源: 电压 4200 mV (4.20 V), 电量 100%, 正在充电"},
        {"+CCLK: \"26/12/17,15:04:05+32\"", "模块时钟: 2026-12-17 15:04:05 (UTC+8:00)"},
        {"+CCLK: \"04/01/01,00:00:00-02\"", "模块时钟: 2004-01-01 00:00:00 (UTC-0:30)"},
        {"STATE: IP INITIAL", "连接状态: 初始状态: 可以用 AT+CSTT 设置 APN"},
        {"STATE: CONNECT OK", "连接状态: 连接已建立, 可以发送数据"},
        {"STATE: PDP DEACT", "连接状态: 移动场景已被网络释放: 请用 AT+CIPSHUT 后重新开始"},
        {"STATE: SOMETHING NEW", "连接状态: SOMETHING NEW"},
        {"+CMGS: 17", "短信已发出, 参考号 17"},
        {"+CMTI: \"SM\",3", "收到新短信, 存在SIM 卡第 3 条; 用 AT+CMGR=3 读取"},
        {"+CLIP: \"13800138000\",129,\"\",0,\"\",0", "来电: 13800138000"},
        {"+CLIP: \"+8613800138000\",145", "来电: +8613800138000 (国际格式)"},
        {"+CLIP: \"\",128", "来电: 对方号码未显示"},
        {"+CLCC: 1,0,3,0,0,\"10086\",129,\"\"", "通话 1 (拨出, 语音): 对方振铃, 号码 10086"},
        {"+CLCC: 1,1,4,0,0,\"+8613800138000\",145", "通话 1 (来电, 语音): 来电振铃, 号码 +8613800138000"},
        {"+CLCC: 2,0,6,0,0", "通话 2 (拨出, 语音): 已挂断"},
        {"+CLCC: 1", "通话状态上报: 已打开 (每次变化都上报 +CLCC)"},
        {"+COLP: \"10086\",129,\"\",0,\"\"", "对方已接听: 10086"},
        // A long number is shown whole, never cut.
        {"+COLP: \"123456789012345678901234567890123456789012345\",129", "对方已接听: 123456789012345678901234567890123456789012345"},
        {"+COLP: 1,1", "接通号码上报: 已打开 (对方接听时上报 +COLP)"},
        {"VOICE CALL: BEGIN", "语音通话已接通"},
        {"VOICE CALL: END: 000123", "语音通话已结束, 时长 00:01:23"},
        {"+CUSD: 0,\"Balance 12.50\",15", "USSD 回复: \"Balance 12.50\" (无需进一步操作)"},
        {"+CUSD: 2,\"4F60597D\",72", "USSD 回复: \"你好\" (会话已被网络结束)"},
        {"+CUSD: 4", "USSD: 网络不支持此操作"},
        {"OK", "成功: 命令已执行"},
        {"NO CARRIER", "连接或通话已结束 (或未能接通)"},
        {"RDY", "模块已重启, 请重新初始化"},
        {"+CFUN: 1", "模块功能: 全功能"},
        {"+CSQ: (0-31,99),(0-7,99)", "+CSQ 可设置的取值范围"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Line(r.line), QString::fromUtf8(r.words)) << r.line;
}

TEST(ReplyExplainer, shouldSayWhenAKnownReplyCannotBeRead) {
    // A known reply with values the standard does not allow is named, its
    // values quoted; it is not guessed at.
    for (const char* line : {"+CSQ: 40,0", "+CSQ: 20", "+CSQ: abc,def", "+CREG: 1,\"1A2B", "+CREG: 7,1",
                             "+CREG: 0,9", "+CGATT: 2", "+CBC: 3,50,4000", "+CBC: 0,150,4000",
                             "+CCLK: \"26/13/01,00:00:00+32\"", "+CCLK: \"26/12/17 15:04:05\"", "+CCLK: 26/12/17",
                             "+CMGS: 256", "+CMGS: x", "+CMTI: SM,3", "+CLIP: 13800138000,129", "+CUSD: 9",
                             "+COPS: 9", "+COPS: 0,0"}) {
        const QString words = Line(line);
        EXPECT_TRUE(words.contains(QStringLiteral("无法解读"))) << line << ": " << words.toStdString();
    }
}

TEST(ReplyExplainer, shouldLeaveLinesThatAreNoReplyUnexplained) {
    for (const char* line : {"", "   ", "AT+CPIN?", "ATE0", "SIMCOM_SIM900", "460001234567890",
                             "0891683108200105F0040D91", "+CSQX: 1,2", "+CSQ 20,0", "OKAY", "ERRORS",
                             "hello OK"})
        EXPECT_TRUE(Line(line).isEmpty()) << line;
    // Nothing longer than a reply line is read as one.
    const QByteArray longLine = "+CME ERROR: " + QByteArray(ReplyExplainer::kLineMax, '1');
    EXPECT_TRUE(ReplyExplainer::ExplainLine(longLine).isEmpty());
}

TEST(ReplyExplainer, shouldExplainEachLineOfAFramedReply) {
    EXPECT_EQ(ReplyExplainer::ExplainReply("AT+CPIN?\r\r\n+CME ERROR: 10\r\n"),
              QStringList{QStringLiteral("设备错误 10: 未插入 SIM 卡")});
    EXPECT_EQ(ReplyExplainer::ExplainReply("\r\n+CSQ: 99,99\r\n\r\nOK\r\n"),
              (QStringList{QStringLiteral("信号: 无信号 (无法检测), 请检查天线"), QStringLiteral("成功: 命令已执行")}));
    EXPECT_EQ(ReplyExplainer::ExplainReply("AT+CMGS=20\r\r\n> ").size(), 1);
    EXPECT_EQ(ReplyExplainer::ExplainReply("\r\nOK\r\n\r\nSTATE: IP INITIAL\r\n").size(), 2);
    EXPECT_TRUE(ReplyExplainer::ExplainReply("").isEmpty());
    EXPECT_TRUE(ReplyExplainer::ExplainReply("\r\n\r\n").isEmpty());
}

TEST(ReplyExplainer, shouldSurviveAnyBytes) {
    // Random lines built from reply pieces and noise: no crash, no read
    // past the view (run under the sanitizers), an answer or nothing.
    const char* pieces[] = {"+CME ERROR:", "+CMS ERROR:", "+CSQ:", "+CREG:", "+CGREG:", "+CCLK:", "+CUSD:",
                            "+CBC:", "+CLIP:", "+CMTI:", "STATE:", "\"", ",", " ", "9", "1", "72", "\r", "\n",
                            "(", "\xff", "4F60"};
    std::mt19937 rng(29);
    for (int i = 0; i < 20000; ++i) {
        QByteArray bytes;
        const int n = static_cast<int>(rng() % 12);
        for (int k = 0; k < n; ++k)
            bytes += pieces[rng() % std::size(pieces)];
        const QByteArray copy = bytes; // the view must not outlive its bytes
        (void)ReplyExplainer::ExplainReply(copy);
        (void)ReplyExplainer::ExplainLine(copy);
    }
}

TEST(AtCatalogue, shouldGroupEveryCommandWithSyntaxAndMeaning) {
    const QList<AtCatalogue::Entry> entries = AtCatalogue::Entries();
    QStringList groups;
    for (const AtCatalogue::Entry& e : entries) {
        if (!groups.contains(e.group))
            groups << e.group;
        EXPECT_FALSE(e.meaning.isEmpty()) << e.syntax.toStdString();
        EXPECT_TRUE(e.command.startsWith(QStringLiteral("AT"))) << e.syntax.toStdString();
        // What goes into the buffer is a command line, never a template.
        EXPECT_FALSE(e.command.contains(QLatin1Char('<'))) << e.command.toStdString();
        EXPECT_FALSE(e.command.contains(QLatin1Char('\r')) || e.command.contains(QLatin1Char('\n')));
    }
    EXPECT_EQ(groups, (QStringList{QStringLiteral("识别"), QStringLiteral("网络"), QStringLiteral("短信"),
                                   QStringLiteral("GPRS 与 TCP"), QStringLiteral("通话"), QStringLiteral("电源与时钟")}));
    // Search: every word must match, in any field, case ignored.
    auto find = [&entries](const QString& search) {
        QStringList out;
        for (const AtCatalogue::Entry& e : entries)
            if (AtCatalogue::Matches(e, search))
                out << e.command;
        return out;
    };
    EXPECT_EQ(find(QStringLiteral("csq")), QStringList{QStringLiteral("AT+CSQ")});
    EXPECT_EQ(find(QStringLiteral("信号")), QStringList{QStringLiteral("AT+CSQ")});
    EXPECT_TRUE(find(QStringLiteral("cmgr 短信")).contains(QStringLiteral("AT+CMGR=1")));
    EXPECT_TRUE(find(QStringLiteral("no such thing")).isEmpty());
    EXPECT_EQ(find(QString()).size(), entries.size());
}
