#pragma once

#include <QAccessibleWidget>

class TrafficLogView;

// What a screen reader reads of the traffic log: its whole text, caret,
// selection and lines, through the text interface. The view paints its
// text itself, so without this the log would be a blank box to the reader.
class TrafficLogAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TrafficLogAccessible(TrafficLogView* view);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    using QAccessibleWidget::text;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    TrafficLogView* View() const;
    // The line (with its break, if any) holding offset, as [start, end).
    void LineAround(int offset, int* start, int* end) const;
    // Character, word and sentence boundaries, found within the offset's
    // line: a log of a million characters is not copied per question.
    QString WithinLine(int offset, QAccessible::TextBoundaryType type, int which, int* startOffset,
                       int* endOffset) const;
};

// Where the log's change notices go: to Qt's accessibility, and so to the
// desktop's bus, unless a test installs a sink to record them.
using AccessibleEventSink = void (*)(QAccessibleEvent* event);
// Installs a sink (nullptr: Qt's own again); returns the previous one.
AccessibleEventSink SetAccessibleEventSink(AccessibleEventSink sink);
// Whether anyone takes notices now: texts for them are made only then.
bool ReaderListens();
void TellReader(QAccessibleEvent* event);

// Makes the traffic log's interface the one Qt hands out for it; once per
// process, from the view's constructor.
void InstallTrafficLogAccessible();
