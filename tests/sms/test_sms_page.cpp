#include "support/AppFixture.h"

#include "app/CMainDlg.h"
#include "app/CPageTabCtrl.h"
#include "pages/CSmsPage.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "serial/ReplyCodes.h"
#include "sim/SimulatorHost.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QTreeWidget>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QTest>

#include <memory>

namespace {

const QByteArray kHiPdu = QByteArrayLiteral("0891683108100005F011000791680180F60008AA0400480069");

// The exact bytes of one send with the default numbers.
QByteArray SendSequence(int tpduLength, const QByteArray& pdu) {
    return "ATE0\r\n"
           "AT+CSCA=\"+8613800100500\"\r\n"
           "AT+CMGF=0\r\n"
           "AT+CMGS=" +
           QByteArray::number(tpduLength) + "\r\n" + pdu + '\x1A';
}

// Two UCS-2 parts: 67 characters and 23.
const QString kLongText = QStringLiteral("长短信测试").repeated(18);

constexpr int kWaitMs = 20000; // generous: every reply waits out the port's settle time

} // namespace

class TestSmsPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shouldStartWithDefaultsAndTheStartUpCounter();
    void shouldCountCharactersLeft_data();
    void shouldCountCharactersLeft();
    void shouldKeepToSeventyCharactersFromTheFirstChange_data();
    void shouldKeepToSeventyCharactersFromTheFirstChange();
    void shouldLimitOnlyTheNewInput_data();
    void shouldLimitOnlyTheNewInput();
    void shouldTakeOnlyDigitsFromTheKeyboardInNumbers();
    void shouldLabelEveryControl();

    void shouldSendTheDefaultsAndHiExactly();
    void shouldDeliverTextIntact_data();
    void shouldDeliverTextIntact();
    void shouldSendAtMostOneMessageOfUserData();
    void shouldRefuseBadInputInOrderBeforeSending_data();
    void shouldRefuseBadInputInOrderBeforeSending();
    void shouldBlameTheMissingConverterNotTheText();
    void shouldIgnoreRepliesBeforeTheFirstSend();
    void shouldReenableButtonsSilentlyOnErrorAfterCmgs();
    void shouldEndTheSendWhenThePortRefusesTheCommand();
    void shouldSeeARefusalEvenWhenAReplyIsHandledDuringTheBox();
    void shouldIgnoreAPromptNobodyAskedFor();
    void shouldAnnounceNewMessageWithoutDisturbingASend();

    void shouldListTheSimsMessagesJoiningTheParts();
    void shouldReadANewMessageWhenItArrives();
    void shouldTellALongIncomingMessageOnceWhenWhole();
    void shouldSayWhyTypingStopsAtSeventyCharacters();
    void shouldSendALongPlainTextInSevenBit_data();
    void shouldSendALongPlainTextInSevenBit();
    void shouldSendALongMessageAsPartsThatJoin();
    void shouldReadAMessageThatCameWhileHiddenWhenOpened();

private:
    void OpenPort();
    void TypeContent(const QString& text);
    void ClickSend();
    void WaitUntilIdle();
    int LoggedEntries() const { return m_log->model()->rowCount(); }
    bool ButtonsEnabled() const { return m_btnSend->isEnabled() && m_btnClear->isEnabled(); }

    std::unique_ptr<sim::SimulatorHost> m_sim;
    std::unique_ptr<AppFixture> f;
    CSmsPage* m_page = nullptr;
    QLineEdit* m_editCentre = nullptr;
    QLineEdit* m_editRecipient = nullptr;
    QPlainTextEdit* m_editContent = nullptr;
    QLineEdit* m_editCounter = nullptr;
    QPushButton* m_btnSend = nullptr;
    QPushButton* m_btnClear = nullptr;
    QTableView* m_log = nullptr;
    int m_nSmsTab = -1;
};

void TestSmsPage::init() {
    sim::SimOptions options;
    options.replyDelayMs = 5;
    options.smsSendDelayMs = 20;
    // Three messages in the store, one of them in two parts.
    options.inbox = {{QStringLiteral("+8613800138000"), QStringLiteral("你好，明天见。"), false},
                     {QStringLiteral("Quillet"), QStringLiteral("Code [42] {ok} ~5€"), true},
                     {QStringLiteral("+8610086"), kLongText, false}};
    m_sim = std::make_unique<sim::SimulatorHost>(options);
    QString error;
    QVERIFY2(m_sim->Start(&error), qPrintable(error));

    f = std::make_unique<AppFixture>();
    f->dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->dlg.get()));

    // Show the SMS page the way a user does: a click on its tab.
    QTabBar* bar = f->dlg->m_tab->TabBar();
    int smsTab = -1;
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == QStringLiteral("短信"))
            smsTab = i;
    QVERIFY(smsTab >= 0);
    m_nSmsTab = smsTab;
    f->ClickTab(smsTab);
    m_page = qobject_cast<CSmsPage*>(f->dlg->m_tab->m_pPages[f->dlg->m_tab->m_nCurPage]);
    QVERIFY(m_page);

    m_editCentre = m_page->findChild<QLineEdit*>(QStringLiteral("m_editCentre"));
    m_editRecipient = m_page->findChild<QLineEdit*>(QStringLiteral("m_editRecipient"));
    m_editContent = m_page->findChild<QPlainTextEdit*>(QStringLiteral("m_editContent"));
    m_editCounter = m_page->findChild<QLineEdit*>(QStringLiteral("m_editCounter"));
    m_btnSend = m_page->findChild<QPushButton*>(QStringLiteral("m_btnSend"));
    m_btnClear = m_page->findChild<QPushButton*>(QStringLiteral("m_btnClear"));
    m_log = f->dlg->findChild<QTableView*>(QStringLiteral("listLog"));
    QVERIFY(m_editCentre && m_editRecipient && m_editContent && m_editCounter);
    QVERIFY(m_btnSend && m_btnClear && m_log);
}

