// Each module family end to end: the window against the simulator playing
// that model over a pseudo-terminal, through the real port and line:
// identification, the network check, a TCP round trip through the
// simulator's echo service, an SMS, MMS refused where the family has none,
// and a module changed for another on the same port. With
// QUILLET_FAMILY_SHOTS set to a folder, each page's window is saved there
// as <model>-<step>.png, to be looked at.
#include "support/AppFixture.h"
#include "support/WaitUntil.h"

#include "app/CMainDlg.h"
#include "app/CPageTabCtrl.h"
#include "pages/CConfigPage.h"
#include "pages/CTcpIpPage.h"
#include "sim/SimNet.h"
#include "sim/SimulatorHost.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using testsupport::WaitUntil;

namespace {
constexpr int kWaitMs = 30000; // every reply waits out the port's settle time

struct Model {
    sim::ModelId id;
    const char* family;   // as the window names it
    const char* revision; // the identification box, without any label
    bool lte;
};

const Model kModels[] = {
    {sim::ModelId::Sim900, "SIM900", "1137B03SIM900M64_ST_MMS", false},
    {sim::ModelId::Sim800L, "SIM800", "1418B05SIM800L24", false},
    {sim::ModelId::A7670, "A76xx", "A011B07A7670M7_F", true},
    {sim::ModelId::Sim7600, "SIM7600", "LE11B01SIM7600C", true},
};
} // namespace

class TestFamiliesE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void shouldDriveEachModel_data();
    void shouldDriveEachModel();
    void shouldRefuseMmsOnAnA7670WithItsMessage();
    void shouldFollowAModuleChangedOnTheSamePort();

private:
    void Start(sim::ModelId model);
    void Identify();
    void Shot(const char* model, const char* step);
    template <class T> T* Find(QWidget* in, const char* name) { return in->findChild<T*>(QString::fromLatin1(name)); }

    std::unique_ptr<sim::SimulatorHost> m_sim;
    std::unique_ptr<sim::SimNet> m_net;
    std::unique_ptr<AppFixture> f;
};

void TestFamiliesE2e::init() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

void TestFamiliesE2e::cleanup() {
    if (f)
        f->dlg->ClosePort();
    f.reset();
    m_net.reset();
    m_sim.reset();
}

void TestFamiliesE2e::Start(sim::ModelId model) {
    sim::SimOptions options;
    options.replyDelayMs = 5;
    options.smsSendDelayMs = 20;
    options.model = model;
    m_sim = std::make_unique<sim::SimulatorHost>(options);
    QString error;
    QVERIFY2(m_sim->Start(&error), qPrintable(error));
    m_net = std::make_unique<sim::SimNet>(*m_sim, [](const QString&) {});
    QVERIFY2(m_net->StartEcho(0, &error), qPrintable(error));
    f = std::make_unique<AppFixture>();
    f->dlg->AddPortName(m_sim->DevicePath());
    auto* config = f->dlg->m_tab->m_pPages[0];
    Find<QPushButton>(config, "btnOpenPort")->click();
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(QLatin1Char('|'))));
}

void TestFamiliesE2e::Identify() {
    auto* config = qobject_cast<CConfigPage*>(f->dlg->m_tab->m_pPages[0]);
    f->ClickTab(0);
    Find<QPushButton>(config, "btnInitModule")->click();
    QVERIFY(WaitUntil([&] { return config->Step() == 1 && f->dlg->m_tab->m_bSwitchEnabled; }, kWaitMs));
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(QLatin1Char('|'))));
}

void TestFamiliesE2e::Shot(const char* model, const char* step) {
    const QString folder = qEnvironmentVariable("QUILLET_FAMILY_SHOTS");
    if (!folder.isEmpty())
        QVERIFY(f->dlg->grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, QLatin1String(model), QLatin1String(step))));
}

void TestFamiliesE2e::shouldDriveEachModel_data() {
    QTest::addColumn<int>("model");
    for (std::size_t i = 0; i < std::size(kModels); ++i)
        QTest::newRow(sim::Model(kModels[i].id).name) << int(i);
}

