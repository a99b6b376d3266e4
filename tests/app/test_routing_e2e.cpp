// Replies go back to the page that sent the command, through the real window
// and port, against the simulator: whatever tab is shown when they come,
// whatever text they carry, and however the exchange ends. Each row is what
// a user does, and each page is usable afterwards.
#include "support/AppFixture.h"
#include "support/WaitUntil.h"

#include "app/CMainDlg.h"
#include "app/CPageTabCtrl.h"
#include "pages/CAtCmdPage.h"
#include "pages/CPhonePage.h"
#include "pages/CTcpIpPage.h"
#include "sim/SimNet.h"
#include "sim/SimulatorHost.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <memory>

using testsupport::WaitUntil;

namespace {

constexpr int kWaitMs = 20000; // every reply waits out the port's settle time
constexpr int kConfigTab = 0;
constexpr int kSmsTab = 1;
constexpr int kTcpTab = 3;
constexpr int kPhoneTab = 4;
constexpr int kConsoleTab = 5;

constexpr int kTcpOpen = 2;      // the network is up, no link
constexpr int kTcpConnected = 3; // a link is up

constexpr int kHeldMs = 600000; // a result the simulator holds back for the rest of the test

} // namespace

class TestRoutingE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void shouldShutTheNetworkForAHiddenTcpPageWhenTheContextDrops();
    void shouldShowACallerWhoseNameHoldsReplyWords();
    void shouldGiveTheInitErrorToTheConfigurationPageAfterARestartCutASend();
    void shouldEndAnSmsSendOnTheSmsPageWhenCutOff();
    void shouldChangeNoPageForATextModeBodyReadInTheConsole();
    void shouldHoldAHiddenPageOnlyUntilAnIgnoredCommandTimesOut_data();
    void shouldHoldAHiddenPageOnlyUntilAnIgnoredCommandTimesOut();
    void shouldKeepBytesWithoutALineEndOffTheLine();
    void shouldOpenNoExchangeForALoneLineEnd();
    void shouldDropAHeldDialWhenTheModuleRestarts();
    void shouldUnlockTheTabsWhenThePortClosesDuringACheck();

private:
    QWidget* Page(int tab) const { return f->dlg->m_tab->m_pPages[tab]; }
    template <class T = QPushButton> T* Child(int tab, const char* name) const {
        return Page(tab)->findChild<T*>(QString::fromLatin1(name));
    }
    CTcpIpPage* Tcp() const { return qobject_cast<CTcpIpPage*>(Page(kTcpTab)); }
    // Waits, with the window running, until the simulator has taken needle
    // off the line.
    bool SimGot(const QByteArray& needle) const {
        return WaitUntil([&] { return m_sim->Received().contains(needle); }, kWaitMs);
    }
    // Waits until the simulator has answered everything and the window owes
    // no exchange.
    // simIdle: false while the simulator holds a result back on purpose.
    bool Settle(bool simIdle = true) const {
        return (!simIdle || m_sim->WaitForIdle(kWaitMs)) && WaitUntil([&] { return f->dlg->LineIdle(); }, kWaitMs);
    }
    // TCP/IP tab: opens the network and connects to the simulator's echo
    // service with the page's own address.
    bool OpenAndConnect(bool simIdle = true);
    // Types text in the console and sends it, as the user does.
    void ConsoleSend(const QString& text);
    // Every received byte the traffic log holds, in order.
    QByteArray LoggedReplies() const {
        QByteArray all;
        for (int row = 0; row < f->Model()->rowCount(); ++row)
            if (!f->Model()->IsWrite(row))
                all += f->Model()->Bytes(row);
        return all;
    }
    bool AnyTabMarked() const {
        for (int i = 0; i < f->dlg->m_tab->TabBar()->count(); ++i)
            if (f->dlg->m_tab->IsMarked(i))
                return true;
        return false;
    }

    std::unique_ptr<sim::SimulatorHost> m_sim;
    std::unique_ptr<sim::SimNet> m_net;
    std::unique_ptr<AppFixture> f;
};