void TestSmsPage::cleanup() {
    if (f)
        f->dlg->ClosePort();
    f.reset();
    m_sim.reset();
}

void TestSmsPage::OpenPort() {
    QVERIFY(f->dlg->OpenPort(m_sim->DevicePath(), 115200));
    // Identification is the configuration page's business; here the module
    // counts as identified.
    f->dlg->m_bModuleReady = 1;
}

void TestSmsPage::TypeContent(const QString& text) {
    m_editContent->setFocus();
    // Chinese comes from an input method, one committed string per character.
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(m_editContent, ch.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(ch));
            QApplication::sendEvent(m_editContent, &commit);
        }
    }
}

void TestSmsPage::ClickSend() { QTest::mouseClick(m_btnSend, Qt::LeftButton); }

void TestSmsPage::WaitUntilIdle() { QTRY_VERIFY_WITH_TIMEOUT(ButtonsEnabled(), kWaitMs); }

void TestSmsPage::shouldStartWithDefaultsAndTheStartUpCounter() {
    QCOMPARE(m_editCentre->text(), QStringLiteral("+8613800100500"));
    QCOMPARE(m_editRecipient->text(), QStringLiteral("+8610086"));
    QCOMPARE(m_editContent->toPlainText(), QString());
    QCOMPARE(m_editCounter->text(), QStringLiteral("TEXT[160]"));
    QCOMPARE(m_editCentre->maxLength(), 25);
    QCOMPARE(m_editRecipient->maxLength(), 25);
    QVERIFY(ButtonsEnabled());
}

void TestSmsPage::shouldCountCharactersLeft_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("clearAfter");
    QTest::addColumn<QString>("counter");
    QTest::newRow("two Chinese and a letter") << QStringLiteral("你好A") << false
                                              << QStringLiteral("PDU[67]");
    QTest::newRow("ASCII") << QStringLiteral("Hello") << false << QStringLiteral("PDU[65]");
    QTest::newRow("full-width punctuation") << QStringLiteral("，。！") << false
                                            << QStringLiteral("PDU[67]");
    QTest::newRow("cleared") << QStringLiteral("你好A") << true << QStringLiteral("PDU[70]");
}

void TestSmsPage::shouldCountCharactersLeft() {
    QFETCH(QString, typed);
    QFETCH(bool, clearAfter);
    QFETCH(QString, counter);
    TypeContent(typed);
    if (clearAfter) {
        QTest::mouseClick(m_btnClear, Qt::LeftButton);
        QCOMPARE(m_editContent->toPlainText(), QString());
        QCOMPARE(m_editRecipient->text(), QStringLiteral("+8610086"));
    }
    QCOMPARE(m_editCounter->text(), counter);
}

void TestSmsPage::shouldKeepToSeventyCharactersFromTheFirstChange_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::newRow("75 pasted into the empty edit")
        << QString() << 0 << QString(75, QLatin1Char('x')) << QString(70, QLatin1Char('x'));
    QTest::newRow("Chinese pasted past the limit")
        << QString() << 0 << QString(71, QChar(0x4E2D)) << QString(70, QChar(0x4E2D));
    // What was already there stays; the paste is cut to what fits.
    QTest::newRow("paste in the middle")
        << QStringLiteral("abc") << 1 << QString(70, QLatin1Char('x'))
        << QStringLiteral("a") + QString(67, QLatin1Char('x')) + QStringLiteral("bc");
    QTest::newRow("exactly 70") << QString() << 0 << QString(70, QLatin1Char('y'))
                                << QString(70, QLatin1Char('y'));
}

