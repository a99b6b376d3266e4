// The network check on the configuration page, driven reply by reply
// through a stand-in host: its commands, its step counter and switching lock,
// the progress bar, the view it fills, the module's own reports, and when it
// runs on its own.
#include "support/FakePageHost.h"

#include "pages/CConfigPage.h"
#include "serial/ReplyCodes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Kept in the order the page asks. Entry i here is answered by entry i of the healthy replies, so
// the two lists must change together.
const QList<QByteArray> kQueries = {"AT+CPIN?\r\n", "AT+CSQ\r\n", "AT+CREG?\r\n", "AT+CGATT?\r\n",
                                    "AT+COPS?\r\n"};
const QList<QByteArray> kHealthy = {"\r\n+CPIN: READY\r\n\r\nOK\r\n", "\r\n+CSQ: 24,0\r\n\r\nOK\r\n",
                                    "\r\n+CREG: 0,1\r\n\r\nOK\r\n", "\r\n+CGATT: 1\r\n\r\nOK\r\n",
                                    "\r\n+COPS: 0,0,\"CHINA MOBILE\"\r\n\r\nOK\r\n"};
// What the window makes of a read: the keyword classification.
int CodeOf(const QByteArray& chunk) { return ClassifyReply(std::string_view(chunk.constData(), chunk.size())); }
} // namespace

// The fake host is both ends of the page: a test sets moduleReady, lineIdle and pageShown, feeds
// replies in, and reads back what was sent and whether switching pages is allowed (1) or locked
// (0).
class TestConfigHealth : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void shouldQueryStepByStepAndShowTheHealth();
    void shouldReadRepliesSplitOverReads();
    void shouldGoOnAfterAnErrorAndTellTheSimState_data();
    void shouldGoOnAfterAnErrorAndTellTheSimState();
    void shouldRefuseBeforeIdentificationOrWhileTheLineIsBusy();
    void shouldShowTheIdentificationProgressAndSendOnlyItsCommands();
    void shouldGiveUpASilentModuleAndSwallowItsLateReply();
    void shouldFollowTheModulesReportsWithoutACheck();
    void shouldRefreshOnlyWhileShownAndIdle();
    void shouldForgetTheHealthWhenThePortCloses();

private:
    // Looks a widget up by object name and type. A wrong name or type gives null, which most
    // callers use unchecked, so a renamed widget crashes the test rather than failing it.
    template <class T> T* Child(const char* name) {
        return m_page->findChild<T*>(QString::fromLatin1(name));
    }
    QString Text(const char* label) { return Child<QLabel>(label)->text(); }
    void OpenAndMarkReady();
    // Answers the queries of one check with these replies, one read each.
    void Answer(const QList<QByteArray>& replies);

    // Made before the host and dropped after it, so it is there for the page's whole life.
    std::unique_ptr<MessageRecorder> m_rec;
    std::unique_ptr<FakePageHost> m_host;
    // Handed to the host in init and never deleted here. It is stale after cleanup until the next
    // init sets it again.
    CConfigPage* m_page = nullptr;
};

void TestConfigHealth::init() {
    m_rec = std::make_unique<MessageRecorder>();
    m_host = std::make_unique<FakePageHost>();
    m_page = m_host->Host(new CConfigPage);
}

void TestConfigHealth::cleanup() {
    m_host.reset();
    m_rec.reset();
}

// Brings the page to the state the checks start from: port open, module marked ready by hand
// instead of through the identification, and the list of sent commands emptied so that later
// counts start at zero.
void TestConfigHealth::OpenAndMarkReady() {
    m_page->m_comboPort->setEditText(QStringLiteral("/dev/fake0"));
    QVERIFY(!Child<QPushButton>("btnCheckNetwork")->isEnabled());
    Child<QPushButton>("btnOpenPort")->click();
    // Opening the port is enough to enable the button, even though the module is not ready yet;
    // that case is refused with a message on the click.
    QVERIFY(Child<QPushButton>("btnCheckNetwork")->isEnabled());
    m_host->moduleReady = 1;
    m_host->sent.clear();
}

// The page sends its next query from within Reply, without the event loop, so the replies can
// follow one another directly. They must be in query order.
void TestConfigHealth::Answer(const QList<QByteArray>& replies) {
    for (const QByteArray& reply : replies)
        m_host->Reply(CodeOf(reply), reply);
}

