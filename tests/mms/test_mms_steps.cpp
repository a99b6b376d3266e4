// The MMS page's send sequence reply by reply through a fake host: no
// window, no port, every command and payload recorded as handed over.
#include "mms/MmsSequence.h"
#include "support/FakePageHost.h"
#include "support/MmsPictures.h"

#include "pages/CMmsPage.h"
#include "picture/CPictureCtrl.h"
#include "serial/ReplyCodes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// A GIF that announces a 65535 x 65535 screen: over any preview's budget.
QByteArray HugeScreenGif() {
    // The file is tiny, with one image of 1 x 1, but its screen of 65535 x 65535 would need
    // 4294836225 pixels. It thus fails on the pixel budget, not on the file size. The bytes are
    // copied into the result because the builder ends with this function.
    GifBuilder gif(65535, 65535);
    gif.Image(0, 0, 1, 1, 1).Trailer();
    return QByteArray(reinterpret_cast<const char*>(gif.Data()),
                      static_cast<qsizetype>(gif.Size()));
}

} // namespace

using mmstest::ComposeCommands;
using mmstest::kDefaultText;
using mmstest::SetUpCommands;

// A click makes the page hand its first command to the fake host, which appends it to sent, with
// the matching number in wParams. Each Reply() then drives the page one step on, and the effect
// can be checked on the next line without waiting. With a picture, the index in sent equals the
// step number in the status label: 11 announces the picture, 12 carries its bytes, 13 announces
// the text. Without one, the entries after the set-up move up by two.
class TestMmsSteps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void shouldStartWithDefaultsAndNameEveryControl();
    void shouldSendTheWholeTableWithoutAPicture();
    void shouldAnnounceThePictureByItsKind_data();
    void shouldAnnounceThePictureByItsKind();
    void shouldUploadTheAnnouncedTextEvenIfItChangesMeanwhile();
    void shouldRefuseInOrderBeforeSending_data();
    void shouldRefuseInOrderBeforeSending();
    void shouldGoOnAfterErrorOnlyWhereAllowed_data();
    void shouldGoOnAfterErrorOnlyWhereAllowed();
    void shouldIgnoreRepliesBeforeTheFirstSendAndAfterTheLast();
    void shouldEndTheSendWhenThePortRefuses_data();
    void shouldEndTheSendWhenThePortRefuses();
    void shouldStartOverWhenSendIsPressedMidway();
    void shouldRefuseAPictureOverTheBufferWhenChosen();
    void shouldKeepTheOldPictureAndKindWhenAFileCannotBeRead();
    void shouldKeepTheOldPictureAndKindWhenItsPixelsAreRefused_data();
    void shouldKeepTheOldPictureAndKindWhenItsPixelsAreRefused();
    void shouldRefuseAValueThatWouldBreakItsQuotes_data();
    void shouldRefuseAValueThatWouldBreakItsQuotes();
    void shouldEndTheSendWithAWordWhenThePortCloses_data();
    void shouldEndTheSendWithAWordWhenThePortCloses();
    void shouldClearTextAndPictureButKeepTheSubject();
    void shouldEndSilentlyWhenTheSubjectIsEmptiedMidway();
    void shouldShowUploadProgressUntilTheModuleConfirms();

private:
    CMmsPage* NewPage();
    // Answers every command as the module does (CONNECT to a download,
    // OK to the rest) until the page stops sending.
    void RunToEnd();
    // Goes through a real mouse click, so the button's own connection to the page is tested too.
    void Click(const char* button) {
        QTest::mouseClick(Child<QPushButton>(button), Qt::LeftButton);
    }
    // Gives null when no child has both this name and this type. Most callers use the result
    // directly, so renaming a control in the page breaks these tests.
    template <class T> T* Child(const char* name) {
        return m_page->findChild<T*>(QString::fromLatin1(name));
    }

    // Collects the message boxes, so that a test can compare their texts and no box waits for a
    // user.
    std::unique_ptr<MessageRecorder> m_rec;
    std::unique_ptr<FakePageHost> m_host;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Borrowed: the page is handed to m_host in NewPage(), and the tests never delete it.
    CMmsPage* m_page = nullptr;
};

// The recorder is made before the page, so it is in place for anything the page reports from its
// construction on. The ready flag is set because a send is otherwise refused at the first check.
void TestMmsSteps::init() {
    m_rec = std::make_unique<MessageRecorder>();
    m_host = std::make_unique<FakePageHost>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_page = NewPage();
    m_host->moduleReady = 1;
}

// The host goes before the recorder, so a message raised during its teardown still finds the
// recorder alive.
void TestMmsSteps::cleanup() {
    m_host.reset();
    m_rec.reset();
    m_dir.reset();
}

CMmsPage* TestMmsSteps::NewPage() {
    return m_host->Host(new CMmsPage);
}

// Needs at least one entry in sent while the page is still sending, so a click has to come first.
// It does nothing when the send is already over. A send with a picture makes 20 transmits, so 40
// rounds are ample, and a page that never finishes fails the checks that follow instead of hanging
// the run.
void TestMmsSteps::RunToEnd() {
    for (int guard = 0; guard < 40 && m_page->Step() < CMmsPage::kStepOver; ++guard) {
        // Only the announcement is answered with CONNECT. The payload that follows it does not
        // start with AT+CMMSDOWN and gets OK like an ordinary command.
        const bool download = m_host->sent.last().startsWith("AT+CMMSDOWN");
        m_host->Reply(download ? WM_RSP_CONNECT : WM_RSP_OK,
                      download ? QByteArrayLiteral("\r\nCONNECT\r\n")
                               : QByteArrayLiteral("\r\nOK\r\n"));
    }
}

