// quillet-cli end to end: the built program against quillet-sim over its
// pseudo-terminal, as a script runs it: what it prints, in which form, and
// its exit code.
#include "serial/ReplyExplainer.h"
#include "sim/SimulatorHost.h"
#include "support/CliRun.h"
#include "support/SimProgram.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSet>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

using testsupport::CliResult;
using testsupport::RunCli;

// The base limit in milliseconds for waits on a process. Loops that read output in several stages
// use a multiple of it, because they share one clock.
constexpr int kGenerous = testsupport::kSimGenerous;

// A quillet-sim process with short reply and message delays.
struct Sim : testsupport::SimProcess {
    // No model is named here, so tests that pass none run against the simulator's default, which
    // identifies itself as SIMCOM_SIM900. extra comes last and can add a --model or a fault.
    bool Start(const QStringList& extra) {
        return SimProcess::Start(QUILLET_SIM_EXE,
                                 QStringList{QStringLiteral("--quiet"), QStringLiteral("--reply-delay"),
                                             QStringLiteral("5"), QStringLiteral("--sms-delay"), QStringLiteral("10")} +
                                     extra);
    }
};



// As sets, the keys can be compared without regard to order: contains() asks that at least the
// given fields are there, == that there are no others.
QSet<QString> Keys(const QJsonObject& o) {
    const QStringList keys = o.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

// The expected explanation comes from the explainer itself and is not written out here. The tests
// therefore check that the client shows it in the right place, and a change of wording does not
// break them.
QString Explained(const char* line) { return ReplyExplainer::ExplainLine(QByteArrayView(line)); }

} // namespace

// The rows about usage and help need no module. The others start a simulator for themselves, as a
// separate process, except the test of stopping at a prompt, which hosts it in this process to
// read the bytes received.
class TestCliE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shouldExplainItselfInTheUsersLanguage();
    void shouldRefuseWhatIsNoCommand_data();
    void shouldRefuseWhatIsNoCommand();
    void shouldIdentifyTheModule_data();
    void shouldIdentifyTheModule();
    void shouldCheckTwoModulesAtOnceAndFailForTheOneWithoutSignal();
    void shouldNameTheFamilyAndMeasureLteOnThreeModelsAtOnce();
    void shouldNameAPortThatCannotBeOpened();
    void shouldSendACommandAndExplainItsReply_data();
    void shouldSendACommandAndExplainItsReply();
    void shouldGiveUpACommandAfterTheTimeGiven();
    void shouldWatchUnsolicitedCodesUntilStopped();
    void shouldWatchTheSignalOneReadingALine_data();
    void shouldWatchTheSignalOneReadingALine();
    void shouldWatchAnLteSignalAsRsrp();
    void shouldListReadAndDeleteStoredMessages();
    void shouldSendALongMessageInPartsThatJoin();
    void shouldTellWhichPartTheModuleRefused();
    void shouldLeaveTheModuleReadyWhenStoppedAtAPrompt_data();
    void shouldLeaveTheModuleReadyWhenStoppedAtAPrompt();
    void shouldTreatALongMessageAsOneWhicheverPartIsNamed_data();
    void shouldTreatALongMessageAsOneWhicheverPartIsNamed();
    void shouldLeaveAnUnreadMessageUnreadWhenListedTwice();
    void shouldSendSevenBitWhenTheTextAllows_data();
    void shouldSendSevenBitWhenTheTextAllows();
    void shouldResumeThePartsLeftUnderTheSameReference();
    void shouldExitByCause_data();
    void shouldExitByCause();
    void shouldPrintTheExchangeWhenVerboseAndNothingWhenQuiet();
};

void TestCliE2e::shouldExplainItselfInTheUsersLanguage() {
    const CliResult zh = RunCli({QStringLiteral("--help")});
    QCOMPARE(zh.exit, 0);
    QVERIFY(zh.out.startsWith(QStringLiteral("用法:")));
    const CliResult en = RunCli({QStringLiteral("--lang=en"), QStringLiteral("--help")});
    QCOMPARE(en.exit, 0);
    // The exit codes are searched with the blanks around them, so "  1 " is found only as an entry
    // standing by itself and not inside 130 or 143.
    QVERIFY(en.out.startsWith(QStringLiteral("Usage:")));
    // Every command and exit code is there, and nothing left in Chinese.
    for (const char* word : {"identify", "health", "sms send", "sms list", "sms read", "sms delete", "at ", "watch",
                             "--timeout", "--json", "  0 ", "  1 ", "  2 ", "  3 ", "  130 ", "  143 "})
        QVERIFY2(en.out.contains(QLatin1String(word)), word);
    // The CJK blocks begin at U+2E80, and full-width punctuation such as U+FF0C lies above it too.
    // Dashes and typographic quotes lie below and are allowed.
    for (const QChar c : en.out)
        QVERIFY2(c.unicode() < 0x2E80, qPrintable(en.out));
}

void TestCliE2e::shouldRefuseWhatIsNoCommand_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("said");
    // These runs must fail on their arguments alone, so the port is a device that is no modem.
    const QString port = QStringLiteral("--port=/dev/null");
    QTest::newRow("no command") << QStringList{port} << QStringLiteral("缺少命令");
    QTest::newRow("no port") << QStringList{QStringLiteral("identify")} << QStringLiteral("--port");
    QTest::newRow("unknown command") << QStringList{port, QStringLiteral("dance")} << QStringLiteral("dance");
    QTest::newRow("signal but no watch") << QStringList{port, QStringLiteral("--signal"), QStringLiteral("health")}
                                         << QStringLiteral("--signal 只用于 watch");
    QTest::newRow("interval without signal")
        << QStringList{port, QStringLiteral("watch"), QStringLiteral("--interval=5")} << QStringLiteral("--interval");
    // 0.1 s is below the shortest interval, and the message must tell the user that bound, 0.5.
    QTest::newRow("interval too short")
        << QStringList{port, QStringLiteral("watch"), QStringLiteral("--signal"), QStringLiteral("--interval"),
                       QStringLiteral("0.1")}
        << QStringLiteral("0.5");
    // Only some commands take several ports. The refusal for "at" has to name those that do, hence
    // the search for "identify".
    QTest::newRow("two ports for at")
        << QStringList{port, QStringLiteral("--port=/dev/zero"), QStringLiteral("at"), QStringLiteral("AT")}
        << QStringLiteral("identify");
    QTest::newRow("bad baud") << QStringList{port, QStringLiteral("--baud=1234"), QStringLiteral("health")}
                              << QStringLiteral("1234");
    // The carriage return would end the first command, and the module would take the rest as a
    // second one and dial. It must be refused before anything reaches the port.
    QTest::newRow("a line end in a command")
        << QStringList{port, QStringLiteral("at"), QStringLiteral("AT\rATD112;")} << QStringLiteral("回车");
    QTest::newRow("a number with other characters")
        << QStringList{port, QStringLiteral("sms"), QStringLiteral("send"), QStringLiteral("139x1234#5678"), QStringLiteral("hi")}
        << QStringLiteral("只能包含数字");
    // U+1F600 lies above U+FFFF and does not fit one 16-bit unit of UCS-2. The whole text is
    // refused, although "ok " alone could be sent.
    QTest::newRow("a text the PDU cannot carry")
        << QStringList{port, QStringLiteral("sms"), QStringLiteral("send"), QStringLiteral("+8613912345678"),
                       QStringLiteral("ok \U0001F600")}
        << QStringLiteral("无法发送的字符");
    QTest::newRow("sms read without index") << QStringList{port, QStringLiteral("sms"), QStringLiteral("read")}
                                            << QStringLiteral("sms read");
}

