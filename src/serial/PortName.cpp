#include "serial/PortName.h"

#include <QCoreApplication>

namespace {

const QLatin1String kRfc2217("rfc2217://");
const QLatin1String kSocket("socket://");

} // namespace

bool LooksLikeNetworkPort(const QString& text) {
    const QString t = text.trimmed();
    return t.startsWith(kRfc2217, Qt::CaseInsensitive) || t.startsWith(kSocket, Qt::CaseInsensitive);
}

bool ParsePortName(const QString& text, PortName* out, QString* error) {
    PortName p;
    const QString t = text.trimmed();
    QString rest;
    if (t.startsWith(kRfc2217, Qt::CaseInsensitive)) {
        p.kind = PortName::Kind::Rfc2217;
        rest = t.mid(kRfc2217.size());
    } else if (t.startsWith(kSocket, Qt::CaseInsensitive)) {
        p.kind = PortName::Kind::Socket;
        rest = t.mid(kSocket.size());
    } else {
        p.device = t;
        *out = p;
        return true;
    }
    auto fail = [&](const QString& why) {
        if (error)
            *error = why.arg(t);
        return false;
    };
    // What follows host:port (a path, options) is not understood: refused
    // rather than half used.
    QString host;
    QString portText;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0 || close + 1 >= rest.size() || rest.at(close + 1) != QLatin1Char(':'))
            return fail(QCoreApplication::translate("PortName", "网络串口名 %1 应写成 rfc2217://主机:端口 或 socket://主机:端口"));
        host = rest.mid(1, close - 1);
        portText = rest.mid(close + 2);
    } else {
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon < 0 || rest.indexOf(QLatin1Char(':')) != colon)
            return fail(QCoreApplication::translate("PortName", "网络串口名 %1 应写成 rfc2217://主机:端口 或 socket://主机:端口"));
        host = rest.left(colon);
        portText = rest.mid(colon + 1);
    }
    if (host.isEmpty())
        return fail(QCoreApplication::translate("PortName", "网络串口名 %1 缺少主机名"));
    for (const QChar c : host) {
        // Letters, digits, '-', '.', and ':' inside brackets; nothing that
        // could end the name or start another part of a URL.
        const bool ok = c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.') ||
                        c == QLatin1Char('_') || (c == QLatin1Char(':') && rest.startsWith(QLatin1Char('[')));
        if (!ok || c.unicode() > 0x7f)
            return fail(QCoreApplication::translate("PortName", "网络串口名 %1 的主机名中有不允许的字符"));
    }
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    if (!ok || port == 0 || port > 65535 || portText.startsWith(QLatin1Char('+')))
        return fail(QCoreApplication::translate("PortName", "网络串口名 %1 的端口应是 1 到 65535 之间的数"));
    p.host = host;
    p.port = static_cast<quint16>(port);
    *out = p;
    return true;
}
