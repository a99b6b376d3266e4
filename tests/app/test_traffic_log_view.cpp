// The traffic log's text store and its view: line breaks as the log shows
// them, the bound, selection and copy returning exactly what was logged, and
// following the end only while it is in view.
#include "app/TrafficLogView.h"
#include "app/TrafficLog.h"
#include "app/TrafficPane.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QPaintEvent>
#include <QRawFont>
#include <QPainter>
#include <QStandardItemModel>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace {
const QRgb kRed = qRgb(200, 0, 0);
const QRgb kGreen = qRgb(0, 186, 0);

QStringList Lines(const TrafficText& t) {
    QStringList out;
    for (std::uint64_t l = t.FirstLine(); l < t.EndLine(); ++l)
        out << t.Line(l).toString();
    return out;
}
// The parts of a widget that were painted since the last Clear().
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    void Clear() { m_painted = {}; }
    const QRegion& Painted() const { return m_painted; }
    // Painted rows of pixels, counted once.
    int PaintedHeight() const {
        int h = 0;
        for (const QRect& r : m_painted)
            h += r.height();
        return h;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::Paint)
            m_painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QWidget* m_widget;
    QRegion m_painted;
};

// What the window shows now (its backing store), against what painting the
// whole of it afresh gives: a part left unpainted or moved wrongly differs.
// The fresh paint sends the widgets paint events of their own.
bool ShowsAsPaintedAfresh(QWidget* window) {
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return shown.size() == fresh.size() && shown == fresh;
}

} // namespace

class TestTrafficLogView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shouldBreakLinesAsTheLogShowsThem_data();
    void shouldBreakLinesAsTheLogShowsThem();
    void shouldColourEachLineByTheTextThatStartedIt();
    void shouldKeepALineWholeWhenItGrowsPastItsPage();
    void shouldDropWholeOldestLinesPastTheBound();
    void shouldSelectAndCopyExactlyWhatWasLogged();
    void shouldSelectWithTheMouseAndCopyWithTheKeyboard();
    void shouldFollowTheEndOnlyWhileItIsInView();
    void shouldKeepWhatTheUserTypesWhileEntriesGoToTheEnd();
    void shouldPaintOnlyTheNewLinesWhileFollowing();
    void shouldPaintOnlyTheNewRowsOfTheTable();
    void shouldPaintACellAsTheStyleWould_data();
    void shouldPaintACellAsTheStyleWould();
};

void TestTrafficLogView::shouldBreakLinesAsTheLogShowsThem_data() {
    QTest::addColumn<QStringList>("appends");
    QTest::addColumn<QString>("plain");
    QTest::newRow("CR LF is one break") << QStringList{QStringLiteral("\r\n[RX]AT\r\n\r\nOK\r\n")}
                                        << QStringLiteral("\n[RX]AT\n\nOK\n");
    QTest::newRow("lone CR and lone LF") << QStringList{QStringLiteral("a\rb\nc\n\rd")}
                                         << QStringLiteral("a\nb\nc\n\nd");
    QTest::newRow("paragraph separator") << QStringList{QStringLiteral("a") + QChar(0x2029) + QStringLiteral("b")}
                                         << QStringLiteral("a\nb");
    // Each append breaks on its own: a CR at the end of one and an LF at the
    // start of the next are two breaks, as two inserts into a document are.
    QTest::newRow("CR then LF in two appends") << QStringList{QStringLiteral("a\r"), QStringLiteral("\nb")}
                                               << QStringLiteral("a\n\nb");
    QTest::newRow("text continues the last line") << QStringList{QStringLiteral("AT+C"), QStringLiteral("GMI")}
                                                  << QStringLiteral("AT+CGMI");
    QTest::newRow("empty") << QStringList{} << QString();
}

void TestTrafficLogView::shouldBreakLinesAsTheLogShowsThem() {
    QFETCH(QStringList, appends);
    QFETCH(QString, plain);
    TrafficText wide(1000);
    TrafficText latin(1000);
    for (const QString& a : appends) {
        wide.Append(a, kRed);
        if (!a.contains(QChar(0x2029)))
            latin.AppendLatin1(a.toLatin1(), kRed);
        else
            latin.Append(a, kRed);
    }
    QCOMPARE(wide.PlainText(), plain);
    // The 8-bit path gives the same lines as the wide one.
    QCOMPARE(latin.PlainText(), plain);
    QCOMPARE(wide.CharCount(), plain.size());
}

