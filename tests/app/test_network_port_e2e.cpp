// Network serial ports end to end: the window opens rfc2217:// and socket://
// ports that ser2net (started here, on 127.0.0.1) serves in front of the
// simulator's pseudo-terminal, identifies the module and sends an MMS whose
// GIF holds many 0xFF bytes; a refused link, a name that is no host and a
// ser2net stopped mid-session take the lost-port path, and the window opens
// the port again afterwards.
#include "support/AppFixture.h"
#include "support/MmsPictures.h"
#include "support/Ser2Net.h"

#include "pages/CConfigPage.h"
#include "pages/CMmsPage.h"
#include "sim/SimulatorHost.h"

#include <QLabel>
#include <QTemporaryDir>

namespace {
constexpr int kWaitMs = 30000; // generous: every reply waits out the port's settle time
} // namespace

class TestNetworkPortE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void shouldIdentifyAndSendAGifByteForByte_data();
    void shouldIdentifyAndSendAGifByteForByte();
    void shouldTellALinkThatCannotBeMadeAsALostPort_data();
    void shouldTellALinkThatCannotBeMadeAsALostPort();
    void shouldCloseWhenSer2NetStopsAndOpenAgainWhenItIsBack();
    void shouldGiveUpAConnectionWhenClosedWhileConnecting();
    void shouldRefuseAMalformedNetworkNameAtOnce();

private:
    QPushButton* Button(const char* name) { return m_config->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // Types the name into the port box and clicks "open", as a user does.
    void OpenTyped(const QString& name);
    void Identify();

    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<QTemporaryDir> m_saved;
    std::unique_ptr<sim::SimulatorHost> m_sim;
    std::unique_ptr<testsupport::Ser2Net> m_ser2net;
    std::unique_ptr<AppFixture> f;
    CConfigPage* m_config = nullptr;
};

void TestNetworkPortE2e::init() {
    if (testsupport::Ser2Net::Program().isEmpty())
        QSKIP(qPrintable(testsupport::Ser2Net::NotInstalled()));
    m_files = std::make_unique<QTemporaryDir>();
    m_saved = std::make_unique<QTemporaryDir>();
    sim::SimOptions options;
    options.replyDelayMs = 5;
    options.mms.bearerOpenDelayMs = 5;
    options.mms.sendDelayMs = 5;
    options.mms.saveDir = m_saved->path();
    m_sim = std::make_unique<sim::SimulatorHost>(options);
    QString error;
    QVERIFY2(m_sim->Start(&error), qPrintable(error));
    m_ser2net = std::make_unique<testsupport::Ser2Net>();
    QVERIFY2(m_ser2net->Start({m_sim->DevicePath()}, &error), qPrintable(error));
    f = std::make_unique<AppFixture>();
    m_config = qobject_cast<CConfigPage*>(f->dlg->m_tab->m_pPages[0]);
    QVERIFY(m_config);
}

void TestNetworkPortE2e::cleanup() {
    if (f)
        f->dlg->ClosePort();
    f.reset();
    m_ser2net.reset();
    m_sim.reset();
    m_saved.reset();
    m_files.reset();
}

void TestNetworkPortE2e::OpenTyped(const QString& name) {
    m_config->m_comboPort->setCurrentIndex(-1);
    m_config->m_comboPort->setEditText(name);
    Button("btnOpenPort")->click();
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(QLatin1Char('|'))));
    QCOMPARE(m_config->Step(), 1);
    QVERIFY(f->dlg->Port().IsRunning());
}

void TestNetworkPortE2e::Identify() {
    m_config->m_editImsi->clear();
    Button("btnInitModule")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_config->m_editImsi->text(), QStringLiteral("460001234567890"), kWaitMs);
    QCOMPARE(m_config->m_editModel->text(), QStringLiteral("SIMCOM_SIM900"));
    QCOMPARE(f->dlg->m_bModuleReady, 1);
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(QLatin1Char('|'))));
}

void TestNetworkPortE2e::shouldIdentifyAndSendAGifByteForByte_data() {
    QTest::addColumn<bool>("rfc2217");
    QTest::newRow("rfc2217") << true;
    QTest::newRow("raw socket") << false;
}