void TestMmsSteps::shouldStartWithDefaultsAndNameEveryControl() {
    struct Edit {
        const char* name;
        QString text;
        QString accessible;
    };
    // The labels are compared as accessible names, which is what a screen reader gets for a field
    // that has no text of its own to describe it.
    const Edit edits[] = {
        {"m_editMmsc", QStringLiteral("mmsc.monternet.com"), QStringLiteral("彩信息中心")},
        {"m_editRecipient", QStringLiteral("13800138000"), QStringLiteral("彩信收件人")},
        {"m_editCc", QStringLiteral("cc@example.com"), QStringLiteral("抄送")},
        {"m_editSubject", QStringLiteral("彩信测试"), QStringLiteral("主题")}};
    for (const Edit& e : edits) {
        auto* edit = Child<QLineEdit>(e.name);
        QVERIFY2(edit, e.name);
        QCOMPARE(edit->text(), e.text);
        QCOMPARE(edit->accessibleName(), e.accessible);
        // No limit of the page's own: a long subject is not cut.
        QVERIFY(edit->maxLength() > 100000);
    }
    QCOMPARE(Child<QPlainTextEdit>("m_editContent")->toPlainText(), kDefaultText);
    QCOMPARE(Child<QPlainTextEdit>("m_editContent")->accessibleName(), QStringLiteral("内容"));
    QCOMPARE(Child<CPictureCtrl>("m_picture")->accessibleName(), QStringLiteral("图片"));
    for (const char* b : {"m_btnClear", "m_btnOpen", "m_btnSend"})
        QCOMPARE(Child<QPushButton>(b)->accessibleName(), Child<QPushButton>(b)->text());
    // Digits only from the keyboard.
    auto* recipient = Child<QLineEdit>("m_editRecipient");
    // Keys are sent one by one, as setText() would bypass the filter. The plus, the space, the
    // quote and the letter are dropped, and 8, 6, 1, 3, 9, 1 remain.
    recipient->clear();
    QTest::keyClicks(recipient, QStringLiteral("+86 139\"a1"));
    QCOMPARE(recipient->text(), QStringLiteral("861391"));
}

// Compares the complete list of transmits with the expected sequence, then checks the number
// handed over with some of them. The copy field is filled with a marker so that its absence from
// every transmit can be proved.
void TestMmsSteps::shouldSendTheWholeTableWithoutAPicture() {
    Child<QLineEdit>("m_editCc")->setText(QStringLiteral("copy-address-never-sent"));
    Click("m_btnSend");
    RunToEnd();
    QCOMPARE(m_host->sent, SetUpCommands() + ComposeCommands(kDefaultText));
    // Payloads go by their count, commands as text.
    const QByteArray textPayload = mmstest::Utf16LeWithBom(kDefaultText + CMmsPage::Footer());
    // The eleven set-up commands take the indexes 0 to 10. Without a picture, 11 announces the
    // text, 12 is its payload, 13 announces the title and 14 is the title's payload of 10 bytes.
    // The command at 13 carries 0.
    QCOMPARE(m_host->wParams[12], static_cast<std::uint32_t>(textPayload.size()));
    QCOMPARE(m_host->wParams[14], 10u);
    QCOMPARE(m_host->wParams[13], 0u);
    QCOMPARE(m_rec->messages, QStringList());
    QCOMPARE(m_page->Step(), static_cast<int>(CMmsPage::kStepOver));
    for (const QByteArray& s : m_host->sent)
        QVERIFY(!s.contains("copy-address"));
    // The footer: four lines of a label, a full-width colon and a value.
    const QStringList footer = CMmsPage::Footer().split(QLatin1Char('\n'));
    // The footer starts with a line feed, which sets it apart from the user's text, so splitting
    // gives an empty first part and then the four lines.
    QCOMPARE(footer.size(), 5);
    QVERIFY(footer[0].isEmpty());
    for (int i = 1; i < 5; ++i)
        QVERIFY2(footer[i].contains(QChar(0xFF1A)), qPrintable(footer[i]));
}

