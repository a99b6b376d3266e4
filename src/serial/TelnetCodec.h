#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

// The telnet framing of a network serial port (RFC 854/855): data bytes
// with IAC (0xFF) doubled, and the option commands between them. Pure: bytes
// in, bytes and commands out, however the wire splits them.
class TelnetCodec {
public:
    static constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251,
                                  SB = 250, SE = 240;
    // Longest sub-negotiation kept; the rest of a longer one is dropped (the
    // COM-PORT-OPTION's are a few bytes).
    static constexpr qsizetype kMaxSub = 64;

    struct Command {
        std::uint8_t verb = 0;   // WILL, WONT, DO, DONT or SB
        std::uint8_t option = 0;
        QByteArray sub;          // SB: the bytes after the option, IACs undoubled
        bool operator==(const Command&) const = default;
    };

    // The data as it goes on the wire: every 0xFF doubled.
    static QByteArray Escape(QByteArrayView data);
    // One command: IAC verb option.
    static QByteArray Verb(std::uint8_t verb, std::uint8_t option);
    // IAC SB option <payload, IACs doubled> IAC SE.
    static QByteArray Sub(std::uint8_t option, QByteArrayView payload);

    // Takes wire bytes; appends the data in them to *data and the commands
    // to *commands. A command or a doubled IAC split between calls is kept
    // until its end comes. Other telnet commands (NOP, GA, ...) are dropped.
    void Decode(QByteArrayView wire, QByteArray* data, std::vector<Command>* commands);
    void Reset();

private:
    enum class State { Data, Iac, Verb, SubOption, Sub, SubIac };
    State m_state = State::Data;
    Command m_cmd;
};

// The client's side of the telnet options and the COM-PORT-OPTION (RFC 2217)
// on a link to a network serial port: asks for binary both ways, then sets
// the rate, 8 data bits, no parity, one stop bit and no flow control, and
// checks each of the server's confirmations. Pure: what to send comes back
// as bytes.
class ComPortNegotiation {
public:
    static constexpr std::uint8_t kBinary = 0, kSga = 3, kComPort = 44;
    // COM-PORT-OPTION commands (client to server; the server answers +100).
    static constexpr std::uint8_t kSetBaud = 1, kSetDataSize = 2, kSetParity = 3, kSetStopSize = 4,
                                  kSetControl = 5;

    enum class State { Negotiating, Ready, Refused };

    // rfc2217: also negotiate the COM-PORT-OPTION; without it only the
    // telnet options are answered (ready at once).
    ComPortNegotiation(bool rfc2217, std::uint32_t baud);

    // The bytes that open the negotiation.
    QByteArray Start();
    // Answers the server's commands; the reply bytes come back (may be empty).
    QByteArray OnCommands(const std::vector<TelnetCodec::Command>& commands);

    State state() const { return m_state; }
    // Refused: what the server would not do, in words for the user.
    const QString& Problem() const { return m_problem; }
    // Whether binary transmission is on in the direction (no CR NUL rule).
    bool BinaryIn() const { return m_hisBinary; }
    bool BinaryOut() const { return m_myBinary; }

private:
    void Refuse(const QString& why);
    void CheckReady();
    QByteArray Settings() const;

    bool m_rfc2217;
    std::uint32_t m_baud;
    State m_state = State::Negotiating;
    QString m_problem;
    bool m_myBinary = false, m_hisBinary = false, m_mySga = false, m_hisSga = false;
    bool m_comPort = false;     // the server said DO COM-PORT-OPTION
    unsigned m_confirmed = 0;   // bit per setting (1 << command)
};