void TestSmsPage::shouldKeepToSeventyCharactersFromTheFirstChange() {
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    if (!before.isEmpty())
        TypeContent(before);
    QTextCursor c = m_editContent->textCursor();
    c.setPosition(cursor);
    m_editContent->setTextCursor(c);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("out of range")));
    m_editContent->insertPlainText(pasted);
    QCOMPARE(m_editContent->toPlainText(), after);
    QCOMPARE(m_editCounter->text(),
             QStringLiteral("PDU[%1]").arg(70 - static_cast<int>(after.size())));
    // Text put in by the program has no undo step that could bring back
    // more than fits.
    m_editContent->undo();
    const bool cut = before.size() + pasted.size() > 70;
    QCOMPARE(m_editContent->toPlainText(), cut ? after : before);
}

void TestSmsPage::shouldLimitOnlyTheNewInput_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("how"); // "ime", "paste" or "key"
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("after");
    // A full box ending in the sender's name.
    const QString full = QStringLiteral("明天") + QString(66, QChar(0x597D)) + QStringLiteral("张三");
    QTest::newRow("ime commit into a full box")
        << full << 2 << QStringLiteral("ime") << QStringLiteral("的") << full;
    QTest::newRow("ime commit cut to the room left")
        << full.left(68) << 2 << QStringLiteral("ime") << QStringLiteral("的人们")
        << full.left(2) + QStringLiteral("的人") + full.mid(2, 66);
    QTest::newRow("paste at the start of a full box")
        << full << 0 << QStringLiteral("paste") << QStringLiteral("回复:") << full;
    QTest::newRow("paste cut to the room left")
        << full.mid(5) << 0 << QStringLiteral("paste") << QStringLiteral("0123456789")
        << QStringLiteral("01234") + full.mid(5);
    QTest::newRow("key into a full box")
        << full << 0 << QStringLiteral("key") << QStringLiteral("z") << full;
    QTest::newRow("enter into a full box")
        << full << 70 << QStringLiteral("key") << QStringLiteral("\n") << full;
    QTest::newRow("key with room left")
        << full.left(69) << 0 << QStringLiteral("key") << QStringLiteral("z")
        << QStringLiteral("z") + full.left(69);
}

void TestSmsPage::shouldLimitOnlyTheNewInput() {
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, how);
    QFETCH(QString, input);
    QFETCH(QString, after);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("out of range")));
    m_editContent->setPlainText(before);
    m_editContent->setFocus();
    QTextCursor c = m_editContent->textCursor();
    c.setPosition(cursor);
    m_editContent->setTextCursor(c);

    if (how == QStringLiteral("ime")) {
        // How an input method hands over a character it has composed.
        QInputMethodEvent preedit(QStringLiteral("de"), {});
        QApplication::sendEvent(m_editContent, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(input);
        QApplication::sendEvent(m_editContent, &commit);
    } else if (how == QStringLiteral("paste")) {
        QGuiApplication::clipboard()->setText(input);
        QTest::keyClick(m_editContent, Qt::Key_V, Qt::ControlModifier);
    } else if (input == QStringLiteral("\n")) {
        QTest::keyClick(m_editContent, Qt::Key_Return);
    } else {
        QTest::keyClicks(m_editContent, input);
    }
    QCOMPARE(m_editContent->toPlainText(), after);
    QCOMPARE(m_editCounter->text(),
             QStringLiteral("PDU[%1]").arg(70 - static_cast<int>(after.size())));

    // Undo takes back the input as it was kept, and only that.
    QTest::keyClick(m_editContent, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_editContent->toPlainText(), before);
    QCOMPARE(m_editCounter->text(),
             QStringLiteral("PDU[%1]").arg(70 - static_cast<int>(before.size())));
}

void TestSmsPage::shouldTakeOnlyDigitsFromTheKeyboardInNumbers() {
    m_editRecipient->clear();
    m_editRecipient->setFocus();
    QTest::keyClicks(m_editRecipient, QStringLiteral("+86a\"1-3 9"));
    QCOMPARE(m_editRecipient->text(), QStringLiteral("+86139"));
    QTest::keyClicks(m_editRecipient, QString(30, QLatin1Char('5')));
    QCOMPARE(m_editRecipient->text().size(), 25);
}

void TestSmsPage::shouldLabelEveryControl() {
    struct Labelled {
        QWidget* control;
        QString name;
    };
    const Labelled controls[] = {{m_editCentre, QStringLiteral("短消息中心")},
                                 {m_editRecipient, QStringLiteral("信息收件人")},
                                 {m_editContent, QStringLiteral("短消息内容")},
                                 {m_btnClear, QStringLiteral("清空重填")},
                                 {m_btnSend, QStringLiteral("发送信息")}};
    const auto labels = m_page->findChildren<QLabel*>();
    for (const Labelled& l : controls) {
        QCOMPARE(l.control->accessibleName(), l.name);
        QVERIFY(!l.control->objectName().isEmpty());
    }
    // Each edit has its caption beside it as the label's buddy.
    for (QWidget* edit : {static_cast<QWidget*>(m_editCentre), static_cast<QWidget*>(m_editRecipient),
                          static_cast<QWidget*>(m_editContent)}) {
        const auto it = std::find_if(labels.begin(), labels.end(),
                                     [edit](QLabel* label) { return label->buddy() == edit; });
        QVERIFY(it != labels.end());
        QCOMPARE((*it)->text(), edit->accessibleName() + QLatin1Char(':'));
    }
    QVERIFY(!m_editCounter->accessibleName().isEmpty());
}

