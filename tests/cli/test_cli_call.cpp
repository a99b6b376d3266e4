// quillet-cli call and answer end to end: the built program against
// quillet-sim over its pseudo-terminal, in the SIM900 and the A7670 models,
// with the simulator playing the far end: what the client prints, its exit
// code, the tones the simulator received, and the module left idle.
#include "support/CliRun.h"
#include "support/SimProgram.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

namespace {

using testsupport::CliResult;
using testsupport::RunCli;

// An upper limit in milliseconds, not a pause: the waits that use it return as soon as their
// condition holds, so a passing run does not spend it.
constexpr int kGenerous = testsupport::kSimGenerous;

// A quillet-sim process whose far end answers 0.2 s after the dial unless
// the arguments say otherwise.
struct Sim : testsupport::SimProcess {
    // extra goes behind the defaults, and that order matters. A row that passes --far-end-delay
    // 600000 puts the option on the command line twice, and its own value, the later one, has to
    // replace the 200 given here.
    bool Start(const QString& model, const QStringList& extra) {
        return SimProcess::Start(QUILLET_SIM_EXE,
                                 QStringList{QStringLiteral("--quiet"), QStringLiteral("--reply-delay"),
                                             QStringLiteral("5"), QStringLiteral("--far-end-delay"),
                                             QStringLiteral("200"), QStringLiteral("--model"), model} +
                                     extra);
    }
    // The keys the simulated module took with AT+VTS since it started.
    QByteArray Tones() {
        // The collected output is dropped before the question is typed, so a "tones: " line from
        // an earlier call cannot be taken for the answer to this one.
        said.clear();
        Command("tones");
        return LineAfter("tones: ");
    }
};

// Anchored at both ends, with exactly three digits of milliseconds and a zone that may not be left
// out: 2027-01-03T21:00:00.000+08:00 matches, the same time without its +08:00 does not.
const QRegularExpression kIsoTime(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(Z|[+-]\\d\\d:\\d\\d)$"));

// The module has no call left: AT+CLCC lists none.
bool ModuleIdle(const Sim& sim, QString* said) {
    // The question goes through a second run of the client, so the run under test must have ended
    // and let go of the port first. said is filled before the checks, so the caller can print it
    // whichever way they turn out.
    const CliResult r = RunCli({QStringLiteral("--json"), QStringLiteral("--port"), sim.path, QStringLiteral("at"),
                                QStringLiteral("AT+CLCC")});
    *said = r.out + r.err;
    // Not being able to ask counts as not idle: a failed AT+CLCC must not pass for an empty call
    // list. The size check also guards the [0] below.
    if (r.exit != 0 || r.Objects().size() != 1)
        return false;
    for (const QJsonValue& line : r.Objects()[0][QStringLiteral("lines")].toArray())
        if (line.toString().startsWith(QStringLiteral("+CLCC:")))
            return false;
    return true;
}

// Reads the client's stderr until it holds every needle in order.
bool ErrSays(QProcess& cli, QByteArray& err, const QList<QByteArray>& needles) {
    // One clock covers all needles together. The text read is added to the caller's err and never
    // dropped, so the caller can go on appending to it and search the whole exchange later.
    QElapsedTimer t;
    t.start();
    auto found = [&] {
        // Each search starts where the previous needle was found, so for {"> ATA", "< OK"} an OK
        // that answered an earlier command does not count. It starts at that needle's first byte,
        // not behind it, so the same needle given twice would be satisfied by one occurrence.
        qsizetype from = 0;
        for (const QByteArray& n : needles) {
            from = err.indexOf(n, from);
            if (from < 0)
                return false;
        }
        return true;
    };
    // The client's exit ends the wait as well: a client that failed early fails the test at once
    // instead of after the full limit.
    while (!found() && t.elapsed() < kGenerous && cli.state() != QProcess::NotRunning) {
        // The wait is for the current read channel, which is stdout unless changed, while the
        // needles come on stderr. Qt collects stderr meanwhile, and the short slice makes sure it
        // is looked at every 100 ms.
        cli.waitForReadyRead(100);
        err += cli.readAllStandardError();
    }
    return found();
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The tests that need a module start a simulator of their own, so a fault or a call
// set up in one cannot reach the next.
class TestCliCall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shouldFollowADialledCall_data();
    void shouldFollowADialledCall();
    void shouldSayWhenAndHowLongInWords();
    void shouldAnswerAnIncomingCall_data();
    void shouldAnswerAnIncomingCall();
    void shouldTellACallEndedByTheCallerAfterTheAnswer();
    void shouldSayWhenNoCallCame();
    void shouldHangUpFirstWhenStopped();
    void shouldTellThePortLostDuringACall();
    void shouldRefuseWhatCannotBeCalled_data();
    void shouldRefuseWhatCannotBeCalled();
    void shouldExplainCallsInHelp();
};

void TestCliCall::shouldFollowADialledCall_data() {
    QTest::addColumn<QString>("model");
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QStringList>("cliArgs"); // after "call 10086"
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("endedBy"); // "" for null
    QTest::addColumn<QString>("tones");
    // Four stories for each of the two models make eight rows; the two rows after the loop run on
    // the SIM900 only.
    for (const char* model : {"sim900", "a7670"}) {
        const QString m = QLatin1String(model);
        auto row = [&](const char* story) -> QTestData& { return QTest::addRow("%s, %s", model, story); };
        row("answered, hung up here after --for, tones in order")
            << m << QStringList{}
            << QStringList{QStringLiteral("--for"), QStringLiteral("0.5"), QStringLiteral("--dtmf"), QStringLiteral("1#*9")}
            << 0 << QStringLiteral("hung-up-here") << QStringLiteral("here") << QStringLiteral("1#*9");
        // The client would stay for 60 s, so a run that ends soon with exit 0 shows that it
        // noticed the far end's hang-up and did not wait out its own time.
        row("answered, the far end hangs up first")
            << m << QStringList{QStringLiteral("--hang-up-after"), QStringLiteral("300")}
            << QStringList{QStringLiteral("--for"), QStringLiteral("60")} << 0 << QStringLiteral("hung-up-far-end")
            << QStringLiteral("far-end") << QString();
        row("busy") << m << QStringList{QStringLiteral("--far-end"), QStringLiteral("busy")} << QStringList{} << 1
                    << QStringLiteral("busy") << QStringLiteral("far-end") << QString();
        row("no answer") << m << QStringList{QStringLiteral("--far-end"), QStringLiteral("no-answer")} << QStringList{}
                         << 1 << QStringLiteral("no-answer") << QStringLiteral("far-end") << QString();
    }
    // The far end rings on (for ten minutes): the client gives up and hangs up.
    QTest::addRow("sim900, not answered within --timeout")
        << QStringLiteral("sim900") << QStringList{QStringLiteral("--far-end-delay"), QStringLiteral("600000")}
        << QStringList{QStringLiteral("--timeout"), QStringLiteral("0.5")} << 1
        << QStringLiteral("not-answered-in-time") << QStringLiteral("here") << QString();
    // The reason "error" does double duty: it is the value expected in the JSON, and it tells the
    // test to set the fault before dialling. Nobody ended a call that was never made, hence the
    // empty endedBy.
    QTest::addRow("sim900, the module refuses the dial")
        << QStringLiteral("sim900") << QStringList{}
        << QStringList{QStringLiteral("--for"), QStringLiteral("0.5")} << 1 << QStringLiteral("error") << QString()
        << QString();
}

void TestCliCall::shouldFollowADialledCall() {
    QFETCH(QString, model);
    QFETCH(QStringList, simArgs);
    QFETCH(QStringList, cliArgs);
    QFETCH(int, exit);
    QFETCH(QString, reason);
    QFETCH(QString, endedBy);
    QFETCH(QString, tones);
    Sim sim;
    QVERIFY(sim.Start(model, simArgs));
    const bool refused = reason == QLatin1String("error");
    if (refused) {
        // The fault is tied to the exact line the client sends, with the semicolon that makes ATD
        // a voice call, and it has to be in place before the client starts.
        sim.Command("error ATD10086;");
        // Commands are taken in order: once this one is answered, so was the fault.
        sim.Command("csq 24");
        QVERIFY(sim.WaitSays("signal: 24"));
    }
    const CliResult r = RunCli(QStringList{QStringLiteral("--json"), QStringLiteral("--port"), sim.path,
                                           QStringLiteral("call"), QStringLiteral("10086")} +
                               cliArgs);
    // The exit code is compared by hand so that a mismatch prints what the client said on both
    // streams; QCOMPARE would show the two numbers alone.
    QVERIFY2(r.exit == exit, qPrintable(QString::number(r.exit) + QLatin1Char(' ') + r.out + r.err));
    QCOMPARE(r.Objects().size(), 1);
    const QJsonObject o = r.Objects()[0];
    const QString json = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    // Presence is checked before any value: reading a missing key gives a default, so an absent
    // "tones" would compare equal to the empty string that the rows without --dtmf expect.
    for (const char* field : {"ok", "number", "answered", "answered_at", "duration_s", "ended_by", "reason", "tones",
                              "family", "port"})
        QVERIFY2(o.contains(QLatin1String(field)), field);
    QCOMPARE(o[QStringLiteral("port")].toString(), sim.path);
    QCOMPARE(o[QStringLiteral("number")].toString(), QStringLiteral("10086"));
    QCOMPARE(o[QStringLiteral("family")].toString(), model == QLatin1String("sim900") ? QStringLiteral("SIM900")
                                                                                     : QStringLiteral("A76xx"));
    QCOMPARE(o[QStringLiteral("ok")].toBool(), exit == 0);
    QCOMPARE(o[QStringLiteral("reason")].toString(), reason);
    // An empty column asks for a JSON null, not for an empty string.
    QVERIFY2(endedBy.isEmpty() ? o[QStringLiteral("ended_by")].isNull()
                               : o[QStringLiteral("ended_by")].toString() == endedBy,
             qPrintable(json));
    // In these rows a call was answered exactly when the exit code is 0. A row for an answered
    // call that ends in failure, such as a lost port, would need a column of its own.
    const bool answered = exit == 0;
    QCOMPARE(o[QStringLiteral("answered")].toBool(), answered);
    if (answered) {
        QVERIFY2(kIsoTime.match(o[QStringLiteral("answered_at")].toString()).hasMatch(), qPrintable(json));
        QVERIFY2(o[QStringLiteral("duration_s")].toDouble() > 0, qPrintable(json));
        // Only a call ended here has a known minimum. When the far end hangs up first, the length
        // is whatever it allowed, so just being above zero is asked.
        if (reason == QLatin1String("hung-up-here")) // it stayed as long as asked
            QVERIFY2(o[QStringLiteral("duration_s")].toDouble() >= 0.5, qPrintable(json));
        QVERIFY(!o.contains(QStringLiteral("error")));
    } else {
        QVERIFY(o[QStringLiteral("answered_at")].isNull());
        QVERIFY(o[QStringLiteral("duration_s")].isNull());
        QVERIFY2(!o[QStringLiteral("error")].toString().isEmpty(), qPrintable(json));
    }
    if (refused)
        QVERIFY2(o[QStringLiteral("explanation")].toArray().size() == 1, qPrintable(json));
    // Each key reached the module as AT+VTS, in order, and only once.
    QCOMPARE(o[QStringLiteral("tones")].toString(), tones);
    // The client's report and the simulator's record are compared with the same expected string,
    // so a key reported but not sent, or sent twice, shows up. Without --dtmf both must be empty.
    QCOMPARE(QString::fromLatin1(sim.Tones()), tones);
    // Nothing is left standing: hung up here, by the far end, or never made.
    QString said;
    QVERIFY2(ModuleIdle(sim, &said), qPrintable(said));
}

void TestCliCall::shouldSayWhenAndHowLongInWords() {
    // What a person reads: the number, the time of the answer, the length,
    // the tones and who ended it, in the user's language.
    Sim sim;
    QVERIFY(sim.Start(QStringLiteral("a7670"), {}));
    // The number is typed with a dash, yet the output must name 10086: the separator is gone
    // before the number is shown or dialled.
    const CliResult r = RunCli({QStringLiteral("--port"), sim.path, QStringLiteral("call"), QStringLiteral("100-86"),
                                QStringLiteral("--for"), QStringLiteral("0.5"), QStringLiteral("--dtmf"), QStringLiteral("1#")});
    QVERIFY2(r.exit == 0, qPrintable(r.out + r.err));
    QVERIFY2(r.out.startsWith(sim.path + QStringLiteral(": 呼叫 10086: 已接通\n")), qPrintable(r.out));
    // kIsoTime cannot serve here, because it is anchored to a whole string. The newlines in this
    // pattern tie the label, its indent and the time to one line of their own.
    const QRegularExpression answeredAt(QStringLiteral("\n  接通时间: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(Z|[+-]\\d\\d:\\d\\d)\n"));
    QVERIFY2(answeredAt.match(r.out).hasMatch(), qPrintable(r.out));
    // The pattern leaves room up to 00:09, since a slow machine may stretch the half second asked
    // for. The length is shown twice, as minutes and seconds and as seconds with one decimal.
    QVERIFY2(QRegularExpression(QStringLiteral("\n  通话时长: 00:0\\d \\(\\d+\\.\\d 秒\\)\n")).match(r.out).hasMatch(),
             qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("\n  按键音: 1#\n")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("\n  结束: 本方挂断 (--for 0.5 秒已到)\n")), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("\n  模块系列: A76xx")), qPrintable(r.out));
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));

    // Not answered: the reason on stdout, and as the error on stderr.
    sim.Command("far-end busy 100");
    // The same simulator takes the second call, now told to be busy. The failure must be readable
    // on both streams: a person looks at stdout, a script that keeps only the errors sees stderr.
    const CliResult busy = RunCli({QStringLiteral("--lang=en"), QStringLiteral("--port"), sim.path,
                                   QStringLiteral("call"), QStringLiteral("10086")});
    QVERIFY2(busy.exit == 1, qPrintable(busy.out + busy.err));
    QVERIFY2(busy.out.contains(QStringLiteral("call 10086: not answered\n  Reason: busy\n")), qPrintable(busy.out));
    QVERIFY2(busy.err.contains(sim.path + QStringLiteral(": not answered: busy")), qPrintable(busy.err));
}

