// The phone page's keypad and call machine, reply by reply through a fake
// host: no window, no serial port.
#include "support/FakePageHost.h"

#include "pages/CPhonePage.h"
#include "serial/ReplyCodes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

const QString kPlaceholder = QStringLiteral("请拨号......");
const QString kCalling = QStringLiteral("正在呼叫......");
// The far end answered: the call time from 00:00, with the number.
const QString kInCall = QStringLiteral("通话中 00:00  10086");
const QByteArray kAnswered = QByteArrayLiteral("\r\n+CLCC: 1,0,0,0,0,\"10086\",129,\"\"\r\n");
const QByteArray kOk = QByteArrayLiteral("\r\nOK\r\n");

// How far a call has got before something happens to it.
enum Reached {
    DialSent = 1,   // ATD sent
    Dialled = 2,    // its OK arrived
    InCall = 3,     // the module reported the answer (+CLCC)
    HangUpSent = 4, // ATH sent from the call
};

} // namespace

class TestPhoneSteps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void shouldEditTheDisplayWithTheKeypad_data();
    void shouldEditTheDisplayWithTheKeypad();
    void shouldSendATonePerKeyDuringACall();

    void shouldDialAndHangUpOneOkAtATime();
    void shouldHangUpAtOnceWhileTheCallIsBeingSetUp();
    void shouldEndTheCallOnTheModulesWord_data();
    void shouldEndTheCallOnTheModulesWord();
    void shouldEndTheCallWhenThePortRefusesItsCommand_data();
    void shouldEndTheCallWhenThePortRefusesItsCommand();
    void shouldNotDialOnAnOkBetweenCalls();

    void shouldSendOnlyANumber_data();
    void shouldSendOnlyANumber();
    void shouldDropBlanksAndDashesAsTheyAreTypedOrPasted();

    void shouldAskOnceForTheCallersNumber_data();
    void shouldAskOnceForTheCallersNumber();
    void shouldNotTakeTheCallerIdOkForACallStep();

    void shouldShowAnIncomingCallAndAnswerIt();
    void shouldForgetAnIncomingCallWhenTheCallerGivesUp();

    void shouldFollowTheCall_data();
    void shouldFollowTheCall();
    void shouldEraseOneDigitAndClearOnALongPress();

private:
    QString Display() const { return m_edit->text(); }
    bool Idle() const { return m_call->isEnabled() && !m_hangUp->isEnabled(); }
    void Dial(const QString& number);
    void Reach(Reached reached);

    std::unique_ptr<MessageRecorder> m_rec;
    std::unique_ptr<FakePageHost> m_host;
    CPhonePage* m_page = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_call = nullptr;
    QPushButton* m_hangUp = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_answer = nullptr;
    QLabel* m_incoming = nullptr;
    QLabel* m_reason = nullptr;
};

void TestPhoneSteps::init() {
    m_rec = std::make_unique<MessageRecorder>();
    m_host = std::make_unique<FakePageHost>();
    m_host->moduleReady = 1;
    m_page = m_host->Host(new CPhonePage);
    m_edit = m_page->findChild<QLineEdit*>(QStringLiteral("m_editNumber"));
    m_call = m_page->findChild<QPushButton*>(QStringLiteral("btnCall"));
    m_hangUp = m_page->findChild<QPushButton*>(QStringLiteral("btnHangUp"));
    m_clear = m_page->findChild<QPushButton*>(QStringLiteral("btnClearDigit"));
    m_answer = m_page->findChild<QPushButton*>(QStringLiteral("btnAnswer"));
    m_incoming = m_page->findChild<QLabel*>(QStringLiteral("labelIncoming"));
    m_reason = m_page->findChild<QLabel*>(QStringLiteral("labelCallStatus"));
    QVERIFY(m_edit && m_call && m_hangUp && m_clear && m_answer && m_incoming && m_reason);
    QCOMPARE(Display(), kPlaceholder);
    QVERIFY(Idle());
}

void TestPhoneSteps::cleanup() {
    m_host.reset();
    m_rec.reset();
}

void TestPhoneSteps::Dial(const QString& number) {
    m_edit->setText(number);
    m_call->click();
}

void TestPhoneSteps::Reach(Reached reached) {
    Dial(QStringLiteral("10086"));
    if (reached >= Dialled)
        m_host->Reply(WM_RSP_OK, kOk);
    if (reached >= InCall)
        m_host->Reply(WM_RSP_OTHER, kAnswered);
    if (reached >= HangUpSent)
        m_hangUp->click();
    QCOMPARE(m_host->sent.size(), reached >= HangUpSent ? 2 : 1);
}

