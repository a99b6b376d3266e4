#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// Who hears a piece of what the module sent.
enum class UrcOwner {
    Shown,  // solicited replies: the page shown
    Phone,  // a call: "RING", "+CLIP", the codes that end a call
    TcpIp,  // the link: data notices, "CLOSED", "+PDP: DEACT", fetch replies
    Sms,    // the message store: "+CMTI"
    Window, // the module's own state: "RDY", "+CPIN", power and voltage reports
};

// Splits the received byte stream between the page shown and the pages that
// own the module's unsolicited result codes, whatever tab is shown. The
// stream is read as CR/LF framed lines across chunks: a code cut between two
// reads is held back until its line is whole, while anything that cannot
// become a routed code passes on at once. Fetched TCP data is framed by its
// announced length and never read as lines. It also follows which command
// waits for its final result, so that a hidden page can tell when it may send
// without landing inside another page's exchange.
// No widgets, no I/O: bytes in, pieces out.
class UrcRouter {
public:
    struct Delivery {
        UrcOwner owner;
        QByteArray bytes; // every byte of the owner's pieces, in stream order
    };

    // Every transmit, as sent: a command line names what a following
    // information line answers ("+CPIN: READY" after "AT+CPIN?" is not a SIM
    // report), and a fetch or a send on the link makes its replies the TCP/IP
    // page's.
    void NoteTransmit(QByteArrayView bytes);

    // Routes one received chunk. The result has one delivery per owner that
    // got bytes, in the order of each owner's first byte in the chunk.
    // callOwnsEnds: the phone page has a call (dialling, ringing or in
    // progress), so "NO CARRIER", "BUSY", "NO ANSWER" are its.
    std::vector<Delivery> Route(QByteArrayView chunk, bool callOwnsEnds);

    // Whether a command waits for its final result code.
    bool Awaiting() const { return m_awaiting; }

    // The port opened or closed, or the module restarted: nothing is owed,
    // and bytes held back for an unfinished line are dropped (the log has
    // them).
    void Reset();
    // A fetch reply that never completed was given up: what follows is read
    // as lines again.
    void AbandonData();

    // The longest line kept for recognition; a longer one passes through.
    static constexpr int kLineMax = 512;

private:
    struct Piece {
        UrcOwner owner;
        QByteArray bytes;
    };
    UrcOwner OwnerOfLine(QByteArrayView line, bool callOwnsEnds);
    void NoteFinal(QByteArrayView line);
    // Whether an unfinished line could still become a routed code, or a
    // final result that ends a TCP/IP exchange.
    static bool MayBecomeCode(QByteArrayView partial);
    static void Add(std::vector<Piece>& pieces, UrcOwner owner, QByteArrayView bytes);

    QByteArray m_pending;       // bytes not yet given to anyone: blank lines, a held line
    bool m_midLine = false;     // a line already passed on in part; its rest goes along
    UrcOwner m_midOwner = UrcOwner::Shown;
    int m_dataLeft = 0;         // fetched data bytes still to come
    bool m_skipLf = false;      // a line ended in CR at the end of a read: its LF may come next
    UrcOwner m_skipLfOwner = UrcOwner::Shown;
    bool m_awaiting = false;
    bool m_fetchOwed = false;   // a fetch's final result is the TCP/IP page's
    bool m_sendOwed = false;    // a link send's prompt and result are the TCP/IP page's
    bool m_payloadNext = false; // a prompt or CONNECT came: the next transmit is data
    QByteArray m_answers;       // the information tag of the command waiting ("+CPIN")
};
