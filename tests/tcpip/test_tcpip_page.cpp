#include "support/AppFixture.h"
#include "support/WaitUntil.h"

#include "app/CMainDlg.h"
#include "app/CPageTabCtrl.h"
#include "pages/CIpAddressEdit.h"
#include "pages/CTcpIpPage.h"
#include "sim/SimNet.h"
#include "sim/SimulatorHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHostAddress>
#include <QLineEdit>
#include <QMutex>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <memory>

using testsupport::WaitUntil;

namespace {

constexpr int kWaitMs = 20000; // every reply waits out the port's settle time

const QByteArray kBringUp = "AT\r\nAT+CIPMUX=0\r\nAT+CIPRXGET=1\r\nAT+CIPQRCLOSE=1\r\nAT+CIPMODE=0\r\n";
const QByteArray kFetch = "AT+CIPRXGET=2,1460\r\n";

// A web page made of the module's own reply words.
QByteArray TrickyPage() {
    QByteArray page = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>\r\n"
                      "OK\r\n> \r\nERROR\r\nCONNECT OK\r\nCONNECT FAIL\r\nCLOSED\r\nSEND OK\r\n+CIPRXGET:1\r\n";
    for (int i = 0; page.size() < 1400; ++i)
        page += "<p>" + QByteArray::number(i) + " > OK ERROR CONNECT CLOSED</p>\r\n";
    page.truncate(1400);
    return page;
}

} // namespace

class TestTcpIpPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void shouldBringUpWithExactlyTheFiveCommands();
    void shouldShowTheEchoOfAbc();
    void shouldShowATrickyWebPageWholeAndSendNothingElse();
    void shouldShowFiveThousandBytesInOrder_data();
    void shouldShowFiveThousandBytesInOrder();
    void shouldShowEveryByteValueIncludingNul();
    void shouldNotTakeConnectFailForAConnection();
    void shouldConnectAgainAfterThePeerClosed_data();
    void shouldConnectAgainAfterThePeerClosed();
    void shouldMakeAUdpRoundTrip();
    void shouldSendHexWithCtrlZExactly();

private:
    void BringUp();
    void ConnectTo(quint16 port, const QString& protocol = QStringLiteral("TCP"));
    QTcpSocket* Accept();
    // Brings the network up and connects to the test's server; the peer's
    // side once the page is connected, null otherwise.
    QTcpSocket* ConnectToServer();
    void Send(const QString& text, bool hex = false);
    template <class T> T* Child(const char* name) { return m_page->findChild<T*>(QString::fromLatin1(name)); }

    std::unique_ptr<sim::SimulatorHost> m_sim;
    std::unique_ptr<sim::SimNet> m_net;
    std::unique_ptr<AppFixture> f;
    std::unique_ptr<QTcpServer> m_server;
    CTcpIpPage* m_page = nullptr;
    QMutex m_logMutex;
    QStringList m_simLog;
};

void TestTcpIpPage::init() {
    sim::SimOptions options;
    options.replyDelayMs = 5;
    m_sim = std::make_unique<sim::SimulatorHost>(options);
    QString error;
    QVERIFY2(m_sim->Start(&error), qPrintable(error));
    m_net = std::make_unique<sim::SimNet>(*m_sim, [this](const QString& text) {
        QMutexLocker lock(&m_logMutex);
        m_simLog << text;
    });
    // Loopback peers need no proxy; asking the system for one starts a
    // lookup thread in a library ThreadSanitizer cannot see into.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    m_server = std::make_unique<QTcpServer>();
    QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));

    f = std::make_unique<AppFixture>();
    f->dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->dlg.get()));
    QTabBar* bar = f->dlg->m_tab->TabBar();
    int tab = -1;
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == QStringLiteral("TCP/IP"))
            tab = i;
    QVERIFY(tab >= 0);
    f->ClickTab(tab);
    m_page = qobject_cast<CTcpIpPage*>(f->dlg->m_tab->m_pPages[f->dlg->m_tab->m_nCurPage]);
    QVERIFY(m_page);

    QVERIFY(f->dlg->OpenPort(m_sim->DevicePath(), 115200));
    f->dlg->m_bModuleReady = 1; // identification is the configuration page's business
}

void TestTcpIpPage::cleanup() {
    if (f)
        f->dlg->ClosePort();
    f.reset();
    m_server.reset();
    m_net.reset();
    m_sim.reset();
}

void TestTcpIpPage::BringUp() {
    QTest::mouseClick(Child<QPushButton>("m_btnOpenNet"), Qt::LeftButton);
    QVERIFY(WaitUntil([&] { return m_page->Step() == 2; }, kWaitMs));
    QVERIFY(Child<QPushButton>("m_btnConnect")->isEnabled());
}

void TestTcpIpPage::ConnectTo(quint16 port, const QString& protocol) {
    Child<QLineEdit>("m_editPort")->setText(QString::number(port));
    Child<QComboBox>("m_comboProtocol")->setEditText(protocol);
    QTest::mouseClick(Child<QPushButton>("m_btnConnect"), Qt::LeftButton);
}

