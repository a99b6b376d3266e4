/*
 * Answers a screen reader's questions about the traffic log by turning them into calls on the view
 * and its text. Offsets count characters from the start of the held text, with a line break as one
 * character, and PositionAt turns an offset into a line and column. Line and whole-text questions
 * are answered from LineAround and the character count, while finer boundaries go through
 * WithinLine, which hands a small window of lines to Qt's finder and shifts the answer back. In
 * the other direction, the view's change events leave through TellReader, to the installed sink or
 * to Qt.
 */
#include "app/TrafficLogAccessible.h"

#include "app/TrafficLogView.h"

#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace {

// A few lines of the log as a text of their own, so that Qt's own finder of
// character, word and sentence boundaries can run over them.
class TextWindow : public QAccessibleTextInterface {
public:
    // Only text() and characterCount() give real answers here; the other overrides exist because
    // the interface declares them pure virtual.
    explicit TextWindow(QString text) : m_text(std::move(text)) {}
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return m_text.mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(m_text.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = *end = 0;
        return {};
    }

private:
    QString m_text;
};

// Qt offers class names to its factories when it needs an interface for an object. The name match
// is what makes the static_cast valid, and nullptr lets Qt go on looking for another interface.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("TrafficLogView") && object && object->isWidgetType())
        return new TrafficLogAccessible(static_cast<TrafficLogView*>(object));
    return nullptr;
}

} // namespace

namespace {
AccessibleEventSink g_sink = nullptr;
} // namespace

// Hands back the sink that was there before, so a caller can put it back when done.
AccessibleEventSink SetAccessibleEventSink(AccessibleEventSink sink) { return std::exchange(g_sink, sink); }

bool ReaderListens() { return g_sink || QAccessible::isActive(); }

// The view builds its events on the stack, so a sink has to copy whatever it wants to keep after
// the call.
void TellReader(QAccessibleEvent* event) {
    if (g_sink)
        g_sink(event);
    else
        QAccessible::updateAccessibility(event);
}

void InstallTrafficLogAccessible() {
    // The function-local static runs its initialiser once, so the factory is registered a single
    // time however many views are built.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

// The log takes typed text (notes between the entries), so it is an
// editable text to the reader, not a static one.
TrafficLogAccessible::TrafficLogAccessible(TrafficLogView* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

TrafficLogView* TrafficLogAccessible::View() const { return static_cast<TrafficLogView*>(widget()); }

void* TrafficLogAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast matters because the result is a void pointer: the text interface is the second base
    // class, so its address differs from that of the object's first base.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TrafficLogAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

void TrafficLogAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    // SelectionOffsets gives the ends in ascending order, and equal ends mean that nothing is
    // selected. The outputs then stay 0, as they do for an index other than 0: the log has at most
    // one selection.
    const auto [from, to] = View()->SelectionOffsets();
    if (selectionIndex == 0 && from != to) {
        *startOffset = static_cast<int>(from);
        *endOffset = static_cast<int>(to);
    }
}

int TrafficLogAccessible::selectionCount() const {
    const auto [from, to] = View()->SelectionOffsets();
    return from != to ? 1 : 0;
}

void TrafficLogAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

// Setting the caret to where it already is pulls the anchor onto it, which drops the selection
// without moving the caret.
void TrafficLogAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        View()->SetCaretOffset(View()->CaretOffset());
}

void TrafficLogAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0)
        View()->SelectOffsets(startOffset, endOffset);
}

int TrafficLogAccessible::cursorPosition() const { return static_cast<int>(View()->CaretOffset()); }

void TrafficLogAccessible::setCursorPosition(int position) { View()->SetCaretOffset(position); }

// Both offsets become line and column pairs first, because the text is stored by line and cuts out
// ranges in those terms.
QString TrafficLogAccessible::text(int startOffset, int endOffset) const {
    const TrafficText& t = View()->Text();
    const auto [fromLine, fromColumn] = t.PositionAt(startOffset);
    const auto [toLine, toColumn] = t.PositionAt(endOffset);
    return t.Text(fromLine, fromColumn, toLine, toColumn);
}

int TrafficLogAccessible::characterCount() const { return static_cast<int>(View()->Text().CharCount()); }

// Stepping back by the column gives the line's start. The end adds one for the break, which the
// last line lacks: in "ab\ncd", offset 1 gives [0, 3) and offset 4 gives [3, 5). Neighbouring
// ranges therefore meet without a gap, and callers use end as the start of the next line.
void TrafficLogAccessible::LineAround(int offset, int* start, int* end) const {
    const TrafficText& t = View()->Text();
    const auto [line, column] = t.PositionAt(offset);
    *start = offset - static_cast<int>(column);
    *end = *start + static_cast<int>(t.Line(line).size()) + (line + 1 < t.EndLine() ? 1 : 0);
}