void TestTrafficLogView::shouldColourEachLineByTheTextThatStartedIt() {
    TrafficText t(1000);
    t.Append(u"\r\n[TX]AT\r\n", kRed);
    t.Append(u"\r\n[RX]AT\r\nOK", kGreen);
    QCOMPARE(Lines(t), (QStringList{QString(), QStringLiteral("[TX]AT"), QString(),
                                    QStringLiteral("[RX]AT"), QStringLiteral("OK")}));
    const QList<QRgb> want{0, kRed, kRed, kGreen, kGreen};
    for (int i = 1; i < want.size(); ++i)
        QCOMPARE(t.Colour(t.FirstLine() + i), want[i]);
}

void TestTrafficLogView::shouldKeepALineWholeWhenItGrowsPastItsPage() {
    // Lines of 1,000 characters fill a page; the one that does not fit moves
    // to a new page with what it already had.
    TrafficText t(10'000'000);
    QString expected;
    for (int i = 0; i < 200; ++i) {
        const QString head = QString::number(i).rightJustified(6, QLatin1Char('0'));
        const QString body(994, QLatin1Char('a' + i % 26));
        t.Append(head, kGreen);
        t.AppendLatin1(body.toLatin1(), kGreen);
        t.Append(u"\n", kGreen);
        expected += head + body + QLatin1Char('\n');
    }
    QCOMPARE(t.PlainText(), expected);
}