void TestNetworkPortE2e::shouldIdentifyAndSendAGifByteForByte() {
    QFETCH(bool, rfc2217);
    const QString url = rfc2217 ? m_ser2net->Rfc2217Url() : m_ser2net->RawUrl();
    OpenTyped(url);
    // A raw port's far end keeps its own rate: the window says the choice
    // counts for estimates only.
    auto* note = m_config->findChild<QLabel*>(QStringLiteral("labelLineNote"));
    QVERIFY(note);
    QCOMPARE(note->isVisibleTo(m_config), !rfc2217);
    if (!rfc2217)
        QVERIFY(note->text().contains(QStringLiteral("115200")));
    QCOMPARE(f->dlg->LineRate(), 115200);
    Identify();
    QCOMPARE(m_sim->Received(), QByteArray("AT\r\nATE0\r\nAT+CGMI\r\nAT+CGMM\r\nAT+CGMR\r\nAT+CGSN\r\nAT+CIMI\r\n"));
    // The settle pause holds over the network as on a local port.
    QVERIFY(f->dlg->Port().SettleCount() >= 7);
    QVERIFY(f->dlg->Port().ShortestSettleMs() >= 318);
    // The typed name is kept in the list.
    QVERIFY(m_config->m_comboPort->findText(url) >= 0);
    QCOMPARE(m_config->RecentNetworkPorts().value(0), url);
    // A saved transcript names it in its header.
    QCOMPARE(f->Model()->PortName(), url);

    // An SMS from its page, as a user sends it.
    CPageDialog* smsPage = f->ShowPage(QStringLiteral("短信"));
    QVERIFY(smsPage);
    smsPage->findChild<QPlainTextEdit*>(QStringLiteral("m_editContent"))->setPlainText(QStringLiteral("你好, bench"));
    QTest::mouseClick(smsPage->findChild<QPushButton*>(QStringLiteral("m_btnSend")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->Submitted().size(), 1, kWaitMs);
    QCOMPARE(m_sim->Submitted().first().text, QStringLiteral("你好, bench"));
    QTRY_VERIFY_WITH_TIMEOUT(smsPage->findChild<QPushButton*>(QStringLiteral("m_btnSend"))->isEnabled(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(f->dlg->LineIdle(), kWaitMs);

    // A GIF whose comment is a run of 0xFF and starts with FF FE, as an
    // MMS payload does: the telnet framing must hand every byte through.
    const std::string ffs = std::string("\xFF\xFE", 2) + std::string(300, '\xFF') + std::string("\xFF\xFF\r\n\0", 5);
    const QByteArray gif = mmstest::AnimatedGif(3, 48, 32, 10, ffs);
    QVERIFY(gif.count(static_cast<char>(0xFF)) > 300);
    CPageDialog* page = f->ShowPage(QStringLiteral("彩信"));
    auto* mms = qobject_cast<CMmsPage*>(page);
    QVERIFY(mms);
    QVERIFY(mms->LoadPicture(mmstest::WriteFile(m_files->path(), QStringLiteral("ff.gif"), gif)));
    QTest::mouseClick(mms->findChild<QPushButton*>(QStringLiteral("m_btnSend")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->MmsSent().size(), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(mms->Step() >= CMmsPage::kStepOver, kWaitMs);
    const sim::SentMms sent = m_sim->MmsSent().first();
    QCOMPARE(sent.pictures.size(), 1);
    QCOMPARE(sent.pictures.first().bytes.size(), gif.size());
    QVERIFY(sent.pictures.first().bytes == gif);
    QCOMPARE(sent.title, QStringLiteral("彩信测试"));
    QCOMPARE(f->messages, QStringList());
}

void TestNetworkPortE2e::shouldTellALinkThatCannotBeMadeAsALostPort_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("why");
    const QString free = QString::number(testsupport::Ser2Net::FreePort());
    QTest::newRow("refused") << QStringLiteral("rfc2217://127.0.0.1:") + free << QStringLiteral("拒绝了连接");
    QTest::newRow("raw refused") << QStringLiteral("socket://127.0.0.1:") + free << QStringLiteral("拒绝了连接");
    // A name no resolver is asked about: an empty label is no host name.
    QTest::newRow("no such host") << QStringLiteral("rfc2217://bench..local:2000") << QStringLiteral("找不到主机");
}

void TestNetworkPortE2e::shouldTellALinkThatCannotBeMadeAsALostPort() {
    QFETCH(QString, url);
    QFETCH(QString, why);
    m_config->m_comboPort->setCurrentIndex(-1);
    m_config->m_comboPort->setEditText(url);
    // Connecting happens in the worker: the click returns with the port open.
    Button("btnOpenPort")->click();
    QTRY_COMPARE_WITH_TIMEOUT(f->messages.size(), 1, kWaitMs);
    QVERIFY2(f->messages.first().startsWith(QStringLiteral("串口设备已断开, 串口已关闭。")), qPrintable(f->messages.first()));
    QVERIFY2(f->messages.first().contains(why), qPrintable(f->messages.first()));
    QCOMPARE(m_config->Step(), 0);
    QVERIFY(Button("btnOpenPort")->isEnabled());
    QVERIFY(!f->dlg->Port().IsOpen());
    // Not remembered: it never worked.
    QVERIFY(m_config->RecentNetworkPorts().isEmpty());
    // The window goes on: the served port opens.
    f->messages.clear();
    OpenTyped(m_ser2net->Rfc2217Url());
    Identify();
}

void TestNetworkPortE2e::shouldCloseWhenSer2NetStopsAndOpenAgainWhenItIsBack() {
    OpenTyped(m_ser2net->Rfc2217Url());
    Identify();
    m_ser2net->Stop();
    QTRY_COMPARE_WITH_TIMEOUT(f->messages.size(), 1, kWaitMs);
    QVERIFY2(f->messages.first().startsWith(QStringLiteral("串口设备已断开, 串口已关闭。")), qPrintable(f->messages.first()));
    QVERIFY2(f->messages.first().contains(QStringLiteral("断开了连接")), qPrintable(f->messages.first()));
    QCOMPARE(m_config->Step(), 0);
    QVERIFY(!f->dlg->Port().IsOpen());
    QVERIFY(Button("btnOpenPort")->isEnabled());
    QVERIFY(!Button("btnClosePort")->isEnabled());
    // Once: a dropped link is one loss, not one per error.
    QTest::qWait(0);
    QCOMPARE(f->messages.size(), 1);

    // ser2net back on the same ports: the same name opens again.
    QString error;
    QVERIFY2(m_ser2net->Start(&error), qPrintable(error));
    f->messages.clear();
    m_sim->ClearReceived();
    QCOMPARE(m_config->m_comboPort->currentText(), m_ser2net->Rfc2217Url());
    Button("btnOpenPort")->click();
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(QLatin1Char('|'))));
    Identify();
    QVERIFY(m_sim->Received().endsWith("AT+CIMI\r\n"));
}

void TestNetworkPortE2e::shouldGiveUpAConnectionWhenClosedWhileConnecting() {
    // A listener that never answers the telnet negotiation: the link stays
    // in its set-up until closed.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    OpenTyped(QStringLiteral("rfc2217://127.0.0.1:%1").arg(silent.serverPort()));
    QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), kWaitMs);
    // Commands written meanwhile wait for the link; closing gives it up.
    Button("btnInitModule")->click();
    Button("btnClosePort")->click();
    QCOMPARE(m_config->Step(), 0);
    QVERIFY(!f->dlg->Port().IsOpen());
    QCOMPARE(f->dlg->m_tab->m_bSwitchEnabled, 1);
    QCOMPARE(f->messages, QStringList());
    // The server sees the link end, with none of the held commands on it.
    std::unique_ptr<QTcpSocket> link(silent.nextPendingConnection());
    QTRY_VERIFY_WITH_TIMEOUT(link->state() == QAbstractSocket::UnconnectedState || link->waitForReadyRead(10),
                             kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(link->state(), QAbstractSocket::UnconnectedState, kWaitMs);
    QVERIFY(!link->readAll().contains("AT"));
}

void TestNetworkPortE2e::shouldRefuseAMalformedNetworkNameAtOnce() {
    m_config->m_comboPort->setCurrentIndex(-1);
    m_config->m_comboPort->setEditText(QStringLiteral("rfc2217://bench-pi"));
    Button("btnOpenPort")->click();
    QCOMPARE(f->messages.size(), 1);
    QVERIFY2(f->messages.first().startsWith(QStringLiteral("打开串口失败\n")), qPrintable(f->messages.first()));
    QVERIFY2(f->messages.first().contains(QStringLiteral("rfc2217://主机:端口")), qPrintable(f->messages.first()));
    QCOMPARE(m_config->Step(), 0);
    QVERIFY(!f->dlg->Port().IsOpen());
}

QTEST_MAIN(TestNetworkPortE2e)
#include "test_network_port_e2e.moc"
