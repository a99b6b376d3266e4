#include "app/TrafficLogView.h"

#include "app/TrafficLogAccessible.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMargin = 4; // as a plain text editor's document margin
} // namespace

TrafficScrollBar::Look TrafficScrollBar::Current() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look look;
    look.handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // The arrows are drawn disabled at either end.
    look.atMinimum = value() == minimum();
    look.atMaximum = value() == maximum();
    look.enabled = minimum() != maximum();
    return look;
}

void TrafficScrollBar::sliderChange(SliderChange change) {
    if (change == SliderOrientationChange) {
        m_bKnown = false;
        QScrollBar::sliderChange(change);
        return;
    }
    // A new range and then a new value come one after the other: the look
    // is compared once both are in, with the next turn of the event loop.
    if (m_bCheckOwed)
        return;
    m_bCheckOwed = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bCheckOwed = false;
            const Look now = Current();
            if (m_bKnown && now == m_shown)
                return;
            m_shown = now;
            m_bKnown = true;
            update();
        },
        Qt::QueuedConnection);
}

TrafficLogView::TrafficLogView(qsizetype maxChars, QWidget* parent)
    : QAbstractScrollArea(parent), m_text(maxChars) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    // The paint fills what it paints: moving the view's content can then be
    // a copy of what is shown.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setVerticalScrollBar(new TrafficScrollBar(Qt::Vertical, this));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundRole(QPalette::Base);
    m_top = m_maxTop = m_text.FirstLine();
    InstallTrafficLogAccessible();
    // A flood of entries is told to a screen reader a batch at a time, not
    // an event per reply.
    m_announceTimer = new QTimer(this);
    m_announceTimer->setSingleShot(true);
    m_announceTimer->setInterval(kAnnounceMs);
    connect(m_announceTimer, &QTimer::timeout, this, &TrafficLogView::Announce);
}

TrafficLogView::~TrafficLogView() = default;

// NoteAppend has to run before the text grows, because it records where the text ended and whether
// the view stood at the end.
void TrafficLogView::Append(QStringView text, const QColor& colour) {
    NoteAppend();
    m_text.Append(text, colour.rgb());
}

void TrafficLogView::AppendLatin1(QByteArrayView text, const QColor& colour) {
    NoteAppend();
    m_text.AppendLatin1(text, colour.rgb());
}

// Keeps two separate batches: one for the screen reader, closed by Announce, and one for the
// geometry, closed by Settle. Only the first append of a batch records anything, so a burst costs
// one of each.
void TrafficLogView::NoteAppend() {
    if (!m_bAnnounce && ReaderListens()) {
        m_bAnnounce = true;
        m_announceFrom = {m_text.EndLine() - 1, m_text.Line(m_text.EndLine() - 1).size()};
        m_announceTimer->start();
    }
    if (m_bPending)
        return;
    // This must come before m_bPending is set, since AtEnd answers from m_bPendingFollow once a
    // batch is pending.
    m_bPendingFollow = AtEnd();
    m_bPending = true;
    m_pendingLast = m_text.EndLine() - 1;
    // Queued, so it runs after the current burst. If something settles earlier, the queued call
    // finds m_bPending false and does nothing.
    QMetaObject::invokeMethod(this, &TrafficLogView::Settle, Qt::QueuedConnection);
}

// Both batches are dropped first, because the positions they recorded refer to text that is about
// to go.
void TrafficLogView::Clear() {
    m_bPending = false;
    m_bAnnounce = false;
    m_announceTimer->stop();
    // The removal event needs the old text, so it is copied before the clear, and only when
    // someone listens.
    const QString old = ReaderListens() ? m_text.PlainText() : QString();
    m_text.Clear();
    DropLayouts();
    m_anchor = m_cursor = {};
    Reposition(true);
    if (!old.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, 0, old);
        TellReader(&event);
    }
}

