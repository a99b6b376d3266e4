#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// A session's traffic as a line-based text file: one record per chunk, with
// the time the log showed, the direction and the exact bytes. The program
// writes it; quillet-sim --replay plays the module's side of it back.
//
//   # Quillet transcript 1
//   16:05:03:042 TX "AT\r\n"
//   16:05:03:391 RX "AT\r\r\nOK\r\n"
//
// - Lines starting with "#" and empty lines are comments. A line may end
//   with CR LF.
// - Time: HH:MM:SS:mmm as the log shows it, no date, in the zone the header
//   names (UTC+8 unless the user chose the computer's own); only the
//   differences between records matter (a record earlier than the one before
//   it is taken to be past midnight).
// - Direction: TX for what the program sent, RX for what the module sent.
// - Bytes: in double quotes; printable ASCII stands for itself except "\"
//   and the double quote; \\ \" \r \n \t and \xHH (two hex digits) stand for
//   the rest, so any byte can be written.
struct TranscriptRecord {
    std::uint32_t msOfDay = 0;
    bool transmit = false;
    QByteArray bytes;
    bool operator==(const TranscriptRecord&) const = default;
};

struct TranscriptParse {
    QList<TranscriptRecord> records;
    QString error;     // empty when the whole text was read
    int errorLine = 0; // 1-based line of the error
    bool Ok() const { return error.isEmpty(); }
};

// The transcript's first lines, naming the zone of its times and, when
// given, the port the traffic went through (a device or a network port's
// name, quoted as bytes are: a comment line, which readers skip).
QByteArray TranscriptHeader(QByteArrayView zone = "UTC+8", QByteArrayView port = {});
// One record as one line, ending in "\n".
QByteArray FormatTranscriptRecord(const TranscriptRecord& record);
// "..." of the bytes, escaped as above.
QByteArray QuoteBytes(QByteArrayView bytes);

// Reads a whole transcript; stops at the first malformed line. A record may
// hold at most kMaxRecordBytes bytes.
inline constexpr qsizetype kMaxTranscriptRecordBytes = 1 << 20;
TranscriptParse ParseTranscript(QByteArrayView text);
// One line (without its line end); nullopt and *error for a malformed one.
// A comment or an empty line gives nullopt with an empty *error.
std::optional<TranscriptRecord> ParseTranscriptLine(QByteArrayView line, QString* error);

// Milliseconds from one record's time to a later one's, across midnight.
std::uint32_t TranscriptGapMs(std::uint32_t fromMsOfDay, std::uint32_t toMsOfDay);