void TestCliCall::shouldAnswerAnIncomingCall_data() {
    QTest::addColumn<QString>("model");
    QTest::newRow("sim900") << QStringLiteral("sim900");
    QTest::newRow("a7670") << QStringLiteral("a7670");
}

void TestCliCall::shouldAnswerAnIncomingCall() {
    QFETCH(QString, model);
    Sim sim;
    QVERIFY(sim.Start(model, {}));
    // The caller rings on until answered: the client hears it once it listens.
    const CliResult r = RunCli({QStringLiteral("--json"), QStringLiteral("--port"), sim.path, QStringLiteral("answer"),
                                QStringLiteral("--for"), QStringLiteral("0.5")},
                               nullptr, [&sim] { sim.Command("ring +8613912345678 200 0"); });
    QVERIFY2(r.exit == 0, qPrintable(QString::number(r.exit) + QLatin1Char(' ') + r.out + r.err));
    QCOMPARE(r.Objects().size(), 1);
    const QJsonObject o = r.Objects()[0];
    const QString json = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    QCOMPARE(o[QStringLiteral("ok")].toBool(), true);
    QCOMPARE(o[QStringLiteral("answered")].toBool(), true);
    // The command line held no number, so this one can only have come from the module's report of
    // the caller, and it keeps its leading plus sign.
    QCOMPARE(o[QStringLiteral("number")].toString(), QStringLiteral("+8613912345678"));
    QCOMPARE(o[QStringLiteral("reason")].toString(), QStringLiteral("hung-up-here"));
    QCOMPARE(o[QStringLiteral("ended_by")].toString(), QStringLiteral("here"));
    QVERIFY2(kIsoTime.match(o[QStringLiteral("answered_at")].toString()).hasMatch(), qPrintable(json));
    QVERIFY2(o[QStringLiteral("duration_s")].toDouble() >= 0.5, qPrintable(json));
    QString said;
    QVERIFY2(ModuleIdle(sim, &said), qPrintable(said));
}

