// CModemApp: start-up of the module tool. One optional argument, a port name
// (the run script passes the simulator's pseudo-terminal), is added to the
// port list and selected.
//
// The window speaks the system's language: Chinese for a Chinese or C/POSIX
// locale, English for any other (LC_ALL, LC_MESSAGES, LANG, LANGUAGE);
// "--lang zh|en" overrides it.
//
// QUILLET_SCREENSHOT=<file.png>: after start-up, open the selected port, run
// "初始化", wait until the identification has finished (at most 30 s), save a
// grab of the window to the file and quit; message boxes are printed on
// stderr instead of shown. Used by scripts/screenshot.sh. Remembered settings
// are neither read nor written then, so the picture shows the defaults.
// QUILLET_SCREENSHOT_WAIT_MS=<ms> shortens the wait for the identification
// (a start-up test with no module waits for nothing).
//
// Settings live where the platform keeps them (Linux: ~/.config/Quillet/
// Quillet.conf); QUILLET_SETTINGS=<file> names another file.
#include "app/CMainDlg.h"
#include "app/SettingsStore.h"
#include "platform/DialogLook.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/QtOptions.h"
#include "platform/TerminationSignals.h"
#include "platform/UiLanguage.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// platform: the value of a -platform option, if one was given.
bool HasDisplay(const QString& platform) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return !platform.isEmpty() || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

void ArmScreenshot(CMainDlg& dlg, const QString& path) {
    // Nobody is there to close a box: messages go to stderr instead.
    platform::SetMessageSink([](QWidget*, const QString& text) {
        std::fprintf(stderr, "quillet: %s\n", qPrintable(text));
    });
    bool waitOk = false;
    const int wait = qEnvironmentVariableIntValue("QUILLET_SCREENSHOT_WAIT_MS", &waitOk);
    const qint64 waitMs = waitOk && wait >= 0 ? wait : 30000;
    QTimer::singleShot(200, &dlg, [&dlg, path, waitMs] {
        if (auto* open = dlg.findChild<QPushButton*>(QStringLiteral("btnOpenPort")))
            open->click();
        if (auto* init = dlg.findChild<QPushButton*>(QStringLiteral("btnInitModule")))
            init->click();
        auto* imsi = dlg.findChild<QLineEdit*>(QStringLiteral("editImsi"));
        auto* poll = new QTimer(&dlg);
        auto* clock = new QElapsedTimer;
        clock->start();
        QObject::connect(poll, &QTimer::timeout, &dlg, [&dlg, path, imsi, poll, clock, waitMs] {
            const bool done = imsi && !imsi->text().isEmpty();
            if (!done && clock->elapsed() < waitMs)
                return;
            poll->stop();
            delete clock;
            const bool saved = dlg.grab().save(path);
            if (!done)
                std::fprintf(stderr, "quillet: identification did not finish; grabbed anyway\n");
            if (!saved)
                std::fprintf(stderr, "quillet: could not write %s\n", qPrintable(path));
            dlg.done(saved && done ? 0 : 1);
        });
        poll->start(100);
    });
}

std::unique_ptr<QSettings> OpenSettings() {
    const QString file = qEnvironmentVariable("QUILLET_SETTINGS");
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>();
}

// Start-up messages printed before the application exists, where tr()
// cannot reach the catalogue yet.
const char* const kNoDisplay = QT_TRANSLATE_NOOP(
    "CModemApp", "quillet: 找不到显示器 (DISPLAY/WAYLAND_DISPLAY 未设置); 请在 xvfb-run 下运行, "
                 "或设置 QT_QPA_PLATFORM=offscreen");
const char* const kUsage = QT_TRANSLATE_NOOP("CModemApp", "用法: quillet [--lang zh|en] [Qt 的选项, 如 -platform offscreen] [串口名]");

QString StartText(const QTranslator& translator, const char* source) {
    const QString text = translator.translate("CModemApp", source);
    return text.isEmpty() ? QString::fromUtf8(source) : text;
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    std::optional<platform::UiLanguage> forced;
    const bool langOk = platform::TakeLanguageOption(args, &forced);
    // Qt's own options (-platform offscreen, -style Fusion ...) are Qt's:
    // the port is what is left besides them.
    QString qpa;
    const bool qtOk = platform::TakeQtOptions(args, &qpa);
    QTranslator translator;
    platform::LoadUiCatalogue(platform::ChooseUiLanguage(platform::CurrentLocaleEnvironment(), forced),
                              translator);
    if (!langOk || !qtOk || args.size() > 2) {
        std::fprintf(stderr, "%s\n", StartText(translator, kUsage).toLocal8Bit().constData());
        return 2;
    }
    if (!HasDisplay(qpa)) {
        std::fprintf(stderr, "%s\n", StartText(translator, kNoDisplay).toLocal8Bit().constData());
        return 2;
    }
    QApplication app(argc, argv);
    if (!translator.isEmpty())
        QApplication::installTranslator(&translator);
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setDesktopFileName(QStringLiteral("quillet"));
    platform::ApplyDialogLook(app);

    CMainDlg dlg;
    const QString shot = qEnvironmentVariable("QUILLET_SCREENSHOT");
    std::unique_ptr<QSettings> settings;
    if (shot.isEmpty())
        settings = OpenSettings();
    const SettingsStore store(&dlg);
    if (settings)
        store.Restore(*settings);
    // A port named on the command line wins over the remembered one. Qt
    // took its own options from the application's list; those meant for
    // another platform plugin (-display under offscreen) are left there.
    QStringList portArgs = QApplication::arguments();
    platform::TakeLanguageOption(portArgs, &forced);
    platform::TakeQtOptions(portArgs);
    if (portArgs.size() == 2)
        dlg.AddPortName(portArgs.at(1));

    if (!shot.isEmpty())
        ArmScreenshot(dlg, shot);

    // A Qt without ICU has no GBK converter: say so once, plainly, rather
    // than let every message be refused as if its text were at fault. A Qt
    // with ICU is taken at its word until text needs converting (the pages
    // check again then).
    if (const std::optional<QString> problem =
            platform::QtHasIcu() ? std::nullopt : platform::GbkConverterProblem()) {
        std::fprintf(stderr, "quillet: %s\n", qPrintable(*problem));
        platform::MessageBox(&dlg, *problem);
    }
    // Asked to end (SIGTERM from a session manager, systemd, kill): close
    // any box first, then the window, as the user would; the port closes
    // and takes its lock file with it.
    platform::QuitOnTerminationSignals([&dlg] {
        for (int boxes = 0; boxes < 16; ++boxes) {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || box == &dlg)
                break;
            box->reject();
        }
        dlg.reject();
    });
    const int result = dlg.exec();
    if (settings)
        store.Save(*settings);
    return result;
}
