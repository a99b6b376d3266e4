// The console's workbench without a port: what each reply handed to the
// page means, the common commands picked from the keyboard, and the recent
// list taken from stored settings.
#include "support/AppFixture.h"

#include "pages/CAtCatalogueDlg.h"
#include "pages/CAtCmdPage.h"
#include "platform/DialogLook.h"
#include "serial/ReplyCodes.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

class TestAtConsoleWorkbench : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void shouldExplainEveryReplyItIsHanded_data();
    void shouldExplainEveryReplyItIsHanded();
    void shouldLeaveTheExplanationForAnEchoAlone();
    void shouldPickACommonCommandFromTheKeyboard();
    void shouldTakeAStoredRecentListCarefully();
    void shouldKeepEveryControlInViewOnAShortPage();
    void shouldCutNoTextAtTheDefaultSize();

private:
    // The window hands the page a reply as it does: the text in the shared
    // buffer, the code as the message.
    void Hand(const QByteArray& reply, int code) {
        std::memcpy(f->dlg->m_pCmdBuf, reply.constData(), static_cast<std::size_t>(reply.size()));
        f->dlg->m_pCmdBuf[reply.size()] = 0;
        QVERIFY(m_page->SendMessage(code));
    }
    std::unique_ptr<AppFixture> f;
    CAtCmdPage* m_page = nullptr;
};

void TestAtConsoleWorkbench::init() {
    f = std::make_unique<AppFixture>();
    m_page = qobject_cast<CAtCmdPage*>(f->dlg->m_tab->m_pPages[5]);
    QVERIFY(m_page);
}

void TestAtConsoleWorkbench::cleanup() { f.reset(); }

void TestAtConsoleWorkbench::shouldExplainEveryReplyItIsHanded_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ok") << QByteArray("AT\r\r\nOK\r\n") << WM_RSP_OK << QStringLiteral("成功: 命令已执行");
    QTest::newRow("cme") << QByteArray("\r\n+CME ERROR: 10\r\n") << WM_RSP_OTHER
                         << QStringLiteral("设备错误 10: 未插入 SIM 卡");
    QTest::newRow("cms verbose") << QByteArray("\r\n+CMS ERROR: SMSC address unknown\r\n") << WM_RSP_ERROR
                                 << QStringLiteral("短信错误 330: 短信中心号码未知: 请用 AT+CSCA 设置");
    QTest::newRow("info and ok") << QByteArray("\r\n+CGATT: 1\r\n\r\nOK\r\n") << WM_RSP_OK
                                 << QStringLiteral("GPRS 已附着, 可以建立数据连接; 成功: 命令已执行");
    QTest::newRow("new sms") << QByteArray("\r\n+CMTI: \"SM\",2\r\n") << WM_RSP_NEW_SMS
                             << QStringLiteral("收到新短信, 存在SIM 卡第 2 条; 用 AT+CMGR=2 读取");
    QTest::newRow("prompt") << QByteArray("\r\n> ") << WM_RSP_PROMPT
                            << QStringLiteral("模块等待输入数据, 以 Ctrl-Z (0x1A) 结束, ESC 取消");
    QTest::newRow("closed") << QByteArray("\r\nCLOSED\r\n") << WM_RSP_CLOSED << QStringLiteral("对方已关闭连接");
    QTest::newRow("nothing known") << QByteArray("\r\nSIMCOM_Ltd\r\n") << WM_RSP_OTHER
                                   << QStringLiteral("模块回复了, 但其中没有本工具能说明的代码");
}

void TestAtConsoleWorkbench::shouldExplainEveryReplyItIsHanded() {
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    QFETCH(QString, shown);
    Hand(reply, code);
    QCOMPARE(m_page->Explanation(), shown);
    // A value label: a name would hide the value from a screen reader.
    QVERIFY(m_page->m_labelExplain->accessibleName().isEmpty());
    QCOMPARE(m_page->m_labelExplain->text(), shown);
}