void TestConfigHealth::shouldQueryStepByStepAndShowTheHealth() {
    OpenAndMarkReady();
    auto* progress = Child<QProgressBar>("progress");
    Child<QPushButton>("btnCheckNetwork")->click();
    // The lock is taken with the first query and must hold until the last reply, since the replies
    // have to reach this page.
    QCOMPARE(m_host->switching, 0);
    // A query goes out only once the one before is answered. At i = 2, three have been sent and
    // the bar stands at 2 of 5.
    for (int i = 0; i < kQueries.size(); ++i) {
        QCOMPARE(m_host->sent.size(), i + 1);
        QCOMPARE(m_host->sent.last(), kQueries[i]);
        QCOMPARE(progress->maximum(), 5);
        QCOMPARE(progress->value(), i);
        QCOMPARE(m_host->switching, 0);
        m_host->Reply(WM_RSP_OK, kHealthy[i]);
    }
    QCOMPARE(m_host->sent, kQueries); // read-only: nothing else went out
    QCOMPARE(progress->value(), 5);
    QCOMPARE(m_host->switching, 1);
    // Step 1 is the resting state with the port open; a closed port gives 0, and a check waiting
    // on its first query gives 11.
    QCOMPARE(m_page->Step(), 1);
    QCOMPARE(Text("labelSim"), QStringLiteral("就绪"));
    // +CSQ: 24 converts as -113 + 2 * 24 = -65 dBm.
    QCOMPARE(Text("labelSignal"), QStringLiteral("-65 dBm"));
    QCOMPARE(Child<QWidget>("signalBars")->accessibleDescription(), QStringLiteral("5 格, 共 5 格"));
    QCOMPARE(Text("labelRegistration"), QStringLiteral("已注册 (本地)"));
    QCOMPARE(Text("labelGprs"), QStringLiteral("已附着"));
    QCOMPARE(Text("labelOperator"), QStringLiteral("CHINA MOBILE"));
    QCOMPARE(Text("labelDiagnosis"), QStringLiteral("已注册, 可以发送短信"));
    QVERIFY(m_rec->messages.isEmpty());

    // What the module calls its operator is shown as text, never as markup.
    Child<QPushButton>("btnCheckNetwork")->click();
    // Four replies stay healthy, so the operator name is the one thing that differs from the first
    // check.
    Answer({kHealthy[0], kHealthy[1], kHealthy[2], kHealthy[3],
            "\r\n+COPS: 0,0,\"<img src=x><b>N</b>\"\r\n\r\nOK\r\n"});
    QCOMPARE(Text("labelOperator"), QStringLiteral("<img src=x><b>N</b>"));
    // text() returns the raw string even when a label renders it as markup, so the format has to
    // be checked as well.
    QCOMPARE(Child<QLabel>("labelOperator")->textFormat(), Qt::PlainText);
}

void TestConfigHealth::shouldReadRepliesSplitOverReads() {
    OpenAndMarkReady();
    Child<QPushButton>("btnCheckNetwork")->click();
    // Echo on (after a restart), blanks, and reads cut anywhere: the window
    // classifies each read on its own, so a step may end on a read without
    // "OK" in it.
    const QList<QByteArray> reads = {"AT+CPIN?\r\r\n+CPIN: READY\r\n\r\nOK\r\n",
                                     "\r\n+CSQ: 99,",
                                     "99\r\n\r\nO",
                                     "K\r\n",
                                     "\r\n+CREG:  0 , 2 \r\n",
                                     "\r\nOK\r\n",
                                     "\r\n+CGATT: 0\r\n\r\nOK\r\n\r\n+CMTI: \"SM\",4\r\n",
                                     "\r\n+COPS: 0\r\n\r\nOK\r\n"};
    // Eight reads answer five queries: one, three, two, one and one. The second reply is cut
    // inside both its value and its "OK", so the page has to join reads to find either. The +CMTI
    // report after the fourth "OK" must not count as the answer to the fifth query.
    for (const QByteArray& read : reads)
        m_host->Reply(CodeOf(read), read);
    QCOMPARE(m_host->sent, kQueries);
    QCOMPARE(m_page->Step(), 1);
    // "99," and "99" from two reads join to 99,99, the code for a signal that is not known or not
    // detectable.
    QCOMPARE(Text("labelSignal"), QStringLiteral("无信号"));
    QCOMPARE(Text("labelRegistration"), QStringLiteral("正在搜索"));
    QCOMPARE(Text("labelGprs"), QStringLiteral("未附着"));
    // This reply carries a mode but no operator name. That is an answer, so the label says none
    // rather than unknown.
    QCOMPARE(Text("labelOperator"), QStringLiteral("无"));
    QCOMPARE(Text("labelDiagnosis"), QStringLiteral("无信号: 请检查天线"));
}

