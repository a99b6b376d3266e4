// The phone page through the real main window and serial port, against the
// simulator on a pseudo-terminal.
#include "support/AppFixture.h"

#include "app/CMainDlg.h"
#include "app/CPageTabCtrl.h"
#include "pages/CPhonePage.h"
#include "serial/ReplyCodes.h"
#include "sim/SimulatorHost.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

const QString kPlaceholder = QStringLiteral("请拨号......");
const QString kCalling = QStringLiteral("正在呼叫......");
const QString kInCall = QStringLiteral("通话中 00:0");

constexpr int kWaitMs = 20000; // generous: every reply waits out the port's settle time
// Longer than the port's settle time, so that the far end's word arrives in
// a chunk of its own after the OK.
constexpr int kLater = 700;

} // namespace

// Each test function gets its own simulator and main window from init(), opens the port itself and
// then works the page by mouse and keyboard. Results are read from two sides: what the widgets
// show, and what the simulator received and which call state it is in. Replies cross a real port
// and arrive later, so checks that depend on one poll with QTRY_ macros, while checks on the
// immediate effect of a click compare directly.
class TestPhonePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shouldDialWithTheKeypadAndHangUp();
    void shouldEndTheCallAndSayWhyItFailed_data();
    void shouldEndTheCallAndSayWhyItFailed();
    void shouldNotStayInACallThePortRefused();
    void shouldRefuseAHandTypedSemicolon();
    void shouldShowTheCallerAndAnswer();

private:
    // A failed QVERIFY in this helper or in Press() returns from the helper, not from the test
    // that called it.
    void OpenPort();
    void Press(const QString& keys);
    // The display is part of the condition, so a page that keeps a failed number on show is not
    // idle by this measure even though its buttons are. The failure test therefore checks the
    // display and the buttons separately.
    bool Idle() const {
        return m_edit->text() == kPlaceholder && m_call->isEnabled() && !m_hangUp->isEnabled();
    }
    // A command that goes out and its reply are one row each, so a finished exchange adds 2. Tests
    // use the count to learn that a reply has reached the window, which the simulator's own state
    // cannot tell them.
    int LoggedEntries() const { return m_log->model()->rowCount(); }

    // Declared before the fixture, so that default destruction would also take the window down
    // before the device it talks to.
    std::unique_ptr<sim::SimulatorHost> m_sim;
    std::unique_ptr<AppFixture> f;
    // Plain pointers into the window held by f. They are looked up again in init() for every test
    // and dangle once cleanup() has reset f.
    CPhonePage* m_page = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_call = nullptr;
    QPushButton* m_hangUp = nullptr;
    QPushButton* m_answer = nullptr;
    QLabel* m_incoming = nullptr;
    QLabel* m_reason = nullptr;
    QTableView* m_log = nullptr;
    int m_phoneTab = -1;
};

void TestPhonePage::init() {
    sim::SimOptions options;
    options.replyDelayMs = 5;
    m_sim = std::make_unique<sim::SimulatorHost>(options);
    QString error;
    QVERIFY2(m_sim->Start(&error), qPrintable(error));
    // The default for every test is a far end that answers at once. The table-driven test replaces
    // it after opening the port.
    m_sim->SetFarEnd(sim::FarEnd::Answer, 0);

    f = std::make_unique<AppFixture>();
    f->dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->dlg.get()));

    // The phone page, shown the way a user shows it.
    QTabBar* bar = f->dlg->m_tab->TabBar();
    // The tab is found by its caption, so the tests do not depend on the order of the pages.
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == QStringLiteral("电话"))
            m_phoneTab = i;
    QVERIFY(m_phoneTab >= 0);
    f->ClickTab(m_phoneTab);
    // The cast gives null when the current page is of another class, so the check below also
    // catches a tab click that did not switch pages.
    m_page = qobject_cast<CPhonePage*>(f->dlg->m_tab->m_pPages[f->dlg->m_tab->m_nCurPage]);
    QVERIFY(m_page);

    m_edit = m_page->findChild<QLineEdit*>(QStringLiteral("m_editNumber"));
    m_call = m_page->findChild<QPushButton*>(QStringLiteral("btnCall"));
    m_hangUp = m_page->findChild<QPushButton*>(QStringLiteral("btnHangUp"));
    m_answer = m_page->findChild<QPushButton*>(QStringLiteral("btnAnswer"));
    m_incoming = m_page->findChild<QLabel*>(QStringLiteral("labelIncoming"));
    m_reason = m_page->findChild<QLabel*>(QStringLiteral("labelCallStatus"));
    // Searched from the window, unlike the widgets above: the log is looked up outside the phone
    // page.
    m_log = f->dlg->findChild<QTableView*>(QStringLiteral("listLog"));
    QVERIFY(m_edit && m_call && m_hangUp && m_answer && m_incoming && m_reason && m_log);
    QVERIFY(Idle());
}