QTcpSocket* TestTcpIpPage::Accept() {
    if (!WaitUntil([&] { return m_server->hasPendingConnections(); }, kWaitMs))
        return nullptr;
    return m_server->nextPendingConnection();
}

QTcpSocket* TestTcpIpPage::ConnectToServer() {
    BringUp();
    ConnectTo(m_server->serverPort());
    QTcpSocket* peer = Accept();
    if (!peer || !WaitUntil([&] { return m_page->Step() == 3; }, kWaitMs))
        return nullptr;
    return peer;
}

void TestTcpIpPage::Send(const QString& text, bool hex) {
    Child<QCheckBox>("m_chkSendHex")->setChecked(hex);
    Child<QPlainTextEdit>("m_editSend")->setPlainText(text);
    QTest::mouseClick(Child<QPushButton>("m_btnSend"), Qt::LeftButton);
}

void TestTcpIpPage::shouldBringUpWithExactlyTheFiveCommands() {
    BringUp();
    QCOMPARE(m_sim->Received(), kBringUp);
    QCOMPARE(f->messages, QStringList());
}

void TestTcpIpPage::shouldShowTheEchoOfAbc() {
    // The simulator's own echo service, reached with the default address.
    QString error;
    QVERIFY2(m_net->StartEcho(0, &error), qPrintable(error));
    QCOMPARE(m_page->findChild<CIpAddressEdit*>()->Text(), QStringLiteral("127.0.0.1"));
    BringUp();
    ConnectTo(static_cast<quint16>(m_net->EchoPort()));
    QVERIFY(WaitUntil([&] { return m_page->Step() == 3; }, kWaitMs));
    QVERIFY(Child<QPushButton>("m_btnSend")->isEnabled());
    Send(QStringLiteral("abc"));
    QVERIFY(WaitUntil([&] { return m_page->ReceivedData() == "abc"; }, kWaitMs));
    QCOMPARE(Child<QPlainTextEdit>("m_editRecv")->toPlainText(), QStringLiteral("abc"));
    QCOMPARE(f->messages, QStringList());
}

void TestTcpIpPage::shouldShowATrickyWebPageWholeAndSendNothingElse() {
    QTcpSocket* peer = ConnectToServer();
    QVERIFY(peer);
    QVERIFY(m_sim->WaitForIdle(kWaitMs));
    m_sim->ClearReceived();
    const QByteArray page = TrickyPage();
    peer->write(page);
    QVERIFY(WaitUntil([&] { return m_page->ReceivedData().size() >= page.size(); }, kWaitMs));
    QCOMPARE(m_page->ReceivedData(), page);
    QVERIFY(m_sim->WaitForIdle(kWaitMs));
    const QByteArray sent = m_sim->Received();
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent, kFetch.repeated(static_cast<int>(sent.size() / kFetch.size())));
    QCOMPARE(m_page->Step(), 3);
    QVERIFY(Child<QPushButton>("m_btnSend")->isEnabled());
    QCOMPARE(f->messages, QStringList());
    QString shown = QString::fromLatin1(page);
    shown.remove(QLatin1Char('\r'));
    QCOMPARE(Child<QPlainTextEdit>("m_editRecv")->toPlainText(), shown);
}

// The tab shown while the peer talks: the page itself, or another one (the
// data notices still reach the page and its fetches run hidden).
constexpr int kTcpIpTab = 3;
constexpr int kConfigTab = 0;
constexpr int kPhoneTab = 4;

void TestTcpIpPage::shouldShowFiveThousandBytesInOrder_data() {
    QTest::addColumn<int>("shownTab");
    QTest::newRow("page shown") << kTcpIpTab;
    QTest::newRow("configuration page shown") << kConfigTab;
}

void TestTcpIpPage::shouldShowFiveThousandBytesInOrder() {
    QFETCH(int, shownTab);
    QTcpSocket* peer = ConnectToServer();
    QVERIFY(peer);
    f->ClickTab(shownTab);
    QByteArray data;
    for (int i = 0; data.size() < 5000; ++i)
        data += QByteArray::number(i).rightJustified(5, '0') + (i % 10 == 9 ? "\n" : " ");
    data.truncate(5000);
    peer->write(data);
    QVERIFY(WaitUntil([&] { return m_page->ReceivedData().size() >= data.size(); }, 3 * kWaitMs));
    QCOMPARE(m_page->ReceivedData(), data);
    QCOMPARE(f->dlg->m_tab->IsMarked(kTcpIpTab), shownTab != kTcpIpTab);
    QCOMPARE(f->messages, QStringList());
    f->ClickTab(kTcpIpTab);
    QVERIFY(!f->dlg->m_tab->IsMarked(kTcpIpTab));
    QCOMPARE(Child<QPlainTextEdit>("m_editRecv")->toPlainText(), QString::fromLatin1(data));
}

void TestTcpIpPage::shouldShowEveryByteValueIncludingNul() {
    QTcpSocket* peer = ConnectToServer();
    QVERIFY(peer);
    // Binary data: a NUL must neither end nor shift what follows it.
    QByteArray data;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            data += static_cast<char>(b);
    peer->write(data);
    QVERIFY(WaitUntil([&] { return m_page->ReceivedData().size() >= data.size(); }, 3 * kWaitMs));
    QCOMPARE(m_page->ReceivedData(), data);
}

