// Loading an animated GIF in the picture control against QMovie reading the
// same frames (jumpToNextFrame over every frame), as ratios:
//   (a) 28 photo-like 320x240 frames, about 2.9 MB: noise over a gradient, so
//       that LZW gains little and decoding dominates;
//   (b) 2,000 frames of 1x1 on a 1000x1000 screen, about 45 KB;
//   (c) 14 solid 2048x2048 frames: close to the control's pixel budget, the
//       longest a load the control accepts keeps the user-interface thread.
// Every measurement runs in a fresh child process (this program with --child):
// peak memory is the growth of getrusage's ru_maxrss over the load, the first
// load of that process; the time is the median of several loads.
//   bench_picture [--repeat N]
#include "picture/GifBuilder.h"
#include "picture/CPictureCtrl.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QMovie>
#include <QProcess>
#include <QTemporaryDir>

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

// GIF LZW with the usual growing code width and a clear code once the table
// is full.
Bytes Lzw(const std::vector<std::uint8_t>& pixels, int minCodeSize) {
    const int clear = 1 << minCodeSize;
    std::vector<std::uint16_t> code(4096 * 256);
    std::vector<std::uint32_t> stamp(4096 * 256, 0);
    std::uint32_t generation = 1;
    int width = minCodeSize + 1;
    int maxCode = clear + 1;
    Bytes out;
    std::uint32_t acc = 0;
    int bits = 0;
    auto put = [&](int value) {
        acc |= static_cast<std::uint32_t>(value) << bits;
        bits += width;
        while (bits >= 8) {
            out.push_back(static_cast<std::uint8_t>(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    put(clear);
    int prefix = pixels.front();
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const std::size_t key = static_cast<std::size_t>(prefix) * 256 + pixels[i];
        if (stamp[key] == generation) {
            prefix = code[key];
            continue;
        }
        put(prefix);
        ++maxCode;
        code[key] = static_cast<std::uint16_t>(maxCode);
        stamp[key] = generation;
        if (maxCode >= (1 << width) && width < 12)
            ++width;
        if (maxCode == 4095) {
            put(clear);
            ++generation;
            width = minCodeSize + 1;
            maxCode = clear + 1;
        }
        prefix = pixels[i];
    }
    put(prefix);
    put(clear + 1);
    if (bits > 0)
        out.push_back(static_cast<std::uint8_t>(acc & 0xFF));
    return out;
}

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
        const Bytes data = Lzw(pixels, 8);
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

long MaxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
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
    const long before = MaxRssKb();
    std::vector<double> times;
    int frames = 0;
    long peak = 0;
    for (int i = 0; i < repeat; ++i) {
        const auto start = std::chrono::steady_clock::now();
        frames = LoadOnce(control, bytes);
        times.push_back(std::chrono::duration<double, std::milli>(
                            std::chrono::steady_clock::now() - start)
                            .count());
        if (i == 0)
            peak = MaxRssKb() - before;
    }
    std::sort(times.begin(), times.end());
    std::printf("%d %.3f %ld\n", frames, times[times.size() / 2], peak);
    return 0;
}

struct Result {
    int frames = 0;
    double ms = 0;
    double mb = 0;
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
    if (std::sscanf(child.readAllStandardOutput().constData(), "%d %lf %ld", &r.frames, &r.ms,
                    &kb) != 3)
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
    std::printf("peak memory: growth of ru_maxrss over the first load in a fresh process;\n"
                "time: median of %d loads in that process\n\n",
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
        std::printf("  CPictureCtrl: %5d frames %9.1f ms %8.1f MB\n", mine.frames, mine.ms, mine.mb);
        std::printf("  QMovie:       %5d frames %9.1f ms %8.1f MB\n", movie.frames, movie.ms,
                    movie.mb);
        std::printf("  ratio control/QMovie: time %.2fx, peak memory %.2fx\n\n",
                    movie.ms > 0 ? mine.ms / movie.ms : 0.0,
                    movie.mb > 0 ? mine.mb / movie.mb : 0.0);
    }
    return 0;
}
