// Linked into every test: the process leaves on its main thread alone.
//
// QThread::wait() returns when a thread's run has finished, but Qt starts its
// threads detached, so the thread itself may still be ending (its thread-local
// data, the sanitizer's bookkeeping) when main returns. Qt Test's watchdog is
// such a thread in every Qt Test executable; the serial worker and Qt's thread
// pool are others. LeakSanitizer's check at exit stops every thread to scan
// it, and a thread that vanishes under it crashes the check ("Tracer caught
// signal 11 ... LeakSanitizer has encountered a fatal error") after a run
// that passed.
//
// The object below is destroyed at exit before that check runs (the sanitizer
// registered its check when it started, before any constructor here, and exit
// handlers run in reverse order), and waits until the other threads are gone.
// Threads a test itself starts are joined by their owners before main
// returns; what is still there after the bound is named, so it can be found.

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// The threads of this process other than the caller, by name. Empty where
// /proc does not list them: nothing to wait for then.
std::vector<std::string> OtherThreads() {
    std::vector<std::string> names;
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return names;
    const std::string self = std::to_string(static_cast<long>(syscall(SYS_gettid)));
    while (const dirent* entry = readdir(dir)) {
        const std::string tid = entry->d_name;
        if (tid == "." || tid == ".." || tid == self)
            continue;
        std::string name = tid;
        if (std::FILE* comm = std::fopen(("/proc/self/task/" + tid + "/comm").c_str(), "r")) {
            char buf[64] = {};
            if (std::fgets(buf, sizeof buf, comm)) {
                name = buf;
                if (!name.empty() && name.back() == '\n')
                    name.pop_back();
                name += " (" + tid + ")";
            }
            std::fclose(comm);
        }
        names.push_back(name);
    }
    closedir(dir);
    return names;
}

struct ThreadsEndedAtExit {
    ThreadsEndedAtExit() = default;
    ThreadsEndedAtExit(const ThreadsEndedAtExit&) = delete;
    ThreadsEndedAtExit& operator=(const ThreadsEndedAtExit&) = delete;

    ~ThreadsEndedAtExit() {
        // A thread that has finished its run is gone within microseconds; a
        // loaded machine can hold it back for a few scheduler turns.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::vector<std::string> others = OtherThreads();
        while (!others.empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            others = OtherThreads();
        }
        if (others.empty())
            return;
        std::string list;
        for (const std::string& name : others)
            list += (list.empty() ? "" : ", ") + name;
        std::fprintf(stderr, "threads still running at exit: %s\n", list.c_str());
    }
};

const ThreadsEndedAtExit g_threadsEndedAtExit;

} // namespace
