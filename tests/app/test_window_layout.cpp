// The window's layout at 1280x900 in both languages: the table's Data column
// reaches the table's right edge, the information box shows its last line,
// and a tab with its news dot shows its whole caption.
// QUILLET_LAYOUT_SHOTS=<prefix> saves a picture of each case as
// <prefix>-<language>.png, to look at.
#include "support/AppFixture.h"

#include "platform/UiLanguage.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTextCursor>
#include <QTranslator>

using platform::UiLanguage;
Q_DECLARE_METATYPE(UiLanguage)

class TestWindowLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shouldFitTheTableTheInformationAndTheTabs_data();
    void shouldFitTheTableTheInformationAndTheTabs();
};

void TestWindowLayout::shouldFitTheTableTheInformationAndTheTabs_data() {
    QTest::addColumn<UiLanguage>("language");
    QTest::addColumn<QString>("name");
    QTest::newRow("Chinese") << UiLanguage::Chinese << "zh";
    QTest::newRow("English") << UiLanguage::English << "en";
}

void TestWindowLayout::shouldFitTheTableTheInformationAndTheTabs() {
    QFETCH(UiLanguage, language);
    QFETCH(QString, name);
    QTranslator translator;
    if (language == UiLanguage::English) {
        QVERIFY(platform::LoadUiCatalogue(UiLanguage::English, translator));
        QCoreApplication::installTranslator(&translator);
    }
    AppFixture f;
    // Shown, so that every view lays itself out as on a screen (no port
    // opens: no thread but this one paints).
    f.dlg->resize(1280, 900);
    f.dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dlg.get()));
    QCOMPARE(f.dlg->size(), QSize(1280, 900));
    f.SendText("AT+CGMI\r");
    // News for the TCP/IP page while another page is shown.
    f.dlg->m_tab->MarkPage(3);

    auto* table = f.dlg->findChild<QTableView*>(QStringLiteral("listLog"));
    QHeaderView* header = table->horizontalHeader();
    const int dataRight = header->sectionViewportPosition(TrafficLogModel::ColData) +
                          header->sectionSize(TrafficLogModel::ColData);
    QVERIFY2(dataRight >= table->viewport()->width(),
             qPrintable(QStringLiteral("Data ends at %1 of %2").arg(dataRight).arg(table->viewport()->width())));
    QVERIFY(!table->horizontalScrollBar()->isVisibleTo(f.dlg.get()) || table->horizontalScrollBar()->maximum() == 0);

    // Every line of the information text inside the box's viewport, none
    // under a scroll bar.
    auto* info = f.dlg->findChild<QPlainTextEdit*>(QStringLiteral("editInfo"));
    QVERIFY(info);
    QCOMPARE(info->verticalScrollBar()->maximum(), 0);
    QTextCursor end(info->document());
    end.movePosition(QTextCursor::End);
    const QRect lastRect = info->cursorRect(end);
    QVERIFY2(lastRect.bottom() <= info->viewport()->height(),
             qPrintable(QStringLiteral("last line ends at %1 of %2").arg(lastRect.bottom()).arg(info->viewport()->height())));

    // The marked caption fits its tab.
    QTabBar* bar = f.dlg->m_tab->TabBar();
    QVERIFY(f.dlg->m_tab->IsMarked(3));
    const QFontMetrics fm(bar->font());
    for (int i = 0; i < bar->count(); ++i) {
        // The dot is drawn in the tab's corner: the caption is what must fit.
        const int need = fm.horizontalAdvance(f.dlg->m_tab->m_pszCaptions[i]);
        QVERIFY2(need <= bar->tabRect(i).width() - 2,
                 qPrintable(QStringLiteral("%1 needs %2 px, has %3").arg(bar->tabText(i)).arg(need).arg(bar->tabRect(i).width())));
    }

    if (const QString shots = qEnvironmentVariable("QUILLET_LAYOUT_SHOTS"); !shots.isEmpty())
        QVERIFY(f.dlg->grab().save(shots + QLatin1Char('-') + name + QStringLiteral(".png")));
    QCoreApplication::removeTranslator(&translator);
}

QTEST_MAIN(TestWindowLayout)
#include "test_window_layout.moc"
