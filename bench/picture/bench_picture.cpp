// Loading an animated GIF in the picture control against QMovie reading the
// same frames (jumpToNextFrame over every frame), as ratios:
//   (a) 28 photo-like 320x240 frames, about 2.9 MB: noise over a gradient, so
//       that LZW gains little and decoding dominates;
//   (b) 2,000 frames of 1x1 on a 1000x1000 screen, about 45 KB;
//   (c) 14 solid 2048x2048 frames: close to the control's pixel budget, the
//       longest a load the control accepts keeps the user-interface thread.
// Every measurement runs in a fresh child process (this program with --child):
// peak memory is how far the process's resident peak (VmHWM, reset just
// before) rises above what it held before the first load; the time is the
// median of several loads, wall clock and CPU time (the machine may be shared).
//   bench_picture [--repeat N]
//   bench_picture --write DIR    (only writes a.gif, b.gif, c.gif, e.g. for perf)
#include "picture/GifBuilder.h"
#include "picture/CPictureCtrl.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QMovie>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Word(Bytes& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// An animation of full-screen frames with a 256-colour global table.
Bytes Animation(int width, int height, int frames,
                const std::function<std::uint8_t(int frame, int x, int y)>& pixel) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    Word(out, width);
    Word(out, height);
    out.insert(out.end(), {0xF7, 0, 0});
    for (int i = 0; i < 256; ++i) // a warm ramp, as in a photo's palette
        out.insert(out.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3 / 4),
                               static_cast<std::uint8_t>(i / 2)});
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    for (int f = 0; f < frames; ++f) {
        out.insert(out.end(), {0x21, 0xF9, 0x04, 0x04, 10, 0, 0, 0});
        out.push_back(0x2C);
        Word(out, 0);
        Word(out, 0);
        Word(out, width);
        Word(out, height);
        out.insert(out.end(), {0x00, 0x08});
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<std::size_t>(y) * width + x] = pixel(f, x, y);
        const Bytes data = GifBuilder::PackLzw(pixels, 8);
        for (std::size_t at = 0; at < data.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - at);
            out.push_back(static_cast<std::uint8_t>(n));
            out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        out.push_back(0);
    }
    out.push_back(0x3B);
    return out;
}

Bytes PhotoLike() {
    std::mt19937 random(12);
    std::uniform_int_distribution<int> noise(-96, 96);
    return Animation(320, 240, 28, [&](int f, int x, int y) {
        const int base = (x + y + 8 * f) * 255 / (320 + 240 + 8 * 28);
        return static_cast<std::uint8_t>(std::clamp(base + noise(random), 0, 255));
    });
}

Bytes TinyFrames() {
    GifBuilder gif(1000, 1000);
    for (int i = 0; i < 2000; ++i)
        gif.Control(0x04, 5).Image(i % 1000, i / 1000, 1, 1, 1 + i % 3);
    return gif.Trailer().bytes;
}

Bytes NearBudget() {
    return Animation(2048, 2048, 14, [](int f, int, int) { return static_cast<std::uint8_t>(f * 17); });
}

