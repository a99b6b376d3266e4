/*
 * Drives the configuration, SMS and AT console pages through their widgets, with a fake host in
 * place of the serial port. A click makes a page hand a command to the host, which records it; the
 * test then plays the module by passing a reply code and text to Reply, and checks which command
 * follows. Message texts are collected by a recorder, so an empty list means the page raised no
 * complaint. The host's switching value is 0 while identification holds the user on the page and 1
 * once it is released.
 */
#include "support/FakePageHost.h"

#include "pages/CAtCmdPage.h"
#include "pages/CConfigPage.h"
#include "pages/CSmsPage.h"
#include "serial/ReplyCodes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {
// Shapes an answer as a module with echo off sends it: the information line, then the final OK.
QByteArray Framed(const QByteArray& text) { return "\r\n" + text + "\r\n\r\nOK\r\n"; }
} // namespace

class TestPageSteps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function and each data row, so no row sees
    // the host state or messages of another.
    void init();
    void cleanup();

    void shouldIdentifyStepByStepThroughTheHost();
    void shouldUnlockAndNameTheStepOnError_data();
    void shouldUnlockAndNameTheStepOnError();
    void shouldUnlockWhenTheDeviceVanishesDuringIdentification();
    void shouldClearTheLogAndUnlockOnClearDisplay();
    void shouldNotOpenWhenTheHostCannot();

    void shouldSendTheSmsStepsInOrder();
    void shouldEndTheSmsWhenTheHostRefusesEvenIfAReplyNests();
    void shouldNotSendSmsBeforeTheModuleIsReady();

    void shouldExplainEveryReplyOnTheConsoleAndSendNothing();

private:
    // findChild returns null when no child has this type and object name, so renaming a widget in
    // a page makes the tests that look it up crash rather than fail.
    template <class T> T* Child(QWidget* page, const char* name) {
        return page->findChild<T*>(QString::fromLatin1(name));
    }
    std::unique_ptr<MessageRecorder> m_rec;
    std::unique_ptr<FakePageHost> m_host;
};

void TestPageSteps::init() {
    m_rec = std::make_unique<MessageRecorder>();
    m_host = std::make_unique<FakePageHost>();
}

void TestPageSteps::cleanup() {
    // The reverse of init: the recorder outlives the host, so messages raised while the host goes
    // away still have somewhere to go.
    m_host.reset();
    m_rec.reset();
}


void TestPageSteps::shouldIdentifyStepByStepThroughTheHost() {
    auto* page = m_host->Host(new CConfigPage);
    page->m_comboPort->setEditText(QStringLiteral("/dev/fake0"));
    Child<QPushButton>(page, "btnOpenPort")->click();
    QCOMPARE(m_host->opened, QStringList{QStringLiteral("/dev/fake0@115200")});
    QVERIFY(m_host->portOpen);

    Child<QPushButton>(page, "btnInitModule")->click();
    QCOMPARE(m_host->switching, 0);

    struct Step {
        QByteArray reply;
        QByteArray next;
        int ready;
    };
    // Each row gives a reply, the command it must trigger and the ready flag afterwards. The first
    // two replies start with the command itself because echo is still on until ATE0 has been
    // carried out. The module counts as ready from the model reply on, before revision, IMEI and
    // IMSI are known.
    const Step steps[] = {
        {"AT\r\r\nOK\r\n", "ATE0\r\n", 0},
        {"ATE0\r\r\nOK\r\n", "AT+CGMI\r\n", 0},
        {Framed("SIMCOM_Ltd"), "AT+CGMM\r\n", 0},
        {Framed("SIMCOM_SIM900"), "AT+CGMR\r\n", 1},
        {Framed("Revision:1137B03SIM900M64_ST_MMS"), "AT+CGSN\r\n", 1},
        {Framed("865067021234567"), "AT+CIMI\r\n", 1},
    };
    // Just the first command may be out at this point; each later one waits for the reply to the
    // one before.
    QCOMPARE(m_host->sent, QList<QByteArray>{"AT\r\n"});
    for (const Step& s : steps) {
        m_host->Reply(WM_RSP_OK, s.reply);
        QCOMPARE(m_host->sent.last(), s.next);
        QCOMPARE(m_host->moduleReady, s.ready);
        QCOMPARE(m_host->switching, 0);
    }
    const int sentBefore = m_host->sent.size();
    m_host->Reply(WM_RSP_OK, Framed("460001234567890"));
    // The IMSI is the last step, so its reply sends nothing more and releases the user.
    QCOMPARE(m_host->sent.size(), sentBefore);
    QCOMPARE(m_host->switching, 1);
    QCOMPARE(page->m_editMaker->text(), QStringLiteral("SIMCOM_Ltd"));
    QCOMPARE(page->m_editModel->text(), QStringLiteral("SIMCOM_SIM900"));
    // The "Revision:" prefix of the reply is stripped before display.
    QCOMPARE(page->m_editRevision->text(), QStringLiteral("1137B03SIM900M64_ST_MMS"));
    QCOMPARE(page->m_editImei->text(), QStringLiteral("865067021234567"));
    QCOMPARE(page->m_editImsi->text(), QStringLiteral("460001234567890"));
    // Step 1 is the idle state with an open port; the tests below expect 0 when opening fails or
    // the port is lost.
    QCOMPARE(page->Step(), 1);
    QCOMPARE(m_rec->messages, QStringList());
}

