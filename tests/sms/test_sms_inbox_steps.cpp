// The SMS page's inbox and long messages driven reply by reply through a
// fake host: what it sends, when, and what the list then shows.
#include "support/FakePageHost.h"
#include "support/QuestionRecorder.h"

#include "codec/SmsPduDecoder.h"
#include "pages/CSmsPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// Gammu-made SMS-DELIVERs: "Hi" from +8613912345678, and the two parts of a
// concatenated UCS-2 message, reference 155 (tests/codec/make_sms_pdus.py).
const QByteArray kHi = "0891683108100005F0000D91683119325476F800004250106150300002C834";
const QByteArray kPart1 =
    "0891683108100005F0400D91683119325476F80008425010615030008C0500039B0201957F77ED4FE1957F77ED4FE195"
    "7F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE195"
    "7F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE195"
    "7F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F";
const QByteArray kPart2 =
    "0891683108100005F0400D91683119325476F8000842501061503000340500039B020277ED4FE1957F77ED4FE1957F77"
    "ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1";

QByteArray Header(const char* tag, int index, int stat, const QByteArray& pdu) {
    const QByteArray length = QByteArray::number(pdu.size() / 2 - 9);
    if (index < 0)
        return "\r\n" + QByteArray(tag) + ": " + QByteArray::number(stat) + ",," + length + "\r\n";
    return "\r\n" + QByteArray(tag) + ": " + QByteArray::number(index) + "," + QByteArray::number(stat) +
           ",," + length + "\r\n";
}

const QByteArray kOk = "\r\nOK\r\n";

// Answers the page's questions, keeping their texts; `during` runs while a
// question is open, as replies would arrive under a modal box.
} // namespace

class TestSmsInboxSteps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shouldReadANewMessageAtOnceOnlyWhenShownAndFree_data();
    void shouldReadANewMessageAtOnceOnlyWhenShownAndFree();
    void shouldReadAfterItsOwnSendEnds();
    void shouldListTheWholeStoreWhenANoticeLostItsIndex();
    void shouldGatherAListingOverManyReads();
    void shouldDeleteEveryPartOfOneMessageThenAll();
    void shouldAskBeforeDeletingAll_data();
    void shouldAskBeforeDeletingAll();
    void shouldReadANoticeFromTheStoreItNames();
    void shouldGiveUpWorkTheModuleKeepsRefusing();
    void shouldEndAReadOnAnErrorAndKeepTheList();
    void shouldGiveUpAReadWhoseExchangeEnded();
    void shouldSendALongMessageAsPartsWithOneReference();
    void shouldKeepTheLongTextWhenTheBoxIsUnticked();

private:
    QTreeWidget* List() const { return m_page->findChild<QTreeWidget*>(QStringLiteral("m_listInbox")); }
    QPushButton* Button(const char* name) const {
        return m_page->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QStringList Column(int column) const {
        QStringList out;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            out << List()->topLevelItem(i)->text(column);
        return out;
    }
    // The state in words, as the accessibility interface reads it; the cell
    // shows a mark.
    QStringList States() const {
        QStringList out;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            out << List()->topLevelItem(i)->data(0, Qt::AccessibleTextRole).toString();
        return out;
    }
    // Delivers a reply cut into reads of `size` bytes: every read but the
    // last holds no result code.
    void ReplyInReads(const QByteArray& reply, int size, int lastCode = WM_RSP_OK) {
        for (qsizetype at = 0; at < reply.size(); at += size) {
            const bool last = at + size >= reply.size();
            m_host->Reply(last ? lastCode : WM_RSP_OTHER, reply.mid(at, size));
        }
    }

    std::unique_ptr<FakePageHost> m_host;
    std::unique_ptr<MessageRecorder> m_rec;
    CSmsPage* m_page = nullptr;
};

void TestSmsInboxSteps::init() {
    m_host = std::make_unique<FakePageHost>();
    m_rec = std::make_unique<MessageRecorder>();
    m_page = m_host->Host(new CSmsPage);
    m_host->moduleReady = 1;
}

void TestSmsInboxSteps::cleanup() {
    m_host.reset();
    m_rec.reset();
}

void TestSmsInboxSteps::shouldReadANewMessageAtOnceOnlyWhenShownAndFree_data() {
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("lineIdle");
    QTest::newRow("shown and idle") << true << true;
    QTest::newRow("hidden") << false << true;
    QTest::newRow("shown, another page's command on the line") << true << false;
    QTest::newRow("hidden and busy") << false << false;
}

