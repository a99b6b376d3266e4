#include "platform/Gbk.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringEncoder>

#include <atomic>
#include <cstring>

#include <link.h>

namespace platform {

namespace {

std::atomic<const char*> g_converterName{"GBK"};

} // namespace

const char* SetGbkConverterName(const char* name) { return g_converterName.exchange(name); }

std::optional<QByteArray> ToGbk(const QString& text) {
    // A fresh encoder per call: converters keep state and are not thread-safe.
    QStringEncoder encoder(g_converterName.load(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) {
        for (const QChar c : text)
            if (c.unicode() >= 0x80)
                return std::nullopt;
        return text.toLatin1();
    }
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

QString FromGbk(QByteArrayView bytes) {
    QStringDecoder decoder(g_converterName.load(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid()) {
        QString text(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            text[i] = b < 0x80 ? QLatin1Char(static_cast<char>(b)) : QChar(QChar::ReplacementCharacter);
        }
        return text;
    }
    return decoder.decode(bytes);
}

bool QtHasIcu() {
    int found = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "libicuuc"))
                *static_cast<int*>(data) = 1;
            return 0;
        },
        &found);
    return found != 0;
}

bool GbkAvailable() {
    return QStringEncoder(g_converterName.load()).isValid() &&
           QStringDecoder(g_converterName.load()).isValid();
}

std::optional<QString> GbkConverterProblem() {
    if (GbkAvailable())
        return std::nullopt;
    return QCoreApplication::translate("Gbk", "缺少GBK编码转换器: 本程序使用的Qt库没有ICU支持。"
                          "含中文的短信和命令无法发送, 收到的中文无法正确显示。"
                          "请改用带ICU支持的Qt库。");
}

std::optional<QByteArray> SendableGbk(const QString& text) {
    std::optional<QByteArray> gbk = ToGbk(text);
    if (!gbk)
        return std::nullopt;
    for (qsizetype i = 0; i < gbk->size();) {
        const auto b = static_cast<unsigned char>(gbk->at(i));
        if (IsGbkLeadByte(b))
            i += 2;
        else if (b >= 0x80)
            return std::nullopt;
        else
            i += 1;
    }
    return gbk;
}

} // namespace platform
