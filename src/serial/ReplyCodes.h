#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <string_view>

// Reply codes: the classification of one received chunk, also the message
// identifier handed to the page shown. The values are the window-message
// numbers the module tool has always used (WM_USER + n).
constexpr int WM_USER_BASE = 0x0400;

constexpr int WM_RSP_OK = WM_USER_BASE + 1;       // 1025
constexpr int WM_RSP_ERROR = WM_USER_BASE + 2;    // 1026
constexpr int WM_RSP_CONNECT = WM_USER_BASE + 3;  // 1027
constexpr int WM_RSP_RXGET = WM_USER_BASE + 4;    // 1028
constexpr int WM_RSP_CLOSED = WM_USER_BASE + 5;   // 1029
constexpr int WM_RSP_SHUT = WM_USER_BASE + 6;     // 1030
constexpr int WM_RSP_SEND_OK = WM_USER_BASE + 7;  // 1031
constexpr int WM_RSP_PROMPT = WM_USER_BASE + 8;   // 1032
constexpr int WM_RSP_OTHER = WM_USER_BASE + 9;    // 1033
constexpr int WM_RSP_NEW_SMS = WM_USER_BASE + 11; // 1035

// Messages addressed to the main dialog.
constexpr int WM_SERIAL_RX = WM_USER_BASE + 50; // 1074
constexpr int WM_SERIAL_TX = WM_USER_BASE + 51; // 1075
constexpr int WM_CLEAR_LOG = WM_USER_BASE + 52; // 1076

// Sizes shared by the port and the main dialog.
constexpr std::size_t CMD_BUF_SIZE = 0x100000; // shared command buffer, transmit slot, accumulator
constexpr std::size_t RX_CHUNK_MAX = 1024;     // most bytes taken by one read
constexpr int RX_SETTLE_MS = 318;              // pause between the first character and the read
constexpr std::size_t RX_READOUT_SIZE = 2048;  // the main dialog's area for one reply

// Classifies received text by a fixed keyword priority; the first keyword
// found wins, so "CONNECT" beats a trailing "OK" and ">" beats "ERROR".
int ClassifyReply(std::string_view text);
// The code of one line by itself (without CR/LF): what the line is, never
// what some word inside it looks like. A caller named "TOKYO OFFICE" is no
// OK, and a line is never a prompt: only a prompt a command asked for is.
int ClassifyLine(std::string_view line);
// "0, CLOSE OK": with several links a code follows the link's number; this
// is the code without it (the line itself when it names no link).
std::string_view WithoutLinkNumber(std::string_view line);

// The codes with which the module ends a call (or a dial that never became
// one), whoever reads them: the router gives them their owner, the call
// trackers end the call on them.
inline bool IsCallEndCode(QByteArrayView line) {
    return line == "NO CARRIER" || line == "BUSY" || line == "NO ANSWER" || line == "NO DIALTONE";
}