void TestSmsInboxSteps::shouldReadANewMessageAtOnceOnlyWhenShownAndFree() {
    QFETCH(bool, shown);
    QFETCH(bool, lineIdle);
    m_host->pageShown = shown;
    m_host->lineIdle = lineIdle;
    m_host->Reply(WM_RSP_NEW_SMS, "\r\n+CMTI: \"SM\",3\r\n");
    // No box: the inbox shows what came.
    QCOMPARE(m_rec->messages, QStringList());

    if (!(shown && lineIdle)) {
        QVERIFY(m_host->sent.isEmpty());
        // The user opens the page; the line frees up.
        m_host->pageShown = true;
        m_page->OnPageShown();
        QCOMPARE(m_host->sent.isEmpty(), !lineIdle);
        m_host->lineIdle = true;
        m_page->OnLineIdle();
    }
    QCOMPARE(m_host->sent, QList<QByteArray>{"AT+CMGF=0\r\n"});
    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(m_host->sent.last(), QByteArray("AT+CMGR=3\r\n"));
    // The reply comes in two reads, the first with no result code.
    ReplyInReads(Header("+CMGR", -1, 0, kHi) + kHi + "\r\n" + kOk, 20);
    QCOMPARE(Column(1), QStringList{QStringLiteral("+8613912345678")});
    QCOMPARE(Column(3), QStringList{QStringLiteral("Hi")});
    QCOMPARE(States(), QStringList{QStringLiteral("未读")});
    QCOMPARE(m_host->sent.size(), 2);
    QVERIFY(Button("m_btnSend")->isEnabled());
}

void TestSmsInboxSteps::shouldReadAfterItsOwnSendEnds() {
    m_page->findChild<QPlainTextEdit*>(QStringLiteral("m_editContent"))->setPlainText(QStringLiteral("Hi"));
    Button("m_btnSend")->click();
    m_host->Reply(WM_RSP_OK, kOk); // ATE0
    m_host->Reply(WM_RSP_NEW_SMS, "\r\n+CMTI: \"SM\",1\r\n\r\n+CMTI: \"SM\",2\r\n");
    QCOMPARE(m_rec->messages, QStringList());
    QCOMPARE(m_host->sent.size(), 2); // nothing came between
    m_host->Reply(WM_RSP_OK, kOk);
    m_host->Reply(WM_RSP_OK, kOk);
    m_host->Reply(WM_RSP_PROMPT, "\r\n> ");
    QCOMPARE(m_host->sent.size(), 5);
    m_host->Reply(WM_RSP_OK, "\r\n+CMGS: 7\r\n" + kOk);
    // The send is over: both notices are read, one after the other.
    QCOMPARE(m_host->sent.mid(5), QList<QByteArray>{"AT+CMGF=0\r\n"});
    m_host->Reply(WM_RSP_OK, kOk);
    m_host->Reply(WM_RSP_OK, Header("+CMGR", -1, 0, kPart2) + kPart2 + "\r\n" + kOk);
    m_host->Reply(WM_RSP_OK, kOk);
    m_host->Reply(WM_RSP_OK, Header("+CMGR", -1, 0, kPart1) + kPart1 + "\r\n" + kOk);
    QCOMPARE(m_host->sent.mid(5), (QList<QByteArray>{"AT+CMGF=0\r\n", "AT+CMGR=1\r\n", "AT+CMGF=0\r\n",
                                                     "AT+CMGR=2\r\n"}));
    QCOMPARE(Column(3).size(), 1);
    QCOMPARE(Column(3).first(), QStringLiteral("长短信").repeated(30).left(80));
}

void TestSmsInboxSteps::shouldListTheWholeStoreWhenANoticeLostItsIndex() {
    // Before a router frames lines, a notice can be cut between two reads.
    m_host->Reply(WM_RSP_NEW_SMS, "\r\n+CMTI: \"SM\",");
    QCOMPARE(m_host->sent, QList<QByteArray>{"AT+CMGF=0\r\n"});
    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(m_host->sent.last(), QByteArray("AT+CMGL=4\r\n"));
}

