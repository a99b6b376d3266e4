#pragma once

#include <QAbstractScrollArea>
#include <QByteArrayView>
#include <QColor>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>

class QMenu;
class QTextLayout;

// The traffic log's text: lines, each of one colour, at most a bound of
// characters; past it the oldest lines go. The characters live in large
// pages, so that appending a reply is a copy, not an allocation per line.
// Lines are numbered from the first line ever appended: a number stays the
// line's own while older lines are dropped.
class TrafficText {
public:
    explicit TrafficText(qsizetype maxChars);

    // Appends text that continues the last line; "\r\n", "\r", "\n" and
    // U+2029 each end a line. The colour is that of the lines the text
    // starts (and of a continued line that was empty).
    void Append(QStringView text, QRgb colour);
    // The same for 8-bit text read as Latin-1, without a converted copy.
    void AppendLatin1(QByteArrayView text, QRgb colour);
    void Clear();

    // Lines held, and the number of the first of them.
    qsizetype LineCount() const { return static_cast<qsizetype>(m_lines.size()); }
    std::uint64_t FirstLine() const { return m_firstLine; }
    std::uint64_t EndLine() const { return m_firstLine + m_lines.size(); }
    // By line number; a number outside the held lines gives nothing.
    QStringView Line(std::uint64_t number) const;
    QRgb Colour(std::uint64_t number) const;
    // Characters held, counting one for each line break.
    qsizetype CharCount() const { return m_nChars + LineCount() - 1; }
    // The lines joined by "\n".
    QString PlainText() const;
    // The text from (line, column) to (line, column), lines joined by "\n";
    // positions outside the held text are clamped to it.
    QString Text(std::uint64_t fromLine, qsizetype fromColumn, std::uint64_t toLine,
                 qsizetype toColumn) const;
    // Bytes held for the text (pages and line records).
    std::size_t MemoryBytes() const;

    // What the user types into the log: text put in at (line, column), line
    // breaks as for Append, in the colour of the line it goes into; returns
    // the position after it. Lines after it are numbered on from it.
    std::pair<std::uint64_t, qsizetype> Insert(std::uint64_t line, qsizetype column, QStringView text);
    // Takes out the text from (line, column) to (line, column).
    void Remove(std::uint64_t fromLine, qsizetype fromColumn, std::uint64_t toLine, qsizetype toColumn);

private:
    struct LineRec {
        std::uint64_t page;
        std::uint32_t offset;
        std::uint32_t length;
        QRgb colour;
        std::uint32_t edited; // its text is m_edited[edited] rather than in a page; 0: not edited
    };
    void SetLineText(LineRec& line, const QString& text);
    // Cuts a range to the held text; false when nothing of it is left.
    bool ClampRange(std::uint64_t& fromLine, qsizetype& fromColumn, std::uint64_t& toLine,
                    qsizetype& toColumn) const;
    void Forget(const LineRec& line);
    template <typename View>
    void AppendText(View text, QRgb colour);
    // The page that the last line can grow by n characters in.
    QString& PageFor(qsizetype n);
    void NewLine(QRgb colour);
    void Trim();

    static constexpr qsizetype kPageChars = 64 * 1024;
    const qsizetype m_nMax;
    std::deque<QString> m_pages;
    std::uint64_t m_firstPage = 0;
    std::deque<LineRec> m_lines;
    std::uint64_t m_firstLine = 0;
    qsizetype m_nChars = 0; // without line breaks
    // Lines the user has typed into live outside the pages, which only grow
    // at their end.
    std::unordered_map<std::uint32_t, QString> m_edited;
    std::uint32_t m_nLastEdit = 0;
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

    TrafficText m_text;
    // Scroll position: the top line and how many of its pixels are above
    // the view.
    std::uint64_t m_top = 0;
    int m_topOffset = 0;
    std::uint64_t m_maxTop = 0;
    int m_maxOffset = 0;
    bool m_bSettingBar = false;
    bool m_bPending = false;        // appended text the position has not taken in
    bool m_bPendingFollow = false;  // the view was at the end before it
    std::uint64_t m_pendingLast = 0; // the line last before it, which may have grown

    Pos m_anchor;
    Pos m_cursor;
    bool m_bSelecting = false;

    int m_nLayoutWidth = -1;
    std::unordered_map<std::uint64_t, std::unique_ptr<QTextLayout>> m_layouts;
};