// Three ways a SIM query can go wrong: an error that names the cause, a normal reply ending in OK
// that asks for a PIN, and a bare ERROR that gives no cause, where the view can only say that
// reading failed.
void TestConfigHealth::shouldGoOnAfterAnErrorAndTellTheSimState_data() {
    QTest::addColumn<QByteArray>("cpinReply");
    QTest::addColumn<QString>("sim");
    QTest::addColumn<QString>("diagnosis");
    QTest::newRow("no SIM") << QByteArray("\r\n+CME ERROR: 10\r\n") << QStringLiteral("未插入")
                            << QStringLiteral("未检测到 SIM 卡: 请插入 SIM 卡");
    QTest::newRow("PIN") << QByteArray("\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n") << QStringLiteral("需要 PIN")
                         << QStringLiteral("需要 SIM 卡 PIN: 请先解锁 SIM 卡 (AT+CPIN=<PIN>)");
    QTest::newRow("plain ERROR") << QByteArray("\r\nERROR\r\n") << QStringLiteral("读取失败")
                                 << QStringLiteral("无法读取 SIM 卡: 请检查 SIM 卡是否插好");
}

void TestConfigHealth::shouldGoOnAfterAnErrorAndTellTheSimState() {
    QFETCH(QByteArray, cpinReply);
    QFETCH(QString, sim);
    QFETCH(QString, diagnosis);
    OpenAndMarkReady();
    Child<QPushButton>("btnCheckNetwork")->click();
    // Signal 20 is -73 dBm, so the antenna is not to blame. Registration 0,0 and the failed GPRS
    // query are further troubles, yet the diagnosis must name the SIM, the cause that comes first.
    Answer({cpinReply, "\r\n+CSQ: 20,0\r\n\r\nOK\r\n", "\r\n+CREG: 0,0\r\n\r\nOK\r\n",
            "\r\nERROR\r\n", "\r\n+COPS: 0\r\n\r\nOK\r\n"});
    // Every query was asked; an error is no box, only what the view shows.
    QCOMPARE(m_host->sent, kQueries);
    QVERIFY(m_rec->messages.isEmpty());
    QCOMPARE(m_host->switching, 1);
    QCOMPARE(m_page->Step(), 1);
    QCOMPARE(Text("labelSim"), sim);
    // The fourth query was answered with ERROR in every row, so its value stays unknown instead of
    // being shown as not attached.
    QCOMPARE(Text("labelGprs"), QStringLiteral("未知"));
    QCOMPARE(Text("labelDiagnosis"), diagnosis);
}

void TestConfigHealth::shouldRefuseBeforeIdentificationOrWhileTheLineIsBusy() {
    OpenAndMarkReady();
    // The two reasons to refuse are set one at a time, the first undone before the second, so that
    // each click has one cause and the messages come in a known order.
    m_host->moduleReady = 0;
    Child<QPushButton>("btnCheckNetwork")->click();
    m_host->moduleReady = 1;
    m_host->lineIdle = false;
    Child<QPushButton>("btnCheckNetwork")->click();
    QCOMPARE(m_rec->messages, (QStringList{QStringLiteral("模块尚未被初始化"),
                                           QStringLiteral("其他页面的命令正在等待回复, 请稍后再检测")}));
    // A refusal leaves no trace: nothing sent, no lock taken, the step unchanged.
    QVERIFY(m_host->sent.isEmpty());
    QCOMPARE(m_host->switching, 1);
    QCOMPARE(m_page->Step(), 1);

    // While the identification waits, the check does not start, and the
    // initialisation does not start while a check waits.
    m_host->lineIdle = true;
    Child<QPushButton>("btnInitModule")->click();
    Child<QPushButton>("btnCheckNetwork")->click();
    QCOMPARE(m_host->sent, QList<QByteArray>{"AT\r\n"});
    // The error ends the identification and frees the page for the check that follows. What it put
    // in the message list is not under test, so that is cleared.
    m_host->Reply(WM_RSP_ERROR, "\r\nERROR\r\n");
    m_rec->messages.clear();
    m_host->sent.clear();
    Child<QPushButton>("btnCheckNetwork")->click();
    Child<QPushButton>("btnInitModule")->click();
    QCOMPARE(m_host->sent, QList<QByteArray>{kQueries[0]});
    // Still on the check's first query: the click on initialise neither restarted nor replaced it.
    QCOMPARE(m_page->Step(), 11);
}

