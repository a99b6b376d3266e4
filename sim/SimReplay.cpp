/*
 * Plays a recorded conversation back on a pseudo-terminal: it waits until the program sends the
 * next recorded command, then writes the recorded replies at about their recorded pace. RunReplay
 * parses the transcript, starts a ReplayHost and sleeps until it is told to quit, while Loop does
 * the matching on the host's own thread. Its position in the records only moves forward. Bytes
 * that do not fit are reported, counted as departures and dropped, and the replay goes on waiting
 * for the same command. The device path is known only after Start has succeeded.
 */
#include "SimReplay.h"

#include "PtyTransport.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

std::string Shown(const QByteArray& bytes) {
    // The transcript's own quoting: exact and on one line.
    constexpr qsizetype kMax = 200;
    // Cut before quoting, so the limit counts raw bytes: 250 bytes show as the first 200 quoted,
    // then "...(250 bytes)".
    QByteArray q = QuoteBytes(bytes.left(kMax));
    if (bytes.size() > kMax)
        q += "...(" + QByteArray::number(bytes.size()) + " bytes)";
    return q.toStdString();
}

} // namespace

// records, say and path are set before the thread starts and stay unchanged, so they need no lock;
// the atomics carry what both threads use later.
struct ReplayHost::State {
    QList<TranscriptRecord> records;
    Say say;
    PtyTransport pty;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<int> departures{0};
    QString path;
};

ReplayHost::ReplayHost(QList<TranscriptRecord> records, Say say) : d(std::make_unique<State>()) {
    d->records = std::move(records);
    d->say = std::move(say);
}

ReplayHost::~ReplayHost() {
    d->stop = true;
    // Ends a Wait in progress, so the loop sees stop without sitting out its time-out.
    d->pty.Wake();
    if (d->thread.joinable())
        d->thread.join();
}

bool ReplayHost::Start(QString* error) {
    if (!d->pty.Open(error))
        return false;
    // Read before the thread starts, so DevicePath never races with the loop.
    d->path = d->pty.DevicePath();
    d->thread = std::thread([this] { Loop(); });
    return true;
}

QString ReplayHost::DevicePath() const { return d->path; }
bool ReplayHost::Finished() const { return d->finished.load(); }
int ReplayHost::Departures() const { return d->departures.load(); }

// Each round is in one of three states: reply bytes are being written (out not empty), a reply
// waits for its time (playing), or the program's next command is awaited. Input is read in all
// three but matched only in the last.
void ReplayHost::Loop() {
    const QList<TranscriptRecord>& recs = d->records;
    const qsizetype count = recs.size();
    qsizetype next = 0; // the record the replay waits for or plays next
    // Received records before the first sent one came before the program
    // had said anything; nothing tells when it has opened the port, so they
    // are not played.
    while (next < count && !recs[next].transmit)
        ++next;
    if (next > 0)
        d->say("replay: " + std::to_string(next) +
               " received record(s) before the first command are not played");

    QByteArray in;           // what the program sent, not yet matched
    QByteArray out;          // reply bytes on their way to the line
    Clock::time_point due{}; // when the next received record goes out
    bool playing = false;    // received records of a matched command are going out
    // Recorded time of the last record matched or played, from which the next gap is measured.
    std::uint32_t lastStamp = 0;
    bool told_end = false;
    char buffer[4096];

    auto scheduleReplies = [&](std::uint32_t fromStamp, Clock::time_point from, bool first) {
        // A command or the end of the records comes next, so it is the program's turn.
        if (next >= count || recs[next].transmit) {
            playing = false;
            return;
        }
        // With a recorded gap of 0, a first reply goes out at once, while a later one still waits
        // kReaderPauseMs + kChunkMarginMs, so that the reader sees two separate chunks.
        const std::uint32_t gap = TranscriptGapMs(fromStamp, recs[next].msOfDay);
        // The first reply's recorded time includes the program's read pause;
        // later ones keep at least that pause (and a margin) apart.
        const std::int64_t wait = first ? std::max<std::int64_t>(0, std::int64_t(gap) - kReaderPauseMs)
                                        : std::max<std::int64_t>(gap, kReaderPauseMs + kChunkMarginMs);
        due = from + std::chrono::milliseconds(wait);
        playing = true;
    };

    while (!d->stop.load()) {
        const Clock::time_point now = Clock::now();
        // Replies whose time has come.
        if (playing && out.isEmpty() && now >= due) {
            // One record at a time: the next one is timed from now, but is not taken up until out
            // is empty.
            out = recs[next].bytes;
            lastStamp = recs[next].msOfDay;
            ++next;
            scheduleReplies(lastStamp, now, false);
        }
        if (!out.isEmpty()) {
            const long n = d->pty.Write(out.constData(), static_cast<std::size_t>(out.size()));
            if (n < 0)
                break;
            // The terminal may take only part; the rest stays, and Wait below then also watches
            // for room to write.
            out.remove(0, n);
        }
        // What the program sent.
        for (;;) {
            const long n = d->pty.Read(buffer, sizeof buffer);
            if (n < 0) {
                d->stop = true;
                break;
            }
            if (n == 0)
                break;
            in.append(buffer, n);
        }
        // What the program sends while replies are still going out stays in in until they are
        // done.
        if (!playing && out.isEmpty()) {
            if (next >= count) {
                // The end is announced once, but the loop keeps running to report and count
                // further traffic.
                if (!told_end) {
                    told_end = true;
                    d->finished = true;
                    d->say("replay: end of the recording (" + std::to_string(count) + " records)");
                }
                if (!in.isEmpty()) {
                    ++d->departures;
                    d->say("replay: new traffic after the end of the recording: sent " + Shown(in) +
                           "; not answered");
                    in.clear();
                }
            } else if (!in.isEmpty()) {
                const QByteArray& expected = recs[next].bytes;
                if (in.startsWith(expected)) {
                    // Only the matched bytes go, so commands sent together are taken in turn:
                    // "AT\rATI\r" against "AT\r" leaves "ATI\r". The continue below skips Wait, as
                    // that rest may already match.
                    in.remove(0, expected.size());
                    lastStamp = recs[next].msOfDay;
                    d->say("replay: record " + std::to_string(next + 1) + " matched: " + Shown(expected));
                    ++next;
                    scheduleReplies(lastStamp, Clock::now(), true);
                    continue;
                }
                if (!expected.startsWith(in)) {
                    // The recording's command may follow what left it.
                    const qsizetype at = in.indexOf(expected);
                    // at is not 0 here, since startsWith failed. For "ATI\rAT+CSQ\r" with
                    // "AT+CSQ\r" expected it is 4: "ATI\r" is dropped and the next round matches.
                    // Without a find, all of in is dropped.
                    const QByteArray off = at > 0 ? in.left(at) : in;
                    ++d->departures;
                    d->say("replay: new traffic leaves the recording at record " +
                           std::to_string(next + 1) + ": sent " + Shown(off) +
                           ", the recording sends " + Shown(expected) +
                           "; not answered, waiting for the recorded command");
                    in.remove(0, off.size());
                    continue;
                }
                // A prefix of the expected command: wait for the rest.
            }
        }
        int timeout = 200;
        if (playing && out.isEmpty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
            // Sleeps no longer than until the reply is due: 40 ms left gives 40, 350 gives 200 and
            // another round, and an overdue reply gives 0.
            timeout = static_cast<int>(std::clamp<std::int64_t>(left, 0, 200));
        }
        d->pty.Wait(timeout, true, !out.isEmpty());
    }
}