void TestCliE2e::shouldRefuseWhatIsNoCommand() {
    QFETCH(QStringList, args);
    QFETCH(QString, said);
    testsupport::VerifyRefusedAsUsage(args, said);
}

void TestCliE2e::shouldIdentifyTheModule_data() {
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QStringList>("cliArgs");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QStringList>("said"); // on stdout, then stderr
    QTest::newRow("human, Chinese")
        << QStringList{} << QStringList{QStringLiteral("identify")} << 0
        << QStringList{QStringLiteral("制造商: SIMCOM_Ltd"), QStringLiteral("型号: SIMCOM_SIM900"),
                       QStringLiteral("IMSI: 460001234567890")};
    QTest::newRow("human, English")
        << QStringList{} << QStringList{QStringLiteral("--lang=en"), QStringLiteral("identify")} << 0
        << QStringList{QStringLiteral("Manufacturer: SIMCOM_Ltd"), QStringLiteral("IMEI: ")};
    // Without a SIM the run is a partial success: what the module knows about itself is still
    // printed, the IMSI is reported as failed, and the exit code is 1.
    QTest::newRow("no SIM: the IMSI cannot be read")
        << QStringList{QStringLiteral("--no-sim")} << QStringList{QStringLiteral("identify")} << 1
        << QStringList{QStringLiteral("型号: SIMCOM_SIM900"), QStringLiteral("获取IMSI失败"),
                       QStringLiteral("ERROR: ") + Explained("ERROR")};
}

void TestCliE2e::shouldIdentifyTheModule() {
    QFETCH(QStringList, simArgs);
    QFETCH(QStringList, cliArgs);
    QFETCH(int, exit);
    QFETCH(QStringList, said);
    Sim sim;
    QVERIFY(sim.Start(simArgs));
    const CliResult r = RunCli(QStringList{QStringLiteral("--port"), sim.path} + cliArgs);
    QCOMPARE(r.exit, exit);
    // The heading with the port is expected in each row, also in the one that fails in part, so
    // the output can be told apart by port.
    QVERIFY2(r.out.startsWith(sim.path + QLatin1Char('\n')), qPrintable(r.out));
    // Values go to stdout and failures to stderr. The streams are joined here because the row
    // without a SIM expects texts from both.
    const QString both = r.out + r.err;
    for (const QString& text : said)
        QVERIFY2(both.contains(text), qPrintable(both));

    // The same as JSON: one object with the documented fields.
    const CliResult j = RunCli(QStringList{QStringLiteral("--json"), QStringLiteral("--port"), sim.path} + cliArgs);
    QCOMPARE(j.exit, exit);
    const QList<QJsonObject> objects = j.Objects();
    QCOMPARE(objects.size(), 1);
    const QSet<QString> fields{QStringLiteral("port"), QStringLiteral("manufacturer"), QStringLiteral("model"),
                               QStringLiteral("revision"), QStringLiteral("imei"), QStringLiteral("imsi"),
                               QStringLiteral("ok")};
    // The documented fields must be there even when one could not be read, as the IMSI without a
    // SIM, so a script can rely on the keys. Further fields are allowed.
    QVERIFY(Keys(objects[0]).contains(fields));
    QCOMPARE(objects[0][QStringLiteral("port")].toString(), sim.path);
    QCOMPARE(objects[0][QStringLiteral("model")].toString(), QStringLiteral("SIMCOM_SIM900"));
    QCOMPARE(objects[0][QStringLiteral("ok")].toBool(), exit == 0);
}

void TestCliE2e::shouldCheckTwoModulesAtOnceAndFailForTheOneWithoutSignal() {
    Sim healthy;
    Sim deaf;
    QVERIFY(healthy.Start({}));
    // 99 is AT+CSQ's value for "not known or not detectable", so this module is alive and answers
    // but has no signal to report.
    QVERIFY(deaf.Start({QStringLiteral("--csq"), QStringLiteral("99")}));
    const CliResult r = RunCli({QStringLiteral("--json"), QStringLiteral("--port"), healthy.path,
                                QStringLiteral("--port"), deaf.path, QStringLiteral("health")});
    // One bad module is enough to fail the whole run, while each port still gets its own object.
    QCOMPARE(r.exit, 1);
    const QList<QJsonObject> objects = r.Objects();
    QCOMPARE(objects.size(), 2);
    const QSet<QString> fields{QStringLiteral("port"),      QStringLiteral("sim"),          QStringLiteral("rssi"),
                               QStringLiteral("dbm"),       QStringLiteral("registration"), QStringLiteral("gprs"),
                               QStringLiteral("operator"),  QStringLiteral("diagnosis"),    QStringLiteral("good")};
    for (const QJsonObject& o : objects)
        QVERIFY2(Keys(o).contains(fields), QJsonDocument(o).toJson().constData());
    // In the order of the ports, whichever finished first.
    const QJsonObject& good = objects[0];
    QCOMPARE(good[QStringLiteral("port")].toString(), healthy.path);
    QCOMPARE(good[QStringLiteral("good")].toBool(), true);
    QCOMPARE(good[QStringLiteral("sim")].toString(), QStringLiteral("ready"));
    QCOMPARE(good[QStringLiteral("rssi")].toInt(), 24);
    // AT+CSQ levels are 2 dBm apart, starting at -113: -113 + 2 * 24 = -65.
    QCOMPARE(good[QStringLiteral("dbm")].toInt(), -65);
    QCOMPARE(good[QStringLiteral("registration")].toString(), QStringLiteral("home"));
    QCOMPARE(good[QStringLiteral("gprs")].toBool(), true);
    QCOMPARE(good[QStringLiteral("operator")].toString(), QStringLiteral("CHINA MOBILE"));
    QCOMPARE(good[QStringLiteral("diagnosis")].toString(), QStringLiteral("registered"));
    const QJsonObject& bad = objects[1];
    QCOMPARE(bad[QStringLiteral("port")].toString(), deaf.path);
    QCOMPARE(bad[QStringLiteral("good")].toBool(), false);
    QCOMPARE(bad[QStringLiteral("rssi")].toInt(), 99);
    // The raw 99 is passed on as the module gave it, but it stands for no level. By the formula it
    // would give a meaningless 85 dBm, so dbm must be null.
    QVERIFY(bad[QStringLiteral("dbm")].isNull());
    QCOMPARE(bad[QStringLiteral("diagnosis")].toString(), QStringLiteral("no-signal"));

    // Read by a person: one block each, with the view's words.
    const CliResult h = RunCli({QStringLiteral("--port"), healthy.path, QStringLiteral("--port"), deaf.path,
                                QStringLiteral("health")});
    QCOMPARE(h.exit, 1);
    QVERIFY2(h.out.contains(healthy.path + QStringLiteral(": 良好")), qPrintable(h.out));
    QVERIFY2(h.out.contains(deaf.path + QStringLiteral(": 有问题")), qPrintable(h.out));
    QVERIFY2(h.out.contains(QStringLiteral("无信号: 请检查天线")), qPrintable(h.out));
}