// Sends what was appended since m_announceFrom as one insertion. It runs from the timer, or early
// from an edit; clearing the flag and stopping the timer keeps the same entries from being told
// twice.
void TrafficLogView::Announce() {
    if (!m_bAnnounce)
        return;
    m_bAnnounce = false;
    m_announceTimer->stop();
    Pos from = m_announceFrom;
    if (from.line < m_text.FirstLine())
        from = {m_text.FirstLine(), 0}; // trimmed since: what is left of it
    const std::uint64_t last = m_text.EndLine() - 1;
    const QString text = m_text.Text(from.line, from.column, last, m_text.Line(last).size());
    if (text.isEmpty())
        return;
    QAccessibleTextInsertEvent event(this, static_cast<int>(m_text.Offset(from.line, from.column)), text);
    TellReader(&event);
}

// A selection and a bare caret are different events to Qt. The selection event also carries the
// caret, as its ordered ends do not show which of them the caret is at.
void TrafficLogView::NotifyCaret() {
    if (!ReaderListens())
        return;
    const auto [from, to] = SelectionOffsets();
    if (from != to) {
        QAccessibleTextSelectionEvent event(this, static_cast<int>(from), static_cast<int>(to));
        event.setCursorPosition(static_cast<int>(CaretOffset()));
        TellReader(&event);
    } else {
        QAccessibleTextCursorEvent event(this, static_cast<int>(CaretOffset()));
        TellReader(&event);
    }
}

qsizetype TrafficLogView::CaretOffset() const { return m_text.Offset(m_cursor.line, m_cursor.column); }

void TrafficLogView::SetCaretOffset(qsizetype offset) {
    const auto [line, column] = m_text.PositionAt(offset);
    MoveCaret({line, column}, false);
}

// The anchor can lie after the caret when the user selects backwards: anchor 12 and caret 5 give
// {5, 12}.
std::pair<qsizetype, qsizetype> TrafficLogView::SelectionOffsets() const {
    const qsizetype a = m_text.Offset(m_anchor.line, m_anchor.column);
    const qsizetype b = CaretOffset();
    return {std::min(a, b), std::max(a, b)};
}

// The caret goes to the second offset, even if it is the smaller one. Unlike SetCaretOffset, this
// does not scroll.
void TrafficLogView::SelectOffsets(qsizetype from, qsizetype to) {
    const auto [fromLine, fromColumn] = m_text.PositionAt(from);
    const auto [toLine, toColumn] = m_text.PositionAt(to);
    m_anchor = {fromLine, fromColumn};
    m_cursor = {toLine, toColumn};
    viewport()->update();
    NotifyCaret();
}

// Gives viewport coordinates, or a null rectangle if the line starts above m_top or below the
// visible part. It settles first because m_top and the layouts can be out of date while appends
// are pending.
QRect TrafficLogView::CharacterRect(qsizetype offset) {
    Settle();
    const auto [line, column] = m_text.PositionAt(offset);
    if (line < m_top)
        return {};
    int y = -m_topOffset;
    // Heights are added only until the bottom edge is passed, so a far-off offset does not cause
    // the whole log to be laid out.
    for (std::uint64_t l = m_top; l < line; ++l) {
        y += Height(l);
        if (y >= viewport()->height())
            return {};
    }
    const QTextLayout* layout = Layout(line);
    const QTextLine row = layout->lineForTextPosition(static_cast<int>(column));
    if (!row.isValid())
        return {kMargin, y, fontMetrics().averageCharWidth(), fontMetrics().height()};
    const qreal x = row.cursorToX(static_cast<int>(column));
    // The width is the distance to the next cursor position: 14 and 21 give 7. At the end of a
    // line, or where the next position is not to the right, an average character width stands in,
    // so that the rectangle is not empty.
    const qreal next = column < m_text.Line(line).size() ? row.cursorToX(static_cast<int>(column + 1)) : x;
    const qreal width = next > x ? next - x : fontMetrics().averageCharWidth();
    return QRectF(kMargin + x, y + row.y(), width, row.height()).toAlignedRect();
}

qsizetype TrafficLogView::OffsetAt(const QPoint& point) {
    const Pos at = HitTest(point);
    return m_text.Offset(at.line, at.column);
}

void TrafficLogView::ScrollToOffset(qsizetype offset) { EnsureLineVisible(m_text.PositionAt(offset).first); }

