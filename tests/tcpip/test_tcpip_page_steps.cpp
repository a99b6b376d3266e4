/*
 * Drives a CTcpIpPage inside a fake host: the tests click the page's buttons, feed it module
 * replies as raw bytes, and check the commands it sends, its step number, its button states and
 * its message boxes. Replies go in through Reply() and whatever the page sends collects in the
 * host's sent list, so a test plays the module's part one exchange at a time. BringUp() and
 * Connect() walk the page to an open network or an open connection and then empty the recorded
 * traffic, so later comparisons start from nothing. Fixtures are rebuilt around each test run, so
 * no state passes between them.
 */
#include "support/FakePageHost.h"

#include "pages/CIpAddressEdit.h"
#include "pages/CTcpIpPage.h"
#include "serial/ReplyCodes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// One command is in flight at a time: the click sends the first, each OK releases the next, and
// the fifth OK completes the bring-up. The order is compared exactly.
const QList<QByteArray> kBringUp = {"AT\r\n", "AT+CIPMUX=0\r\n", "AT+CIPRXGET=1\r\n", "AT+CIPQRCLOSE=1\r\n",
                                    "AT+CIPMODE=0\r\n"};
// The request the page is expected to send whenever it reads received data, always for up to 1460
// bytes however few are waiting.
const QByteArray kFetch = "AT+CIPRXGET=2,1460\r\n";

// Wraps one reply line as the module does, with CR LF on both sides. Two framed lines joined
// together imitate two replies that arrive in a single read.
QByteArray Framed(const QByteArray& text) { return "\r\n" + text + "\r\n"; }

// Builds a complete answer to a fetch: a header with the byte count and the count still left, the
// data, then OK. For "part one," and 9 the header reads +CIPRXGET:2,9,9. The count is taken from
// the data, so the header always agrees with what follows; tests of a fetch cut short write their
// header by hand.
QByteArray FetchReply(const QByteArray& data, int left) {
    return "\r\n+CIPRXGET:2," + QByteArray::number(data.size()) + ',' + QByteArray::number(left) + "\r\n" +
           data + "\r\nOK\r\n";
}

// The five buttons as "open closeNet connect closeConn send", 1 for enabled.
using Pattern = QByteArray;

} // namespace

// Qt Test runs each private slot as a test, except init() and cleanup(), which go around each run,
// and the slots ending in _data, which fill the row table for the test of the same name.
class TestTcpIpPageSteps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void shouldStartWithTheEchoServiceAsTargetAndOnlyOpenNetwork();
    void shouldBringUpWithExactlyTheFiveCommands();
    void shouldRefuseAndSendNothing_data();
    void shouldRefuseAndSendNothing();
    void shouldSetButtonsByReply_data();
    void shouldSetButtonsByReply();
    void shouldFormatTheConnectCommand_data();
    void shouldFormatTheConnectCommand();
    void shouldSendTextOnThePromptAndHexWithItsLength();
    void shouldSplitLongTextIntoSendsInOrder();
    void shouldCutTextOnlyBetweenCharacters();
    void shouldRefuseADatagramTooLongForOneSend();
    void shouldStartNothingOnAnOkWhileIdle();
    void shouldSendThePayloadOnAPromptWithCompany();
    void shouldReadRepliesAsLinesAfterAFetchCutShort();
    void shouldAbandonAFetchThatNeverCompletes();
    void shouldShowFetchedDataWholeAcrossReadsOfAnyCode();
    void shouldFetchAgainWhileDataIsLeftAndNotDuringASend();
    void shouldShutAndOfferANewBringUpWhenTheContextIsLost();
    void shouldShowReceivedBytesAsHexOnRequestAndClearOnButton();
    void shouldKeepTheNewestBytesWhenTheBoxIsFull();
    void shouldTypeAnAddressAcrossTheFourFields_data();
    void shouldTypeAnAddressAcrossTheFourFields();

private:
    CTcpIpPage* Page() { return m_page; }
    // Looks a widget up by object name and type. A name the page does not use gives a null
    // pointer, which the callers dereference unchecked, so renaming a widget in the page means
    // renaming it here as well.
    template <class T> T* Child(const char* name) { return m_page->findChild<T*>(QString::fromLatin1(name)); }
    Pattern Buttons();
    void BringUp();
    void Connect();
    // Hands the page one chunk as if read from the port. The code is the classification that would
    // come with the chunk; tests that don't depend on it leave the default.
    void Reply(const QByteArray& text, int code = WM_RSP_OTHER) { m_host->Reply(code, text); }
    void Click(const char* name) { QTest::mouseClick(Child<QPushButton>(name), Qt::LeftButton); }

    // Created before the host and released after it, so it is in place for the page's whole life.
    std::unique_ptr<MessageRecorder> m_rec;
    std::unique_ptr<FakePageHost> m_host;
    // Borrowed: this class never deletes it, and cleanup() leaves the old value behind, so it must
    // not be used before the next init() has set it.
    CTcpIpPage* m_page = nullptr;
};