void TestPhonePage::cleanup() {
    if (f)
        f->dlg->ClosePort();
    f.reset();
    m_sim.reset();
}

void TestPhonePage::OpenPort() {
    QVERIFY(f->dlg->OpenPort(m_sim->DevicePath(), 115200));
    // Identification is the configuration page's business.
    f->dlg->m_bModuleReady = 1;
}

void TestPhonePage::Press(const QString& keys) {
    for (const QChar key : keys) {
        // Digits map straight to object names, "5" to btnKey5. Star and hash cannot follow that
        // pattern and have names of their own.
        const QString name = key == QLatin1Char('*')   ? QStringLiteral("btnKeyStar")
                             : key == QLatin1Char('#') ? QStringLiteral("btnKeyHash")
                                                       : QStringLiteral("btnKey") + key;
        QPushButton* b = m_page->findChild<QPushButton*>(name);
        QVERIFY2(b, qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
    }
}

// One complete outgoing call: key in the number, dial, wait for the connection, hang up, and
// compare the exact bytes that went out.
void TestPhonePage::shouldDialWithTheKeypadAndHangUp() {
    OpenPort();
    Press(QStringLiteral("13800138000"));
    QCOMPARE(m_edit->text(), QStringLiteral("13800138000"));
    QTest::mouseClick(m_call, Qt::LeftButton);
    QCOMPARE(m_edit->text(), kCalling);
    QVERIFY(!m_call->isEnabled());

    // The simulator turns Active before its OK has travelled back to the page, so this wait alone
    // is not enough to go on.
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->VoiceState(), sim::CallState::Active, kWaitMs);
    // The OK to the dial has reached the page: the command and its reply.
    QTRY_COMPARE_WITH_TIMEOUT(LoggedEntries(), 2, kWaitMs);
    // A single OK acknowledges the dial and leaves the display as it is; the in-call text takes a
    // second one.
    QCOMPARE(m_edit->text(), kCalling);

    QTest::mouseClick(m_hangUp, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(), kWaitMs);
    // The semicolon at the end makes ATD a voice call rather than a data call. The exact
    // comparison also shows that nothing else was sent in between.
    QCOMPARE(m_sim->Received(), QByteArrayLiteral("ATD13800138000;\r\nATH\r\n"));
    QCOMPARE(m_sim->VoiceState(), sim::CallState::Idle);
    QCOMPARE(f->messages, QStringList());
}