void TrafficLogView::Settle() {
    if (!m_bPending)
        return;
    m_bPending = false;
    // The line that was last may have grown; the lines above it are as they
    // were, only perhaps moved up. So what is shown moves (the window system
    // copies it) and only the grown line and the new ones below it are
    // painted: at the line rate that is a strip at the foot of the view.
    const std::optional<int> before = m_bPainting ? std::nullopt : LineY(m_pendingLast);
    m_layouts.erase(m_pendingLast);
    UpdateRange();
    if (m_bPendingFollow) {
        m_top = m_maxTop;
        m_topOffset = m_maxOffset;
    } else {
        ClampPosition();
    }
    SetScrollBar();
    const std::optional<int> after = before ? LineY(m_pendingLast) : std::nullopt;
    const int h = viewport()->height();
    if (!before || !after || *after > *before || *before - *after >= h) {
        viewport()->update();
        return;
    }
    if (*before > *after)
        viewport()->scroll(0, *after - *before);
    if (*after < h)
        viewport()->update(0, *after, viewport()->width(), h - *after);
}

std::optional<int> TrafficLogView::LineY(std::uint64_t line) {
    if (m_top < m_text.FirstLine() || line < m_top || line >= m_text.EndLine())
        return std::nullopt;
    const int h = viewport()->height();
    int y = -m_topOffset;
    for (std::uint64_t l = m_top; l < line && y < h; ++l)
        y += Height(l);
    return std::min(y, h);
}

// The index counts from the oldest line still held, so the same index can mean another line after
// trimming.
QString TrafficLogView::LineText(int line) const {
    return m_text.Line(m_text.FirstLine() + static_cast<std::uint64_t>(line)).toString();
}

QColor TrafficLogView::LineColour(int line) const {
    return QColor(m_text.Colour(m_text.FirstLine() + static_cast<std::uint64_t>(line)));
}

bool TrafficLogView::HasSelection() const { return !(m_anchor == m_cursor); }

QString TrafficLogView::SelectedText() const {
    const Pos& from = std::min(m_anchor, m_cursor);
    const Pos& to = std::max(m_anchor, m_cursor);
    return m_text.Text(from.line, from.column, to.line, to.column);
}

void TrafficLogView::SelectAll() {
    m_anchor = {m_text.FirstLine(), 0};
    m_cursor = {m_text.EndLine() - 1, m_text.Line(m_text.EndLine() - 1).size()};
    viewport()->update();
    NotifyCaret();
}

void TrafficLogView::Select(int fromLine, int fromColumn, int toLine, int toColumn) {
    m_anchor = {m_text.FirstLine() + static_cast<std::uint64_t>(fromLine), fromColumn};
    m_cursor = {m_text.FirstLine() + static_cast<std::uint64_t>(toLine), toColumn};
    viewport()->update();
    NotifyCaret();
}

// With nothing selected the clipboard keeps what it had.
void TrafficLogView::Copy() const {
    if (HasSelection())
        QGuiApplication::clipboard()->setText(SelectedText());
}