// The kind comes from the file name alone, whatever the bytes are. The third value of the command
// is the time allowed in milliseconds: 50000 for .jpg and 5000 for the others, raised when the
// line needs longer.
void TestMmsSteps::shouldAnnounceThePictureByItsKind_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QByteArray>("command");

    const QByteArray jpeg20000 = mmstest::PaddedTo(mmstest::Jpeg(), 20000);
    const QByteArray gif = mmstest::AnimatedGif();
    const QByteArray gifSize = QByteArray::number(gif.size());
    // At 115200 baud 20000 bytes take under two seconds, so the basic 50000 stays.
    QTest::newRow("JPEG of 20000 bytes")
        << "a.jpg" << jpeg20000 << 115200
        << QByteArray("AT+CMMSDOWN=\"PIC\",20000,50000,\"image<m>.jpg\"\r\n");
    // The mixed-case extension counts as .gif, and the name sent is always in lower case.
    QTest::newRow("GIF, mixed case")
        << "b.Gif" << gif << 115200
        << "AT+CMMSDOWN=\"PIC\"," + gifSize + ",5000,\"image<m>.gif\"\r\n";
    QTest::newRow("upper-case JPG")
        << "c.JPG" << jpeg20000 << 115200
        << QByteArray("AT+CMMSDOWN=\"PIC\",20000,50000,\"image<m>.jpg\"\r\n");
    // Only .jpg and .gif get a name in the command. This extension is sent without one and with
    // the shorter time, although the bytes are the same JPEG as above.
    QTest::newRow("JPEG extension")
        << "d.JPEG" << jpeg20000 << 115200 << QByteArray("AT+CMMSDOWN=\"PIC\",20000,5000\r\n");
    // GIF bytes under another extension are not recognised as a GIF: the announcement has no name.
    QTest::newRow("png") << "e.png" << gif << 115200
                         << "AT+CMMSDOWN=\"PIC\"," + gifSize + ",5000\r\n";
    // Read but not decodable: attached all the same, sent as named.
    QTest::newRow("text named .jpg")
        << "f.jpg" << QByteArray("not a picture\r\nOK\r\n") << 115200
        << QByteArray("AT+CMMSDOWN=\"PIC\",19,50000,\"image<m>.jpg\"\r\n");
    // The module must be given time for the whole payload at the line rate:
    // 1 MiB at 115200 baud is 91 s on the line.
    QTest::newRow("1 MiB JPEG at 115200")
        << "g.jpg" << mmstest::PaddedTo(mmstest::Jpeg(), 0x100000) << 115200
        << QByteArray("AT+CMMSDOWN=\"PIC\",1048576,116000,\"image<m>.jpg\"\r\n");
    // With ten bits per byte, 65536 bytes need about 68 s at 9600 baud. The usual 5000 ms would
    // run out long before that, so 88000 is announced.
    QTest::newRow("64 KiB GIF at 9600")
        << "h.gif" << mmstest::PaddedTo(gif, 65536) << 9600
        << QByteArray("AT+CMMSDOWN=\"PIC\",65536,88000,\"image<m>.gif\"\r\n");
}

void TestMmsSteps::shouldAnnounceThePictureByItsKind() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, baud);
    QFETCH(QByteArray, command);
    // The rate has to be known before the send, since the announcement's time limit is worked out
    // from it.
    m_page->SetLineRate(baud);
    // The result is not checked here; the bytes found at index 12 prove that the file was
    // attached.
    m_page->LoadPicture(mmstest::WriteFile(m_dir->path(), name, bytes));
    Click("m_btnSend");
    RunToEnd();
    const QList<QByteArray> setUp = SetUpCommands();
    QCOMPARE(m_host->sent.mid(0, setUp.size()), setUp);
    // value() gives an empty array when the index is out of range, so a send that stopped early
    // fails the comparison instead of aborting the program.
    QCOMPARE(m_host->sent.value(11), command);
    QCOMPARE(m_host->sent.value(12), bytes);
    QCOMPARE(m_host->wParams.value(12), static_cast<std::uint32_t>(bytes.size()));
    // From index 13 on, the sequence has to be the same as without a picture.
    QCOMPARE(m_host->sent.mid(13), ComposeCommands(kDefaultText));
    QCOMPARE(m_rec->messages, QStringList());
}

// The module counts the bytes it was promised. If the page built the payload again at the CONNECT,
// a text changed in between would no longer match the announced size.
void TestMmsSteps::shouldUploadTheAnnouncedTextEvenIfItChangesMeanwhile() {
    auto* content = Child<QPlainTextEdit>("m_editContent");
    content->setPlainText(QStringLiteral("Hi"));
    Click("m_btnSend");
    while (!m_host->sent.last().startsWith("AT+CMMSDOWN=\"TEXT\""))
        m_host->Reply(WM_RSP_OK, "\r\nOK\r\n");
    // The helper always puts the byte-order mark in front; mid(2) takes it off, because the
    // payload has a single mark at its very start.
    const QByteArray footer = mmstest::Utf16LeWithBom(CMmsPage::Footer()).mid(2);
    // The sum is 4 bytes for "Hi", the footer, and 2 for the byte-order mark.
    QCOMPARE(m_host->sent.last(),
             "AT+CMMSDOWN=\"TEXT\"," + QByteArray::number(4 + footer.size() + 2) + ",10000\r\n");
    // Typed between the announcement and the CONNECT: the announced bytes go.
    content->setPlainText(QStringLiteral("Hello, a longer text"));
    m_host->Reply(WM_RSP_CONNECT, "\r\nCONNECT\r\n");
    const QByteArray payload = m_host->sent.last();
    // Read in pairs: the mark, H, i, and the line feed that opens the footer.
    QVERIFY(payload.startsWith(QByteArray::fromHex("FFFE480069000A00")));
    QCOMPARE(payload, QByteArray::fromHex("FFFE48006900") + footer);
}

void TestMmsSteps::shouldRefuseInOrderBeforeSending_data() {
    QTest::addColumn<int>("moduleReady");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("centre");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("message");
    // Each row breaks everything checked later, so the order shows.
    QTest::newRow("module") << 0 << ""
                            << ""
                            << ""
                            << "" << QStringLiteral("模块尚未被初始化");
    QTest::newRow("recipient") << 1 << ""
                               << ""
                               << ""
                               << "" << QStringLiteral("请输入彩信收件人");
    QTest::newRow("centre") << 1 << "1"
                            << ""
                            << ""
                            << "" << QStringLiteral("请输里彩信中心地址");
    QTest::newRow("subject") << 1 << "1"
                             << "m"
                             << ""
                             << "" << QStringLiteral("请输入彩信主题");
    QTest::newRow("text") << 1 << "1"
                          << "m"
                          << "s"
                          << "" << QStringLiteral("请输入彩信文本内容");
    const QString unsendable =
        QStringLiteral("彩信主题或内容中有无法发送的字符(如表情符号),请删除后再发送");
    // In this row only the text is bad and in the next only the subject, so together they show
    // that both fields are checked.
    QTest::newRow("emoji in the text") << 1 << "1"
                                       << "m"
                                       << "s" << QStringLiteral("Hi 😀") << unsendable;
    QTest::newRow("euro sign in the subject") << 1 << "1"
                                              << "m" << QStringLiteral("€5") << "t" << unsendable;
}

