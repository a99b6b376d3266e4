#include "app/TrafficLogView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMargin = 4; // as a plain text editor's document margin

bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n' || c == 0x2029; }
bool IsBreak(char c) { return c == '\r' || c == '\n'; }
bool IsBreak(QChar c) { return IsBreak(c.unicode()); }
char16_t Unit(QChar c) { return c.unicode(); }
char16_t Unit(char c) { return static_cast<unsigned char>(c); }
} // namespace

// ---------------------------------------------------------------- the text

TrafficText::TrafficText(qsizetype maxChars) : m_nMax(maxChars) { Clear(); }

void TrafficText::Clear() {
    // Numbers go on from where they were: a view's cached layouts of the old
    // lines can never be taken for new ones.
    const std::uint64_t nextLine = m_firstLine + m_lines.size();
    m_firstPage += m_pages.size();
    m_pages.clear();
    m_lines.clear();
    m_firstLine = nextLine;
    m_nChars = 0;
    m_edited.clear();
    NewLine(0);
}

void TrafficText::NewLine(QRgb colour) {
    if (m_pages.empty()) {
        m_pages.emplace_back();
        m_pages.back().reserve(kPageChars);
    }
    m_lines.push_back({m_firstPage + m_pages.size() - 1, static_cast<std::uint32_t>(m_pages.back().size()),
                       0, colour, 0});
}

QString& TrafficText::PageFor(qsizetype n) {
    LineRec& last = m_lines.back();
    QString& page = m_pages.back();
    // The last line always ends its page: it grows in place while the page
    // has room, or when it is the page's only line.
    if (page.size() + n <= kPageChars || last.offset == 0)
        return page;
    QString fresh;
    fresh.reserve(std::max<qsizetype>(kPageChars, qsizetype(last.length) + n));
    fresh.append(QStringView(page).mid(last.offset, last.length));
    m_pages.push_back(std::move(fresh));
    last.page = m_firstPage + m_pages.size() - 1;
    last.offset = 0;
    return m_pages.back();
}

template <typename View>
void TrafficText::AppendText(View text, QRgb colour) {
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (;;) {
        qsizetype end = start;
        while (end < n && !IsBreak(text[end]))
            ++end;
        if (end > start) {
            if (m_lines.back().length == 0)
                m_lines.back().colour = colour;
            // A line the user typed into grows where its text is.
            QString& page = m_lines.back().edited ? m_edited[m_lines.back().edited] : PageFor(end - start);
            if constexpr (std::is_same_v<View, QByteArrayView>)
                page.append(QLatin1StringView(text.data() + start, end - start));
            else
                page.append(text.mid(start, end - start));
            m_lines.back().length += static_cast<std::uint32_t>(end - start);
            m_nChars += end - start;
        }
        if (end == n)
            break;
        // CR LF is one line break, as the module ends its lines.
        if (Unit(text[end]) == u'\r' && end + 1 < n && Unit(text[end + 1]) == u'\n')
            ++end;
        NewLine(colour);
        start = end + 1;
    }
    Trim();
}

void TrafficText::Append(QStringView text, QRgb colour) { AppendText(text, colour); }

void TrafficText::AppendLatin1(QByteArrayView text, QRgb colour) { AppendText(text, colour); }

void TrafficText::Trim() {
    if (CharCount() <= m_nMax)
        return;
    // A little more than the excess, so that trimming does not run on every
    // append.
    const qsizetype target = m_nMax - m_nMax / 16;
    while (m_lines.size() > 1 && CharCount() > target) {
        m_nChars -= m_lines.front().length;
        Forget(m_lines.front());
        m_lines.pop_front();
        ++m_firstLine;
    }
    while (m_firstPage < m_lines.front().page) {
        m_pages.pop_front();
        ++m_firstPage;
    }
}

QStringView TrafficText::Line(std::uint64_t number) const {
    if (number < m_firstLine || number >= EndLine())
        return {};
    const LineRec& r = m_lines[static_cast<std::size_t>(number - m_firstLine)];
    if (r.edited)
        return m_edited.at(r.edited);
    return QStringView(m_pages[static_cast<std::size_t>(r.page - m_firstPage)]).mid(r.offset, r.length);
}

QRgb TrafficText::Colour(std::uint64_t number) const {
    if (number < m_firstLine || number >= EndLine())
        return 0;
    return m_lines[static_cast<std::size_t>(number - m_firstLine)].colour;
}

QString TrafficText::PlainText() const {
    return Text(m_firstLine, 0, EndLine() - 1, Line(EndLine() - 1).size());
}