// The entries are enabled for the selection as it is now, so a menu is made for each showing.
QMenu* TrafficLogView::CreateContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QAction* copy = menu->addAction(tr("复制(&C)"), this, [this] { Copy(); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(HasSelection());
    QAction* all = menu->addAction(tr("全选(&A)"), this, [this] { SelectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    return menu;
}

// While appends are pending, m_maxTop and m_maxOffset do not yet cover them, so the answer
// recorded before the first append is used.
bool TrafficLogView::AtEnd() const {
    if (m_bPending)
        return m_bPendingFollow;
    return m_top > m_maxTop || (m_top == m_maxTop && m_topOffset >= m_maxOffset);
}

void TrafficLogView::ScrollToEnd() {
    Settle();
    m_top = m_maxTop;
    m_topOffset = m_maxOffset;
    SetScrollBar();
    viewport()->update();
}

int TrafficLogView::TopLine() {
    Settle();
    return static_cast<int>(m_top - m_text.FirstLine());
}

// At least 1, so that a very narrow view still gives the layout a usable width. A viewport 300
// wide leaves 292.
int TrafficLogView::TextWidth() const { return std::max(1, viewport()->width() - 2 * kMargin); }

void TrafficLogView::DropLayouts() { m_layouts.clear(); }

// Returns the wrapped layout of a line, made on first use. The cache owns it, and a later call for
// another line may empty the cache, so the pointer must not be kept across such calls.
QTextLayout* TrafficLogView::Layout(std::uint64_t line) {
    // Cached rows are wrapped for one width; a new width makes them all wrong.
    if (m_nLayoutWidth != TextWidth()) {
        DropLayouts();
        m_nLayoutWidth = TextWidth();
    }
    if (auto it = m_layouts.find(line); it != m_layouts.end())
        return it->second.get();
    // A few screens' worth; older ones are laid out again when needed.
    if (m_layouts.size() >= 512)
        DropLayouts();
    auto layout = std::make_unique<QTextLayout>(m_text.Line(line).toString(), font());
    QTextOption option;
    // Breaks between words where possible, but also inside a long run without blanks, which would
    // otherwise leave the view with no way to scroll sideways.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine row = layout->createLine();
        if (!row.isValid())
            break;
        // The width must be set before the height is read, as it decides which text falls into the
        // row. Each row is then placed below the one before.
        row.setLineWidth(m_nLayoutWidth);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    layout->endLayout();
    // Taken before the move, which leaves the local pointer empty.
    QTextLayout* result = layout.get();
    m_layouts.emplace(line, std::move(layout));
    return result;
}

// Height in whole pixels, rounded up so that the next line does not overlap: a last row at 31 that
// is 15.5 high gives 47. It is at least 1, so that loops adding heights always advance.
int TrafficLogView::Height(std::uint64_t line) {
    const QTextLayout* layout = Layout(line);
    const int rows = layout->lineCount();
    if (rows == 0)
        return fontMetrics().lineSpacing();
    const QTextLine last = layout->lineAt(rows - 1);
    return std::max(1, static_cast<int>(std::ceil(last.y() + last.height())));
}

// Finds the scroll position at which the last line touches the bottom. With a view of 100 and
// lines of 30, three lines make 90 and the fourth 120, so m_maxTop is that fourth line and
// m_maxOffset is 20, the part of it hidden above.
void TrafficLogView::UpdateRange() {
    // Up from the last line until the view is full: only the lines at the
    // end are laid out, however long the text.
    const int avail = viewport()->height();
    std::uint64_t line = m_text.EndLine() - 1;
    m_maxTop = line;
    m_maxOffset = 0;
    // A view without height has nothing to fill, so the last line itself serves as the end
    // position.
    if (avail <= 0)
        return;
    int acc = 0;
    for (;;) {
        const int h = Height(line);
        if (acc + h >= avail) {
            m_maxTop = line;
            m_maxOffset = acc + h - avail;
            return;
        }
        acc += h;
        // The whole text is shorter than the view, so there is nothing to scroll. Stopping here
        // also keeps the unsigned line number from going below the first line.
        if (line == m_text.FirstLine()) {
            m_maxTop = line;
            m_maxOffset = 0;
            return;
        }
        --line;
    }
}

// The range comes first, because both following and clamping use the end position it works out.
void TrafficLogView::Reposition(bool follow) {
    UpdateRange();
    if (follow) {
        m_top = m_maxTop;
        m_topOffset = m_maxOffset;
    } else {
        ClampPosition();
    }
    SetScrollBar();
    viewport()->update();
}

void TrafficLogView::SetScrollBar() {
    m_bSettingBar = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, static_cast<int>(m_maxTop - m_text.FirstLine()));
    // About as many lines as fit in the view, not counting wrapping; both guards keep the division
    // and the step valid for tiny sizes.
    bar->setPageStep(std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing())));
    bar->setSingleStep(1);
    bar->setValue(static_cast<int>(m_top - m_text.FirstLine()));
    m_bSettingBar = false;
}

// Handles both ends: a top line that has been trimmed away moves to the oldest line left, and a
// position past the end moves back to it.
void TrafficLogView::ClampPosition() {
    if (m_top < m_text.FirstLine()) {
        m_top = m_text.FirstLine();
        m_topOffset = 0;
    }
    if (m_top > m_maxTop || (m_top == m_maxTop && m_topOffset > m_maxOffset)) {
        m_top = m_maxTop;
        m_topOffset = m_maxOffset;
    }
}