// The module flag and all four fields come from the row and are set before the click. Exactly one
// message is expected, even when several fields are wrong.
void TestMmsSteps::shouldRefuseInOrderBeforeSending() {
    QFETCH(int, moduleReady);
    QFETCH(QString, recipient);
    QFETCH(QString, centre);
    QFETCH(QString, subject);
    QFETCH(QString, content);
    QFETCH(QString, message);
    m_host->moduleReady = moduleReady;
    Child<QLineEdit>("m_editRecipient")->setText(recipient);
    Child<QLineEdit>("m_editMmsc")->setText(centre);
    Child<QLineEdit>("m_editSubject")->setText(subject);
    Child<QPlainTextEdit>("m_editContent")->setPlainText(content);
    Click("m_btnSend");
    QCOMPARE(m_rec->messages, QStringList{message});
    QCOMPARE(m_host->sent, QList<QByteArray>());
    // Nothing was armed.
    m_host->Reply(WM_RSP_OK, "\r\nOK\r\n");
    // Both codes are tried, since a step may wait for either of them.
    m_host->Reply(WM_RSP_CONNECT, "\r\nCONNECT\r\n");
    QCOMPARE(m_host->sent, QList<QByteArray>());
}

// The first two rows are the commands whose ERROR is passed over. The other three stop the send,
// at its start, in the set-up and at the final sending.
void TestMmsSteps::shouldGoOnAfterErrorOnlyWhereAllowed_data() {
    QTest::addColumn<QByteArray>("failing");
    QTest::addColumn<QByteArray>("next"); // empty: the send stops with a box
    QTest::newRow("CMMSTERM") << QByteArray("AT+CMMSTERM\r\n") << QByteArray("AT+CMMSINIT\r\n");
    QTest::newRow("SAPBR=1,1") << QByteArray("AT+SAPBR=1,1\r\n") << QByteArray("AT+SAPBR=2,1\r\n");
    QTest::newRow("CMMSINIT") << QByteArray("AT+CMMSINIT\r\n") << QByteArray();
    QTest::newRow("ATE0") << QByteArray("ATE0\r\n") << QByteArray();
    QTest::newRow("CMMSSEND") << QByteArray("AT+CMMSSEND\r\n") << QByteArray();
}

// Drives the send until the failing command is the last one out, answers that one with ERROR, and
// then follows one of two paths: on to the end, or a stop with a box.
void TestMmsSteps::shouldGoOnAfterErrorOnlyWhereAllowed() {
    QFETCH(QByteArray, failing);
    QFETCH(QByteArray, next);
    Click("m_btnSend");
    // The failing command is compared before each reply, so it is still unanswered when the loop
    // ends. For ATE0 the loop body never runs, because the click has already sent it.
    for (int guard = 0; guard < 40 && m_host->sent.last() != failing; ++guard) {
        const bool download = m_host->sent.last().startsWith("AT+CMMSDOWN");
        // The same text goes with both codes: the page has to follow the code, not the words.
        m_host->Reply(download ? WM_RSP_CONNECT : WM_RSP_OK, "\r\nOK\r\n");
    }
    QCOMPARE(m_host->sent.last(), failing);
    const int step = m_page->Step();
    const qsizetype count = m_host->sent.size();
    m_host->Reply(WM_RSP_ERROR, "\r\nERROR\r\n");
    if (!next.isEmpty()) {
        QCOMPARE(m_host->sent.last(), next);
        QCOMPARE(m_rec->messages, QStringList());
        // Going on by one command is not enough; the rest of the sequence has to run through to
        // its closing command.
        RunToEnd();
        QCOMPARE(m_host->sent.last(), QByteArray("AT+CMMSEDIT=0\r\n"));
        return;
    }
    QCOMPARE(m_rec->messages, QStringList{QStringLiteral("彩信发送失败")});
    QCOMPARE(m_host->sent.size(), count);
    QCOMPARE(m_page->Step(), step); // stands where it failed
    // The failing command is trimmed because the label shows it without its line end.
    QVERIFY(Child<QLabel>("labelStatus")->text().contains(QString::fromLatin1(failing.trimmed())));
    // A new press starts over from the first command.
    Click("m_btnSend");
    QCOMPARE(m_host->sent.last(), QByteArray("ATE0\r\n"));
}