// Runs before every test and every data row. The module is marked ready before the page exists;
// the one row that needs it otherwise sets the flag back itself.
void TestTcpIpPageSteps::init() {
    m_rec = std::make_unique<MessageRecorder>();
    m_host = std::make_unique<FakePageHost>();
    m_host->moduleReady = 1;
    m_page = m_host->Host(new CTcpIpPage);
}

void TestTcpIpPageSteps::cleanup() {
    m_host.reset();
    m_rec.reset();
}

// Reads the buttons in a fixed order, so a whole state compares as one string: "01100" means close
// network and connect are enabled and the other three are not.
Pattern TestTcpIpPageSteps::Buttons() {
    Pattern p;
    for (const char* name : {"m_btnOpenNet", "m_btnCloseNet", "m_btnConnect", "m_btnCloseConn", "m_btnSend"})
        p += Child<QPushButton>(name)->isEnabled() ? '1' : '0';
    return p;
}

// Works from a fresh page and again after a shutdown, as long as the open button is enabled, since
// a click on a disabled button does nothing. It leaves the page at step 2 with the recorded
// traffic emptied.
void TestTcpIpPageSteps::BringUp() {
    Click("m_btnOpenNet");
    for (int i = 0; i < 5; ++i)
        Reply(Framed("OK"), WM_RSP_OK);
    m_host->sent.clear();
    m_host->wParams.clear();
}

// Connects with whatever target and protocol the widgets hold, so a test that wants UDP must
// choose it before calling this. OK and CONNECT OK come in one chunk, and the page ends at step 3.
void TestTcpIpPageSteps::Connect() {
    BringUp();
    Click("m_btnConnect");
    Reply(Framed("OK") + Framed("CONNECT OK"), WM_RSP_CONNECT);
    m_host->sent.clear();
    m_host->wParams.clear();
}