void TrafficLogView::scrollContentsBy(int, int) {
    if (m_bSettingBar)
        return;
    Settle();
    // The scroll bar counts lines: the user dragged or clicked it.
    m_top = m_text.FirstLine() + static_cast<std::uint64_t>(verticalScrollBar()->value());
    // A line count has no pixel part, so the line starts at the top edge, except at the end, where
    // the offset is needed to show the last row in full.
    m_topOffset = 0;
    if (m_top >= m_maxTop) {
        m_top = m_maxTop;
        m_topOffset = m_maxOffset;
    }
    viewport()->update();
}

// Moves down for a positive dy and up for a negative one, measuring only the lines it crosses.
void TrafficLogView::ScrollByPixels(int dy) {
    Settle();
    if (dy > 0) {
        while (dy > 0 && !AtEnd()) {
            // What is left of the top line below the edge. For a height of 40, an offset of 10 and
            // dy 50, the first 30 use up the line and the other 20 become the offset in the next.
            const int rest = Height(m_top) - m_topOffset;
            if (dy < rest) {
                m_topOffset += dy;
                dy = 0;
            } else {
                dy -= rest;
                ++m_top;
                m_topOffset = 0;
            }
        }
    } else {
        dy = -dy;
        while (dy > 0) {
            if (dy <= m_topOffset) {
                m_topOffset -= dy;
                break;
            }
            dy -= m_topOffset;
            m_topOffset = 0;
            if (m_top == m_text.FirstLine())
                break;
            --m_top;
            // Starts from the bottom edge of the line above, and the next round takes the rest
            // off. From offset 5 with dy 20, 15 remain; if the line above is 40 high, its offset
            // becomes 25.
            m_topOffset = Height(m_top);
        }
    }
    // The last step down can go past the end position within a line, and this pulls it back.
    ClampPosition();
    SetScrollBar();
    viewport()->update();
}

void TrafficLogView::resizeEvent(QResizeEvent* event) {
    Settle();
    // Asked before the offset is reset and the range recomputed, as either could make a view at
    // the end look scrolled back.
    const bool follow = AtEnd();
    QAbstractScrollArea::resizeEvent(event);
    m_topOffset = 0; // the top line may wrap differently now
    Reposition(follow);
}

void TrafficLogView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        Settle();
        const bool follow = AtEnd();
        // Layout notices a changed width by itself but not a changed font or style, so the cache
        // is emptied here.
        DropLayouts();
        Reposition(follow);
    }
}

void TrafficLogView::paintEvent(QPaintEvent* event) {
    m_bPainting = true;
    Settle();
    m_bPainting = false;
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().brush(QPalette::Base));
    const Pos from = std::min(m_anchor, m_cursor);
    const Pos to = std::max(m_anchor, m_cursor);
    const bool selection = HasSelection();
    // Only the lines in the part to paint: mostly a strip at the foot.
    const int bottom = std::min(viewport()->height(), event->rect().bottom() + 1);
    int y = -m_topOffset;
    for (std::uint64_t line = m_top; line < m_text.EndLine() && y < bottom; ++line) {
        const int h = Height(line);
        if (y + h > event->rect().top()) {
            QList<QTextLayout::FormatRange> ranges;
            if (selection && line >= from.line && line <= to.line) {
                const qsizetype length = m_text.Line(line).size();
                QTextLayout::FormatRange r;
                r.start = static_cast<int>(line == from.line ? std::min(from.column, length) : 0);
                r.length = static_cast<int>((line == to.line ? std::min(to.column, length) : length) - r.start);
                r.format.setBackground(palette().brush(QPalette::Highlight));
                r.format.setForeground(palette().brush(QPalette::HighlightedText));
                if (r.length > 0)
                    ranges.push_back(r);
            }
            painter.setPen(QColor(m_text.Colour(line)));
            Layout(line)->draw(&painter, QPointF(kMargin, y), ranges);
            if (line == m_cursor.line && hasFocus()) {
                painter.setPen(palette().color(QPalette::Text));
                Layout(line)->drawCursor(&painter, QPointF(kMargin, y),
                                         static_cast<int>(std::min(m_cursor.column, m_text.Line(line).size())));
            }
        }
        y += h;
    }
}

