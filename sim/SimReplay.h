#pragma once

#include "serial/Transcript.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <string>

// Plays the module's side of a recorded session (a transcript, see
// src/serial/Transcript.h) on a pseudo-terminal: each time the program sends
// what the recording's next sent record holds, the module's recorded replies
// follow at the recorded pace. Traffic that leaves the recording is reported
// and not answered; the replay goes on once the expected command comes.
namespace sim {

class ReplayHost {
public:
    using Say = std::function<void(const std::string&)>;
    ReplayHost(QList<TranscriptRecord> records, Say say);
    ~ReplayHost();
    ReplayHost(const ReplayHost&) = delete;
    ReplayHost& operator=(const ReplayHost&) = delete;

    bool Start(QString* error = nullptr);
    QString DevicePath() const;
    // Every record has been matched or played.
    bool Finished() const;
    // Times the program's traffic left the recording.
    int Departures() const;

    // The program reads a reply after a pause from its first byte (318 ms);
    // replies recorded as separate chunks are kept at least this far apart
    // so that they are read as separate chunks again, and the pause already
    // contained in each recorded reply time is not waited twice.
    static constexpr int kReaderPauseMs = 318;
    static constexpr int kChunkMarginMs = 120;

private:
    struct State;
    std::unique_ptr<State> d;
    void Loop();
};

// quillet-sim --replay FILE: serves the recording until quit (standard
// input), end of input or a signal. Returns the exit status.
int RunReplay(const QString& file, bool readStdin);

} // namespace sim