void TestTcpIpPageSteps::shouldStartWithTheEchoServiceAsTargetAndOnlyOpenNetwork() {
    auto* ip = Child<CIpAddressEdit>("m_ipTarget");
    QCOMPARE(ip->Text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(Child<QLineEdit>("m_editPort")->text(), QString::number(CTcpIpPage::kDefaultPort));
    QCOMPARE(Child<QComboBox>("m_comboProtocol")->currentText(), QStringLiteral("TCP"));
    QCOMPARE(Child<QComboBox>("m_comboProtocol")->count(), 2);
    QCOMPARE(Buttons(), Pattern("10000"));
    // The clear button is not part of the pattern, so it gets a check of its own.
    QVERIFY(Child<QPushButton>("m_btnClearRecv")->isEnabled());
    QCOMPARE(m_host->sent, QList<QByteArray>());
}

void TestTcpIpPageSteps::shouldBringUpWithExactlyTheFiveCommands() {
    Click("m_btnOpenNet");
    // One command and no more: the other four must wait for their replies.
    QCOMPARE(m_host->sent, QList<QByteArray>{"AT\r\n"});
    for (int i = 0; i < 5; ++i)
        Reply("AT\r\r\nOK\r\n", WM_RSP_OK); // echo on: the echoed line is not a reply
    QCOMPARE(m_host->sent, kBringUp);
    QCOMPARE(Page()->Step(), 2);
    // An open network allows closing it or connecting, but not opening it a second time.
    QCOMPARE(Buttons(), Pattern("01100"));
    // Once shut, the page can be opened again.
    Click("m_btnCloseNet");
    QCOMPARE(m_host->sent.last(), QByteArray("AT+CIPSHUT\r\n"));
    Reply(Framed("SHUT OK"), WM_RSP_SHUT);
    QCOMPARE(Buttons(), Pattern("10000"));
    m_host->sent.clear();
    BringUp();
    QCOMPARE(Page()->Step(), 2);
}

// Each row names a state to reach, a change to make there, the button to press and the one message
// expected. The change is a function because the rows touch different widgets, or the host instead
// of the page.
void TestTcpIpPageSteps::shouldRefuseAndSendNothing_data() {
    QTest::addColumn<int>("state"); // 0 idle, 2 network open, 3 connected
    QTest::addColumn<std::function<void(CTcpIpPage*, FakePageHost*)>>("setup");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("message");
    using Setup = std::function<void(CTcpIpPage*, FakePageHost*)>;
    // Returns a plain QWidget, which the rows cast statically to the type they expect. The cast is
    // unchecked, so a row must match the real widget type.
    auto child = [](CTcpIpPage* p, const char* name) { return p->findChild<QWidget*>(QString::fromLatin1(name)); };
    const Setup none = [](CTcpIpPage*, FakePageHost*) {};
    QTest::newRow("open network, module not ready")
        << 0 << Setup([](CTcpIpPage*, FakePageHost* h) { h->moduleReady = 0; }) << QByteArray("m_btnOpenNet")
        << QStringLiteral("模块尚未被初始化");
    QTest::newRow("connect before GPRS") << 0 << none << QByteArray("m_btnConnect") << QStringLiteral("请先打开GPRS");
    QTest::newRow("connect, blank address")
        << 2 << Setup([](CTcpIpPage* p, FakePageHost*) { p->findChild<CIpAddressEdit*>()->Clear(); })
        << QByteArray("m_btnConnect") << QStringLiteral("请输入目标IP地址");
    QTest::newRow("connect, empty port")
        << 2 << Setup([child](CTcpIpPage* p, FakePageHost*) { static_cast<QLineEdit*>(child(p, "m_editPort"))->clear(); })
        << QByteArray("m_btnConnect") << QStringLiteral("请输入目标端口");
    // Ports 0 and 65536 are the first values outside the range on either side. Both must get the
    // range message, while an empty box gets a different one.
    QTest::newRow("connect, port 0")
        << 2 << Setup([child](CTcpIpPage* p, FakePageHost*) { static_cast<QLineEdit*>(child(p, "m_editPort"))->setText(QStringLiteral("0")); })
        << QByteArray("m_btnConnect") << QStringLiteral("目标端口应为 1 到 65535 之间的数字");
    QTest::newRow("connect, port 65536")
        << 2 << Setup([child](CTcpIpPage* p, FakePageHost*) { static_cast<QLineEdit*>(child(p, "m_editPort"))->setText(QStringLiteral("65536")); })
        << QByteArray("m_btnConnect") << QStringLiteral("目标端口应为 1 到 65535 之间的数字");
    // The protocol box is editable, so text that is not in its list can reach the connect handler.
    QTest::newRow("connect, unknown protocol")
        << 2 << Setup([child](CTcpIpPage* p, FakePageHost*) { static_cast<QComboBox*>(child(p, "m_comboProtocol"))->setEditText(QStringLiteral("ICMP")); })
        << QByteArray("m_btnConnect") << QStringLiteral("通讯协议应为 TCP 或 UDP");
    QTest::newRow("send, not connected") << 2 << Setup([child](CTcpIpPage* p, FakePageHost*) {
        static_cast<QPlainTextEdit*>(child(p, "m_editSend"))->setPlainText(QStringLiteral("abc"));
    }) << QByteArray("m_btnSend") << QStringLiteral("请先建立网络连接");
    QTest::newRow("send, empty box") << 3 << none << QByteArray("m_btnSend") << QStringLiteral("发送缓冲区无数据");
    const QString badHex = QStringLiteral("HEX数据格式错误, 应为成对的十六进制数字, 如: 41 42 1A");
    // Four ways to be wrong: a letter that is no hex digit, an odd number of digits, a 0x prefix,
    // and full-width digits, which Unicode counts as digits but which are not ASCII.
    for (const char* text : {"4G", "414", "0x41", "４１"}) {
        QTest::newRow(qPrintable(QStringLiteral("send, hex %1").arg(QString::fromUtf8(text))))
            << 3 << Setup([child, text](CTcpIpPage* p, FakePageHost*) {
                   static_cast<QCheckBox*>(child(p, "m_chkSendHex"))->setChecked(true);
                   static_cast<QPlainTextEdit*>(child(p, "m_editSend"))->setPlainText(QString::fromUtf8(text));
               })
            << QByteArray("m_btnSend") << badHex;
    }
    // Blanks are allowed between hex pairs, so this input is well formed but yields no bytes. It
    // must get the message for an empty box, not the format error.
    QTest::newRow("send, hex of blanks only") << 3 << Setup([child](CTcpIpPage* p, FakePageHost*) {
        static_cast<QCheckBox*>(child(p, "m_chkSendHex"))->setChecked(true);
        static_cast<QPlainTextEdit*>(child(p, "m_editSend"))->setPlainText(QStringLiteral(" \n "));
    }) << QByteArray("m_btnSend") << QStringLiteral("发送缓冲区无数据");
    // The four escaped bytes are one emoji in UTF-8, which GBK cannot express. The whole text is
    // refused, so "hi" is not sent by itself.
    QTest::newRow("send, text without GBK form") << 3 << Setup([child](CTcpIpPage* p, FakePageHost*) {
        static_cast<QPlainTextEdit*>(child(p, "m_editSend"))->setPlainText(QString::fromUtf8("hi \xF0\x9F\x98\x80"));
    }) << QByteArray("m_btnSend") << QStringLiteral("发送缓冲区含有无法用 GBK 表示的字符, 未发送");
}

void TestTcpIpPageSteps::shouldRefuseAndSendNothing() {
    QFETCH(int, state);
    QFETCH(std::function<void(CTcpIpPage*, FakePageHost*)>, setup);
    QFETCH(QByteArray, button);
    QFETCH(QString, message);
    // State 0 needs no preparation, because init() already leaves the page idle.
    if (state == 2)
        BringUp();
    if (state == 3)
        Connect();
    setup(m_page, m_host.get());
    // Taken after the setup has run, so the last check shows that the refusal itself moved
    // nothing.
    const int step = Page()->Step();
    // Disabled buttons cannot be clicked; the refusal is the handler's own.
    Child<QPushButton>(button.constData())->setEnabled(true);
    Click(button.constData());
    // Comparing the whole list also proves that no second message followed the first.
    QCOMPARE(m_rec->messages, QStringList{message});
    QVERIFY(m_host->sent.isEmpty());
    QCOMPARE(Page()->Step(), step);
}

// Each row feeds one chunk to a page in state 2 or 3 and lists the buttons, step and messages that
// must result. An error reply leaves only close network enabled but keeps the step, and SHUT OK
// leads to step 4, not back to 0, although the open button returns.
void TestTcpIpPageSteps::shouldSetButtonsByReply_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<Pattern>("buttons");
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("messages");
    const QStringList none;
    QTest::newRow("CONNECT OK") << 2 << Framed("CONNECT OK") << Pattern("00011") << 3 << none;
    QTest::newRow("ALREADY CONNECT") << 2 << Framed("ALREADY CONNECT") << Pattern("00011") << 3 << none;
    QTest::newRow("OK then CONNECT OK in one read") << 2 << Framed("OK") + Framed("CONNECT OK") << Pattern("00011") << 3 << none;
    // The module sends a state line ahead of the failure. That line must be passed over and the
    // failure reported once.
    QTest::newRow("CONNECT FAIL") << 2 << Framed("STATE: TCP CLOSED") + Framed("CONNECT FAIL") << Pattern("01100") << 2
                                  << QStringList{QStringLiteral("连接失败")};
    // OK only accepts the connect command; the connection itself is reported later. The page must
    // therefore stay at step 2.
    QTest::newRow("OK before the result") << 2 << Framed("OK") << Pattern("01100") << 2 << none;
    QTest::newRow("SEND OK") << 3 << Framed("SEND OK") << Pattern("00011") << 3 << none;
    QTest::newRow("CLOSE OK") << 3 << Framed("CLOSE OK") << Pattern("01100") << 2 << none;
    QTest::newRow("NO CARRIER") << 3 << Framed("NO CARRIER") << Pattern("01100") << 2 << none;
    QTest::newRow("CLOSED by the peer") << 3 << Framed("CLOSED") << Pattern("01100") << 2
                                        << QStringList{QStringLiteral("连接已被对方关闭")};
    QTest::newRow("SHUT OK") << 2 << Framed("SHUT OK") << Pattern("10000") << 4 << none;
    QTest::newRow("ERROR when open") << 2 << Framed("ERROR") << Pattern("01000") << 2 << none;
    QTest::newRow("ERROR when connected") << 3 << Framed("ERROR") << Pattern("01000") << 3 << none;
    QTest::newRow("+CME ERROR") << 2 << Framed("+CME ERROR: 3") << Pattern("01000") << 2 << none;
    QTest::newRow("OK when connected") << 3 << Framed("OK") << Pattern("01011") << 3 << none;
    QTest::newRow("unknown line") << 3 << Framed("RING") << Pattern("00011") << 3 << none;
}