void TestSmsInboxSteps::shouldGatherAListingOverManyReads() {
    Button("m_btnRead")->click();
    QCOMPARE(m_host->sent, QList<QByteArray>{"AT+CMGF=0\r\n"});
    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(m_host->sent.last(), QByteArray("AT+CMGL=4\r\n"));
    // 30 messages, the parts of one long message far apart, with a notice
    // in the middle: about 3 KiB, read 1024 bytes at a time.
    QByteArray listing = "AT+CMGL=4\r\r\n";
    for (int i = 1; i <= 28; ++i)
        listing += Header("+CMGL", i, 1, kHi) + kHi + "\r\n";
    listing += Header("+CMGL", 29, 0, kPart2) + kPart2 + "\r\n\r\n+CMTI: \"SM\",31\r\n";
    listing += Header("+CMGL", 30, 0, kPart1) + kPart1 + "\r\n" + kOk;
    QVERIFY(listing.size() > 2 * 1024);
    ReplyInReads(listing, 1024);
    QCOMPARE(List()->topLevelItemCount(), 29);
    QCOMPARE(Column(3).last(), QStringLiteral("长短信").repeated(30).left(80));
    QCOMPARE(States().last(), QStringLiteral("未读"));
    // The notice that came with the listing is read next.
    QCOMPARE(m_host->sent.last(), QByteArray("AT+CMGF=0\r\n"));
    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(m_host->sent.last(), QByteArray("AT+CMGR=31\r\n"));
}

void TestSmsInboxSteps::shouldDeleteEveryPartOfOneMessageThenAll() {
    Button("m_btnRead")->click();
    m_host->Reply(WM_RSP_OK, kOk);
    m_host->Reply(WM_RSP_OK, Header("+CMGL", 2, 1, kPart2) + kPart2 + "\r\n" + Header("+CMGL", 4, 1, kHi) +
                                 kHi + "\r\n" + Header("+CMGL", 6, 1, kPart1) + kPart1 + "\r\n" + kOk);
    QCOMPARE(List()->topLevelItemCount(), 2);
    // Deleting needs a selection first.
    Button("m_btnDelete")->click();
    QCOMPARE(m_rec->messages, QStringList{QStringLiteral("请先在收件箱中选择要删除的短信")});

    List()->setCurrentItem(List()->topLevelItem(0)); // the long message
    auto* detail = m_page->findChild<QPlainTextEdit*>(QStringLiteral("m_editMessage"));
    QVERIFY(detail->toPlainText().contains(QStringLiteral("长短信").repeated(30)));
    const int before = static_cast<int>(m_host->sent.size());
    Button("m_btnDelete")->click();
    m_host->Reply(WM_RSP_OK, kOk);
    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(m_host->sent.mid(before), (QList<QByteArray>{"AT+CMGD=6\r\n", "AT+CMGD=2\r\n"}));
    QCOMPARE(Column(3), QStringList{QStringLiteral("Hi")});

    // All of them: a fresh listing for the count, the question, then one
    // command.
    QuestionRecorder questions;
    questions.answer = true;
    Button("m_btnDeleteAll")->click();
    QCOMPARE(m_host->sent.last(), QByteArray("AT+CMGF=0\r\n"));
    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(m_host->sent.last(), QByteArray("AT+CMGL=4\r\n"));
    m_host->Reply(WM_RSP_OK, Header("+CMGL", 4, 1, kHi) + kHi + "\r\n" + kOk);
    QCOMPARE(questions.asked.size(), 1);
    QCOMPARE(m_host->sent.last(), QByteArray("AT+CMGD=1,4\r\n"));
    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(List()->topLevelItemCount(), 0);
    QVERIFY(Button("m_btnDeleteAll")->isEnabled());
}