void TestCliCall::shouldTellACallEndedByTheCallerAfterTheAnswer() {
    Sim sim;
    QVERIFY(sim.Start(QStringLiteral("sim900"), {}));
    QProcess cli;
    cli.start(QStringLiteral(QUILLET_CLI_EXE), {QStringLiteral("--lang=zh"), QStringLiteral("--verbose"),
                                               QStringLiteral("--port"), sim.path, QStringLiteral("answer"),
                                               QStringLiteral("--for"), QStringLiteral("60")});
    // Started means that the process runs, not that it has opened the port. The caller rings on
    // until answered, so rings sent too early cost nothing.
    QVERIFY(cli.waitForStarted(kGenerous));
    sim.Command("ring 13912345678 200 0");
    // Once the module has answered ATA the call stands; then the caller ends it.
    QByteArray err;
    QVERIFY2(ErrSays(cli, err, {"> ATA", "< OK"}), err.constData());
    sim.Command("hangup");
    QVERIFY(cli.waitForFinished(kGenerous));
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    // The far end leaving before --for is up is a normal end of an answered call, so the exit code
    // stays 0.
    QVERIFY2(cli.exitCode() == 0, qPrintable(out + QString::fromUtf8(err)));
    QVERIFY2(out.startsWith(sim.path + QStringLiteral(": 来电 13912345678: 已接听\n")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("\n  结束: 对方挂断 (早于 --for 的 60 秒)\n")), qPrintable(out));
    // The rest of stderr must be added before looking for what should not be there; otherwise an
    // ATH printed after ErrSays returned would go unseen.
    err += cli.readAllStandardError();
    QVERIFY2(!err.contains("> ATH"), err.constData()); // nothing left to hang up
}