bool TrafficText::ClampRange(std::uint64_t& fromLine, qsizetype& fromColumn, std::uint64_t& toLine,
                             qsizetype& toColumn) const {
    if (fromLine < m_firstLine) {
        fromLine = m_firstLine;
        fromColumn = 0;
    }
    if (toLine >= EndLine()) {
        toLine = EndLine() - 1;
        toColumn = Line(toLine).size();
    }
    return toLine > fromLine || (toLine == fromLine && toColumn > fromColumn);
}

QString TrafficText::Text(std::uint64_t fromLine, qsizetype fromColumn, std::uint64_t toLine,
                          qsizetype toColumn) const {
    if (!ClampRange(fromLine, fromColumn, toLine, toColumn))
        return {};
    QString out;
    qsizetype size = 0;
    for (std::uint64_t l = fromLine; l <= toLine; ++l)
        size += Line(l).size() + 1;
    out.reserve(size);
    for (std::uint64_t l = fromLine; l <= toLine; ++l) {
        QStringView line = Line(l);
        const qsizetype from = l == fromLine ? std::clamp<qsizetype>(fromColumn, 0, line.size()) : 0;
        const qsizetype to = l == toLine ? std::clamp<qsizetype>(toColumn, from, line.size()) : line.size();
        out.append(line.mid(from, to - from));
        if (l != toLine)
            out.append(QLatin1Char('\n'));
    }
    return out;
}

std::size_t TrafficText::MemoryBytes() const {
    std::size_t total = m_lines.size() * sizeof(LineRec);
    for (const QString& page : m_pages)
        total += static_cast<std::size_t>(page.capacity()) * sizeof(QChar);
    for (const auto& [key, text] : m_edited)
        total += static_cast<std::size_t>(text.capacity()) * sizeof(QChar);
    return total;
}

void TrafficText::SetLineText(LineRec& line, const QString& text) {
    m_nChars += text.size() - static_cast<qsizetype>(line.length);
    if (!line.edited)
        line.edited = ++m_nLastEdit;
    m_edited[line.edited] = text;
    line.length = static_cast<std::uint32_t>(text.size());
}

void TrafficText::Forget(const LineRec& line) {
    if (line.edited)
        m_edited.erase(line.edited);
}

std::pair<std::uint64_t, qsizetype> TrafficText::Insert(std::uint64_t line, qsizetype column,
                                                        QStringView text) {
    line = std::clamp(line, m_firstLine, EndLine() - 1);
    const QString old = Line(line).toString();
    column = std::clamp<qsizetype>(column, 0, old.size());
    // The typed text cut into lines as an append would cut it.
    QStringList pieces(QString{});
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsBreak(text[i])) {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            pieces.append(QString());
        } else {
            pieces.last().append(text[i]);
        }
    }
    const auto at = static_cast<std::size_t>(line - m_firstLine);
    const QString tail = old.mid(column);
    const LineRec model = m_lines[at];
    SetLineText(m_lines[at], old.left(column) + pieces.first() + (pieces.size() == 1 ? tail : QString()));
    for (qsizetype k = 1; k < pieces.size(); ++k) {
        LineRec fresh{model.page, 0, 0, model.colour, 0};
        const auto it = m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at + k), fresh);
        SetLineText(*it, pieces[k] + (k + 1 == pieces.size() ? tail : QString()));
    }
    const std::uint64_t endLine = line + static_cast<std::uint64_t>(pieces.size() - 1);
    const qsizetype endColumn = (pieces.size() == 1 ? column : 0) + pieces.last().size();
    Trim();
    return {endLine, endColumn};
}

void TrafficText::Remove(std::uint64_t fromLine, qsizetype fromColumn, std::uint64_t toLine,
                         qsizetype toColumn) {
    if (!ClampRange(fromLine, fromColumn, toLine, toColumn))
        return;
    const QString joined =
        Line(fromLine).left(fromColumn).toString() + Line(toLine).mid(std::min(toColumn, Line(toLine).size())).toString();
    const auto from = static_cast<std::size_t>(fromLine - m_firstLine);
    const auto to = static_cast<std::size_t>(toLine - m_firstLine);
    for (std::size_t i = from + 1; i <= to; ++i) {
        m_nChars -= m_lines[i].length;
        Forget(m_lines[i]);
    }
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(from + 1),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(to + 1));
    SetLineText(m_lines[from], joined);
}

// ---------------------------------------------------------------- the view

TrafficLogView::TrafficLogView(qsizetype maxChars, QWidget* parent)
    : QAbstractScrollArea(parent), m_text(maxChars) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundRole(QPalette::Base);
    m_top = m_maxTop = m_text.FirstLine();
}

TrafficLogView::~TrafficLogView() = default;

void TrafficLogView::Append(QStringView text, const QColor& colour) {
    NoteAppend();
    m_text.Append(text, colour.rgb());
}

