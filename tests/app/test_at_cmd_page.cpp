#include "support/AppFixture.h"

#include "pages/CAtCmdPage.h"
#include "serial/ReplyCodes.h"

#include <QCheckBox>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

// A pseudo-terminal whose far end reads what the port writes: the bytes on
// the wire, with nothing between.
class WireEnd {
public:
    WireEnd() {
        termios tio{};
        ::cfmakeraw(&tio);
        char name[128] = {};
        if (::openpty(&m_master, &m_slave, name, &tio, nullptr) == 0) {
            ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
            m_path = QString::fromLocal8Bit(name);
        }
    }
    ~WireEnd() {
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    WireEnd(const WireEnd&) = delete;
    WireEnd& operator=(const WireEnd&) = delete;

    const QString& Path() const { return m_path; }
    // Everything received so far.
    const QByteArray& Received() {
        char buf[256];
        for (ssize_t n; (n = ::read(m_master, buf, sizeof buf)) > 0;)
            m_received.append(buf, n);
        return m_received;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    QByteArray m_received;
};

} // namespace

class TestAtCmdPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void shouldStartWithHexDisabledAt0x1A();
    void shouldAddTheByteOrRefuseTheText_data();
    void shouldAddTheByteOrRefuseTheText();
    void shouldNotTakeAFifthHexCharacter();
    void shouldSendTheTextByteForByte_data();
    void shouldSendTheTextByteForByte();
    void shouldSendNothingForAnEmptyText();
    void shouldRefuseATextThatDoesNotFitTheBuffer();
    void shouldRefuseATextGbkCannotCarry();
    void shouldKeepFiftyRecentOneLineCommandsWithoutRepeats();

private:
    std::unique_ptr<AppFixture> f;
    CAtCmdPage* m_page = nullptr;
};

void TestAtCmdPage::init() {
    f = std::make_unique<AppFixture>();
    m_page = qobject_cast<CAtCmdPage*>(f->dlg->m_tab->m_pPages[5]);
    QVERIFY(m_page);
}

void TestAtCmdPage::cleanup() { f.reset(); }

void TestAtCmdPage::shouldStartWithHexDisabledAt0x1A() {
    QCOMPARE(m_page->m_editHex->text(), QStringLiteral("0x1A"));
    QVERIFY(!m_page->m_editHex->isEnabled());
    QVERIFY(!m_page->m_btnAddSpecial->isEnabled());
    QVERIFY(!m_page->m_btnAllowSpecial->isChecked());
    m_page->m_btnAllowSpecial->click();
    QVERIFY(m_page->m_editHex->isEnabled());
    QVERIFY(m_page->m_btnAddSpecial->isEnabled());
    m_page->m_btnAllowSpecial->click();
    QVERIFY(!m_page->m_editHex->isEnabled());
}

void TestAtCmdPage::shouldAddTheByteOrRefuseTheText_data() {
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QByteArray>("wire"); // what goes out after the click and one more key
    QTest::addColumn<bool>("refused");
    const QByteArray base = QByteArrayLiteral("AT+CMGS");
    const QByteArray key = QByteArrayLiteral("!");
    QTest::newRow("ctrl-z") << QStringLiteral("0x1A") << base + '\x1A' + key << false;
    QTest::newRow("lower hex") << QStringLiteral("0x1b") << base + '\x1B' + key << false;
    QTest::newRow("stops at non-hex") << QStringLiteral("0x4Z") << base + '\x04' + key << false;
    // The document would make a line break of these; the byte goes out alone.
    QTest::newRow("carriage return") << QStringLiteral("0x0D") << base + '\r' + key << false;
    QTest::newRow("line feed") << QStringLiteral("0x0a") << base + '\n' + key << false;
    QTest::newRow("upper X") << QStringLiteral("0X1A") << base + key << true;
    QTest::newRow("no prefix") << QStringLiteral("1A") << base + key << true;
    QTest::newRow("empty") << QString() << base + key << true;
    QTest::newRow("prefix only") << QStringLiteral("0x") << base + key << false;
    QTest::newRow("zero") << QStringLiteral("0x0") << base + key << false;
    QTest::newRow("zero zero") << QStringLiteral("0x00") << base + key << false;
    QTest::newRow("no digits") << QStringLiteral("0xZ1") << base + key << false;
    QTest::newRow("gbk lead byte") << QStringLiteral("0x81") << base + key << true;
}