void TestSmsPage::shouldSendTheDefaultsAndHiExactly() {
    OpenPort();
    TypeContent(QStringLiteral("Hi"));
    ClickSend();
    QVERIFY(!m_btnSend->isEnabled());
    QVERIFY(!m_btnClear->isEnabled());

    QTRY_COMPARE_WITH_TIMEOUT(m_sim->Submitted().size(), 1, kWaitMs);
    WaitUntilIdle();
    QCOMPARE(m_sim->Received(), SendSequence(16, kHiPdu));
    const sim::SubmittedSms sms = m_sim->Submitted().first();
    QCOMPARE(sms.destination, QStringLiteral("+8610086"));
    QCOMPARE(sms.smsc, QStringLiteral("+8613800100500"));
    QCOMPARE(sms.text, QStringLiteral("Hi"));
    QCOMPARE(sms.dcs, 0x08);
    QCOMPARE(f->messages, QStringList());
}

void TestSmsPage::shouldDeliverTextIntact_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("你好") << QStringLiteral("你好");
    QTest::newRow("A中") << QStringLiteral("A中");
    QTest::newRow("mixed with punctuation") << QStringLiteral("今天下午3点开会，请准时参加！");
    QTest::newRow("70 Chinese characters") << QString(70, QChar(0x6C49));
}

void TestSmsPage::shouldDeliverTextIntact() {
    QFETCH(QString, text);
    OpenPort();
    m_editContent->setPlainText(text);
    ClickSend();
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->Submitted().size(), 1, kWaitMs);
    QCOMPARE(m_sim->Submitted().first().text, text);
    QCOMPARE(m_sim->Submitted().first().destination, QStringLiteral("+8610086"));
    WaitUntilIdle();
    QCOMPARE(f->messages, QStringList());
}

void TestSmsPage::shouldSendAtMostOneMessageOfUserData() {
    OpenPort();
    // A long paste as the very first change: the limit already holds.
    m_editContent->insertPlainText(QString(75, QLatin1Char('z')));
    QCOMPARE(m_editCounter->text(), QStringLiteral("PDU[0]"));
    ClickSend();
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->Submitted().size(), 1, kWaitMs);
    // 12 header octets and 140 octets of user data.
    QVERIFY(m_sim->Received().contains("AT+CMGS=152\r\n"));
    QCOMPARE(m_sim->Submitted().first().text, QString(70, QLatin1Char('z')));
    WaitUntilIdle();
}

void TestSmsPage::shouldRefuseBadInputInOrderBeforeSending_data() {
    QTest::addColumn<int>("moduleReady");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("centre");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("message");

    const QString ok = QStringLiteral("Hi");
    const QString recipient = QStringLiteral("+8610086");
    const QString centre = QStringLiteral("+8613800100500");
    const QString badNumber = QStringLiteral("号码只能包含数字,开头可以有一个+号");

    // Each row breaks everything that is checked later, so the order shows.
    QTest::newRow("module first") << 0 << QStringLiteral("+86") << QString() << QString()
                                  << QStringLiteral("模块尚未被初始化");
    QTest::newRow("short recipient") << 1 << QStringLiteral("+86") << QStringLiteral("+8")
                                     << QString() << QStringLiteral("请填写短消息收件人");
    QTest::newRow("quote in recipient") << 1 << QStringLiteral("+861\"0086") << QStringLiteral("+8")
                                        << QString() << QStringLiteral("收件人") + badNumber;
    QTest::newRow("CR LF in recipient") << 1 << QStringLiteral("+8610086\r\nATH") << QString()
                                        << QString() << QStringLiteral("收件人") + badNumber;
    QTest::newRow("plus inside recipient") << 1 << QStringLiteral("86+10086") << QString()
                                           << QString() << QStringLiteral("收件人") + badNumber;
    QTest::newRow("short centre, 4-character recipient")
        << 1 << QStringLiteral("+861") << QStringLiteral("+86") << QString()
        << QStringLiteral("请填写短消息中心");
    QTest::newRow("Ctrl-Z in centre") << 1 << recipient << QStringLiteral("+86138\x1A") << QString()
                                      << QStringLiteral("短消息中心") + badNumber;
    QTest::newRow("letters in centre") << 1 << recipient << QStringLiteral("+86abc00") << QString()
                                       << QStringLiteral("短消息中心") + badNumber;
    QTest::newRow("empty text") << 1 << recipient << centre << QString()
                                << QStringLiteral("请填写短消息内容");
    const QString unsendable = QStringLiteral("短消息内容中有无法发送的字符(如表情符号),请删除后再发送");
    QTest::newRow("emoji") << 1 << recipient << centre << ok + QStringLiteral("😀") << unsendable;
    QTest::newRow("Thai") << 1 << recipient << centre << QStringLiteral("สวัสดี") << unsendable;
    QTest::newRow("euro sign") << 1 << recipient << centre << QStringLiteral("€5") << unsendable;
}