void TestPageSteps::shouldUnlockAndNameTheStepOnError_data() {
    // okBefore is the number of replies that succeed before the error, so it selects the failing
    // command: with 2, AT and ATE0 pass and AT+CGMI fails. AT and ATE0 share one message.
    QTest::addColumn<int>("okBefore");
    QTest::addColumn<QString>("message");
    QTest::newRow("AT") << 0 << QStringLiteral("初始化模块不成功");
    QTest::newRow("ATE0") << 1 << QStringLiteral("初始化模块不成功");
    QTest::newRow("CGMI") << 2 << QStringLiteral("获取制造商名称失败");
    QTest::newRow("CGMM") << 3 << QStringLiteral("获取模块型号失败");
    QTest::newRow("CGMR") << 4 << QStringLiteral("获取软件版本失败");
    QTest::newRow("CGSN") << 5 << QStringLiteral("获取产品序列号IMEI失败");
    QTest::newRow("CIMI") << 6 << QStringLiteral("获取IMSI失败");
}

void TestPageSteps::shouldUnlockAndNameTheStepOnError() {
    QFETCH(int, okBefore);
    QFETCH(QString, message);
    auto* page = m_host->Host(new CConfigPage);
    page->m_comboPort->setEditText(QStringLiteral("/dev/fake0"));
    Child<QPushButton>(page, "btnOpenPort")->click();
    Child<QPushButton>(page, "btnInitModule")->click();
    // The answer X is enough to advance at every step, so the sequence depends on the reply code
    // and not on a plausible maker or model.
    for (int i = 0; i < okBefore; ++i)
        m_host->Reply(WM_RSP_OK, Framed("X"));
    m_host->Reply(WM_RSP_ERROR, "\r\nERROR\r\n");
    QCOMPARE(m_rec->messages, QStringList{message});
    QCOMPARE(m_host->switching, 1);
    // An error reply ends the identification but leaves the port open, so the page returns to step
    // 1 and not to 0.
    QCOMPARE(page->Step(), 1);
}

void TestPageSteps::shouldUnlockWhenTheDeviceVanishesDuringIdentification() {
    auto* page = m_host->Host(new CConfigPage);
    page->m_comboPort->setEditText(QStringLiteral("/dev/fake0"));
    Child<QPushButton>(page, "btnOpenPort")->click();
    Child<QPushButton>(page, "btnInitModule")->click();
    m_host->Reply(WM_RSP_OK, "AT\r\r\nOK\r\n");
    QCOMPARE(m_host->switching, 0);
    // Called directly in place of a real device removal, while the reply to ATE0 is still
    // outstanding. The page must release the user, close the port and allow opening again, with a
    // single message.
    page->OnPortLost();
    QCOMPARE(m_host->switching, 1);
    QVERIFY(!m_host->portOpen);
    QCOMPARE(page->Step(), 0);
    QCOMPARE(m_rec->messages.size(), 1);
    QVERIFY(m_rec->messages.first().contains(QStringLiteral("初始化已中断")));
    QVERIFY(Child<QPushButton>(page, "btnOpenPort")->isEnabled());
}

void TestPageSteps::shouldClearTheLogAndUnlockOnClearDisplay() {
    auto* page = m_host->Host(new CConfigPage);
    // The lock is set by hand, so this covers the button alone, without a port or a running
    // identification.
    m_host->switching = 0;
    Child<QPushButton>(page, "btnClearDisplay")->click();
    QCOMPARE(m_host->clearCount, 1);
    QCOMPARE(m_host->switching, 1);
}

void TestPageSteps::shouldNotOpenWhenTheHostCannot() {
    auto* page = m_host->Host(new CConfigPage);
    m_host->openSucceeds = false;
    page->m_comboPort->setEditText(QStringLiteral("/dev/fake0"));
    Child<QPushButton>(page, "btnOpenPort")->click();
    QCOMPARE(m_rec->messages, QStringList{QStringLiteral("打开串口失败")});
    QCOMPARE(page->Step(), 0);
    QVERIFY(!Child<QPushButton>(page, "btnInitModule")->isEnabled());
}