void TestFamiliesE2e::shouldDriveEachModel() {
    QFETCH(int, model);
    const Model& m = kModels[model];
    Start(m.id);
    if (QTest::currentTestFailed())
        return;

    // Identification: the family is named on the page and in the status line.
    Identify();
    auto* config = qobject_cast<CConfigPage*>(f->dlg->m_tab->m_pPages[0]);
    QCOMPARE(Find<QLineEdit>(config, "editRevision")->text(), QString::fromLatin1(m.revision));
    QCOMPARE(Find<QLabel>(config, "labelFamily")->text(), QString::fromLatin1(m.family));
    QVERIFY2(f->dlg->ModuleStatus().contains(QString::fromLatin1(m.family)), qPrintable(f->dlg->ModuleStatus()));
    QCOMPARE(m_sim->Received().contains("AT+CVHU=0\r\n"), m.lte);

    // The network check measures as the family does.
    m_sim->ClearReceived();
    Find<QPushButton>(config, "btnCheckNetwork")->click();
    QVERIFY(WaitUntil([&] { return f->dlg->m_tab->m_bSwitchEnabled && config->Step() == 1; }, kWaitMs));
    QCOMPARE(Find<QLabel>(config, "labelDiagnosis")->text().section(QLatin1Char('\n'), 0, 0),
             ModuleHealth::Sentence(Diagnosis::Registered));
    QCOMPARE(m_sim->Received().contains("AT+CPSI?\r\n"), m.lte);
    QCOMPARE(m_sim->Received().contains("AT+CSQ\r\n"), !m.lte);
    // RSRP on LTE (24 on the simulator's scale: -68 dBm), AT+CSQ's dBm on 2G.
    QCOMPARE(Find<QLabel>(config, "labelSignal")->text(), m.lte ? QStringLiteral("-68 dBm") : QStringLiteral("-65 dBm"));
    QCOMPARE(Find<QLabel>(config, "labelDiagnosis")->text().contains(QStringLiteral("LTE B3, RSRP -68 dBm, RSRQ -10 dB")), m.lte);
    const char* name = sim::Model(m.id).name;
    Shot(name, "1-identified-checked");

    // A TCP round trip through the simulator's echo service, in the family's own commands.
    auto* tcp = qobject_cast<CTcpIpPage*>(f->ShowPage(QStringLiteral("TCP/IP")));
    QVERIFY(tcp);
    m_sim->ClearReceived();
    Find<QPushButton>(tcp, "m_btnOpenNet")->click();
    QVERIFY(WaitUntil([&] { return tcp->Step() == 2; }, kWaitMs));
    Find<QLineEdit>(tcp, "m_editPort")->setText(QString::number(m_net->EchoPort()));
    Find<QPushButton>(tcp, "m_btnConnect")->click();
    QVERIFY(WaitUntil([&] { return tcp->Step() == 3; }, kWaitMs));
    Find<QPlainTextEdit>(tcp, "m_editSend")->setPlainText(QStringLiteral("abc"));
    Find<QPushButton>(tcp, "m_btnSend")->click();
    QVERIFY(WaitUntil([&] { return tcp->ReceivedData() == "abc"; }, kWaitMs));
    Shot(name, "2-tcp-echo");
    const QByteArray sent = m_sim->Received();
    QCOMPARE(sent.contains("AT+NETOPEN\r\n"), m.lte);
    QCOMPARE(sent.contains("AT+CIPOPEN=0,\"TCP\",\"127.0.0.1\","), m.lte);
    QCOMPARE(sent.contains("AT+CIPSEND=0,3\r\n"), m.lte);
    QCOMPARE(sent.contains("AT+CIPRXGET=2,0,1460\r\n"), m.lte);
    QCOMPARE(sent.contains("AT+CIPSTART="), !m.lte);
    Find<QPushButton>(tcp, "m_btnCloseConn")->click();
    QVERIFY(WaitUntil([&] { return Find<QPushButton>(tcp, "m_btnCloseNet")->isEnabled(); }, kWaitMs));
    QVERIFY(m_sim->Received().endsWith("AT+CIPCLOSE=0\r\n"));
    Find<QPushButton>(tcp, "m_btnCloseNet")->click();
    QVERIFY(WaitUntil([&] { return Find<QPushButton>(tcp, "m_btnOpenNet")->isEnabled(); }, kWaitMs));
    QVERIFY(m_sim->Received().endsWith(m.lte ? "AT+NETCLOSE\r\n" : "AT+CIPSHUT\r\n"));
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(QLatin1Char('|'))));

    // An SMS: the same 27.005 commands on every family.
    auto* sms = f->ShowPage(QStringLiteral("短信"));
    Find<QPlainTextEdit>(sms, "m_editContent")->setPlainText(QStringLiteral("Hi"));
    Find<QPushButton>(sms, "m_btnSend")->click();
    QVERIFY(WaitUntil([&] { return m_sim->Submitted().size() == 1; }, kWaitMs));
    QCOMPARE(m_sim->Submitted().first().text, QStringLiteral("Hi"));
    QVERIFY(WaitUntil([&] { return Find<QPushButton>(sms, "m_btnSend")->isEnabled(); }, kWaitMs));
    Shot(name, "3-sms-sent");
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(QLatin1Char('|'))));
}

