// The network check end to end: the configuration page asks the simulated
// module through the real serial port and main window, and shows what the
// module reports healthy, then without signal, then waiting for its PIN.
// With QUILLET_HEALTH_SHOTS set to a folder, each state's window is saved
// there as issue19-<state>.png.
#include "support/AppFixture.h"

#include "pages/CConfigPage.h"
#include "sim/SimulatorHost.h"

#include <QDir>
#include <QPlainTextEdit>

#include <functional>
#include <QLabel>

namespace {
constexpr int kWaitMs = 30000; // generous: every reply waits out the port's settle time
const QByteArray kQueries = "AT+CPIN?\r\nAT+CSQ\r\nAT+CREG?\r\nAT+CGATT?\r\nAT+COPS?\r\n";
} // namespace

class TestHealthE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shouldShowTheModulesHealthAsItChanges();

private:
    template <class T> T* Child(const char* name) {
        return m_page->findChild<T*>(QString::fromLatin1(name));
    }
    QString Text(const char* label) { return Child<QLabel>(label)->text(); }
    CConfigPage* m_page = nullptr;
};

void TestHealthE2e::shouldShowTheModulesHealthAsItChanges() {
    sim::SimOptions options;
    options.replyDelayMs = 5;
    sim::SimulatorHost simulator(options);
    QString error;
    QVERIFY2(simulator.Start(&error), qPrintable(error));
    AppFixture f;
    m_page = qobject_cast<CConfigPage*>(f.dlg->m_tab->m_pPages[0]);
    QVERIFY(m_page);

    f.dlg->AddPortName(simulator.DevicePath());
    Child<QPushButton>("btnOpenPort")->click();
    QCOMPARE(m_page->Step(), 1);
    Child<QPushButton>("btnInitModule")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_page->m_editImsi->text(), QStringLiteral("460001234567890"), kWaitMs);

    // One module whose state changes between checks, as the simulator's
    // command input changes it.
    const struct {
        const char* tag;
        std::function<void(sim::Sim900Engine&)> set;
        QStringList shown; // signal, SIM, registration, GPRS, operator, diagnosis
    } states[] = {
        {"healthy", {},
         {QStringLiteral("-65 dBm"), QStringLiteral("就绪"), QStringLiteral("已注册 (本地)"), QStringLiteral("已附着"),
          QStringLiteral("CHINA MOBILE"), QStringLiteral("已注册, 可以发送短信")}},
        {"nosignal", [](sim::Sim900Engine& e) { sim::SetRadioSignal(e, 99); },
         {QStringLiteral("无信号"), QStringLiteral("就绪"), QStringLiteral("正在搜索"), QStringLiteral("未附着"),
          QStringLiteral("无"), QStringLiteral("无信号: 请检查天线")}},
        {"pin",
         [](sim::Sim900Engine& e) {
             sim::SetRadioSignal(e, 20);
             sim::SetRadioSim(e, sim::SimCard::Pin);
         },
         {QStringLiteral("-73 dBm"), QStringLiteral("需要 PIN"), QStringLiteral("未注册"), QStringLiteral("未附着"),
          QStringLiteral("无"), QStringLiteral("需要 SIM 卡 PIN: 请先解锁 SIM 卡 (AT+CPIN=<PIN>)")}},
    };
    const QString shots = qEnvironmentVariable("QUILLET_HEALTH_SHOTS");
    int checks = 0;
    for (const auto& state : states) {
        if (state.set)
            simulator.WithEngine(state.set);
        // A pulled card says so at once; let it pass before the check.
        QVERIFY(simulator.WaitForIdle(kWaitMs));
        simulator.ClearReceived();

        Child<QPushButton>("btnCheckNetwork")->click();
        QCOMPARE(f.dlg->m_tab->m_bSwitchEnabled, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_page->Step(), 1, kWaitMs);
        QCOMPARE(f.dlg->m_tab->m_bSwitchEnabled, 1);
        QCOMPARE(simulator.Received(), kQueries);
        QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(QLatin1Char('|'))));
        QCOMPARE(Child<QProgressBar>("progress")->value(), 5);
        const QStringList shown = {Text("labelSignal"),       Text("labelSim"),
                                   Text("labelRegistration"), Text("labelGprs"),
                                   Text("labelOperator"),     Text("labelDiagnosis")};
        QCOMPARE(shown, state.shown);

        if (!shots.isEmpty()) {
            // The log shows its entries in batches: let the check's last reply in.
            const int want = ++checks;
            QTRY_COMPARE_WITH_TIMEOUT(f.Log()->toPlainText().count(QStringLiteral("+COPS:")), want, kWaitMs);
            QVERIFY(f.dlg->grab().save(
                QDir(shots).filePath(QStringLiteral("issue19-%1.png").arg(QString::fromLatin1(state.tag)))));
        }
    }
}

QTEST_MAIN(TestHealthE2e)
#include "test_health_e2e.moc"