void TestTcpIpPageSteps::shouldSetButtonsByReply() {
    QFETCH(int, state);
    QFETCH(QByteArray, reply);
    QFETCH(Pattern, buttons);
    QFETCH(int, step);
    QFETCH(QStringList, messages);
    // Any state other than 2 means connected here, so a row with state 0 would silently run
    // against a connected page.
    if (state == 2)
        BringUp();
    else
        Connect();
    // The code the port gives a chunk does not matter: its text does.
    Reply(reply, WM_RSP_CONNECT);
    QCOMPARE(Buttons(), buttons);
    QCOMPARE(Page()->Step(), step);
    QCOMPARE(m_rec->messages, messages);
    // Both helpers emptied the list, so this shows that none of these replies makes the page send
    // a command by itself.
    QVERIFY(m_host->sent.isEmpty());
}

void TestTcpIpPageSteps::shouldFormatTheConnectCommand_data() {
    QTest::addColumn<QList<QByteArray>>("fields");
    QTest::addColumn<QByteArray>("port");
    QTest::addColumn<QByteArray>("protocol");
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("TCP") << QList<QByteArray>{"192", "168", "1", "20"} << QByteArray("8080") << QByteArray("TCP")
                         << QByteArray("AT+CIPSTART=\"TCP\", \"192.168.1.20\", 8080\r\n");
    QTest::newRow("UDP") << QList<QByteArray>{"127", "0", "0", "1"} << QByteArray("53") << QByteArray("UDP")
                         << QByteArray("AT+CIPSTART=\"UDP\", \"127.0.0.1\", 53\r\n");
    // The leading blank and the lower case must both vanish from the command, which carries plain
    // UDP.
    QTest::newRow("lower case udp typed") << QList<QByteArray>{"127", "0", "0", "1"} << QByteArray("53") << QByteArray(" udp")
                                          << QByteArray("AT+CIPSTART=\"UDP\", \"127.0.0.1\", 53\r\n");
    // Fields left empty count as 0 once at least one is filled: 10, empty, 5, empty becomes
    // 10.0.5.0. Port 1 is also the lowest one accepted.
    QTest::newRow("empty fields are 0") << QList<QByteArray>{"10", "", "5", ""} << QByteArray("1") << QByteArray("TCP")
                                        << QByteArray("AT+CIPSTART=\"TCP\", \"10.0.5.0\", 1\r\n");
}

