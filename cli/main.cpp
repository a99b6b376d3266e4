// quillet-cli: the module from a script. The same sequences as the window's
// pages (identification, network check, SMS), on one port or, for identify
// and health, on several at once; results human-readable in the user's
// language or as JSON lines. See CliUsage() (--help) and docs/quillet-cli.1.
#include "cli/CliOptions.h"
#include "cli/CliRunner.h"
#include "cli/QuilletCli.h"
#include "platform/UiLanguage.h"

#include <QCoreApplication>
#include <QTranslator>

#include <cstdio>

namespace {

// As the window chooses, except in the C/POSIX locale (or none set), which
// cron, systemd and containers run in: there a script's logs get English.
platform::UiLanguage CliLanguage(const platform::LocaleEnvironment& env,
                                 std::optional<platform::UiLanguage> forced) {
    if (forced)
        return *forced;
    QString locale = !env.lcAll.isEmpty() ? env.lcAll : !env.lcMessages.isEmpty() ? env.lcMessages : env.lang;
    if (locale.isEmpty())
        locale = env.systemLocale;
    const QString name = locale.section(QLatin1Char('.'), 0, 0);
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return platform::UiLanguage::English;
    return platform::ChooseUiLanguage(env);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillet-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLET_VERSION));
    QStringList args = QCoreApplication::arguments();
    std::optional<platform::UiLanguage> forced;
    const bool langOk = platform::TakeLanguageOption(args, &forced);
    QTranslator translator;
    if (platform::LoadUiCatalogue(CliLanguage(platform::CurrentLocaleEnvironment(), forced), translator))
        QCoreApplication::installTranslator(&translator);

    auto err = [](const QString& text) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    };
    CliOptions options;
    const QString problem =
        langOk ? ParseCliOptions(args, &options) : QuilletCli::tr("--lang 需要 zh 或 en");
    if (!problem.isEmpty()) {
        err(QStringLiteral("quillet-cli: ") + problem);
        err(QuilletCli::tr("详见 quillet-cli --help"));
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(CliUsage().toLocal8Bit().constData(), stdout);
        return kExitOk;
    }
    if (options.version) {
        std::printf("quillet-cli %s\n", QUILLET_VERSION);
        return kExitOk;
    }
    InstallStopHandlers();
    CliRunner runner(options);
    return runner.Exec();
}
