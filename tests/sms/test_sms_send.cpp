// Sending through the SMS page against the simulator over a pseudo-terminal,
// through the real main window and serial port: a long message whose part
// the network refuses, its rest sent (or not) on the user's word, a send cut
// off by a closed port, and the confirmation line.
#include "support/AppFixture.h"
#include "support/QuestionRecorder.h"

#include "app/CMainDlg.h"
#include "app/CPageTabCtrl.h"
#include "codec/SmsPduDecoder.h"
#include "codec/SubmitPdu.h"
#include "pages/CSmsPage.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "serial/ReplyExplainer.h"
#include "sim/SimulatorHost.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <memory>

namespace {

constexpr int kWaitMs = 20000; // generous: every reply waits out the port's settle time

// Three parts of 67, 67 and 16 characters.
const QString kThreeParts = QStringLiteral("分三部分发送的长短信。").repeated(15);
// Two parts: 67 characters and 23.
const QString kTwoParts = QStringLiteral("长短信测试").repeated(18);

// The concatenation header of a submitted part: reference, total, sequence.
struct PartHeader {
    int reference = -1;
    int total = 0;
    int sequence = 0;
};

PartHeader HeaderOf(const sim::SubmittedSms& sms) {
    if (sms.udh.size() != 6 || sms.udh.left(3) != QByteArray("\x05\x00\x03", 3))
        return {};
    const auto octet = [&](int i) { return static_cast<int>(static_cast<unsigned char>(sms.udh[i])); };
    return {octet(3), octet(4), octet(5)};
}

} // namespace

class TestSmsSend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shouldSendTheRefusedPartAndTheRestUnderTheFirstReference();
    void shouldSendNothingMoreWhenTheUserCancels();
    void shouldConfirmAShortMessageWithTheModulesReference();
    void shouldSayEachPartAndEndACutOffSendWithAMessage();
    void shouldSendToANumberTypedWithoutPlusAsTyped();

private:
    void OpenPort();
    void SendLong(const QString& text);
    void WaitUntilIdle() { QTRY_VERIFY_WITH_TIMEOUT(m_btnSend->isEnabled(), kWaitMs); }
    QString Line() const { return m_line->text(); }

    std::unique_ptr<sim::SimulatorHost> m_sim;
    std::unique_ptr<AppFixture> f;
    CSmsPage* m_page = nullptr;
    QPlainTextEdit* m_editContent = nullptr;
    QPushButton* m_btnSend = nullptr;
    QLabel* m_line = nullptr;
    std::unique_ptr<QuestionRecorder> m_questions;
};

void TestSmsSend::init() {
    sim::SimOptions options;
    options.replyDelayMs = 5;
    options.smsSendDelayMs = 20;
    m_sim = std::make_unique<sim::SimulatorHost>(options);
    QString error;
    QVERIFY2(m_sim->Start(&error), qPrintable(error));

    m_questions = std::make_unique<QuestionRecorder>();
    f = std::make_unique<AppFixture>();
    f->dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->dlg.get()));
    m_page = qobject_cast<CSmsPage*>(f->ShowPage(QStringLiteral("短信")));
    QVERIFY(m_page);
    m_editContent = m_page->findChild<QPlainTextEdit*>(QStringLiteral("m_editContent"));
    m_btnSend = m_page->findChild<QPushButton*>(QStringLiteral("m_btnSend"));
    m_line = m_page->findChild<QLabel*>(QStringLiteral("m_labelSendState"));
    QVERIFY(m_editContent && m_btnSend && m_line);
}

void TestSmsSend::cleanup() {
    if (f)
        f->dlg->ClosePort();
    f.reset();
    m_sim.reset();
    m_questions.reset();
}

void TestSmsSend::OpenPort() {
    QVERIFY(f->dlg->OpenPort(m_sim->DevicePath(), 115200));
    // Identification is the configuration page's business.
    f->dlg->m_bModuleReady = 1;
}

void TestSmsSend::SendLong(const QString& text) {
    m_page->findChild<QCheckBox*>(QStringLiteral("m_chkLong"))->setChecked(true);
    m_editContent->setPlainText(text);
    QTest::mouseClick(m_btnSend, Qt::LeftButton);
}

void TestSmsSend::shouldSendTheRefusedPartAndTheRestUnderTheFirstReference() {
    OpenPort();
    m_sim->RefusePart(2);
    SendLong(kThreeParts);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->Joined().size(), 1, kWaitMs);
    WaitUntilIdle();

    // The box said which part failed and why, and offered the rest.
    QCOMPARE(m_questions->asked.size(), 1);
    const QString failure = QStringLiteral("第 2/3 部分发送失败: ") +
                            ReplyExplainer::ExplainLine("+CMS ERROR: 500") + QStringLiteral("; 已发出 1 部分");
    QVERIFY2(m_questions->asked.first().startsWith(failure), qPrintable(m_questions->asked.first()));
    QCOMPARE(f->messages, QStringList());

    // The recipient's phone holds one message: the first part and the two
    // sent again, under the first part's reference.
    const sim::JoinedSms joined = m_sim->Joined().first();
    QCOMPARE(joined.text, kThreeParts);
    QCOMPARE(joined.parts, 3);
    const QList<sim::SubmittedSms> submitted = m_sim->Submitted();
    QCOMPARE(submitted.size(), 3);
    QList<int> sequence;
    for (const sim::SubmittedSms& sms : submitted) {
        QCOMPARE(HeaderOf(sms).reference, HeaderOf(submitted.first()).reference);
        sequence << HeaderOf(sms).sequence;
    }
    QCOMPARE(sequence, (QList<int>{1, 2, 3}));
    QCOMPARE(joined.reference, HeaderOf(submitted.first()).reference);
    // Part 2 went twice (refused, then again), part 1 once.
    QCOMPARE(m_sim->Received().count("AT+CMGS="), 4);
    QCOMPARE(Line(), QStringLiteral("已发送 3 部分, 参考号 %1, %2, %3")
                         .arg(joined.mrs[0])
                         .arg(joined.mrs[1])
                         .arg(joined.mrs[2]));
}