void TestPhonePage::shouldEndTheCallAndSayWhyItFailed_data() {
    QTest::addColumn<int>("farEnd");
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<int>("hangUpAfterMs");
    QTest::addColumn<bool>("dialRefused");
    QTest::addColumn<QByteArray>("lastReply");
    QTest::addColumn<QString>("reason"); // empty: a call that is simply over

    // The page was never shown with the module ready, so the module reports
    // no answer (+CLCC): the call ends as one that never got through.
    QTest::newRow("far end hangs up, unreported") << int(sim::FarEnd::Answer) << 0 << kLater << false
                                      << QByteArrayLiteral("NO CARRIER") << QStringLiteral("无载波");
    QTest::newRow("busy") << int(sim::FarEnd::Busy) << kLater << -1 << false
                          << QByteArrayLiteral("BUSY") << QStringLiteral("对方忙");
    QTest::newRow("busy with the OK") << int(sim::FarEnd::Busy) << 0 << -1 << false
                                      << QByteArrayLiteral("BUSY") << QStringLiteral("对方忙");
    QTest::newRow("no answer") << int(sim::FarEnd::NoAnswer) << kLater << -1 << false
                               << QByteArrayLiteral("NO ANSWER") << QStringLiteral("无人接听");
    QTest::newRow("no dial tone") << int(sim::FarEnd::NoDialtone) << kLater << -1 << false
                                  << QByteArrayLiteral("NO DIALTONE") << QStringLiteral("无拨号音");
    QTest::newRow("error") << int(sim::FarEnd::Answer) << 0 << -1 << true
                           << QByteArrayLiteral("ERROR") << QStringLiteral("呼叫失败");
}

