// The SMS page's send driven reply by reply through a fake host: what the
// confirmation line says at each step, and when the page offers the rest of
// a long message whose part failed.
#include "support/FakePageHost.h"
#include "support/QuestionRecorder.h"

#include "pages/CSmsPage.h"
#include "platform/MessageBox.h"
#include "serial/ReplyExplainer.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// FakePageHost::Reply delivers each of these as one chunk with its code, so a test advances the
// send exactly one reply per call and has nothing to wait for.
const QByteArray kOk = "\r\nOK\r\n";
const QByteArray kPrompt = "\r\n> ";
// A part's reference and the closing OK come in one chunk: Sent(20) is "+CMGS: 20", a blank line,
// then "OK".
QByteArray Sent(int mr) { return "\r\n+CMGS: " + QByteArray::number(mr) + "\r\n" + kOk; }
const QByteArray kRefused = "\r\n+CMS ERROR: 500\r\n";

} // namespace

// Each test clicks the real send button and then plays the module by hand. Reply() puts text in
// the shared buffer and calls the page synchronously, so the page's next command is already in
// m_host->sent when it returns. The order matters: three OKs for the set-up, then a prompt and a
// result for every part. Questions and message boxes go to recorders, which lets a test tell an
// offer of the rest from a plain notice.
class TestSmsSendSteps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shouldSayEachStepOnTheLine();
    void shouldAskOnlyOnceThePageIsShown();
    void shouldOfferTheRestOfALongMessageThatTimedOut_data();
    void shouldOfferTheRestOfALongMessageThatTimedOut();
    void shouldStartNothingElseWhileTheUserDecides();
    void shouldEndAResumeThePortRefuses();

private:
    QLabel* Line() const { return m_page->findChild<QLabel*>(QStringLiteral("m_labelSendState")); }
    QPushButton* SendButton() const { return m_page->findChild<QPushButton*>(QStringLiteral("m_btnSend")); }
    // Starts a message of `parts` parts (one: a short message).
    void Send(int parts);
    // Answers the set-up commands and the parts before `part` (0-based).
    void ReplyUpTo(int part);

    std::unique_ptr<FakePageHost> m_host;
    std::unique_ptr<MessageRecorder> m_rec;
    // Owned by m_host through its parent widget, so it dangles after cleanup() until init() sets
    // it again.
    CSmsPage* m_page = nullptr;
    std::unique_ptr<QuestionRecorder> m_questions;
};

void TestSmsSendSteps::init() {
    m_host = std::make_unique<FakePageHost>();
    // Replaces the message sink before the page exists, so a box raised from the page or by a
    // refused transmit is recorded instead of shown.
    m_rec = std::make_unique<MessageRecorder>();
    m_page = m_host->Host(new CSmsPage);
    m_host->moduleReady = 1;
    m_questions = std::make_unique<QuestionRecorder>();
}

void TestSmsSendSteps::cleanup() {
    m_questions.reset();
    // The host and its page go before the recorder, whose destructor puts the previous message
    // sink back.
    m_host.reset();
    m_rec.reset();
}

void TestSmsSendSteps::Send(int parts) {
    m_page->findChild<QCheckBox*>(QStringLiteral("m_chkLong"))->setChecked(parts > 1);
    // A part of a long message in this script holds 67 characters, so the text fills all parts but
    // the last and leaves 10 there: 3 parts need 67 * 2 + 10 = 144 characters, 2 parts need 77.
    m_page->findChild<QPlainTextEdit*>(QStringLiteral("m_editContent"))
        ->setPlainText(parts > 1 ? QString(67 * (parts - 1) + 10, QChar(0x4E2D)) : QStringLiteral("Hi"));
    SendButton()->click();
}

void TestSmsSendSteps::ReplyUpTo(int part) {
    // One OK each for ATE0, AT+CSCA and AT+CMGF=0; the third makes the page send AT+CMGS for the
    // first part.
    for (int i = 0; i < 3; ++i)
        m_host->Reply(WM_RSP_OK, kOk);
    // The prompt releases the part's body and the result brings the next AT+CMGS. ReplyUpTo(1)
    // therefore gives part 1 reference 20 and leaves part 2 waiting for its prompt.
    for (int p = 0; p < part; ++p) {
        m_host->Reply(WM_RSP_PROMPT, kPrompt);
        m_host->Reply(WM_RSP_OK, Sent(20 + p));
    }
}