void TestSmsInboxSteps::shouldAskBeforeDeletingAll_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("noticeWhileAsking");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QList<QByteArray>>("after"); // what goes out after AT+CMGL=4
    QTest::addColumn<QStringList>("told");
    const QByteArray two = Header("+CMGL", 2, 1, kHi) + kHi + "\r\n" + Header("+CMGL", 4, 1, kPart1) + kPart1 +
                           "\r\n" + Header("+CMGL", 6, 0, kPart2) + kPart2 + "\r\n" + kOk;
    const QString question = QStringLiteral("短信存储中共有2条短信 (已列在收件箱中)。全部删除? 删除后无法恢复。");
    QTest::newRow("declined: nothing more") << WM_RSP_OK << two << false << false << QStringList{question}
                                            << QList<QByteArray>{} << QStringList{};
    QTest::newRow("agreed") << WM_RSP_OK << two << true << false << QStringList{question}
                            << QList<QByteArray>{"AT+CMGD=1,4\r\n"} << QStringList{};
    QTest::newRow("an empty store: no question") << WM_RSP_OK << kOk << true << false << QStringList{}
                                                 << QList<QByteArray>{} << QStringList{};
    QTest::newRow("a refused listing: no question")
        << WM_RSP_ERROR << QByteArray("\r\n+CMS ERROR: 500\r\n") << true << false << QStringList{}
        << QList<QByteArray>{} << QStringList{};
    // The count agreed to is no longer the store's: the new one is read.
    QTest::newRow("a message came while asking")
        << WM_RSP_OK << two << true << true << QStringList{question} << QList<QByteArray>{"AT+CMGF=0\r\n"}
        << QStringList{QStringLiteral("确认期间收到了新短信, 未删除任何短信; 请先查看新短信")};
}

void TestSmsInboxSteps::shouldAskBeforeDeletingAll() {
    QFETCH(int, code);
    QFETCH(QByteArray, listing);
    QFETCH(bool, answer);
    QFETCH(bool, noticeWhileAsking);
    QFETCH(QStringList, asked);
    QFETCH(QList<QByteArray>, after);
    QFETCH(QStringList, told);
    QuestionRecorder questions;
    questions.answer = answer;
    if (noticeWhileAsking)
        questions.during = [this] { m_host->Reply(WM_RSP_NEW_SMS, "\r\n+CMTI: \"SM\",7\r\n"); };
    Button("m_btnDeleteAll")->click();
    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(m_host->sent, (QList<QByteArray>{"AT+CMGF=0\r\n", "AT+CMGL=4\r\n"}));
    m_host->Reply(code, listing);
    QCOMPARE(questions.asked, asked);
    QCOMPARE(m_host->sent.mid(2), after);
    QCOMPARE(m_rec->messages, told);
    // The listing made for the question is shown.
    QCOMPARE(List()->topLevelItemCount(), code == WM_RSP_OK ? (listing == kOk ? 0 : 2) : 0);
    if (after.isEmpty()) {
        QVERIFY(Button("m_btnDeleteAll")->isEnabled());
        QVERIFY(Button("m_btnSend")->isEnabled());
        // A stray OK starts nothing.
        m_host->Reply(WM_RSP_OK, kOk);
        QCOMPARE(m_host->sent.size(), 2);
    }
}

void TestSmsInboxSteps::shouldReadANoticeFromTheStoreItNames() {
    m_host->Reply(WM_RSP_NEW_SMS, "\r\n+CMTI: \"ME\",3\r\n");
    // The user's store first, then the one named, then back.
    QCOMPARE(m_host->sent, QList<QByteArray>{"AT+CPMS?\r\n"});
    m_host->Reply(WM_RSP_OK, "\r\n+CPMS: \"SM\",3,30,\"SM\",3,30,\"SM\",3,30\r\n" + kOk);
    QCOMPARE(m_host->sent.last(), QByteArray("AT+CPMS=\"ME\"\r\n"));
    m_host->Reply(WM_RSP_OK, "\r\n+CPMS: 1,50,3,30,3,30\r\n" + kOk);
    QCOMPARE(m_host->sent.last(), QByteArray("AT+CMGF=0\r\n"));
    m_host->Reply(WM_RSP_OK, kOk);
    QCOMPARE(m_host->sent.last(), QByteArray("AT+CMGR=3\r\n"));
    QVERIFY(!Button("m_btnSend")->isEnabled());
    m_host->Reply(WM_RSP_OK, Header("+CMGR", -1, 0, kHi) + kHi + "\r\n" + kOk);
    QCOMPARE(m_host->sent.last(), QByteArray("AT+CPMS=\"SM\"\r\n"));
    m_host->Reply(WM_RSP_OK, "\r\n+CPMS: 3,30,3,30,3,30\r\n" + kOk);
    QCOMPARE(m_host->sent.size(), 5);
    QCOMPARE(Column(3), QStringList{QStringLiteral("Hi")});
    QVERIFY(Button("m_btnSend")->isEnabled());

    // A notice naming the SIM's store needs no switching.
    m_host->Reply(WM_RSP_NEW_SMS, "\r\n+CMTI: \"SM\",3\r\n");
    QCOMPARE(m_host->sent.mid(5), QList<QByteArray>{"AT+CMGF=0\r\n"});
    m_host->Reply(WM_RSP_OK, kOk);
    m_host->Reply(WM_RSP_OK, Header("+CMGR", -1, 0, kHi) + kHi + "\r\n" + kOk);
    QCOMPARE(m_host->sent.mid(5), (QList<QByteArray>{"AT+CMGF=0\r\n", "AT+CMGR=3\r\n"}));
    // Slot 3 of each store: two messages.
    QCOMPARE(Column(3), (QStringList{QStringLiteral("Hi"), QStringLiteral("Hi")}));
}