void TestSmsPage::shouldRefuseBadInputInOrderBeforeSending() {
    QFETCH(int, moduleReady);
    QFETCH(QString, recipient);
    QFETCH(QString, centre);
    QFETCH(QString, content);
    QFETCH(QString, message);
    f->dlg->m_bModuleReady = moduleReady;
    // Programmatic text bypasses the keyboard filter, as a paste of old
    // clipboard formats or a future edit could.
    m_editRecipient->setText(recipient);
    m_editCentre->setText(centre);
    m_editContent->setPlainText(content);

    ClickSend();
    QCOMPARE(f->messages, QStringList{message});
    QVERIFY(ButtonsEnabled());
    QCOMPARE(LoggedEntries(), 0);
    // The refused send armed nothing: a stray OK sends nothing either.
    m_page->SendMessage(WM_RSP_OK);
    QCOMPARE(LoggedEntries(), 0);
    QVERIFY(ButtonsEnabled());
}

void TestSmsPage::shouldBlameTheMissingConverterNotTheText() {
    f->dlg->m_bModuleReady = 1;
    m_editContent->setPlainText(QStringLiteral("你好"));
    // A Qt without ICU has no GBK converter at all.
    const char* previous = platform::SetGbkConverterName("quillet-no-such-converter");
    ClickSend();
    platform::SetGbkConverterName(previous);
    QCOMPARE(f->messages,
             QStringList{QStringLiteral("缺少GBK编码转换器(Qt未带ICU支持), 短信无法编码, 未发送")});
    QCOMPARE(LoggedEntries(), 0);
    QVERIFY(ButtonsEnabled());
}

void TestSmsPage::shouldIgnoreRepliesBeforeTheFirstSend() {
    for (int code : {WM_RSP_OK, WM_RSP_PROMPT, WM_RSP_ERROR, WM_RSP_OK, WM_RSP_OTHER})
        m_page->SendMessage(code);
    QCOMPARE(LoggedEntries(), 0);
    QVERIFY(ButtonsEnabled());
    QCOMPARE(f->messages, QStringList());
}

void TestSmsPage::shouldReenableButtonsSilentlyOnErrorAfterCmgs() {
    OpenPort();
    m_sim->SetError(QByteArrayLiteral("AT+CMGS"), 1);
    TypeContent(QStringLiteral("Hi"));
    ClickSend();
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->Received().endsWith("AT+CMGS=16\r\n"), kWaitMs);
    WaitUntilIdle();
    QCOMPARE(f->messages, QStringList());
    QVERIFY(m_sim->Submitted().isEmpty());
    QVERIFY(!m_sim->Received().contains(kHiPdu));
    // The send is over: a stray OK must not start it again.
    const int logged = LoggedEntries();
    m_page->SendMessage(WM_RSP_OK);
    QCOMPARE(LoggedEntries(), logged);

    // A new press starts again from the first command with a new body.
    m_sim->ClearReceived();
    m_editContent->setPlainText(QStringLiteral("你好"));
    ClickSend();
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->Submitted().size(), 1, kWaitMs);
    QCOMPARE(m_sim->Received(),
             SendSequence(16, QByteArrayLiteral(
                                  "0891683108100005F011000791680180F60008AA044F60597D")));
    QCOMPARE(m_sim->Submitted().first().text, QStringLiteral("你好"));
    WaitUntilIdle();
}

void TestSmsPage::shouldEndTheSendWhenThePortRefusesTheCommand() {
    // Identified earlier, port closed since: the first command is refused.
    OpenPort();
    f->dlg->ClosePort();
    TypeContent(QStringLiteral("Hi"));
    ClickSend();
    QCOMPARE(f->messages, QStringList{QStringLiteral("请先打开串口并初始化!")});
    QCOMPARE(LoggedEntries(), 1);
    // No reply can come, so the page must not wait for one.
    QVERIFY(ButtonsEnabled());
    m_page->SendMessage(WM_RSP_OK);
    QCOMPARE(LoggedEntries(), 1);
}

