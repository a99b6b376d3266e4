#pragma once

#include <functional>

namespace platform {

// Runs `quit` on the event loop when the process is asked to end (SIGTERM,
// SIGHUP, SIGINT on POSIX systems), so that it ends as a closed window
// does: the port closes and its lock file (/run/lock/LCK..<port>) goes.
// The signal handler only writes to a socket pair; everything else runs on
// the thread that called this. Elsewhere (Windows) it does nothing. Call
// once, after the QCoreApplication exists.
void QuitOnTerminationSignals(std::function<void()> quit);

} // namespace platform