void TestSmsSendSteps::shouldSayEachStepOnTheLine() {
    QCOMPARE(Line()->text(), QString());
    Send(3);
    struct Step {
        int code;
        QByteArray reply;
        QString line;
        // Compared with the last command sent, so a row whose reply triggers nothing repeats the
        // start of the row before.
        QByteArray sentStart; // how the command sent in answer starts
    };
    const QString first = QStringLiteral("正在发送第 1/3 部分");
    const Step steps[] = {
        {WM_RSP_OK, kOk, first, "AT+CSCA="},
        {WM_RSP_OK, kOk, first, "AT+CMGF=0"},
        {WM_RSP_OK, kOk, first, "AT+CMGS="},
        {WM_RSP_PROMPT, kPrompt, first, "0891"},
        // A reply read before its end moves nothing.
        {WM_RSP_OTHER, "\r\n+CMGS: 20\r\n", first, "0891"},
        {WM_RSP_OK, Sent(20), QStringLiteral("第 1/3 部分已发出, 参考号 20; 正在发送第 2/3 部分"), "AT+CMGS="},
        {WM_RSP_PROMPT, kPrompt, QStringLiteral("第 1/3 部分已发出, 参考号 20; 正在发送第 2/3 部分"), "0891"},
        {WM_RSP_OK, Sent(21), QStringLiteral("第 2/3 部分已发出, 参考号 21; 正在发送第 3/3 部分"), "AT+CMGS="},
        {WM_RSP_PROMPT, kPrompt, QStringLiteral("第 2/3 部分已发出, 参考号 21; 正在发送第 3/3 部分"), "0891"},
        {WM_RSP_OK, Sent(22), QStringLiteral("已发送 3 部分, 参考号 20, 21, 22"), "0891"},
    };
    QCOMPARE(m_host->sent.last(), QByteArray("ATE0\r\n"));
    for (const Step& s : steps) {
        m_host->Reply(s.code, s.reply);
        QCOMPARE(Line()->text(), s.line);
        QVERIFY2(m_host->sent.last().startsWith(s.sentStart), m_host->sent.last().constData());
    }
    // Three set-up commands, then AT+CMGS and a body for each of three parts: 9. An extra transmit
    // with the same start would pass the row checks but fail here.
    QCOMPARE(m_host->sent.size(), 3 + 2 * 3);
    QVERIFY(SendButton()->isEnabled());
    QCOMPARE(m_rec->messages, QStringList());
    QVERIFY(m_questions->asked.isEmpty());
}

void TestSmsSendSteps::shouldAskOnlyOnceThePageIsShown() {
    Send(3);
    ReplyUpTo(1);
    // Kept before the refusal, to prove later that the resumed part is byte for byte the same, its
    // concatenation reference included.
    const QByteArray secondBody = [&] {
        m_host->Reply(WM_RSP_PROMPT, kPrompt);
        return m_host->sent.last();
    }();
    // The user has moved to another page when the refusal comes.
    m_host->pageShown = false;
    m_host->Reply(WM_RSP_ERROR, kRefused);
    QVERIFY(m_questions->asked.isEmpty());
    QVERIFY(SendButton()->isEnabled());
    const QString failure = QStringLiteral("第 2/3 部分发送失败: ") + ReplyExplainer::ExplainLine("+CMS ERROR: 500") +
                            QStringLiteral("; 已发出 1 部分");
    QCOMPARE(Line()->text(), failure);

    const int before = static_cast<int>(m_host->sent.size());
    m_host->pageShown = true;
    m_page->OnPageShown();
    QCOMPARE(m_questions->asked.size(), 1);
    QVERIFY(m_questions->asked.first().startsWith(failure));
    // The rest goes after the set-up: the refused part first, as built.
    QCOMPARE(m_host->sent.mid(before), QList<QByteArray>{"ATE0\r\n"});
    // A resume repeats the whole set-up, so three OKs are due again before the refused part's
    // prompt.
    for (int i = 0; i < 3; ++i)
        m_host->Reply(WM_RSP_OK, kOk);
    m_host->Reply(WM_RSP_PROMPT, kPrompt);
    QCOMPARE(m_host->sent.last(), secondBody);
    m_host->Reply(WM_RSP_OK, Sent(21));
    m_host->Reply(WM_RSP_PROMPT, kPrompt);
    m_host->Reply(WM_RSP_OK, Sent(22));
    // Reference 20 was received before the refusal, so the page has to carry it across the resume.
    QCOMPARE(Line()->text(), QStringLiteral("已发送 3 部分, 参考号 20, 21, 22"));
    // Shown again: no second question.
    m_page->OnPageShown();
    QCOMPARE(m_questions->asked.size(), 1);
}