void TestPageSteps::shouldSendTheSmsStepsInOrder() {
    auto* page = m_host->Host(new CSmsPage);
    // Setting the flag directly skips the identification that the page otherwise asks for.
    m_host->moduleReady = 1;
    Child<QPlainTextEdit>(page, "m_editContent")->setPlainText(QStringLiteral("Hi"));
    auto* send = Child<QPushButton>(page, "m_btnSend");
    send->click();
    QVERIFY(!send->isEnabled());
    // The 50 hex digits are 25 octets. The first 9 hold the service centre number and are not
    // counted in AT+CMGS, which leaves 16. The text Hi closes the data as 0048 0069, and 0x1A
    // tells the module that the input is complete.
    const QByteArray pdu = "0891683108100005F011000791680180F60008AA0400480069\x1A";
    const QList<QByteArray> expected = {"ATE0\r\n", "AT+CSCA=\"+8613800100500\"\r\n", "AT+CMGF=0\r\n",
                                        "AT+CMGS=16\r\n", pdu};
    QCOMPARE(m_host->sent, expected.mid(0, 1));
    m_host->Reply(WM_RSP_OK, "\r\nOK\r\n");
    m_host->Reply(WM_RSP_OK, "\r\nOK\r\n");
    m_host->Reply(WM_RSP_OK, "\r\nOK\r\n");
    QCOMPARE(m_host->sent, expected.mid(0, 4));
    // The PDU goes out on the prompt, not on an OK. The button stays disabled until the final OK
    // so that a second message cannot start in between.
    m_host->Reply(WM_RSP_PROMPT, "\r\n> ");
    QCOMPARE(m_host->sent, expected);
    QVERIFY(!send->isEnabled());
    m_host->Reply(WM_RSP_OK, "\r\n+CMGS: 1\r\n\r\nOK\r\n");
    QVERIFY(send->isEnabled());
    QCOMPARE(m_host->sent.size(), expected.size());
    QCOMPARE(m_rec->messages, QStringList());
}

void TestPageSteps::shouldEndTheSmsWhenTheHostRefusesEvenIfAReplyNests() {
    auto* page = m_host->Host(new CSmsPage);
    m_host->moduleReady = 1;
    m_host->accept = false;
    // While the refusal is on screen a reply arrives and the page's next
    // command goes through: the first send was still refused.
    bool nested = false;
    // Runs inside the page's first transmit. The reply makes the page send again, which enters
    // this hook a second time; the flag ends that inner call and prevents endless recursion.
    m_host->onTransmit = [this, &nested] {
        if (nested)
            return;
        nested = true;
        m_host->accept = true;
        m_host->Reply(WM_RSP_OK, "\r\nOK\r\n");
    };
    Child<QPlainTextEdit>(page, "m_editContent")->setPlainText(QStringLiteral("Hi"));
    auto* send = Child<QPushButton>(page, "m_btnSend");
    send->click();
    QCOMPARE(m_rec->messages, QStringList{QStringLiteral("请先打开串口并初始化!")});
    QVERIFY(send->isEnabled());
    // The send is over: the reply to the nested command continues nothing.
    const int sent = m_host->sent.size();
    m_host->Reply(WM_RSP_OK, "\r\nOK\r\n");
    QCOMPARE(m_host->sent.size(), sent);
}

void TestPageSteps::shouldNotSendSmsBeforeTheModuleIsReady() {
    auto* page = m_host->Host(new CSmsPage);
    Child<QPlainTextEdit>(page, "m_editContent")->setPlainText(QStringLiteral("Hi"));
    Child<QPushButton>(page, "m_btnSend")->click();
    QCOMPARE(m_rec->messages, QStringList{QStringLiteral("模块尚未被初始化")});
    QVERIFY(m_host->sent.isEmpty());
}

void TestPageSteps::shouldExplainEveryReplyOnTheConsoleAndSendNothing() {
    auto* page = m_host->Host(new CAtCmdPage);
    // The console takes every reply code to explain it, and answers none:
    // nothing goes out but what the user sends.
    for (const int code : {WM_RSP_OK, WM_RSP_ERROR, WM_RSP_CONNECT, WM_RSP_RXGET, WM_RSP_CLOSED, WM_RSP_SHUT,
                           WM_RSP_SEND_OK, WM_RSP_PROMPT, WM_RSP_OTHER, WM_RSP_NEW_SMS}) {
        // Reply must return true for each code, meaning the page took it. The explanation is the
        // same for all ten because it comes from the +CME ERROR text, not from the code.
        QVERIFY(m_host->Reply(code, "\r\n+CME ERROR: 3\r\n"));
        QCOMPARE(page->Explanation(), QStringLiteral("设备错误 3: 不允许此操作 (当前状态下不能执行该命令)"));
    }
    QVERIFY(m_host->sent.isEmpty());
    page->m_editCommand->setPlainText(QStringLiteral("AT"));
    page->m_btnSend->click();
    // The command goes out exactly as typed, with no line ending added.
    QCOMPARE(m_host->sent, QList<QByteArray>{"AT"});
}

// QTEST_MAIN supplies the application object that widgets need. The moc include has to follow
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPageSteps)
#include "test_page_steps.moc"