// Replies can also belong to commands from elsewhere in the program. Outside a send the page must
// ignore them, so all codes are tried both before the first click and after the last step.
void TestMmsSteps::shouldIgnoreRepliesBeforeTheFirstSendAndAfterTheLast() {
    for (int code : {WM_RSP_OK, WM_RSP_CONNECT, WM_RSP_ERROR, WM_RSP_OK})
        m_host->Reply(code, "\r\nOK\r\n");
    QCOMPARE(m_host->sent, QList<QByteArray>());
    QCOMPARE(m_rec->messages, QStringList());

    Click("m_btnSend");
    RunToEnd();
    const qsizetype count = m_host->sent.size();
    // A finished send does not start again on a stray OK.
    for (int code : {WM_RSP_OK, WM_RSP_CONNECT, WM_RSP_ERROR})
        m_host->Reply(code, "\r\nOK\r\n");
    QCOMPARE(m_host->sent.size(), count);
    QCOMPARE(m_rec->messages, QStringList());
}

// All rows have a picture attached. The indexes count from 0: 12 is the picture's bytes, after
// eleven set-up commands and the announcement, and 17 is the recipient, after the text and title
// pairs at 13 to 16.
void TestMmsSteps::shouldEndTheSendWhenThePortRefuses_data() {
    QTest::addColumn<int>("refusedAt"); // index of the first transmit the port refuses
    QTest::newRow("first command") << 0;
    QTest::newRow("picture payload") << 12;
    QTest::newRow("recipient") << 17;
}

void TestMmsSteps::shouldEndTheSendWhenThePortRefuses() {
    QFETCH(int, refusedAt);
    m_page->LoadPicture(
        mmstest::WriteFile(m_dir->path(), QStringLiteral("p.gif"), mmstest::AnimatedGif()));
    // The hook runs during a transmit. For 12 it switches the port off once twelve entries are
    // recorded, so the entry at index 12 is the first to be refused.
    m_host->onTransmit = [&] {
        if (m_host->sent.size() == refusedAt)
            m_host->accept = false; // from the next transmit on
    };
    // The hook never sees an empty list, so a refusal of the very first command has to be set
    // before the click.
    m_host->accept = refusedAt != 0;
    Click("m_btnSend");
    RunToEnd();
    // The host records a refused transmit as well, hence one more than the index. A larger number
    // would mean that the page went on after the refusal.
    QCOMPARE(m_host->sent.size(), refusedAt + 1);
    QCOMPARE(m_rec->messages, QStringList{QStringLiteral("请先打开串口并初始化!")});
    QCOMPARE(m_page->Step(), static_cast<int>(CMmsPage::kStepOver));
    QVERIFY(Child<QLabel>("labelStatus")->text().contains(QStringLiteral("中止")));
    QVERIFY(Child<QProgressBar>("progressUpload")->isHidden());
}

void TestMmsSteps::shouldStartOverWhenSendIsPressedMidway() {
    Click("m_btnSend");
    for (int i = 0; i < 5; ++i)
        m_host->Reply(WM_RSP_OK, "\r\nOK\r\n");
    // One command from the click and one for each of the five replies.
    QCOMPARE(m_host->sent.size(), 6);
    Click("m_btnSend");
    RunToEnd();
    // The second press has to begin again at ATE0 and leave nothing out, whatever the first run
    // had already set.
    QCOMPARE(m_host->sent.mid(6), SetUpCommands() + ComposeCommands(kDefaultText));
}

void TestMmsSteps::shouldRefuseAPictureOverTheBufferWhenChosen() {
    const QByteArray gif = mmstest::AnimatedGif();
    QVERIFY(m_page->LoadPicture(mmstest::WriteFile(m_dir->path(), QStringLiteral("p.gif"), gif)));
    // PicKind() is 2 for a .gif, 1 for a .jpg and 0 when there is no picture.
    QCOMPARE(m_page->PicKind(), 2);
    QVERIFY(m_page->Picture()->IsAnimating());

    const QByteArray big = mmstest::PaddedTo(mmstest::Jpeg(), 0x100001);
    QVERIFY(
        !m_page->LoadPicture(mmstest::WriteFile(m_dir->path(), QStringLiteral("big.jpg"), big)));
    QCOMPARE(m_rec->messages.size(), 1);
    QVERIFY2(m_rec->messages[0].contains(QStringLiteral("1048577")) &&
                 m_rec->messages[0].contains(QStringLiteral("1048576")),
             qPrintable(m_rec->messages[0]));
    // The earlier picture, its kind and its animation stay.
    QCOMPARE(m_page->PicKind(), 2);
    QCOMPARE(m_page->Picture()->GetRawSize(), static_cast<std::uint32_t>(gif.size()));
    QVERIFY(m_page->Picture()->IsAnimating());

    // Exactly the buffer's size is taken.
    QVERIFY(m_page->LoadPicture(mmstest::WriteFile(m_dir->path(), QStringLiteral("full.jpg"),
                                                   mmstest::PaddedTo(mmstest::Jpeg(), 0x100000))));
    QCOMPARE(m_page->PicKind(), 1);
    QCOMPARE(m_page->Picture()->GetRawSize(), 0x100000u);
    // Still the one message from the refused file: taking a picture of exactly 1048576 bytes adds
    // none.
    QCOMPARE(m_rec->messages.size(), 1);
}

void TestMmsSteps::shouldKeepTheOldPictureAndKindWhenAFileCannotBeRead() {
    const QByteArray gif = mmstest::AnimatedGif();
    QVERIFY(m_page->LoadPicture(mmstest::WriteFile(m_dir->path(), QStringLiteral("p.gif"), gif)));
    // A file that cannot be opened is reported by the return value alone, without a box, unlike
    // one that is too large.
    QVERIFY(!m_page->LoadPicture(m_dir->filePath(QStringLiteral("missing.jpg"))));
    QCOMPARE(m_rec->messages, QStringList());
    // Else the GIF's bytes would go out named image<m>.jpg.
    QCOMPARE(m_page->PicKind(), 2);
    QCOMPARE(m_page->Picture()->GetRawSize(), static_cast<std::uint32_t>(gif.size()));
}