void TestTcpIpPage::shouldNotTakeConnectFailForAConnection() {
    quint16 deadPort = 0;
    {
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
        deadPort = gone.serverPort();
    }
    BringUp();
    ConnectTo(deadPort);
    QVERIFY(WaitUntil([&] { return f->messages.contains(QStringLiteral("连接失败")); }, kWaitMs));
    QCOMPARE(m_page->Step(), 2);
    QVERIFY(Child<QPushButton>("m_btnConnect")->isEnabled());
    QVERIFY(!Child<QPushButton>("m_btnSend")->isEnabled());
    // Off this machine: refused by the simulator, which says why.
    auto* ip = m_page->findChild<CIpAddressEdit*>();
    ip->SetAddress(192, 0, 2, 1);
    f->messages.clear();
    ConnectTo(80);
    QVERIFY(WaitUntil([&] { return f->messages.contains(QStringLiteral("连接失败")); }, kWaitMs));
    {
        QMutexLocker lock(&m_logMutex);
        QVERIFY(!m_simLog.filter(QStringLiteral("192.0.2.1")).isEmpty());
    }
    // A new connect is possible.
    ip->SetAddress(127, 0, 0, 1);
    ConnectTo(m_server->serverPort());
    QVERIFY(Accept());
    QVERIFY(WaitUntil([&] { return m_page->Step() == 3; }, kWaitMs));
}

void TestTcpIpPage::shouldConnectAgainAfterThePeerClosed_data() {
    QTest::addColumn<int>("shownTab");
    QTest::newRow("page shown") << kTcpIpTab;
    QTest::newRow("phone page shown") << kPhoneTab;
}

void TestTcpIpPage::shouldConnectAgainAfterThePeerClosed() {
    QFETCH(int, shownTab);
    QTcpSocket* peer = ConnectToServer();
    QVERIFY(peer);
    f->ClickTab(shownTab);
    peer->close();
    QVERIFY(WaitUntil([&] { return m_page->Step() == 2; }, kWaitMs));
    if (shownTab != kTcpIpTab) {
        // A hidden page opens no box; it tells when it is shown again.
        QVERIFY(f->dlg->m_tab->IsMarked(kTcpIpTab));
        QCOMPARE(f->messages, QStringList());
        f->ClickTab(kTcpIpTab);
    }
    QVERIFY(WaitUntil([&] { return f->messages.contains(QStringLiteral("连接已被对方关闭")); }, kWaitMs));
    QCOMPARE(m_page->Step(), 2);
    QVERIFY(Child<QPushButton>("m_btnConnect")->isEnabled());
    QVERIFY(!Child<QPushButton>("m_btnSend")->isEnabled());

    QTest::mouseClick(Child<QPushButton>("m_btnConnect"), Qt::LeftButton);
    QTcpSocket* again = Accept();
    QVERIFY(again);
    QVERIFY(WaitUntil([&] { return m_page->Step() == 3; }, kWaitMs));
    Send(QStringLiteral("again"));
    QVERIFY(WaitUntil([&] { return again->bytesAvailable() >= 5; }, kWaitMs));
    QCOMPARE(again->readAll(), QByteArray("again"));
}

void TestTcpIpPage::shouldMakeAUdpRoundTrip() {
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress::LocalHost, 0));
    BringUp();
    ConnectTo(peer.localPort(), QStringLiteral("UDP"));
    QVERIFY(WaitUntil([&] { return m_page->Step() == 3; }, kWaitMs));
    Send(QStringLiteral("ping"));
    QVERIFY(WaitUntil([&] { return peer.hasPendingDatagrams(); }, kWaitMs));
    QByteArray datagram(static_cast<int>(peer.pendingDatagramSize()), 0);
    QHostAddress from;
    quint16 fromPort = 0;
    peer.readDatagram(datagram.data(), datagram.size(), &from, &fromPort);
    QCOMPARE(datagram, QByteArray("ping"));
    peer.writeDatagram("pong", from, fromPort);
    QVERIFY(WaitUntil([&] { return m_page->ReceivedData() == "pong"; }, kWaitMs));
}

void TestTcpIpPage::shouldSendHexWithCtrlZExactly() {
    QTcpSocket* peer = ConnectToServer();
    QVERIFY(peer);
    Send(QStringLiteral("01 1A 02 1b 0D 0A 00 1A"), true);
    const QByteArray expected("\x01\x1A\x02\x1B\r\n\0\x1A", 8);
    QByteArray got;
    QVERIFY(WaitUntil([&] {
        got += peer->readAll();
        return got.size() >= expected.size();
    }, kWaitMs));
    QCOMPARE(got, expected);
    QVERIFY(m_sim->Received().contains("AT+CIPSEND=8\r\n"));
    QVERIFY(WaitUntil([&] { return Child<QPushButton>("m_btnSend")->isEnabled() && f->messages.isEmpty(); }, kWaitMs));
}

QTEST_MAIN(TestTcpIpPage)
#include "test_tcpip_page.moc"
