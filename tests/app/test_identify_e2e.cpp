// The first function end to end: the configuration page identifies the
// simulated module over a pseudo-terminal through the real serial port and
// main window; the console and a vanishing device ride the same path.
#include "support/AppFixture.h"

#include "pages/CAtCmdPage.h"
#include "pages/CConfigPage.h"
#include "sim/SimulatorHost.h"

#include <QCheckBox>

namespace {
constexpr int kWaitMs = 30000; // generous: every reply waits out the port's settle time

const QByteArray kSequence[] = {"AT\r\n",      "ATE0\r\n",    "AT+CGMI\r\n", "AT+CGMM\r\n",
                                "AT+CGMR\r\n", "AT+CGSN\r\n", "AT+CIMI\r\n"};
} // namespace

class TestIdentifyE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void shouldIdentifyTheModuleAndRecordReplyBeforeCommand();
    void shouldReportTheFailedStep_data();
    void shouldReportTheFailedStep();
    void shouldSendTheConsoleTextWithCtrlZByteForByte();
    void shouldCloseOnceWhenTheDeviceVanishes();

private:
    void OpenPort();
    QPushButton* Button(const char* name) {
        return m_page->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    std::unique_ptr<sim::SimulatorHost> m_sim;
    std::unique_ptr<AppFixture> f;
    CConfigPage* m_page = nullptr;
};

void TestIdentifyE2e::init() {
    sim::SimOptions options;
    options.replyDelayMs = 5;
    m_sim = std::make_unique<sim::SimulatorHost>(options);
    QString error;
    QVERIFY2(m_sim->Start(&error), qPrintable(error));
    f = std::make_unique<AppFixture>();
    m_page = qobject_cast<CConfigPage*>(f->dlg->m_tab->m_pPages[0]);
    QVERIFY(m_page);
}

void TestIdentifyE2e::cleanup() {
    f.reset();
    m_sim.reset();
}

void TestIdentifyE2e::OpenPort() {
    f->dlg->AddPortName(m_sim->DevicePath());
    Button("btnOpenPort")->click();
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(QLatin1Char('|'))));
    QCOMPARE(m_page->Step(), 1);
    QVERIFY(f->dlg->Port().IsRunning());
    QVERIFY(!Button("btnOpenPort")->isEnabled());
    QVERIFY(Button("btnClosePort")->isEnabled());
    QVERIFY(Button("btnInitModule")->isEnabled());
}

void TestIdentifyE2e::shouldIdentifyTheModuleAndRecordReplyBeforeCommand() {
    OpenPort();
    Button("btnInitModule")->click();
    QCOMPARE(f->dlg->m_tab->m_bSwitchEnabled, 0);
    // While the sequence runs a tab click only moves the highlight.
    f->ClickTab(5);
    QCOMPARE(f->dlg->m_tab->m_nCurPage, 0);

    QTRY_COMPARE_WITH_TIMEOUT(m_page->m_editImsi->text(), QStringLiteral("460001234567890"),
                              kWaitMs);
    QCOMPARE(m_page->m_editMaker->text(), QStringLiteral("SIMCOM_Ltd"));
    QCOMPARE(m_page->m_editModel->text(), QStringLiteral("SIMCOM_SIM900"));
    QCOMPARE(m_page->m_editRevision->text(), QStringLiteral("1137B03SIM900M64_ST_MMS"));
    QCOMPARE(m_page->m_editImei->text(), QStringLiteral("865067021234567"));
    QCOMPARE(f->dlg->m_bModuleReady, 1);
    QCOMPARE(f->dlg->m_tab->m_bSwitchEnabled, 1);
    QCOMPARE(m_page->Step(), 1);
    QVERIFY(f->messages.isEmpty());

    // The module got exactly the seven commands, in order.
    QByteArray all;
    for (const QByteArray& c : kSequence)
        all += c;
    QCOMPARE(m_sim->Received(), all);
    // Command, reply, command, reply ...: each reply row comes before the
    // command it triggered.
    QCOMPARE(f->Model()->rowCount(), 14);
    for (int i = 0; i < 7; ++i) {
        QVERIFY(f->Model()->IsWrite(2 * i));
        QCOMPARE(f->Model()->Bytes(2 * i), kSequence[i]);
        QVERIFY(!f->Model()->IsWrite(2 * i + 1));
        QVERIFY(f->Model()->Bytes(2 * i + 1).contains("OK"));
        QCOMPARE(f->Cell(2 * i + 1, 0), QString::number(2 * i + 1));
    }
    // Unlocked again: the highlighted tab can now be shown.
    f->ClickTab(5);
    QCOMPARE(f->dlg->m_tab->m_nCurPage, 5);
}

