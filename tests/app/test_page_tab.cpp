/*
 * Checks the tab control that holds the pages, the window's layout and the names its controls give
 * to accessibility tools. The tests of the control alone use Host, six recording pages in a bare
 * parent, while those that need the whole window build an AppFixture. The highlighted tab and the
 * page shown are separate states: a click moves the highlight even when switching is locked, and
 * the page shown is the one that gets the reply codes. Tests of the lock therefore compare the
 * bar's index, m_nCurPage and the visible page one by one.
 */
#include "support/AppFixture.h"

#include "pages/CConfigPage.h"
#include "pages/CPageDialog.h"
#include "serial/ReplyCodes.h"

#include <QAbstractSpinBox>

// A page that records the reply codes it is given.
class RecordingPage : public CPageDialog {
public:
    QList<int> received;

protected:
    void OnInitDialog() override { MapMessage(WM_RSP_OK, &RecordingPage::OnOk); }

private:
    void OnOk() { received << WM_RSP_OK; }
};

class TestPageTab : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shouldShowTheConfigurationPageFirstWithTheSixCaptions();
    void shouldSizeTabsByTheFormula();
    void shouldFillTheControlBelowTheStripAfterAResize();
    void shouldRefuseANinthPage();
    void shouldSwitchPageOnAClickWhenUnlocked();
    void shouldKeepPageWhileSwitchingLocked();
    void shouldKeepTheReplyTargetWhileSwitchingLocked();
    void shouldLayOutTheWindowByTheTable_data();
    void shouldLayOutTheWindowByTheTable();
    void shouldNameEveryControlForAccessibility();

private:
    // The parent is declared before the tab control because the constructor passes its address on.
    // As a child of that parent, the control is deleted with it.
    struct Host {
        QWidget parent;
        CPageTabCtrl* tab;
        RecordingPage* pages[6];
        Host() : tab(new CPageTabCtrl(&parent)) {
            for (int i = 0; i < 6; ++i) {
                pages[i] = new RecordingPage;
                tab->AddPage(QStringLiteral("P%1").arg(i), pages[i], 134 + unsigned(i));
            }
            tab->CreatePages();
            parent.resize(300, 520);
            // Gives the strip its real geometry before the first test step; Click needs it to find
            // the middle of a tab.
            AppFixture::Resize(tab, QSize(286, 500));
        }
        // Gives the index of the page shown, -1 for none and 99 for more than one, so that a
        // single comparison also catches a page left visible. It asks isHidden and not isVisible,
        // because isVisible is false for every page while the parent window isn't shown.
        int Shown() const {
            int shown = -1;
            for (int i = 0; i < 6; ++i)
                if (!pages[i]->isHidden())
                    shown = shown < 0 ? i : 99; // two shown is a fault
            return shown;
        }
        // Sends a real mouse click and doesn't set the index, since a click on the tab already
        // highlighted must be seen too.
        void Click(int index) {
            QTabBar* bar = tab->TabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        }
    };
};

void TestPageTab::shouldShowTheConfigurationPageFirstWithTheSixCaptions() {
    AppFixture f;
    QTabBar* bar = f.dlg->m_tab->TabBar();
    QCOMPARE(bar->count(), 6);
    const QStringList expected = {QStringLiteral("配置"), QStringLiteral("短信"),
                                  QStringLiteral("彩信"), QStringLiteral("TCP/IP"),
                                  QStringLiteral("电话"), QStringLiteral("AT命令")};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(bar->tabText(i), expected[i]);
    QCOMPARE(f.dlg->m_tab->m_nCurPage, 0);
    QVERIFY(qobject_cast<CConfigPage*>(f.dlg->m_tab->m_pPages[0]));
    QVERIFY(f.dlg->windowTitle().startsWith(QStringLiteral("Quillet For SIM900 MMS V1.0")));
}

void TestPageTab::shouldSizeTabsByTheFormula() {
    Host h;
    // Both widths fit width / 6 - 3 in whole numbers: 286 / 6 = 47 gives 44, and 600 / 6 = 100
    // gives 97 after the resize.
    QCOMPARE(h.tab->TabBar()->tabRect(0).size(), QSize(44, 25));
    QCOMPARE(h.tab->TabBar()->tabRect(5).size(), QSize(44, 25));
    AppFixture::Resize(h.tab, QSize(600, 500));
    QCOMPARE(h.tab->TabBar()->tabRect(3).size(), QSize(97, 25));
}