void TestSmsPage::shouldSeeARefusalEvenWhenAReplyIsHandledDuringTheBox() {
    // The port is open but not yet reading, so the first command is refused.
    // While the refusal box is up the worker starts and a reply is handled,
    // and the page's next command goes out: the first send stays refused.
    QVERIFY(f->dlg->Port().Open(&f->dlg->Line(), m_sim->DevicePath(), 115200));
    f->dlg->m_bModuleReady = 1;
    QStringList shown;
    bool nested = false;
    const platform::MessageSink outer = platform::SetMessageSink([&](QWidget*, const QString& text) {
        shown << text;
        if (nested)
            return;
        nested = true;
        QVERIFY(f->dlg->Port().StartWorker());
        f->dlg->OnSerialRx(WM_RSP_OK);
    });
    TypeContent(QStringLiteral("Hi"));
    ClickSend();
    platform::SetMessageSink(outer);
    QCOMPARE(shown, QStringList{QStringLiteral("请先打开串口并初始化!")});
    QVERIFY(ButtonsEnabled());
    // The nested command's reply arrives and continues nothing.
    // Rows: ATE0 refused, the nested read, AT+CSCA, its OK. Had the page
    // gone on, AT+CMGF would follow within the handling of that OK.
    QTRY_VERIFY_WITH_TIMEOUT(LoggedEntries() >= 4, kWaitMs);
    QCOMPARE(LoggedEntries(), 4);
    QVERIFY(m_sim->Received().endsWith("AT+CSCA=\"+8613800100500\"\r\n"));
    QVERIFY(m_sim->Submitted().isEmpty());
}

