#pragma once

#include <QString>

#include <cstddef>

// The simulator's end of a pseudo-terminal: the only POSIX code of the
// simulator. The caller (one thread) reads what the host wrote and writes the
// replies; pacing is the caller's business. Wake() may be called from any
// thread to end a Wait() early.
namespace sim {

class PtyTransport {
public:
    PtyTransport();
    ~PtyTransport();
    PtyTransport(const PtyTransport&) = delete;
    PtyTransport& operator=(const PtyTransport&) = delete;

    // Creates the pair, puts the line in raw mode at 115200 and keeps a slave
    // descriptor open so that a host closing the port does not hang it up.
    bool Open(QString* error = nullptr);
    QString DevicePath() const { return m_path; }
    bool IsOpen() const { return m_master >= 0; }

    // Blocks until the host wrote something (when wantRead), the line can
    // take more (when wantWrite), Wake() is called, or timeoutMs passes
    // (negative: no limit).
    void Wait(int timeoutMs, bool wantRead, bool wantWrite);
    void Wake();

    // Non-blocking. Read: bytes read, 0 when nothing waits, -1 when the
    // device is gone. Write: bytes taken (0 when the line is full), -1 gone.
    long Read(char* buffer, std::size_t capacity);
    long Write(const char* data, std::size_t count);

    // The baud rate the host last set on its side of the line; 0 if unknown.
    int PortBaud() const;

    // Makes the device go away: closes the master and the kept slave, so the
    // host's descriptor hangs up and the path disappears.
    void Close();

private:
    int m_master = -1;
    int m_keptSlave = -1;
    int m_wake[2] = {-1, -1};
    QString m_path;
};

} // namespace sim
