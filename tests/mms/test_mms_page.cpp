// The MMS page against the simulator over a pseudo-terminal, through the
// real main window and serial port: what the module receives and the
// message it saves.
#include "mms/MmsSequence.h"
#include "support/AppFixture.h"
#include "support/MmsPictures.h"

#include "app/CMainDlg.h"
#include "app/CPageTabCtrl.h"
#include "pages/CMmsPage.h"
#include "picture/CPictureCtrl.h"
#include "serial/ReplyCodes.h"
#include "sim/SimulatorHost.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int kWaitMs = 30000; // generous: every reply waits out the port's settle time

} // namespace

class TestMmsPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shouldSendTextOnlyWithTheExactTitle();
    void shouldDeliverThePictureWhole_data();
    void shouldDeliverThePictureWhole();
    void shouldGoOnAfterErrorToTermAndBearerOpen();
    void shouldStopWithAMessageOnErrorAfterInit();
    void shouldRefuseInOrderBeforeAnythingGoesOut_data();
    void shouldRefuseInOrderBeforeAnythingGoesOut();
    void shouldRefuseAPictureOverOneMebibyteAndSendTheEarlierOne();
    void shouldKeepTheSubjectOnClearAndThenRefuseTheEmptyText();
    void shouldCountWrittenBytesAndEndTheUploadWhenThePortCloses();
    void shouldForgetTheLineRateWhenThePortIsLost();

private:
    void OpenPort();
    void ClickSend() { QTest::mouseClick(m_btnSend, Qt::LeftButton); }
    // Sends and waits until the simulator has the message and the page is idle.
    void SendAndWait(int sentBefore);
    QString PicturePath(const QString& name, const QByteArray& bytes) {
        return mmstest::WriteFile(m_files->path(), name, bytes);
    }

    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<QTemporaryDir> m_saved;
    std::unique_ptr<sim::SimulatorHost> m_sim;
    std::unique_ptr<AppFixture> f;
    CMmsPage* m_page = nullptr;
    QPushButton* m_btnSend = nullptr;
};

void TestMmsPage::init() {
    m_files = std::make_unique<QTemporaryDir>();
    m_saved = std::make_unique<QTemporaryDir>();
    QVERIFY(m_files->isValid() && m_saved->isValid());
    sim::SimOptions options;
    options.replyDelayMs = 5;
    options.mms.bearerOpenDelayMs = 5;
    options.mms.sendDelayMs = 5;
    options.mms.saveDir = m_saved->path();
    m_sim = std::make_unique<sim::SimulatorHost>(options);
    QString error;
    QVERIFY2(m_sim->Start(&error), qPrintable(error));

    f = std::make_unique<AppFixture>();
    // Show the MMS page the way a user does: a click on its tab.
    QTabBar* bar = f->dlg->m_tab->TabBar();
    int tab = -1;
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == QStringLiteral("彩信"))
            tab = i;
    QVERIFY(tab >= 0);
    f->ClickTab(tab);
    m_page = qobject_cast<CMmsPage*>(f->dlg->m_tab->m_pPages[f->dlg->m_tab->m_nCurPage]);
    QVERIFY(m_page);
    m_btnSend = m_page->findChild<QPushButton*>(QStringLiteral("m_btnSend"));
    QVERIFY(m_btnSend);
}

void TestMmsPage::cleanup() {
    if (f)
        f->dlg->ClosePort();
    f.reset();
    m_sim.reset();
    m_saved.reset();
    m_files.reset();
}

void TestMmsPage::OpenPort() {
    QVERIFY(f->dlg->OpenPort(m_sim->DevicePath(), 115200));
    // Identification is the configuration page's business.
    f->dlg->m_bModuleReady = 1;
}

void TestMmsPage::SendAndWait(int sentBefore) {
    ClickSend();
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->MmsSent().size(), sentBefore + 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_page->Step() >= CMmsPage::kStepOver, kWaitMs);
}

void TestMmsPage::shouldSendTextOnlyWithTheExactTitle() {
    OpenPort();
    SendAndWait(0);
    // No picture step; the first AT+CMMSTERM finds no session and is
    // answered ERROR, which the page passes over.
    QCOMPARE(m_sim->Received(),
             mmstest::Joined(mmstest::SetUpCommands() + mmstest::ComposeCommands()));
    QVERIFY(m_sim->Received().contains("AT+CMMSDOWN=\"TITLE\",10,10000\r\n" +
                                       mmstest::kTitlePayload + "AT+CMMSRECP"));
    const sim::SentMms mms = m_sim->MmsSent().first();
    QCOMPARE(mms.titleRaw, mmstest::kTitlePayload);
    QCOMPARE(mms.title, QStringLiteral("彩信测试"));
    QCOMPARE(mms.text, mmstest::kDefaultText + CMmsPage::Footer());
    QCOMPARE(mms.recipients, QStringList{QStringLiteral("13800138000")});
    QCOMPARE(mms.mmsc, QStringLiteral("mmsc.monternet.com"));
    QVERIFY(mms.pictures.isEmpty());
    QCOMPARE(QString::fromUtf8(
                 mmstest::ReadFile(QDir(mms.folder).filePath(QStringLiteral("title.txt")))),
             QStringLiteral("彩信测试"));
    QCOMPARE(f->messages, QStringList());
}

