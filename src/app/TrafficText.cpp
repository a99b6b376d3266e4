/*
 * Keeps a bounded log as numbered line records whose characters lie in shared pages, or in a side
 * map once a line has been edited. Appended text is cut at line breaks and written to the end of
 * the last page, while inserting and removing rewrite whole lines in the map, so the middle of a
 * page is not altered. Every path leaves at least one line record, which lets the code take the
 * last line without a check. The character count is kept by hand beside the records, and both ways
 * of adding text end in Trim, which drops lines and pages from the front.
 */
#include "app/TrafficText.h"

#include <algorithm>
#include <type_traits>

namespace {
bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n' || c == 0x2029; }
bool IsBreak(char c) { return c == '\r' || c == '\n'; }
bool IsBreak(QChar c) { return IsBreak(c.unicode()); }
char16_t Unit(QChar c) { return c.unicode(); }
// Goes through unsigned char so that a byte of 0x80 or more keeps its Latin-1 value instead of
// being sign-extended.
char16_t Unit(char c) { return static_cast<unsigned char>(c); }
} // namespace

TrafficText::TrafficText(qsizetype maxChars) : m_nMax(maxChars) { Clear(); }

void TrafficText::Clear() {
    // Numbers go on from where they were: a view's cached layouts of the old
    // lines can never be taken for new ones.
    const std::uint64_t nextLine = m_firstLine + m_lines.size();
    // Page numbers go on in the same way; this needs the old page count, so it has to run before
    // the pages are cleared.
    m_firstPage += m_pages.size();
    m_pages.clear();
    m_lines.clear();
    m_firstLine = nextLine;
    m_nChars = 0;
    m_edited.clear();
    // An empty log still has one empty line: PageFor, AppendText and Insert all use the last line
    // without asking whether there is one.
    NewLine(0);
}

void TrafficText::NewLine(QRgb colour) {
    if (m_pages.empty()) {
        m_pages.emplace_back();
        m_pages.back().reserve(kPageChars);
    }
    // The line starts where the last page ends now. Offset 0 means nothing lies before it in the
    // page, which is what PageFor tests.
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
    // Moves the unfinished line to a new page so that its characters stay in one piece. With
    // 65,530 characters in the page, a last line of 10 and n = 20, the sum passes 65,536, so the
    // 10 are copied over and the 20 go after them. The old copy stays unused in the old page until
    // that page is dropped.
    QString fresh;
    fresh.reserve(std::max<qsizetype>(kPageChars, qsizetype(last.length) + n));
    fresh.append(QStringView(page).mid(last.offset, last.length));
    m_pages.push_back(std::move(fresh));
    last.page = m_firstPage + m_pages.size() - 1;
    last.offset = 0;
    return m_pages.back();
}

// Takes one line per round: "ab\r\ncd" adds "ab" to the last line, opens a new line and adds "cd"
// to it. A break at the very end leaves an empty last line for the next append to continue, and
// empty text changes nothing.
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
    // The last line stays even when it alone is longer than the bound. Dropping a line lowers
    // CharCount by its length plus one break, as the count includes the line total.
    while (m_lines.size() > 1 && CharCount() > target) {
        m_nChars -= m_lines.front().length;
        Forget(m_lines.front());
        m_lines.pop_front();
        ++m_firstLine;
    }
    // A page can go once the first line lies in a later one. This relies on page numbers not
    // falling from one record to the next, and it stops at the latest at the last page.
    while (m_firstPage < m_lines.front().page) {
        m_pages.pop_front();
        ++m_firstPage;
    }
}

// The view points into a page or into m_edited, so it must not be kept across a call that changes
// the text.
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

// Columns within held lines are left alone, so callers must clamp those themselves. A range wholly
// before or wholly after the held lines ends up with its end before its start and gives false.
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
        // The lower bound is the clamped start, so the length cannot become negative when both
        // ends are on one line.
        const qsizetype to = l == toLine ? std::clamp<qsizetype>(toColumn, from, line.size()) : line.size();
        out.append(line.mid(from, to - from));
        if (l != toLine)
            out.append(QLatin1Char('\n'));
    }
    return out;
}

qsizetype TrafficText::Offset(std::uint64_t line, qsizetype column) const {
    if (line < m_firstLine)
        return 0;
    if (line >= EndLine())
        return CharCount();
    // Each earlier line counts its length plus one for its break. For the lines "ab" and "cde",
    // column 2 of the second is 2 + 1 + 2 = 5.
    qsizetype offset = 0;
    const auto index = static_cast<std::size_t>(line - m_firstLine);
    for (std::size_t i = 0; i < index; ++i)
        offset += m_lines[i].length + 1;
    return offset + std::clamp<qsizetype>(column, 0, m_lines[index].length);
}

std::pair<std::uint64_t, qsizetype> TrafficText::PositionAt(qsizetype offset) const {
    offset = std::max<qsizetype>(offset, 0);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        // The end of a line belongs to that line: with "ab" and "cde", offset 2 is the end of "ab"
        // and offset 3 the start of "cde". The last line takes whatever lies beyond the text.
        if (offset <= qsizetype(m_lines[i].length) || i + 1 == m_lines.size())
            return {m_firstLine + i, std::min<qsizetype>(offset, m_lines[i].length)};
        offset -= m_lines[i].length + 1;
    }
    return {m_firstLine, 0};
}

// Counts capacity rather than length, so the reserved but unfilled part of a page is included.
std::size_t TrafficText::MemoryBytes() const {
    std::size_t total = m_lines.size() * sizeof(LineRec);
    for (const QString& page : m_pages)
        total += static_cast<std::size_t>(page.capacity()) * sizeof(QChar);
    for (const auto& [key, text] : m_edited)
        total += static_cast<std::size_t>(text.capacity()) * sizeof(QChar);
    return total;
}

// The count is corrected by the difference from the old length, so that length must be read before
// it is overwritten. Edit keys start at 1 because 0 marks a line that lives in a page.
void TrafficText::SetLineText(LineRec& line, const QString& text) {
    m_nChars += text.size() - static_cast<qsizetype>(line.length);
    if (!line.edited)
        line.edited = ++m_nLastEdit;
    m_edited[line.edited] = text;
    line.length = static_cast<std::uint32_t>(text.size());
}

// Must be called before an edited line's record is dropped, or its text stays in m_edited. The
// character count is left to the caller.
void TrafficText::Forget(const LineRec& line) {
    if (line.edited)
        m_edited.erase(line.edited);
}

std::pair<std::uint64_t, qsizetype> TrafficText::Insert(std::uint64_t line, qsizetype column,
                                                        QStringView text) {
    line = std::clamp(line, m_firstLine, EndLine() - 1);
    // A copy, since the line's own storage is overwritten below while the old text is still
    // needed.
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
    // Copied by value, because inserting into the deque invalidates references to its records.
    // Putting "x\ny" at column 2 of "abcd" gives "abx" and "ycd", and the returned position is
    // column 1 of the second line.
    const LineRec model = m_lines[at];
    SetLineText(m_lines[at], old.left(column) + pieces.first() + (pieces.size() == 1 ? tail : QString()));
    for (qsizetype k = 1; k < pieces.size(); ++k) {
        // Takes the page number of the split line, although its text goes to m_edited, to keep the
        // page order that Trim depends on.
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
    // Built before anything is erased, as both halves are views of held lines. Removing from
    // column 1 of "abc" to column 2 of "def" leaves "af" in the first line; the second record goes
    // and later lines move down by one number.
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