void TestPhoneSteps::shouldEditTheDisplayWithTheKeypad_data() {
    QTest::addColumn<QString>("start"); // "-": the placeholder as it is
    QTest::addColumn<QString>("keys");  // "C" for the clear key
    QTest::addColumn<QString>("shown");

    const QString asIs = QStringLiteral("-");
    QTest::newRow("first key replaces the placeholder")
        << asIs << QStringLiteral("138") << QStringLiteral("138");
    QTest::newRow("star and hash") << asIs << QStringLiteral("*#06#") << QStringLiteral("*#06#");
    QTest::newRow("C on one character") << asIs << QStringLiteral("5C") << kPlaceholder;
    QTest::newRow("C on two characters") << asIs << QStringLiteral("12C") << QStringLiteral("1");
    QTest::newRow("C on the placeholder") << asIs << QStringLiteral("C") << kPlaceholder;
    QTest::newRow("C back to the placeholder and a key again")
        << asIs << QStringLiteral("9CC7") << QStringLiteral("7");
    QTest::newRow("C on an empty display") << QString() << QStringLiteral("C") << QString();
    QTest::newRow("C takes a Chinese character whole")
        << QStringLiteral("1中") << QStringLiteral("C") << QStringLiteral("1");
    QTest::newRow("C on a lone Chinese character")
        << QStringLiteral("中") << QStringLiteral("C") << kPlaceholder;
    QTest::newRow("C takes an emoji whole")
        << QStringLiteral("1😀") << QStringLiteral("C") << QStringLiteral("1");
    QTest::newRow("keys after typed text")
        << QStringLiteral("+86") << QStringLiteral("10") << QStringLiteral("+8610");
}

void TestPhoneSteps::shouldEditTheDisplayWithTheKeypad() {
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    // The same edits by the on-screen keys and by the keyboard while a key
    // (not the display) has the focus.
    for (const bool keyboard : {false, true}) {
        m_edit->setText(start == QStringLiteral("-") ? kPlaceholder : start);
        QPushButton* focus = m_page->findChild<QPushButton*>(QStringLiteral("btnKey5"));
        for (const QChar key : keys) {
            if (keyboard) {
                if (key == QLatin1Char('C'))
                    QTest::keyClick(focus, Qt::Key_Backspace);
                else
                    QTest::keyClicks(focus, QString(key));
            } else if (key == QLatin1Char('C')) {
                m_clear->click();
            } else {
                const QString name = key == QLatin1Char('*')   ? QStringLiteral("btnKeyStar")
                                     : key == QLatin1Char('#') ? QStringLiteral("btnKeyHash")
                                                               : QStringLiteral("btnKey") + key;
                QPushButton* b = m_page->findChild<QPushButton*>(name);
                QVERIFY2(b, qPrintable(name));
                QCOMPARE(b->text(), QString(key));
                b->click();
            }
        }
        QCOMPARE(Display(), shown);
    }
    // The keypad only edits.
    QVERIFY(m_host->sent.isEmpty());
    QVERIFY(Idle());
}

void TestPhoneSteps::shouldSendATonePerKeyDuringACall() {
    // Before the answer the keypad neither edits nor sends.
    Reach(Dialled);
    m_page->findChild<QPushButton*>(QStringLiteral("btnKey5"))->click();
    QCOMPARE(m_host->sent.size(), 1);
    QCOMPARE(Display(), kCalling);

    m_host->Reply(WM_RSP_OTHER, kAnswered);
    QCOMPARE(Display(), kInCall);
    for (const char* key : {"btnKey5", "btnKeyHash", "btnKey1"}) {
        m_page->findChild<QPushButton*>(QString::fromLatin1(key))->click();
        m_host->Reply(WM_RSP_OK, kOk); // the tone's
    }
    QTest::keyClick(m_page, Qt::Key_Asterisk, Qt::NoModifier);
    const QList<QByteArray> tones{"AT+VTS=5\r\n", "AT+VTS=#\r\n", "AT+VTS=1\r\n", "AT+VTS=*\r\n"};
    QCOMPARE(m_host->sent.mid(1), tones);
    // The keys show under the call time; the display stays the call's.
    QCOMPARE(m_reason->text(), QStringLiteral("5#1*"));
    QCOMPARE(Display(), kInCall);
    // The tones' OKs end nothing: hanging up works as before.
    m_hangUp->click();
    QCOMPARE(m_host->sent.last(), QByteArrayLiteral("ATH\r\n"));
}

void TestPhoneSteps::shouldDialAndHangUpOneOkAtATime() {
    for (const QString& key : {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("8")})
        m_page->findChild<QPushButton*>(QStringLiteral("btnKey") + key)->click();
    m_call->click();
    QCOMPARE(m_host->sent, QList<QByteArray>{"ATD138;\r\n"});
    QCOMPARE(Display(), kCalling);
    QVERIFY(!m_call->isEnabled());
    QVERIFY(m_hangUp->isEnabled());

    // Hang-up has no effect before the dial is acknowledged.
    m_hangUp->click();
    QCOMPARE(m_host->sent.size(), 1);

    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(Display(), kCalling);
    // A second OK is no answer (a real module sends none): the reports are.
    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(Display(), kCalling);
    m_host->Reply(WM_RSP_OTHER, QByteArrayLiteral("\r\n+CLCC: 1,0,3,0,0,\"138\",129,\"\"\r\n"));
    QCOMPARE(Display(), QStringLiteral("对方振铃......"));
    m_host->Reply(WM_RSP_OTHER, QByteArrayLiteral("\r\n+CLCC: 1,0,0,0,0,\"138\",129,\"\"\r\n"));
    QCOMPARE(Display(), QStringLiteral("通话中 00:00  138"));
    QCOMPARE(m_host->sent.size(), 1);

    m_hangUp->click();
    QCOMPARE(m_host->sent.last(), QByteArrayLiteral("ATH\r\n"));
    QVERIFY(!m_call->isEnabled());
    m_hangUp->click(); // awaiting the OK: no effect
    QCOMPARE(m_host->sent.size(), 2);

    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(Display(), QStringLiteral("通话结束 00:00"));
    QCOMPARE(m_reason->text(), QStringLiteral("本方挂断"));
    QVERIFY(Idle());
    QCOMPARE(m_rec->messages, QStringList());
    // The end line stays until the next key, which starts a new number.
    m_page->findChild<QPushButton*>(QStringLiteral("btnKey7"))->click();
    QCOMPARE(Display(), QStringLiteral("7"));
    QCOMPARE(m_reason->text(), QString());
}