void TrafficLogView::AppendLatin1(QByteArrayView text, const QColor& colour) {
    NoteAppend();
    m_text.AppendLatin1(text, colour.rgb());
}

void TrafficLogView::NoteAppend() {
    if (m_bPending)
        return;
    m_bPendingFollow = AtEnd();
    m_bPending = true;
    m_pendingLast = m_text.EndLine() - 1;
    QMetaObject::invokeMethod(this, &TrafficLogView::Settle, Qt::QueuedConnection);
}

void TrafficLogView::Clear() {
    m_bPending = false;
    m_text.Clear();
    DropLayouts();
    m_anchor = m_cursor = {};
    Reposition(true);
}

void TrafficLogView::Settle() {
    if (!m_bPending)
        return;
    m_bPending = false;
    // The line that was last may have grown.
    m_layouts.erase(m_pendingLast);
    Reposition(m_bPendingFollow);
}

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
}

void TrafficLogView::Select(int fromLine, int fromColumn, int toLine, int toColumn) {
    m_anchor = {m_text.FirstLine() + static_cast<std::uint64_t>(fromLine), fromColumn};
    m_cursor = {m_text.FirstLine() + static_cast<std::uint64_t>(toLine), toColumn};
    viewport()->update();
}

void TrafficLogView::Copy() const {
    if (HasSelection())
        QGuiApplication::clipboard()->setText(SelectedText());
}

QMenu* TrafficLogView::CreateContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QAction* copy = menu->addAction(tr("复制(&C)"), this, [this] { Copy(); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(HasSelection());
    QAction* all = menu->addAction(tr("全选(&A)"), this, [this] { SelectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    return menu;
}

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

int TrafficLogView::TextWidth() const { return std::max(1, viewport()->width() - 2 * kMargin); }

void TrafficLogView::DropLayouts() { m_layouts.clear(); }

QTextLayout* TrafficLogView::Layout(std::uint64_t line) {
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
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine row = layout->createLine();
        if (!row.isValid())
            break;
        row.setLineWidth(m_nLayoutWidth);
        row.setPosition(QPointF(0, y));
        y += row.height();
    }
    layout->endLayout();
    QTextLayout* result = layout.get();
    m_layouts.emplace(line, std::move(layout));
    return result;
}

int TrafficLogView::Height(std::uint64_t line) {
    const QTextLayout* layout = Layout(line);
    const int rows = layout->lineCount();
    if (rows == 0)
        return fontMetrics().lineSpacing();
    const QTextLine last = layout->lineAt(rows - 1);
    return std::max(1, static_cast<int>(std::ceil(last.y() + last.height())));
}

void TrafficLogView::UpdateRange() {
    // Up from the last line until the view is full: only the lines at the
    // end are laid out, however long the text.
    const int avail = viewport()->height();
    std::uint64_t line = m_text.EndLine() - 1;
    m_maxTop = line;
    m_maxOffset = 0;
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
        if (line == m_text.FirstLine()) {
            m_maxTop = line;
            m_maxOffset = 0;
            return;
        }
        --line;
    }
}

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
    bar->setPageStep(std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing())));
    bar->setSingleStep(1);
    bar->setValue(static_cast<int>(m_top - m_text.FirstLine()));
    m_bSettingBar = false;
}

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
    m_topOffset = 0;
    if (m_top >= m_maxTop) {
        m_top = m_maxTop;
        m_topOffset = m_maxOffset;
    }
    viewport()->update();
}

void TrafficLogView::ScrollByPixels(int dy) {
    Settle();
    if (dy > 0) {
        while (dy > 0 && !AtEnd()) {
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
            m_topOffset = Height(m_top);
        }
    }
    ClampPosition();
    SetScrollBar();
    viewport()->update();
}

void TrafficLogView::resizeEvent(QResizeEvent* event) {
    Settle();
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
        DropLayouts();
        Reposition(follow);
    }
}

void TrafficLogView::paintEvent(QPaintEvent* event) {
    Settle();
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().brush(QPalette::Base));
    const Pos from = std::min(m_anchor, m_cursor);
    const Pos to = std::max(m_anchor, m_cursor);
    const bool selection = HasSelection();
    const int bottom = viewport()->height();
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
    if (!event->pixelDelta().isNull())
        dy = -event->pixelDelta().y();
    else
        dy = -event->angleDelta().y() * 3 * step / 120;
    if (dy != 0)
        ScrollByPixels(dy);
    event->accept();
}

