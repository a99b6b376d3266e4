// The traffic log as a screen reader reads it: the whole text, caret,
// selection and lines through the text interface, and new entries told as
// insertions, a flood in a few batches.
#include "app/TrafficLogAccessible.h"
#include "app/TrafficLogView.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

namespace {

// One announced insertion, copied out of its event so that nothing here refers to the event after
// the handler returns.
struct Insertion {
    int position;
    QString text;
};
// Filled by RecordUpdate and read by Told(). These are globals because the sink receives nothing
// but the event.
QList<Insertion> g_insertions;
QObject* g_watched = nullptr;

// The type is tested before the cast, because only an insert event carries a position and text.
// Matching the object keeps other widgets' insertions out of the count.
void RecordUpdate(QAccessibleEvent* event) {
    if (event->type() == QAccessible::TextInserted && event->object() == g_watched) {
        const auto* insert = static_cast<QAccessibleTextInsertEvent*>(event);
        g_insertions.push_back({insert->changePosition(), insert->textInserted()});
    }
}

// Joins the batches in arrival order, so the result does not depend on where one batch ends and
// the next begins.
QString Told() {
    QString all;
    for (const Insertion& i : g_insertions)
        all += i.text;
    return all;
}

// Gives null when the widget has no interface or no text interface. Qt's accessibility cache owns
// the interface, so callers must not delete it.
QAccessibleTextInterface* TextOf(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->textInterface() : nullptr;
}

} // namespace

class TestTrafficLogAccessible : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shouldOfferTheWholeLogAsEditableText();
    void shouldGiveLinesAroundAnOffset_data();
    void shouldGiveLinesAroundAnOffset();
    void shouldFindAWordBeforeALineStartInTheLineAbove();
    void shouldShareSelectionAndCaretWithTheView();
    void shouldKeepOffsetsRightAfterOldLinesAreDropped();
    void shouldAnnounceAFloodOfEntriesInFewInsertions();
};

void TestTrafficLogAccessible::shouldOfferTheWholeLogAsEditableText() {
    TrafficLogView view(10'000);
    view.setAccessibleName(QStringLiteral("log"));
    view.Append(u"\r\n[TX]AT+CSQ\r\n", Qt::red);
    view.Append(u"\r\n[RX]+CSQ: 21,0\r\n\r\nOK\r\n", Qt::darkGreen);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QVERIFY(iface->state().multiLine);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("log"));
    QAccessibleTextInterface* text = iface->textInterface();
    QVERIFY(text);
    const QString plain = view.toPlainText();
    // CR LF counts as one character here, and every offset below relies on that: the first break
    // is 0, "[TX]" is 1 to 4 and "AT+CSQ" is 5 to 10.
    QCOMPARE(plain, QStringLiteral("\n[TX]AT+CSQ\n\n[RX]+CSQ: 21,0\n\nOK\n"));
    QCOMPARE(text->characterCount(), plain.size());
    QCOMPARE(text->text(0, text->characterCount()), plain);
    // The end offset is exclusive, as in the other ranges here.
    QCOMPARE(text->text(5, 11), QStringLiteral("AT+CSQ"));
    // The colour that tells sent from received reaches the reader too.
    int start = -1;
    int end = -1;
    // Offset 6 lies inside the first entry. The run of equal colour around it goes from 1 to 12,
    // so it takes in the closing line break but not the empty line before it.
    QVERIFY(text->attributes(6, &start, &end).contains(QStringLiteral("fg-color:255,0,0")));
    QCOMPARE(text->text(start, end), QStringLiteral("[TX]AT+CSQ\n"));
}

