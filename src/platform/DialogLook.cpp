#include "platform/DialogLook.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPalette>
#include <QWidget>

namespace platform {

QFont DialogFont() {
    static const QStringList candidates = {
        QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
        QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
        QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
        QStringLiteral("Droid Sans Fallback"), QStringLiteral("AR PL UMing CN")};
    const QStringList families = QFontDatabase::families();
    for (const QString& name : candidates) {
        if (families.contains(name, Qt::CaseInsensitive)) {
            QFont font(name, 9);
            return font;
        }
    }
    QFont font = QApplication::font();
    font.setPointSize(9);
    return font;
}

void ApplyDialogLook(QApplication& app) {
    app.setFont(DialogFont());
    QPalette pal = app.palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Window, kDialogBackground);
        pal.setColor(group, QPalette::WindowText, Qt::black);
        pal.setColor(group, QPalette::ButtonText, Qt::black);
        pal.setColor(group, QPalette::Text, Qt::black);
    }
    pal.setColor(QPalette::Disabled, QPalette::Window, kDialogBackground);
    app.setPalette(pal);
}

QRect DluToPixels(const QWidget* dialog, int x, int y, int w, int h) {
    const QFontMetrics fm(dialog ? dialog->font() : DialogFont());
    // The classic base units: average width of the Latin letters, font height.
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int baseX = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
    const int baseY = fm.height();
    auto px = [&](int v) { return (v * baseX + 2) / 4; };
    auto py = [&](int v) { return (v * baseY + 4) / 8; };
    return QRect(px(x), py(y), px(w), py(h));
}

} // namespace platform