void TestAtCmdPage::shouldAddTheByteOrRefuseTheText() {
    QFETCH(QString, hex);
    QFETCH(QByteArray, wire);
    QFETCH(bool, refused);
    WireEnd far;
    QVERIFY(!far.Path().isEmpty());
    QVERIFY(f->dlg->OpenPort(far.Path(), 115200));

    m_page->m_editCommand->setPlainText(QStringLiteral("AT+CMGS"));
    // The caret sits at the start: the byte still goes to the end.
    m_page->m_editCommand->moveCursor(QTextCursor::Start);
    m_page->m_btnAllowSpecial->click();
    m_page->m_editHex->setText(hex);
    m_page->m_btnAddSpecial->click();
    QCOMPARE(f->messages.size(), refused ? 1 : 0);
    if (refused && hex.size() < 2)
        QCOMPARE(f->messages.first(), QStringLiteral("错误的HEX数据,格式应为:0x00"));
    // Typing after the added byte is text again.
    m_page->m_editCommand->setFocus();
    m_page->m_editCommand->moveCursor(QTextCursor::End);
    QTest::keyClick(m_page->m_editCommand, '!');
    m_page->m_btnSend->click();
    if (!wire.contains('\r') && !wire.contains('\n') && !wire.contains('\x1a') && !wire.contains('\x1b')) {
        // Without a line end nothing goes yet: it waits for the next send.
        QTest::qWait(100);
        QCOMPARE(far.Received(), QByteArray());
        m_page->m_editCommand->setPlainText(QStringLiteral("\n"));
        m_page->m_btnSend->click();
        wire += "\r\n";
    }
    QTRY_COMPARE(far.Received(), wire);
    f->dlg->ClosePort();
}

void TestAtCmdPage::shouldNotTakeAFifthHexCharacter() {
    m_page->m_btnAllowSpecial->click();
    m_page->m_editHex->clear();
    QTest::keyClicks(m_page->m_editHex, QStringLiteral("0x1AB"));
    QCOMPARE(m_page->m_editHex->text(), QStringLiteral("0x1A"));
}

void TestAtCmdPage::shouldSendTheTextByteForByte_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("addCtrlZ");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("no line end") << QStringLiteral("AT") << false << QByteArray("AT");
    QTest::newRow("enter gives CR LF") << QStringLiteral("AT\n") << false << QByteArray("AT\r\n");
    QTest::newRow("two lines") << QStringLiteral("AT\nATI\n") << false
                               << QByteArray("AT\r\nATI\r\n");
    QTest::newRow("text and ctrl-z") << QStringLiteral("0011000B81") << true
                                     << QByteArray("0011000B81\x1A");
    QTest::newRow("chinese in gbk") << QStringLiteral("模块") << false
                                    << QByteArray("\xC4\xA3\xBF\xE9");
}

void TestAtCmdPage::shouldSendTheTextByteForByte() {
    QFETCH(QString, typed);
    QFETCH(bool, addCtrlZ);
    QFETCH(QByteArray, sent);
    m_page->m_editCommand->setFocus();
    // Type it the way a user does: Enter for each line break.
    const QStringList lines = typed.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Key events carry Latin-1 only; other text arrives as input would.
        if (lines[i].toLatin1() == lines[i].toUtf8())
            QTest::keyClicks(m_page->m_editCommand, lines[i]);
        else
            m_page->m_editCommand->insertPlainText(lines[i]);
        if (i + 1 < lines.size())
            QTest::keyClick(m_page->m_editCommand, Qt::Key_Return);
    }
    if (addCtrlZ) {
        m_page->m_btnAllowSpecial->click();
        m_page->m_btnAddSpecial->click();
    }
    m_page->m_btnSend->click();
    QCOMPARE(f->Model()->rowCount(), 1);
    QVERIFY(f->Model()->IsWrite(0));
    QCOMPARE(f->Model()->Bytes(0), sent);
    // Closed port: the main window speaks; the text stays for another try.
    QCOMPARE(f->messages, QStringList{QStringLiteral("请先打开串口并初始化!")});
    QVERIFY(m_page->m_btnSend->isEnabled());
    QVERIFY(!m_page->m_editCommand->toPlainText().isEmpty());
}