void TestFamiliesE2e::shouldRefuseMmsOnAnA7670WithItsMessage() {
    Start(sim::ModelId::A7670);
    if (QTest::currentTestFailed())
        return;
    Identify();
    m_sim->ClearReceived();
    auto* mms = f->ShowPage(QStringLiteral("彩信"));
    Find<QPushButton>(mms, "m_btnSend")->click();
    QCOMPARE(f->messages.size(), 1);
    QVERIFY2(f->messages.first().contains(QStringLiteral("A76xx")) &&
                 f->messages.first().contains(QStringLiteral("不提供彩信")),
             qPrintable(f->messages.first()));
    // Nothing went to the module: the line is idle and the simulator heard nothing.
    QVERIFY(f->dlg->LineIdle());
    QVERIFY(m_sim->WaitForIdle(kWaitMs));
    QCOMPARE(m_sim->Received(), QByteArray());
}

void TestFamiliesE2e::shouldFollowAModuleChangedOnTheSamePort() {
    Start(sim::ModelId::Sim900);
    if (QTest::currentTestFailed())
        return;
    Identify();
    auto* config = f->dlg->m_tab->m_pPages[0];
    QCOMPARE(Find<QLabel>(config, "labelFamily")->text(), QStringLiteral("SIM900"));

    // The module is changed for an A7670: it greets as one ("*ATREADY: 1").
    m_sim->SetModel(sim::ModelId::A7670);
    QVERIFY(WaitUntil([&] { return !f->dlg->ModuleReady(); }, kWaitMs));
    Identify();
    QCOMPARE(Find<QLabel>(config, "labelFamily")->text(), QStringLiteral("A76xx"));
    QCOMPARE(Find<QLineEdit>(config, "editRevision")->text(), QStringLiteral("A011B07A7670M7_F"));
    QVERIFY(f->dlg->ModuleStatus().contains(QStringLiteral("A76xx")));

    // The pages follow: the TCP/IP page opens the data service the A7670's way.
    auto* tcp = qobject_cast<CTcpIpPage*>(f->ShowPage(QStringLiteral("TCP/IP")));
    m_sim->ClearReceived();
    Find<QPushButton>(tcp, "m_btnOpenNet")->click();
    QVERIFY(WaitUntil([&] { return tcp->Step() == 2; }, kWaitMs));
    QCOMPARE(m_sim->Received(), QByteArray("AT\r\nAT+CIPRXGET=1\r\nAT+NETOPEN\r\n"));
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(QLatin1Char('|'))));
}

QTEST_MAIN(TestFamiliesE2e)
#include "test_families_e2e.moc"