void TrafficLogView::wheelEvent(QWheelEvent* event) {
    const int step = fontMetrics().lineSpacing();
    int dy = 0;
    // Pixel deltas are used when the device reports them. Otherwise a wheel notch of 120 moves
    // three lines: 48 pixels at a spacing of 16. Dividing last keeps small turns: 15 still gives 6
    // pixels.
    if (!event->pixelDelta().isNull())
        dy = -event->pixelDelta().y();
    else
        dy = -event->angleDelta().y() * 3 * step / 120;
    if (dy != 0)
        ScrollByPixels(dy);
    event->accept();
}

// The standard key sequences are tested before the plain keys, because Ctrl+Home, for example,
// also has the key code of Home.
void TrafficLogView::keyPressEvent(QKeyEvent* event) {
    Settle();
    const int step = fontMetrics().lineSpacing();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const std::uint64_t first = m_text.FirstLine();
    const std::uint64_t last = m_text.EndLine() - 1;
    // Trimming may have removed the lines the caret or anchor stood on, and the branches below
    // index the text with them.
    m_cursor.line = std::clamp(m_cursor.line, first, last);
    m_anchor.line = std::clamp(m_anchor.line, first, last);
    const qsizetype length = m_text.Line(m_cursor.line).size();
    m_cursor.column = std::min(m_cursor.column, length);
    if (event->matches(QKeySequence::Copy)) {
        Copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
    } else if (event->matches(QKeySequence::Paste)) {
        Type(QGuiApplication::clipboard()->text());
    } else if (event->matches(QKeySequence::Cut)) {
        // The copy has to be made while the selection still exists.
        Copy();
        DeleteSelection();
        AfterEdit();
    } else if (event->matches(QKeySequence::MoveToStartOfDocument)) {
        // Only the view moves; the caret and the selection stay where they are.
        m_top = first;
        m_topOffset = 0;
        SetScrollBar();
        viewport()->update();
    } else if (event->matches(QKeySequence::MoveToEndOfDocument)) {
        ScrollToEnd();
    } else if (event->key() == Qt::Key_PageUp) {
        // One line less than the view, so that a line of context remains, but never less than one
        // line.
        ScrollByPixels(-std::max(step, viewport()->height() - step));
    } else if (event->key() == Qt::Key_PageDown) {
        ScrollByPixels(std::max(step, viewport()->height() - step));
    } else if (event->key() == Qt::Key_Up) {
        // The old column is passed on and MoveCaret shortens it to the new line's length: column
        // 30 becomes 10 on a line of 10 characters.
        if (m_cursor.line > first)
            MoveCaret({m_cursor.line - 1, m_cursor.column}, shift);
    } else if (event->key() == Qt::Key_Down) {
        if (m_cursor.line < last)
            MoveCaret({m_cursor.line + 1, m_cursor.column}, shift);
    } else if (event->key() == Qt::Key_Left) {
        if (m_cursor.column > 0)
            MoveCaret({m_cursor.line, m_cursor.column - 1}, shift);
        else if (m_cursor.line > first)
            MoveCaret({m_cursor.line - 1, m_text.Line(m_cursor.line - 1).size()}, shift);
    } else if (event->key() == Qt::Key_Right) {
        if (m_cursor.column < length)
            MoveCaret({m_cursor.line, m_cursor.column + 1}, shift);
        else if (m_cursor.line < last)
            MoveCaret({m_cursor.line + 1, 0}, shift);
    } else if (event->key() == Qt::Key_Home) {
        MoveCaret({m_cursor.line, 0}, shift);
    } else if (event->key() == Qt::Key_End) {
        MoveCaret({m_cursor.line, length}, shift);
    } else if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        if (!HasSelection()) {
            // One character, or the line break, before or after the caret.
            const bool back = event->key() == Qt::Key_Backspace;
            // At the very start or end of the text, other stays equal to the caret, so the
            // selection remains empty and nothing is deleted.
            Pos other = m_cursor;
            if (back && m_cursor.column > 0)
                other.column = m_cursor.column - 1;
            else if (back && m_cursor.line > first)
                other = {m_cursor.line - 1, m_text.Line(m_cursor.line - 1).size()};
            else if (!back && m_cursor.column < length)
                other.column = m_cursor.column + 1;
            else if (!back && m_cursor.line < last)
                other = {m_cursor.line + 1, 0};
            // Selecting the character first lets a single deletion take the same path as a
            // selected range, events included.
            m_anchor = other;
        }
        DeleteSelection();
        AfterEdit();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Type(u"\n");
    } else if (const QString text = event->text();
               !text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
               (text.front().isPrint() || text.front() == QLatin1Char('\t'))) {
        // Reached for text that begins with a printable character or a tab and has no Ctrl, Alt or
        // Meta held.
        Type(text);
    } else {
        // Left to the base class, and the early return keeps the event from being marked as
        // handled here.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Only text the input method has committed is entered; its composing text is not used.
void TrafficLogView::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty())
        Type(event->commitString());
    event->accept();
}