// Each row loads a good picture, then one whose pixels exceed the budget. The kinds differ, so a
// page that changed the kind but kept the bytes would show it in the command.
void TestMmsSteps::shouldKeepTheOldPictureAndKindWhenItsPixelsAreRefused_data() {
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<quint64>("budget"); // 0: the preview's own
    QTest::addColumn<QByteArray>("command");

    const QByteArray jpeg = mmstest::Jpeg();       // 64 x 48: 6144 pixels held
    const QByteArray gif = mmstest::AnimatedGif(); // 48 x 32, three frames
    QTest::newRow("a GIF over the budget after a JPEG")
        << "a.jpg" << jpeg << "huge.gif" << HugeScreenGif() << quint64(0)
        << "AT+CMMSDOWN=\"PIC\"," + QByteArray::number(jpeg.size()) + ",50000,\"image<m>.jpg\"\r\n";
    // By the count used above, 64 x 48 is held as 6144 pixels, twice its area. A JPEG of 96 x 64
    // then needs 12288, which is over the 10000 set here.
    QTest::newRow("a JPEG over the budget after a GIF")
        << "b.gif" << gif << "big.jpg" << mmstest::Jpeg(96, 64) << quint64(10000)
        << "AT+CMMSDOWN=\"PIC\"," + QByteArray::number(gif.size()) + ",5000,\"image<m>.gif\"\r\n";
}

void TestMmsSteps::shouldKeepTheOldPictureAndKindWhenItsPixelsAreRefused() {
    QFETCH(QString, firstName);
    QFETCH(QByteArray, first);
    QFETCH(QString, secondName);
    QFETCH(QByteArray, second);
    QFETCH(quint64, budget);
    QFETCH(QByteArray, command);
    QVERIFY(m_page->LoadPicture(mmstest::WriteFile(m_dir->path(), firstName, first)));
    const int kind = m_page->PicKind();
    // Set only after the first picture is in, so the small budget can refuse nothing but the
    // second one.
    m_page->Picture()->SetPixelBudget(budget);
    QVERIFY(!m_page->LoadPicture(mmstest::WriteFile(m_dir->path(), secondName, second)));
    QCOMPARE(m_rec->messages.size(), 1); // the preview says why
    // Kind, bytes and preview stay together.
    QCOMPARE(m_page->PicKind(), kind);
    QCOMPARE(m_page->Picture()->GetRawSize(), static_cast<std::uint32_t>(first.size()));
    // Which of the two holds depends on the row: a JPEG is a still picture, an animated GIF runs.
    QVERIFY(m_page->Picture()->HasStillPicture() || m_page->Picture()->IsAnimating());
    // A full send shows what really goes out: the first picture's announcement with the first
    // picture's bytes, and no further message.
    Click("m_btnSend");
    RunToEnd();
    QCOMPARE(m_host->sent.value(11), command);
    QCOMPARE(m_host->sent.value(12), first);
    QCOMPARE(m_rec->messages.size(), 1);
}

// The centre and the recipient are placed between quotes in a command. A quote would end the value
// early, and a line end would start a second command, as the AT+CMMSSEND in one row shows.
void TestMmsSteps::shouldRefuseAValueThatWouldBreakItsQuotes_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("midway"); // changed after "发送信息", before its step
    QTest::addColumn<QString>("message");

    // Builds the expected message from the field's label and the name of the offending character.
    auto say = [](const QString& field, const QString& c) {
        return QStringLiteral("%1中有不能放进 AT 命令的字符: %2, 请删除后再发送").arg(field, c);
    };
    const QString centre = QStringLiteral("彩信中心地址");
    const QString quote = QStringLiteral("双引号 \"");
    QTest::newRow("quote in the centre") << "m_editMmsc"
                                         << "mmsc\".example" << false << say(centre, quote);
    // The value holds CR and LF; the message names only the first of them, the CR.
    QTest::newRow("CR LF in the centre")
        << "m_editMmsc"
        << "mmsc\r\nAT+CMMSSEND" << false << say(centre, QStringLiteral("回车符"));
    QTest::newRow("Ctrl-Z in the centre")
        << "m_editMmsc"
        << "mmsc\x1a" << false << say(centre, QStringLiteral("Ctrl-Z"));
    // Quote, CR and Ctrl-Z have names of their own in the message. This one is given by its code.
    QTest::newRow("ESC in the centre")
        << "m_editMmsc"
        << "mmsc\x1b" << false << say(centre, QStringLiteral("控制字符 0x1b"));
    // Set by the program, past the digits-only keyboard filter.
    QTest::newRow("quote in the recipient")
        << "m_editRecipient"
        << "138\"" << false << say(QStringLiteral("彩信收件人"), quote);
    // The fields are read when their step comes, not at the click, so the check has to be made
    // again at that point.
    QTest::newRow("quote typed into the centre during the send")
        << "m_editMmsc"
        << "mmsc\".example" << true << say(centre, quote);
    QTest::newRow("quote put into the recipient during the send")
        << "m_editRecipient"
        << "138\"" << true << say(QStringLiteral("彩信收件人"), quote);
}