void TestPhoneSteps::shouldHangUpAtOnceWhileTheCallIsBeingSetUp() {
    Reach(Dialled);
    m_hangUp->click();
    QCOMPARE(m_host->sent.last(), QByteArrayLiteral("ATH\r\n"));
    QCOMPARE(Display(), kCalling);
    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(Display(), kPlaceholder);
    QVERIFY(Idle());
}

void TestPhoneSteps::shouldEndTheCallOnTheModulesWord_data() {
    QTest::addColumn<int>("reached");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ends");
    // Why the call failed, shown with the number kept for a redial; empty
    // for a call that is simply over (placeholder, no reason).
    QTest::addColumn<QString>("reason");

    const QByteArray noCarrier = QByteArrayLiteral("\r\nNO CARRIER\r\n");
    const QString over;
    const QString busy = QStringLiteral("对方忙");
    const QString noAnswer = QStringLiteral("无人接听");
    // (Calls that were answered end with their time: shouldFollowTheCall.)
    QTest::newRow("no carrier while dialled")
        << int(Dialled) << WM_RSP_CLOSED << noCarrier << true << QStringLiteral("无载波");
    QTest::newRow("busy") << int(Dialled) << WM_RSP_OTHER << QByteArrayLiteral("\r\nBUSY\r\n")
                          << true << busy;
    QTest::newRow("no answer") << int(Dialled) << WM_RSP_OTHER
                               << QByteArrayLiteral("\r\nNO ANSWER\r\n") << true << noAnswer;
    QTest::newRow("no dial tone before the OK")
        << int(DialSent) << WM_RSP_OTHER << QByteArrayLiteral("\r\nNO DIALTONE\r\n") << true
        << QStringLiteral("无拨号音");
    QTest::newRow("dial refused") << int(DialSent) << WM_RSP_ERROR
                                  << QByteArrayLiteral("\r\nERROR\r\n") << true
                                  << QStringLiteral("呼叫失败");
    QTest::newRow("dial refused with a code")
        << int(DialSent) << WM_RSP_ERROR << QByteArrayLiteral("\r\n+CME ERROR: 30\r\n") << true
        << QStringLiteral("呼叫失败");
    QTest::newRow("hang-up refused") << int(HangUpSent) << WM_RSP_ERROR
                                     << QByteArrayLiteral("\r\n+CME ERROR: 3\r\n") << true << over;
    // A busy line can answer within the port's settle time: OK and BUSY in
    // one chunk, which counts as OK.
    QTest::newRow("OK and busy in one chunk")
        << int(DialSent) << WM_RSP_OK << QByteArrayLiteral("\r\nOK\r\n\r\nBUSY\r\n") << true
        << busy;
    QTest::newRow("OK and no answer in one chunk")
        << int(Dialled) << WM_RSP_OK << QByteArrayLiteral("\r\nOK\r\n\r\nNO ANSWER\r\n") << true
        << noAnswer;
    // Not the module ending the call.
    QTest::newRow("a TCP close") << int(InCall) << WM_RSP_CLOSED
                                 << QByteArrayLiteral("\r\nCLOSE OK\r\n") << false << over;
    QTest::newRow("an echo") << int(InCall) << WM_RSP_OTHER << QByteArrayLiteral("ATH\r\r\n")
                             << false << over;
    QTest::newRow("a ring") << int(Dialled) << WM_RSP_OTHER << QByteArrayLiteral("\r\nRING\r\n")
                            << false << over;
    QTest::newRow("busy as part of a line")
        << int(Dialled) << WM_RSP_OTHER << QByteArrayLiteral("\r\n+CPAS: BUSY 4\r\n") << false
        << over;
}