void TestSmsInboxSteps::shouldEndAReadOnAnErrorAndKeepTheList() {
    Button("m_btnRead")->click();
    m_host->Reply(WM_RSP_OK, kOk);
    m_host->Reply(WM_RSP_OK, Header("+CMGL", 4, 1, kHi) + kHi + "\r\n" + kOk);
    Button("m_btnRead")->click();
    m_host->Reply(WM_RSP_OK, kOk);
    m_host->Reply(WM_RSP_ERROR, "\r\n+CMS ERROR: 500\r\n");
    QCOMPARE(List()->topLevelItemCount(), 1);
    QVERIFY(Button("m_btnRead")->isEnabled());
    QVERIFY(m_page->findChild<QLabel*>(QStringLiteral("m_labelInbox"))->text().contains(QStringLiteral("读取失败")));
    // Stray replies start nothing.
    const int sent = static_cast<int>(m_host->sent.size());
    m_host->Reply(WM_RSP_OK, kOk);
    m_host->Reply(WM_RSP_PROMPT, "\r\n> ");
    QCOMPARE(m_host->sent.size(), sent);
}

void TestSmsInboxSteps::shouldGiveUpAReadWhoseExchangeEnded() {
    Button("m_btnRead")->click();
    m_host->Reply(WM_RSP_OK, kOk);
    // Part of the listing came, then the module fell silent: the window
    // ends the exchange at its time.
    m_host->Reply(WM_RSP_OTHER, Header("+CMGL", 1, 1, kHi));
    m_page->OnExchangeEnded(ExchangeEnd::TimedOut, "AT+CMGL=4");
    QVERIFY(Button("m_btnRead")->isEnabled());
    QVERIFY(m_page->findChild<QLabel*>(QStringLiteral("m_labelInbox"))->text().contains(DescribeExchangeEnd(ExchangeEnd::TimedOut)));
    // A later stray reply is nobody's listing.
    const int sent = static_cast<int>(m_host->sent.size());
    m_host->Reply(WM_RSP_OK, Header("+CMGL", 1, 1, kHi) + kHi + "\r\n" + kOk);
    QCOMPARE(List()->topLevelItemCount(), 0);
    QCOMPARE(m_host->sent.size(), sent);
    // A read starts afresh: the half listing is forgotten.
    Button("m_btnRead")->click();
    m_host->Reply(WM_RSP_OK, kOk);
    m_host->Reply(WM_RSP_OK, Header("+CMGL", 1, 1, kHi) + kHi + "\r\n" + kOk);
    QCOMPARE(List()->topLevelItemCount(), 1);
}

void TestSmsInboxSteps::shouldSendALongMessageAsPartsWithOneReference() {
    auto* content = m_page->findChild<QPlainTextEdit*>(QStringLiteral("m_editContent"));
    auto* counter = m_page->findChild<QLineEdit*>(QStringLiteral("m_editCounter"));
    auto* longBox = m_page->findChild<QCheckBox*>(QStringLiteral("m_chkLong"));
    QVERIFY(!longBox->isChecked());
    longBox->setChecked(true);
    const QString text = QString(100, QChar(0x4E2D));
    content->setPlainText(text);
    QCOMPARE(content->toPlainText(), text);
    QCOMPARE(counter->text(), QStringLiteral("2条[34]"));

    for (int message = 0; message < 2; ++message) {
        const int start = static_cast<int>(m_host->sent.size());
        Button("m_btnSend")->click();
        for (int i = 0; i < 3; ++i)
            m_host->Reply(WM_RSP_OK, kOk);
        for (int part = 0; part < 2; ++part) {
            m_host->Reply(WM_RSP_PROMPT, "\r\n> ");
            QVERIFY(!Button("m_btnSend")->isEnabled());
            m_host->Reply(WM_RSP_OK, "\r\n+CMGS: 1\r\n" + kOk);
        }
        QVERIFY(Button("m_btnSend")->isEnabled());
        const QList<QByteArray> sent = m_host->sent.mid(start);
        QCOMPARE(sent.size(), 7);
        QString joined;
        int reference = -1;
        for (int part = 0; part < 2; ++part) {
            const QByteArray body = sent[4 + 2 * part];
            QVERIFY(body.endsWith('\x1A'));
            const SmsDecodeResult r = DecodeSmsPdu(body.chopped(1), SmsDirection::ToNetwork);
            QVERIFY(r.ok());
            QCOMPARE(sent[3 + 2 * part], "AT+CMGS=" + QByteArray::number(r.sms.tpduLength) + "\r\n");
            QCOMPARE(r.sms.concat->sequence, part + 1);
            QCOMPARE(r.sms.concat->total, 2);
            if (reference >= 0)
                QCOMPARE(r.sms.concat->reference, reference);
            reference = r.sms.concat->reference;
            joined += r.sms.text;
        }
        QCOMPARE(joined, text);
        static int previous = -1;
        // A new message, a new reference.
        QVERIFY(reference != previous);
        previous = reference;
    }
}