void TestRoutingE2e::init() {
    sim::SimOptions options;
    options.replyDelayMs = 5;
    m_sim = std::make_unique<sim::SimulatorHost>(options);
    QString error;
    QVERIFY2(m_sim->Start(&error), qPrintable(error));
    m_net = std::make_unique<sim::SimNet>(*m_sim);
    // A free port rather than the page's default, so that tests running side
    // by side do not meet on one port.
    QVERIFY2(m_net->StartEcho(0, &error), qPrintable(error));

    f = std::make_unique<AppFixture>();
    f->dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->dlg.get()));
    // Opened on the configuration page, which then offers to close it and
    // to identify the module.
    f->dlg->AddPortName(m_sim->DevicePath());
    QTest::mouseClick(Child(kConfigTab, "btnOpenPort"), Qt::LeftButton);
    QVERIFY(f->dlg->Port().IsOpen());
    f->dlg->m_bModuleReady = 1; // identification is the configuration page's business
}

void TestRoutingE2e::cleanup() {
    if (f)
        f->dlg->ClosePort();
    f.reset();
    m_net.reset();
    m_sim.reset();
}

bool TestRoutingE2e::OpenAndConnect(bool simIdle) {
    f->ClickTab(kTcpTab);
    QTest::mouseClick(Child(kTcpTab, "m_btnOpenNet"), Qt::LeftButton);
    if (!WaitUntil([&] { return Tcp()->Step() == kTcpOpen; }, kWaitMs))
        return false;
    Child<QLineEdit>(kTcpTab, "m_editPort")->setText(QString::number(m_net->EchoPort()));
    QTest::mouseClick(Child(kTcpTab, "m_btnConnect"), Qt::LeftButton);
    return WaitUntil([&] { return Tcp()->Step() == kTcpConnected; }, kWaitMs) && Settle(simIdle);
}

void TestRoutingE2e::ConsoleSend(const QString& text) {
    auto* edit = Child<QPlainTextEdit>(kConsoleTab, "editCommand");
    edit->clear();
    edit->setFocus();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, lines[i]);
    }
    QTest::mouseClick(Child(kConsoleTab, "btnSend"), Qt::LeftButton);
}

// Row 1: the hidden TCP/IP page shuts the IP stack itself, and its "SHUT OK"
// reaches it rather than the page shown.
void TestRoutingE2e::shouldShutTheNetworkForAHiddenTcpPageWhenTheContextDrops() {
    QVERIFY(OpenAndConnect());
    f->ClickTab(kConfigTab);
    m_sim->ClearReceived();

    m_net->DeactivatePdp(); // "\r\n+PDP: DEACT\r\n"
    QVERIFY(SimGot(QByteArrayLiteral("AT+CIPSHUT\r\n")));
    QVERIFY(WaitUntil([&] { return Child(kTcpTab, "m_btnOpenNet")->isEnabled(); }, kWaitMs));
    QVERIFY(Settle());
    QCOMPARE(m_sim->Received(), QByteArrayLiteral("AT+CIPSHUT\r\n"));
    QCOMPARE(f->dlg->m_tab->m_nCurPage, kConfigTab);
    QCOMPARE(f->messages, QStringList()); // the hidden page opens no box

    f->ClickTab(kTcpTab);
    QCOMPARE(f->messages, QStringList{QStringLiteral("GPRS 连接已断开, 网络已关闭, 请重新开启网络")});
    QVERIFY(Child(kTcpTab, "m_btnOpenNet")->isEnabled());
    for (const char* name : {"m_btnCloseNet", "m_btnConnect", "m_btnCloseConn", "m_btnSend"})
        QVERIFY2(!Child(kTcpTab, name)->isEnabled(), name);

    // The network opens again and a link comes up.
    QVERIFY(OpenAndConnect());
    QVERIFY(Child(kTcpTab, "m_btnSend")->isEnabled());
    QCOMPARE(f->messages.size(), 1);
}