void TestTrafficLogAccessible::shouldGiveLinesAroundAnOffset_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("atStart");
    // Text: "first\nsecond line\n\nlast" (offsets: f=0, s=6, empty line=18, l=19).
    QTest::newRow("start of the text") << 0 << QString() << QStringLiteral("first\n") << QStringLiteral("second line\n") << 0;
    // A break belongs to the line it ends, so offset 5 still reads as "first".
    QTest::newRow("on a line break") << 5 << QString() << QStringLiteral("first\n") << QStringLiteral("second line\n") << 0;
    QTest::newRow("inside the second line")
        << 10 << QStringLiteral("first\n") << QStringLiteral("second line\n") << QStringLiteral("\n") << 6;
    // An empty line is not skipped: its text is its own break, one character long at 18.
    QTest::newRow("an empty line") << 18 << QStringLiteral("second line\n") << QStringLiteral("\n") << QStringLiteral("last") << 18;
    QTest::newRow("the last line has no break") << 21 << QStringLiteral("\n") << QStringLiteral("last") << QString() << 19;
    // 23 equals the character count, one past the last character. A caret may stand there, so it
    // still reads as the last line, while 24 is outside.
    QTest::newRow("the very end") << 23 << QStringLiteral("\n") << QStringLiteral("last") << QString() << 19;
}

void TestTrafficLogAccessible::shouldGiveLinesAroundAnOffset() {
    QFETCH(int, offset);
    QFETCH(QString, before);
    QFETCH(QString, at);
    QFETCH(QString, after);
    QFETCH(int, atStart);
    TrafficLogView view(10'000);
    // The two entries meet in the middle of the second line, so a line must come back whole even
    // when it was built from two appends.
    view.Append(u"first\r\nsecond ", Qt::black);
    view.Append(u"line\r\n\r\nlast", Qt::blue);
    QAccessibleTextInterface* text = TextOf(&view);
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 23);
    int start = -1;
    int end = -1;
    QCOMPARE(text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end), at);
    QCOMPARE(start, atStart);
    QCOMPARE(end, atStart + at.size());
    QCOMPARE(text->textBeforeOffset(offset, QAccessible::LineBoundary, &start, &end), before);
    // Empty means there is no line on that side, and the offsets are then left unchecked.
    if (!before.isEmpty())
        QCOMPARE(text->text(start, end), before);
    QCOMPARE(text->textAfterOffset(offset, QAccessible::LineBoundary, &start, &end), after);
    if (!after.isEmpty())
        QCOMPARE(text->text(start, end), after);
    // Outside the text: nothing, not the nearest line.
    QCOMPARE(text->textAtOffset(24, QAccessible::LineBoundary, &start, &end), QString());
    QCOMPARE(start, -1);
}