void TestSmsSendSteps::shouldOfferTheRestOfALongMessageThatTimedOut_data() {
    QTest::addColumn<int>("parts");
    // Holds an ExchangeEnd as an int, cast back in the test.
    QTest::addColumn<int>("why");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("asked");
    QTest::newRow("long, timed out")
        << 2 << static_cast<int>(ExchangeEnd::TimedOut)
        << QStringLiteral("短信发送中断: 模块没有在规定时间内回复, 第 2/2 部分可能未发出; 已发出 1 部分") << true;
    QTest::newRow("long, module restarted")
        << 2 << static_cast<int>(ExchangeEnd::Restart)
        << QStringLiteral("短信发送中断: 模块已重启或关机, 第 2/2 部分可能未发出; 已发出 1 部分") << true;
    QTest::newRow("long, port closed")
        << 2 << static_cast<int>(ExchangeEnd::PortClosed)
        << QStringLiteral("短信发送中断: 串口已关闭, 第 2/2 部分可能未发出; 已发出 1 部分") << false;
    QTest::newRow("short, timed out") << 1 << static_cast<int>(ExchangeEnd::TimedOut)
                                      << QStringLiteral("短信发送中断: 模块没有在规定时间内回复, 短信可能未发出")
                                      << false;
}

void TestSmsSendSteps::shouldOfferTheRestOfALongMessageThatTimedOut() {
    QFETCH(int, parts);
    QFETCH(int, why);
    QFETCH(QString, said);
    QFETCH(bool, asked);
    m_questions->answer = false;
    Send(parts);
    // Two parts give ReplyUpTo(1), one part gives ReplyUpTo(0), which is the set-up alone. Either
    // way the prompt below releases the last body and its result stays outstanding, hence the
    // wording that it may not have gone out.
    ReplyUpTo(parts - 1);
    m_host->Reply(WM_RSP_PROMPT, kPrompt);
    const int before = static_cast<int>(m_host->sent.size());
    // The fake host has no timer or port, so the test reports the end of the exchange itself.
    m_page->OnExchangeEnded(static_cast<ExchangeEnd>(why), QByteArray());
    QCOMPARE(Line()->text(), said);
    // Either the question says it, or a box does: never both.
    if (asked) {
        QCOMPARE(m_questions->asked.size(), 1);
        QVERIFY(m_questions->asked.first().startsWith(said));
        QCOMPARE(m_rec->messages, QStringList());
    } else {
        QVERIFY(m_questions->asked.isEmpty());
        QCOMPARE(m_rec->messages, QStringList{said});
    }
    QCOMPARE(m_host->sent.size(), before);
    QVERIFY(SendButton()->isEnabled());
    // Over: a late OK sends nothing.
    m_host->Reply(WM_RSP_OK, Sent(30));
    QCOMPARE(m_host->sent.size(), before);
}

void TestSmsSendSteps::shouldStartNothingElseWhileTheUserDecides() {
    // Stays -1 if the question is never asked, which the later comparison with 0 would catch.
    int sentWhileAsked = -1;
    m_questions->answer = false;
    m_questions->during = [this, &sentWhileAsked] {
        // A new message is announced while the box is up.
        const int before = static_cast<int>(m_host->sent.size());
        m_host->Reply(WM_RSP_NEW_SMS, "\r\n+CMTI: \"SM\",3\r\n");
        // Gives the page its chance to start the read of message 3; with the question still open
        // it has to hold back.
        m_page->OnLineIdle();
        sentWhileAsked = static_cast<int>(m_host->sent.size()) - before;
    };
    Send(2);
    ReplyUpTo(1);
    m_host->Reply(WM_RSP_PROMPT, kPrompt);
    m_host->Reply(WM_RSP_ERROR, kRefused);
    QCOMPARE(m_questions->asked.size(), 1);
    QCOMPARE(sentWhileAsked, 0);
    // Declined: the owed read starts now.
    QCOMPARE(m_host->sent.last(), QByteArray("AT+CMGF=0\r\n"));
    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(m_host->sent.last(), QByteArray("AT+CMGR=3\r\n"));
}

void TestSmsSendSteps::shouldEndAResumeThePortRefuses() {
    Send(2);
    ReplyUpTo(1);
    m_host->Reply(WM_RSP_PROMPT, kPrompt);
    // The port stops taking transmits between the question and its answer, so the resume's first
    // command is refused.
    m_questions->during = [this] { m_host->accept = false; };
    m_host->Reply(WM_RSP_ERROR, kRefused);
    QCOMPARE(m_questions->asked.size(), 1);
    QCOMPARE(m_rec->messages, QStringList{QStringLiteral("请先打开串口并初始化!")});
    QCOMPARE(Line()->text(), QStringLiteral("短信发送中断: 串口已关闭, 第 2/2 部分可能未发出; 已发出 1 部分"));
    QVERIFY(SendButton()->isEnabled());
    // Taken after the resume failed, because the fake host records a refused transmit in sent too.
    const int before = static_cast<int>(m_host->sent.size());
    m_host->accept = true;
    // With the port accepting again, a send still in progress would answer this OK with its next
    // command.
    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(m_host->sent.size(), before);
}

QTEST_MAIN(TestSmsSendSteps)
#include "test_sms_send_steps.moc"
