// Calls end to end in a 2G and an LTE model: the window identifies the
// module, the phone page enables the family's call reports, and the display
// follows the simulator's far end through the real port and line. With
// QUILLET_CALL_SHOTS set to a folder, the window is saved there at each
// stage of the first story as <model>-<stage>.png, to be looked at.
#include "support/AppFixture.h"
#include "support/WaitUntil.h"

#include "app/CMainDlg.h"
#include "app/CPageTabCtrl.h"
#include "pages/CConfigPage.h"
#include "pages/CPhonePage.h"
#include "sim/SimulatorHost.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <memory>

using testsupport::WaitUntil;

namespace {
constexpr int kWaitMs = 30000; // every reply waits out the port's settle time

enum class Story { AnsweredHungUpHere, FarEndHangsUp, Busy, NoAnswer, IncomingEndedByFarEnd };
} // namespace

class TestPhoneCallsE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void shouldFollowTheCall_data();
    void shouldFollowTheCall();
    void shouldSendTheTonesInOrder_data();
    void shouldSendTheTonesInOrder();

private:
    void Start(sim::ModelId model);
    void Shot(const char* stage);
    QString Display() const { return m_edit->text(); }
    bool WaitDisplay(const QString& prefix) {
        return WaitUntil([&] { return Display().startsWith(prefix); }, kWaitMs);
    }

    std::unique_ptr<sim::SimulatorHost> m_sim;
    std::unique_ptr<AppFixture> f;
    CPhonePage* m_page = nullptr;
    QLineEdit* m_edit = nullptr;
    QLabel* m_reason = nullptr;
    sim::ModelId m_model = sim::ModelId::Sim900;
};

void TestPhoneCallsE2e::cleanup() {
    if (f)
        f->dlg->ClosePort();
    f.reset();
    m_sim.reset();
}

void TestPhoneCallsE2e::Start(sim::ModelId model) {
    m_model = model;
    sim::SimOptions options;
    options.replyDelayMs = 5;
    options.model = model;
    m_sim = std::make_unique<sim::SimulatorHost>(options);
    QString error;
    QVERIFY2(m_sim->Start(&error), qPrintable(error));
    f = std::make_unique<AppFixture>();
    f->dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->dlg.get()));
    f->dlg->AddPortName(m_sim->DevicePath());
    auto* config = qobject_cast<CConfigPage*>(f->dlg->m_tab->m_pPages[0]);
    config->findChild<QPushButton*>(QStringLiteral("btnOpenPort"))->click();
    config->findChild<QPushButton*>(QStringLiteral("btnInitModule"))->click();
    QVERIFY(WaitUntil([&] { return config->Step() == 1 && f->dlg->m_tab->m_bSwitchEnabled; }, kWaitMs));
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(QLatin1Char('|'))));

    QTabBar* bar = f->dlg->m_tab->TabBar();
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == QStringLiteral("电话"))
            f->ClickTab(i);
    m_page = qobject_cast<CPhonePage*>(f->dlg->m_tab->m_pPages[f->dlg->m_tab->m_nCurPage]);
    QVERIFY(m_page);
    m_edit = m_page->findChild<QLineEdit*>(QStringLiteral("m_editNumber"));
    m_reason = m_page->findChild<QLabel*>(QStringLiteral("labelCallStatus"));
    // Shown with the module ready: caller-id and the family's call reports.
    // (The simulator's own wait would hold up the window's event loop.)
    QVERIFY2(WaitUntil([&] { return m_sim->Received().contains("AT+CLCC=1\r\n"); }, kWaitMs),
             m_sim->Received().constData());
    QVERIFY(WaitUntil([&] { return f->dlg->LineIdle(); }, kWaitMs));
    m_sim->ClearReceived();
}

void TestPhoneCallsE2e::Shot(const char* stage) {
    const QString folder = qEnvironmentVariable("QUILLET_CALL_SHOTS");
    if (!folder.isEmpty())
        QVERIFY(f->dlg->grab().save(
            QStringLiteral("%1/%2-%3.png").arg(folder, QLatin1String(sim::Model(m_model).name), QLatin1String(stage))));
}

void TestPhoneCallsE2e::shouldFollowTheCall_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("story");
    const struct {
        const char* name;
        Story story;
    } stories[] = {{"answered after 2 s, hung up here", Story::AnsweredHungUpHere},
                   {"hung up by the far end after 5 s", Story::FarEndHangsUp},
                   {"busy", Story::Busy},
                   {"no answer", Story::NoAnswer},
                   {"incoming, answered, ended by the far end", Story::IncomingEndedByFarEnd}};
    for (const sim::ModelId m : {sim::ModelId::Sim900, sim::ModelId::A7670})
        for (const auto& s : stories)
            QTest::addRow("%s %s", sim::Model(m).name, s.name) << int(m) << int(s.story);
}

