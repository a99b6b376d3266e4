// Antenna mode end to end: the configuration page reads the simulated
// module's signal through the real port and window every interval while the
// mode is on, a command of another page still goes first, and the mode ends
// when the page is left or the port closes. Also the chart as a screen
// reader hears it, and the CSV export. With QUILLET_SIGNAL_SHOT set to a
// file, the window with the chart is saved there.
#include "support/AppFixture.h"

#include "platform/SaveDialog.h"
#include "app/TrafficSaving.h"
#include "health/SignalHistory.h"
#include "pages/CConfigPage.h"
#include "pages/CSignalChart.h"
#include "pages/CSignalView.h"
#include "sim/SimRadio.h"
#include "sim/SimulatorHost.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimeZone>

namespace {
constexpr int kWaitMs = 30000;
constexpr int kConsoleTab = 5;

// Role, name and description of every node a reader reaches from iface.
void Walk(QAccessibleInterface* iface, int depth, QStringList& out) {
    if (!iface || depth > 40)
        return;
    out << QStringLiteral("%1|%2|%3|%4")
               .arg(iface->role())
               .arg(iface->text(QAccessible::Name), iface->text(QAccessible::Description),
                    iface->text(QAccessible::Value));
    for (int i = 0; i < iface->childCount(); ++i)
        Walk(iface->child(i), depth + 1, out);
}
} // namespace

class TestAntennaE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void shouldReadTheSignalWhileOnAndLetOtherCommandsGoFirst();
    void shouldStopWhenThePageIsLeftOrThePortCloses();
    void shouldExportTheReadingsAsCsv();
    void shouldTellAReaderTheLatestValueAndTrend();

private:
    template <class T> T* Child(const char* name) { return m_page->findChild<T*>(QString::fromLatin1(name)); }
    bool OpenWithAntenna();
    int Readings() const { return static_cast<int>(m_signal->History().Readings().size()); }

    std::unique_ptr<sim::SimulatorHost> m_sim;
    std::unique_ptr<AppFixture> m_f;
    CConfigPage* m_page = nullptr;
    CSignalView* m_signal = nullptr;
};

void TestAntennaE2e::init() {
    sim::SimOptions options;
    options.replyDelayMs = 5;
    m_sim = std::make_unique<sim::SimulatorHost>(options);
    QString error;
    QVERIFY2(m_sim->Start(&error), qPrintable(error));
    m_f = std::make_unique<AppFixture>();
    m_page = qobject_cast<CConfigPage*>(m_f->dlg->m_tab->m_pPages[0]);
    QVERIFY(m_page);
    m_signal = m_page->findChild<CSignalView*>(QStringLiteral("signalView"));
    QVERIFY(m_signal);
    m_signal->SetIntervalMs(100);
}

void TestAntennaE2e::cleanup() {
    m_f.reset();
    m_sim.reset();
}

bool TestAntennaE2e::OpenWithAntenna() {
    m_f->dlg->AddPortName(m_sim->DevicePath());
    Child<QPushButton>("btnOpenPort")->click();
    if (m_page->Step() != 1)
        return false;
    // Nothing of the chart exists before the mode is first turned on.
    if (m_page->findChild<CSignalChart*>())
        return false;
    Child<QCheckBox>("chkAntennaMode")->setChecked(true);
    return m_page->findChild<CSignalChart*>() != nullptr;
}

