// The module's unsolicited codes through the real window and port, against
// the simulator: each reaches the page that owns it whatever tab is shown,
// and the user hears of it outside the traffic log.
#include "support/AppFixture.h"
#include "support/WaitUntil.h"

#include "app/CMainDlg.h"
#include "app/CPageTabCtrl.h"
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

constexpr int kWaitMs = 20000; // every reply waits out the port's settle time
constexpr int kConfigTab = 0;
constexpr int kSmsTab = 1;
constexpr int kPhoneTab = 4;

} // namespace

class TestEventsE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void shouldShowARingingCallOnAnotherPageAndAnswerIt();
    void shouldMarkTheSmsTabForANewMessage();
    void shouldAskForIdentificationAgainAfterTheModuleRestarted();

private:
    template <class T> T* Find(const char* name) { return f->dlg->findChild<T*>(QString::fromLatin1(name)); }
    QString Notice() const { return f->dlg->NoticeText(); }

    std::unique_ptr<sim::SimulatorHost> m_sim;
    std::unique_ptr<AppFixture> f;
};

void TestEventsE2e::init() {
    sim::SimOptions options;
    options.replyDelayMs = 5;
    m_sim = std::make_unique<sim::SimulatorHost>(options);
    QString error;
    QVERIFY2(m_sim->Start(&error), qPrintable(error));

    f = std::make_unique<AppFixture>();
    f->dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->dlg.get()));
    QVERIFY(f->dlg->OpenPort(m_sim->DevicePath(), 115200));
    f->dlg->m_bModuleReady = 1; // identification is the configuration page's business
}

void TestEventsE2e::cleanup() {
    if (f)
        f->dlg->ClosePort();
    f.reset();
    m_sim.reset();
}

void TestEventsE2e::shouldShowARingingCallOnAnotherPageAndAnswerIt() {
    f->ClickTab(kSmsTab);
    f->SendText(QByteArrayLiteral("AT+CLIP=1\r\n"));
    QVERIFY(m_sim->WaitForReceived(QByteArrayLiteral("AT+CLIP=1\r\n"), kWaitMs));
    QVERIFY(WaitUntil([&] { return f->dlg->LineIdle(); }, kWaitMs));

    QVERIFY(m_sim->Ring(QByteArrayLiteral("+8613912345678"), 1000, 0));
    QVERIFY(WaitUntil([&] { return Notice() == QStringLiteral("来电: +8613912345678"); }, kWaitMs));
    QVERIFY(Find<QWidget>("noticeBar")->isVisible());
    QVERIFY(f->dlg->m_tab->IsMarked(kPhoneTab));
    QCOMPARE(f->dlg->m_tab->m_nCurPage, kSmsTab);
    QCOMPARE(f->messages, QStringList()); // no modal box

    // The notice leads to the phone page, where the call can be answered.
    QTest::mouseClick(Find<QPushButton>("btnNoticeGo"), Qt::LeftButton);
    QCOMPARE(f->dlg->m_tab->m_nCurPage, kPhoneTab);
    QVERIFY(!f->dlg->m_tab->IsMarked(kPhoneTab));
    QCOMPARE(Notice(), QString());
    auto* phone = qobject_cast<CPhonePage*>(f->dlg->m_tab->m_pPages[kPhoneTab]);
    QVERIFY(phone);
    auto* answer = phone->findChild<QPushButton*>(QStringLiteral("btnAnswer"));
    QVERIFY(answer->isEnabled());
    QCOMPARE(phone->findChild<QLabel*>(QStringLiteral("labelIncoming"))->text(),
             QStringLiteral("来电: +8613912345678"));
    QTest::mouseClick(answer, Qt::LeftButton);
    QVERIFY(m_sim->WaitForReceived(QByteArrayLiteral("ATA\r\n"), kWaitMs));
    auto* number = phone->findChild<QLineEdit*>(QStringLiteral("m_editNumber"));
    QVERIFY(WaitUntil([&] { return number->text().startsWith(QStringLiteral("通话中 00:")); }, kWaitMs));
    QCOMPARE(m_sim->VoiceState(), sim::CallState::Active);

    // The far end hangs up while the configuration page is shown: the call
    // ends on the phone page all the same.
    f->ClickTab(kConfigTab);
    QVERIFY(m_sim->FarEndHangUp());
    QVERIFY(WaitUntil([&] { return number->text().startsWith(QStringLiteral("通话结束 ")); }, kWaitMs));
    QCOMPARE(phone->findChild<QLabel*>(QStringLiteral("labelCallStatus"))->text(), QStringLiteral("对方挂断"));
    QVERIFY(phone->findChild<QPushButton*>(QStringLiteral("btnCall"))->isEnabled());
    QCOMPARE(f->messages, QStringList());
}