// Row 2: the code of each line is its own: "OK", ">", "CONNECT" or "ERROR"
// in a caller's name do not end or redirect anything.
void TestRoutingE2e::shouldShowACallerWhoseNameHoldsReplyWords() {
    f->ClickTab(kPhoneTab);
    QVERIFY(SimGot(QByteArrayLiteral("AT+CLIP=1\r\n")));
    QVERIFY(Settle());
    auto* phone = qobject_cast<CPhonePage*>(Page(kPhoneTab));
    QVERIFY(phone);
    auto* incoming = phone->findChild<QLabel*>(QStringLiteral("labelIncoming"));
    auto* answer = phone->findChild<QPushButton*>(QStringLiteral("btnAnswer"));

    // The simulator's own ring has no name to give: the codes are sent as a
    // module sends them for a caller in its phone book.
    const QList<QByteArray> names = {"TOKYO OFFICE", "> SALES", "CONNECT DESK", "ERROR DEPT"};
    for (const QByteArray& name : names) {
        m_sim->ClearReceived();
        m_sim->SendUnsolicited("\r\nRING\r\n\r\n+CLIP: \"13912345678\",129,\"\",0,\"" + name + "\",0\r\n");
        QVERIFY2(WaitUntil([&] { return incoming->text().contains(QStringLiteral("13912345678")); }, kWaitMs),
                 name.constData());
        QVERIFY2(answer->isEnabled(), name.constData());
        QTest::mouseClick(answer, Qt::LeftButton);
        QVERIFY2(SimGot(QByteArrayLiteral("ATA\r\n")), name.constData());
        // No call rings in the simulator, so the answer fails: the page is
        // idle again, ready for the next call.
        QVERIFY(Settle());
        QVERIFY2(WaitUntil([&] { return !answer->isEnabled(); }, kWaitMs), name.constData());
        QCOMPARE(incoming->text(), QString());
        QVERIFY(phone->findChild<QPushButton*>(QStringLiteral("btnCall"))->isEnabled());
        QVERIFY2(!AnyTabMarked(), name.constData());
    }
    QCOMPARE(f->messages, QStringList());
}

// Row 3: a restart while a send waits for "SEND OK" leaves nothing owed to
// the TCP/IP page; the next ERROR belongs to the configuration page.
void TestRoutingE2e::shouldGiveTheInitErrorToTheConfigurationPageAfterARestartCutASend() {
    QVERIFY(OpenAndConnect());
    Child<QPlainTextEdit>(kTcpTab, "m_editSend")->setPlainText(QStringLiteral("abc"));
    QTest::mouseClick(Child(kTcpTab, "m_btnSend"), Qt::LeftButton);
    // The prompt is on its way; the send's result is held back. The window
    // hears nothing while this waits, so the payload cannot go before.
    QVERIFY(m_sim->WaitForReceived(QByteArrayLiteral("AT+CIPSEND\r"), kWaitMs));
    m_sim->WithEngine([](sim::Sim900Engine& e) { e.MutableOptions().replyDelayMs = kHeldMs; });
    QVERIFY(SimGot(QByteArrayLiteral("abc\x1A")));
    m_sim->WithEngine([](sim::Sim900Engine& e) { e.MutableOptions().replyDelayMs = 5; });
    QVERIFY(!f->dlg->LineIdle());

    m_sim->PowerOn();
    QVERIFY(WaitUntil([&] { return f->dlg->ModuleStatus().contains(QStringLiteral("模块已重启")); }, kWaitMs));
    QVERIFY(WaitUntil([&] { return f->dlg->LineIdle(); }, kWaitMs));
    QVERIFY(Child(kTcpTab, "m_btnOpenNet")->isEnabled());
    // The status line says the module restarted; the page opens no box of
    // its own for it and is back at its start.
    QCOMPARE(f->messages, QStringList());
    QVERIFY(!Child(kTcpTab, "m_btnSend")->isEnabled());
    const int told = f->messages.size();

    f->ClickTab(kConfigTab);
    QCOMPARE(f->dlg->m_tab->m_nCurPage, kConfigTab);
    m_sim->SetError(QByteArrayLiteral("AT+CGMM"), 1);
    QTest::mouseClick(Child(kConfigTab, "btnInitModule"), Qt::LeftButton);
    QVERIFY(WaitUntil([&] { return f->messages.size() > told; }, kWaitMs));
    QCOMPARE(f->messages.mid(told), QStringList{QStringLiteral("获取模块型号失败")});
    QCOMPARE(f->dlg->m_tab->m_bSwitchEnabled, 1);
    QVERIFY(!f->dlg->m_tab->IsMarked(kTcpTab));
    QVERIFY(Settle(false));

    // The identification runs through once asked again.
    QTest::mouseClick(Child(kConfigTab, "btnInitModule"), Qt::LeftButton);
    QVERIFY(WaitUntil([&] { return f->dlg->m_bModuleReady == 1; }, kWaitMs));
    QVERIFY(Settle(false));
    QCOMPARE(f->messages.size(), told + 1);
    // The TCP/IP page starts afresh.
    f->ClickTab(kTcpTab);
    QCOMPARE(f->messages.size(), told + 1);
    QVERIFY(Child(kTcpTab, "m_btnOpenNet")->isEnabled());
    QVERIFY(!Child(kTcpTab, "m_btnSend")->isEnabled());
}