void TestSmsInboxSteps::shouldKeepTheLongTextWhenTheBoxIsUnticked() {
    auto* content = m_page->findChild<QPlainTextEdit*>(QStringLiteral("m_editContent"));
    auto* longBox = m_page->findChild<QCheckBox*>(QStringLiteral("m_chkLong"));
    longBox->setChecked(true);
    content->setPlainText(QString(90, QLatin1Char('a')));
    longBox->setChecked(false);
    QCOMPARE(m_rec->messages, QStringList{QStringLiteral("短消息内容超过70个字符, 请先删减后再取消长短信")});
    QVERIFY(longBox->isChecked());
    QCOMPARE(content->toPlainText().size(), 90);
    // Short enough: the box goes off and the limit of 70 holds again.
    content->setPlainText(QString(60, QLatin1Char('a')));
    longBox->setChecked(false);
    QVERIFY(!longBox->isChecked());
    content->setPlainText(QString(80, QLatin1Char('b')));
    QCOMPARE(content->toPlainText().size(), 70);
    QCOMPARE(m_page->findChild<QLineEdit*>(QStringLiteral("m_editCounter"))->text(), QStringLiteral("PDU[0]"));
}

void TestSmsInboxSteps::shouldGiveUpWorkTheModuleKeepsRefusing() {
    const QByteArray error = "\r\nERROR\r\n";
    // A listing owed by a notice that lost its index, refused: not asked
    // for again and again.
    m_host->Reply(WM_RSP_NEW_SMS, "\r\n+CMTI: \"SM\",");
    m_host->Reply(WM_RSP_OK, kOk);
    m_host->Reply(WM_RSP_ERROR, "\r\n+CMS ERROR: 310\r\n");
    QCOMPARE(m_host->sent, (QList<QByteArray>{"AT+CMGF=0\r\n", "AT+CMGL=4\r\n"}));

    // A read refused before the module answered it is tried again, a few
    // times; one the module answered with a refusal is not.
    m_host->sent.clear();
    m_host->Reply(WM_RSP_NEW_SMS, "\r\n+CMTI: \"SM\",3\r\n");
    for (int attempt = 0; attempt < 3; ++attempt) {
        QCOMPARE(m_host->sent.size(), attempt + 1);
        QCOMPARE(m_host->sent.last(), QByteArray("AT+CMGF=0\r\n"));
        m_host->Reply(WM_RSP_ERROR, error);
    }
    QCOMPARE(m_host->sent.size(), 3);
    QVERIFY(Button("m_btnRead")->isEnabled());

    m_host->sent.clear();
    m_host->Reply(WM_RSP_NEW_SMS, "\r\n+CMTI: \"SM\",4\r\n");
    m_host->Reply(WM_RSP_OK, kOk);
    m_host->Reply(WM_RSP_ERROR, "\r\n+CMS ERROR: 321\r\n");
    QCOMPARE(m_host->sent, (QList<QByteArray>{"AT+CMGF=0\r\n", "AT+CMGR=4\r\n"}));
    QVERIFY(Button("m_btnSend")->isEnabled());
}

QTEST_MAIN(TestSmsInboxSteps)
#include "test_sms_inbox_steps.moc"