void TestSmsPage::shouldIgnoreAPromptNobodyAskedFor() {
    OpenPort();
    TypeContent(QStringLiteral("Hi"));
    ClickSend();
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->Submitted().size(), 1, kWaitMs);
    WaitUntilIdle();

    // A "> " after the send is over is no prompt of this page's: the body
    // is not sent again, and the page stays usable.
    const QByteArray body = kHiPdu + '\x1A';
    const int rows = LoggedEntries();
    m_sim->SendUnsolicited(QByteArrayLiteral("\r\n> \r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(LoggedEntries() > rows, kWaitMs);
    WaitUntilIdle();
    QCOMPARE(m_sim->Received().count(body), 1);
    QVERIFY(ButtonsEnabled());
    QCOMPARE(f->messages, QStringList());
}

void TestSmsPage::shouldAnnounceNewMessageWithoutDisturbingASend() {
    OpenPort();
    // The module takes its time over the centre: the notice lands mid-send.
    m_sim->SetSilent(QByteArrayLiteral("AT+CSCA"), 1);
    TypeContent(QStringLiteral("Hi"));
    ClickSend();
    // Waits run the event loop: the port's notifications need the UI thread.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_sim->Received().endsWith(QByteArrayLiteral("AT+CSCA=\"+8613800100500\"\r\n")), kWaitMs);

    const int index = m_sim->DeliverSms(QStringLiteral("+8613912345678"), QStringLiteral("你好"));
    QVERIFY(index > 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_page->findChild<QLabel*>(QStringLiteral("m_labelInbox"))->text().contains(
                                 QStringLiteral("有新短信")),
                             kWaitMs);
    QVERIFY(!m_btnSend->isEnabled());
    QVERIFY(!m_btnClear->isEnabled());

    // The late answer to AT+CSCA moves the send on from where it stood;
    // the announced message is read once the send is over.
    m_sim->SendUnsolicited(QByteArrayLiteral("\r\nOK\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->Submitted().size(), 1, kWaitMs);
    const QByteArray read = "AT+CMGF=0\r\nAT+CMGR=" + QByteArray::number(index) + "\r\n";
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->Received().endsWith(read), kWaitMs);
    QCOMPARE(m_sim->Received(), SendSequence(16, kHiPdu) + read);
    WaitUntilIdle();
    QCOMPARE(f->messages, QStringList()); // the inbox shows it: no box
}

void TestSmsPage::shouldListTheSimsMessagesJoiningTheParts() {
    OpenPort();
    auto* list = m_page->findChild<QTreeWidget*>(QStringLiteral("m_listInbox"));
    QVERIFY(list);
    QTest::mouseClick(m_page->findChild<QPushButton*>(QStringLiteral("m_btnRead")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 3, kWaitMs);
    WaitUntilIdle();
    QStringList senders;
    QStringList states;
    for (int i = 0; i < 3; ++i) {
        senders << list->topLevelItem(i)->text(1);
        states << list->topLevelItem(i)->data(0, Qt::AccessibleTextRole).toString(); // the cell shows a mark
    }
    QCOMPARE(senders, (QStringList{QStringLiteral("+8613800138000"), QStringLiteral("Quillet"),
                                   QStringLiteral("+8610086")}));
    QCOMPARE(states, (QStringList{QStringLiteral("未读"), QStringLiteral("已读"), QStringLiteral("未读")}));
    QCOMPARE(list->topLevelItem(1)->text(3), QStringLiteral("Code [42] {ok} ~5€"));
    // The long message, whole, in the box below when chosen.
    list->setCurrentItem(list->topLevelItem(2));
    QVERIFY(m_page->findChild<QPlainTextEdit*>(QStringLiteral("m_editMessage"))->toPlainText().startsWith(kLongText));
    QVERIFY(m_sim->Received().endsWith("AT+CMGF=0\r\nAT+CMGL=4\r\n"));

    // The listing's reads explain their PDUs in the table.
    // A PDU cut between two reads is explained in both rows: count each once.
    QSet<QString> notes;
    for (int row = 0; row < f->Model()->rowCount(); ++row) {
        const QString note = f->Model()->index(row, TrafficLogModel::ColData).data(Qt::ToolTipRole).toString();
        for (const QString& one : note.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
            notes.insert(one);
    }
    const QString all = QStringList(notes.values()).join(QLatin1Char('\n'));
    QCOMPARE(all.count(QStringLiteral("SMS-DELIVER")), 4);
    QVERIFY(all.contains(QStringLiteral("发件人: Quillet (字母数字)")));
    QVERIFY(all.contains(QStringLiteral("长短信: 第 2/2 部分")));
}

void TestSmsPage::shouldReadANewMessageWhenItArrives() {
    OpenPort();
    auto* list = m_page->findChild<QTreeWidget*>(QStringLiteral("m_listInbox"));
    const int index = m_sim->DeliverSms(QStringLiteral("+8613912345678"), QStringLiteral("新短信"));
    QVERIFY(index > 0);
    QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 1, kWaitMs);
    QCOMPARE(f->messages, QStringList());
    QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("新短信"));
    QVERIFY(m_sim->Received().endsWith("AT+CMGR=" + QByteArray::number(index) + "\r\n"));
    WaitUntilIdle();
    QVERIFY(m_page->findChild<QLabel*>(QStringLiteral("m_labelInbox"))->text().contains(
        QStringLiteral("新短信: +8613912345678")));
}

void TestSmsPage::shouldTellALongIncomingMessageOnceWhenWhole() {
    OpenPort();
    auto* list = m_page->findChild<QTreeWidget*>(QStringLiteral("m_listInbox"));
    auto* label = m_page->findChild<QLabel*>(QStringLiteral("m_labelInbox"));
    QStringList seen; // every text the inbox line showed
    QTimer watch;
    connect(&watch, &QTimer::timeout, label, [&] {
        if (seen.isEmpty() || seen.last() != label->text())
            seen << label->text();
    });
    watch.start(1);
    // Five parts, each stored and announced by its own +CMTI.
    const QString text = QStringLiteral("长短信的每一部分都有自己的通知。").repeated(20);
    QVERIFY(m_sim->DeliverSms(QStringLiteral("+8613912345678"), text) > 0);
    QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(label->text().contains(QStringLiteral("部分)")), kWaitMs);
    WaitUntilIdle();
    watch.stop();
    QCOMPARE(f->messages, QStringList()); // no box, none per part
    const int parts = list->topLevelItem(0)->data(0, Qt::UserRole).toList().size();
    QVERIFY(parts > 1);
    const QString told = QStringLiteral("新短信: +8613912345678 (%1 部分)").arg(parts);
    QVERIFY2(label->text().contains(told), qPrintable(label->text()));
    // Nothing was told before the message was whole.
    for (const QString& shown : seen)
        QVERIFY2(!shown.contains(QStringLiteral("新短信:")) || shown.contains(told), qPrintable(shown));
    const QString shot = qEnvironmentVariable("QUILLET_SMS_NEWS_SHOT");
    if (!shot.isEmpty())
        QVERIFY(f->dlg->grab().save(shot));
}

void TestSmsPage::shouldSayWhyTypingStopsAtSeventyCharacters() {
    auto* note = m_page->findChild<QLabel*>(QStringLiteral("m_labelLimit"));
    QVERIFY(note);
    const QString why = QStringLiteral("已达70字, 勾选“长短信”可发送更长的信息");
    TypeContent(QString(69, QLatin1Char('a')));
    QCOMPARE(note->text(), QString());
    TypeContent(QStringLiteral("bc")); // the 71st does not go in
    QCOMPARE(m_editContent->toPlainText().size(), 70);
    QCOMPARE(note->text(), why);
    QVERIFY(note->isVisible());
    // The whole note is in sight at the default size.
    const QRect needed = note->fontMetrics().boundingRect(QRect(0, 0, note->width(), 1000),
                                                          Qt::TextWordWrap | int(note->alignment()), why);
    QVERIFY2(needed.height() <= note->height(), qPrintable(QStringLiteral("%1 of %2").arg(needed.height()).arg(note->height())));
    const QString shot = qEnvironmentVariable("QUILLET_SMS_LIMIT_SHOT");
    if (!shot.isEmpty())
        QVERIFY(f->dlg->grab().save(shot));
    // Long messages lift the limit, and the note goes.
    m_page->findChild<QCheckBox*>(QStringLiteral("m_chkLong"))->setChecked(true);
    QCOMPARE(note->text(), QString());
    TypeContent(QStringLiteral("d"));
    QCOMPARE(m_editContent->toPlainText().size(), 71);
}

void TestSmsPage::shouldSendALongPlainTextInSevenBit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("dcs");
    QTest::newRow("160 in one") << QString(160, QLatin1Char('a')) << QStringLiteral("PDU[0]") << 1 << 0x00;
    QTest::newRow("161 in two") << QString(161, QLatin1Char('a')) << QStringLiteral("2条[145]") << 2 << 0x00;
    QTest::newRow("a euro sign is two") << QString(152, QLatin1Char('a')) + QChar(0x20AC) << QStringLiteral("PDU[6]") << 1 << 0x00;
    QTest::newRow("Chinese: UCS-2") << QStringLiteral("你") + QString(70, QLatin1Char('a')) << QStringLiteral("2条[63]") << 2 << 0x08;
}

void TestSmsPage::shouldSendALongPlainTextInSevenBit() {
    QFETCH(QString, text);
    QFETCH(QString, counter);
    QFETCH(int, parts);
    QFETCH(int, dcs);
    OpenPort();
    m_page->findChild<QCheckBox*>(QStringLiteral("m_chkLong"))->setChecked(true);
    m_editContent->setPlainText(text);
    QCOMPARE(m_editCounter->text(), counter);
    ClickSend();
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->Submitted().size(), parts, kWaitMs);
    WaitUntilIdle();
    QString joined;
    for (const sim::SubmittedSms& sms : m_sim->Submitted()) {
        QCOMPARE(sms.dcs, dcs);
        joined += sms.text;
    }
    QCOMPARE(joined, text);
    QCOMPARE(f->messages, QStringList());
}

