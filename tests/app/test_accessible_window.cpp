// The window as a screen reader reads it, in both languages: every label
// keeps its text readable (a value label with its caption), and the walk of
// the accessible tree from the window finds the log's text and the health
// values.
#include "support/AppFixture.h"

#include "platform/UiLanguage.h"
#include "platform/ValueLabel.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QTranslator>

using platform::UiLanguage;
// The data tables carry the language as a column, and QTest handles column values through their
// metatype.
Q_DECLARE_METATYPE(UiLanguage)

namespace {

// What a reader can get from each node under iface: role, name, value and,
// for text, the whole text.
void Walk(QAccessibleInterface* iface, int depth, QStringList& out) {
    // A missing interface simply ends its branch, and the depth limit bounds the recursion however
    // the tree is linked.
    if (!iface || depth > 40)
        return;
    // Two blanks per level, then the role in hex. The last test searches for the exact form
    // name="...", so a change here must be made there as well.
    QString line = QString(depth * 2, QLatin1Char(' ')) + QString::number(iface->role(), 16) +
                   QStringLiteral(" name=\"") + iface->text(QAccessible::Name) + QLatin1Char('"');
    if (const QString value = iface->text(QAccessible::Value); !value.isEmpty())
        line += QStringLiteral(" value=\"") + value + QLatin1Char('"');
    // Widgets that hold text offer it here and not necessarily as name or value; without this part
    // the log's contents could be missing from the walk.
    if (QAccessibleTextInterface* text = iface->textInterface())
        line += QStringLiteral(" text=\"") + text->text(0, text->characterCount()) + QLatin1Char('"');
    out << line;
    for (int i = 0; i < iface->childCount(); ++i)
        Walk(iface->child(i), depth + 1, out);
}

// Chinese is the language of the source strings, so that row needs no translator. Installing
// doesn't pass ownership: the caller keeps the translator alive and removes it.
void Language(UiLanguage language, QTranslator& translator) {
    if (language == UiLanguage::English) {
        QVERIFY(platform::LoadUiCatalogue(UiLanguage::English, translator));
        QCoreApplication::installTranslator(&translator);
    }
}

} // namespace

class TestAccessibleWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shouldReadEveryLabelWithItsText_data();
    void shouldReadEveryLabelWithItsText();
    void shouldFindTheLogAndHealthValuesFromTheWindow_data();
    void shouldFindTheLogAndHealthValuesFromTheWindow();
};

void TestAccessibleWindow::shouldReadEveryLabelWithItsText_data() {
    QTest::addColumn<UiLanguage>("language");
    QTest::newRow("Chinese") << UiLanguage::Chinese;
    QTest::newRow("English") << UiLanguage::English;
}

void TestAccessibleWindow::shouldReadEveryLabelWithItsText() {
    QFETCH(UiLanguage, language);
    QTranslator translator;
    // Comes before the fixture, so that texts translated while the window is being built already
    // come out in the row's language.
    Language(language, translator);
    AppFixture f;
    // Mismatches are collected rather than checked one by one, so a single run names every label
    // that reads wrongly.
    QStringList faults;
    // Counts the captioned labels. Without a minimum the test would also pass if no label had a
    // caption and the value case was never tried.
    int values = 0;
    for (QLabel* label : f.dlg->findChildren<QLabel*>()) {
        // As a page shows a value; a caption's own text stands as it is.
        const QString caption = platform::ValueCaption(label);
        // A label captioned "Signal" must then read "Signal -67 dBm", whatever it showed before.
        if (!caption.isEmpty()) {
            label->setText(QStringLiteral("-67 dBm"));
            ++values;
        }
        if (label->text().isEmpty())
            continue;
        // With no interface the name stays empty, which differs from the non-empty text and so
        // lands in the faults.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
        const QString name = iface ? iface->text(QAccessible::Name) : QString();
        const QString want = caption.isEmpty() ? label->text() : caption + QStringLiteral(" -67 dBm");
        if (name != want)
            faults << QStringLiteral("%1: reads \"%2\", shows \"%3\"").arg(label->objectName(), name, want);
    }
    // Done before the checks, since a failing QVERIFY2 returns from the function at once.
    QCoreApplication::removeTranslator(&translator);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // The health view's five, its diagnosis, the MMS progress and the
    // window's status line.
    QVERIFY2(values >= 8, qPrintable(QString::number(values)));
}

void TestAccessibleWindow::shouldFindTheLogAndHealthValuesFromTheWindow_data() {
    QTest::addColumn<UiLanguage>("language");
    // The signal column holds the whole expected name, caption and value; the diagnosis column
    // holds the caption alone, and the test adds " SIM ready" to it.
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("diagnosis");
    QTest::newRow("Chinese") << UiLanguage::Chinese << QStringLiteral("信号 未知") << QStringLiteral("诊断");
    QTest::newRow("English") << UiLanguage::English << QStringLiteral("Signal Unknown") << QStringLiteral("Diagnosis");
}

void TestAccessibleWindow::shouldFindTheLogAndHealthValuesFromTheWindow() {
    QFETCH(UiLanguage, language);
    QFETCH(QString, signal);
    QFETCH(QString, diagnosis);
    QTranslator translator;
    Language(language, translator);
    AppFixture f;
    // Gives the log a text that the walk must find again at the end.
    f.SendText("AT+CSQ\r");
    f.Log()->Settle();
    auto* labelSignal = f.dlg->findChild<QLabel*>(QStringLiteral("labelSignal"));
    QVERIFY(labelSignal);
    // Looked up while the translator is installed, so the English row gets the "Unknown" its data
    // expects.
    labelSignal->setText(QCoreApplication::translate("HealthText", "未知"));
    f.dlg->findChild<QLabel*>(QStringLiteral("labelDiagnosis"))->setText(QStringLiteral("SIM ready"));
    QStringList tree;
    Walk(QAccessible::queryAccessibleInterface(f.dlg.get()), 0, tree);
    QCoreApplication::removeTranslator(&translator);
    const QString all = tree.join(QLatin1Char('\n'));
    // Optional: with the variable set, the tree is also written to that file. Appending keeps the
    // trees of both language rows, with a blank line between them.
    if (const QByteArray dump = qgetenv("QUILLET_ACCESSIBLE_DUMP"); !dump.isEmpty()) {
        QFile file(QString::fromLocal8Bit(dump));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(all.toUtf8() + "\n\n");
    }
    QVERIFY2(all.contains(QStringLiteral("AT+CSQ")), qPrintable(all));
    // Both quotes are part of the search, so the name has to match as a whole and not just contain
    // the words.
    QVERIFY2(all.contains(QStringLiteral("name=\"") + signal + QLatin1Char('"')), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("name=\"") + diagnosis + QStringLiteral(" SIM ready\"")), qPrintable(all));
}

QTEST_MAIN(TestAccessibleWindow)
#include "test_accessible_window.moc"
