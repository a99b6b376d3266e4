#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace testsupport {

// Runs the calling (UI) thread's events until pred holds or the deadline
// passes; the port delivers its notifications through these events.
inline bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 10000,
                      unsigned long pollMicros = 2000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(pollMicros);
    }
    return true;
}

} // namespace testsupport