// Row 4: an SMS send cut off by a tab switch or a closed port ends on the
// SMS page, which can send again.
void TestRoutingE2e::shouldEndAnSmsSendOnTheSmsPageWhenCutOff() {
    m_sim->WithEngine([](sim::Sim900Engine& e) { e.MutableOptions().smsSendDelayMs = 1500; });
    f->ClickTab(kSmsTab);
    auto* send = Child(kSmsTab, "m_btnSend");
    Child<QLineEdit>(kSmsTab, "m_editRecipient")->setText(QStringLiteral("13800138000"));
    Child<QLineEdit>(kSmsTab, "m_editCentre")->setText(QStringLiteral("+8613800100500"));
    Child<QPlainTextEdit>(kSmsTab, "m_editContent")->setPlainText(QStringLiteral("hello"));
    QTest::mouseClick(send, Qt::LeftButton);
    QVERIFY(!send->isEnabled());
    // The message is on the line; the module takes its time over it.
    QVERIFY(SimGot(QByteArrayLiteral("\x1A")));
    f->ClickTab(kPhoneTab);
    QCOMPARE(f->dlg->m_tab->m_nCurPage, kPhoneTab);
    QVERIFY(WaitUntil([&] { return m_sim->Submitted().size() == 1; }, kWaitMs));
    QVERIFY(WaitUntil([&] { return send->isEnabled(); }, kWaitMs));
    QVERIFY(Settle());
    QCOMPARE(f->messages, QStringList());
    QVERIFY(!f->dlg->m_tab->IsMarked(kPhoneTab));
    f->ClickTab(kSmsTab);
    QVERIFY(send->isEnabled());
    QCOMPARE(f->messages, QStringList());

    // Now the port is closed while the module holds the message.
    m_sim->WithEngine([](sim::Sim900Engine& e) { e.MutableOptions().smsSendDelayMs = kHeldMs; });
    m_sim->ClearReceived();
    Child<QPlainTextEdit>(kSmsTab, "m_editContent")->setPlainText(QStringLiteral("again"));
    QTest::mouseClick(send, Qt::LeftButton);
    QVERIFY(SimGot(QByteArrayLiteral("\x1A")));
    f->ClickTab(kConfigTab);
    QTest::mouseClick(Child(kConfigTab, "btnClosePort"), Qt::LeftButton);
    QVERIFY(!f->dlg->Port().IsOpen());
    f->ClickTab(kSmsTab);
    QCOMPARE(f->messages, QStringList{QStringLiteral("短信发送中断: 串口已关闭, 短信可能未发出")});
    QVERIFY(send->isEnabled());
}