// A field of /proc/self/status in kB (VmRSS: now, VmHWM: peak).
long StatusKb(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(static_cast<qsizetype>(std::strlen(name))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts the peak from what the process holds now (Linux 4.0 and later).
bool ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// One load; returns the frames read.
int LoadOnce(bool control, const QByteArray& bytes) {
    if (control) {
        CPictureCtrl ctrl;
        ctrl.SetPaintRect(QRect(0, 0, 230, 134)); // the MMS page's preview
        if (!ctrl.LoadFromMemory(bytes))
            return 0;
        return std::max(ctrl.FrameCount(), ctrl.HasStillPicture() ? 1 : 0);
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QMovie movie(&buffer, "GIF");
    movie.setCacheMode(QMovie::CacheNone);
    const int count = movie.frameCount();
    int frames = 0;
    while (frames < count && movie.jumpToNextFrame())
        ++frames;
    return frames;
}

int Child(bool control, const QString& path, int repeat) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    malloc_trim(0); // what earlier steps freed is not counted as the load's
    if (!ResetPeak())
        return 1;
    const long before = StatusKb("VmRSS:");
    std::vector<double> wall;
    std::vector<double> cpu;
    int frames = 0;
    long peak = 0;
    for (int i = 0; i < repeat; ++i) {
        const double cpuStart = CpuMs();
        const auto start = std::chrono::steady_clock::now();
        frames = LoadOnce(control, bytes);
        wall.push_back(std::chrono::duration<double, std::milli>(
                           std::chrono::steady_clock::now() - start)
                           .count());
        cpu.push_back(CpuMs() - cpuStart);
        if (i == 0)
            peak = StatusKb("VmHWM:") - before;
    }
    const double first = wall.front();
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%d %.3f %.3f %.3f %ld\n", frames, wall[wall.size() / 2], cpu[cpu.size() / 2], first,
                peak);
    return 0;
}

struct Result {
    int frames = 0;
    double ms = 0;  // wall clock, median
    double cpu = 0; // user + system time, median
    double first = 0; // wall clock of the first load, in a fresh process
    double mb = 0;    // peak growth over the first load
};

Result Measure(const char* loader, const QString& path, int repeat) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QString::fromLatin1(loader), path,
                 QString::number(repeat)});
    child.waitForFinished(-1);
    Result r;
    long kb = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%d %lf %lf %lf %ld", &r.frames,
                    &r.ms, &r.cpu, &r.first, &kb) != 5)
        std::fprintf(stderr, "child for %s failed\n", loader);
    r.mb = kb / 1024.0;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::SetMessageSink([](QWidget*, const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    });
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 5 && args.at(1) == QStringLiteral("--child"))
        return Child(args.at(2) == QStringLiteral("control"), args.at(3), args.at(4).toInt());
    int repeat = 5;
    if (args.size() == 3 && args.at(1) == QStringLiteral("--repeat"))
        repeat = std::max(1, args.at(2).toInt());

    // --write DIR: only write the three files (a.gif, b.gif, c.gif), for a profiler.
    if (args.size() == 3 && args.at(1) == QStringLiteral("--write")) {
        const char* names[] = {"a.gif", "b.gif", "c.gif"};
        Bytes (*makers[])() = {PhotoLike, TinyFrames, NearBudget};
        for (int i = 0; i < 3; ++i) {
            const Bytes bytes = makers[i]();
            QFile file(args.at(2) + QLatin1Char('/') + QLatin1String(names[i]));
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        }
        return 0;
    }
    QTemporaryDir dir;
    struct Case {
        const char* name;
        Bytes (*make)();
        const char* goal;
    } cases[] = {
        {"(a) 28 photo-like 320x240 frames", PhotoLike, "time <= 1.0x QMovie"},
        {"(b) 2,000 frames of 1x1 on 1000x1000", TinyFrames, "under 1 s and 100 MB"},
        {"(c) 14 frames of 2048x2048, near the budget", NearBudget, "longest accepted load"},
    };
    std::printf("Each figure from a fresh child process. Peak memory: growth of VmHWM over\n"
                "VmRSS across the first load (peak reset through /proc/self/clear_refs after\n"
                "malloc_trim). Time: median of %d loads, wall clock and CPU (user + system);\n"
                "first: wall clock of the first load.\n\n",
                repeat);
    for (const Case& c : cases) {
        const Bytes bytes = c.make();
        const QString path = dir.filePath(QStringLiteral("case.gif"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        file.close();
        const Result mine = Measure("control", path, repeat);
        const Result movie = Measure("movie", path, repeat);
        std::printf("%s, %zu bytes (goal: %s)\n", c.name, bytes.size(), c.goal);
        auto row = [](const char* who, const Result& r) {
            std::printf("  %-13s %5d frames %8.1f ms wall %8.1f ms CPU %8.1f ms first %7.1f MB\n",
                        who, r.frames, r.ms, r.cpu, r.first, r.mb);
        };
        row("CPictureCtrl:", mine);
        row("QMovie:", movie);
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("  control/QMovie: wall %.3fx, CPU %.3fx, peak memory %.2fx\n\n",
                    ratio(mine.ms, movie.ms), ratio(mine.cpu, movie.cpu), ratio(mine.mb, movie.mb));
    }
    return 0;
}