void TestPhoneSteps::shouldEndTheCallOnTheModulesWord() {
    QFETCH(int, reached);
    QFETCH(int, code);
    QFETCH(QByteArray, reply);
    QFETCH(bool, ends);
    QFETCH(QString, reason);
    Reach(static_cast<Reached>(reached));
    const QString before = Display();
    m_host->Reply(code, reply);
    const qsizetype sent = m_host->sent.size();
    if (!ends) {
        QCOMPARE(Display(), before);
        QVERIFY(!m_call->isEnabled());
        QVERIFY(m_hangUp->isEnabled());
        return;
    }
    // A failure keeps the number and says why; no box either way.
    QCOMPARE(Display(), reason.isEmpty() ? kPlaceholder : QStringLiteral("10086"));
    QCOMPARE(m_reason->text(), reason);
    QVERIFY(Idle());
    QCOMPARE(m_rec->messages, QStringList());
    if (!reason.isEmpty()) {
        // "呼叫" dials the kept number again, and the reason goes.
        m_call->click();
        QCOMPARE(m_host->sent.last(), QByteArrayLiteral("ATD10086;\r\n"));
        QCOMPARE(m_reason->text(), QString());
        m_host->Reply(WM_RSP_OTHER, QByteArrayLiteral("\r\nNO CARRIER\r\n"));
        QVERIFY(Idle());
        return;
    }
    // Over for good: late OKs (the one to an ATH in flight) do nothing.
    m_host->Reply(WM_RSP_OK, kOk);
    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(m_host->sent.size(), sent);
    QVERIFY(Idle());
    // And the next call starts from the beginning.
    Dial(QStringLiteral("10010"));
    QCOMPARE(m_host->sent.last(), QByteArrayLiteral("ATD10010;\r\n"));
}

void TestPhoneSteps::shouldEndTheCallWhenThePortRefusesItsCommand_data() {
    QTest::addColumn<int>("refusedAt"); // the command the port refuses
    QTest::newRow("dial") << int(DialSent);
    QTest::newRow("hang-up") << int(HangUpSent);
}

void TestPhoneSteps::shouldEndTheCallWhenThePortRefusesItsCommand() {
    QFETCH(int, refusedAt);
    if (refusedAt == DialSent) {
        m_host->accept = false;
        Reach(DialSent);
    } else {
        Reach(InCall);
        m_host->accept = false;
        m_hangUp->click();
    }
    QCOMPARE(m_rec->messages, QStringList{QStringLiteral("请先打开串口并初始化!")});
    QCOMPARE(Display(), kPlaceholder);
    QVERIFY(Idle());
    // No reply will come; a stray OK must not carry on the ended call.
    const qsizetype sent = m_host->sent.size();
    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(m_host->sent.size(), sent);
}

void TestPhoneSteps::shouldNotDialOnAnOkBetweenCalls() {
    for (int i = 0; i < 3; ++i)
        m_host->Reply(WM_RSP_OK, kOk);
    QVERIFY(m_host->sent.isEmpty());
    Reach(HangUpSent);
    m_host->Reply(WM_RSP_OK, kOk);
    QVERIFY(Idle());
    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(m_host->sent.size(), 2);
    QCOMPARE(Display(), QStringLiteral("通话结束 00:00"));
}

void TestPhoneSteps::shouldSendOnlyANumber_data() {
    QTest::addColumn<int>("ready");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QByteArray>("sent"); // empty: nothing
    QTest::addColumn<QString>("message"); // empty: none

    auto notNumber = [](const QString& c) {
        return QStringLiteral(
                   "号码中不能有“%1”: 只能有数字、*、#、暂停符“,”、P、W, 开头可以有一个+号")
            .arg(c);
    };
    QTest::newRow("international") << 1 << QStringLiteral("+8613800138000")
                                   << QByteArrayLiteral("ATD+8613800138000;\r\n") << QString();
    QTest::newRow("service code") << 1 << QStringLiteral("*#06#")
                                  << QByteArrayLiteral("ATD*#06#;\r\n") << QString();
    // Written for reading: blanks and dashes go, whatever their width.
    QTest::newRow("blanks") << 1 << QStringLiteral("138 0013 8000")
                            << QByteArrayLiteral("ATD13800138000;\r\n") << QString();
    QTest::newRow("dashes") << 1 << QStringLiteral("138-0013-8000")
                            << QByteArrayLiteral("ATD13800138000;\r\n") << QString();
    QTest::newRow("full-width blank, tab and a long dash")
        << 1 << QStringLiteral("+86\u3000138\t0013\u20148000")
        << QByteArrayLiteral("ATD+8613800138000;\r\n") << QString();
    // Modifiers the module accepts (and ignores) within a number.
    QTest::newRow("pause and wait letters")
        << 1 << QStringLiteral("010-1234,5678 p9w1")
        << QByteArrayLiteral("ATD0101234,5678P9W1;\r\n") << QString();
    QTest::newRow("only blanks") << 1 << QStringLiteral("  -  ") << QByteArray()
                                 << QStringLiteral("请先输入电话号码");
    QTest::newRow("nothing to dial")
        << 1 << QStringLiteral("+,,P") << QByteArray() << QStringLiteral("号码中没有可拨的数字");
    QTest::newRow("module not ready, whatever the display")
        << 0 << QStringLiteral("10086;") << QByteArray() << QStringLiteral("模块尚未被初始化");
    QTest::newRow("module not ready, placeholder")
        << 0 << kPlaceholder << QByteArray() << QStringLiteral("模块尚未被初始化");
    QTest::newRow("placeholder") << 1 << kPlaceholder << QByteArray() << QString();
    QTest::newRow("empty") << 1 << QString() << QByteArray() << QStringLiteral("请先输入电话号码");
    QTest::newRow("semicolon") << 1 << QStringLiteral("10086;") << QByteArray()
                               << notNumber(QStringLiteral(";"));
    QTest::newRow("second command")
        << 1 << QStringLiteral("10086;H") << QByteArray() << notNumber(QStringLiteral(";"));
    QTest::newRow("quote") << 1 << QStringLiteral("100\"86") << QByteArray()
                           << notNumber(QStringLiteral("\""));
    QTest::newRow("letters") << 1 << QStringLiteral("10O86") << QByteArray()
                             << notNumber(QStringLiteral("O"));
    QTest::newRow("caller-id modifier")
        << 1 << QStringLiteral("10086I") << QByteArray() << notNumber(QStringLiteral("I"));
    QTest::newRow("plus inside") << 1 << QStringLiteral("86+10086") << QByteArray()
                                 << notNumber(QStringLiteral("+"));
    QTest::newRow("status text") << 1 << kInCall + QStringLiteral("5") << QByteArray()
                                 << notNumber(QStringLiteral("通"));
    QTest::newRow("full-width digits")
        << 1 << QStringLiteral("１００８６") << QByteArray() << notNumber(QStringLiteral("１"));
    QTest::newRow("Ctrl-Z") << 1 << QStringLiteral("10086\x1a") << QByteArray()
                            << notNumber(QStringLiteral("U+001a"));
}