QString TrafficLogAccessible::WithinLine(int offset, QAccessible::TextBoundaryType type, int which,
                                         int* startOffset, int* endOffset) const {
    // The line before and after too: a word or character before a line's
    // start lies in the line above.
    int lineStart = 0;
    // With lines starting at 100, 110 and 120, offset 113 gives a window from 100 to the end of
    // the third line. At the first or last line the window stops at that line's own edge.
    int lineEnd = 0;
    LineAround(offset, &lineStart, &lineEnd);
    int from = lineStart;
    int to = lineEnd;
    int unused = 0;
    if (lineStart > 0)
        LineAround(lineStart - 1, &from, &unused);
    if (lineEnd < characterCount())
        LineAround(lineEnd, &unused, &to);
    // The finder works in window offsets: with a window from 100, offset 113 is asked as 13, and
    // an answer starting at 11 is returned as 111.
    const TextWindow window(text(from, to));
    const int local = offset - from;
    QString result;
    if (which < 0)
        result = window.QAccessibleTextInterface::textBeforeOffset(local, type, startOffset, endOffset);
    else if (which > 0)
        result = window.QAccessibleTextInterface::textAfterOffset(local, type, startOffset, endOffset);
    else
        result = window.QAccessibleTextInterface::textAtOffset(local, type, startOffset, endOffset);
    // A negative result marks a boundary that was not found and must not be shifted into a
    // plausible offset.
    if (*startOffset >= 0)
        *startOffset += from;
    if (*endOffset >= 0)
        *endOffset += from;
    return result;
}

QString TrafficLogAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                               int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = -1;
    // An offset equal to the count is accepted, since the caret can stand after the last
    // character. The outputs are already -1 for the offsets rejected here.
    const int count = characterCount();
    if (offset < 0 || offset > count)
        return {};
    switch (boundaryType) {
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary: {
        int start = 0;
        int end = 0;
        LineAround(offset, &start, &end);
        // The first line has none before it. Otherwise start - 1 is the previous line's break,
        // which belongs to that line and so finds its whole range.
        if (start == 0)
            return {};
        LineAround(start - 1, startOffset, endOffset);
        return text(*startOffset, *endOffset);
    }
    case QAccessible::NoBoundary:
        *startOffset = 0;
        *endOffset = offset;
        return text(0, offset);
    default:
        return WithinLine(offset, boundaryType, -1, startOffset, endOffset);
    }
}

QString TrafficLogAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                              int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = -1;
    const int count = characterCount();
    if (offset < 0 || offset > count)
        return {};
    switch (boundaryType) {
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary: {
        int start = 0;
        int end = 0;
        LineAround(offset, &start, &end);
        // An end at the character count means there is no line after this one; otherwise end is
        // the next line's first character.
        if (end >= count)
            return {};
        LineAround(end, startOffset, endOffset);
        return text(*startOffset, *endOffset);
    }
    case QAccessible::NoBoundary:
        *startOffset = offset;
        *endOffset = count;
        return text(offset, count);
    default:
        return WithinLine(offset, boundaryType, 1, startOffset, endOffset);
    }
}

QString TrafficLogAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = -1;
    const int count = characterCount();
    if (offset < 0 || offset > count)
        return {};
    switch (boundaryType) {
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
        LineAround(offset, startOffset, endOffset);
        return text(*startOffset, *endOffset);
    case QAccessible::NoBoundary:
        *startOffset = 0;
        *endOffset = count;
        return text(0, count);
    default:
        return WithinLine(offset, boundaryType, 0, startOffset, endOffset);
    }
}

QRect TrafficLogAccessible::characterRect(int offset) const {
    const QRect r = View()->CharacterRect(offset);
    // The view gives a null rectangle for a character outside the visible part. It must stay null,
    // as mapping it would make it look like a real place on the screen.
    if (r.isNull())
        return {};
    return QRect(View()->viewport()->mapToGlobal(r.topLeft()), r.size());
}

int TrafficLogAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = View()->viewport()->mapFromGlobal(point);
    // OffsetAt picks the nearest line for a point outside the text, so points beyond the viewport
    // are turned away first.
    if (!View()->viewport()->rect().contains(local))
        return -1;
    return static_cast<int>(View()->OffsetAt(local));
}

// Brings the line that holds the start into view; the end of the range is not considered.
void TrafficLogAccessible::scrollToSubstring(int startIndex, int) { View()->ScrollToOffset(startIndex); }

QString TrafficLogAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // Each line has one colour, which tells sent from received.
    *startOffset = *endOffset = -1;
    // Unlike the text queries, this refuses the offset after the last character, as there is no
    // character there to have a colour.
    if (offset < 0 || offset >= characterCount())
        return {};
    LineAround(offset, startOffset, endOffset);
    const TrafficText& t = View()->Text();
    const QColor colour(t.Colour(t.PositionAt(offset).first));
    return QStringLiteral("fg-color:%1,%2,%3;").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}
