#pragma once

#include <QString>
#include <QStringList>

// The command line of quillet-cli, read into one value (no I/O):
//   quillet-cli --port DEV [--port DEV2 ...] [--baud N] [--json] [--lang zh|en] COMMAND ...
// Options may stand anywhere before "--"; what follows "--" is an argument
// even when it starts with "-".
struct CliOptions {
    enum class Command { None, Identify, Health, SmsSend, SmsList, SmsRead, SmsDelete, At, Watch, Call, Answer };

    QStringList ports;
    int baud = 115200;
    bool json = false;
    bool help = false;
    bool version = false;
    Command command = Command::None;
    QString number;      // sms send, call
    QString text;        // sms send
    QString centre;      // sms send --centre; empty: the one stored on the SIM
    int index = -1;      // sms read, sms delete
    QByteArray atCommand; // at: the command as typed, without a line end
    int timeoutMs = -1;  // at --timeout S; -1: the command's own time
                         // call, answer: how long to wait for the answer / the call; -1: kCallWaitMs
    int callForMs = 5000; // call, answer --for S: how long to stay in the call once answered
    QByteArray dtmf;      // call --dtmf KEYS: the keys sent once answered (0-9 * # A-D)
    bool watchSignal = false;   // watch --signal: a signal reading every interval
    int signalIntervalMs = 2000; // watch --signal --interval S
    bool markRead = false; // sms list, sms read --mark-read: AT+CMGL/AT+CMGR mark unread messages read
    bool ucs2 = false;     // sms send --ucs2: UCS-2 even when GSM 7-bit could carry the text
    int resumeReference = -1; // sms send --resume REF:PART: the long message's reference (0..255)
    int resumePart = 0;       // and the first part (1-based) to send
    bool quiet = false;    // --quiet, -q: no results on stdout, only errors and the exit code
    bool verbose = false;  // --verbose, -v: every command and reply line on stderr, time-stamped

    static constexpr int kCallWaitMs = 60'000; // call, answer without --timeout

    // Commands that run on every --port at once.
    bool ManyPorts() const { return command == Command::Identify || command == Command::Health; }
};

// Reads args (args[0] is the program; --lang already taken out). Returns an
// empty string, or what is wrong, in words for the user. --ports-from FILE
// reads the file (the one piece of I/O here).
QString ParseCliOptions(const QStringList& args, CliOptions* out);

// A bench's list of ports: one name per line (a device or a network port),
// "#" to the end of a line a comment, blank lines ignored. Appends the names
// not listed yet to *ports; returns what is wrong (with its line), or empty.
QString ParsePortList(const QByteArray& text, QStringList* ports);

// The --help text.
QString CliUsage();