// Covers both moments of the check: at the click, where nothing may be sent at all, and at the
// field's own step, where the earlier commands are already out.
void TestMmsSteps::shouldRefuseAValueThatWouldBreakItsQuotes() {
    QFETCH(QString, edit);
    QFETCH(QString, value);
    QFETCH(bool, midway);
    QFETCH(QString, message);
    auto* field = m_page->findChild<QLineEdit*>(edit);
    QVERIFY(field);
    if (!midway)
        field->setText(value);
    Click("m_btnSend");
    if (midway) {
        // Only ATE0 has gone, so the value changes before either the centre or the recipient is
        // used.
        QCOMPARE(m_host->sent.size(), 1);
        field->setText(value);
        RunToEnd();
    }
    QCOMPARE(m_rec->messages, QStringList{message});
    // When the recipient goes bad midway, the centre command has already been sent, and with its
    // default value. In the other rows this command must not appear at all.
    for (const QByteArray& command : m_host->sent)
        QVERIFY2(!command.startsWith("AT+CMMSCURL") ||
                     command == "AT+CMMSCURL=\"mmsc.monternet.com\"\r\n",
                 command.constData());
    // Without a recipient and the sending command, no message can leave the module, even if the
    // set-up was done.
    QVERIFY(std::none_of(m_host->sent.begin(), m_host->sent.end(), [](const QByteArray& c) {
        return c.startsWith("AT+CMMSRECP") || c == "AT+CMMSSEND\r\n";
    }));
    if (!midway)
        QCOMPARE(m_host->sent, QList<QByteArray>());
    QCOMPARE(m_page->Step(), static_cast<int>(CMmsPage::kStepOver));
    // Nothing stays armed.
    const qsizetype count = m_host->sent.size();
    m_host->Reply(WM_RSP_OK, "\r\nOK\r\n");
    QCOMPARE(m_host->sent.size(), count);
}

// Each row stops at a different point, and the words depend on what was still open: bytes of the
// picture, the answer to a command, the result of the send, or merely the closing command.
void TestMmsSteps::shouldEndTheSendWithAWordWhenThePortCloses_data() {
    QTest::addColumn<QByteArray>("last"); // what was sent last when the port closed
    QTest::addColumn<int>("written");     // of the picture, when it is on its way
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("box");

    QTest::newRow("mid-upload") << QByteArray("picture") << 300000 << true
                                << QStringLiteral("串口已关闭, 彩信发送已中止: 第 12 步: 图片上传 "
                                                  "写出 300000/1048576 字节, 其余已丢弃")
                                << true;
    // With another page in front, the status is still written but no box appears.
    QTest::newRow("mid-upload, page hidden")
        << QByteArray("picture") << 0 << false
        << QStringLiteral(
               "串口已关闭, 彩信发送已中止: 第 12 步: 图片上传 写出 0/1048576 字节, 其余已丢弃")
        << false;
    QTest::newRow("a command waits")
        << QByteArray("AT+SAPBR=1,1\r\n") << 0 << true
        << QStringLiteral("串口已关闭, 彩信发送已中止: AT+SAPBR=1,1 未得到回复") << true;
    // The command is out but its result is unknown, so the words say only that the message may not
    // have been sent.
    QTest::newRow("the send waits for its result")
        << QByteArray("AT+CMMSSEND\r\n") << 0 << true
        << QStringLiteral("串口已关闭, 未收到彩信发送的结果, 彩信可能未发出") << true;
    // The module had already confirmed the send, so the lost answer to the closing command counts
    // as success and needs no box.
    QTest::newRow("only the closing was owed")
        << QByteArray("AT+CMMSEDIT=0\r\n") << 0 << true << QStringLiteral("彩信已发送") << false;
}

void TestMmsSteps::shouldEndTheSendWithAWordWhenThePortCloses() {
    QFETCH(QByteArray, last);
    QFETCH(int, written);
    QFETCH(bool, shown);
    QFETCH(QString, status);
    QFETCH(bool, box);
    const QByteArray big = mmstest::PaddedTo(mmstest::Jpeg(), 0x100000);
    QVERIFY(m_page->LoadPicture(mmstest::WriteFile(m_dir->path(), QStringLiteral("big.jpg"), big)));
    Click("m_btnSend");
    const bool picture = last == "picture";
    // Answers until the wanted transmit is the last one and leaves that one open. The picture is
    // recognised by its size, since the row gives only a word for it. The test comes before the
    // reply; the other way round the page would already be one step further.
    for (int guard = 0; guard < 40; ++guard) {
        const QByteArray& sent = m_host->sent.last();
        if (picture ? sent.size() == big.size() : sent == last)
            break;
        // Worked out before Reply(), because sent refers into the list that the reply makes longer
        // and must not be read afterwards.
        const bool download = sent.startsWith("AT+CMMSDOWN");
        m_host->Reply(download ? WM_RSP_CONNECT : WM_RSP_OK,
                      download ? QByteArrayLiteral("\r\nCONNECT\r\n")
                               : QByteArrayLiteral("\r\nOK\r\n"));
    }
    if (picture)
        m_host->LineWritten(static_cast<std::uint64_t>(big.size() - written));
    // Set just before the close, so it affects only the way the end is reported.
    m_host->pageShown = shown;
    const qsizetype count = m_host->sent.size();
    m_host->LineEnded();
    QCOMPARE(Child<QLabel>("labelStatus")->text(), status);
    QCOMPARE(m_rec->messages, box ? QStringList{status} : QStringList());
    QVERIFY(Child<QProgressBar>("progressUpload")->isHidden());
    QCOMPARE(m_page->Step(), static_cast<int>(CMmsPage::kStepOver));
    // Said once; late replies and a second close do nothing.
    m_host->LineEnded();
    m_host->Reply(WM_RSP_OK, "\r\nOK\r\n");
    m_host->Reply(WM_RSP_ERROR, "\r\nERROR\r\n");
    QCOMPARE(m_host->sent.size(), count);
    QCOMPARE(m_rec->messages.size(), box ? 1 : 0);
}