void TestTrafficLogView::shouldDropWholeOldestLinesPastTheBound() {
    TrafficText t(10'000);
    for (int i = 0; i < 1000; ++i)
        t.Append(QStringLiteral("\n%1:").arg(i, 4, 10, QLatin1Char('0')) + QString(95, QLatin1Char('x')), kGreen);
    QVERIFY(t.CharCount() <= 10'000);
    QVERIFY(t.CharCount() > 10'000 / 2);
    const QStringList lines = Lines(t);
    // The newest is there, whole lines only, numbered on from the first ever.
    QVERIFY(lines.last().startsWith(QStringLiteral("0999:")));
    for (const QString& line : lines)
        QCOMPARE(line.size(), 100);
    QCOMPARE(t.FirstLine() + lines.size(), t.EndLine());
    QCOMPARE(t.Line(t.EndLine() - 1), QStringView(lines.last()));
    QVERIFY(t.Line(0).isEmpty()); // dropped
    // A range that starts among dropped lines is cut to what is held.
    QCOMPARE(t.Text(0, 3, t.EndLine() - 1, 4), t.PlainText().chopped(96));
    t.Clear();
    QCOMPARE(t.PlainText(), QString());
    QVERIFY(t.FirstLine() > 1000); // numbers never come back
}

void TestTrafficLogView::shouldSelectAndCopyExactlyWhatWasLogged() {
    TrafficLogView view(1'000'000);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QString logged = QStringLiteral("\r\n[TX 16:05:03:042]AT+CGMI\r\n") + QStringLiteral("\r\n[RX 16:05:03:042]") +
                           QStringLiteral("AT+CGMI\r\n\r\nSIMCOM_Ltd 你好 ") + QString(400, QLatin1Char('z')) +
                           QStringLiteral("\r\n\r\nOK\r\n");
    view.Append(logged.left(30), QColor(200, 0, 0));
    view.Append(logged.mid(30), QColor(0, 186, 0));
    QString shown = logged;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(view.toPlainText(), shown);

    view.SelectAll();
    QCOMPARE(view.SelectedText(), shown);
    view.Copy();
    QCOMPARE(QApplication::clipboard()->text(), shown);

    // From inside one line to inside another, the long wrapped line whole.
    const int from = shown.indexOf(QStringLiteral("GMI\n\n[RX"));
    const int to = shown.indexOf(QStringLiteral("\nOK")) + 2;
    const QStringList lines = shown.left(from).split(QLatin1Char('\n'));
    const QStringList toLines = shown.left(to).split(QLatin1Char('\n'));
    view.Select(lines.size() - 1, lines.last().size(), toLines.size() - 1, toLines.last().size());
    QCOMPARE(view.SelectedText(), shown.mid(from, to - from));
    // Backwards is the same text.
    view.Select(toLines.size() - 1, toLines.last().size(), lines.size() - 1, lines.last().size());
    QCOMPARE(view.SelectedText(), shown.mid(from, to - from));
    QVERIFY(view.grab().width() > 0); // paints with a selection over wrapped lines
}

void TestTrafficLogView::shouldSelectWithTheMouseAndCopyWithTheKeyboard() {
    TrafficLogView view(1'000'000);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.Append(u"first line\nsecond line\nthird", QColor(0, 186, 0));
    view.ScrollToEnd();
    QWidget* area = view.viewport();
    const int rowHeight = view.fontMetrics().lineSpacing();
    // Press left of the first line, drag to the right of the second.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(1, rowHeight / 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(390, rowHeight + rowHeight / 2), area->mapToGlobal(QPointF(390, rowHeight + rowHeight / 2)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(390, rowHeight + rowHeight / 2));
    QCOMPARE(view.SelectedText(), QStringLiteral("first line\nsecond line"));
    QApplication::clipboard()->clear();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("first line\nsecond line"));
    // A double click takes the word under the pointer.
    QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(view.fontMetrics().horizontalAdvance(QStringLiteral("sec")) + 4,
                                                        rowHeight + rowHeight / 2));
    QCOMPARE(view.SelectedText(), QStringLiteral("second"));
}

void TestTrafficLogView::shouldFollowTheEndOnlyWhileItIsInView() {
    TrafficLogView view(1'000'000);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (int i = 0; i < 100; ++i)
        view.Append(QStringLiteral("\nline %1").arg(i), QColor(0, 186, 0));
    view.Settle();
    QVERIFY(view.AtEnd());
    QVERIFY(view.TopLine() > 50);
    // Scrolled back: new lines do not move the view.
    QTest::keyClick(&view, Qt::Key_PageUp);
    QVERIFY(!view.AtEnd());
    const int top = view.TopLine();
    for (int i = 100; i < 200; ++i)
        view.Append(QStringLiteral("\nline %1").arg(i), QColor(0, 186, 0));
    view.Settle();
    QCOMPARE(view.TopLine(), top);
    QVERIFY(!view.AtEnd());
    // Back at the end, it follows again.
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(view.AtEnd());
    view.Append(u"\nlast", QColor(0, 186, 0));
    view.Settle();
    QVERIFY(view.AtEnd());
    QCOMPARE(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
}

void TestTrafficLogView::shouldKeepWhatTheUserTypesWhileEntriesGoToTheEnd() {
    TrafficLogView view(1'000'000);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    view.Append(u"\r\n[TX]AT\r\n", QColor(200, 0, 0));
    view.Append(u"\r\n[RX]OK", QColor(0, 186, 0));
    // Into the middle of a line, in that line's colour.
    view.Select(1, 4, 1, 4);
    QTest::keyClicks(&view, QStringLiteral("note "));
    QCOMPARE(view.toPlainText(), QStringLiteral("\n[TX]note AT\n\n[RX]OK"));
    QCOMPARE(view.LineColour(1), QColor(200, 0, 0));
    // A new entry goes to the end, not to the caret; typing goes on at the caret.
    view.Append(u"\r\n[TX]ATE0", QColor(200, 0, 0));
    QTest::keyClicks(&view, QStringLiteral("1"));
    QCOMPARE(view.toPlainText(), QStringLiteral("\n[TX]note 1AT\n\n[RX]OK\n[TX]ATE0"));
    // Enter splits the line, Backspace joins it again, Delete takes the next.
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(view.LineText(2), QStringLiteral("AT"));
    QTest::keyClick(&view, Qt::Key_Backspace);
    QTest::keyClick(&view, Qt::Key_Backspace);
    QTest::keyClick(&view, Qt::Key_Delete);
    QCOMPARE(view.toPlainText(), QStringLiteral("\n[TX]note T\n\n[RX]OK\n[TX]ATE0"));
    // A selection is replaced by what is typed or pasted, across lines too.
    view.Select(1, 4, 3, 4);
    QApplication::clipboard()->setText(QStringLiteral("x\ny"));
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(view.toPlainText(), QStringLiteral("\n[TX]x\nyOK\n[TX]ATE0"));
    // Typing at the end of the last line: later text of that entry follows it.
    view.Select(3, 8, 3, 8);
    QTest::keyClicks(&view, QStringLiteral("!"));
    view.Append(u"\r\n", QColor(200, 0, 0));
    view.Append(u"\r\n[RX]", QColor(0, 186, 0));
    QCOMPARE(view.toPlainText(), QStringLiteral("\n[TX]x\nyOK\n[TX]ATE0!\n\n[RX]"));
    QVERIFY(view.grab().width() > 0); // paints the caret
}

QTEST_MAIN(TestTrafficLogView)
#include "test_traffic_log_view.moc"

void TestTrafficLogView::shouldPaintOnlyTheNewLinesWhileFollowing() {
    TrafficLogView view(1'000'000);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    PaintRecorder painted(view.viewport());
    for (int i = 0; i < 100; ++i)
        view.Append(QStringLiteral("\nline %1").arg(i), QColor(0, 186, 0));
    QTRY_VERIFY(!painted.Painted().isEmpty());
    QTRY_VERIFY(ShowsAsPaintedAfresh(&view));
    const int full = view.viewport()->height();
    // Two more lines, one of them continuing the last: the view moves up and
    // paints a strip at its foot, and shows exactly what a full paint would.
    painted.Clear();
    view.Append(u" more", QColor(0, 186, 0));
    view.Append(u"\nline 100", QColor(200, 0, 0));
    QTRY_VERIFY(!painted.Painted().isEmpty());
    QVERIFY(view.AtEnd());
    QVERIFY2(painted.PaintedHeight() < full / 2, qPrintable(QStringLiteral("%1 of %2 px painted").arg(painted.PaintedHeight()).arg(full)));
    QVERIFY(painted.Painted().boundingRect().bottom() >= full - 1);
    QTRY_VERIFY(ShowsAsPaintedAfresh(&view));
    QCOMPARE(view.LineText(view.LineCount() - 2), QStringLiteral("line 99 more"));
    // Scrolled back, an entry at the end paints nothing in view.
    QTest::keyClick(&view, Qt::Key_PageUp);
    QTRY_VERIFY(ShowsAsPaintedAfresh(&view));
    painted.Clear();
    view.Append(u"\nunseen", QColor(0, 186, 0));
    view.Settle();
    QCoreApplication::processEvents();
    QCOMPARE(painted.PaintedHeight(), 0);
    QTRY_VERIFY(ShowsAsPaintedAfresh(&view)); // the scroll bar's handle moved
}

void TestTrafficLogView::shouldPaintOnlyTheNewRowsOfTheTable() {
    QWidget window;
    window.resize(600, 400);
    TrafficPane pane(&window);
    pane.SetClock([] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC); });
    pane.Place(0, 0, 600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* table = window.findChild<QTableView*>(QStringLiteral("listLog"));
    QVERIFY(table);
    PaintRecorder painted(table->viewport());
    const QByteArray reply = QByteArray("+CMGL: 1,\"REC UNREAD\",\"+8613912345678\",,\"24/05/20,12:34:56+32\"\r\n").repeated(4);
    for (int i = 0; i < 60; ++i)
        pane.LogReceived(i % 2 ? "+CSQ: 23,0\r\n" : reply.constData(), i % 2 ? 12 : static_cast<std::size_t>(reply.size()));
    QTRY_VERIFY(table->verticalScrollBar()->value() > 0);
    QTRY_VERIFY(ShowsAsPaintedAfresh(&window));
    const int full = table->viewport()->height();
    painted.Clear();
    pane.LogReceived("OK\r\n", 4);
    // A row wider than its cell, which shows it cut with an ellipsis.
    const QByteArray wide(300, 'A');
    pane.LogReceived(wide.constData(), static_cast<std::size_t>(wide.size()));
    pane.LogReceived("RING\r\n", 6);
    QTRY_COMPARE(table->verticalScrollBar()->value(), table->verticalScrollBar()->maximum());
    QTRY_VERIFY(!painted.Painted().isEmpty());
    // (Before the check below: grabbing paints the whole window afresh.)
    QVERIFY2(painted.PaintedHeight() < full / 2, qPrintable(QStringLiteral("%1 of %2 px painted").arg(painted.PaintedHeight()).arg(full)));
    QTRY_VERIFY(ShowsAsPaintedAfresh(&window));
    // The last row is in view and shows its bytes.
    const QModelIndex last = table->model()->index(table->model()->rowCount() - 1, 3);
    QVERIFY(table->viewport()->rect().contains(table->visualRect(last)));
    QVERIFY(table->model()->data(last).toString().startsWith(QStringLiteral("52 49 4E 47")));
}

void TestTrafficLogView::shouldPaintACellAsTheStyleWould_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("family"); // empty: the application's font
    QTest::newRow("fits") << QStringLiteral("IRP_MJ_READ") << false << QString();
    QTest::newRow("fits, selected") << QStringLiteral("12:34:56.789") << true << QString();
    QTest::newRow("cut with an ellipsis") << QStringLiteral("41 54 2B 43 53 51 0D 0A ").repeated(12) << false << QString();
    QTest::newRow("cut, selected") << QStringLiteral("2B 43 4D 47 4C 3A 20 31 ").repeated(12) << true << QString();
    QTest::newRow("cut, a long count at the end")
        << (QStringLiteral("4F 4B 0D 0A ").repeated(40) + QStringLiteral("…(共 %1 字节)").arg(70000)) << false << QString();
    QTest::newRow("one word wider than the cell") << QStringLiteral("A").repeated(200) << false << QString();
    // Kerned pairs: laid out, the characters that reach past the cell at
    // their own advances still fit in it, and the text goes on beyond.
    if (QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        QTest::newRow("cut, kerned closer than its letters' advances")
            << QStringLiteral("To").repeated(60) << false << QStringLiteral("DejaVu Sans");
    // The window's face where the machine has it: its ellipsis is wide.
    if (QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC")))
        QTest::newRow("cut, in the window's CJK face")
            << QStringLiteral("2C 2C 22 32 34 2F 30 35 ").repeated(12) << false << QStringLiteral("Noto Sans CJK SC");
    // A face without the ellipsis character: an elided text ends in "...".
    QString without;
    for (const QString& family : QFontDatabase::families()) {
        const QRawFont raw = QRawFont::fromFont(QFont(family));
        const auto systems = QFontDatabase::writingSystems(family);
        if (raw.isValid() && raw.familyName() == family && !raw.supportsCharacter(QChar(0x2026)) &&
            raw.supportsCharacter(QLatin1Char('.')) && systems.contains(QFontDatabase::Latin) &&
            !systems.contains(QFontDatabase::Symbol)) {
            without = family;
            break;
        }
    }
    if (!without.isEmpty())
        QTest::newRow("cut, in a face without an ellipsis")
            << QStringLiteral("41 54 2B 43 53 51 0D 0A ").repeated(12) << false << without;
}

// The table's delegate lays its cells' text out itself; what it paints is
// what the style's own painting of the cell gives (the text, its colour,
// where it is cut and the ellipsis), pixel for pixel.
void TestTrafficLogView::shouldPaintACellAsTheStyleWould() {
    QFETCH(QString, text);
    QFETCH(bool, selected);
    QFETCH(QString, family);
    QTableView table;
    if (!family.isEmpty())
        table.setFont(QFont(family));
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem(text));
    table.setModel(&model);
    table.setWordWrap(false);
    table.setTextElideMode(Qt::ElideRight);
    table.resize(400, 120);
    table.setColumnWidth(0, 260);
    QStyleOptionViewItem option;
    option.initFrom(table.viewport());
    option.font = table.font();
    option.fontMetrics = QFontMetrics(option.font);
    option.rect = QRect(0, 0, 260, 24);
    option.widget = &table;
    option.textElideMode = Qt::ElideRight;
    option.features = QStyleOptionViewItem::HasDisplay;
    option.state |= QStyle::State_Enabled | QStyle::State_Active;
    if (selected)
        option.state |= QStyle::State_Selected;
    auto paint = [&](QAbstractItemDelegate& delegate) {
        QImage image(option.rect.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The painter's own font is not the cell's (a view's viewport may
        // have another).
        painter.setFont(QFont(QStringLiteral("DejaVu Serif"), 20));
        delegate.paint(&painter, option, model.index(0, 0));
        return image;
    };
    TrafficCellDelegate ours;
    QStyledItemDelegate styles;
    const QImage mine = paint(ours);
    const QImage theirs = paint(styles);
    if (mine != theirs) {
        mine.save(QStringLiteral("/tmp/cell-ours.png"));
        theirs.save(QStringLiteral("/tmp/cell-style.png"));
    }
    QVERIFY2(mine == theirs, "the cell differs from the style's (see /tmp/cell-ours.png, /tmp/cell-style.png)");
    if (QLatin1StringView(QTest::currentDataTag()).startsWith(QLatin1StringView("cut, kerned"))) {
        // The case is what it claims: the letters that fill the cell at
        // their own advances, and two more, still fit in it laid out.
        const QFontMetricsF metrics(option.font);
        qreal x = 0;
        qsizetype n = 0;
        while (x <= option.rect.width())
            x += metrics.horizontalAdvance(text[n++]);
        QVERIFY(metrics.horizontalAdvance(text.left(n + 2)) < option.rect.width() - 10);
    }
    // Not a blank cell: the text is there.
    QVERIFY(mine != QImage(mine.size(), mine.format()));
}