void TestMmsPage::shouldDeliverThePictureWhole_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("savedAs");
    QTest::newRow("JPEG") << "photo.jpg" << mmstest::Jpeg(96, 64) << "image<m>.jpg";
    QTest::newRow("animated GIF") << "anim.gif" << mmstest::AnimatedGif(4) << "image<m>.gif";
    // Ctrl-Z, CR LF, "OK", "ERROR", "CONNECT", "AT" and NUL inside the picture
    // are data: the module counts bytes and the page must not stop at any.
    const std::string nasty("\x1A\r\nOK\r\n\r\nERROR\r\nCONNECT\r\nAT+CMMSSEND\r\n\0\0\x1A", 41);
    QTest::newRow("GIF with line patterns")
        << "nasty.gif" << mmstest::AnimatedGif(2, 48, 32, 10, nasty) << "image<m>.gif";
    QTest::newRow("JPEG followed by every byte value")
        << "tail.jpg" << mmstest::PaddedTo(mmstest::Jpeg(), 24000) << "image<m>.jpg";
}

void TestMmsPage::shouldDeliverThePictureWhole() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, savedAs);
    QVERIFY(m_page->LoadPicture(PicturePath(name, bytes)));
    OpenPort();
    SendAndWait(0);
    const sim::SentMms mms = m_sim->MmsSent().first();
    QCOMPARE(mms.pictures.size(), 1);
    QCOMPARE(mms.pictures.first().name, savedAs);
    QCOMPARE(mms.pictures.first().bytes.size(), bytes.size());
    QVERIFY(mms.pictures.first().bytes == bytes);
    QVERIFY(mmstest::ReadFile(QDir(mms.folder).filePath(savedAs)) == bytes);
    // Nothing after the picture was taken for part of it.
    QCOMPARE(mms.title, QStringLiteral("彩信测试"));
    QCOMPARE(mms.text, mmstest::kDefaultText + CMmsPage::Footer());
    QCOMPARE(f->messages, QStringList());
}

void TestMmsPage::shouldGoOnAfterErrorToTermAndBearerOpen() {
    OpenPort();
    // First send: AT+CMMSTERM finds no session (ERROR). Second: the bearer
    // is still open, so AT+SAPBR=1,1 is answered ERROR. Both go on.
    SendAndWait(0);
    m_sim->ClearReceived();
    SendAndWait(1);
    QCOMPARE(m_sim->Received(),
             mmstest::Joined(mmstest::SetUpCommands() + mmstest::ComposeCommands()));
    QVERIFY(f->Log()->toPlainText().count(QStringLiteral("ERROR")) >= 2);
    QCOMPARE(f->messages, QStringList());
}

void TestMmsPage::shouldStopWithAMessageOnErrorAfterInit() {
    OpenPort();
    m_sim->SetError(QByteArrayLiteral("AT+CMMSINIT"), 1);
    ClickSend();
    QTRY_COMPARE_WITH_TIMEOUT(f->messages, QStringList{QStringLiteral("彩信发送失败")}, kWaitMs);
    QCOMPARE(m_page->Step(), 3);
    QVERIFY(m_sim->WaitForIdle(kWaitMs));
    QCOMPARE(m_sim->Received(), QByteArray("ATE0\r\nAT+CMMSTERM\r\nAT+CMMSINIT\r\n"));
    QVERIFY(m_sim->MmsSent().isEmpty());
}

void TestMmsPage::shouldRefuseInOrderBeforeAnythingGoesOut_data() {
    QTest::addColumn<int>("moduleReady");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("centre");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("message");
    // Each row breaks everything checked later; the text is always empty.
    QTest::newRow("module") << 0 << ""
                            << ""
                            << "" << QStringLiteral("模块尚未被初始化");
    QTest::newRow("recipient") << 1 << ""
                               << ""
                               << "" << QStringLiteral("请输入彩信收件人");
    QTest::newRow("centre") << 1 << "1"
                            << ""
                            << "" << QStringLiteral("请输里彩信中心地址");
    QTest::newRow("subject") << 1 << "1"
                             << "m"
                             << "" << QStringLiteral("请输入彩信主题");
    QTest::newRow("text") << 1 << "1"
                          << "m"
                          << "s" << QStringLiteral("请输入彩信文本内容");
}

