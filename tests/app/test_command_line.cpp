// The command line: Qt's own options are Qt's, the rest is the program's
// (a port name), so "quillet -platform offscreen /dev/ttyUSB0" starts, and
// the program itself starts with them.
#include "platform/QtOptions.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {
// Lets the table rows be written as plain braces of C strings. It returns a new list by value, so
// a row's list can be edited in place without touching another row.
QStringList Args(std::initializer_list<const char*> list) {
    QStringList args;
    for (const char* a : list)
        args << QString::fromUtf8(a);
    return args;
}
} // namespace

// The first pair of tests calls the option parser directly; the second starts the built program,
// which also shows that main acts on the result.
class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shouldSetQtsOptionsAside_data();
    void shouldSetQtsOptionsAside();
    void shouldStartWithQtsOptionsAndRefuseOthers_data();
    void shouldStartWithQtsOptionsAndRefuseOthers();
};

// In these rows "args" begins with the program name, and "rest" must still begin with it.
// "platform" stays empty unless the platform option was given.
void TestCommandLine::shouldSetQtsOptionsAside_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("rest");
    QTest::addColumn<QString>("platform");
    // Fills the "rest" column of the failing row, where it is never compared.
    const QStringList none;
    QTest::newRow("port only") << Args({"quillet", "/dev/pts/3"}) << true << Args({"quillet", "/dev/pts/3"}) << "";
    QTest::newRow("platform before the port") << Args({"quillet", "-platform", "offscreen", "/dev/pts/3"}) << true
                                              << Args({"quillet", "/dev/pts/3"}) << "offscreen";
    // The option takes its value with it: four words go in, two stay. "Fusion" must not end up as
    // the platform.
    QTest::newRow("style after the port") << Args({"quillet", "/dev/ttyUSB0", "-style", "Fusion"}) << true
                                          << Args({"quillet", "/dev/ttyUSB0"}) << "";
    // A value joined by "=" uses up no further word, so two words go and the program name is left.
    QTest::newRow("two dashes and =") << Args({"quillet", "--platform=offscreen", "--style=Fusion"}) << true
                                      << Args({"quillet"}) << "offscreen";
    // "-sync" stands alone while "-display" takes ":1". If "-sync" were read as taking a value, it
    // would swallow COM3.
    QTest::newRow("flags and X11's own") << Args({"quillet", "-reverse", "-display", ":1", "-sync", "COM3"}) << true
                                         << Args({"quillet", "COM3"}) << "";
    QTest::newRow("the program's options stay") << Args({"quillet", "--lang", "en", "-platform", "xcb"}) << true
                                                << Args({"quillet", "--lang", "en"}) << "xcb";
    QTest::newRow("an unknown dash word stays") << Args({"quillet", "-x"}) << true << Args({"quillet", "-x"}) << "";
    // The list ends where the value should be, so the call must return false.
    QTest::newRow("no value") << Args({"quillet", "-style"}) << false << none << "";
}

void TestCommandLine::shouldSetQtsOptionsAside() {
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(QStringList, rest);
    QFETCH(QString, platform);
    QString chosen;
    // The call removes words from args itself, which is why args is compared afterwards. On
    // failure just the return value is checked; what is left in args and chosen is not.
    QCOMPARE(platform::TakeQtOptions(args, &chosen), ok);
    if (ok) {
        QCOMPARE(args, rest);
        QCOMPARE(chosen, platform);
    }
}

void TestCommandLine::shouldStartWithQtsOptionsAndRefuseOthers_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    // The screenshot hook quits after its grab; without a port the
    // identification never finishes, so it grabs and ends with 1, not 2.
    QTest::newRow("-platform offscreen -style Fusion")
        << Args({"-platform", "offscreen", "-style", "Fusion"}) << 1;
    // Two words remain where one port name is allowed, so the program ends with 2 before it gets
    // as far as the grab.
    QTest::newRow("a second port is refused") << Args({"-platform", "offscreen", "/dev/a", "/dev/b"}) << 2;
}

void TestCommandLine::shouldStartWithQtsOptionsAndRefuseOthers() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Nothing but the option names the platform.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // With no display named either, a desktop session on the test machine cannot stand in for the
    // option under test.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QUILLET_SCREENSHOT"), QDir::temp().filePath(QStringLiteral("quillet-cmdline.png")));
    env.insert(QStringLiteral("QUILLET_SCREENSHOT_WAIT_MS"), QStringLiteral("0"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(QUILLET_EXE), args);
    // False if the program could not start or is still running after 60 seconds; the exit code
    // means something only once it has ended.
    QVERIFY(app.waitForFinished(60000));
    QVERIFY2(app.exitCode() == exitCode, app.readAllStandardError().constData());
}

QTEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