void TrafficLogView::keyPressEvent(QKeyEvent* event) {
    Settle();
    const int step = fontMetrics().lineSpacing();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const std::uint64_t first = m_text.FirstLine();
    const std::uint64_t last = m_text.EndLine() - 1;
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
        Copy();
        DeleteSelection();
        AfterEdit();
    } else if (event->matches(QKeySequence::MoveToStartOfDocument)) {
        m_top = first;
        m_topOffset = 0;
        SetScrollBar();
        viewport()->update();
    } else if (event->matches(QKeySequence::MoveToEndOfDocument)) {
        ScrollToEnd();
    } else if (event->key() == Qt::Key_PageUp) {
        ScrollByPixels(-std::max(step, viewport()->height() - step));
    } else if (event->key() == Qt::Key_PageDown) {
        ScrollByPixels(std::max(step, viewport()->height() - step));
    } else if (event->key() == Qt::Key_Up) {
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
            Pos other = m_cursor;
            if (back && m_cursor.column > 0)
                other.column = m_cursor.column - 1;
            else if (back && m_cursor.line > first)
                other = {m_cursor.line - 1, m_text.Line(m_cursor.line - 1).size()};
            else if (!back && m_cursor.column < length)
                other.column = m_cursor.column + 1;
            else if (!back && m_cursor.line < last)
                other = {m_cursor.line + 1, 0};
            m_anchor = other;
        }
        DeleteSelection();
        AfterEdit();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Type(u"\n");
    } else if (const QString text = event->text();
               !text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
               (text.front().isPrint() || text.front() == QLatin1Char('\t'))) {
        Type(text);
    } else {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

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

void TrafficLogView::Type(QStringView text) {
    Settle();
    DeleteSelection();
    const auto [line, column] = m_text.Insert(m_cursor.line, m_cursor.column, text);
    m_anchor = m_cursor = {line, column};
    AfterEdit();
    EnsureCaretVisible();
}

void TrafficLogView::DeleteSelection() {
    if (!HasSelection())
        return;
    const Pos from = std::min(m_anchor, m_cursor);
    const Pos to = std::max(m_anchor, m_cursor);
    m_text.Remove(from.line, from.column, to.line, to.column);
    m_anchor = m_cursor = from;
}

void TrafficLogView::AfterEdit() {
    // Lines after an edit are numbered afresh: no layout of them holds.
    const bool follow = AtEnd();
    DropLayouts();
    Reposition(follow);
}

void TrafficLogView::MoveCaret(Pos to, bool extend) {
    to.column = std::clamp<qsizetype>(to.column, 0, m_text.Line(to.line).size());
    m_cursor = to;
    if (!extend)
        m_anchor = to;
    EnsureCaretVisible();
    viewport()->update();
}

void TrafficLogView::EnsureCaretVisible() {
    Settle();
    const std::uint64_t line = std::clamp(m_cursor.line, m_text.FirstLine(), m_text.EndLine() - 1);
    if (line < m_top || (line == m_top && m_topOffset > 0)) {
        m_top = line;
        m_topOffset = 0;
    } else if (line - m_top > 1000) {
        m_top = line; // far below: no need to measure the way there
        m_topOffset = 0;
    } else {
        int bottom = -m_topOffset;
        for (std::uint64_t l = m_top; l <= line; ++l)
            bottom += Height(l);
        if (bottom > viewport()->height()) {
            ScrollByPixels(bottom - viewport()->height());
            return;
        }
    }
    ClampPosition();
    SetScrollBar();
    viewport()->update();
}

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
    return {m_text.EndLine() - 1, 0};
}

void TrafficLogView::ExtendSelection(const QPoint& point) {
    const int h = viewport()->height();
    // Dragging past the view's edge scrolls it.
    if (point.y() < 0)
        ScrollByPixels(-fontMetrics().lineSpacing());
    else if (point.y() > h)
        ScrollByPixels(fontMetrics().lineSpacing());
    m_cursor = HitTest(QPoint(point.x(), std::clamp(point.y(), 0, std::max(0, h - 1))));
    viewport()->update();
}

void TrafficLogView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const Pos at = HitTest(event->position().toPoint());
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = at;
    m_cursor = at;
    m_bSelecting = true;
    viewport()->update();
}

void TrafficLogView::mouseMoveEvent(QMouseEvent* event) {
    if (m_bSelecting)
        ExtendSelection(event->position().toPoint());
}

void TrafficLogView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_bSelecting)
        return;
    m_bSelecting = false;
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
    qsizetype from = std::min(at.column, line.size());
    qsizetype to = from;
    while (from > 0 && !line[from - 1].isSpace())
        --from;
    while (to < line.size() && !line[to].isSpace())
        ++to;
    m_anchor = {at.line, from};
    m_cursor = {at.line, to};
    m_bSelecting = false;
    viewport()->update();
}