void TestAntennaE2e::shouldReadTheSignalWhileOnAndLetOtherCommandsGoFirst() {
    QVERIFY(OpenWithAntenna());
    QTRY_VERIFY_WITH_TIMEOUT(Readings() >= 2, kWaitMs);
    QCOMPARE(m_signal->History().Readings().back().dbm, std::optional<int>(-65)); // the simulator's 24

    // The signal moves; the readings follow.
    for (int rssi : {8, 99, 28}) {
        m_sim->WithEngine([rssi](sim::Sim900Engine& e) { sim::SetRadioSignal(e, rssi); });
        QTRY_COMPARE_WITH_TIMEOUT(m_signal->History().Readings().back().rssi, rssi, kWaitMs);
    }
    const QString latest = Child<QLabel>("labelSignalLatest")->text();
    QVERIFY2(latest.startsWith(QStringLiteral("-57 dBm, 最近一分钟上升")), qPrintable(latest));
    QVERIFY(Child<QLabel>("labelSignalRange")->text().contains(QStringLiteral("最低 -97")));
    // From the window, a reader finds the chart and hears the same.
    QStringList tree;
    Walk(QAccessible::queryAccessibleInterface(m_f->dlg.get()), 0, tree);
    const QString chartNode = tree.filter(QStringLiteral("%1|信号曲线").arg(QAccessible::Chart)).value(0);
    QVERIFY2(chartNode.contains(QStringLiteral("|-57 dBm, 最近一分钟上升")), qPrintable(tree.join(QLatin1Char('\n'))));
    // The value labels with their captions.
    QVERIFY2(!tree.filter(QStringLiteral("|最新信号 -57 dBm, 最近一分钟上升")).isEmpty(), qPrintable(tree.join(QLatin1Char('\n'))));
    QVERIFY2(!tree.filter(QStringLiteral("|最近10分钟 最低 -97 / 平均")).isEmpty(), qPrintable(tree.join(QLatin1Char('\n'))));

    // Readings are background work: while another page's exchange is open
    // (a command the module leaves unanswered), due readings are not queued
    // behind it, so that page's next command goes first once the line is free.
    m_sim->SetSilent("AT+CGMR", 1);
    m_f->dlg->SetExchangeTimeoutCap(1500);
    CPageDialog* console = m_f->dlg->m_tab->m_pPages[kConsoleTab];
    auto consoleSend = [this, console](const QByteArray& command) {
        std::memcpy(m_f->dlg->m_pCmdBuf, command.constData(), static_cast<std::size_t>(command.size()) + 1);
        return m_f->dlg->SerialTxFrom(console, 0);
    };
    m_sim->ClearReceived();
    QVERIFY(consoleSend("AT+CGMR\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->Received().contains("AT+CGMR\r\n"), kWaitMs);
    QSignalSpy ticks(m_page->findChild<QTimer*>(QStringLiteral("antennaTimer")), &QTimer::timeout);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 2, kWaitMs); // readings fell due meanwhile
    QVERIFY(!m_f->dlg->Line().Holds(Party::Config));
    QVERIFY(consoleSend("AT+CGMI\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->Received().contains("AT+CGMI\r\nAT+CSQ\r\n"), kWaitMs);
    const QByteArray received = m_sim->Received();
    const QByteArray afterSilent = received.mid(received.indexOf("AT+CGMR\r\n") + 9);
    QVERIFY2(afterSilent.startsWith("AT+CGMI\r\n"), received.constData());
    m_f->dlg->SetExchangeTimeoutCap(0);

    // A network check asked for while a reading is out runs after it.
    QTRY_COMPARE_WITH_TIMEOUT(m_page->Step(), CConfigPage::kStepSignal, kWaitMs);
    m_f->dlg->SetModuleReady(1);
    Child<QPushButton>("btnCheckNetwork")->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->Received().contains("AT+COPS?\r\n"), kWaitMs);
    // Readings go on after the check, which leaves its own among them.
    QTRY_VERIFY_WITH_TIMEOUT(m_page->Step() == 1 || m_page->Step() == CConfigPage::kStepSignal, kWaitMs);
    const int after = Readings();
    QTRY_VERIFY_WITH_TIMEOUT(Readings() > after, kWaitMs);
    QVERIFY(Child<QCheckBox>("chkAntennaMode")->isChecked());
}

void TestAntennaE2e::shouldStopWhenThePageIsLeftOrThePortCloses() {
    QVERIFY(OpenWithAntenna());
    auto* toggle = Child<QCheckBox>("chkAntennaMode");
    auto* timer = m_page->findChild<QTimer*>(QStringLiteral("antennaTimer"));
    QVERIFY(timer && timer->isActive());
    // The identity boxes are under the panel while it shows.
    QVERIFY(m_page->m_editImsi->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(Readings() >= 1, kWaitMs);

    m_f->ClickTab(kConsoleTab);
    QVERIFY(!toggle->isChecked());
    QVERIFY(!timer->isActive());
    m_f->ClickTab(0);
    QVERIFY(!m_page->m_editImsi->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(m_page->Step(), 1, kWaitMs); // a reading out when it was left comes back
    QVERIFY(m_sim->WaitForIdle(kWaitMs));
    m_sim->ClearReceived();

    toggle->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->Received().contains("AT+CSQ\r\n"), kWaitMs);
    Child<QPushButton>("btnClosePort")->click();
    QCOMPARE(m_page->Step(), 0);
    QVERIFY(!toggle->isChecked());
    QVERIFY(!toggle->isEnabled());
    QVERIFY(!timer->isActive());
    QVERIFY2(m_f->messages.isEmpty(), qPrintable(m_f->messages.join(QLatin1Char('|'))));

    // Open again: the mode is offered again, and the readings so far stay.
    Child<QPushButton>("btnOpenPort")->click();
    QVERIFY(toggle->isEnabled());
    QVERIFY(Readings() >= 1);

    const QString shot = qEnvironmentVariable("QUILLET_SIGNAL_SHOT");
    if (!shot.isEmpty()) {
        // Shown for real here (under Xvfb): the picture is the window's own.
        m_f->dlg->show();
        m_signal->SetIntervalMs(300);
        toggle->setChecked(true);
        for (int rssi : {20, 14, 8, 3, 99, 10, 16, 22, 27, 30}) {
            m_sim->WithEngine([rssi](sim::Sim900Engine& e) { sim::SetRadioSignal(e, rssi); });
            for (int i = 0; i < 5; ++i) {
                const int before = Readings();
                QTRY_VERIFY_WITH_TIMEOUT(Readings() > before, kWaitMs);
            }
        }
        QVERIFY(m_f->dlg->grab().save(shot));
    }
}

void TestAntennaE2e::shouldExportTheReadingsAsCsv() {
    QVERIFY(OpenWithAntenna());
    QTRY_VERIFY_WITH_TIMEOUT(Readings() >= 3, kWaitMs);
    Child<QCheckBox>("chkAntennaMode")->setChecked(false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("signal.csv"));
    QString asked;
    const auto previous = platform::SetSavePathChooser(
        [&](QWidget*, const QString&, const QString& suggested, const QString& filter) {
            asked = suggested + QLatin1Char('|') + filter;
            return path;
        });
    Child<QCheckBox>("chkAntennaMode")->setChecked(true); // the panel with its button shows again
    const int rows = Readings();
    Child<QPushButton>("btnExportSignal")->click();
    platform::SetSavePathChooser(previous);
    QVERIFY2(asked.endsWith(QStringLiteral("(*.csv)")) && asked.contains(QStringLiteral(".csv|")), qPrintable(asked));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY(lines.size() >= rows + 2);
    QCOMPARE(lines.at(0), QByteArray("time,dbm,bars,rssi,rsrp,rsrq\r"));
    const QList<QByteArray> fields = lines.at(1).split(',');
    QCOMPARE(fields.size(), 6);
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(fields.at(0)), Qt::ISODateWithMs);
    // A point in time: "Z" or an offset, never a local time alone.
    QVERIFY2(time.isValid() && time.timeSpec() != Qt::LocalTime, fields.at(0).constData());
    QCOMPARE(fields.at(1), QByteArray("-65"));
    QCOMPARE(fields.at(2), QByteArray("5"));
    QCOMPARE(fields.at(3), QByteArray("24"));
    QCOMPARE(fields.at(4), QByteArray());
    QCOMPARE(fields.at(5), QByteArray("\r"));
    QVERIFY2(m_f->messages.isEmpty(), qPrintable(m_f->messages.join(QLatin1Char('|'))));
}

void TestAntennaE2e::shouldTellAReaderTheLatestValueAndTrend() {
    SignalHistory history;
    CSignalChart chart(history);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&chart);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::Chart);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("信号曲线"));
    QCOMPARE(a->text(QAccessible::Description), QStringLiteral("无读数"));
    const QDateTime t0(QDate(2027, 1, 3), QTime(12, 0), QTimeZone(8 * 3600));
    history.Add(SignalSample::FromCsq(t0, 18));
    history.Add(SignalSample::FromCsq(t0.addSecs(40), 21));
    chart.Changed();
    QCOMPARE(a->text(QAccessible::Description),
             QStringLiteral("-71 dBm, 最近一分钟上升 6 dB; 最近10分钟 最低 -77 / 平均 -74.0 / 最高 -71 dBm"));
    // It paints without a reader too (a picture of the bands and the line).
    chart.resize(260, 150);
    const QImage image = chart.grab().toImage();
    QVERIFY(!image.isNull());
}

QTEST_MAIN(TestAntennaE2e)
#include "test_antenna_e2e.moc"