void TestCliE2e::shouldNameTheFamilyAndMeasureLteOnThreeModelsAtOnce() {
    Sim sim800;
    Sim a7670;
    Sim sim7600;
    QVERIFY(sim800.Start({QStringLiteral("--model"), QStringLiteral("sim800l")}));
    QVERIFY(a7670.Start({QStringLiteral("--model"), QStringLiteral("a7670")}));
    QVERIFY(sim7600.Start({QStringLiteral("--model"), QStringLiteral("sim7600")}));
    const QStringList ports{QStringLiteral("--port"), sim800.path, QStringLiteral("--port"), a7670.path,
                            QStringLiteral("--port"), sim7600.path};
    // The three modules are asked in one run, so the family has to be kept per port; one shared by
    // all would give the same name three times.
    const CliResult id = RunCli(QStringList{QStringLiteral("--json")} + ports + QStringList{QStringLiteral("identify")});
    QCOMPARE(id.exit, 0);
    QList<QJsonObject> objects = id.Objects();
    QCOMPARE(objects.size(), 3);
    QCOMPARE(objects[0][QStringLiteral("family")].toString(), QStringLiteral("SIM800"));
    QCOMPARE(objects[1][QStringLiteral("family")].toString(), QStringLiteral("A76xx"));
    QCOMPARE(objects[1][QStringLiteral("revision")].toString(), QStringLiteral("A011B07A7670M7_F"));
    QCOMPARE(objects[2][QStringLiteral("family")].toString(), QStringLiteral("SIM7600"));
    const CliResult text = RunCli(ports + QStringList{QStringLiteral("identify")});
    QVERIFY2(text.out.contains(QStringLiteral("模块系列: A76xx")), qPrintable(text.out));

    const CliResult health = RunCli(QStringList{QStringLiteral("--json")} + ports + QStringList{QStringLiteral("health")});
    QCOMPARE(health.exit, 0);
    objects = health.Objects();
    QCOMPARE(objects.size(), 3);
    // 2G: the new signal fields are null; LTE: RSRP and RSRQ, no AT+CSQ level.
    QVERIFY(objects[0][QStringLiteral("rsrp")].isNull());
    QVERIFY(objects[0][QStringLiteral("rsrq")].isNull());
    QVERIFY(objects[0][QStringLiteral("access")].isNull());
    QCOMPARE(objects[0][QStringLiteral("dbm")].toInt(), -65);
    // Objects 1 and 2 are the LTE models, in the order of the --port options. Their rssi must be
    // null, not 0, since 0 is a valid AT+CSQ level.
    for (int i : {1, 2}) {
        const QJsonObject& o = objects[i];
        QCOMPARE(o[QStringLiteral("access")].toString(), QStringLiteral("LTE"));
        QCOMPARE(o[QStringLiteral("rsrp")].toDouble(), -68.0);
        QCOMPARE(o[QStringLiteral("rsrq")].toDouble(), -10.0);
        QVERIFY(o[QStringLiteral("rssi")].isNull());
        QCOMPARE(o[QStringLiteral("diagnosis")].toString(), QStringLiteral("registered"));
        QCOMPARE(o[QStringLiteral("good")].toBool(), true);
    }
    const CliResult words = RunCli(ports + QStringList{QStringLiteral("health")});
    // The values are compared as doubles above, but whole numbers are printed without a decimal
    // part: -68, not -68.0.
    QVERIFY2(words.out.contains(QStringLiteral("RSRP -68 dBm, RSRQ -10 dB")), qPrintable(words.out));
}

void TestCliE2e::shouldNameAPortThatCannotBeOpened() {
    Sim sim;
    QVERIFY(sim.Start({}));
    const QString missing = QDir::temp().filePath(QStringLiteral("quillet-no-such-port"));
    // The missing port is named first on purpose: its failure must not keep the one behind it from
    // being asked.
    const CliResult r = RunCli({QStringLiteral("--port"), missing, QStringLiteral("--port"), sim.path,
                                QStringLiteral("identify")});
    // A port that cannot be opened decides the exit code, 3, even though the other module was read
    // without trouble.
    QCOMPARE(r.exit, 3);
    QVERIFY2(r.err.contains(missing + QStringLiteral(": 打开串口失败")), qPrintable(r.err));
    // The other port still gives its result.
    QVERIFY2(r.out.contains(QStringLiteral("IMSI: 460001234567890")), qPrintable(r.out));

    // A port another program holds: that program is named, as in the window.
    QSerialPort holder;
    holder.setPortName(sim.path);
    // This test process plays the other program, which is why the process id expected in the
    // message below is its own.
    QVERIFY(holder.open(QIODevice::ReadWrite));
    const CliResult busy = RunCli({QStringLiteral("--port"), sim.path, QStringLiteral("identify")});
    QCOMPARE(busy.exit, 3);
    QVERIFY2(busy.err.contains(sim.path + QStringLiteral(": 打开串口失败")) &&
                 busy.err.contains(QStringLiteral("占用")) &&
                 busy.err.contains(QString::number(QCoreApplication::applicationPid())),
             qPrintable(busy.err));
    // The port has to be released here, or the holder would keep it for as long as the object
    // lives.
    holder.close();

    const CliResult j = RunCli({QStringLiteral("--json"), QStringLiteral("--port"), missing, QStringLiteral("health")});
    QCOMPARE(j.exit, 3);
    // With --json a failure to open is still one object on stdout, with port and error, so a
    // script reading stdout sees every port it asked for.
    QCOMPARE(j.Objects().size(), 1);
    QCOMPARE(j.Objects()[0][QStringLiteral("port")].toString(), missing);
    QVERIFY(j.Objects()[0][QStringLiteral("error")].toString().contains(QStringLiteral("打开串口失败")));
}

void TestCliE2e::shouldSendACommandAndExplainItsReply_data() {
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("explanation");
    QTest::newRow("signal") << QStringList{} << QStringLiteral("AT+CSQ") << 0 << QStringLiteral("+CSQ: 24,0")
                            << Explained("+CSQ: 24,0");
    // +CME ERROR: 10 is the module's own code for a missing SIM. It is an answer and not a broken
    // port, hence exit 1 and not 3.
    QTest::newRow("no SIM") << QStringList{QStringLiteral("--sim"), QStringLiteral("none")}
                            << QStringLiteral("AT+CPIN?") << 1 << QStringLiteral("+CME ERROR: 10")
                            << Explained("+CME ERROR: 10");
}

void TestCliE2e::shouldSendACommandAndExplainItsReply() {
    QFETCH(QStringList, simArgs);
    QFETCH(QString, command);
    QFETCH(int, exit);
    QFETCH(QString, line);
    QFETCH(QString, explanation);
    // Every string contains the empty one, so without this check an explainer that knew nothing
    // about the line would let the searches below pass.
    QVERIFY(!explanation.isEmpty());
    Sim sim;
    QVERIFY(sim.Start(simArgs));
    const CliResult r = RunCli({QStringLiteral("--port"), sim.path, QStringLiteral("at"), command});
    QCOMPARE(r.exit, exit);
    // The explanation stands on its own line, indented by four blanks, right below the reply line
    // it belongs to.
    QVERIFY2(r.out.contains(line + QStringLiteral("\n    ") + explanation), qPrintable(r.out));
    QVERIFY2(!r.out.contains(command), qPrintable(r.out)); // the echo is not the reply
    // On failure the line is repeated on stderr, this time joined to its explanation by a colon,
    // so the cause can be read without stdout.
    if (exit != 0)
        QVERIFY2(r.err.contains(line + QStringLiteral(": ") + explanation), qPrintable(r.err));

    const CliResult j = RunCli({QStringLiteral("--json"), QStringLiteral("--port"), sim.path, QStringLiteral("at"), command});
    QCOMPARE(j.exit, exit);
    QCOMPARE(j.Objects().size(), 1);
    const QJsonObject o = j.Objects()[0];
    // The arrays are searched and not indexed: the reply ends with further lines such as OK, and
    // their position is not what matters here.
    QVERIFY(o[QStringLiteral("lines")].toArray().contains(QJsonValue(line)));
    QVERIFY(o[QStringLiteral("explanations")].toArray().contains(QJsonValue(explanation)));
    QCOMPARE(o[QStringLiteral("ok")].toBool(), exit == 0);
}