void TrafficLogView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update(); // the caret shows
}

void TrafficLogView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// Replaces the selection with the text and leaves the caret after it. A listener hears of a
// replacement as a removal followed by an insertion, matching the two steps made on the text.
void TrafficLogView::Type(QStringView text) {
    Settle();
    Announce(); // entries before the edit are told first: their offsets hold
    DeleteSelection();
    // Kept because the caret moves on, and the insertion event needs the place where the text
    // began.
    const Pos at = m_cursor;
    const auto [line, column] = m_text.Insert(m_cursor.line, m_cursor.column, text);
    m_anchor = m_cursor = {line, column};
    // Stale layouts are dropped before the next call measures lines to find the caret.
    AfterEdit();
    EnsureCaretVisible();
    if (ReaderListens()) {
        // As the text holds it: line breaks as "\n".
        QAccessibleTextInsertEvent event(this, static_cast<int>(m_text.Offset(at.line, at.column)),
                                         m_text.Text(at.line, at.column, line, column));
        TellReader(&event);
    }
    NotifyCaret();
}

// Changes the text and collapses the caret only; the caller must run AfterEdit before the layouts
// are used again.
void TrafficLogView::DeleteSelection() {
    if (!HasSelection())
        return;
    // Waiting entries are announced while their recorded position still matches the text.
    Announce();
    const Pos from = std::min(m_anchor, m_cursor);
    const Pos to = std::max(m_anchor, m_cursor);
    const bool tell = ReaderListens();
    // The removed text and its offset must be read before Remove; when nobody listens, neither is
    // worked out.
    const QString removed = tell ? SelectedText() : QString();
    const qsizetype offset = tell ? m_text.Offset(from.line, from.column) : 0;
    m_text.Remove(from.line, from.column, to.line, to.column);
    m_anchor = m_cursor = from;
    if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, static_cast<int>(offset), removed);
        TellReader(&event);
    }
}

// AtEnd still compares with the end position from before the edit, so a view that followed the end
// goes on following it.
void TrafficLogView::AfterEdit() {
    // Lines after an edit are numbered afresh: no layout of them holds.
    const bool follow = AtEnd();
    DropLayouts();
    Reposition(follow);
}

// Limits the column to the line, but expects a line that the text holds. With extend the anchor
// stays, so the selection stretches to the new place.
void TrafficLogView::MoveCaret(Pos to, bool extend) {
    to.column = std::clamp<qsizetype>(to.column, 0, m_text.Line(to.line).size());
    m_cursor = to;
    if (!extend)
        m_anchor = to;
    EnsureCaretVisible();
    viewport()->update();
    NotifyCaret();
}

void TrafficLogView::EnsureCaretVisible() { EnsureLineVisible(m_cursor.line); }