void TestSmsSend::shouldSendNothingMoreWhenTheUserCancels() {
    OpenPort();
    m_questions->answer = false;
    m_sim->RefusePart(2);
    SendLong(kThreeParts);
    QTRY_COMPARE_WITH_TIMEOUT(m_questions->asked.size(), 1, kWaitMs);
    WaitUntilIdle();
    QVERIFY(m_sim->WaitForIdle(kWaitMs));

    // Only the first part went; nothing followed the refusal.
    QCOMPARE(m_sim->Submitted().size(), 1);
    QVERIFY(m_sim->Joined().isEmpty());
    QCOMPARE(m_sim->Received().count("AT+CMGS="), 2);
    QVERIFY(m_sim->Received().endsWith('\x1A'));
    QVERIFY(Line().startsWith(QStringLiteral("第 2/3 部分发送失败: ")));
    QVERIFY(Line().endsWith(QStringLiteral("; 已发出 1 部分")));

    // Sending again is a new message: every part, a new reference.
    const int first = HeaderOf(m_sim->Submitted().first()).reference;
    QTest::mouseClick(m_btnSend, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->Joined().size(), 1, kWaitMs);
    WaitUntilIdle();
    QCOMPARE(m_sim->Joined().first().text, kThreeParts);
    QVERIFY(m_sim->Joined().first().reference != first);
    QCOMPARE(m_questions->asked.size(), 1);
}

void TestSmsSend::shouldSendToANumberTypedWithoutPlusAsTyped() {
    OpenPort();
    m_page->findChild<QLineEdit*>(QStringLiteral("m_editRecipient"))->setText(QStringLiteral("13912345678"));
    m_editContent->setPlainText(QStringLiteral("你好"));
    QTest::mouseClick(m_btnSend, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->Joined().size(), 1, kWaitMs);
    // Not "+3912345678": no first digit is taken for a "+".
    QCOMPARE(m_sim->Joined().first().destination, QStringLiteral("13912345678"));
    QCOMPARE(m_sim->Joined().first().smsc, QStringLiteral("+8613800100500"));
}

void TestSmsSend::shouldConfirmAShortMessageWithTheModulesReference() {
    OpenPort();
    QCOMPARE(Line(), QString());
    m_editContent->setPlainText(QStringLiteral("你好"));
    QTest::mouseClick(m_btnSend, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->Joined().size(), 1, kWaitMs);
    WaitUntilIdle();
    const int mr = m_sim->Joined().first().mrs.first();
    QCOMPARE(Line(), QStringLiteral("已发送, 参考号 %1").arg(mr));
    QCOMPARE(f->messages, QStringList());
    // A screen reader hears the line's caption with its value.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m_line);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("发送状态 已发送, 参考号 %1").arg(mr));
    QCOMPARE(iface->text(QAccessible::Value), Line());

    // A refused one-part message says so on the line, with no box.
    m_sim->RefusePart(1, 38);
    QTest::mouseClick(m_btnSend, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Line().startsWith(QStringLiteral("短信发送失败: ")), kWaitMs);
    WaitUntilIdle();
    QCOMPARE(Line(), QStringLiteral("短信发送失败: ") + ReplyExplainer::ExplainLine("+CMS ERROR: 38"));
    QCOMPARE(f->messages, QStringList());
    QVERIFY(m_questions->asked.isEmpty());
}

void TestSmsSend::shouldSayEachPartAndEndACutOffSendWithAMessage() {
    OpenPort();
    // The module never answers the second part's AT+CMGS: the send waits
    // there until the port closes.
    const std::optional<QByteArray> gbk = platform::ToGbk(kTwoParts);
    QVERIFY(gbk);
    const QList<SubmitPdu> parts = BuildConcatSubmitPdus("+8613800100500", "+8610086", *gbk, 0);
    QCOMPARE(parts.size(), 2);
    QVERIFY(parts[0].tpduLength != parts[1].tpduLength);
    const QByteArray held = "AT+CMGS=" + QByteArray::number(parts[1].tpduLength);
    m_sim->SetSilent(held, 1);
    SendLong(kTwoParts);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->Received().endsWith(held + "\r\n"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(Line().contains(QStringLiteral("正在发送第 2/2 部分")), kWaitMs);
    const int mr = m_sim->Submitted().first().mr;
    QCOMPARE(Line(), QStringLiteral("第 1/2 部分已发出, 参考号 %1; 正在发送第 2/2 部分").arg(mr));
    QVERIFY(!m_btnSend->isEnabled());

    f->dlg->ClosePort();
    const QString cut = QStringLiteral("短信发送中断: 串口已关闭, 第 2/2 部分可能未发出; 已发出 1 部分");
    QCOMPARE(f->messages, QStringList{cut});
    QCOMPARE(Line(), cut);
    QVERIFY(m_btnSend->isEnabled());
    // Nothing can go on a closed port: no offer of the rest.
    QVERIFY(m_questions->asked.isEmpty());
    QCOMPARE(m_sim->Submitted().size(), 1);
}

QTEST_MAIN(TestSmsSend)
#include "test_sms_send.moc"