void TestCliE2e::shouldGiveUpACommandAfterTheTimeGiven() {
    Sim sim;
    QVERIFY(sim.Start({}));
    sim.Command("silent AT+CSQ");
    // The simulator takes its input in order and says nothing to "silent":
    // once it has answered the next line, the fault is set.
    sim.Command("csq 24");
    QVERIFY(sim.WaitSays("signal: 24"));
    const CliResult r = RunCli({QStringLiteral("--port"), sim.path, QStringLiteral("at"), QStringLiteral("AT+CSQ"),
                                QStringLiteral("--timeout"), QStringLiteral("0.5")});
    // Silence is the module's failure and not the port's, so it ends with 1, like an error reply.
    QCOMPARE(r.exit, 1);
    QVERIFY2(r.err.contains(QStringLiteral("模块没有在规定时间内回复")), qPrintable(r.err));
}

void TestCliE2e::shouldWatchUnsolicitedCodesUntilStopped() {
    Sim sim;
    QVERIFY(sim.Start({}));
    QProcess cli;
    cli.start(QStringLiteral(QUILLET_CLI_EXE),
              {QStringLiteral("--lang=zh"), QStringLiteral("--port"), sim.path, QStringLiteral("watch")});
    QVERIFY(cli.waitForStarted(kGenerous));
    // What the module sends before the port is open is lost: send until
    // the client has seen it.
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains("+CMTI") && t.elapsed() < kGenerous) {
        // The code is sent anew in each round, so the client may print it more than once. The
        // checks below ask only that it appears.
        sim.Command("urc +CMTI: \"SM\",3");
        cli.waitForReadyRead(300);
        out += cli.readAllStandardOutput();
    }
    sim.Command("ring +8613912345678 100 1");
    // The clock still runs from the start of the first loop, so the limit is doubled to leave time
    // for this second stage.
    while (!out.contains("RING") && t.elapsed() < kGenerous * 2) {
        cli.waitForReadyRead(300);
        out += cli.readAllStandardOutput();
    }
    const QString text = QString::fromUtf8(out);
    // One line per code: the code as the module sent it, two blanks, and the explanation in
    // brackets.
    QVERIFY2(text.contains(QStringLiteral("+CMTI: \"SM\",3  (") + Explained("+CMTI: \"SM\",3") + QLatin1Char(')')),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("RING")), qPrintable(text));
    cli.terminate(); // SIGTERM, as Ctrl-C's SIGINT: a clean end
    QVERIFY(cli.waitForFinished(kGenerous));
    // A normal exit shows that the client caught the signal and left by itself; a process killed
    // by SIGTERM would be reported as a crash.
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    // Being stopped is the expected end of watch, so it returns 0, whereas a call or a message cut
    // short returns 143.
    QCOMPARE(cli.exitCode(), 0);
    // The port was closed: another program may open it at once.
    const CliResult r = RunCli({QStringLiteral("--port"), sim.path, QStringLiteral("at"), QStringLiteral("AT")});
    QCOMPARE(r.exit, 0);
}

void TestCliE2e::shouldWatchTheSignalOneReadingALine_data() {
    QTest::addColumn<bool>("json");
    QTest::newRow("text") << false;
    QTest::newRow("json") << true;
}

void TestCliE2e::shouldWatchTheSignalOneReadingALine() {
    QFETCH(bool, json);
    Sim sim;
    QVERIFY(sim.Start({}));
    QProcess cli;
    // A zone of its own (POSIX form, no zone data needed): the times carry it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // POSIX counts the offset westwards, so the sign is the reverse of the usual one: CST-8 is
    // eight hours east of UTC, and the times must end in +08:00.
    env.insert(QStringLiteral("TZ"), QStringLiteral("CST-8"));
    cli.setProcessEnvironment(env);
    QStringList args{QStringLiteral("--lang=zh"), QStringLiteral("--port"), sim.path, QStringLiteral("watch"),
                     QStringLiteral("--signal"), QStringLiteral("--interval"), QStringLiteral("0.5")};
    if (json)
        args << QStringLiteral("--json");
    cli.start(QStringLiteral(QUILLET_CLI_EXE), args);
    QVERIFY(cli.waitForStarted(kGenerous));
    QByteArray out;
    QElapsedTimer t;
    t.start();
    // Both searches share the clock t, and out keeps all that was read, because every line of it
    // is examined after the client has stopped.
    auto readUntil = [&](const QByteArray& needle) {
        while (!out.contains(needle) && t.elapsed() < kGenerous * 2) {
            cli.waitForReadyRead(300);
            out += cli.readAllStandardOutput();
        }
        return out.contains(needle);
    };
    QVERIFY2(readUntil(json ? "\"rssi\":24" : "rssi 24"), out.constData());
    sim.Command("csq 7");
    // The newline in the text form makes the match a whole number at the end of a line: "rssi 7"
    // alone would also be found in a level of 70 or more.
    QVERIFY2(readUntil(json ? "\"rssi\":7" : "rssi 7\n"), out.constData());
    cli.terminate();
    QVERIFY(cli.waitForFinished(kGenerous));
    // The last line may still be on its way when the needle is found. Reading the rest after the
    // exit makes sure that the split below sees whole lines.
    out += cli.readAllStandardOutput();
    QCOMPARE(cli.exitCode(), 0);
    const QByteArray err = cli.readAllStandardError();
    QVERIFY2(err.isEmpty(), err.constData());
    // trimmed() removes the final newline; otherwise the split would end with an empty entry,
    // which would fail as a line without its fields.
    const QList<QByteArray> lines = out.trimmed().split('\n');
    QVERIFY(lines.size() >= 2);
    for (const QByteArray& line : lines) {
        QString time;
        if (json) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            // Here the sets must be equal, not just contain one another: each line carries exactly
            // these eight fields, with null where this model has no value.
            QCOMPARE(Keys(o), (QSet<QString>{QStringLiteral("port"), QStringLiteral("time"), QStringLiteral("dbm"),
                                             QStringLiteral("bars"), QStringLiteral("rssi"), QStringLiteral("rsrp"),
                                             QStringLiteral("rsrq"), QStringLiteral("ok")}));
            const int rssi = o[QStringLiteral("rssi")].toInt();
            // The same formula holds for both levels seen: 24 gives -65 dBm, and 7 gives -113 + 14
            // = -99 dBm.
            QCOMPARE(o[QStringLiteral("dbm")].toInt(), -113 + 2 * rssi);
            QVERIFY(o[QStringLiteral("rsrp")].isNull());
            time = o[QStringLiteral("time")].toString();
        } else {
            // "2027-01-03T21:00:00.000+08:00  -65 dBm  5/5 格  rssi 24"
            const QList<QByteArray> words = line.split(' ');
            QVERIFY2(line.contains(" dBm  ") && line.contains(" 格  rssi "), line.constData());
            // The time holds no blank, so it is everything before the first one.
            time = QString::fromLatin1(words.first());
        }
        QVERIFY2(time.endsWith(QStringLiteral("+08:00")), qPrintable(time));
        // The suffix alone would let a malformed time through, so the whole text is also parsed as
        // a date.
        QVERIFY(QDateTime::fromString(time, Qt::ISODateWithMs).isValid());
    }
}