void TestPhonePage::shouldEndTheCallAndSayWhyItFailed() {
    QFETCH(int, farEnd);
    QFETCH(int, afterMs);
    QFETCH(int, hangUpAfterMs);
    QFETCH(bool, dialRefused);
    QFETCH(QByteArray, lastReply);
    QFETCH(QString, reason);
    OpenPort();
    m_sim->SetFarEnd(static_cast<sim::FarEnd>(farEnd), afterMs, hangUpAfterMs);
    // The error applies to one ATD, so the second dial at the end of the test gets through.
    if (dialRefused)
        m_sim->SetError(QByteArrayLiteral("ATD"), 1);

    Press(QStringLiteral("10086"));
    QTest::mouseClick(m_call, Qt::LeftButton);
    QCOMPARE(m_edit->text(), kCalling);
    // Over: a failure keeps the number and says why.
    const QString shown = reason.isEmpty() ? kPlaceholder : QStringLiteral("10086");
    // Both conditions are polled together because the end of the call changes the display and the
    // button. The display was checked to show the calling text just before, so a match here is a
    // real change.
    QTRY_VERIFY_WITH_TIMEOUT(m_edit->text() == shown && m_call->isEnabled(), kWaitMs);
    QVERIFY(!m_hangUp->isEnabled());
    QCOMPARE(m_reason->text(), reason);
    // The received entry reaches the log with the next view update.
    QTRY_VERIFY2_WITH_TIMEOUT(f->Log()->toPlainText().contains(QString::fromLatin1(lastReply)),
                              qPrintable(f->Log()->toPlainText()), kWaitMs);
    // The page ended the call itself: it did not hang up.
    QCOMPARE(m_sim->Received(), QByteArrayLiteral("ATD10086;\r\n"));
    QCOMPARE(m_sim->VoiceState(), sim::CallState::Idle);
    QCOMPARE(f->messages, QStringList());

    // The next call goes out as the first did: after a failure "呼叫" alone
    // dials the same number again.
    m_sim->SetFarEnd(sim::FarEnd::Answer, 0);
    // Without this the wait below would be satisfied by the ATD of the first call.
    m_sim->ClearReceived();
    // A call that is simply over leaves the placeholder, so the number has to be keyed in again.
    // After a failure it is still there, and pressing the keys would append to it and give
    // 1008610086.
    if (reason.isEmpty())
        Press(QStringLiteral("10086"));
    QTest::mouseClick(m_call, Qt::LeftButton);
    // The old reason goes with the click itself, before a reply to the new dial can have arrived.
    QCOMPARE(m_reason->text(), QString());
    QVERIFY(m_sim->WaitForReceived(QByteArrayLiteral("ATD10086;\r\n"), kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->VoiceState(), sim::CallState::Active, kWaitMs);
}

void TestPhonePage::shouldNotStayInACallThePortRefused() {
    // Identified earlier, port closed since.
    OpenPort();
    f->dlg->ClosePort();
    Press(QStringLiteral("10086"));
    QTest::mouseClick(m_call, Qt::LeftButton);
    QCOMPARE(f->messages, QStringList{QStringLiteral("请先打开串口并初始化!")});
    QVERIFY(Idle());
    QCOMPARE(LoggedEntries(), 1);
}

void TestPhonePage::shouldRefuseAHandTypedSemicolon() {
    OpenPort();
    m_edit->setFocus();
    // The placeholder is ordinary text in the edit, so typing has to replace the selection or it
    // would be added to it.
    m_edit->selectAll();
    QTest::keyClicks(m_edit, QStringLiteral("10086;"));
    QCOMPARE(m_edit->text(), QStringLiteral("10086;"));
    QTest::mouseClick(m_call, Qt::LeftButton);
    QCOMPARE(f->messages,
             QStringList{QStringLiteral(
                 "号码中不能有“;”: 只能有数字、*、#、暂停符“,”、P、W, 开头可以有一个+号")});
    // The number is refused before a command reaches the port; a refusal by the port would have
    // left an entry.
    QCOMPARE(LoggedEntries(), 0);
    QVERIFY(m_call->isEnabled());
    QCOMPARE(m_edit->text(), QStringLiteral("10086;"));
}

void TestPhonePage::shouldShowTheCallerAndAnswer() {
    // The window's own open, so that the page knows the port is open.
    QVERIFY(f->dlg->OpenPort(m_sim->DevicePath(), 115200));
    f->dlg->m_bModuleReady = 1;
    // Shown with the module ready, the page asks for callers' numbers; the
    // OK reaches the idle page and must not dial.
    f->ClickTab(0);
    f->ClickTab(m_phoneTab);
    // Then the call reports (AT+CLCC=1), each to its OK.
    QTRY_COMPARE_WITH_TIMEOUT(LoggedEntries(), 4, kWaitMs);
    QVERIFY(m_sim->WaitForIdle(kWaitMs));
    QCOMPARE(m_sim->Received(), QByteArrayLiteral("AT+CLIP=1\r\nAT+CLCC=1\r\n"));
    // Once only.
    f->ClickTab(0);
    f->ClickTab(m_phoneTab);
    QVERIFY(Idle());

    QVERIFY(m_sim->Ring(QByteArrayLiteral("+8613912345678"), 1000, 0));
    QTRY_COMPARE_WITH_TIMEOUT(m_incoming->text(), QStringLiteral("来电: +8613912345678"), kWaitMs);
    QVERIFY(m_answer->isEnabled());
    QTest::mouseClick(m_answer, Qt::LeftButton);
    QVERIFY(m_sim->WaitForReceived(QByteArrayLiteral("ATA\r\n"), kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(m_edit->text().startsWith(kInCall), kWaitMs);
    QVERIFY(m_edit->text().endsWith(QStringLiteral("+8613912345678")));
    QCOMPARE(m_sim->VoiceState(), sim::CallState::Active);
    QCOMPARE(m_incoming->text(), QString());

    QTest::mouseClick(m_hangUp, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_edit->text().startsWith(QStringLiteral("通话结束 ")) && m_call->isEnabled(), kWaitMs);
    QCOMPARE(m_reason->text(), QStringLiteral("本方挂断"));
    QCOMPARE(m_sim->Received(), QByteArrayLiteral("AT+CLIP=1\r\nAT+CLCC=1\r\nATA\r\nATH\r\n"));
    QCOMPARE(m_sim->VoiceState(), sim::CallState::Idle);
    QCOMPARE(f->messages, QStringList());
}

// QTEST_MAIN supplies main() and the application object. The .moc include has to follow because
// the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestPhonePage)
#include "test_phone_page.moc"