void TestCliCall::shouldSayWhenNoCallCame() {
    Sim sim;
    QVERIFY(sim.Start(QStringLiteral("sim900"), {}));
    const CliResult r = RunCli({QStringLiteral("--json"), QStringLiteral("--port"), sim.path, QStringLiteral("answer"),
                                QStringLiteral("--timeout"), QStringLiteral("0.5")});
    QCOMPARE(r.exit, 1);
    QCOMPARE(r.Objects().size(), 1);
    const QJsonObject o = r.Objects()[0];
    QCOMPARE(o[QStringLiteral("ok")].toBool(), false);
    QCOMPARE(o[QStringLiteral("answered")].toBool(), false);
    QCOMPARE(o[QStringLiteral("reason")].toString(), QStringLiteral("no-call"));
    // With no call there was no caller to name, so the number is null and not an empty string.
    QVERIFY(o[QStringLiteral("number")].isNull());
    QVERIFY(o[QStringLiteral("error")].toString().contains(QStringLiteral("0.5")));
    // A time below a millisecond is still a limit, not the 60 s default.
    const CliResult tiny = RunCli({QStringLiteral("--json"), QStringLiteral("--port"), sim.path, QStringLiteral("answer"),
                                   QStringLiteral("--timeout"), QStringLiteral("0.0004")});
    // 0.0004 s is 0.4 ms, which cut to whole milliseconds would be 0; such a zero must not turn
    // into "no limit given".
    QCOMPARE(tiny.exit, 1);
    // value(0) gives an empty object when nothing was printed, so that case fails as a plain
    // comparison and not as an index out of range.
    QCOMPARE(tiny.Objects().value(0)[QStringLiteral("reason")].toString(), QStringLiteral("no-call"));
}