void TestCliE2e::shouldWatchAnLteSignalAsRsrp() {
    // Not identified first: the client asks the family, then reads AT+CPSI?.
    Sim sim;
    QVERIFY(sim.Start({QStringLiteral("--model"), QStringLiteral("a7670")}));
    QProcess cli;
    cli.start(QStringLiteral(QUILLET_CLI_EXE), {QStringLiteral("--json"), QStringLiteral("--port"), sim.path,
                                                QStringLiteral("watch"), QStringLiteral("--signal"),
                                                QStringLiteral("--interval"), QStringLiteral("0.5")});
    QVERIFY(cli.waitForStarted(kGenerous));
    QByteArray out;
    QElapsedTimer t;
    t.start();
    // The whole buffer is parsed anew each time. A line that has arrived only in part is no valid
    // JSON, gives an empty object without "rsrp" and is passed over until the rest of it is there.
    auto readings = [&] {
        QList<QJsonObject> got;
        for (const QByteArray& line : out.split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.contains(QStringLiteral("rsrp")))
                got << o;
        }
        return got;
    };
    auto readUntil = [&](int count) {
        while (readings().size() < count && t.elapsed() < kGenerous * 2) {
            cli.waitForReadyRead(300);
            out += cli.readAllStandardOutput();
        }
        return readings().size() >= count;
    };
    QVERIFY2(readUntil(1), out.constData());
    const QJsonObject first = readings().first();
    QVERIFY2(first[QStringLiteral("rsrp")].isDouble(), out.constData());
    QVERIFY(first[QStringLiteral("rsrq")].isDouble());
    QVERIFY(first[QStringLiteral("rssi")].isNull());
    QVERIFY(first[QStringLiteral("dbm")].isNull());
    sim.Command("csq 99"); // no service
    // The clock starts again, since the time spent on identification and the first reading should
    // not count against the change.
    t.restart();
    // Readings taken before the command took effect still hold numbers, so the loop waits for the
    // latest one to turn null. The check for an empty list comes first because last() must not be
    // called on one.
    while (t.elapsed() < kGenerous * 2 && (readings().isEmpty() || !readings().last()[QStringLiteral("rsrp")].isNull())) {
        cli.waitForReadyRead(300);
        out += cli.readAllStandardOutput();
    }
    QVERIFY2(readings().last()[QStringLiteral("rsrp")].isNull(), out.constData());
    // No service is a result and not an error: the module answered, so ok stays true although
    // there is no level.
    QVERIFY(readings().last()[QStringLiteral("ok")].toBool());
    cli.terminate();
    QVERIFY(cli.waitForFinished(kGenerous));
    QCOMPARE(cli.exitCode(), 0);
}

void TestCliE2e::shouldListReadAndDeleteStoredMessages() {
    Sim sim;
    QVERIFY(sim.Start({QStringLiteral("--inbox-demo")}));
    const QStringList port{QStringLiteral("--port"), sim.path};
    const CliResult list = RunCli(QStringList{QStringLiteral("--json")} + port + QStringList{QStringLiteral("sms"), QStringLiteral("list")});
    QCOMPARE(list.exit, 0);
    QList<QJsonObject> messages = list.Objects();
    // The demo store fills five slots but holds four messages, because slots 4 and 5 are the two
    // parts of one.
    QCOMPARE(messages.size(), 4);
    const QSet<QString> fields{QStringLiteral("port"), QStringLiteral("index"), QStringLiteral("status"),
                               QStringLiteral("sender"), QStringLiteral("time"), QStringLiteral("text")};
    for (const QJsonObject& o : messages)
        QVERIFY2(Keys(o).contains(fields), QJsonDocument(o).toJson().constData());
    QCOMPARE(messages[1][QStringLiteral("status")].toString(), QStringLiteral("unread"));
    QCOMPARE(messages[1][QStringLiteral("text")].toString(), QStringLiteral("你好，明天下午三点在公司门口见。"));
    // The two parts of the long message, joined in one.
    const QJsonObject& joined = messages[3];
    QCOMPARE(joined[QStringLiteral("indexes")].toArray(), (QJsonArray{4, 5}));
    QCOMPARE(joined[QStringLiteral("sender")].toString(), QStringLiteral("+8610086"));
    QVERIFY(joined[QStringLiteral("text")].toString().startsWith(QStringLiteral("尊敬的客户")));
    QVERIFY(joined[QStringLiteral("text")].toString().endsWith(QStringLiteral("感谢您的使用！")));

    const CliResult read = RunCli(port + QStringList{QStringLiteral("sms"), QStringLiteral("read"), QStringLiteral("3")});
    QCOMPARE(read.exit, 0);
    // Read by a person, a message starts with its slot in brackets, which is the number that sms
    // read and sms delete take.
    QVERIFY2(read.out.startsWith(QStringLiteral("[3] ")) && read.out.contains(QStringLiteral("Your code is 428913")),
             qPrintable(read.out));

    QCOMPARE(RunCli(port + QStringList{QStringLiteral("sms"), QStringLiteral("delete"), QStringLiteral("3")}).exit, 0);
    // The slot is empty now: the module's error, explained.
    const CliResult gone = RunCli(port + QStringList{QStringLiteral("sms"), QStringLiteral("read"), QStringLiteral("3")});
    QCOMPARE(gone.exit, 1);
    QVERIFY2(gone.err.contains(sim.path), qPrintable(gone.err));
    // Deleting does not renumber the store. The listing must have lost slot 3 and nothing else,
    // which leaves three of the four messages.
    messages = RunCli(QStringList{QStringLiteral("--json")} + port + QStringList{QStringLiteral("sms"), QStringLiteral("list")}).Objects();
    QCOMPARE(messages.size(), 3);
    for (const QJsonObject& o : messages)
        QVERIFY(o[QStringLiteral("index")].toInt() != 3);
}

void TestCliE2e::shouldSendALongMessageInPartsThatJoin() {
    Sim sim;
    QVERIFY(sim.Start({}));
    QString text;
    // Nine sentences of 15 characters and six of 16 make 231. In UCS-2 a part of a joined message
    // carries 67 at most, so three parts are too few and four are needed.
    for (int i = 0; i < 15; ++i)
        text += QStringLiteral("第%1句, 长短信分几部分发送。").arg(i + 1);
    const CliResult r = RunCli({QStringLiteral("--json"), QStringLiteral("--port"), sim.path, QStringLiteral("sms"),
                                QStringLiteral("send"), QStringLiteral("+8613912345678"), text});
    QCOMPARE(r.exit, 0);
    QCOMPARE(r.Objects().size(), 1);
    const QJsonObject o = r.Objects()[0];
    const QSet<QString> fields{QStringLiteral("port"), QStringLiteral("number"), QStringLiteral("parts"),
                               QStringLiteral("references"), QStringLiteral("ok")};
    QVERIFY(Keys(o).contains(fields));
    const int parts = o[QStringLiteral("parts")].toInt();
    QVERIFY2(parts >= 3, QJsonDocument(o).toJson().constData());
    // The module gives a reference for each part it accepts, so there must be as many of them as
    // parts.
    QCOMPARE(o[QStringLiteral("references")].toArray().size(), parts);
    // The centre came from the SIM (AT+CSCA?). The simulator joins the parts
    // as the recipient's phone does (destination, reference, count) and
    // says the message once whole: the text sent, in as many parts.
    const QByteArray joined = QStringLiteral("SMS to +8613912345678 via +8613800100500: %1 [%2 parts, reference ")
                                  .arg(text)
                                  .arg(parts)
                                  .toUtf8();
    QVERIFY2(sim.WaitSays(joined), sim.said.constData());
    // The line for the joined message is not proof enough of how it travelled; the simulator also
    // reports each part, and none may have been sent twice.
    QCOMPARE(sim.said.count("SMS part to +8613912345678"), parts);
}