void TestTcpIpPageSteps::shouldFormatTheConnectCommand() {
    QFETCH(QList<QByteArray>, fields);
    QFETCH(QByteArray, port);
    QFETCH(QByteArray, protocol);
    QFETCH(QByteArray, command);
    BringUp();
    auto* ip = Child<CIpAddressEdit>("m_ipTarget");
    for (int i = 0; i < 4; ++i)
        ip->Field(i)->setText(QString::fromLatin1(fields[i]));
    Child<QLineEdit>("m_editPort")->setText(QString::fromLatin1(port));
    // Typed as edit text instead of picked from the list, so that spellings such as " udp" can be
    // tried.
    Child<QComboBox>("m_comboProtocol")->setEditText(QString::fromLatin1(protocol));
    Click("m_btnConnect");
    QCOMPARE(m_host->sent, QList<QByteArray>{command});
    QVERIFY(m_rec->messages.isEmpty());
}

void TestTcpIpPageSteps::shouldSendTextOnThePromptAndHexWithItsLength() {
    Connect();
    auto* send = Child<QPlainTextEdit>("m_editSend");
    send->setPlainText(QStringLiteral("abc"));
    Click("m_btnSend");
    // Text goes out without a length. The module takes data until the byte 0x1A, which the page
    // appends after the prompt.
    QCOMPARE(m_host->sent, QList<QByteArray>{"AT+CIPSEND\r\n"});
    Reply("\r\n> ", WM_RSP_PROMPT);
    QCOMPARE(m_host->sent.last(), QByteArray("abc\x1A\r\n"));
    Reply("\r\n> ", WM_RSP_PROMPT); // a prompt nobody asked for gets nothing
    QCOMPARE(m_host->sent.size(), 2);
    Reply(Framed("SEND OK"), WM_RSP_SEND_OK);

    m_host->sent.clear();
    m_host->wParams.clear();
    Child<QCheckBox>("m_chkSendHex")->setChecked(true);
    // Blanks and the line break separate pairs and both letter cases count, giving the five bytes
    // 41 1A 00 1B 42. Since 1A would end a send without a length, hex data has to announce its
    // size.
    send->setPlainText(QStringLiteral("41 1a\n00 1B 42"));
    Click("m_btnSend");
    QCOMPARE(m_host->sent, QList<QByteArray>{"AT+CIPSEND=5\r\n"});
    Reply("\r\n> ", WM_RSP_PROMPT);
    // The explicit size keeps the zero byte inside the array from ending it. The literal is split
    // because "\x1BB" would be read as a single escape.
    QCOMPARE(m_host->sent.last(), QByteArray("A\x1A\0\x1B" "B", 5));
    QCOMPARE(m_host->wParams.last(), 5u);

    // Chinese goes as GBK, line breaks as CR LF.
    Reply(Framed("SEND OK"), WM_RSP_SEND_OK);
    m_host->sent.clear();
    Child<QCheckBox>("m_chkSendHex")->setChecked(false);
    send->setPlainText(QStringLiteral("你好\nOK"));
    Click("m_btnSend");
    Reply("\r\n> ", WM_RSP_PROMPT);
    // The four bytes C4 E3 BA C3 are the two Chinese characters. The OK belongs to the user's text
    // and goes out like any other.
    QCOMPARE(m_host->sent.last(), QByteArray("\xC4\xE3\xBA\xC3\r\nOK\x1A\r\n"));
}

// With 1460 bytes per send, 3000 bytes need three sends of 1460, 1460 and 80. Each piece has its
// own command, prompt and SEND OK, and the next command may not go out before the previous SEND
// OK.
void TestTcpIpPageSteps::shouldSplitLongTextIntoSendsInOrder() {
    Connect();
    QByteArray text;
    for (int i = 0; i < 3000; ++i)
        text += char('a' + i % 26);
    Child<QPlainTextEdit>("m_editSend")->setPlainText(QString::fromLatin1(text));
    Click("m_btnSend");
    QByteArray delivered;
    for (int piece = 0; piece < 3; ++piece) {
        QCOMPARE(m_host->sent.last(), QByteArray("AT+CIPSEND\r\n"));
        Reply("\r\n> ", WM_RSP_PROMPT);
        const QByteArray payload = m_host->sent.last();
        QVERIFY(payload.endsWith("\x1A\r\n"));
        // The three extra bytes are the closing 0x1A and CR LF, which do not count towards the
        // limit.
        QVERIFY(payload.size() - 3 <= CTcpIpPage::kSendMax);
        delivered += payload.chopped(3);
        Reply(Framed("SEND OK"), WM_RSP_SEND_OK);
    }
    QCOMPARE(delivered, text);
    // Three commands and three payloads: nothing follows the last piece.
    QCOMPARE(m_host->sent.size(), 6);
}