void TestPhoneSteps::shouldSendOnlyANumber() {
    QFETCH(int, ready);
    QFETCH(QString, display);
    QFETCH(QByteArray, sent);
    QFETCH(QString, message);
    m_host->moduleReady = ready;
    m_edit->setText(display);
    const QString shown = Display(); // blanks and dashes are gone at once
    m_call->click();
    QCOMPARE(m_host->sent, sent.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{sent});
    QCOMPARE(m_rec->messages, message.isEmpty() ? QStringList() : QStringList{message});
    if (sent.isEmpty()) {
        // Refused before anything was armed.
        QCOMPARE(Display(), shown);
        QVERIFY(Idle());
        m_host->Reply(WM_RSP_OK, kOk);
        QVERIFY(m_host->sent.isEmpty());
    }
}

void TestPhoneSteps::shouldDropBlanksAndDashesAsTheyAreTypedOrPasted() {
    m_edit->clear();
    QTest::keyClicks(m_edit, QStringLiteral("138 0013-8000"));
    QCOMPARE(Display(), QStringLiteral("13800138000"));
    // Pasted in the middle: the cursor stays after what was pasted.
    m_edit->setCursorPosition(3);
    m_edit->insert(QStringLiteral(" 12-3 "));
    QCOMPARE(Display(), QStringLiteral("13812300138000"));
    QCOMPARE(m_edit->cursorPosition(), 6);
    // Other characters stay for "呼叫" to name.
    QTest::keyClicks(m_edit, QStringLiteral("a"));
    QCOMPARE(Display(), QStringLiteral("138123a00138000"));
    QVERIFY(m_host->sent.isEmpty());
}

void TestPhoneSteps::shouldAskOnceForTheCallersNumber_data() {
    QTest::addColumn<int>("answer"); // the reply code to AT+CLIP=1
    QTest::newRow("OK") << WM_RSP_OK;
    // Firmware without caller-id reports: no word to the user, no retry.
    QTest::newRow("ERROR") << WM_RSP_ERROR;
}

void TestPhoneSteps::shouldAskOnceForTheCallersNumber() {
    QFETCH(int, answer);
    // The caller's number, then the family's call reports, each after the
    // other's answer.
    const QList<QByteArray> clip{"AT+CLIP=1\r\n", "AT+CLCC=1\r\n"};
    // Not while the module is not ready, the port is closed or another
    // command waits for its result.
    m_host->moduleReady = 0;
    m_page->OnPageShown();
    m_host->moduleReady = 1;
    m_host->lineRate = 0;
    m_page->OnPageShown();
    m_host->lineRate = 115200;
    m_host->lineIdle = false;
    m_page->OnPageShown();
    QVERIFY(m_host->sent.isEmpty());
    m_host->lineIdle = true;
    m_page->OnPageShown();
    QCOMPARE(m_host->sent, clip.mid(0, 1));
    m_host->Reply(answer, answer == WM_RSP_OK ? kOk : QByteArrayLiteral("\r\nERROR\r\n"));
    QCOMPARE(m_host->sent, clip);
    m_host->Reply(answer, answer == WM_RSP_OK ? kOk : QByteArrayLiteral("\r\nERROR\r\n"));
    QCOMPARE(m_rec->messages, QStringList());
    QCOMPARE(Display(), kPlaceholder);
    QVERIFY(Idle());
    QCOMPARE(m_reason->text(), QString());
    // Shown again, and after a call: asked once only.
    m_page->OnPageShown();
    Dial(QStringLiteral("10086"));
    m_host->Reply(WM_RSP_OK, kOk);
    m_hangUp->click();
    m_host->Reply(WM_RSP_OK, kOk);
    QVERIFY(Idle());
    m_page->OnPageShown();
    const QList<QByteArray> call{"ATD10086;\r\n", "ATH\r\n"};
    QCOMPARE(m_host->sent, clip + call);

    // Callers' numbers show from now on.
    m_host->Reply(WM_RSP_OTHER, QByteArrayLiteral("\r\nRING\r\n\r\n+CLIP: \"10010\",129\r\n"));
    QCOMPARE(m_incoming->text(), QStringLiteral("来电: 10010"));
}

