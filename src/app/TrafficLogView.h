#pragma once

#include "app/TrafficText.h"

#include <QAbstractScrollArea>
#include <QByteArrayView>
#include <QColor>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include <QScrollBar>

class QMenu;
class QTimer;
class QTextLayout;

// A scroll bar that repaints only when what it shows changes. The traffic
// views set its range and value with every frame of a stream; once the
// handle is as small as it gets and sits at the end, nothing moves.
class TrafficScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override;

private:
    struct Look {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool enabled = false;
        bool operator==(const Look&) const = default;
    };
    Look Current() const;
    // The look last asked to be painted (other paints, on resizing or
    // hovering, show the look of their moment).
    Look m_shown;
    bool m_bKnown = false;
    bool m_bCheckOwed = false;
};

// A view of a TrafficText that lays out only the lines it shows: a log of
// any length costs a screenful of layout per paint. Lines wrap at the view's
// width; selection with the mouse or keyboard and copying give the text as
// logged. What the user types stays where it was typed, and new entries
// still go to the end. While it shows the end of the text it follows what is
// appended; scrolled back, it stays where it is.
class TrafficLogView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TrafficLogView(qsizetype maxChars, QWidget* parent = nullptr);
    ~TrafficLogView() override;

    void Append(QStringView text, const QColor& colour);
    void AppendLatin1(QByteArrayView text, const QColor& colour);
    void Clear();

    const TrafficText& Text() const { return m_text; }
    // The whole text, lines joined by "\n".
    QString toPlainText() const { return m_text.PlainText(); }
    // Lines counted from the first held one.
    int LineCount() const { return static_cast<int>(m_text.LineCount()); }
    QString LineText(int line) const;
    QColor LineColour(int line) const;

    bool HasSelection() const;
    QString SelectedText() const;
    void SelectAll();
    // Selects from (line, column) to (line, column), lines counted from the
    // first held one.
    void Select(int fromLine, int fromColumn, int toLine, int toColumn);
    void Copy() const;
    // The view's own entries (copy, select all), for a context menu.
    QMenu* CreateContextMenu(QWidget* parent);

    // For the accessible interface: positions as character offsets into
    // toPlainText(), geometry in the viewport's coordinates.
    qsizetype CaretOffset() const;
    void SetCaretOffset(qsizetype offset);
    // The selection as (start, end), start <= end; equal when none.
    std::pair<qsizetype, qsizetype> SelectionOffsets() const;
    void SelectOffsets(qsizetype from, qsizetype to);
    QRect CharacterRect(qsizetype offset);
    qsizetype OffsetAt(const QPoint& point);
    void ScrollToOffset(qsizetype offset);
    // The longest a flood of entries waits before it is announced to
    // assistive technology, as one insertion.
    static constexpr int kAnnounceMs = 100;

    // Whether the end of the text is in view (new text then stays in view).
    bool AtEnd() const;
    void ScrollToEnd();
    // Takes appended text into the scroll position now rather than with
    // the next turn of the event loop.
    void Settle();
    // The first line in view, counted from the first held one.
    int TopLine();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Pos {
        std::uint64_t line = 0;
        qsizetype column = 0;
        bool operator<(const Pos& o) const { return line < o.line || (line == o.line && column < o.column); }
        bool operator==(const Pos& o) const { return line == o.line && column == o.column; }
    };
    QTextLayout* Layout(std::uint64_t line);
    int Height(std::uint64_t line);
    int TextWidth() const;
    void DropLayouts();
    // Appends settle once per turn of the event loop: a frame's many
    // entries cost one layout of the view's end.
    void NoteAppend();
    // The last scroll position: the end of the text at the view's foot.
    void UpdateRange();
    // The top of a line in the view, counted from the top line down (at
    // most the view's height); none for a line above the view or not held.
    std::optional<int> LineY(std::uint64_t line);
    // After the text or the view changed: the end of the text at the foot
    // again (follow), or the position kept within range.
    void Reposition(bool follow);
    void SetScrollBar();
    void ScrollByPixels(int dy);
    void ClampPosition();
    Pos HitTest(const QPoint& point);
    void ExtendSelection(const QPoint& point);
    // Typing: the selection (if any) is replaced; the caret is m_cursor.
    void Type(QStringView text);
    void DeleteSelection();
    void AfterEdit();
    void MoveCaret(Pos to, bool extend);
    void EnsureCaretVisible();
    void EnsureLineVisible(std::uint64_t line);
    // Tells assistive technology where the caret and selection are now.
    void NotifyCaret();
    // Announces what was appended since the last announcement.
    void Announce();


    TrafficText m_text;
    // Scroll position: the top line and how many of its pixels are above
    // the view.
    std::uint64_t m_top = 0;
    int m_topOffset = 0;
    std::uint64_t m_maxTop = 0;
    int m_maxOffset = 0;
    bool m_bSettingBar = false;
    bool m_bPainting = false;
    bool m_bPending = false;        // appended text the position has not taken in
    bool m_bPendingFollow = false;  // the view was at the end before it
    std::uint64_t m_pendingLast = 0; // the line last before it, which may have grown

    // Appended text not yet announced starts here; m_bAnnounce when some is.
    Pos m_announceFrom;
    bool m_bAnnounce = false;
    QTimer* m_announceTimer = nullptr;

    Pos m_anchor;
    Pos m_cursor;
    bool m_bSelecting = false;

    int m_nLayoutWidth = -1;
    std::unordered_map<std::uint64_t, std::unique_ptr<QTextLayout>> m_layouts;
};