// Row 5: a text-mode message body read in the console holds lines that look
// like the module's own codes; none of them acts on a page.
void TestRoutingE2e::shouldChangeNoPageForATextModeBodyReadInTheConsole() {
    int index = -1;
    m_sim->WithEngine([&](sim::Sim900Engine& e) {
        index = e.StoreSms(QStringLiteral("+8613800138000"), QStringLiteral("first\r\nRDY\r\nCLOSED\r\n> x"), false);
    });
    QVERIFY(index >= 0);
    const QString status = f->dlg->ModuleStatus();
    const int tcpStep = Tcp()->Step();

    f->ClickTab(kConsoleTab);
    ConsoleSend(QStringLiteral("AT+CMGF=1\n"));
    QVERIFY(SimGot(QByteArrayLiteral("AT+CMGF=1\r\n")));
    QVERIFY(Settle());
    m_sim->ClearReceived();
    ConsoleSend(QStringLiteral("AT+CMGR=%1\n").arg(index));
    QVERIFY(SimGot("AT+CMGR=" + QByteArray::number(index) + "\r\n"));
    QVERIFY(Settle());
    // The simulator answered in text mode, with the body's lines as they are.
    QVERIFY(LoggedReplies().contains("\r\nRDY\r\nCLOSED\r\n> x\r\n"));

    QCOMPARE(f->dlg->ModuleStatus(), status);
    QVERIFY(!f->dlg->ModuleStatus().contains(QStringLiteral("模块已重启")));
    QCOMPARE(f->dlg->m_bModuleReady, 1);
    QCOMPARE(Tcp()->Step(), tcpStep);
    QVERIFY(Child(kTcpTab, "m_btnOpenNet")->isEnabled());
    QVERIFY(!AnyTabMarked());
    QCOMPARE(f->messages, QStringList());

    // Another page's next command is a command, not a prompt's payload: the
    // network comes up.
    m_sim->ClearReceived();
    f->ClickTab(kTcpTab);
    QTest::mouseClick(Child(kTcpTab, "m_btnOpenNet"), Qt::LeftButton);
    QVERIFY(WaitUntil([&] { return Tcp()->Step() == kTcpOpen; }, kWaitMs));
    QVERIFY(m_sim->Received().startsWith("AT\r\n"));
    QVERIFY(Child(kTcpTab, "m_btnConnect")->isEnabled());
    QCOMPARE(f->messages, QStringList());
}

// Row 6: a console command the module never answers holds a hidden page's
// work only until its time-out.
void TestRoutingE2e::shouldHoldAHiddenPageOnlyUntilAnIgnoredCommandTimesOut_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("silent");
    // The module takes the command and never answers.
    QTest::newRow("unanswered") << QStringLiteral("AT+CSQ\n") << QByteArray("AT+CSQ\r\n") << true;
}