void TestCliE2e::shouldTellWhichPartTheModuleRefused() {
    Sim sim;
    QVERIFY(sim.Start({}));
    sim.Command("refuse-part 2 500");
    QVERIFY(sim.WaitSays("will be refused"));
    QString text;
    // The sentences come to 361 characters, nine of 36 and one of 37. At 153 a part in 7-bit that
    // makes three parts, so the refused second one lies in the middle.
    for (int i = 0; i < 10; ++i)
        text += QStringLiteral("Part of a long message, sentence %1. ").arg(i + 1);
    const CliResult r = RunCli({QStringLiteral("--port"), sim.path, QStringLiteral("sms"), QStringLiteral("send"),
                                QStringLiteral("--centre"), QStringLiteral("+8613800100500"),
                                QStringLiteral("+8613912345678"), text});
    QCOMPARE(r.exit, 1);
    // The first part did go out, but without --json stdout stays empty on failure: a script must
    // not take a partial message for a sent one.
    QVERIFY(r.out.isEmpty());
    // Which part, and the network's refusal explained.
    QVERIFY2(r.err.contains(sim.path) && r.err.contains(QStringLiteral("2/")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("+CMS ERROR: 500: ") + Explained("+CMS ERROR: 500")), qPrintable(r.err));
}

void TestCliE2e::shouldLeaveTheModuleReadyWhenStoppedAtAPrompt_data() {
    // The exit codes below are 128 plus the signal's number: SIGINT is 2 and gives 130, SIGTERM is
    // 15 and gives 143.
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("json");
    QTest::addColumn<int>("exit");
    QTest::newRow("Ctrl-C, read by a person") << int(SIGINT) << false << 130;
    QTest::newRow("SIGTERM, as JSON") << int(SIGTERM) << true << 143;
}

void TestCliE2e::shouldLeaveTheModuleReadyWhenStoppedAtAPrompt() {
    QFETCH(int, signal);
    QFETCH(bool, json);
    QFETCH(int, exit);
    // In this process, to see every byte the module was sent.
    sim::SimOptions options;
    options.replyDelayMs = 5;
    options.smsSendDelayMs = 10;
    sim::SimulatorHost sim(options);
    QVERIFY(sim.Start());
    // Each "> " comes a second after its AT+CMGS, while the module already
    // takes the text: the signal, sent once the second AT+CMGS is in, finds
    // the module at the prompt and the client waiting for it (the client
    // acts on a signal within a tenth of a second).
    sim.SetSplit("AT+CMGS", 2, 1000);
    // 33 characters ten times make 330, cut into 153 + 153 + 24. Three parts are needed so that
    // stopping at the second leaves one sent, one refused by ESC and one never started.
    const QString text = QStringLiteral("Stopped at the prompt of part 2. ").repeated(10); // 3 parts of 153 in 7-bit
    QStringList args{QStringLiteral("--lang=zh"), QStringLiteral("--port"), sim.DevicePath(), QStringLiteral("sms"),
                     QStringLiteral("send"), QStringLiteral("--centre"), QStringLiteral("+8613800100500"),
                     QStringLiteral("+8613912345678"), text};
    if (json)
        args.prepend(QStringLiteral("--json"));
    QProcess cli;
    cli.start(QStringLiteral(QUILLET_CLI_EXE), args);
    QVERIFY(cli.waitForStarted(kGenerous));
    // A second AT+CMGS means that the first part is done and its reference received, so what the
    // client reports as sent is known exactly.
    QTRY_VERIFY_WITH_TIMEOUT(sim.Received().count("AT+CMGS=") == 2, kGenerous);
    QCOMPARE(::kill(static_cast<pid_t>(cli.processId()), signal), 0);
    QVERIFY(cli.waitForFinished(kGenerous));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), exit);

    // The prompt was answered with ESC, and no second text went.
    const QByteArray received = sim.Received();
    // The bytes are cut at the second AT+CMGS, so the ESC found must be the one that cancels this
    // prompt. Without it the module would take the next command as message text.
    const QByteArray afterSecond = received.mid(received.lastIndexOf("AT+CMGS="));
    QVERIFY2(afterSecond.contains('\x1b'), afterSecond.toHex(' ').constData());
    // Ctrl-Z, 0x1A, is what submits a text at the prompt. One of them means that only the first
    // part was handed over.
    QCOMPARE(received.count('\x1a'), 1);
    // What went: one part of three, with its reference.
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    if (json) {
        const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
        // One newline means one object on one line, so an interrupted run can be read like any
        // other.
        QCOMPARE(out.count(QLatin1Char('\n')), 1);
        QCOMPARE(o[QStringLiteral("port")].toString(), sim.DevicePath());
        // "parts" counts what was sent and "total" what the message needed, so a script can tell
        // that two parts are outstanding.
        QCOMPARE(o[QStringLiteral("parts")].toInt(), 1);
        QCOMPARE(o[QStringLiteral("total")].toInt(), 3);
        QCOMPARE(o[QStringLiteral("references")].toArray().size(), 1);
        // The default is true, so a missing "ok" fails this check instead of passing for the false
        // that is expected.
        QCOMPARE(o[QStringLiteral("ok")].toBool(true), false);
        QCOMPARE(o[QStringLiteral("interrupted")].toBool(), true);
        QCOMPARE(o[QStringLiteral("signal")].toString(), QStringLiteral("SIGTERM"));
    } else {
        QVERIFY(out.isEmpty());
        QVERIFY2(err.contains(sim.DevicePath() + QStringLiteral(": 被 SIGINT 中断: 已发送 1/3 部分, 参考号 ")),
                 qPrintable(err));
    }
    // The module takes commands again.
    const CliResult r = RunCli({QStringLiteral("--port"), sim.DevicePath(), QStringLiteral("at"), QStringLiteral("AT")});
    QCOMPARE(r.exit, 0);
}

namespace {

// The numbers become strings so that they can be compared with the QStringList columns of the test
// data.
QStringList Ints(const QJsonArray& array) {
    QStringList out;
    for (const QJsonValue& v : array)
        out << QString::number(v.toInt());
    return out;
}

// The first indexes of the messages a listing gives.
QStringList Listed(const QStringList& port) {
    // A message in several parts is represented by its first slot only, so the demo store gives 1,
    // 2, 3, 4 and no 5.
    QStringList firsts;
    for (const QJsonObject& o :
         RunCli(QStringList{QStringLiteral("--json")} + port + QStringList{QStringLiteral("sms"), QStringLiteral("list")})
             .Objects())
        firsts << QString::number(o[QStringLiteral("index")].toInt());
    return firsts;
}

} // namespace