void TestPageTab::shouldFillTheControlBelowTheStripAfterAResize() {
    Host h;
    AppFixture::Resize(h.tab, QSize(286, 400));
    // The strip takes the upper 25 of 400, which leaves 375. The hidden pages must follow the
    // resize as well, or they would appear in the old size when switched to.
    for (RecordingPage* page : h.pages)
        QCOMPARE(page->geometry(), QRect(0, 25, 286, 375));
}

void TestPageTab::shouldRefuseANinthPage() {
    CPageTabCtrl tab;
    // Declared after the control, so the pages are destroyed before it. It must not hold their
    // addresses any more by then.
    RecordingPage pages[9];
    for (int i = 0; i < 8; ++i)
        QVERIFY(tab.AddPage(QStringLiteral("x"), &pages[i], 0));
    // The refusal has to leave the count at eight; the ninth page was never taken and needs no
    // clearing below.
    QVERIFY(!tab.AddPage(QStringLiteral("x"), &pages[8], 0));
    QCOMPARE(tab.m_nPageCount, 8);
    // The pages on the stack must not be deleted by the control.
    for (int i = 0; i < 8; ++i)
        tab.m_pPages[i] = nullptr;
    tab.m_nPageCount = 0;
}

void TestPageTab::shouldSwitchPageOnAClickWhenUnlocked() {
    Host h;
    QCOMPARE(h.Shown(), 0);
    h.Click(3);
    QCOMPARE(h.tab->m_nCurPage, 3);
    QCOMPARE(h.Shown(), 3);
    // A click on the tab of the page shown changes nothing.
    h.Click(3);
    QCOMPARE(h.tab->m_nCurPage, 3);
    QCOMPARE(h.Shown(), 3);
}

void TestPageTab::shouldKeepPageWhileSwitchingLocked() {
    Host h;
    // EnableSwitching returns the setting it replaces: 1 here, as switching is allowed at the
    // start, and 0 when it is unlocked again below.
    QCOMPARE(h.tab->EnableSwitching(0), 1);
    h.Click(2);
    QCOMPARE(h.tab->TabBar()->currentIndex(), 2); // the highlight moves
    QCOMPARE(h.tab->m_nCurPage, 0);               // the page stays
    QCOMPARE(h.Shown(), 0);
    QCOMPARE(h.tab->EnableSwitching(1), 0);
    // After unlocking, a click on the highlighted tab switches to its page.
    h.Click(2);
    // The highlight was on tab 2 already, so this click doesn't change the bar's index. A control
    // that listened only for index changes would stay on page 0.
    QCOMPARE(h.tab->m_nCurPage, 2);
    QCOMPARE(h.Shown(), 2);
    // Locked again, a click on the shown tab does nothing either.
    h.tab->EnableSwitching(0);
    h.Click(2);
    QCOMPARE(h.tab->m_nCurPage, 2);
    QCOMPARE(h.Shown(), 2);
}

void TestPageTab::shouldKeepTheReplyTargetWhileSwitchingLocked() {
    AppFixture f;
    f.dlg->m_tab->EnableSwitching(0);
    f.ClickTab(5);
    QCOMPARE(f.dlg->m_tab->TabBar()->currentIndex(), 5);
    QCOMPARE(f.dlg->m_tab->m_nCurPage, 0);
    // The configuration page still gets the replies: an ERROR there speaks.
    f.dlg->OnSerialRx(WM_RSP_ERROR);
    // One message only, from page 0, though tab 5 is highlighted.
    QCOMPARE(f.messages, QStringList{QStringLiteral("初始化模块不成功")});
    // That unlocked switching; the AT command page ignores every reply.
    f.ClickTab(5);
    QCOMPARE(f.dlg->m_tab->m_nCurPage, 5);
    f.dlg->OnSerialRx(WM_RSP_ERROR);
    f.dlg->OnSerialRx(WM_RSP_OK);
    QCOMPARE(f.messages.size(), 1);
    // Three codes were passed in, and each has its row in the table, including the two that the
    // page ignored.
    QCOMPARE(f.Model()->rowCount(), 3);
}

