#include "platform/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

std::optional<QByteArray> ToGbk(const QString& text) {
    // A fresh encoder per call: converters keep state and are not thread-safe.
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return std::nullopt;
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

QString FromGbk(QByteArrayView bytes) {
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

} // namespace platform