// The demo store: 1, 2, 3 alone, and one message in two parts at 4 and 5.
// The window's inbox deletes the same parts (test_sms_page,
// shouldDeleteEveryPartOfALongMessage).
void TestCliE2e::shouldTreatALongMessageAsOneWhicheverPartIsNamed_data() {
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QStringList>("parts");  // the message's parts, as reported
    QTest::addColumn<QStringList>("after");  // the messages listed afterwards
    // The 4 in this list stands for the whole long message. After a read it must still be there,
    // and after a delete by either part it must be gone, with no half of it listed under 5.
    const QStringList all{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    const QStringList short3{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    const QStringList long2{QStringLiteral("4"), QStringLiteral("5")};
    QTest::newRow("read by its first part") << "read" << "4" << long2 << all;
    QTest::newRow("read by its second part") << "read" << "5" << long2 << all;
    QTest::newRow("delete by its first part") << "delete" << "4" << long2 << short3;
    QTest::newRow("delete by its second part") << "delete" << "5" << long2 << short3;
    // A message in a single part is reported in the same form, as a list with one index.
    QTest::newRow("a message in one part") << "delete" << "2" << QStringList{QStringLiteral("2")}
                                           << QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")};
}

void TestCliE2e::shouldTreatALongMessageAsOneWhicheverPartIsNamed() {
    QFETCH(QString, verb);
    QFETCH(QString, index);
    QFETCH(QStringList, parts);
    QFETCH(QStringList, after);
    Sim sim;
    QVERIFY(sim.Start({QStringLiteral("--inbox-demo")}));
    const QStringList port{QStringLiteral("--port"), sim.path};
    const CliResult r =
        RunCli(QStringList{QStringLiteral("--json")} + port + QStringList{QStringLiteral("sms"), verb, index});
    QCOMPARE(r.exit, 0);
    const QList<QJsonObject> objects = r.Objects();
    QCOMPARE(objects.size(), 1);
    // Both slots must be reported whichever was named. For "delete 5" that shows that slot 4 went
    // too, and did not stay behind as a torn message.
    QCOMPARE(Ints(objects[0][QStringLiteral("indexes")].toArray()), parts);
    if (verb == QLatin1String("read")) {
        // The whole text, nothing marked missing.
        QCOMPARE(objects[0][QStringLiteral("missing")].toInt(), 0);
        QCOMPARE(objects[0][QStringLiteral("missing_parts")].toArray(), QJsonArray());
        QVERIFY(objects[0][QStringLiteral("text")].toString().endsWith(QStringLiteral("感谢您的使用！")));
        // The T between date and time marks the ISO form, in place of the module's own notation.
        QVERIFY(objects[0][QStringLiteral("time")].toString().contains(QLatin1Char('T')));
    }
    // Checking the store after a read as well shows that looking at a message removes nothing.
    QCOMPARE(Listed(port), after);
}

void TestCliE2e::shouldLeaveAnUnreadMessageUnreadWhenListedTwice() {
    Sim sim;
    QVERIFY(sim.Start({QStringLiteral("--inbox-demo")}));
    const QStringList port{QStringLiteral("--port"), sim.path};
    auto status = [&port](const QStringList& how) {
        const QList<QJsonObject> objects =
            RunCli(QStringList{QStringLiteral("--json")} + port + how).Objects();
        // With no object printed the status is an empty string, which equals neither "read" nor
        // "unread", so a failed run fails the comparison.
        return objects.isEmpty() ? QString() : objects[0][QStringLiteral("status")].toString();
    };
    const QStringList read2{QStringLiteral("sms"), QStringLiteral("read"), QStringLiteral("2")};
    // Each look sees the mark the one before saw; the listing's own answer
    // shows whether a look spent it.
    const struct {
        // seen is the status printed by that same run, thus the state before it took effect. The
        // run with --mark-read still says "unread", and only the one after it says "read".
        QStringList how;
        const char* seen;
    } steps[] = {
        {read2, "unread"},
        {read2, "unread"},
        {QStringList{QStringLiteral("--mark-read")} + read2, "unread"},
        {read2, "read"},
    };
    // Listing twice: message 2 stays unread.
    for (int k = 0; k < 2; ++k) {
        const QList<QJsonObject> objects =
            RunCli(QStringList{QStringLiteral("--json")} + port + QStringList{QStringLiteral("sms"), QStringLiteral("list")})
                .Objects();
        // The size is checked before objects[1] is touched, which is the message in slot 2.
        QCOMPARE(objects.size(), 4);
        QCOMPARE(objects[1][QStringLiteral("status")].toString(), QStringLiteral("unread"));
    }
    // The steps work on one store and must run in this order: the last one sees "read" only
    // because of the --mark-read before it.
    for (const auto& step : steps)
        QCOMPARE(status(step.how), QString::fromLatin1(step.seen));
}

void TestCliE2e::shouldSendSevenBitWhenTheTextAllows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ucs2");
    QTest::addColumn<int>("parts");
    QTest::addColumn<QString>("coding");
    // 160 characters of the 7-bit alphabet are exactly what one message holds.
    const QString a(160, QLatin1Char('a'));
    QTest::newRow("160 in 7-bit: one") << a << false << 1 << "gsm7";
    // One more and the text is split. Each part then carries a header and holds only 153, so 161
    // becomes 153 + 8.
    QTest::newRow("161 in 7-bit: two") << a + QLatin1Char('a') << false << 2 << "gsm7";
    // The euro sign is in the extension table and is sent as an escape and a character. 159 + 2 =
    // 161 units need two parts, although the text has only 160 characters.
    QTest::newRow("a euro sign counts two") << QString(159, QLatin1Char('a')) + QChar(0x20AC) << false << 2 << "gsm7";
    // A single character outside the 7-bit alphabet turns the whole text to UCS-2, where one
    // message holds 70. These 71 characters are cut into 67 + 4.
    QTest::newRow("a Chinese character: UCS-2") << QStringLiteral("你") + QString(70, QLatin1Char('a')) << false << 2
                                                << "ucs2";
    // The text that fits one message in 7-bit takes three when UCS-2 is forced: 67 + 67 + 26.
    QTest::newRow("--ucs2: three") << a << true << 3 << "ucs2";
}

void TestCliE2e::shouldSendSevenBitWhenTheTextAllows() {
    QFETCH(QString, text);
    QFETCH(bool, ucs2);
    QFETCH(int, parts);
    QFETCH(QString, coding);
    Sim sim;
    QVERIFY(sim.Start({}));
    QStringList args{QStringLiteral("--json"), QStringLiteral("--port"), sim.path, QStringLiteral("sms"),
                     QStringLiteral("send"), QStringLiteral("+86 139-1234-5678"), text};
    if (ucs2)
        args << QStringLiteral("--ucs2");
    const CliResult r = RunCli(args);
    QCOMPARE(r.exit, 0);
    const QJsonObject o = r.Objects().value(0);
    QCOMPARE(o[QStringLiteral("parts")].toInt(), parts);
    QCOMPARE(o[QStringLiteral("coding")].toString(), coding);
    // The blank and the dashes typed in the number are dropped, and the plus sign stays.
    QCOMPARE(o[QStringLiteral("number")].toString(), QStringLiteral("+8613912345678"));
    // The recipient's phone gets the text whole.
    QVERIFY(sim.WaitSays("SMS to +8613912345678"));
    // The end of the text is looked for, since that is the piece missing when a later part is
    // lost.
    QVERIFY(sim.WaitSays(text.right(20).toUtf8()));
}

void TestCliE2e::shouldResumeThePartsLeftUnderTheSameReference() {
    Sim sim;
    QVERIFY(sim.Start({}));
    sim.Command("refuse-part 3 500");
    QVERIFY(sim.WaitSays("will be refused"));
    // 65 characters eight times make 520. At 153 a part that is four parts, the last with 61, so
    // the refused third one leaves another after it that was never tried.
    const QString text = QStringLiteral("Part of a long message that the network stops at its third part. ").repeated(8);
    // The two runs share these arguments. The number and the text are repeated as well, so the
    // message is cut in the same way and the parts of both runs fit together.
    const QStringList send{QStringLiteral("--json"), QStringLiteral("--port"), sim.path, QStringLiteral("sms"),
                           QStringLiteral("send"), QStringLiteral("--centre"), QStringLiteral("+8613800100500")};
    const CliResult first = RunCli(send + QStringList{QStringLiteral("+8613912345678"), text});
    QCOMPARE(first.exit, 1);
    const QJsonObject o = first.Objects().value(0);
    QCOMPARE(o[QStringLiteral("ok")].toBool(true), false);
    QVERIFY(!o[QStringLiteral("error")].toString().isEmpty());
    QCOMPARE(o[QStringLiteral("parts")].toInt(), 2);
    QCOMPARE(o[QStringLiteral("references")].toArray().size(), 2);
    // Two parts went, the third failed and the message needed four, so parts 3 and 4 are what
    // remains to be sent.
    QCOMPARE(o[QStringLiteral("failed_part")].toInt(), 3);
    QCOMPARE(o[QStringLiteral("total")].toInt(), 4);
    QVERIFY(o[QStringLiteral("reason")].toString().contains(QStringLiteral("500")));
    const QString resume = o[QStringLiteral("resume")].toString();
    // The value for --resume is the message's reference, a colon and the first part still to send:
    // with reference 57 it would be "57:3". It is passed on unchanged.
    QCOMPARE(resume, QStringLiteral("%1:3").arg(o[QStringLiteral("reference")].toInt()));

    const CliResult rest =
        RunCli(send + QStringList{QStringLiteral("--resume"), resume, QStringLiteral("+8613912345678"), text});
    QCOMPARE(rest.exit, 0);
    // "parts" counts what this run sent, namely the third and the fourth, not the four of the
    // whole message.
    QCOMPARE(rest.Objects().value(0)[QStringLiteral("parts")].toInt(), 2);
    // The phone joins the four parts into one message.
    QVERIFY(sim.WaitSays(QStringLiteral("[4 parts, reference %1]").arg(o[QStringLiteral("reference")].toInt()).toUtf8()));
}

void TestCliE2e::shouldExitByCause_data() {
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QByteArray>("simCommand"); // typed into the simulator first
    QTest::addColumn<QStringList>("args");      // after --port
    QTest::addColumn<bool>("vanish");           // the device goes while the client runs
    QTest::addColumn<int>("exit");
    // Left empty, this checks nothing, as every string contains the empty one. Such rows test only
    // the exit code and the language of stderr.
    QTest::addColumn<QString>("says");          // on stderr
    const QStringList none;
    QTest::newRow("success") << none << QByteArray() << QStringList{QStringLiteral("at"), QStringLiteral("AT")}
                             << false << 0 << QString();
    QTest::newRow("the module's error")
        << none << QByteArray() << QStringList{QStringLiteral("at"), QStringLiteral("AT+CPIN=1234")} << false << 1
        << QStringLiteral("+CME ERROR: 3");
    QTest::newRow("no answer in time")
        << none << QByteArray("silent AT") << QStringList{QStringLiteral("at"), QStringLiteral("AT"), QStringLiteral("--timeout"), QStringLiteral("0.5")}
        << false << 1 << QStringLiteral("did not answer in time");
    // Bytes do arrive in this row, unlike in the one before, and the hint must tell the user so by
    // pointing to --baud and not to a silent module.
    QTest::newRow("junk at a wrong baud rate")
        << QStringList{QStringLiteral("--garbled")} << QByteArray() << QStringList{QStringLiteral("at"), QStringLiteral("AT"), QStringLiteral("--timeout"), QStringLiteral("0.5")}
        << false << 1 << QStringLiteral("--baud");
    QTest::newRow("no SIM: the store refused")
        << QStringList{QStringLiteral("--sim"), QStringLiteral("none")} << QByteArray()
        << QStringList{QStringLiteral("sms"), QStringLiteral("list")} << false << 1 << QStringLiteral("+CMS ERROR: 310");
    // The command "at" without its argument is a mistake in the call and not of the module, so the
    // code is 2 even though the simulator is ready.
    QTest::newRow("usage") << none << QByteArray() << QStringList{QStringLiteral("at")} << false << 2 << QString();
    // Alone among these rows, this one removes the device while the client runs. The exit code is
    // 3, the same as for a port that could not be opened.
    QTest::newRow("the port lost during watch")
        << none << QByteArray() << QStringList{QStringLiteral("watch")} << true << 3 << QStringLiteral("disconnected");
}

void TestCliE2e::shouldExitByCause() {
    QFETCH(QStringList, simArgs);
    QFETCH(QByteArray, simCommand);
    QFETCH(QStringList, args);
    QFETCH(bool, vanish);
    QFETCH(int, exit);
    QFETCH(QString, says);
    Sim sim;
    QVERIFY(sim.Start(simArgs));
    if (!simCommand.isEmpty()) {
        sim.Command(simCommand);
        // Commands are taken in order: once this one is answered, so was the fault.
        sim.Command("csq 24");
        QVERIFY(sim.WaitSays("signal: 24"));
    }
    // In the C locale: what a script under cron reads (English).
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These variables take precedence over LANG. If the machine running the test had one of them
    // set, the LANG=C below would not decide the language.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    cli.setProcessEnvironment(env);
    // No --lang is given, since the language chosen from the environment is what the test looks
    // at.
    cli.start(QStringLiteral(QUILLET_CLI_EXE), QStringList{QStringLiteral("--port"), sim.path} + args);
    QVERIFY(cli.waitForStarted(kGenerous));
    if (vanish) {
        // Once watch prints what the module reports, the device goes.
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains("RING") && t.elapsed() < kGenerous) {
            // Sent again in each round, because a code that comes before the client has opened the
            // port is lost. Once RING is printed, watch is known to be running on the device.
            sim.Command("urc RING");
            cli.waitForReadyRead(200);
            out += cli.readAllStandardOutput();
        }
        QVERIFY(out.contains("RING"));
        sim.Command("vanish");
    }
    QVERIFY(cli.waitForFinished(kGenerous * 3));
    // The exit code has a meaning only after a normal exit, so this is checked before it.
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QVERIFY2(cli.exitCode() == exit, qPrintable(QString::number(cli.exitCode()) + QLatin1Char(' ') + err));
    QVERIFY2(err.contains(says), qPrintable(err));
    for (const QChar c : err)
        QVERIFY2(c.unicode() < 0x2E80, qPrintable(err)); // English, not Chinese
}

