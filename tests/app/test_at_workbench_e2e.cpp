// The AT console as a workbench, end to end against the simulated module on
// a pseudo-terminal: a failing command typed by hand is explained on the
// page and in the traffic table, a command without CR is explained too, the
// recent commands come back in a new window from the same settings file, and
// a repeated send stops when the port closes.
// With QUILLET_CONSOLE_SHOT set to a file name, the window with the explained
// error is saved there (run it under Xvfb to see the window as a user would).
#include "support/AppFixture.h"

#include "app/SettingsStore.h"
#include "pages/CAtCmdPage.h"
#include "sim/SimulatorHost.h"

#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
constexpr int kWaitMs = 20000; // generous: every reply waits out the port's settle time
constexpr int kConsoleTab = 5;
} // namespace

class TestAtWorkbenchE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void shouldExplainTheErrorToATypedCommand();
    void shouldSayTheModuleWaitsForCr();
    void shouldKeepRecentCommandsAcrossARestart();
    void shouldRepeatUntilThePortCloses();

private:
    // A window with the console shown and its port open on the simulator.
    CAtCmdPage* OpenConsole(AppFixture& f, sim::SimulatorHost& simulator);
    void Type(CAtCmdPage* page, const QString& text, bool enter);
};

void TestAtWorkbenchE2e::initTestCase() { QStandardPaths::setTestModeEnabled(true); }

CAtCmdPage* TestAtWorkbenchE2e::OpenConsole(AppFixture& f, sim::SimulatorHost& simulator) {
    f.dlg->AddPortName(simulator.DevicePath());
    f.dlg->findChild<QPushButton*>(QStringLiteral("btnOpenPort"))->click();
    f.ClickTab(kConsoleTab);
    return qobject_cast<CAtCmdPage*>(f.dlg->m_tab->m_pPages[kConsoleTab]);
}

void TestAtWorkbenchE2e::Type(CAtCmdPage* page, const QString& text, bool enter) {
    page->m_btnClear->click();
    page->m_editCommand->setFocus();
    QTest::keyClicks(page->m_editCommand, text);
    if (enter)
        QTest::keyClick(page->m_editCommand, Qt::Key_Return);
}

void TestAtWorkbenchE2e::shouldExplainTheErrorToATypedCommand() {
    sim::SimOptions options;
    options.replyDelayMs = 5;
    options.simPresent = false;
    sim::SimulatorHost simulator(options);
    QString error;
    QVERIFY2(simulator.Start(&error), qPrintable(error));
    AppFixture f;
    CAtCmdPage* page = OpenConsole(f, simulator);
    QVERIFY(page);

    Type(page, QStringLiteral("AT+CPIN?"), true);
    page->m_btnSend->click();
    QVERIFY(simulator.WaitForReceived("AT+CPIN?\r\n", kWaitMs));
    const QString words = QStringLiteral("设备错误 10: 未插入 SIM 卡");
    QTRY_COMPARE_WITH_TIMEOUT(page->Explanation(), words, kWaitMs);
    // The explanation line keeps its value where a screen reader reads it.
    QCOMPARE(page->m_labelExplain->accessibleName(), QString());
    QVERIFY(page->m_labelExplain->isVisibleTo(f.dlg.get()));
    // The same words on the table row that holds the reply.
    QTRY_VERIFY_WITH_TIMEOUT(f.Model()->rowCount() >= 2, kWaitMs);
    bool found = false;
    for (int row = 0; row < f.Model()->rowCount(); ++row) {
        if (f.Model()->IsWrite(row))
            continue;
        const QString tip = f.Model()->index(row, 3).data(Qt::ToolTipRole).toString();
        found = found || tip.contains(words);
    }
    QVERIFY(found);
    QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(QLatin1Char('|'))));

    const QString shot = qEnvironmentVariable("QUILLET_CONSOLE_SHOT");
    if (!shot.isEmpty()) {
        f.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
        // The log shows its entries in batches: let the reply in.
        QTRY_VERIFY_WITH_TIMEOUT(f.Log()->toPlainText().contains(QStringLiteral("+CME ERROR")), kWaitMs);
        QVERIFY(f.dlg->grab().save(shot));
    }
}