void TestPhoneSteps::shouldNotTakeTheCallerIdOkForACallStep() {
    m_page->OnPageShown();
    QCOMPARE(m_host->sent, QList<QByteArray>{"AT+CLIP=1\r\n"});
    // "呼叫" while AT+CLIP=1 waits: the dial goes after its answer.
    m_host->lineIdle = false;
    Dial(QStringLiteral("10086"));
    QCOMPARE(m_host->sent.size(), 1);
    QCOMPARE(Display(), kCalling);
    QVERIFY(!m_call->isEnabled());
    m_host->lineIdle = true;
    m_host->Reply(WM_RSP_OK, kOk); // AT+CLIP=1's
    QCOMPARE(m_host->sent.last(), QByteArrayLiteral("AT+CLCC=1\r\n"));
    QCOMPARE(Display(), kCalling);
    m_host->Reply(WM_RSP_OK, kOk); // AT+CLCC=1's
    QCOMPARE(m_host->sent.last(), QByteArrayLiteral("ATD10086;\r\n"));
    QCOMPARE(Display(), kCalling);
    m_host->Reply(WM_RSP_OK, kOk); // the dial's
    QCOMPARE(Display(), kCalling);
    m_host->Reply(WM_RSP_OTHER, kAnswered);
    QCOMPARE(Display(), kInCall);
    m_hangUp->click();
    m_host->Reply(WM_RSP_OK, kOk);
    QVERIFY(Idle());

    // Its answer went to another page (the user switched away): once the
    // line is idle again the page no longer waits for it, and a stray OK
    // does not dial.
    FakePageHost other;
    other.moduleReady = 1;
    CPhonePage* page = other.Host(new CPhonePage);
    page->OnPageShown();
    QCOMPARE(other.sent, QList<QByteArray>{"AT+CLIP=1\r\n"});
    page->OnLineIdle();
    other.Reply(WM_RSP_OK, kOk);
    page->OnPageShown();
    QCOMPARE(other.sent.size(), 1);
    page->findChild<QLineEdit*>(QStringLiteral("m_editNumber"))->setText(QStringLiteral("112"));
    page->findChild<QPushButton*>(QStringLiteral("btnCall"))->click();
    QCOMPARE(other.sent.last(), QByteArrayLiteral("ATD112;\r\n"));
}

void TestPhoneSteps::shouldShowAnIncomingCallAndAnswerIt() {
    QVERIFY(!m_answer->isEnabled());
    QCOMPARE(m_incoming->text(), QString());

    m_host->Reply(WM_RSP_OTHER, QByteArrayLiteral("\r\nRING\r\n"));
    QCOMPARE(m_incoming->text(), QStringLiteral("来电"));
    QVERIFY(m_answer->isEnabled());
    m_host->Reply(
        WM_RSP_OTHER,
        QByteArrayLiteral("\r\nRING\r\n\r\n+CLIP: \"+8613912345678\",145,\"\",0,\"\",0\r\n"));
    QCOMPARE(m_incoming->text(), QStringLiteral("来电: +8613912345678"));
    // A later RING without the number keeps it.
    m_host->Reply(WM_RSP_OTHER, QByteArrayLiteral("\r\nRING\r\n"));
    QCOMPARE(m_incoming->text(), QStringLiteral("来电: +8613912345678"));

    m_answer->click();
    QCOMPARE(m_host->sent, QList<QByteArray>{"ATA\r\n"});
    QVERIFY(!m_answer->isEnabled());
    QVERIFY(!m_call->isEnabled());
    QVERIFY(m_hangUp->isEnabled());
    m_host->Reply(WM_RSP_OK, kOk);
    // With no report beside it, the OK to ATA is the answer.
    QCOMPARE(Display(), QStringLiteral("通话中 00:00  +8613912345678"));

    m_hangUp->click();
    QCOMPARE(m_host->sent.last(), QByteArrayLiteral("ATH\r\n"));
    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(Display(), QStringLiteral("通话结束 00:00"));
    QCOMPARE(m_reason->text(), QStringLiteral("本方挂断"));
    QVERIFY(Idle());
    QCOMPARE(m_incoming->text(), QString());
}