void TestTcpIpPageSteps::shouldCutTextOnlyBetweenCharacters() {
    Connect();
    // 1459 ASCII bytes, then two-byte characters: a cut at 1460 bytes would
    // split the first one between two sends.
    const QString text = QString(1459, QLatin1Char('a')) + QStringLiteral("中文测试");
    Child<QPlainTextEdit>("m_editSend")->setPlainText(text);
    Click("m_btnSend");
    QByteArray delivered;
    QList<int> sizes;
    // After the final SEND OK the newest entry is still a payload, not a command, and that ends
    // the loop.
    while (m_host->sent.last() == "AT+CIPSEND\r\n") {
        Reply("\r\n> ", WM_RSP_PROMPT);
        const QByteArray payload = m_host->sent.last().chopped(3);
        sizes << payload.size();
        delivered += payload;
        Reply(Framed("SEND OK"), WM_RSP_SEND_OK);
    }
    // The first send stops one byte short of the limit, and the four Chinese characters, two bytes
    // each, fill the second.
    QCOMPARE(sizes, (QList<int>{1459, 8}));
    QCOMPARE(QString::fromUtf8(delivered.left(1459)), QString(1459, QLatin1Char('a')));
    QCOMPARE(delivered.size(), 1459 + 8);
}

void TestTcpIpPageSteps::shouldRefuseADatagramTooLongForOneSend() {
    // Must come before Connect(), which uses the protocol selected at that moment.
    Child<QComboBox>("m_comboProtocol")->setCurrentIndex(1); // UDP
    Connect();
    Child<QPlainTextEdit>("m_editSend")->setPlainText(QString(2000, QLatin1Char('u')));
    Click("m_btnSend");
    // Cutting a datagram would turn it into several, so the page refuses the whole text before
    // sending any command. The message names the size, here 2000.
    QCOMPARE(m_host->sent, QList<QByteArray>());
    QCOMPARE(m_rec->messages.size(), 1);
    QVERIFY(m_rec->messages[0].contains(QStringLiteral("2000")));
    // One that fits goes as one send.
    Child<QPlainTextEdit>("m_editSend")->setPlainText(QString(1460, QLatin1Char('u')));
    Click("m_btnSend");
    QCOMPARE(m_host->sent, QList<QByteArray>{"AT+CIPSEND\r\n"});
}

// An OK moves the bring-up forward only while one is running. Before it starts, and after SHUT OK,
// the same reply must not set off a command.
void TestTcpIpPageSteps::shouldStartNothingOnAnOkWhileIdle() {
    Reply(Framed("OK"), WM_RSP_OK);
    QCOMPARE(m_host->sent, QList<QByteArray>());
    // Nor once the network has been closed again.
    BringUp();
    Click("m_btnCloseNet");
    Reply(Framed("SHUT OK"), WM_RSP_SHUT);
    m_host->sent.clear();
    Reply(Framed("OK"), WM_RSP_OK);
    Reply(Framed("OK"), WM_RSP_OK);
    QCOMPARE(m_host->sent, QList<QByteArray>());
    QCOMPARE(Buttons(), Pattern("10000"));
}

void TestTcpIpPageSteps::shouldSendThePayloadOnAPromptWithCompany() {
    Connect();
    Child<QPlainTextEdit>("m_editSend")->setPlainText(QStringLiteral("abc"));
    Click("m_btnSend");
    // The prompt and a data notice arrive in one read, so the prompt is not the whole chunk. The
    // payload must still go out, and the fetch may not come between it and its SEND OK.
    Reply("\r\n> \r\n+CIPRXGET: 1\r\n", WM_RSP_PROMPT);
    QCOMPARE(m_host->sent, (QList<QByteArray>{"AT+CIPSEND\r\n", "abc\x1A\r\n"}));
    // The notice that came with the prompt is not lost: its fetch follows.
    Reply(Framed("SEND OK"), WM_RSP_SEND_OK);
    QCOMPARE(m_host->sent.last(), kFetch);
}

void TestTcpIpPageSteps::shouldReadRepliesAsLinesAfterAFetchCutShort() {
    Connect();
    // The notice makes the page send its fetch, so the header in the next chunk is an answer it is
    // waiting for.
    Reply(Framed("+CIPRXGET:1"), WM_RSP_RXGET);
    // 1460 bytes announced, 100 came; then the port closed.
    Reply("\r\n+CIPRXGET:2,1460,0\r\n" + QByteArray(100, 'd'), WM_RSP_RXGET);
    // Closing the port must also drop the 1360 bytes still owed. Otherwise the OKs of the next
    // bring-up would be swallowed as data and it would never advance.
    Page()->OnPortChanged(false);
    QCOMPARE(Buttons(), Pattern("10000"));
    m_host->sent.clear();
    BringUp();
    QCOMPARE(Buttons(), Pattern("01100"));
    Click("m_btnCloseNet");
    Reply(Framed("SHUT OK"), WM_RSP_SHUT);
    QCOMPARE(Buttons(), Pattern("10000"));
    // What did arrive is kept, even across the new bring-up.
    QCOMPARE(Page()->ReceivedData(), QByteArray(100, 'd'));
}