// Scrolls as little as needed for nearby lines. A line above, or a top line partly hidden, is put
// at the top edge; one below is brought up until its bottom edge fits.
void TrafficLogView::EnsureLineVisible(std::uint64_t line) {
    Settle();
    line = std::clamp(line, m_text.FirstLine(), m_text.EndLine() - 1);
    if (line < m_top || (line == m_top && m_topOffset > 0)) {
        m_top = line;
        // The subtraction is unsigned, but the first branch has already taken lines above m_top,
        // so it cannot wrap round.
        m_topOffset = 0;
    } else if (line - m_top > 1000) {
        m_top = line; // far below: no need to measure the way there
        m_topOffset = 0;
    } else {
        int bottom = -m_topOffset;
        for (std::uint64_t l = m_top; l <= line; ++l)
            bottom += Height(l);
        // With a view of 200 and a bottom edge at 230, it scrolls by 30. ScrollByPixels also
        // clamps, sets the bar and repaints, hence the return.
        if (bottom > viewport()->height()) {
            ScrollByPixels(bottom - viewport()->height());
            return;
        }
    }
    // A jump close to the end may have put m_top past the last position that fills the view.
    ClampPosition();
    SetScrollBar();
    viewport()->update();
}

// Finds the text position nearest to a point in the viewport. A point above the text falls to the
// top line and one below it to the last line, and the row within the line is chosen the same way.
TrafficLogView::Pos TrafficLogView::HitTest(const QPoint& point) {
    Settle();
    int y = -m_topOffset;
    for (std::uint64_t line = m_top; line < m_text.EndLine(); ++line) {
        const int h = Height(line);
        if (point.y() < y + h || line + 1 == m_text.EndLine()) {
            const QTextLayout* layout = Layout(line);
            const qreal inside = point.y() - y;
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine row = layout->lineAt(i);
                if (inside < row.y() + row.height() || i + 1 == layout->lineCount())
                    return {line, row.xToCursor(point.x() - kMargin)};
            }
            return {line, 0};
        }
        y += h;
    }
    // Reached only if m_top lies past the last line, since the loop returns at that line at the
    // latest.
    return {m_text.EndLine() - 1, 0};
}

void TrafficLogView::ExtendSelection(const QPoint& point) {
    const int h = viewport()->height();
    // Dragging past the view's edge scrolls it.
    if (point.y() < 0)
        ScrollByPixels(-fontMetrics().lineSpacing());
    else if (point.y() > h)
        ScrollByPixels(fontMetrics().lineSpacing());
    // The pointer may be outside the view, so its height is limited to the visible part, and the
    // caret lands on a line at the edge just scrolled in. The inner maximum keeps the bounds in
    // order when the view has no height.
    m_cursor = HitTest(QPoint(point.x(), std::clamp(point.y(), 0, std::max(0, h - 1))));
    viewport()->update();
    NotifyCaret();
}

void TrafficLogView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const Pos at = HitTest(event->position().toPoint());
    // With Shift the old anchor stays, so the click extends the selection up to the pointer.
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = at;
    m_cursor = at;
    m_bSelecting = true;
    viewport()->update();
    NotifyCaret();
}

void TrafficLogView::mouseMoveEvent(QMouseEvent* event) {
    if (m_bSelecting)
        ExtendSelection(event->position().toPoint());
}

void TrafficLogView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_bSelecting)
        return;
    m_bSelecting = false;
    // Where the platform has a separate mouse selection, as X11 does, the finished drag is put
    // there; the ordinary clipboard is not touched.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (HasSelection() && clipboard->supportsSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

void TrafficLogView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // A word: the run of non-blank characters under the pointer.
    const Pos at = HitTest(event->position().toPoint());
    const QStringView line = m_text.Line(at.line);
    // Grows outwards from the pointer until a blank or the line's edge. In "GET /a b", column 5
    // gives 4 to 6, which is "/a". Between two blanks both ends stay equal and nothing is
    // selected.
    qsizetype from = std::min(at.column, line.size());
    qsizetype to = from;
    while (from > 0 && !line[from - 1].isSpace())
        --from;
    while (to < line.size() && !line[to].isSpace())
        ++to;
    m_anchor = {at.line, from};
    m_cursor = {at.line, to};
    // Off, so that moving the mouse with the button still down does not change the selected word.
    m_bSelecting = false;
    viewport()->update();
    NotifyCaret();
}