void TestPhoneSteps::shouldForgetAnIncomingCallWhenTheCallerGivesUp() {
    m_host->Reply(WM_RSP_OTHER,
                  QByteArrayLiteral("\r\nRING\r\n\r\n+CLIP: \"10086\",129,\"\",0,\"\",0\r\n"));
    QCOMPARE(m_incoming->text(), QStringLiteral("来电: 10086"));
    m_host->Reply(WM_RSP_CLOSED, QByteArrayLiteral("\r\nNO CARRIER\r\n"));
    QCOMPARE(m_incoming->text(), QString());
    QVERIFY(!m_answer->isEnabled());
    QVERIFY(Idle());

    // A number that is not one is not shown; the call still is.
    m_host->Reply(WM_RSP_OTHER, QByteArrayLiteral("\r\nRING\r\n\r\n+CLIP: \"ATH;\",129\r\n"));
    QCOMPARE(m_incoming->text(), QStringLiteral("来电"));
    // Answering, refused by the port, leaves the page idle.
    m_host->accept = false;
    m_answer->click();
    QCOMPARE(m_rec->messages, QStringList{QStringLiteral("请先打开串口并初始化!")});
    QVERIFY(Idle());
    QVERIFY(!m_answer->isEnabled());
}

// Call stories, told in each family's reports, step by step: "dial",
// "answer", "hangup", "ok" (an OK), "> LINE" (the module's line), "+MS" (the
// page's clock moves on and the second's tick comes), "= TEXT" (the
// display), "? TEXT" (the line under it), "! TEXT" (the incoming line).
void TestPhoneSteps::shouldFollowTheCall_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<QStringList>("story");
    const QString clcc = QStringLiteral("> +CLCC: 1,0,%1,0,0,\"10086\",129,\"\"");
    const QString clccIn = QStringLiteral("> +CLCC: 1,1,%1,0,0,\"13800138000\",129,\"Li Lei\"");
    const int sim900 = int(ModuleFamily::Sim900);
    const int sim800 = int(ModuleFamily::Sim800);
    const int a76xx = int(ModuleFamily::A76xx);
    const int sim7600 = int(ModuleFamily::Sim7600);
    for (const int f : {sim900, sim800}) {
        const QString name = QString::fromLatin1(ProfileOf(ModuleFamily(f)).name);
        QTest::addRow("%s answered after 2 s, hung up here", qPrintable(name))
            << f
            << QStringList{QStringLiteral("dial"), QStringLiteral("= 正在呼叫......"), clcc.arg(2), QStringLiteral("ok"), QStringLiteral("= 正在呼叫......"), clcc.arg(3),
                           QStringLiteral("= 对方振铃......"), QStringLiteral("+2000"), QStringLiteral("= 对方振铃......"), clcc.arg(0), QStringLiteral("= 通话中 00:00  10086"),
                           QStringLiteral("+1000"), QStringLiteral("= 通话中 00:01  10086"), QStringLiteral("+1000"), QStringLiteral("= 通话中 00:02  10086"), QStringLiteral("hangup"),
                           clcc.arg(6), QStringLiteral("ok"), QStringLiteral("= 通话结束 00:02"), QStringLiteral("? 本方挂断")};
        QTest::addRow("%s hung up by the far end after 5 s", qPrintable(name))
            << f
            << QStringList{QStringLiteral("dial"), QStringLiteral("ok"), clcc.arg(3), QStringLiteral("+800"), clcc.arg(0), QStringLiteral("+5000"), QStringLiteral("= 通话中 00:05  10086"),
                           clcc.arg(6), QStringLiteral("> NO CARRIER"), QStringLiteral("= 通话结束 00:05"), QStringLiteral("? 对方挂断")};
        QTest::addRow("%s busy", qPrintable(name))
            << f << QStringList{QStringLiteral("dial"), QStringLiteral("ok"), clcc.arg(3), QStringLiteral("+3000"), clcc.arg(6), QStringLiteral("> BUSY"), QStringLiteral("= 10086"), QStringLiteral("? 对方忙")};
        QTest::addRow("%s no answer", qPrintable(name))
            << f
            << QStringList{QStringLiteral("dial"), QStringLiteral("ok"), clcc.arg(3), QStringLiteral("+30000"), clcc.arg(6), QStringLiteral("> NO ANSWER"), QStringLiteral("= 10086"),
                           QStringLiteral("? 无人接听")};
        QTest::addRow("%s incoming, answered, ended by the far end", qPrintable(name))
            << f
            << QStringList{clccIn.arg(4), QStringLiteral("> RING"), QStringLiteral("> +CLIP: \"13800138000\",129,\"\",0,\"Li Lei\",0"),
                           QStringLiteral("! 来电: 13800138000 Li Lei"), QStringLiteral("answer"), clccIn.arg(0), QStringLiteral("ok"),
                           QStringLiteral("= 通话中 00:00  13800138000"), QStringLiteral("+4000"), clccIn.arg(6), QStringLiteral("> NO CARRIER"),
                           QStringLiteral("= 通话结束 00:04"), QStringLiteral("? 对方挂断"), QStringLiteral("! ")};
    }
    for (const int f : {a76xx, sim7600}) {
        const QString name = QString::fromLatin1(ProfileOf(ModuleFamily(f)).name);
        QTest::addRow("%s answered after 2 s, hung up here", qPrintable(name))
            << f
            << QStringList{QStringLiteral("dial"), QStringLiteral("ok"), QStringLiteral("= 正在呼叫......"), QStringLiteral("+2000"), QStringLiteral("> VOICE CALL: BEGIN"),
                           QStringLiteral("= 通话中 00:00  10086"), QStringLiteral("+2000"), QStringLiteral("= 通话中 00:02  10086"), QStringLiteral("hangup"), QStringLiteral("ok"),
                           QStringLiteral("> VOICE CALL: END: 000002"), QStringLiteral("= 通话结束 00:02"), QStringLiteral("? 本方挂断")};
        QTest::addRow("%s hung up by the far end after 5 s", qPrintable(name))
            << f
            << QStringList{QStringLiteral("dial"), QStringLiteral("ok"), QStringLiteral("+800"), QStringLiteral("> VOICE CALL: BEGIN"), QStringLiteral("+5000"), QStringLiteral("> VOICE CALL: END: 000005"),
                           QStringLiteral("= 通话结束 00:05"), QStringLiteral("? 对方挂断"), QStringLiteral("> NO CARRIER"), QStringLiteral("= 通话结束 00:05")};
        QTest::addRow("%s busy", qPrintable(name))
            << f << QStringList{QStringLiteral("dial"), QStringLiteral("ok"), QStringLiteral("+3000"), QStringLiteral("> BUSY"), QStringLiteral("= 10086"), QStringLiteral("? 对方忙")};
        QTest::addRow("%s no answer", qPrintable(name))
            << f << QStringList{QStringLiteral("dial"), QStringLiteral("ok"), QStringLiteral("+30000"), QStringLiteral("> NO ANSWER"), QStringLiteral("= 10086"), QStringLiteral("? 无人接听")};
        QTest::addRow("%s incoming, answered, ended by the far end", qPrintable(name))
            << f
            << QStringList{QStringLiteral("> RING"), QStringLiteral("> +CLIP: \"13800138000\",129,,,\"Li Lei\",0"), QStringLiteral("! 来电: 13800138000 Li Lei"),
                           QStringLiteral("answer"), QStringLiteral("ok"), QStringLiteral("> VOICE CALL: BEGIN"), QStringLiteral("= 通话中 00:00  13800138000"), QStringLiteral("+4000"),
                           QStringLiteral("> VOICE CALL: END: 000004"), QStringLiteral("= 通话结束 00:04"), QStringLiteral("? 对方挂断")};
    }
}