void TestAtWorkbenchE2e::shouldSayTheModuleWaitsForCr() {
    sim::SimOptions options;
    options.replyDelayMs = 5;
    sim::SimulatorHost simulator(options);
    QString error;
    QVERIFY2(simulator.Start(&error), qPrintable(error));
    AppFixture f;
    CAtCmdPage* page = OpenConsole(f, simulator);
    QVERIFY(page);

    // Sent without Enter: kept back, for on the line it would join whatever
    // goes next; the console says so at once.
    Type(page, QStringLiteral("AT+CSQ"), false);
    page->m_btnSend->click();
    QVERIFY(page->Explanation().contains(QStringLiteral("回车 (CR)")));
    QTest::qWait(200);
    QCOMPARE(simulator.Received(), QByteArray());
    QCOMPARE(f.Model()->rowCount(), 0);
    QVERIFY(f.dlg->LineIdle());
    const QString shot = qEnvironmentVariable("QUILLET_CONSOLE_SHOT");
    if (!shot.isEmpty()) {
        f.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
        QVERIFY(f.dlg->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-no-cr.png"))));
    }

    // The CR on its own completes the command: it goes whole, the module
    // answers and the console explains it.
    Type(page, QString(), true);
    page->m_btnSend->click();
    QVERIFY(simulator.WaitForReceived("AT+CSQ\r\n", kWaitMs));
    QCOMPARE(f.Model()->Bytes(0), QByteArray("AT+CSQ\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(page->Explanation().startsWith(QStringLiteral("信号: ")), kWaitMs);
}

void TestAtWorkbenchE2e::shouldKeepRecentCommandsAcrossARestart() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("quillet.conf"));
    sim::SimOptions options;
    options.replyDelayMs = 5;
    sim::SimulatorHost simulator(options);
    QString error;
    QVERIFY2(simulator.Start(&error), qPrintable(error));
    const QStringList expected = {QStringLiteral("AT+CGMI"), QStringLiteral("AT"), QStringLiteral("AT+CSQ")};
    {
        AppFixture f;
        CAtCmdPage* page = OpenConsole(f, simulator);
        QVERIFY(page);
        for (const char* command : {"AT", "AT+CSQ", "AT", "AT+CGMI"}) {
            Type(page, QString::fromLatin1(command), true);
            page->m_btnSend->click();
            QVERIFY(simulator.WaitForReceived(QByteArray(command) + "\r\n", kWaitMs));
            QVERIFY(simulator.WaitForIdle(kWaitMs));
            // The next command waits for this one's answer.
            QTRY_VERIFY_WITH_TIMEOUT(f.dlg->LineIdle(), kWaitMs);
            simulator.ClearReceived();
        }
        // Newest first, no repeats: a command sent again moves to the top.
        QCOMPARE(page->RecentCommands(), expected);
        QSettings settings(file, QSettings::IniFormat);
        SettingsStore(f.dlg.get()).Save(settings);
    }
    AppFixture f;
    QSettings settings(file, QSettings::IniFormat);
    SettingsStore(f.dlg.get()).Restore(settings);
    CAtCmdPage* page = OpenConsole(f, simulator);
    QCOMPARE(page->RecentCommands(), expected);
    QCOMPARE(page->m_comboRecent->count(), 3);

    // From the keyboard: the list down one, and the command is in the
    // buffer with its line end, ready to send.
    page->m_comboRecent->setFocus();
    QTest::keyClick(page->m_comboRecent, Qt::Key_Down);
    QCOMPARE(page->CommandBytes(), std::optional<QByteArray>("AT+CGMI\r\n"));
    page->m_btnSend->click();
    QVERIFY(simulator.WaitForReceived("AT+CGMI\r\n", kWaitMs));
}

void TestAtWorkbenchE2e::shouldRepeatUntilThePortCloses() {
    sim::SimOptions options;
    options.replyDelayMs = 5;
    sim::SimulatorHost simulator(options);
    QString error;
    QVERIFY2(simulator.Start(&error), qPrintable(error));
    AppFixture f;
    CAtCmdPage* page = OpenConsole(f, simulator);
    QVERIFY(page);
    Type(page, QStringLiteral("AT"), true);

    // Faster than the module's replies can be told apart: refused.
    page->m_spinInterval->setValue(RX_SETTLE_MS - 1);
    page->m_btnRepeat->click();
    QVERIFY(!page->Repeating());
    QCOMPARE(f.messages.size(), 1);
    QVERIFY(f.messages.first().contains(QString::number(RX_SETTLE_MS)));
    QCOMPARE(f.Model()->rowCount(), 0);
    f.messages.clear();

    // A count: it stops by itself, and says how many went out.
    page->m_spinInterval->setValue(RX_SETTLE_MS);
    page->m_spinTimes->setValue(3);
    page->m_btnRepeat->click();
    QVERIFY(page->Repeating());
    QTRY_VERIFY_WITH_TIMEOUT(!page->Repeating(), kWaitMs);
    QCOMPARE(page->RepeatSent(), 3);
    QCOMPARE(page->m_labelRepeat->text(), QStringLiteral("已发送 3 次"));
    QVERIFY(simulator.WaitForIdle(kWaitMs));
    // The last may still wait in the line behind the reply before it.
    QTRY_COMPARE_WITH_TIMEOUT(simulator.Received().count("AT\r\n"), 3, kWaitMs);

    // Until stopped: the port closes, and it stops with no box.
    page->m_spinTimes->setValue(0);
    page->m_btnRepeat->click();
    QTRY_VERIFY_WITH_TIMEOUT(page->RepeatSent() >= 2, kWaitMs);
    QVERIFY(page->Repeating());
    QVERIFY(page->m_labelRepeat->text().contains(QString::number(page->RepeatSent())));
    f.dlg->ClosePort();
    QVERIFY(!page->Repeating());
    QVERIFY(page->m_labelRepeat->text().contains(QStringLiteral("串口已关闭")));
    QCOMPARE(page->m_btnRepeat->text(), QStringLiteral("重复发送"));
    QVERIFY(page->m_spinInterval->isEnabled());
    QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join(QLatin1Char('|'))));
}

QTEST_MAIN(TestAtWorkbenchE2e)
#include "test_at_workbench_e2e.moc"