void TestRoutingE2e::shouldHoldAHiddenPageOnlyUntilAnIgnoredCommandTimesOut() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, sent);
    QFETCH(bool, silent);
    f->dlg->SetExchangeTimeoutCap(1500);
    if (silent)
        m_sim->SetSilent(QByteArrayLiteral("AT+CSQ"), 1);
    f->ClickTab(kConsoleTab);
    ConsoleSend(typed);
    QVERIFY(SimGot(sent));
    QVERIFY(!f->dlg->LineIdle());

    QVERIFY(m_sim->DeliverSms(QStringLiteral("+8613800138000"), QStringLiteral("held")) >= 0);
    QVERIFY(WaitUntil([&] { return f->dlg->m_tab->IsMarked(kSmsTab); }, kWaitMs));
    // Opened, the SMS page owes a read of the new message; it waits for the
    // console's exchange, which ends by its time-out.
    f->ClickTab(kSmsTab);
    QCOMPARE(m_sim->Received(), sent);
    QVERIFY(!f->dlg->LineIdle());
    QVERIFY(SimGot(QByteArrayLiteral("AT+CMGR=")));
    QVERIFY(Settle());
    auto* inbox = Child<QTreeWidget>(kSmsTab, "m_listInbox");
    QVERIFY(inbox);
    QVERIFY(WaitUntil([&] { return inbox->topLevelItemCount() == 1; }, kWaitMs));
    QVERIFY(Child(kSmsTab, "m_btnSend")->isEnabled());
    QCOMPARE(f->messages, QStringList());
    // The console says why nothing came: the missing CR, or the time-out.
    const QString said = f->dlg->findChild<QLabel*>(QStringLiteral("labelExplain"))->text();
    QVERIFY2(said.contains(silent ? DescribeExchangeEnd(ExchangeEnd::TimedOut) : QStringLiteral("CR")), qPrintable(said));

    // The console's next command is answered.
    f->ClickTab(kConsoleTab);
    m_sim->ClearReceived();
    const int rows = f->Model()->rowCount();
    ConsoleSend(QStringLiteral("AT\n"));
    QVERIFY(SimGot(QByteArrayLiteral("AT\r\n")));
    QVERIFY(Settle());
    QVERIFY(f->Model()->rowCount() > rows + 1);
    QVERIFY(f->Model()->Bytes(f->Model()->rowCount() - 1).contains("OK"));
}

// Bytes sent without a line end stay off the line: on it they would join
// the next command of any page ("AT" + "AT+CMGR=1" = "ATAT+CMGR=1").
void TestRoutingE2e::shouldKeepBytesWithoutALineEndOffTheLine() {
    f->ClickTab(kConsoleTab);
    ConsoleSend(QStringLiteral("AT"));
    QVERIFY(f->dlg->LineIdle());
    const QString said = f->dlg->findChild<QLabel*>(QStringLiteral("labelExplain"))->text();
    QVERIFY2(said.contains(QStringLiteral("CR")), qPrintable(said));

    // Another page's command goes whole, and is answered as its own.
    QVERIFY(m_sim->DeliverSms(QStringLiteral("+8613800138000"), QStringLiteral("kept")) >= 0);
    QVERIFY(WaitUntil([&] { return f->dlg->m_tab->IsMarked(kSmsTab); }, kWaitMs));
    f->ClickTab(kSmsTab);
    QVERIFY(SimGot(QByteArrayLiteral("AT+CMGR=")));
    QVERIFY(Settle());
    auto* inbox = Child<QTreeWidget>(kSmsTab, "m_listInbox");
    QVERIFY(WaitUntil([&] { return inbox->topLevelItemCount() == 1; }, kWaitMs));
    QVERIFY(!m_sim->Received().contains("ATAT"));
    QCOMPARE(f->messages, QStringList());

    // Enter alone completes the console's own line.
    f->ClickTab(kConsoleTab);
    m_sim->ClearReceived();
    ConsoleSend(QStringLiteral("\n"));
    QVERIFY(SimGot(QByteArrayLiteral("AT\r\n")));
    QVERIFY(Settle());
    QVERIFY(f->Model()->Bytes(f->Model()->rowCount() - 1).contains("OK"));
}