void TestAtCmdPage::shouldSendNothingForAnEmptyText() {
    m_page->m_btnSend->click();
    QCOMPARE(f->Model()->rowCount(), 0);
    QVERIFY(f->messages.isEmpty());
}

void TestAtCmdPage::shouldRefuseATextThatDoesNotFitTheBuffer() {
    // With its NUL the text must fit the shared buffer: one byte less fits.
    m_page->m_editCommand->setPlainText(QString(qsizetype(CMD_BUF_SIZE - 1), QLatin1Char('A')));
    m_page->m_btnSend->click();
    QCOMPARE(f->Model()->rowCount(), 1);
    QCOMPARE(f->Model()->Bytes(0).size(), qsizetype(CMD_BUF_SIZE - 1));
    f->messages.clear();
    m_page->m_editCommand->setPlainText(QString(qsizetype(CMD_BUF_SIZE), QLatin1Char('A')));
    m_page->m_btnSend->click();
    QCOMPARE(f->Model()->rowCount(), 1);
    QCOMPARE(f->messages.size(), 1);
    QVERIFY(f->messages.first().contains(QString::number(CMD_BUF_SIZE - 1)));
}

void TestAtCmdPage::shouldRefuseATextGbkCannotCarry() {
    m_page->m_editCommand->setPlainText(QStringLiteral("AT+X=\U0001F600"));
    m_page->m_btnSend->click();
    QCOMPARE(f->Model()->rowCount(), 0);
    QCOMPARE(f->messages.size(), 1);
}

void TestAtCmdPage::shouldKeepFiftyRecentOneLineCommandsWithoutRepeats() {
    WireEnd far;
    QVERIFY(!far.Path().isEmpty());
    QVERIFY(f->dlg->OpenPort(far.Path(), 115200));
    auto send = [this](const QString& text) {
        m_page->m_editCommand->setPlainText(text);
        m_page->m_btnSend->click();
    };
    for (int i = 0; i < CAtCmdPage::kRecentMax + 5; ++i)
        send(QStringLiteral("AT+N=%1\n").arg(i));
    send(QStringLiteral("AT+N=30\n")); // again: moves to the top, once
    // Not one-line commands: two lines, a PDU with its Ctrl-Z.
    send(QStringLiteral("AT\nATI\n"));
    m_page->m_editCommand->setPlainText(QStringLiteral("0011"));
    m_page->m_btnAllowSpecial->click();
    m_page->m_btnAddSpecial->click();
    m_page->m_btnSend->click();
    QVERIFY(f->messages.isEmpty());

    const QStringList recent = m_page->RecentCommands();
    QCOMPARE(recent.size(), CAtCmdPage::kRecentMax);
    QCOMPARE(recent.first(), QStringLiteral("AT+N=30"));
    QCOMPARE(recent.at(1), QStringLiteral("AT+N=54"));
    QCOMPARE(recent.count(QStringLiteral("AT+N=30")), 1);
    QCOMPARE(recent.last(), QStringLiteral("AT+N=5")); // the oldest fell off
    QCOMPARE(m_page->m_comboRecent->count(), CAtCmdPage::kRecentMax);
    f->dlg->ClosePort();
}

QTEST_MAIN(TestAtCmdPage)
#include "test_at_cmd_page.moc"