void TestIdentifyE2e::shouldReportTheFailedStep_data() {
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("ready");
    QTest::newRow("AT") << QByteArray("AT") << QStringLiteral("初始化模块不成功") << 0;
    QTest::newRow("ATE0") << QByteArray("ATE0") << QStringLiteral("初始化模块不成功") << 0;
    QTest::newRow("CGMI") << QByteArray("AT+CGMI") << QStringLiteral("获取制造商名称失败") << 0;
    QTest::newRow("CGMM") << QByteArray("AT+CGMM") << QStringLiteral("获取模块型号失败") << 0;
    QTest::newRow("CGMR") << QByteArray("AT+CGMR") << QStringLiteral("获取软件版本失败") << 1;
    QTest::newRow("CGSN") << QByteArray("AT+CGSN") << QStringLiteral("获取产品序列号IMEI失败")
                          << 1;
    QTest::newRow("CIMI") << QByteArray("AT+CIMI") << QStringLiteral("获取IMSI失败") << 1;
}

void TestIdentifyE2e::shouldReportTheFailedStep() {
    QFETCH(QByteArray, command);
    QFETCH(QString, message);
    QFETCH(int, ready);
    m_sim->SetError(command, 1);
    OpenPort();
    Button("btnInitModule")->click();
    QTRY_COMPARE_WITH_TIMEOUT(f->messages.size(), 1, kWaitMs);
    QCOMPARE(f->messages.first(), message);
    QCOMPARE(f->dlg->m_tab->m_bSwitchEnabled, 1);
    QCOMPARE(m_page->Step(), 1);
    QCOMPARE(f->dlg->m_bModuleReady, ready);
    QVERIFY(f->dlg->Port().IsOpen());
    // The sequence stopped at the failed command.
    QVERIFY(m_sim->Received().endsWith(command + "\r\n"));
}

void TestIdentifyE2e::shouldSendTheConsoleTextWithCtrlZByteForByte() {
    OpenPort();
    f->ClickTab(5);
    auto* page = qobject_cast<CAtCmdPage*>(f->dlg->m_tab->m_pPages[f->dlg->m_tab->m_nCurPage]);
    QVERIFY(page);
    page->m_editCommand->setFocus();
    QTest::keyClicks(page->m_editCommand, QStringLiteral("AT+CSCA?"));
    QTest::keyClick(page->m_editCommand, Qt::Key_Return);
    QTest::keyClicks(page->m_editCommand, QStringLiteral("0011"));
    page->m_btnAllowSpecial->click();
    page->m_btnAddSpecial->click();
    page->m_btnSend->click();
    const QByteArray expected("AT+CSCA?\r\n0011\x1A");
    QVERIFY(m_sim->WaitForReceived(expected, kWaitMs));
    QCOMPARE(m_sim->Received(), expected);
    // The reply is only logged.
    QTRY_VERIFY_WITH_TIMEOUT(f->Model()->rowCount() >= 2, kWaitMs);
    QVERIFY(!f->Model()->IsWrite(1));
    QVERIFY(f->messages.isEmpty());
}

void TestIdentifyE2e::shouldCloseOnceWhenTheDeviceVanishes() {
    OpenPort();
    m_sim->Vanish();
    QTRY_COMPARE_WITH_TIMEOUT(f->messages.size(), 1, kWaitMs);
    QVERIFY(f->messages.first().contains(QStringLiteral("串口已关闭")));
    QCOMPARE(m_page->Step(), 0);
    QVERIFY(!f->dlg->Port().IsOpen());
    QVERIFY(Button("btnOpenPort")->isEnabled());
    QVERIFY(!Button("btnClosePort")->isEnabled());
    QVERIFY(!Button("btnInitModule")->isEnabled());
    // Closed: the port tells its owner nothing more, so one message stays one.
    QCoreApplication::processEvents();
    QCOMPARE(f->messages.size(), 1);
    // A send now is refused by the window, as with any closed port.
    f->SendText("AT\r\n");
    QCOMPARE(f->messages.last(), QStringLiteral("请先打开串口并初始化!"));
}

QTEST_MAIN(TestIdentifyE2e)
#include "test_identify_e2e.moc"
