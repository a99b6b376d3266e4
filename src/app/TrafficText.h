#pragma once

#include <QByteArrayView>
#include <QColor>
#include <QString>

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>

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
    // A position as a character offset into PlainText(), and back; both
    // clamp to the held text. They walk the line records, not the text.
    qsizetype Offset(std::uint64_t line, qsizetype column) const;
    std::pair<std::uint64_t, qsizetype> PositionAt(qsizetype offset) const;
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