// Clear empties the text, the picture and its kind, but not the fields a user would want to keep
// for the next message.
void TestMmsSteps::shouldClearTextAndPictureButKeepTheSubject() {
    m_page->LoadPicture(
        mmstest::WriteFile(m_dir->path(), QStringLiteral("p.gif"), mmstest::AnimatedGif()));
    Click("m_btnClear");
    QCOMPARE(Child<QPlainTextEdit>("m_editContent")->toPlainText(), QString());
    QCOMPARE(m_page->Picture()->GetRawSize(), 0u);
    QCOMPARE(m_page->PicKind(), 0);
    QCOMPARE(Child<QLineEdit>("m_editSubject")->text(), QStringLiteral("彩信测试"));
    QCOMPARE(Child<QLineEdit>("m_editRecipient")->text(), QStringLiteral("13800138000"));
    QCOMPARE(Child<QLineEdit>("m_editMmsc")->text(), QStringLiteral("mmsc.monternet.com"));
    Click("m_btnSend");
    QCOMPARE(m_rec->messages, QStringList{QStringLiteral("请输入彩信文本内容")});
}

// An empty subject is refused with a message at the click. When it is emptied during the send, the
// page ends at the title's step without one.
void TestMmsSteps::shouldEndSilentlyWhenTheSubjectIsEmptiedMidway() {
    Click("m_btnSend");
    while (!m_host->sent.last().startsWith("AT+CMMSDOWN=\"TEXT\""))
        m_host->Reply(WM_RSP_OK, "\r\nOK\r\n");
    Child<QLineEdit>("m_editSubject")->clear();
    m_host->Reply(WM_RSP_CONNECT, "\r\nCONNECT\r\n");
    // Counted after the text payload has gone, so the next OK would normally bring the title's
    // announcement. The unchanged count shows that it was held back.
    const qsizetype count = m_host->sent.size();
    m_host->Reply(WM_RSP_OK, "\r\nOK\r\n"); // the text payload taken
    QCOMPARE(m_host->sent.size(), count);
    QCOMPARE(m_page->Step(), static_cast<int>(CMmsPage::kStepOver));
    QCOMPARE(m_rec->messages, QStringList());
}

// The bar belongs to the picture's bytes alone: hidden during the announcement, shown from the
// CONNECT on, and hidden again once the module has confirmed.
void TestMmsSteps::shouldShowUploadProgressUntilTheModuleConfirms() {
    const QByteArray big = mmstest::PaddedTo(mmstest::Jpeg(), 0x100000);
    QVERIFY(m_page->LoadPicture(mmstest::WriteFile(m_dir->path(), QStringLiteral("big.jpg"), big)));
    Click("m_btnSend");
    while (!m_host->sent.last().startsWith("AT+CMMSDOWN=\"PIC\""))
        m_host->Reply(WM_RSP_OK, "\r\nOK\r\n");
    auto* status = Child<QLabel>("labelStatus");
    auto* bar = Child<QProgressBar>("progressUpload");
    QVERIFY(status->text().contains(QStringLiteral("第 11 步")));
    QVERIFY(bar->isHidden());
    m_host->Reply(WM_RSP_CONNECT, "\r\nCONNECT\r\n");
    QCOMPARE(m_host->sent.last().size(), 0x100000);
    // The bytes the port has written of the total, the time the rest takes
    // at the line rate, and the step: about 92 s at 115200 baud.
    QCOMPARE(status->text(), QStringLiteral("第 12 步: 图片上传 0/1048576 字节, 剩余约 92 秒"));
    QVERIFY(!bar->isHidden());
    // The bar runs from 0 to 1000, so a value is a share in thousandths: half of the picture gives
    // 500.
    QCOMPARE(bar->value(), 0);
    // As the port says, not as a clock guesses.
    m_host->LineWritten(1048576 - 524288);
    // Half of the bytes need 45.5 s at 115200 baud; the remaining time is rounded up, to 46 here
    // and from 91.02 to 92 above.
    QCOMPARE(status->text(),
             QStringLiteral("第 12 步: 图片上传 524288/1048576 字节, 剩余约 46 秒"));
    QCOMPARE(bar->value(), 500);
    // Bytes of an earlier request still on the line count against it.
    m_host->LineWritten(1048576 + 100);
    QCOMPARE(bar->value(), 0);
    // Nothing waits any more, but the module has not answered yet, so the bar stays visible and
    // full.
    m_host->LineWritten(0);
    QCOMPARE(status->text(), QStringLiteral("第 12 步: 图片上传 1048576 字节已写出, 等待模块确认"));
    QCOMPARE(bar->value(), 1000);
    m_host->Reply(WM_RSP_OK, "\r\nOK\r\n");
    QVERIFY(bar->isHidden());
    QVERIFY(status->text().contains(QStringLiteral("第 13 步")));
}

// Supplies main() with the application object that the widgets need. The moc file is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestMmsSteps)
#include "test_mms_steps.moc"