void TestTrafficLogAccessible::shouldFindAWordBeforeALineStartInTheLineAbove() {
    TrafficLogView view(10'000);
    view.Append(u"[RX]+CREG: 0,1\r\nOK words", Qt::black);
    QAccessibleTextInterface* text = TextOf(&view);
    int start = -1;
    int end = -1;
    // Offset 15 is the start of "OK".
    QCOMPARE(text->textAtOffset(15, QAccessible::WordBoundary, &start, &end), QStringLiteral("OK"));
    QCOMPARE(start, 15);
    // 17 is the space after "OK", so the next word begins at 18.
    QCOMPARE(text->textAfterOffset(17, QAccessible::WordBoundary, &start, &end), QStringLiteral("words"));
    QCOMPARE(start, 18);
    QCOMPARE(text->textAtOffset(20, QAccessible::CharBoundary, &start, &end), QStringLiteral("r"));
    QCOMPARE(start, 20);
    // The start of a line has nothing before it in its own line, so the search has to cross the
    // break at 14. Which piece of the upper line counts as a word is left open; only its place and
    // its match with the offsets are checked.
    const QString before = text->textBeforeOffset(15, QAccessible::WordBoundary, &start, &end);
    QVERIFY2(start < 15 && end <= 15, qPrintable(before));
    QCOMPARE(text->text(start, end), before);
}

void TestTrafficLogAccessible::shouldShareSelectionAndCaretWithTheView() {
    TrafficLogView view(10'000);
    view.Append(u"AT\r\nOK\r\nRING", Qt::black);
    QAccessibleTextInterface* text = TextOf(&view);
    QCOMPARE(text->selectionCount(), 0);
    // The view's selection, read by the reader: "OK\nRI".
    view.Select(1, 0, 2, 2);
    QCOMPARE(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(start, 3);
    QCOMPARE(end, 8);
    QCOMPARE(text->cursorPosition(), 8);
    // The reader's selection, taken by the view (and copied from it).
    text->setSelection(0, 1, 4);
    QCOMPARE(view.SelectedText(), QStringLiteral("T\nO"));
    text->removeSelection(0);
    QVERIFY(!view.HasSelection());
    text->setCursorPosition(9);
    QCOMPARE(text->cursorPosition(), 9);
    // What is typed goes in at the caret the reader set.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::keyClicks(&view, QStringLiteral("x"));
    // Caret 9 stood between "N" and "G"; the typed character moves it on to 10.
    QCOMPARE(view.toPlainText(), QStringLiteral("AT\nOK\nRINxG"));
    QCOMPARE(text->cursorPosition(), 10);
}

void TestTrafficLogAccessible::shouldKeepOffsetsRightAfterOldLinesAreDropped() {
    // A bound of 40 characters: the oldest lines go as entries come.
    TrafficLogView view(40);
    // Twenty entries make 150 characters with single breaks, well over the bound.
    for (int i = 0; i < 20; ++i)
        view.Append(QStringLiteral("line %1\r\n").arg(i), Qt::black);
    QAccessibleTextInterface* text = TextOf(&view);
    const QString plain = view.toPlainText();
    QVERIFY(!plain.startsWith(QStringLiteral("line 0\n")));
    QCOMPARE(text->characterCount(), plain.size());
    QCOMPARE(text->text(0, text->characterCount()), plain);
    int start = -1;
    int end = -1;
    // The expected line is cut from the text still held, so the test does not depend on how many
    // lines are dropped at a time.
    QCOMPARE(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end), plain.left(plain.indexOf(u'\n') + 1));
    view.Select(0, 0, 0, 4);
    text->selection(0, &start, &end);
    QCOMPARE(text->text(start, end), QStringLiteral("line"));
}

void TestTrafficLogAccessible::shouldAnnounceAFloodOfEntriesInFewInsertions() {
    TrafficLogView view(1'000'000);
    // This puts the first watched insertion at 7, so positions wrongly counted from 0 would show.
    // It must not be announced itself, since Told() has to equal what is sent later.
    view.Append(u"before\r\n", Qt::black);
    g_insertions.clear();
    g_watched = &view;
    const AccessibleEventSink previous = SetAccessibleEventSink(RecordUpdate);
    const int start = static_cast<int>(view.toPlainText().size());
    QString sent;
    // Each entry in a turn of the event loop of its own, as replies come.
    constexpr int kEntries = 200;
    for (int i = 0; i < kEntries; ++i) {
        const QString entry = QStringLiteral("[RX]+CSQ: %1,0\r\n").arg(i % 32);
        view.Append(entry, Qt::darkGreen);
        // Works on a copy because replace() changes the string in place, and the view reports
        // single breaks.
        sent += QString(entry).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCoreApplication::processEvents();
    }
    // The last batch may still be pending after the loop, so this keeps running events until all
    // the text has arrived.
    QTRY_COMPARE(Told(), sent);
    SetAccessibleEventSink(previous);
    g_watched = nullptr;
    // Fewer than 100 insertions for 200 entries, although events ran after each one: batching has
    // to span turns of the event loop.
    QVERIFY2(g_insertions.size() < kEntries / 2, qPrintable(QString::number(g_insertions.size())));
    // Each batch is told where it went in.
    int at = start;
    for (const Insertion& i : g_insertions) {
        // With the start at 7, a first batch of 14 characters would put the second at 21. A gap or
        // overlap fails here.
        QCOMPARE(i.position, at);
        at += static_cast<int>(i.text.size());
    }
}

QTEST_MAIN(TestTrafficLogAccessible)
#include "test_traffic_log_accessible.moc"
