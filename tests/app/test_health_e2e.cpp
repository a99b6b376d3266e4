// The network check end to end: the configuration page asks the simulated
// module through the real serial port and main window, and shows what a
// healthy module, one without signal and one waiting for its PIN report.
// With QUILLET_HEALTH_SHOTS set to a folder, each state's window is saved
// there as issue19-<state>.png.
#include "support/AppFixture.h"

#include "pages/CConfigPage.h"
#include "sim/SimulatorHost.h"

#include <QDir>
#include <QLabel>

namespace {
constexpr int kWaitMs = 30000; // generous: every reply waits out the port's settle time
const QByteArray kQueries = "AT+CPIN?\r\nAT+CSQ\r\nAT+CREG?\r\nAT+CGATT?\r\nAT+COPS?\r\n";
} // namespace

class TestHealthE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void shouldShowTheModulesHealth_data();
    void shouldShowTheModulesHealth();

private:
    template <class T> T* Child(const char* name) {
        return m_page->findChild<T*>(QString::fromLatin1(name));
    }
    QString Text(const char* label) { return Child<QLabel>(label)->text(); }
    std::unique_ptr<sim::SimulatorHost> m_sim;
    std::unique_ptr<AppFixture> f;
    CConfigPage* m_page = nullptr;
};

void TestHealthE2e::cleanup() {
    f.reset();
    m_sim.reset();
}

void TestHealthE2e::shouldShowTheModulesHealth_data() {
    QTest::addColumn<bool>("identify");
    QTest::addColumn<int>("rssi");
    QTest::addColumn<bool>("pin");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("sim");
    QTest::addColumn<QString>("registration");
    QTest::addColumn<QString>("gprs");
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("diagnosis");
    QTest::newRow("healthy") << true << 24 << false << QStringLiteral("-65 dBm") << QStringLiteral("就绪")
                             << QStringLiteral("已注册 (本地)") << QStringLiteral("已附着")
                             << QStringLiteral("CHINA MOBILE") << QStringLiteral("已注册, 可以发送短信");
    QTest::newRow("nosignal") << true << 99 << false << QStringLiteral("无信号")
                              << QStringLiteral("就绪") << QStringLiteral("正在搜索")
                              << QStringLiteral("未附着") << QStringLiteral("无")
                              << QStringLiteral("无信号: 请检查天线");
    // Not identified since power-up: the module still echoes every command.
    QTest::newRow("pin") << false << 20 << true << QStringLiteral("-73 dBm") << QStringLiteral("需要 PIN")
                         << QStringLiteral("未注册") << QStringLiteral("未附着") << QStringLiteral("无")
                         << QStringLiteral("需要 SIM 卡 PIN: 请先解锁 SIM 卡 (AT+CPIN=<PIN>)");
}

void TestHealthE2e::shouldShowTheModulesHealth() {
    QFETCH(bool, identify);
    QFETCH(int, rssi);
    QFETCH(bool, pin);
    sim::SimOptions options;
    options.replyDelayMs = 5;
    options.radio.rssi = rssi;
    options.radio.sim = pin ? sim::SimCard::Pin : sim::SimCard::Ready;
    m_sim = std::make_unique<sim::SimulatorHost>(options);
    QString error;
    QVERIFY2(m_sim->Start(&error), qPrintable(error));
    f = std::make_unique<AppFixture>();
    m_page = qobject_cast<CConfigPage*>(f->dlg->m_tab->m_pPages[0]);
    QVERIFY(m_page);

    f->dlg->AddPortName(m_sim->DevicePath());
    Child<QPushButton>("btnOpenPort")->click();
    QCOMPARE(m_page->Step(), 1);
    if (identify) {
        Child<QPushButton>("btnInitModule")->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_page->m_editImsi->text(), QStringLiteral("460001234567890"), kWaitMs);
    } else {
        f->dlg->m_bModuleReady = 1;
    }
    m_sim->ClearReceived();

    Child<QPushButton>("btnCheckNetwork")->click();
    QCOMPARE(f->dlg->m_tab->m_bSwitchEnabled, 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_page->Step(), 1, kWaitMs);
    QCOMPARE(f->dlg->m_tab->m_bSwitchEnabled, 1);
    QCOMPARE(m_sim->Received(), kQueries);
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(QLatin1Char('|'))));
    QCOMPARE(Child<QProgressBar>("progress")->value(), 5);

    QTEST(Text("labelSignal"), "signal");
    QTEST(Text("labelSim"), "sim");
    QTEST(Text("labelRegistration"), "registration");
    QTEST(Text("labelGprs"), "gprs");
    QTEST(Text("labelOperator"), "operatorName");
    QTEST(Text("labelDiagnosis"), "diagnosis");

    const QString shots = qEnvironmentVariable("QUILLET_HEALTH_SHOTS");
    if (!shots.isEmpty()) {
        // The log shows its entries in batches: let the check's last reply in.
        QTRY_VERIFY_WITH_TIMEOUT(f->Log()->toPlainText().contains(QStringLiteral("+COPS")), kWaitMs);
        QVERIFY(f->dlg->grab().save(
            QDir(shots).filePath(QStringLiteral("issue19-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())))));
    }
}

QTEST_MAIN(TestHealthE2e)
#include "test_health_e2e.moc"