void TestTcpIpPageSteps::shouldAbandonAFetchThatNeverCompletes() {
    Connect();
    Reply(Framed("+CIPRXGET:1"), WM_RSP_RXGET);
    Reply("\r\n+CIPRXGET:2,1460,0\r\n" + QByteArray(100, 'd'), WM_RSP_RXGET);
    // The window ends the fetch at its time; no box for it.
    m_page->OnExchangeEnded(ExchangeEnd::TimedOut, "AT+CIPRXGET=2,1460");
    QVERIFY(m_rec->messages.isEmpty());
    // Back in step with the module: its next reply is a reply again.
    Click("m_btnCloseConn");
    // This framed reply is 12 bytes long. If the page were still counting the 1360 bytes owed, it
    // would take them as data and the buttons would not change.
    Reply(Framed("CLOSE OK"), WM_RSP_CLOSED);
    QCOMPARE(Buttons(), Pattern("01100"));
    QCOMPARE(Page()->ReceivedData(), QByteArray(100, 'd'));
}

// While a fetch is running, the announced count alone decides where its data ends. The content is
// full of lines that look like replies, and none of them may change the step or the buttons, send
// a command or raise a message.
void TestTcpIpPageSteps::shouldShowFetchedDataWholeAcrossReadsOfAnyCode() {
    Connect();
    QByteArray page = "HTTP/1.1 200 OK\r\n\r\n<html>\r\nOK\r\n> \r\nERROR\r\nCONNECT OK\r\nCLOSED\r\n"
                      "+CIPRXGET:1\r\nSHUT OK\r\n";
    // Padded past 1400 bytes and then cut to exactly that, which is long enough for the answer to
    // need more than one read.
    while (page.size() < 1400)
        page += "<p>x > y</p>\r\n";
    page.truncate(1400);
    Reply(Framed("+CIPRXGET:1"), WM_RSP_RXGET);
    QCOMPARE(m_host->sent, QList<QByteArray>{kFetch});
    const QByteArray reply = FetchReply(page, 0);
    // Reads of the serial port: at most 1024 bytes, each classified by keyword.
    for (qsizetype at = 0; at < reply.size(); at += 1024) {
        const QByteArray chunk = reply.mid(at, 1024);
        m_host->Reply(ClassifyReply(std::string_view(chunk.constData(), chunk.size())), chunk);
    }
    QCOMPARE(Page()->ReceivedData(), page);
    QCOMPARE(m_host->sent, QList<QByteArray>{kFetch}); // nothing else sent
    QCOMPARE(Page()->Step(), 3);
    QCOMPARE(Buttons(), Pattern("00011"));
    QVERIFY(m_rec->messages.isEmpty());
    // The box shows CR LF as a single line break, so the CRs are taken out before comparing.
    // ReceivedData() above keeps them.
    QString shown = QString::fromLatin1(page);
    shown.remove(QLatin1Char('\r'));
    QCOMPARE(Child<QPlainTextEdit>("m_editRecv")->toPlainText(), shown);
}

void TestTcpIpPageSteps::shouldFetchAgainWhileDataIsLeftAndNotDuringASend() {
    Connect();
    Reply(Framed("+CIPRXGET: 1")); // later firmware's spacing
    QCOMPARE(m_host->sent, QList<QByteArray>{kFetch});
    // Nine bytes are reported as left, so the next fetch goes out at once, without a new notice.
    Reply(FetchReply("part one,", 9));
    QCOMPARE(m_host->sent, (QList<QByteArray>{kFetch, kFetch}));
    // A send asked for while a fetch is out waits for it.
    Child<QPlainTextEdit>("m_editSend")->setPlainText(QStringLiteral("hi"));
    Click("m_btnSend");
    QCOMPARE(m_host->sent.size(), 2);
    // Nothing is left now, so the waiting send gets its turn.
    Reply(FetchReply("part two.", 0));
    QCOMPARE(m_host->sent.last(), QByteArray("AT+CIPSEND\r\n"));
    // Data announced while the prompt is awaited is fetched after the send.
    Reply(Framed("+CIPRXGET:1"));
    QCOMPARE(m_host->sent.last(), QByteArray("AT+CIPSEND\r\n"));
    Reply("\r\n> ", WM_RSP_PROMPT);
    QCOMPARE(m_host->sent.last(), QByteArray("hi\x1A\r\n"));
    Reply(Framed("SEND OK") + Framed("+CIPRXGET:1"), WM_RSP_SEND_OK);
    QCOMPARE(m_host->sent.last(), kFetch);
    Reply(FetchReply("!", 0));
    QCOMPARE(Page()->ReceivedData(), QByteArray("part one,part two.!"));
    // The notice that came with SEND OK may be for data after that fetch's
    // answer: one more fetch makes sure, and an empty answer ends it.
    QCOMPARE(m_host->sent.size(), 6);
    QCOMPARE(m_host->sent.last(), kFetch);
    Reply(FetchReply("", 0));
    QCOMPARE(m_host->sent.size(), 6);
}

