// Each module family through the pages that differ between them, on a fake
// host: a table of family x page step sequences (what is clicked, what the
// module answers, what the page sends, how its buttons stand, what it tells
// the user). The pages ask the host's family profile, never a model name.
#include "support/FakePageHost.h"

#include "pages/CMmsPage.h"
#include "pages/CPhonePage.h"
#include "pages/CTcpIpPage.h"
#include "serial/ReplyCodes.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

namespace {

struct Step {
    enum Kind {
        Click,    // a button by object name
        Type,     // text into the widget `target`
        Reply,    // the module's bytes, with `code`
        Sent,     // the page sent exactly `bytes` since the last check (empty: nothing)
        Buttons,  // the TCP/IP page's five buttons, "1" enabled
        Received, // the receive box's bytes so far
        Told,     // a message box holding `bytes` came (UTF-8)
    } kind;
    QByteArray bytes;
    int code = WM_RSP_OTHER;
    const char* target = nullptr;
};

Step Click(const char* name) { return {Step::Click, {}, 0, name}; }
Step Type(const char* name, const QByteArray& text) { return {Step::Type, text, 0, name}; }
Step Reply(const QByteArray& text, int code = WM_RSP_OTHER) { return {Step::Reply, text, code, nullptr}; }
Step Ok() { return Reply("\r\nOK\r\n", WM_RSP_OK); }
Step Sent(const QByteArray& bytes = {}) { return {Step::Sent, bytes, 0, nullptr}; }
Step Buttons(const char* pattern) { return {Step::Buttons, pattern, 0, nullptr}; }
Step Received(const QByteArray& bytes) { return {Step::Received, bytes, 0, nullptr}; }
Step Told(const char* text) { return {Step::Told, text, 0, nullptr}; }

enum class PageKind { TcpIp, Mms, Phone };

struct Row {
    const char* name;
    ModuleFamily family;
    PageKind page;
    std::vector<Step> steps;
};

// The SIM900's command set, which the SIM800 shares.
std::vector<Step> CipStartRound() {
    return {Click("m_btnOpenNet"), Sent("AT\r\n"), Ok(), Sent("AT+CIPMUX=0\r\n"), Ok(), Sent("AT+CIPRXGET=1\r\n"),
            Ok(), Sent("AT+CIPQRCLOSE=1\r\n"), Ok(), Sent("AT+CIPMODE=0\r\n"), Ok(), Sent(), Buttons("01100"),
            Click("m_btnConnect"), Sent("AT+CIPSTART=\"TCP\", \"127.0.0.1\", 7007\r\n"),
            Reply("\r\nOK\r\n\r\nCONNECT OK\r\n", WM_RSP_CONNECT), Buttons("00011"),
            Type("m_editSend", "hi"), Click("m_btnSend"), Sent("AT+CIPSEND\r\n"), Reply("\r\n> ", WM_RSP_PROMPT),
            Sent("hi\x1a\r\n"), Reply("\r\nSEND OK\r\n", WM_RSP_SEND_OK), Sent(),
            Reply("\r\n+CIPRXGET: 1\r\n"), Sent("AT+CIPRXGET=2,1460\r\n"),
            Reply("\r\n+CIPRXGET: 2,2,0\r\nhi\r\nOK\r\n", WM_RSP_RXGET), Received("hi"),
            Reply("\r\nCLOSED\r\n", WM_RSP_CLOSED), Told("被对方关闭"), Buttons("01100"),
            Click("m_btnCloseNet"), Sent("AT+CIPSHUT\r\n"), Reply("\r\nSHUT OK\r\n", WM_RSP_SHUT), Buttons("10000")};
}

// The LTE families' AT+NETOPEN set.
std::vector<Step> NetOpenRound() {
    return {Click("m_btnOpenNet"), Sent("AT\r\n"), Ok(), Sent("AT+CIPRXGET=1\r\n"), Ok(), Sent("AT+NETOPEN\r\n"),
            // Until "+NETOPEN: 0" the network is not open yet.
            Ok(), Sent(), Buttons("10000"), Reply("\r\n+NETOPEN: 0\r\n"), Buttons("01100"),
            Click("m_btnConnect"), Sent("AT+CIPOPEN=0,\"TCP\",\"127.0.0.1\",7007\r\n"), Ok(), Buttons("01100"),
            Reply("\r\n+CIPOPEN: 0,0\r\n"), Buttons("00011"),
            // Always counted: the payload goes without Ctrl-Z.
            Type("m_editSend", "hi"), Click("m_btnSend"), Sent("AT+CIPSEND=0,2\r\n"), Reply("\r\n> ", WM_RSP_PROMPT),
            Sent("hi"), Ok(), Reply("\r\n+CIPSEND: 0,2,2\r\n"), Sent(),
            Reply("\r\n+CIPRXGET: 1,0\r\n"), Sent("AT+CIPRXGET=2,0,1460\r\n"),
            Reply("\r\n+CIPRXGET: 2,0,2,0\r\nhi\r\nOK\r\n", WM_RSP_RXGET), Received("hi"),
            // A fetch of nothing ends the fetch, not the link.
            Reply("\r\n+CIPRXGET: 1,0\r\n"), Sent("AT+CIPRXGET=2,0,1460\r\n"),
            Reply("\r\n+IP ERROR: No data\r\n\r\nERROR\r\n", WM_RSP_ERROR), Buttons("00011"),
            Reply("\r\n+IPCLOSE: 0,1\r\n"), Told("被对方关闭"), Buttons("01100"),
            Click("m_btnCloseNet"), Sent("AT+NETCLOSE\r\n"), Ok(), Reply("\r\n+NETCLOSE: 0\r\n"), Buttons("10000")};
}

std::vector<Step> NetOpenSetbacks() {
    return {Click("m_btnOpenNet"), Ok(), Ok(), Sent("AT\r\nAT+CIPRXGET=1\r\nAT+NETOPEN\r\n"),
            // Open from before: the page goes on as if it had opened it.
            Reply("\r\n+IP ERROR: Network is already opened\r\n\r\nERROR\r\n", WM_RSP_ERROR), Buttons("01100"),
            Click("m_btnConnect"), Ok(), Reply("\r\n+CIPOPEN: 0,1\r\n"), Told("连接失败"), Buttons("01100"),
            Click("m_btnConnect"), Ok(), Reply("\r\n+CIPOPEN: 0,0\r\n"), Buttons("00011"),
            Sent("AT+CIPOPEN=0,\"TCP\",\"127.0.0.1\",7007\r\nAT+CIPOPEN=0,\"TCP\",\"127.0.0.1\",7007\r\n"),
            Type("m_editSend", "xyz"), Click("m_btnSend"), Reply("\r\n> ", WM_RSP_PROMPT), Ok(),
            Reply("\r\n+CIPSEND: 0,3,-1\r\n"), Told("发送失败"), Sent("AT+CIPSEND=0,3\r\nxyz"),
            // The network gone: the page stops the data service for a fresh start.
            Reply("\r\n+CIPEVENT: NETWORK CLOSED UNEXPECTEDLY\r\n"), Told("请重新开启网络"),
            Sent("AT+NETCLOSE\r\n")};
}

std::vector<Step> NetOpenRefusesUdp() {
    return {Click("m_btnOpenNet"), Ok(), Ok(), Ok(), Reply("\r\n+NETOPEN: 0\r\n"),
            Sent("AT\r\nAT+CIPRXGET=1\r\nAT+NETOPEN\r\n"), Type("m_comboProtocol", "UDP"), Click("m_btnConnect"), Told("只支持 TCP"), Sent()};
}

std::vector<Step> MmsRefused() { return {Click("m_btnSend"), Told("不提供彩信"), Sent()}; }
// A family with MMS starts the send (the fields come filled in).
std::vector<Step> MmsGoesOn() { return {Click("m_btnSend"), Sent("ATE0\r\n")}; }

std::vector<Step> LteCall() {
    return {Type("m_editNumber", "10086"), Click("btnCall"), Sent("ATD10086;\r\n"), Ok(),
            Reply("\r\nVOICE CALL: BEGIN\r\n"), Click("btnHangUp"), Sent("ATH\r\n")};
}

std::vector<Step> LteCallEnded() {
    return {Type("m_editNumber", "10086"), Click("btnCall"), Ok(), Reply("\r\nVOICE CALL: BEGIN\r\n"),
            Reply("\r\nVOICE CALL: END: 000012\r\n"), Sent("ATD10086;\r\n"),
            // The call is over: a new one can be dialled.
            Type("m_editNumber", "10010"), Click("btnCall"), Sent("ATD10010;\r\n")};
}

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"sim900 tcp", ModuleFamily::Sim900, PageKind::TcpIp, CipStartRound()},
        {"sim800 tcp", ModuleFamily::Sim800, PageKind::TcpIp, CipStartRound()},
        {"a76xx tcp", ModuleFamily::A76xx, PageKind::TcpIp, NetOpenRound()},
        {"sim7600 tcp", ModuleFamily::Sim7600, PageKind::TcpIp, NetOpenRound()},
        {"a76xx tcp setbacks", ModuleFamily::A76xx, PageKind::TcpIp, NetOpenSetbacks()},
        {"sim7600 tcp udp", ModuleFamily::Sim7600, PageKind::TcpIp, NetOpenRefusesUdp()},
        {"sim900 mms", ModuleFamily::Sim900, PageKind::Mms, MmsGoesOn()},
        {"sim800 mms", ModuleFamily::Sim800, PageKind::Mms, MmsGoesOn()},
        {"a76xx mms", ModuleFamily::A76xx, PageKind::Mms, MmsRefused()},
        {"sim7600 mms", ModuleFamily::Sim7600, PageKind::Mms, MmsRefused()},
        {"a76xx call", ModuleFamily::A76xx, PageKind::Phone, LteCall()},
        {"sim7600 call ended", ModuleFamily::Sim7600, PageKind::Phone, LteCallEnded()},
    };
    return rows;
}

} // namespace

