#pragma once

#include "serial/LineFramer.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <optional>
#include <vector>

// Splits what the module sends during a TCP/IP session into events, across
// reads of any size. Most of it is framed lines ("\r\nOK\r\n"); the prompt
// "\r\n> " has no line end; a fetch reply
// "+CIPRXGET:2,<n>,<left>\r\n" + n bytes + "\r\nOK\r\n" carries data that may
// hold anything, so its n bytes are taken by count and never as lines.
// No widgets, no I/O: bytes in, events out.
struct CipEvent {
    enum Kind {
        Line,      // a framed line, without CR/LF; empty lines are dropped
        Prompt,    // the "> " that asks for a send's payload
        Data,      // fetched bytes, in order; one fetch may give several
        FetchDone, // the fetch reply has ended with its OK; `left` bytes still wait
    };
    Kind kind = Line;
    QByteArray bytes;
    int left = 0;
};

struct CipFetchHeader {
    int count = 0; // bytes that follow the header
    int left = 0;  // bytes the module still holds after them
};

class CipRxGetReader {
public:
    // The most one fetch asks for; a header announcing more is not believed.
    static constexpr int kFetchMax = 1460;
    // Longest line read; a longer one is no reply and is dropped.
    static constexpr int kLineMax = LineFramer::kLineMax;

    CipRxGetReader() {
        m_framer.SetPromptAnywhere(true);
        m_framer.SetFetchDataOnly(true);
    }

    void Feed(QByteArrayView bytes, std::vector<CipEvent>& out);
    // Starts afresh: a reply cut short (the port closed, the link ended, a
    // fetch that never completed) must not turn later replies into data.
    void Reset() { *this = CipRxGetReader(); }
    // Data bytes still expected from the current fetch reply.
    int DataPending() const { return m_framer.DataPending(); }

    // "+CIPRXGET:1" (or "+CIPRXGET: 1", "+CIPRXGET: 1,<link>"): data waits in the module.
    static bool IsDataNotice(QByteArrayView line);
    // "+CIPRXGET:2,<n>,<left>" or "+CIPRXGET: 2,<link>,<n>,<left>", a blank
    // allowed after the colon and commas.
    static std::optional<CipFetchHeader> ParseFetchHeader(QByteArrayView line);

private:
    void EndLine(const QByteArray& line, std::vector<CipEvent>& out);

    LineFramer m_framer;
    bool m_awaitOk = false; // data taken; the reply's OK is next
    int m_left = 0;         // of the current fetch reply
    int m_dataLeft = 0;     // of its data, as the units come
};
