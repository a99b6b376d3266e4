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

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillet-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLET_VERSION));
    QStringList args = QCoreApplication::arguments();
    std::optional<platform::UiLanguage> forced;
    const bool langOk = platform::TakeLanguageOption(args, &forced);
    QTranslator translator;
    // In the C locale (cron, systemd, containers) a script's logs get English.
    if (platform::LoadUiCatalogue(platform::ChooseUiLanguage(platform::CurrentLocaleEnvironment(), forced,
                                                             platform::UiLanguage::English), translator))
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