class TestFamilyPageSteps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shouldFollowTheFamilysSteps_data();
    void shouldFollowTheFamilysSteps();
};

void TestFamilyPageSteps::shouldFollowTheFamilysSteps_data() {
    QTest::addColumn<int>("row");
    for (std::size_t i = 0; i < Rows().size(); ++i)
        QTest::newRow(Rows()[i].name) << int(i);
}

void TestFamilyPageSteps::shouldFollowTheFamilysSteps() {
    QFETCH(int, row);
    const Row& r = Rows()[static_cast<std::size_t>(row)];
    MessageRecorder rec;
    FakePageHost host;
    host.moduleReady = 1;
    host.family = r.family;
    CPageDialog* page = nullptr;
    switch (r.page) {
    case PageKind::TcpIp:
        page = host.Host(new CTcpIpPage);
        break;
    case PageKind::Mms:
        page = host.Host(new CMmsPage);
        break;
    case PageKind::Phone:
        page = host.Host(new CPhonePage);
        break;
    }
    qsizetype sentSeen = 0;
    qsizetype toldSeen = 0;
    int index = 0;
    for (const Step& s : r.steps) {
        const QByteArray where = QByteArray(r.name) + " step " + QByteArray::number(index++);
        switch (s.kind) {
        case Step::Click: {
            auto* b = page->findChild<QPushButton*>(QString::fromLatin1(s.target));
            QVERIFY2(b, where.constData());
            b->click();
            break;
        }
        case Step::Type: {
            const QString name = QString::fromLatin1(s.target);
            if (auto* e = page->findChild<QLineEdit*>(name))
                e->setText(QString::fromUtf8(s.bytes));
            else if (auto* p = page->findChild<QPlainTextEdit*>(name))
                p->setPlainText(QString::fromUtf8(s.bytes));
            else if (auto* c = page->findChild<QComboBox*>(name))
                c->setCurrentText(QString::fromUtf8(s.bytes));
            else
                QFAIL(where.constData());
            break;
        }
        case Step::Reply:
            host.Reply(s.code, s.bytes);
            break;
        case Step::Sent: {
            QByteArray got;
            for (qsizetype i = sentSeen; i < host.sent.size(); ++i)
                got += host.sent[i];
            sentSeen = host.sent.size();
            QVERIFY2(got == s.bytes, (where + ": sent [" + got.toPercentEncoding(" =,\"+") + "]").constData());
            break;
        }
        case Step::Buttons: {
            QByteArray p;
            for (const char* name : {"m_btnOpenNet", "m_btnCloseNet", "m_btnConnect", "m_btnCloseConn", "m_btnSend"})
                p += page->findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled() ? '1' : '0';
            QVERIFY2(p == s.bytes, (where + ": buttons " + p).constData());
            break;
        }
        case Step::Received:
            QVERIFY2(static_cast<CTcpIpPage*>(page)->ReceivedData() == s.bytes, where.constData());
            break;
        case Step::Told: {
            bool found = false;
            for (qsizetype i = toldSeen; i < rec.messages.size(); ++i)
                found = found || rec.messages[i].contains(QString::fromUtf8(s.bytes));
            toldSeen = rec.messages.size();
            QVERIFY2(found, (where + ": told (" + QByteArray::number(rec.messages.size()) + ") " + rec.messages.join(QStringLiteral(" | ")).toUtf8()).constData());
            break;
        }
        }
    }
}

QTEST_MAIN(TestFamilyPageSteps)
#include "test_family_page_steps.moc"