void TestAtConsoleWorkbench::shouldPickACommonCommandFromTheKeyboard() {
    m_page->m_editCommand->setPlainText(QStringLiteral("something else"));
    m_page->m_btnCatalogue->click();
    auto* dlg = m_page->findChild<CAtCatalogueDlg*>();
    QVERIFY(dlg);
    QVERIFY(dlg->isVisible());
    // Type a search, Enter: the first match.
    QTest::keyClicks(dlg->m_editSearch, QStringLiteral("csq"));
    QTest::keyClick(dlg->m_editSearch, Qt::Key_Return);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(m_page->CommandBytes(), std::optional<QByteArray>("AT+CSQ\r\n"));

    // Again: a word of the meaning, down into the list, down once more, Enter.
    m_page->m_btnCatalogue->click();
    QVERIFY(dlg->m_editSearch->text().isEmpty());
    // Chinese arrives as an input method commits it.
    dlg->m_editSearch->insert(QStringLiteral("短信"));
    QTest::keyClick(dlg->m_editSearch, Qt::Key_Down);
    QVERIFY(dlg->m_treeCommands->hasFocus() || !dlg->m_treeCommands->isActiveWindow());
    QTest::keyClick(dlg->m_treeCommands, Qt::Key_Down);
    const QString second = dlg->m_treeCommands->currentItem()->text(0);
    QTest::keyClick(dlg->m_treeCommands, Qt::Key_Return);
    QVERIFY(!dlg->isVisible());
    QVERIFY(!second.isEmpty());
    const std::optional<QByteArray> bytes = m_page->CommandBytes();
    QVERIFY(bytes && bytes->endsWith("\r\n"));
    QVERIFY(bytes->startsWith("AT+"));

    // Nothing matches: Enter does nothing and the buffer stays.
    m_page->m_btnCatalogue->click();
    QTest::keyClicks(dlg->m_editSearch, QStringLiteral("no such command"));
    QTest::keyClick(dlg->m_editSearch, Qt::Key_Return);
    QVERIFY(dlg->isVisible());
    dlg->reject();
    QCOMPARE(m_page->CommandBytes(), bytes);
}

void TestAtConsoleWorkbench::shouldLeaveTheExplanationForAnEchoAlone() {
    // No port: the window refuses, but the page has noted what it sent.
    m_page->m_editCommand->setPlainText(QStringLiteral("AT+CSQ"));
    m_page->m_btnSend->click();
    QCOMPARE(f->messages.size(), 1);
    const QString waiting = m_page->Explanation();
    // The module echoes a command without CR and keeps waiting: no answer.
    Hand("AT+CSQ", WM_RSP_OTHER);
    QCOMPARE(m_page->Explanation(), waiting);
    // Anything beyond the echo is one.
    Hand("AT+CSQ\r\r\n+CSQ: 99,99\r\n\r\nOK\r\n", WM_RSP_OK);
    QCOMPARE(m_page->Explanation(), QStringLiteral("信号: 无信号 (无法检测), 请检查天线; 成功: 命令已执行"));
    Hand("\r\nSIMCOM_Ltd\r\n", WM_RSP_OTHER);
    QCOMPARE(m_page->Explanation(), QStringLiteral("模块回复了, 但其中没有本工具能说明的代码"));
}

void TestAtConsoleWorkbench::shouldTakeAStoredRecentListCarefully() {
    QStringList stored = {QStringLiteral("AT"), QStringLiteral("AT"), QStringLiteral("A\nB"), QString(),
                          QStringLiteral("AT+X\u001a"), QStringLiteral("  ")};
    for (int i = 0; i < 60; ++i)
        stored << QStringLiteral("AT+S=%1").arg(i);
    m_page->SetRecentCommands(stored);
    QCOMPARE(m_page->RecentCommands().size(), CAtCmdPage::kRecentMax);
    QCOMPARE(m_page->RecentCommands().first(), QStringLiteral("AT"));
    QCOMPARE(m_page->RecentCommands().at(1), QStringLiteral("AT+S=0"));
    QCOMPARE(m_page->m_comboRecent->count(), CAtCmdPage::kRecentMax);
    // Nothing chosen until the user chooses.
    QCOMPARE(m_page->m_comboRecent->currentIndex(), -1);
}

