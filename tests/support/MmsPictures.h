#pragma once

// Picture files for MMS tests and benchmarks, made on the spot: a JPEG of a
// chosen exact size (pixels, then pseudo-random bytes after its end marker,
// which decoders ignore), an animated GIF, and the expected UTF-16LE forms.

#include "picture/GifBuilder.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdint>

namespace mmstest {

// A small decodable JPEG: a gradient with a few bars.
inline QByteArray Jpeg(int width = 64, int height = 48) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x ^ y) & 0xFF));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

// The picture followed by pseudo-random bytes up to exactly `size` (xorshift,
// so every byte value, CR, LF, Ctrl-Z and NUL among them, turns up).
inline QByteArray PaddedTo(QByteArray picture, qsizetype size, std::uint32_t seed = 0x9E3779B9u) {
    std::uint32_t x = seed;
    while (picture.size() < size) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        picture.append(static_cast<char>(x & 0xFF));
    }
    return picture;
}

// An animated GIF of `frames` solid frames in turn red, green and blue.
inline QByteArray AnimatedGif(int frames = 3, int width = 48, int height = 32, int delayCs = 10,
                              const std::string& comment = {}) {
    GifBuilder gif(width, height, 1);
    gif.Application();
    if (!comment.empty())
        gif.Comment(comment);
    for (int i = 0; i < frames; ++i)
        gif.Control(0x04, delayCs).Image(0, 0, width, height, 1 + i % 3);
    gif.Trailer();
    return QByteArray(reinterpret_cast<const char*>(gif.Data()),
                      static_cast<qsizetype>(gif.Size()));
}

inline QString WriteFile(const QString& dir, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(dir).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A byte-order mark and the text as UTF-16LE, as the module takes it.
inline QByteArray Utf16LeWithBom(const QString& text) {
    QByteArray out("\xFF\xFE", 2);
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

} // namespace mmstest
