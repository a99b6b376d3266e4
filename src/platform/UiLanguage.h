#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QTranslator;

namespace platform {

// The window's language. Chinese texts are the source texts in the code;
// English comes from the catalogue built into the program.
enum class UiLanguage { Chinese, English };

// "zh" or "en", as the --lang option names them; nullopt for anything else.
std::optional<UiLanguage> ParseUiLanguage(const QString& name);

// The variables that name the user's language, read as gettext reads them:
// the locale is the first set of LC_ALL, LC_MESSAGES and LANG; LANGUAGE, a
// colon-separated list of preferences, counts only when that locale is not
// C/POSIX. systemLocale (QLocale::system().name()) stands in where none of
// the variables is set, as on Windows.
struct LocaleEnvironment {
    QString lcAll;
    QString lcMessages;
    QString lang;
    QString language;
    QString systemLocale;
};
LocaleEnvironment CurrentLocaleEnvironment();

// Chinese for a Chinese locale, English for any other named language, and
// inCLocale for the C/POSIX locale (or none): the window shows its source
// texts there, quillet-cli English (cron, systemd and containers run in it);
// a language given on the command line wins.
UiLanguage ChooseUiLanguage(const LocaleEnvironment& env, std::optional<UiLanguage> forced = {},
                            UiLanguage inCLocale = UiLanguage::Chinese);

// Takes "--lang X" or "--lang=X" out of args (args[0] is the program).
// Returns false, with args untouched, when the option has no value or names
// a language other than zh or en; *forced stays empty when it is absent.
bool TakeLanguageOption(QStringList& args, std::optional<UiLanguage>* forced);

// Loads the catalogue for the language into translator; false for Chinese
// (the source texts need none) or when the catalogue is missing.
bool LoadUiCatalogue(UiLanguage language, QTranslator& translator);

} // namespace platform