void TestAtConsoleWorkbench::shouldKeepEveryControlInViewOnAShortPage() {
    const int templateHeight = platform::DluToPixels(m_page, 1, 20, 156, 112).height();
    for (const QSize size : {QSize(1000, 700), f->dlg->minimumSize()}) {
        // Resize events as the window system delivers them, down to the page.
        AppFixture::Resize(f->dlg.get(), size);
        AppFixture::Resize(f->dlg->m_tab, f->dlg->m_tab->size());
        AppFixture::Resize(m_page, m_page->size());
        QVERIFY(m_page->height() > 0);
        for (QWidget* w : m_page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isHidden() || w->isWindow())
                continue;
            QVERIFY2(w->geometry().bottom() < m_page->height(),
                     qPrintable(QStringLiteral("%1 at %2x%3").arg(w->objectName()).arg(size.width()).arg(size.height())));
        }
        // Nothing overlaps the buffer; the buffer keeps a useful height.
        QVERIFY(m_page->m_editCommand->geometry().bottom() < m_page->m_btnAllowSpecial->geometry().top());
        QVERIFY(m_page->m_editCommand->height() >= templateHeight / 3);
        if (size == QSize(1000, 700))
            QCOMPARE(m_page->m_editCommand->height(), templateHeight);
    }
}

// The explanation of a reply of many codes scrolls; the catalogue's
// meanings wrap; nothing ends in "…".
void TestAtConsoleWorkbench::shouldCutNoTextAtTheDefaultSize() {
    f->dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->dlg.get()));
    f->ShowPage(QStringLiteral("AT命令"));
    QByteArray reply;
    for (int code : {10, 11, 12, 13, 14, 15, 16, 17})
        reply += "\r\n+CME ERROR: " + QByteArray::number(code) + "\r\n";
    Hand(reply, WM_RSP_OTHER);
    auto* area = m_page->findChild<QScrollArea*>(QStringLiteral("explainArea"));
    QVERIFY(area);
    QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
    QVERIFY(m_page->m_labelExplain->height() >= m_page->m_labelExplain->heightForWidth(area->viewport()->width()));

    m_page->m_btnCatalogue->click();
    auto* dlg = m_page->findChild<CAtCatalogueDlg*>();
    QVERIFY(dlg && dlg->isVisible());
    QTreeWidget* tree = dlg->m_treeCommands;
    QTest::qWait(0);
    const QString shot = qEnvironmentVariable("QUILLET_CATALOGUE_SHOT");
    if (!shot.isEmpty())
        QVERIFY(dlg->grab().save(shot));
    const int width = tree->columnWidth(1);
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        for (int i = 0; i < tree->topLevelItem(g)->childCount(); ++i) {
            QTreeWidgetItem* item = tree->topLevelItem(g)->child(i);
            const QRect needed = tree->fontMetrics().boundingRect(QRect(0, 0, width - 8, 10000), Qt::TextWordWrap,
                                                                  item->text(1));
            const QRect shown = tree->visualItemRect(item);
            QVERIFY2(shown.isEmpty() || shown.height() >= needed.height(),
                     qPrintable(QStringLiteral("%1: %2 of %3 px").arg(item->text(1)).arg(shown.height()).arg(needed.height())));
        }
    }
    const QString consoleShot = qEnvironmentVariable("QUILLET_CONSOLE_SHOT");
    dlg->reject();
    if (!consoleShot.isEmpty())
        QVERIFY(f->dlg->grab().save(consoleShot));
}

QTEST_MAIN(TestAtConsoleWorkbench)
#include "test_at_console_workbench.moc"