void TestPhoneSteps::shouldFollowTheCall() {
    QFETCH(int, family);
    QFETCH(QStringList, story);
    m_host->family = ModuleFamily(family);
    std::int64_t now = 1'000'000;
    m_page->SetClock([&now] { return now; });
    for (const QString& step : story) {
        const QString arg = step.mid(2);
        if (step == QStringLiteral("dial")) {
            Dial(QStringLiteral("10086"));
        } else if (step == QStringLiteral("answer")) {
            m_answer->click();
        } else if (step == QStringLiteral("hangup")) {
            m_hangUp->click();
            QCOMPARE(m_host->sent.last(), QByteArrayLiteral("ATH\r\n"));
        } else if (step == QStringLiteral("ok")) {
            m_host->Reply(WM_RSP_OK, kOk);
        } else if (step.startsWith(QLatin1Char('+'))) {
            now += step.mid(1).toInt();
            m_page->ShowCallTime();
        } else if (step.startsWith(QStringLiteral("> "))) {
            const QByteArray line = arg.toUtf8();
            m_host->Reply(line == "NO CARRIER" ? WM_RSP_CLOSED : WM_RSP_OTHER, "\r\n" + line + "\r\n");
        } else if (step.startsWith(QStringLiteral("= "))) {
            QVERIFY2(Display() == arg, qPrintable(step + QStringLiteral(" / shown: ") + Display()));
        } else if (step.startsWith(QStringLiteral("? "))) {
            QVERIFY2(m_reason->text() == arg, qPrintable(step + QStringLiteral(" / shown: ") + m_reason->text()));
        } else if (step.startsWith(QStringLiteral("! "))) {
            QVERIFY2(m_incoming->text() == arg, qPrintable(step + QStringLiteral(" / shown: ") + m_incoming->text()));
        } else {
            QFAIL(qPrintable(step));
        }
    }
    // Over: the page is idle, no box was opened.
    QVERIFY(Idle());
    QCOMPARE(m_rec->messages, QStringList());
    m_page->SetClock({});
}

void TestPhoneSteps::shouldEraseOneDigitAndClearOnALongPress() {
    m_edit->setText(QStringLiteral("10086"));
    m_clear->click();
    QCOMPARE(Display(), QStringLiteral("1008"));
    // Held down past the long press: the whole number goes, and the
    // release does not take one more.
    QTest::mousePress(m_clear, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return Display() == kPlaceholder; }));
    QTest::mouseRelease(m_clear, Qt::LeftButton);
    QCOMPARE(Display(), kPlaceholder);
    m_page->findChild<QPushButton*>(QStringLiteral("btnKey9"))->click();
    QCOMPARE(Display(), QStringLiteral("9"));
}

QTEST_MAIN(TestPhoneSteps)
#include "test_phone_steps.moc"