// An empty line, which the module does not answer, leaves nothing waiting:
// the next command is answered and is not said to be cut off later.
void TestRoutingE2e::shouldOpenNoExchangeForALoneLineEnd() {
    f->dlg->SetExchangeTimeoutCap(1500);
    f->ClickTab(kConsoleTab);
    ConsoleSend(QStringLiteral("\n"));
    QVERIFY(SimGot(QByteArrayLiteral("\r\n")));
    QVERIFY(f->dlg->LineIdle());
    ConsoleSend(QStringLiteral("AT+CPIN?\n"));
    QVERIFY(SimGot(QByteArrayLiteral("AT+CPIN?\r\n")));
    QVERIFY(Settle());
    auto* label = f->dlg->findChild<QLabel*>(QStringLiteral("labelExplain"));
    QVERIFY(WaitUntil([&] { return LoggedReplies().contains("+CPIN: READY"); }, kWaitMs));
    QVERIFY(WaitUntil([&] { return label->text().contains(QStringLiteral("SIM")); }, kWaitMs));
    // Past the (capped) time-out nothing is said to have ended.
    QTest::qWait(2000);
    const QString said = label->text();
    QVERIFY2(!said.contains(DescribeExchangeEnd(ExchangeEnd::TimedOut)), qPrintable(said));
    QVERIFY(!f->Log()->toPlainText().contains(DescribeExchangeEnd(ExchangeEnd::TimedOut)));
}

// A dial held behind a slow console command is void once the module
// restarts: it never goes, and the phone page is ready again.
void TestRoutingE2e::shouldDropAHeldDialWhenTheModuleRestarts() {
    m_sim->SetSilent(QByteArrayLiteral("AT+COPS=?"), 1);
    f->ClickTab(kConsoleTab);
    ConsoleSend(QStringLiteral("AT+COPS=?\n"));
    QVERIFY(SimGot(QByteArrayLiteral("AT+COPS=?\r\n")));

    f->ClickTab(kPhoneTab);
    auto* number = Child<QLineEdit>(kPhoneTab, "m_editNumber");
    for (const char* key : {"btnKey1", "btnKey0", "btnKey0", "btnKey8", "btnKey6"})
        QTest::mouseClick(Child(kPhoneTab, key), Qt::LeftButton);
    QTest::mouseClick(Child(kPhoneTab, "btnCall"), Qt::LeftButton);
    QVERIFY(!f->dlg->LineIdle());
    QTest::qWait(200);
    QVERIFY(!m_sim->Received().contains("ATD"));

    m_sim->PowerOn(); // "RDY" and the rest of a start-up
    QVERIFY(WaitUntil([&] { return f->dlg->LineIdle(); }, kWaitMs));
    QTest::qWait(500);
    QVERIFY2(!m_sim->Received().contains("ATD"), m_sim->Received().constData());
    QCOMPARE(number->text(), CPhonePage::Placeholder());
    QVERIFY(Child(kPhoneTab, "btnCall")->isEnabled());
    QVERIFY(f->Log()->toPlainText().contains(QStringLiteral("ATD10086;")));
}

// Closing the port while the network check waits gives the tabs back and
// clears the progress, as a lost port does.
void TestRoutingE2e::shouldUnlockTheTabsWhenThePortClosesDuringACheck() {
    f->ClickTab(kConfigTab);
    QTest::mouseClick(Child(kConfigTab, "btnInitModule"), Qt::LeftButton);
    QVERIFY(WaitUntil([&] { return f->dlg->m_tab->m_bSwitchEnabled == 1 && f->dlg->LineIdle(); }, kWaitMs));
    QVERIFY(Settle());
    m_sim->SetSilent(QByteArrayLiteral("AT+CSQ"), 1);
    QTest::mouseClick(Child(kConfigTab, "btnCheckNetwork"), Qt::LeftButton);
    QVERIFY(SimGot(QByteArrayLiteral("AT+CSQ\r\n")));
    auto* progress = Child<QProgressBar>(kConfigTab, "progress");
    QVERIFY(progress->value() > 0);

    QTest::mouseClick(Child(kConfigTab, "btnClosePort"), Qt::LeftButton);
    QVERIFY(!f->dlg->Port().IsOpen());
    QCOMPARE(progress->value(), progress->minimum() - 1); // reset: no progress shown
    f->ClickTab(kSmsTab);
    QCOMPARE(f->dlg->m_tab->m_nCurPage, kSmsTab);
    QCOMPARE(f->messages, QStringList());
}

QTEST_MAIN(TestRoutingE2e)
#include "test_routing_e2e.moc"