void TestEventsE2e::shouldMarkTheSmsTabForANewMessage() {
    f->ClickTab(kPhoneTab);
    QVERIFY(m_sim->DeliverSms(QStringLiteral("+8613800138000"), QStringLiteral("你好")) >= 0);
    QVERIFY(WaitUntil([&] { return f->dlg->m_tab->IsMarked(kSmsTab); }, kWaitMs));
    QCOMPARE(Notice(), QStringLiteral("收到新短信"));
    QCOMPARE(f->messages, QStringList()); // the hidden page opens no box
    QCOMPARE(f->dlg->m_tab->TabBar()->tabText(kSmsTab), QStringLiteral("\u25CF短信"));

    f->ClickTab(kSmsTab);
    QCOMPARE(f->dlg->m_tab->TabBar()->tabText(kSmsTab), QStringLiteral("短信"));
    QCOMPARE(Notice(), QString());

    // Shown, the inbox reads it and says so on its line; no box.
    QVERIFY(m_sim->DeliverSms(QStringLiteral("+8613800138000"), QStringLiteral("again")) >= 0);
    auto* inbox = f->dlg->findChild<QLabel*>(QStringLiteral("m_labelInbox"));
    QVERIFY(inbox);
    QVERIFY(WaitUntil([&] { return inbox->text().contains(QStringLiteral("新短信: +8613800138000")); }, kWaitMs));
    QCOMPARE(f->messages, QStringList());
    QCOMPARE(Notice(), QString());
}

void TestEventsE2e::shouldAskForIdentificationAgainAfterTheModuleRestarted() {
    f->ClickTab(kPhoneTab);
    m_sim->PowerOn();
    QVERIFY(WaitUntil([&] { return f->dlg->ModuleStatus().contains(QStringLiteral("通话功能就绪")); }, kWaitMs));
    QCOMPARE(f->dlg->m_bModuleReady, 0);
    // The reports after RDY do not hide the restart.
    QVERIFY(f->dlg->ModuleStatus().contains(QStringLiteral("模块已重启")));
    QCOMPARE(f->messages, QStringList());
    QVERIFY(!f->dlg->m_tab->IsMarked(kConfigTab));

    // Every page that needs an identified module says so again.
    auto* phone = f->dlg->m_tab->m_pPages[kPhoneTab];
    phone->findChild<QPushButton*>(QStringLiteral("btnKey1"))->click();
    phone->findChild<QPushButton*>(QStringLiteral("btnCall"))->click();
    QCOMPARE(f->messages, QStringList{QStringLiteral("模块尚未被初始化")});

    m_sim->SendUrc("UNDER-VOLTAGE WARNNING");
    QVERIFY(WaitUntil([&] { return f->dlg->ModuleStatus().contains(QStringLiteral("欠压警告")); }, kWaitMs));
    QVERIFY(f->dlg->ModuleStatus().contains(QStringLiteral("模块已重启")));

    // Identified again, the restart is over; the last report stays.
    static_cast<IPageHost*>(f->dlg.get())->SetModuleReady(1);
    QVERIFY(!f->dlg->ModuleStatus().contains(QStringLiteral("模块已重启")));
    QVERIFY(f->dlg->ModuleStatus().contains(QStringLiteral("欠压警告")));

    // A long report is read whole at the default size: no notice is shown,
    // so the status line has the whole foot.
    m_sim->SendUrc("+CPIN: NOT READY");
    QVERIFY(WaitUntil([&] { return f->dlg->ModuleStatus().contains(QStringLiteral("SIM")); }, kWaitMs));
    auto* status = f->dlg->findChild<QLabel*>(QStringLiteral("labelModuleStatus"));
    QVERIFY(status);
    QVERIFY2(status->fontMetrics().horizontalAdvance(status->text()) <= status->width(),
             qPrintable(QStringLiteral("%1: %2 px in %3")
                            .arg(status->text())
                            .arg(status->fontMetrics().horizontalAdvance(status->text()))
                            .arg(status->width())));
    const QString shot = qEnvironmentVariable("QUILLET_STATUS_SHOT");
    if (!shot.isEmpty())
        QVERIFY(f->dlg->grab().save(shot));
}

QTEST_MAIN(TestEventsE2e)
#include "test_events_e2e.moc"