void TestCliCall::shouldHangUpFirstWhenStopped() {
    Sim sim;
    QVERIFY(sim.Start(QStringLiteral("a7670"), {}));
    QProcess cli;
    cli.start(QStringLiteral(QUILLET_CLI_EXE),
              {QStringLiteral("--lang=en"), QStringLiteral("--verbose"), QStringLiteral("--json"), QStringLiteral("--port"),
               sim.path, QStringLiteral("call"), QStringLiteral("10086"), QStringLiteral("--for"), QStringLiteral("60")});
    QVERIFY(cli.waitForStarted(kGenerous));
    QByteArray err;
    // The signal must find a call that stands. With --for 60 the client would not hang up by
    // itself in the meantime, so an ATH seen afterwards is the signal's doing.
    QVERIFY2(ErrSays(cli, err, {"> ATD10086;", "VOICE CALL: BEGIN"}), err.constData());
    ::kill(static_cast<pid_t>(cli.processId()), SIGTERM);
    QVERIFY(cli.waitForFinished(kGenerous));
    err += cli.readAllStandardError();
    // 143 is 128 + 15, the shell's way of writing an end by SIGTERM. The client returns it by
    // itself after its clean-up.
    QVERIFY2(cli.exitCode() == 143, err.constData());
    QVERIFY2(err.contains("> ATH"), err.constData());
    // The whole of stdout is parsed as one document. Any second object or stray text would make
    // the parse fail and leave o empty, and the checks below would then fail.
    const QJsonObject o = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    QCOMPARE(o[QStringLiteral("ok")].toBool(), false);
    QCOMPARE(o[QStringLiteral("interrupted")].toBool(), true);
    QCOMPARE(o[QStringLiteral("signal")].toString(), QStringLiteral("SIGTERM"));
    QCOMPARE(o[QStringLiteral("answered")].toBool(), true);
    QCOMPARE(o[QStringLiteral("ended_by")].toString(), QStringLiteral("here"));
    QString said;
    QVERIFY2(ModuleIdle(sim, &said), qPrintable(said));
}

