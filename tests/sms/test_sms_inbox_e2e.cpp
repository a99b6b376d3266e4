// The SMS page's inbox in the real main window, over a pseudo-terminal
// against the simulator: what the store holds afterwards, not only what the
// page sent.
#include "support/AppFixture.h"
#include "support/QuestionRecorder.h"

#include "app/CMainDlg.h"
#include "app/CPageTabCtrl.h"
#include "pages/CSmsInboxView.h"
#include "pages/CSmsPage.h"
#include "platform/MessageBox.h"
#include "platform/UiLanguage.h"
#include "sim/SimulatorHost.h"

#include <QAccessible>
#include <QHeaderView>
#include <QRegularExpression>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextCursor>
#include <QTranslator>
#include <QTreeWidget>

#include <memory>

namespace {

constexpr int kWaitMs = 20000; // generous: every reply waits out the port's settle time

// Two long messages from one sender: 67 + 23 characters each.
const QString kFirstLong = QStringLiteral("第一条长短信").repeated(15);
const QString kSecondLong = QStringLiteral("第二条长短信").repeated(15);

// Answers the questions the page asks, and keeps their texts.
} // namespace

class TestSmsInboxE2e : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shouldSayTheStoreWasNotReadBeforeTheFirstListing();
    void shouldDeleteAllOnlyWhenTheUserAgreesToTheCountListed_data();
    void shouldDeleteAllOnlyWhenTheUserAgreesToTheCountListed();
    void shouldShowTwoLongMessagesOfOneReferenceAsTwo();
    void shouldReadANoticeFromTheStoreItNames();
    void shouldMarkAnOpenedMessageReadAtOnce();
    void shouldShowTheInboxReadableAtTheDefaultSize_data();
    void shouldShowTheInboxReadableAtTheDefaultSize();
    void shouldActOnEveryPartOfALongMessageAsTheClientDoes_data();
    void shouldActOnEveryPartOfALongMessageAsTheClientDoes();

private:
    // The window, shown, on its SMS page (in the language installed).
    void MakeWindow();
    void OpenPort();
    void ClickRead();
    QTreeWidget* List() const { return m_page->findChild<QTreeWidget*>(QStringLiteral("m_listInbox")); }
    QPushButton* Button(const char* name) const {
        return m_page->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QString Label() const { return m_page->findChild<QLabel*>(QStringLiteral("m_labelInbox"))->text(); }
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
            out << List()->topLevelItem(i)->data(CSmsInboxView::ColState, Qt::AccessibleTextRole).toString();
        return out;
    }
    bool Idle() const { return Button("m_btnRead")->isEnabled() && Button("m_btnSend")->isEnabled(); }
    // The simulator's store by name.
    std::map<int, sim::StoredSms> Store(const QByteArray& name) {
        std::map<int, sim::StoredSms> out;
        m_sim->WithEngine([&](sim::Sim900Engine& e) { out = e.Stored(name); });
        return out;
    }

    std::unique_ptr<sim::SimulatorHost> m_sim;
    std::unique_ptr<AppFixture> f;
    std::unique_ptr<QuestionRecorder> m_questions;
    std::unique_ptr<QTranslator> m_english; // installed while a test runs in English
    CSmsPage* m_page = nullptr;
};

void TestSmsInboxE2e::init() {
    sim::SimOptions options;
    options.replyDelayMs = 5;
    options.smsSendDelayMs = 20;
    options.inbox = sim::DemoInbox(); // four messages, one in two parts
    m_sim = std::make_unique<sim::SimulatorHost>(options);
    QString error;
    QVERIFY2(m_sim->Start(&error), qPrintable(error));

    m_questions = std::make_unique<QuestionRecorder>();
    m_questions->answer = false;
    MakeWindow();
}

void TestSmsInboxE2e::MakeWindow() {
    f = std::make_unique<AppFixture>();
    f->dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->dlg.get()));
    m_page = qobject_cast<CSmsPage*>(f->ShowPage(CMainDlg::tr("短信")));
    QVERIFY(m_page);
}

void TestSmsInboxE2e::cleanup() {
    if (f)
        f->dlg->ClosePort();
    f.reset();
    m_english.reset();
    m_questions.reset();
    m_sim.reset();
}