void TestMmsPage::shouldRefuseInOrderBeforeAnythingGoesOut() {
    QFETCH(int, moduleReady);
    QFETCH(QString, recipient);
    QFETCH(QString, centre);
    QFETCH(QString, subject);
    QFETCH(QString, message);
    OpenPort();
    f->dlg->m_bModuleReady = moduleReady;
    m_page->findChild<QLineEdit*>(QStringLiteral("m_editRecipient"))->setText(recipient);
    m_page->findChild<QLineEdit*>(QStringLiteral("m_editMmsc"))->setText(centre);
    m_page->findChild<QLineEdit*>(QStringLiteral("m_editSubject"))->setText(subject);
    m_page->findChild<QPlainTextEdit*>(QStringLiteral("m_editContent"))->clear();
    ClickSend();
    QCOMPARE(f->messages, QStringList{message});
    QCOMPARE(f->Model()->rowCount(), 0);
}

void TestMmsPage::shouldRefuseAPictureOverOneMebibyteAndSendTheEarlierOne() {
    const QByteArray gif = mmstest::AnimatedGif();
    QVERIFY(m_page->LoadPicture(PicturePath(QStringLiteral("a.gif"), gif)));
    const QByteArray big = mmstest::PaddedTo(mmstest::Jpeg(), 0x100000 + 1);
    QVERIFY(!m_page->LoadPicture(PicturePath(QStringLiteral("big.jpg"), big)));
    QCOMPARE(f->messages.size(), 1);
    QVERIFY(f->messages[0].contains(QStringLiteral("1048577")));
    QVERIFY(f->messages[0].contains(QStringLiteral("1048576")));
    QVERIFY(m_page->Picture()->IsAnimating());

    OpenPort();
    SendAndWait(0);
    const sim::SentMms mms = m_sim->MmsSent().first();
    QCOMPARE(mms.pictures.size(), 1);
    QCOMPARE(mms.pictures.first().name, QStringLiteral("image<m>.gif"));
    QVERIFY(mms.pictures.first().bytes == gif);
    QCOMPARE(f->messages.size(), 1);
}

void TestMmsPage::shouldKeepTheSubjectOnClearAndThenRefuseTheEmptyText() {
    OpenPort();
    QVERIFY(m_page->LoadPicture(PicturePath(QStringLiteral("a.gif"), mmstest::AnimatedGif())));
    QTest::mouseClick(m_page->findChild<QPushButton*>(QStringLiteral("m_btnClear")),
                      Qt::LeftButton);
    QCOMPARE(m_page->findChild<QLineEdit*>(QStringLiteral("m_editSubject"))->text(),
             QStringLiteral("彩信测试"));
    QCOMPARE(m_page->Picture()->GetRawSize(), 0u);
    ClickSend();
    QCOMPARE(f->messages, QStringList{QStringLiteral("请输入彩信文本内容")});
    QCOMPARE(f->Model()->rowCount(), 0);
}

void TestMmsPage::shouldCountWrittenBytesAndEndTheUploadWhenThePortCloses() {
    // On a paced line the picture takes about seventeen seconds: the port
    // closes while it is on its way.
    m_sim->SetLineRate(115200);
    const QByteArray picture = mmstest::PaddedTo(mmstest::Jpeg(), 200000);
    QVERIFY(m_page->LoadPicture(PicturePath(QStringLiteral("p.jpg"), picture)));
    QVERIFY(f->dlg->OpenPort(m_sim->DevicePath(), 115200));
    QCOMPARE(f->dlg->LineRate(), 115200);
    f->dlg->m_bModuleReady = 1;
    ClickSend();
    auto* status = m_page->findChild<QLabel*>(QStringLiteral("labelStatus"));
    // What the port has written, told by the port: some, not all.
    static const QRegularExpression progress(QStringLiteral("图片上传 ([1-9][0-9]*)/200000 字节"));
    QTRY_VERIFY_WITH_TIMEOUT(progress.match(status->text()).hasMatch(), kWaitMs);
    f->dlg->ClosePort();
    QCOMPARE(f->dlg->LineRate(), 0);
    const QString said = status->text();
    QVERIFY2(
        said.startsWith(QStringLiteral("串口已关闭, 彩信发送已中止: 第 12 步: 图片上传 写出 ")) &&
            said.endsWith(QStringLiteral("/200000 字节, 其余已丢弃")),
        qPrintable(said));
    QCOMPARE(f->messages, QStringList{said});
    QCOMPARE(m_page->Step(), static_cast<int>(CMmsPage::kStepOver));
    QVERIFY(m_sim->MmsSent().isEmpty());
}

void TestMmsPage::shouldForgetTheLineRateWhenThePortIsLost() {
    QVERIFY(f->dlg->OpenPort(m_sim->DevicePath(), 9600));
    QCOMPARE(f->dlg->LineRate(), 9600);
    m_sim->Vanish();
    QTRY_COMPARE_WITH_TIMEOUT(f->dlg->LineRate(), 0, kWaitMs);
}

QTEST_MAIN(TestMmsPage)
#include "test_mms_page.moc"
