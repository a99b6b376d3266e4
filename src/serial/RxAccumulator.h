#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>

// Appends a received chunk to the receive accumulator whole, NUL bytes
// included: fetched TCP data or a picture can hold them, and nothing received
// may vanish before it is logged. The accumulator never grows past
// capacity - 1 bytes (one stays for the terminator); on overflow the oldest
// bytes go, so the newest reply is always there to classify.
inline void AppendReceived(QByteArray& acc, QByteArrayView chunk, std::size_t capacity) {
    acc.append(chunk);
    const auto cap = static_cast<qsizetype>(capacity > 0 ? capacity - 1 : 0);
    if (acc.size() > cap)
        acc.remove(0, acc.size() - cap);
}