void TestCliCall::shouldTellThePortLostDuringACall() {
    Sim sim;
    QVERIFY(sim.Start(QStringLiteral("sim900"), {}));
    QProcess cli;
    cli.start(QStringLiteral(QUILLET_CLI_EXE),
              {QStringLiteral("--lang=en"), QStringLiteral("--verbose"), QStringLiteral("--json"), QStringLiteral("--port"),
               sim.path, QStringLiteral("call"), QStringLiteral("10086"), QStringLiteral("--for"), QStringLiteral("60")});
    QVERIFY(cli.waitForStarted(kGenerous));
    QByteArray err;
    // In AT+CLCC's reply 1,0,0 means call 1, dialled from here, active. Waiting for the active
    // state makes sure that the port is lost during an answered call and not while it is still
    // ringing.
    QVERIFY2(ErrSays(cli, err, {"> ATD10086;", "+CLCC: 1,0,0,"}), err.constData());
    sim.Command("vanish");
    QVERIFY(cli.waitForFinished(kGenerous));
    QCOMPARE(cli.exitCode(), 3); // the port's trouble, not the call's
    const QJsonObject o = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    QCOMPARE(o[QStringLiteral("ok")].toBool(), false);
    // The answer came before the loss, so it is still reported although the run as a whole failed.
    QCOMPARE(o[QStringLiteral("answered")].toBool(), true);
    QCOMPARE(o[QStringLiteral("reason")].toString(), QStringLiteral("port-lost"));
    QVERIFY(o[QStringLiteral("error")].toString().contains(QStringLiteral("disconnected")));
}