namespace {
// A signal handler may do very little; it sets this flag, and RunReplay's wait loop looks at it
// every 50 ms.
volatile std::sig_atomic_t g_replaySignalled = 0;
void OnReplaySignal(int) { g_replaySignalled = 1; }
} // namespace

// Returns 0 after a normal quit, 2 when the transcript does not parse, and 1 when the file cannot
// be read, is too large or the terminal cannot be opened.
int RunReplay(const QString& file, bool readStdin) {
    // The loop thread prints through say too; the lock keeps a line and its newline together.
    // Declared before host, it is still there while host's destructor joins that thread.
    std::mutex outMutex;
    auto say = [&outMutex](const std::string& line) {
        std::lock_guard<std::mutex> lock(outMutex);
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        // Flushed per line so that a program reading this output through a pipe sees it at once.
        std::fflush(stdout);
    };
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "quillet-sim: cannot read %s: %s\n", file.toLocal8Bit().constData(),
                     f.errorString().toLocal8Bit().constData());
        return 1;
    }
    // A transcript has one line per chunk: a few megabytes at most.
    constexpr qint64 kMaxFile = 256LL << 20;
    // Checked before readAll() would load it all into memory.
    if (f.size() > kMaxFile) {
        std::fprintf(stderr, "quillet-sim: %s is too large for a transcript\n", file.toLocal8Bit().constData());
        return 1;
    }
    const TranscriptParse parsed = ParseTranscript(f.readAll());
    if (!parsed.Ok()) {
        std::fprintf(stderr, "quillet-sim: %s:%d: %s\n", file.toLocal8Bit().constData(), parsed.errorLine,
                     parsed.error.toLocal8Bit().constData());
        return 2;
    }
    ReplayHost host(parsed.records, say);
    QString error;
    if (!host.Start(&error)) {
        std::fprintf(stderr, "quillet-sim: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    say(host.DevicePath().toStdString());
    say("replaying " + std::to_string(parsed.records.size()) + " records from " + file.toStdString());

    std::signal(SIGINT, OnReplaySignal);
    std::signal(SIGTERM, OnReplaySignal);
    // Shared, because the detached reader may still be blocked when this function returns and must
    // not write to a dead local. End of input on stdin quits as well.
    auto quit = std::make_shared<std::atomic<bool>>(false);
    if (readStdin) {
        // Detached: a blocking read cannot be interrupted portably.
        std::thread([quit] {
            std::string line;
            while (std::getline(std::cin, line))
                if (line == "quit" || line == "exit")
                    break;
            *quit = true;
        }).detach();
    }
    while (!quit->load() && !g_replaySignalled)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
}

} // namespace sim