void TestConfigHealth::shouldShowTheIdentificationProgressAndSendOnlyItsCommands() {
    OpenAndMarkReady();
    const int refreshMs = 600000;
    // The first value is how long a query may wait for its reply, the second the pause between
    // checks that run on their own, both in milliseconds. Ten minutes here, so that none comes due
    // during the test.
    m_page->SetHealthTiming(5000, refreshMs);
    // A check first, so that checks may come on their own afterwards.
    Child<QPushButton>("btnCheckNetwork")->click();
    Answer(kHealthy);
    m_host->sent.clear();

    auto* progress = Child<QProgressBar>("progress");
    Child<QPushButton>("btnInitModule")->click();
    const QList<QByteArray> replies = {"\r\nOK\r\n", "\r\nOK\r\n", "\r\nSIMCOM_Ltd\r\n\r\nOK\r\n",
                                       "\r\nSIMCOM_SIM900\r\n\r\nOK\r\n", "\r\nRevision:R1\r\n\r\nOK\r\n",
                                       "\r\n865067021234567\r\n\r\nOK\r\n", "\r\n460001234567890\r\n\r\nOK\r\n"};
    for (int i = 0; i < replies.size(); ++i) {
        // The bar is shared with the network check, so its maximum has to change from 5 to 7 for
        // the identification's seven commands.
        QCOMPARE(progress->maximum(), 7);
        QCOMPARE(progress->value(), i);
        m_host->Reply(WM_RSP_OK, replies[i]);
    }
    QCOMPARE(progress->value(), 7);
    QCOMPARE(m_page->m_editImsi->text(), QStringLiteral("460001234567890"));
    // Exactly its seven commands, with nothing of the check right after.
    QCOMPARE(m_host->sent, (QList<QByteArray>{"AT\r\n", "ATE0\r\n", "AT+CGMI\r\n", "AT+CGMM\r\n",
                                              "AT+CGMR\r\n", "AT+CGSN\r\n", "AT+CIMI\r\n"}));
    // The next check on its own is a whole interval away.
    auto* refresh = Child<QTimer>("healthRefreshTimer");
    QVERIFY(refresh->isActive());
    // More than five minutes must be left of the ten. An active timer alone would not prove this,
    // as it could be about to fire.
    QVERIFY(refresh->remainingTime() > refreshMs / 2);
}

void TestConfigHealth::shouldGiveUpASilentModuleAndSwallowItsLateReply() {
    OpenAndMarkReady();
    // A short reply limit keeps the test quick, and the long pause keeps an automatic check from
    // adding to the counts below.
    m_page->SetHealthTiming(50, 600000);
    Child<QPushButton>("btnCheckNetwork")->click();
    m_host->Reply(WM_RSP_OK, kHealthy[0]);
    // The second query gets no reply. Waiting here runs the event loop, without which the timeout
    // could not fire.
    QTRY_COMPARE(Text("labelDiagnosis"), QStringLiteral("模块无应答: 请检查串口连接、波特率和模块电源"));
    QCOMPARE(m_host->switching, 1);
    // The timeout ends the check where it stands: the third query is not sent to a module that has
    // gone silent.
    QCOMPARE(m_host->sent.size(), 2);
    // The late reply ends the check that timed out; it starts nothing.
    m_host->Reply(WM_RSP_OK, kHealthy[1]);
    QCOMPARE(m_page->Step(), 1);
    QCOMPARE(m_host->sent.size(), 2);
    // A new check answered in full clears the diagnosis.
    Child<QPushButton>("btnCheckNetwork")->click();
    // The 50 ms limit still applies, but these replies are handed over without returning to the
    // event loop, so it cannot strike in between.
    Answer(kHealthy);
    QCOMPARE(Text("labelDiagnosis"), QStringLiteral("已注册, 可以发送短信"));
}