void TestSmsPage::shouldSendALongMessageAsPartsThatJoin() {
    OpenPort();
    m_page->findChild<QCheckBox*>(QStringLiteral("m_chkLong"))->setChecked(true);
    const QString text = QStringLiteral("长消息分段发送,") + QString(140, QChar(0x6C49));
    m_editContent->setPlainText(text);
    QCOMPARE(m_editCounter->text(), QStringLiteral("3条[53]"));
    ClickSend();
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->Submitted().size(), 3, kWaitMs);
    WaitUntilIdle();
    // Joined by their headers, as a phone does: 05 00 03 <ref> <total> <seq>.
    QMap<int, QString> parts;
    QSet<int> references;
    for (const sim::SubmittedSms& sms : m_sim->Submitted()) {
        QCOMPARE(sms.udh.size(), 6);
        QCOMPARE(sms.udh.left(3), QByteArray("\x05\x00\x03", 3));
        QCOMPARE(static_cast<int>(sms.udh[4]), 3);
        references.insert(static_cast<unsigned char>(sms.udh[3]));
        parts.insert(sms.udh[5], sms.text);
        QCOMPARE(sms.destination, QStringLiteral("+8610086"));
    }
    QCOMPARE(references.size(), 1);
    QCOMPARE(parts.keys(), (QList<int>{1, 2, 3}));
    QCOMPARE(parts.values().join(QString()), text);
    QCOMPARE(m_sim->Received().count("AT+CMGS="), 3);
    QCOMPARE(f->messages, QStringList());

    // A sent part explains itself in the table.
    QString note;
    for (int row = 0; row < f->Model()->rowCount(); ++row)
        if (f->Model()->IsWrite(row) && f->Model()->Bytes(row).endsWith('\x1A'))
            note = f->Model()->index(row, TrafficLogModel::ColData).data(Qt::ToolTipRole).toString();
    QVERIFY(note.contains(QStringLiteral("SMS-SUBMIT")));
    QVERIFY(note.contains(QStringLiteral("长短信: 第 3/3 部分")));
}

void TestSmsPage::shouldReadAMessageThatCameWhileHiddenWhenOpened() {
    // Only a window that routes unsolicited codes to their page tells a
    // hidden page; its foot carries the notice.
    auto* notice = f->dlg->findChild<QLabel*>(QStringLiteral("labelNotice"));
    if (!notice)
        QSKIP("this window hands every reply to the page shown");
    OpenPort();
    f->ClickTab(0);
    auto* list = m_page->findChild<QTreeWidget*>(QStringLiteral("m_listInbox"));
    const int index = m_sim->DeliverSms(QStringLiteral("+8613912345678"), QStringLiteral("藏起来时收到"));
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible() && !notice->text().isEmpty(), kWaitMs);
    // No box, and nothing read while the page is hidden.
    QCOMPARE(f->messages, QStringList());
    QVERIFY(!m_sim->Received().contains("AT+CMGR"));
    QCOMPARE(list->topLevelItemCount(), 0);

    f->ClickTab(m_nSmsTab);
    QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 1, kWaitMs);
    QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("藏起来时收到"));
    QVERIFY(m_sim->Received().endsWith("AT+CMGR=" + QByteArray::number(index) + "\r\n"));
    WaitUntilIdle();
    QCOMPARE(f->messages, QStringList());
}

QTEST_MAIN(TestSmsPage)
#include "test_sms_page.moc"