void TestCliCall::shouldRefuseWhatCannotBeCalled_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("said");
    // No simulator runs for these rows: the arguments alone must be enough for the refusal,
    // whatever the port is.
    const QString port = QStringLiteral("--port=/dev/null");
    auto call = [&port](std::initializer_list<QString> rest) { return QStringList{port, QStringLiteral("call")} + QStringList(rest); };
    QTest::newRow("a key AT+VTS does not take")
        << call({QStringLiteral("10086"), QStringLiteral("--dtmf"), QStringLiteral("12;3")})
        << QStringLiteral("\"12;3\" 中的 \";\" 不是按键");
    // The form with an equals sign is what passes an empty value here; a bare --dtmf at the end
    // would be an option without its value, which is a different mistake.
    QTest::newRow("no keys") << call({QStringLiteral("10086"), QStringLiteral("--dtmf=")}) << QStringLiteral("--dtmf");
    // The keys are quoted back as given, never read for place markers.
    const QString tooMany = QStringLiteral("%1#") + QString(62, QLatin1Char('1'));
    // "%1#" and 62 ones make 3 + 62 = 65 keys. The single arg() call puts the text in once, so the
    // "%1" inside it stays as typed in the expected message too.
    QTest::newRow("too many keys") << call({QStringLiteral("10086"), QStringLiteral("--dtmf"), tooMany})
                                   << QStringLiteral("\"%1\" 有 65 个").arg(tooMany);
    // After ATD10086; a module goes on reading commands on the same line, so the H would be run as
    // a hang-up. The number has to be refused as a whole, not cut at the semicolon.
    QTest::newRow("a number with a command in it")
        << call({QStringLiteral("10086;H"), QStringLiteral("--for"), QStringLiteral("1")}) << QStringLiteral("\"10086;H\"");
    QTest::newRow("letters in the number") << call({QStringLiteral("1008x6")}) << QStringLiteral("\"1008x6\"");
    QTest::newRow("no number") << call({}) << QStringLiteral("call");
    QTest::newRow("--for of nothing") << call({QStringLiteral("10086"), QStringLiteral("--for"), QStringLiteral("0")})
                                      << QStringLiteral("\"0\"");
    // One second over the limit, and the message must name the limit, 3600.
    QTest::newRow("--for too long") << call({QStringLiteral("10086"), QStringLiteral("--for"), QStringLiteral("3601")})
                                    << QStringLiteral("3600");
    // Number parsers commonly accept "nan", and every ordering comparison with it is false, so a
    // plain range check can let it through. It needs a refusal of its own.
    QTest::newRow("--for not a number") << call({QStringLiteral("10086"), QStringLiteral("--for"), QStringLiteral("nan")})
                                        << QStringLiteral("\"nan\"");
    QTest::newRow("--timeout not a number")
        << call({QStringLiteral("10086"), QStringLiteral("--timeout"), QStringLiteral("nan")}) << QStringLiteral("\"nan\"");
    // An option that belongs to another command is refused, not ignored: a script would otherwise
    // believe that its tones had been sent.
    QTest::newRow("tones when answering")
        << QStringList{port, QStringLiteral("answer"), QStringLiteral("--dtmf"), QStringLiteral("1")}
        << QStringLiteral("--dtmf 只用于 call");
    QTest::newRow("--for elsewhere")
        << QStringList{port, QStringLiteral("health"), QStringLiteral("--for"), QStringLiteral("1")}
        << QStringLiteral("--for 只用于 call 和 answer");
}

void TestCliCall::shouldRefuseWhatCannotBeCalled() {
    QFETCH(QStringList, args);
    QFETCH(QString, said);
    testsupport::VerifyRefusedAsUsage(args, said);
}

void TestCliCall::shouldExplainCallsInHelp() {
    const CliResult en = RunCli({QStringLiteral("--lang=en"), QStringLiteral("--help")});
    QCOMPARE(en.exit, 0);
    // The fragments include the defaults and the exit codes, so changing one of those in the help
    // means changing it here as well.
    for (const char* word : {"call NUMBER [--for S] [--dtmf KEYS]", "answer [--for S]", "AT+VTS", "(default 5,",
                             "default 60", "130 or 143"})
        QVERIFY2(en.out.contains(QLatin1String(word)), word);
}

// Guiless gives the tests a QCoreApplication only, so no display is needed. The .moc include below
// belongs to it: the class with Q_OBJECT is defined in this .cpp, and its meta-object code has to
// be compiled along with it.
QTEST_GUILESS_MAIN(TestCliCall)
#include "test_cli_call.moc"