void TestCliE2e::shouldPrintTheExchangeWhenVerboseAndNothingWhenQuiet() {
    Sim sim;
    QVERIFY(sim.Start({}));
    const CliResult verbose =
        RunCli({QStringLiteral("--verbose"), QStringLiteral("--port"), sim.path, QStringLiteral("at"), QStringLiteral("AT+CSQ")});
    QCOMPARE(verbose.exit, 0);
    // Time-stamped with its zone, the command and each reply line.
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(Z|[+-]\\d\\d:\\d\\d) "));
    const QStringList lines = verbose.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three at least: the command, the +CSQ line and the final OK.
    QVERIFY2(lines.size() >= 3, qPrintable(verbose.err));
    for (const QString& line : lines)
        QVERIFY2(stamp.match(line).hasMatch(), qPrintable(line));
    // The command typed must be the first thing sent, so "at" does not ask the module anything
    // else beforehand.
    QVERIFY(lines[0].endsWith(sim.path + QStringLiteral(" > AT+CSQ")));
    QVERIFY(verbose.err.contains(QStringLiteral(" < +CSQ: 24,0")));
    QVERIFY(verbose.err.contains(QStringLiteral(" < OK")));
    // --verbose adds the exchange on stderr only; the result on stdout is still there for a
    // script.
    QVERIFY(verbose.out.contains(QStringLiteral("+CSQ: 24,0")));

    // Both spellings must silence both streams. The exit code is then all that a caller gets, so
    // it is checked first.
    for (const char* quiet : {"--quiet", "-q"}) {
        const CliResult r = RunCli({QString::fromLatin1(quiet), QStringLiteral("--port"), sim.path, QStringLiteral("at"),
                                    QStringLiteral("AT")});
        QCOMPARE(r.exit, 0);
        QVERIFY2(r.out.isEmpty() && r.err.isEmpty(), qPrintable(r.out + r.err));
    }
}

// No window system is needed, only the event loop of a QCoreApplication. The .moc include must
// follow, because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestCliE2e)
#include "test_cli_e2e.moc"