void TestSmsInboxE2e::OpenPort() {
    QVERIFY(f->dlg->OpenPort(m_sim->DevicePath(), 115200));
    f->dlg->m_bModuleReady = 1;
}

void TestSmsInboxE2e::ClickRead() {
    QTest::mouseClick(Button("m_btnRead"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->Received().endsWith("AT+CMGL=4\r\n") && Idle(), kWaitMs);
}

void TestSmsInboxE2e::shouldSayTheStoreWasNotReadBeforeTheFirstListing() {
    // The SIM holds four messages; the page has not asked yet.
    QVERIFY(Label().contains(QStringLiteral("尚未读取")));
    QVERIFY(!Label().contains(QLatin1Char('0')));
    OpenPort();
    ClickRead();
    QCOMPARE(Label(), QStringLiteral("收件箱: 4条短信, 3条未读"));
}

void TestSmsInboxE2e::shouldDeleteAllOnlyWhenTheUserAgreesToTheCountListed_data() {
    QTest::addColumn<bool>("agree");
    QTest::newRow("declined") << false;
    QTest::newRow("agreed") << true;
}

void TestSmsInboxE2e::shouldDeleteAllOnlyWhenTheUserAgreesToTheCountListed() {
    QFETCH(bool, agree);
    m_questions->answer = agree;
    // Not before the module is ready, as "读取短信".
    QTest::mouseClick(Button("m_btnDeleteAll"), Qt::LeftButton);
    QCOMPARE(f->messages, QStringList{QStringLiteral("模块尚未被初始化")});
    QVERIFY(m_questions->asked.isEmpty());

    OpenPort();
    QCOMPARE(Store("SM").size(), 5u); // four messages, one in two parts
    QTest::mouseClick(Button("m_btnDeleteAll"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_questions->asked.size(), 1, kWaitMs);
    // Counted from a listing made for the question.
    QVERIFY(m_questions->asked[0].contains(QStringLiteral("共有4条短信")));
    QTRY_VERIFY_WITH_TIMEOUT(Idle(), kWaitMs);
    if (!agree) {
        QVERIFY(m_sim->Received().endsWith("AT+CMGF=0\r\nAT+CMGL=4\r\n"));
        QVERIFY(!m_sim->Received().contains("AT+CMGD"));
        QCOMPARE(Store("SM").size(), 5u);
        QCOMPARE(List()->topLevelItemCount(), 4);
        return;
    }
    QVERIFY(m_sim->Received().endsWith("AT+CMGL=4\r\nAT+CMGD=1,4\r\n"));
    QCOMPARE(Store("SM").size(), 0u);
    QCOMPARE(List()->topLevelItemCount(), 0);
    QCOMPARE(Label(), QStringLiteral("收件箱: 0条短信, 0条未读"));
}

void TestSmsInboxE2e::shouldShowTwoLongMessagesOfOneReferenceAsTwo() {
    // One sender, one reference, two parts each: 8-bit references repeat.
    m_sim->WithEngine([](sim::Sim900Engine& e) {
        e.SetConcatReference(0x33);
        e.StoreSms(QStringLiteral("+8613912345678"), kFirstLong, true);
        e.SetConcatReference(0x33);
        e.StoreSms(QStringLiteral("+8613912345678"), kSecondLong, true);
    });
    const std::map<int, sim::StoredSms> before = Store("SM");
    QCOMPARE(before.size(), 9u);
    OpenPort();
    ClickRead();
    QCOMPARE(List()->topLevelItemCount(), 6);
    const QStringList texts = Column(CSmsInboxView::ColText);
    QCOMPARE(texts.mid(4), (QStringList{kFirstLong.left(80), kSecondLong.left(80)}));

    // Deleting the second deletes its own parts only.
    List()->setCurrentItem(List()->topLevelItem(5));
    QVERIFY(m_page->findChild<QPlainTextEdit*>(QStringLiteral("m_editMessage"))->toPlainText().startsWith(kSecondLong));
    m_sim->ClearReceived();
    QTest::mouseClick(Button("m_btnDelete"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->Received().count("AT+CMGD=") == 2 && Idle(), kWaitMs);
    const std::map<int, sim::StoredSms> after = Store("SM");
    QCOMPARE(after.size(), 7u);
    for (const auto& [index, sms] : after)
        QVERIFY2(sms.text != kSecondLong, qPrintable(QString::number(index)));
    QCOMPARE(Column(CSmsInboxView::ColText).last(), kFirstLong.left(80));
}

void TestSmsInboxE2e::shouldReadANoticeFromTheStoreItNames() {
    OpenPort();
    // Slot 1 of the SIM holds another message: only the module's store has
    // the new one there.
    const int index = m_sim->DeliverSms(QStringLiteral("+8613912345678"), QStringLiteral("存在模块里"), "ME");
    QCOMPARE(index, 1);
    QTRY_COMPARE_WITH_TIMEOUT(List()->topLevelItemCount(), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(Idle(), kWaitMs);
    QCOMPARE(Column(CSmsInboxView::ColText), QStringList{QStringLiteral("存在模块里")});
    QVERIFY(m_sim->Received().endsWith(
        "AT+CPMS?\r\nAT+CPMS=\"ME\"\r\nAT+CMGF=0\r\nAT+CMGR=1\r\nAT+CPMS=\"SM\"\r\n"));
    // The user's store is the SIM's again, and the module marked it read.
    QString readStore;
    m_sim->WithEngine([&](sim::Sim900Engine& e) { readStore = QString::fromLatin1(e.ReadStore()); });
    QCOMPARE(readStore, QStringLiteral("SM"));
    QCOMPARE(Store("ME").at(1).stat, 1);

    // The SIM's own listing leaves it in the list, and deleting it deletes
    // it from the module's store, not slot 1 of the SIM.
    ClickRead();
    QCOMPARE(List()->topLevelItemCount(), 5);
    List()->setCurrentItem(List()->topLevelItem(4));
    QVERIFY(m_page->findChild<QPlainTextEdit*>(QStringLiteral("m_editMessage"))->toPlainText().contains(QStringLiteral("ME 1")));
    m_sim->ClearReceived();
    QTest::mouseClick(Button("m_btnDelete"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim->Received().endsWith("AT+CPMS=\"SM\"\r\n") && Idle(), kWaitMs);
    QCOMPARE(m_sim->Received(), QByteArray("AT+CPMS?\r\nAT+CPMS=\"ME\"\r\nAT+CMGD=1\r\nAT+CPMS=\"SM\"\r\n"));
    QVERIFY(Store("ME").empty());
    QCOMPARE(Store("SM").size(), 5u);
    QCOMPARE(List()->topLevelItemCount(), 4);
}

void TestSmsInboxE2e::shouldMarkAnOpenedMessageReadAtOnce() {
    OpenPort();
    ClickRead();
    QCOMPARE(States().at(1), QStringLiteral("未读"));
    QVERIFY(List()->topLevelItem(1)->font(CSmsInboxView::ColText).bold());
    List()->setCurrentItem(List()->topLevelItem(1));
    QCOMPARE(States().at(1), QStringLiteral("已读"));
    QVERIFY(!List()->topLevelItem(1)->font(CSmsInboxView::ColText).bold());
    QCOMPARE(Label(), QStringLiteral("收件箱: 4条短信, 2条未读"));
    // The others stay as they were.
    QCOMPARE(States(),
             (QStringList{QStringLiteral("已读"), QStringLiteral("已读"), QStringLiteral("未读"), QStringLiteral("未读")}));
}

void TestSmsInboxE2e::shouldShowTheInboxReadableAtTheDefaultSize_data() {
    QTest::addColumn<bool>("english");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

void TestSmsInboxE2e::shouldShowTheInboxReadableAtTheDefaultSize() {
    QFETCH(bool, english);
    if (english) {
        // A window made anew with the catalogue in place, as the program
        // starts in an English locale.
        f.reset();
        m_english = std::make_unique<QTranslator>();
        QVERIFY(platform::LoadUiCatalogue(platform::UiLanguage::English, *m_english));
        QCoreApplication::installTranslator(m_english.get());
        MakeWindow();
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(f->dlg->size(), QSize(1000, 700));
    OpenPort();
    ClickRead();
    QTreeWidget* list = List();
    QVERIFY(list->isVisible());
    QCOMPARE(list->topLevelItemCount(), 4);
    // The longest message chosen, as a user reads it.
    list->setCurrentItem(list->topLevelItem(3));
    const QString shot = qEnvironmentVariable("QUILLET_INBOX_SHOT");
    if (!shot.isEmpty())
        QVERIFY(f->dlg->grab().save(shot.arg(english ? QStringLiteral("en") : QStringLiteral("zh"))));
    // Sender, time and the start of the text in sight, nothing behind a
    // scroll bar.
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    QVERIFY2(list->header()->length() <= list->viewport()->width(),
             qPrintable(QStringLiteral("columns %1 px in %2").arg(list->header()->length()).arg(list->viewport()->width())));
    // The room a cell's text gets: its column less the style's margins.
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    QVERIFY(iface && iface->tableInterface());
    QAccessibleTableInterface* table = iface->tableInterface();
    const QRegularExpression dayAndMinute(QStringLiteral("^\\d\\d-\\d\\d \\d\\d:\\d\\d$"));
    // A long sender is elided in the middle, never to less than eight
    // digits' room.
    QVERIFY(list->columnWidth(CSmsInboxView::ColSender) - margin >= QFontMetrics(list->font()).horizontalAdvance(QStringLiteral("00000000")));
    int inSight = 0;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        if (list->visualItemRect(item).top() >= 0 && list->visualItemRect(item).bottom() < list->viewport()->height())
            ++inSight;
        const QFontMetrics cellFm(item->data(CSmsInboxView::ColText, Qt::FontRole).isValid()
                                      ? item->font(CSmsInboxView::ColText) : list->font());
        for (int c : {CSmsInboxView::ColState, CSmsInboxView::ColTime}) {
            QVERIFY2(cellFm.horizontalAdvance(item->text(c)) <= list->columnWidth(c) - margin,
                     qPrintable(QStringLiteral("%1: %2 px in %3")
                                    .arg(item->text(c))
                                    .arg(cellFm.horizontalAdvance(item->text(c)))
                                    .arg(list->columnWidth(c))));
        }
        // Every row's time carries its day, today's too (the simulator
        // stamps its messages now).
        const QString time = item->text(CSmsInboxView::ColTime);
        QVERIFY2(dayAndMinute.match(time).hasMatch(), qPrintable(time));
        const QString stamp = item->toolTip(CSmsInboxView::ColTime);
        QCOMPARE(time, stamp.mid(3, 11));
        // Six Chinese characters of the text at least, or a dozen Latin
        // ones, as the cell elides it in its row's font.
        const QString text = item->text(CSmsInboxView::ColText);
        const QString shown = cellFm.elidedText(text, Qt::ElideRight, list->columnWidth(CSmsInboxView::ColText) - margin);
        const qsizetype seen = shown == text ? text.size() : shown.size() - 1;
        bool latin = true;
        for (const QChar ch : text.left(12))
            latin = latin && ch.unicode() < 0x100;
        QVERIFY2(seen >= std::min<qsizetype>(text.size(), latin ? 12 : 6),
                 qPrintable(QStringLiteral("row %1 shows \"%2\"").arg(row).arg(shown)));
        // Whatever the cells show, each says all of its value to the
        // accessibility interface: the state in words, the sender whole.
        const bool unread = item->data(CSmsInboxView::ColState, Qt::UserRole + 2).toBool();
        QAccessibleInterface* state = table->cellAt(row, CSmsInboxView::ColState);
        QVERIFY(state);
        QCOMPARE(state->text(QAccessible::Name), unread ? CSmsInboxView::tr("未读") : CSmsInboxView::tr("已读"));
        for (int c : {CSmsInboxView::ColSender, CSmsInboxView::ColTime, CSmsInboxView::ColText}) {
            QAccessibleInterface* cell = table->cellAt(row, c);
            QVERIFY(cell);
            QCOMPARE(cell->text(QAccessible::Name), item->text(c));
        }
    }
    // Three messages in sight at once, whole.
    QVERIFY2(inSight >= 3, qPrintable(QString::number(inSight)));
    // The state's header shows nothing and still names its column.
    QAccessibleInterface* head = iface->child(CSmsInboxView::ColState);
    QVERIFY(head);
    QCOMPARE(head->role(), QAccessible::ColumnHeader);
    QCOMPARE(head->text(QAccessible::Name), CSmsInboxView::tr("状态"));
    // The longest message whole in the box below, with its time line.
    auto* box = m_page->findChild<QPlainTextEdit*>(QStringLiteral("m_editMessage"));
    QVERIFY(box->isVisible());
    const qsizetype timeLine = box->toPlainText().indexOf(CSmsInboxView::tr("时间: %1").arg(QString()));
    QVERIFY(timeLine > 0);
    QTextCursor end(box->document());
    end.setPosition(static_cast<int>(timeLine));
    end.movePosition(QTextCursor::EndOfBlock);
    QCOMPARE(box->verticalScrollBar()->value(), 0);
    QVERIFY2(box->cursorRect(end).bottom() < box->viewport()->height(),
             qPrintable(QStringLiteral("%1 of %2").arg(box->cursorRect(end).bottom()).arg(box->viewport()->height())));
    // The page fits above the window's information box.
    QVERIFY(box->mapTo(f->dlg.get(), QPoint(0, box->height())).y() <=
            f->dlg->findChild<QPlainTextEdit*>(QStringLiteral("editInfo"))->geometry().top() + 1);

}

// The demo store as quillet-cli's table has it (test_cli_e2e,
// shouldTreatALongMessageAsOneWhicheverPartIsNamed): 1, 2, 3 alone, one
// message in two parts at 4 and 5. The window names a message by its row.
void TestSmsInboxE2e::shouldActOnEveryPartOfALongMessageAsTheClientDoes_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QList<int>>("parts");   // the row's parts
    QTest::addColumn<QList<int>>("stored");  // the store's slots afterwards
    QTest::addColumn<QString>("firsts");     // the rows listed afterwards, by first index
    QTest::newRow("read the long message") << 3 << false << QList<int>{4, 5} << QList<int>{1, 2, 3, 4, 5}
                                           << QStringLiteral("1,2,3,4");
    QTest::newRow("delete the long message") << 3 << true << QList<int>{4, 5} << QList<int>{1, 2, 3}
                                             << QStringLiteral("1,2,3");
    QTest::newRow("delete a message in one part") << 1 << true << QList<int>{2} << QList<int>{1, 3, 4, 5}
                                                  << QStringLiteral("1,3,4");
}

void TestSmsInboxE2e::shouldActOnEveryPartOfALongMessageAsTheClientDoes() {
    QFETCH(int, row);
    QFETCH(bool, remove);
    QFETCH(QList<int>, parts);
    QFETCH(QList<int>, stored);
    QFETCH(QString, firsts);
    OpenPort();
    ClickRead();
    QTreeWidgetItem* item = List()->topLevelItem(row);
    QList<int> indexes;
    for (const QVariant& v : item->data(CSmsInboxView::ColState, Qt::UserRole).toList())
        indexes << v.toInt();
    QCOMPARE(indexes, parts);
    List()->setCurrentItem(item);
    if (row == 3) {
        const QString text = m_page->findChild<QPlainTextEdit*>(QStringLiteral("m_editMessage"))->toPlainText();
        QVERIFY(text.contains(QStringLiteral("感谢您的使用！")));
        QVERIFY(!text.contains(QStringLiteral("缺失")));
    }
    if (remove) {
        QTest::mouseClick(Button("m_btnDelete"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Idle() && List()->topLevelItemCount() == firsts.count(QLatin1Char(',')) + 1, kWaitMs);
    }
    QList<int> slots;
    for (const auto& [index, sms] : Store("SM"))
        slots << index;
    QCOMPARE(slots, stored);
    // Listed again, as the client lists it.
    ClickRead();
    QStringList listed;
    for (int i = 0; i < List()->topLevelItemCount(); ++i)
        listed << QString::number(List()->topLevelItem(i)->data(CSmsInboxView::ColState, Qt::UserRole).toList().first().toInt());
    QCOMPARE(listed.join(QLatin1Char(',')), firsts);
}

QTEST_MAIN(TestSmsInboxE2e)
#include "test_sms_inbox_e2e.moc"
