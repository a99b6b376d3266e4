#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>
#include <vector>

// One unit of what the module sent, framed by what announced it.
struct FramedUnit {
    enum Kind {
        Line,     // a text line: `line` is its text without CR/LF and outer blanks
        Prompt,   // "> ": the module waits for a payload
        Data,     // counted bytes after a data header ("+CIPRXGET: 2,<n>,…",
                  // "+HTTPREAD: <n>", "+FTPGET: 2,<n>"); may come in pieces
        Entry,    // a stored message: its "+CMGR"/"+CMGL" header and its PDU
                  // line, or its text-mode body; `line` is the header
        Fragment, // bytes that are no code: a piece of an over-long line,
                  // blank lines without end, what was held when framing ended
        Tail,     // the LF of a line whose CR ended the previous read, or the
                  // blank of a prompt whose ">" did
    };
    Kind kind = Line;
    QByteArray bytes; // every received byte of the unit, blank lines before it included
    QByteArray line;
    bool dataFollows = false; // a Line that announced counted data
};

// The one framer of module lines. Lines end at CR, LF or CR LF; the blank
// lines before a line go with it, so each unit carries its own framing and
// every byte fed is in exactly one unit, in order. A line is held until its
// end has come, up to kLineMax bytes: a longer one is handed on in
// Fragments as it comes, and none of it is read as a code (one rule for every
// reader). Counted data is taken by its count, whatever it holds; a message
// body by its framing. No widgets, no I/O: bytes in, units out.
class LineFramer {
public:
    static constexpr int kLineMax = 1024;
    // A text-mode body longer than this ends its unit (a body that never
    // ends must not hold everything after it).
    static constexpr int kBodyMax = 8192;

    void Feed(QByteArrayView bytes, std::vector<FramedUnit>& out);

    // Whether "> " at the start of a line is a prompt: only while a command
    // that prompts waits for it; elsewhere ">" starts an ordinary line.
    void SetPromptExpected(bool expected) { m_promptExpected = expected; }
    // For a reader of replies the router has already framed: every "> " at
    // the start of a line is a prompt.
    void SetPromptAnywhere(bool anywhere) { m_promptAnywhere = anywhere; }
    // For a reader of TCP/IP replies: only a fetch reply ("+CIPRXGET: 2|3,…")
    // announces counted data. An HTTP or FTP header there is noise, and must
    // not take the replies after it for data.
    void SetFetchDataOnly(bool only) { m_fetchDataOnly = only; }

    // Ends what is held (a partial line, data that never came whole) and
    // starts afresh: returns the held bytes as a Fragment, if any.
    std::optional<FramedUnit> Flush();
    void Reset() { *this = LineFramer(); }

    // Counted data bytes still expected.
    int DataPending() const { return m_dataLeft; }
    // Bytes held back waiting for their line end.
    qsizetype Held() const { return m_buf.size() + m_entry.bytes.size(); }

    // The count of data a line announces: a fetch reply's (FetchAnnounced),
    // "+HTTPREAD: <n>", "+FTPGET: 2,<n>".
    static std::optional<int> DataAnnounced(QByteArrayView line);
    // The count of data a TCP fetch reply announces: "+CIPRXGET: 2,<n>,<left>"
    // (and "+CIPRXGET: 2,<id>,<n>,<left>" with several links), "+CIPRXGET: 3,…"
    // (hex: two digits a byte).
    static std::optional<int> FetchAnnounced(QByteArrayView line);
    // "+CMGR: <stat>,[<alpha>],<length>" / "+CMGL: <i>,<stat>,…": a PDU line follows.
    static bool IsPduEntryHeader(QByteArrayView line);
    // "+CMGR: "REC READ",…" / "+CMGL: <i>,"REC UNREAD",…": a text body follows.
    static bool IsTextEntryHeader(QByteArrayView line);
    // A final result code as the module ends a command with it.
    static bool IsFinalResult(QByteArrayView line);
    static QByteArrayView Trimmed(QByteArrayView v);
    // The text lines of a whole reply the router delivered (its last line
    // may lack its end), without blank and over-long lines.
    static QList<QByteArray> LinesOf(QByteArrayView reply);

private:
    void EndEntry(std::vector<FramedUnit>& out);

    QByteArray m_buf;        // bytes not yet in a unit
    bool m_skipLf = false;   // the last unit ended with a CR that closed the read
    bool m_skipBlank = false; // a prompt's ">" closed the read: its blank may open the next
    bool m_fragment = false; // inside an over-long line: its rest goes on as fragments
    int m_dataLeft = 0;
    bool m_promptExpected = false;
    bool m_promptAnywhere = false;
    bool m_fetchDataOnly = false;
    enum class EntryMode { None, Pdu, Text };
    EntryMode m_entryMode = EntryMode::None;
    bool m_entryList = false; // a "+CMGL" entry: the next header ends its body
    FramedUnit m_entry;       // the entry being gathered
};