void TestPhoneCallsE2e::shouldFollowTheCall() {
    QFETCH(int, model);
    QFETCH(int, story);
    Start(sim::ModelId(model));
    if (QTest::currentTestFailed())
        return;
    const bool lte = sim::ModelId(model) == sim::ModelId::A7670;
    auto* call = m_page->findChild<QPushButton*>(QStringLiteral("btnCall"));
    auto* hangUp = m_page->findChild<QPushButton*>(QStringLiteral("btnHangUp"));
    auto* answer = m_page->findChild<QPushButton*>(QStringLiteral("btnAnswer"));

    switch (Story(story)) {
    case Story::AnsweredHungUpHere:
        m_sim->SetFarEnd(sim::FarEnd::Answer, 2000);
        m_edit->setText(QStringLiteral("10086"));
        call->click();
        QCOMPARE(Display(), CPhonePage::CallingText());
        Shot("dialling");
        if (!lte) {
            // The 2G families report the far end's ringing (+CLCC stat 3).
            QVERIFY(WaitDisplay(CPhonePage::RingingText()));
            Shot("ringing");
        }
        QVERIFY(WaitDisplay(QStringLiteral("通话中 00:0")));
        QVERIFY(Display().endsWith(QStringLiteral("10086")));
        // The time runs: the page's timer moves it on each second.
        QVERIFY(WaitDisplay(QStringLiteral("通话中 00:01")));
        Shot("in-call");
        hangUp->click();
        QVERIFY(WaitDisplay(QStringLiteral("通话结束 ")));
        QCOMPARE(m_reason->text(), QStringLiteral("本方挂断"));
        Shot("ended");
        QVERIFY(WaitUntil([&] { return m_sim->Received().contains("ATD10086;\r\nATH\r\n"); }, kWaitMs));
        break;
    case Story::FarEndHangsUp:
        m_sim->SetFarEnd(sim::FarEnd::Answer, 300, 5000);
        m_edit->setText(QStringLiteral("10086"));
        call->click();
        QVERIFY(WaitDisplay(QStringLiteral("通话中 ")));
        QVERIFY(WaitDisplay(QStringLiteral("通话结束 ")));
        QCOMPARE(m_reason->text(), QStringLiteral("对方挂断"));
        if (lte) {
            // The module's own count of the call's length, by the simulator's clock.
            QCOMPARE(Display(), QStringLiteral("通话结束 00:05"));
        }
        break;
    case Story::Busy:
    case Story::NoAnswer: {
        const bool busy = Story(story) == Story::Busy;
        m_sim->SetFarEnd(busy ? sim::FarEnd::Busy : sim::FarEnd::NoAnswer, 700);
        m_edit->setText(QStringLiteral("10086"));
        call->click();
        QVERIFY(WaitUntil([&] { return call->isEnabled() && !m_reason->text().isEmpty(); }, kWaitMs));
        QCOMPARE(m_reason->text(), busy ? QStringLiteral("对方忙") : QStringLiteral("无人接听"));
        QCOMPARE(Display(), QStringLiteral("10086")); // kept for a redial
        break;
    }
    case Story::IncomingEndedByFarEnd: {
        QVERIFY(m_sim->Ring(QByteArrayLiteral("13800138000"), 1000, 0));
        auto* incoming = m_page->findChild<QLabel*>(QStringLiteral("labelIncoming"));
        QVERIFY(WaitUntil([&] { return incoming->text() == QStringLiteral("来电: 13800138000"); }, kWaitMs));
        answer->click();
        QVERIFY(WaitDisplay(QStringLiteral("通话中 ")));
        QVERIFY(Display().endsWith(QStringLiteral("13800138000")));
        QVERIFY(m_sim->FarEndHangUp());
        QVERIFY(WaitDisplay(QStringLiteral("通话结束 ")));
        QCOMPARE(m_reason->text(), QStringLiteral("对方挂断"));
        break;
    }
    }
    QVERIFY(call->isEnabled());
    QVERIFY(!hangUp->isEnabled());
    QCOMPARE(m_sim->VoiceState(), sim::CallState::Idle);
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(QLatin1Char('|'))));
}

void TestPhoneCallsE2e::shouldSendTheTonesInOrder_data() {
    QTest::addColumn<int>("model");
    for (const sim::ModelId m : {sim::ModelId::Sim800L, sim::ModelId::Sim7600})
        QTest::newRow(sim::Model(m).name) << int(m);
}

void TestPhoneCallsE2e::shouldSendTheTonesInOrder() {
    QFETCH(int, model);
    Start(sim::ModelId(model));
    if (QTest::currentTestFailed())
        return;
    m_sim->SetFarEnd(sim::FarEnd::Answer, 0);
    m_edit->setText(QStringLiteral("10086"));
    m_page->findChild<QPushButton*>(QStringLiteral("btnCall"))->click();
    QVERIFY(WaitDisplay(QStringLiteral("通话中 ")));
    // Pressed faster than the module answers: each waits for the line.
    for (const char* key : {"btnKey1", "btnKeyHash", "btnKey5", "btnKeyStar"})
        m_page->findChild<QPushButton*>(QString::fromLatin1(key))->click();
    QCOMPARE(m_reason->text(), QStringLiteral("1#5*"));
    QVERIFY(WaitUntil([&] { return m_sim->Tones() == "1#5*"; }, kWaitMs));
    QVERIFY(Display().startsWith(QStringLiteral("通话中 "))); // the number did not change
    Shot("tones");
    m_page->findChild<QPushButton*>(QStringLiteral("btnHangUp"))->click();
    QVERIFY(WaitDisplay(QStringLiteral("通话结束 ")));
}

QTEST_MAIN(TestPhoneCallsE2e)
#include "test_phone_calls_e2e.moc"
