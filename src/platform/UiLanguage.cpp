#include "platform/UiLanguage.h"

#include <QLocale>
#include <QTranslator>

namespace platform {
namespace {

// "zh_CN.UTF-8", "zh-TW", "zh" are Chinese; the C locale counts as Chinese
// so that a bare environment (tests, CI, services) shows the source texts.
bool IsCLocale(const QString& name) {
    const QString base = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    return base.isEmpty() || base == QLatin1String("C") || base == QLatin1String("POSIX");
}

UiLanguage LanguageOfLocale(const QString& name) {
    const QString lower = name.toLower();
    const bool chinese = lower == QLatin1String("zh") || lower.startsWith(QLatin1String("zh_")) ||
                         lower.startsWith(QLatin1String("zh-")) || lower.startsWith(QLatin1String("zh."));
    return chinese ? UiLanguage::Chinese : UiLanguage::English;
}

} // namespace

std::optional<UiLanguage> ParseUiLanguage(const QString& name) {
    if (name == QLatin1String("zh"))
        return UiLanguage::Chinese;
    if (name == QLatin1String("en"))
        return UiLanguage::English;
    return std::nullopt;
}

LocaleEnvironment CurrentLocaleEnvironment() {
    LocaleEnvironment env;
    env.lcAll = qEnvironmentVariable("LC_ALL");
    env.lcMessages = qEnvironmentVariable("LC_MESSAGES");
    env.lang = qEnvironmentVariable("LANG");
    env.language = qEnvironmentVariable("LANGUAGE");
    env.systemLocale = QLocale::system().name();
    return env;
}

UiLanguage ChooseUiLanguage(const LocaleEnvironment& env, std::optional<UiLanguage> forced, UiLanguage inCLocale) {
    if (forced)
        return *forced;
    QString locale = !env.lcAll.isEmpty()        ? env.lcAll
                     : !env.lcMessages.isEmpty() ? env.lcMessages
                                                 : env.lang;
    if (locale.isEmpty())
        locale = env.systemLocale;
    if (IsCLocale(locale))
        return inCLocale;
    // The first preference that names a language decides.
    for (const QString& preferred : env.language.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!IsCLocale(preferred))
            return LanguageOfLocale(preferred);
    }
    return LanguageOfLocale(locale);
}

bool TakeLanguageOption(QStringList& args, std::optional<UiLanguage>* forced) {
    QStringList rest;
    std::optional<UiLanguage> chosen;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        QString value;
        if (i > 0 && arg == QLatin1String("--lang")) {
            if (i + 1 >= args.size())
                return false;
            value = args.at(++i);
        } else if (i > 0 && arg.startsWith(QLatin1String("--lang="))) {
            value = arg.mid(7);
        } else {
            rest << arg;
            continue;
        }
        chosen = ParseUiLanguage(value);
        if (!chosen)
            return false;
    }
    args = rest;
    *forced = chosen;
    return true;
}

bool LoadUiCatalogue(UiLanguage language, QTranslator& translator) {
    if (language == UiLanguage::Chinese)
        return false;
    return translator.load(QStringLiteral(":/i18n/quillet_en.qm"));
}

} // namespace platform