void TestPageTab::shouldLayOutTheWindowByTheTable_data() {
    QTest::addColumn<QSize>("client");
    QTest::newRow("smallest") << QSize(800, 600);
    QTest::newRow("odd height") << QSize(1001, 777);
}

void TestPageTab::shouldLayOutTheWindowByTheTable() {
    QFETCH(QSize, client);
    AppFixture f;
    AppFixture::Resize(f.dlg.get(), client);
    const int w = client.width();
    // The table lays out what is above the status line at the window's foot.
    auto* status = f.dlg->findChild<QWidget*>(QStringLiteral("labelModuleStatus"));
    QVERIFY(status);
    // Everything below is measured against this height and not the window's, since the status line
    // takes its own share first.
    const int h = client.height() - status->height();
    QCOMPARE(status->geometry().top(), h);
    QVERIFY(status->height() >= status->fontMetrics().height());
    // The information box is 88 high, more where the window has room to
    // show its whole text below the pages.
    const int info = f.dlg->findChild<QWidget*>(QStringLiteral("editInfo"))->height();
    if (client.height() <= 600)
        QCOMPARE(info, 88);
    QVERIFY(info >= 88);
    // The tab control and the information box share the left column: h - info and info add up to
    // h, whatever height the box takes.
    QCOMPARE(f.dlg->m_tab->geometry(), QRect(0, 0, 286, h - info));
    QCOMPARE(f.dlg->findChild<QWidget*>(QStringLiteral("editInfo"))->geometry(), QRect(0, h - info, 286, info));
    QCOMPARE(f.Log()->geometry(), QRect(288, 0, w - 288, h / 2));
    // The table takes what is left and not a second half, so no row of pixels is lost when h is
    // odd. With h = 757 the log is 378 high, and the table starts at 380 and is 377 high.
    QCOMPARE(f.dlg->findChild<QWidget*>(QStringLiteral("listLog"))->geometry(),
             QRect(288, h / 2 + 2, w - 288, h - (h / 2 + 2)));
    // Smaller than the minimum on purpose: the window must stop at 800 x 600.
    AppFixture::Resize(f.dlg.get(), QSize(300, 200));
    QCOMPARE(f.dlg->size(), QSize(800, 600));
}

void TestPageTab::shouldNameEveryControlForAccessibility() {
    AppFixture f;
    const auto widgets = f.dlg->findChildren<QWidget*>();
    // These are all descendants of the window, so each has a parent widget and the calls through
    // parentWidget() below need no null check.
    for (QWidget* w : widgets) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<TrafficLogView*>(w) ||
                             qobject_cast<QTableView*>(w) || qobject_cast<QProgressBar*>(w) ||
                             qobject_cast<QTabBar*>(w);
        // Parts of composite widgets (a combo box's or a spin box's own
        // edit field) are named by their owner.
        if (!control || qobject_cast<QComboBox*>(w->parentWidget()) ||
            qobject_cast<QAbstractSpinBox*>(w->parentWidget()) ||
            w->parentWidget()->inherits("QAbstractScrollArea"))
            continue;
        // The window's own controls and those of the pages built with it.
        const QWidget* page = w->parentWidget();
        // Climbs to the page that holds the control. It ends with null for a control that belongs
        // to the window itself, and such a control is checked too.
        while (page && !qobject_cast<const CPageDialog*>(page))
            page = page->parentWidget();
        if (page && page->objectName() != QStringLiteral("configPage") &&
            page->objectName() != QStringLiteral("atCmdPage"))
            continue;
        // A button may do without an accessible name if it has a text. For the other kinds the
        // name must be set, since an edit field or a table has no caption of its own.
        const QString name = w->accessibleName().isEmpty()
                                 ? (qobject_cast<QAbstractButton*>(w)
                                        ? qobject_cast<QAbstractButton*>(w)->text()
                                        : QString())
                                 : w->accessibleName();
        QVERIFY2(!name.isEmpty(), qPrintable(QStringLiteral("%1 (%2) on %3")
                                                 .arg(w->objectName(),
                                                      QString::fromLatin1(w->metaObject()->className()),
                                                      w->parentWidget()->objectName())));
    }
}

QTEST_MAIN(TestPageTab)
#include "test_page_tab.moc"