void TestTcpIpPageSteps::shouldShutAndOfferANewBringUpWhenTheContextIsLost() {
    Connect();
    Reply(Framed("+PDP: DEACT"));
    // The page shuts the network by itself when the context is lost; no button is pressed.
    QCOMPARE(m_host->sent, QList<QByteArray>{"AT+CIPSHUT\r\n"});
    QCOMPARE(m_rec->messages, QStringList{QStringLiteral("GPRS 连接已断开, 网络已关闭, 请重新开启网络")});
    // Nothing can be pressed until SHUT OK arrives, and then only opening is offered.
    QCOMPARE(Buttons(), Pattern("00000"));
    Reply(Framed("SHUT OK"), WM_RSP_SHUT);
    QCOMPARE(Buttons(), Pattern("10000"));
    m_host->sent.clear();
    BringUp();
    QCOMPARE(Page()->Step(), 2);
}

void TestTcpIpPageSteps::shouldShowReceivedBytesAsHexOnRequestAndClearOnButton() {
    Connect();
    Reply(Framed("+CIPRXGET:1"));
    // "中" in GBK is D6 D0; its two bytes come in two fetches.
    Reply(FetchReply("A\xD6", 1));
    Reply(FetchReply("\xD0", 0));
    auto* recv = Child<QPlainTextEdit>("m_editRecv");
    QCOMPARE(recv->toPlainText(), QStringLiteral("A中"));
    // Toggling redraws what was already received, in either direction, so the page must keep the
    // raw bytes and not just the displayed text.
    Child<QCheckBox>("m_chkRecvHex")->setChecked(true);
    QCOMPARE(recv->toPlainText().trimmed(), QStringLiteral("41 D6 D0"));
    Child<QCheckBox>("m_chkRecvHex")->setChecked(false);
    QCOMPARE(recv->toPlainText(), QStringLiteral("A中"));
    Click("m_btnClearRecv");
    QCOMPARE(recv->toPlainText(), QString());
    QVERIFY(Page()->ReceivedData().isEmpty());
}

void TestTcpIpPageSteps::shouldKeepTheNewestBytesWhenTheBoxIsFull() {
    Connect();
    Reply(Framed("+CIPRXGET:1"));
    QByteArray all;
    // The 20 extra fetches push the total past the box's limit, so old data has to be dropped
    // along the way.
    const int fetches = CTcpIpPage::kRecvMaxBytes / CTcpIpPage::kSendMax + 20;
    for (int i = 0; i < fetches; ++i) {
        // Eight digits and a line break make 9 bytes, and 162 of these fit into 1460, giving 1458
        // bytes a fetch. The number shows which fetch a kept byte came from.
        QByteArray piece = QByteArray::number(i).rightJustified(8, '0') + '\n';
        piece = piece.repeated(CTcpIpPage::kSendMax / piece.size());
        all += piece;
        Reply(FetchReply(piece, i + 1 < fetches ? 1 : 0));
    }
    const QByteArray& kept = Page()->ReceivedData();
    QVERIFY(kept.size() <= CTcpIpPage::kRecvMaxBytes);
    // Dropping old data may go down to half the limit but no further. The next check requires the
    // remainder to be the unbroken end of everything received.
    QVERIFY(kept.size() >= CTcpIpPage::kRecvMaxBytes / 2);
    QVERIFY(all.endsWith(kept));
    const QString shown = Child<QPlainTextEdit>("m_editRecv")->toPlainText();
    QCOMPARE(shown, QString::fromLatin1(kept));
    // The notice causes the first fetch, and each answer but the last announces one byte more and
    // so causes another.
    QCOMPARE(m_host->sent.size(), fetches); // one fetch per announced remainder
}

void TestTcpIpPageSteps::shouldTypeAnAddressAcrossTheFourFields_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("blank");
    QTest::newRow("dotted") << QStringLiteral("192.168.1.20") << QStringLiteral("192.168.1.20") << false;
    // A field moves on by itself after its third digit, so the digits fall as 100, 127 and 13, and
    // the untouched fourth field reads as 0.
    QTest::newRow("three digits move on") << QStringLiteral("10012713") << QStringLiteral("100.127.13.0") << false;
    // The third digit would make 300 and is dropped, leaving 30. The dot then moves on to the
    // second field.
    QTest::newRow("over 255 is not taken") << QStringLiteral("300.1") << QStringLiteral("30.1.0.0") << false;
    QTest::newRow("letters are not taken") << QStringLiteral("a.b") << QStringLiteral("0.0.0.0") << true;
}

void TestTcpIpPageSteps::shouldTypeAnAddressAcrossTheFourFields() {
    QFETCH(QString, typed);
    QFETCH(QString, address);
    QFETCH(bool, blank);
    auto* ip = Child<CIpAddressEdit>("m_ipTarget");
    ip->Clear();
    QVERIFY(ip->IsBlank());
    // Key focus needs an active window, so the host is shown and waited for before any field gets
    // the focus.
    m_host->show();
    m_host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    ip->Field(0)->setFocus();
    QVERIFY(QApplication::focusWidget());
    // The focused widget is looked up again for each key, because the address edit moves the focus
    // from field to field while typing.
    for (const QChar c : typed)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QCOMPARE(ip->Text(), address);
    QCOMPARE(ip->IsBlank(), blank);
}

// Supplies main() with the application object the widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestTcpIpPageSteps)
#include "test_tcpip_page_steps.moc"