void TestConfigHealth::shouldFollowTheModulesReportsWithoutACheck() {
    OpenAndMarkReady();
    // A full healthy check first, so that the reports have a good state to overturn.
    Child<QPushButton>("btnCheckNetwork")->click();
    Answer(kHealthy);
    m_host->sent.clear();
    // The reports build on one another, so their order matters. After NOT READY, a READY leads to
    // searching and not straight back to registered, because the earlier registration no longer
    // counts.
    const struct {
        QByteArray report;
        QString diagnosis;
    } steps[] = {
        {"+CPIN: NOT READY", QStringLiteral("SIM 卡未就绪: 请检查 SIM 卡是否插好")},
        {"+CPIN: READY", QStringLiteral("正在搜索网络, 请稍候")},
        {"Call Ready", QStringLiteral("正在搜索网络, 请稍候")},
        {"RDY", QStringLiteral("模块已重启: 请重新初始化")},
    };
    for (const auto& step : steps) {
        // Reports come in by their own call, as bare lines without CR LF, and not as a reply to a
        // query.
        m_page->OnModuleReport(step.report);
        QCOMPARE(Text("labelDiagnosis"), step.diagnosis);
    }
    // The restart wipes the SIM state too, although +CPIN: READY was reported shortly before.
    QCOMPARE(Text("labelSim"), QStringLiteral("未知"));
    QVERIFY(m_host->sent.isEmpty()); // reports are only listened to
    QVERIFY(m_rec->messages.isEmpty());
}

void TestConfigHealth::shouldRefreshOnlyWhileShownAndIdle() {
    OpenAndMarkReady();
    auto* refresh = Child<QTimer>("healthRefreshTimer");
    QVERIFY(refresh);
    // Counting the ticks shows that the timer fired and the page held back; an empty list of sent
    // commands alone could also mean that no time had passed.
    QSignalSpy ticks(refresh, &QTimer::timeout);
    m_page->SetHealthTiming(5000, 20);
    // No check asked for yet: nothing runs on its own.
    QVERIFY(!refresh->isActive());

    Child<QPushButton>("btnCheckNetwork")->click();
    Answer(kHealthy);
    m_host->sent.clear();
    // Set before the event loop runs again, so no tick can find the page still shown and idle.
    m_host->pageShown = false;
    QTRY_VERIFY(ticks.size() >= 2);
    m_host->pageShown = true;
    m_host->lineIdle = false;
    // Ticks from the hidden phase must not count for the busy one, so two more are awaited from
    // here.
    const qsizetype seen = ticks.size();
    QTRY_VERIFY(ticks.size() >= seen + 2);
    QVERIFY(m_host->sent.isEmpty());

    m_host->lineIdle = true;
    // Later ticks may come while the first query waits for its reply; they must not send anything,
    // so the list holds exactly one command.
    QTRY_COMPARE(m_host->sent, QList<QByteArray>{kQueries[0]});
    QCOMPARE(m_host->switching, 0); // its replies must reach this page
    Answer(kHealthy);
    QCOMPARE(m_host->switching, 1);
    // No event loop runs between the replies and this comparison, so the next automatic check
    // cannot slip in.
    QCOMPARE(m_host->sent, kQueries);
}

void TestConfigHealth::shouldForgetTheHealthWhenThePortCloses() {
    OpenAndMarkReady();
    Child<QPushButton>("btnCheckNetwork")->click();
    Answer(kHealthy);
    Child<QPushButton>("btnClosePort")->click();
    QVERIFY(!Child<QPushButton>("btnCheckNetwork")->isEnabled());
    QCOMPARE(Text("labelOperator"), QStringLiteral("未知"));
    QCOMPARE(Text("labelDiagnosis"), QStringLiteral("尚未检测: 初始化后点击“检测网络”"));
    // A timer left running would go on asking for checks on a closed port.
    QVERIFY(!Child<QTimer>("healthRefreshTimer")->isActive());

    // The device vanishing during a check: the tabs come back, and the box
    // speaks of the port only.
    m_page->m_comboPort->setEditText(QStringLiteral("/dev/fake0"));
    Child<QPushButton>("btnOpenPort")->click();
    Child<QPushButton>("btnCheckNetwork")->click();
    QCOMPARE(m_host->switching, 0);
    // Called directly in the middle of a check, with the first query unanswered and the lock held.
    // The page has to drop the check and release the lock, as no reply will come to do it.
    m_page->OnPortLost();
    QCOMPARE(m_host->switching, 1);
    QCOMPARE(m_page->Step(), 0);
    // The whole list is compared, so a second box about the abandoned check would fail here, and
    // so would one from the ordinary close earlier.
    QCOMPARE(m_rec->messages, QStringList{QStringLiteral("串口设备已断开, 串口已关闭。请检查连接后重新打开串口。")});
    QCOMPARE(Text("labelDiagnosis"), QStringLiteral("尚未检测: 初始化后点击“检测网络”"));
}

QTEST_MAIN(TestConfigHealth)
#include "test_config_health.moc"
