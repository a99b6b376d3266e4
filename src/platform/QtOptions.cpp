#include "platform/QtOptions.h"

#include <algorithm>
#include <iterator>

namespace platform {
namespace {

// QGuiApplication's and QApplication's options, and those the X11 plugin
// reads, that take a value.
constexpr const char* kWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowtitle",
    "qwindowicon", "style", "stylesheet", "session", "display", "geometry", "title", "icon", "name",
    "visual", "cmap", "dialogs", "fontengine"};
// Those that stand alone (the debugger's takes its value after "=" only).
constexpr const char* kFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability",
                                  "qmljsdebugger"};

bool In(const auto& list, const QString& name) {
    return std::any_of(std::begin(list), std::end(list),
                       [&](const char* option) { return name == QLatin1String(option); });
}

} // namespace

bool TakeQtOptions(QStringList& args, QString* platform) {
    QStringList rest;
    QString chosen;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // Qt takes "-name" and "--name" alike, and "--name=value".
        const bool option = i > 0 && arg.size() > 1 && arg.startsWith(QLatin1Char('-'));
        QString name = option ? arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1) : QString();
        QString value;
        bool inlineValue = false;
        if (const qsizetype eq = name.indexOf(QLatin1Char('=')); eq >= 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
            inlineValue = true;
        }
        if (option && In(kWithValue, name)) {
            if (!inlineValue) {
                if (i + 1 >= args.size())
                    return false;
                value = args.at(++i);
            }
            if (name == QLatin1String("platform"))
                chosen = value;
        } else if (!(option && In(kFlags, name))) {
            rest << arg;
        }
    }
    args = rest;
    if (platform)
        *platform = chosen;
    return true;
}

} // namespace platform
