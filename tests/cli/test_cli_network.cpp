// quillet-cli with network serial ports: the built program against the
// simulator behind ser2net (started here on 127.0.0.1, rfc2217 and raw), and
// the bench's list of ports read from a file.
#include "cli/CliOptions.h"
#include "sim/SimulatorHost.h"
#include "support/Ser2Net.h"
#include "support/CliRun.h"
#include "support/SimProgram.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using testsupport::CliResult;
using testsupport::RunCli;

constexpr int kGenerous = testsupport::kSimGenerous;



sim::SimOptions FastSim() {
    sim::SimOptions o;
    o.replyDelayMs = 5;
    return o;
}

} // namespace

class TestCliNetwork : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void shouldReadAListOfPorts_data();
    void shouldReadAListOfPorts();
    void shouldCheckEveryBoardOfAListThroughSer2Net();
    void shouldIdentifyAndSendAnSmsThroughRfc2217();
    void shouldTellALinkThatCannotBeMadeAsAFailedOpen();
    void shouldTellTheCutLinkWhenSer2NetStops();

private:
    std::vector<std::unique_ptr<sim::SimulatorHost>> m_sims;
    std::unique_ptr<testsupport::Ser2Net> m_ser2net;
    QTemporaryDir m_dir;
};

void TestCliNetwork::init() {
    if (QByteArray(QTest::currentTestFunction()) == "shouldReadAListOfPorts")
        return; // no server needed
    if (testsupport::Ser2Net::Program().isEmpty())
        QSKIP(qPrintable(testsupport::Ser2Net::NotInstalled()));
    QStringList devices;
    for (int i = 0; i < 2; ++i) {
        m_sims.push_back(std::make_unique<sim::SimulatorHost>(FastSim()));
        QVERIFY(m_sims.back()->Start());
        devices << m_sims.back()->DevicePath();
    }
    m_ser2net = std::make_unique<testsupport::Ser2Net>();
    QString error;
    QVERIFY2(m_ser2net->Start(devices, &error), qPrintable(error));
}

void TestCliNetwork::cleanup() {
    m_ser2net.reset();
    m_sims.clear();
}

void TestCliNetwork::shouldReadAListOfPorts_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("problem");
    QTest::newRow("bench") << QByteArray("# bench 1\n\nrfc2217://bench:7001  # board 1\r\nsocket://10.0.0.5:7002\n"
                                         "/dev/ttyUSB0\nrfc2217://bench:7001\n")
                           << QStringList{QStringLiteral("rfc2217://bench:7001"), QStringLiteral("socket://10.0.0.5:7002"),
                                          QStringLiteral("/dev/ttyUSB0")}
                           << QString();
    QTest::newRow("only comments") << QByteArray("# none yet\n   \n") << QStringList() << QString();
    QTest::newRow("bad name") << QByteArray("rfc2217://bench:7001\nrfc2217://bench\n") << QStringList()
                              << QStringLiteral("第 2 行");
}

void TestCliNetwork::shouldReadAListOfPorts() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, ports);
    QFETCH(QString, problem);
    QStringList got;
    const QString error = ParsePortList(text, &got);
    if (!problem.isEmpty()) {
        QVERIFY2(error.startsWith(problem), qPrintable(error));
        return;
    }
    QCOMPARE(error, QString());
    QCOMPARE(got, ports);
}

void TestCliNetwork::shouldCheckEveryBoardOfAListThroughSer2Net() {
    const QString file = m_dir.filePath(QStringLiteral("bench.txt"));
    QFile list(file);
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("# the bench\n" + m_ser2net->Rfc2217Url(0).toUtf8() + "\n" + m_ser2net->RawUrl(1).toUtf8() +
               "   # the raw one\n");
    list.close();
    const CliResult r = RunCli({QStringLiteral("--json"), QStringLiteral("--ports-from"), file, QStringLiteral("health")});
    QCOMPARE(r.exit, 0);
    const QList<QJsonObject> objects = r.Objects();
    QCOMPARE(objects.size(), 2);
    QCOMPARE(objects[0][QStringLiteral("port")].toString(), m_ser2net->Rfc2217Url(0));
    QCOMPARE(objects[1][QStringLiteral("port")].toString(), m_ser2net->RawUrl(1));
    for (const QJsonObject& o : objects) {
        QCOMPARE(o[QStringLiteral("good")].toBool(), true);
        QCOMPARE(o[QStringLiteral("operator")].toString(), QStringLiteral("CHINA MOBILE"));
    }
    for (const auto& sim : m_sims)
        QVERIFY(sim->Received().contains("AT+CSQ\r\n"));
}

void TestCliNetwork::shouldIdentifyAndSendAnSmsThroughRfc2217() {
    const CliResult id = RunCli({QStringLiteral("--json"), QStringLiteral("--port"), m_ser2net->Rfc2217Url(0),
                                 QStringLiteral("identify")});
    QCOMPARE(id.exit, 0);
    QCOMPARE(id.Objects().size(), 1);
    QCOMPARE(id.Objects()[0][QStringLiteral("model")].toString(), QStringLiteral("SIMCOM_SIM900"));
    QCOMPARE(id.Objects()[0][QStringLiteral("imsi")].toString(), QStringLiteral("460001234567890"));

    m_sims[0]->ClearReceived();
    const CliResult sms = RunCli({QStringLiteral("--port"), m_ser2net->Rfc2217Url(0), QStringLiteral("sms"),
                                  QStringLiteral("send"), QStringLiteral("--centre"), QStringLiteral("+8613800100500"),
                                  QStringLiteral("+8613912345678"), QStringLiteral("Bench board 1 over the network")});
    QVERIFY2(sms.exit == 0, qPrintable(sms.err));
    const QByteArray got = m_sims[0]->Received();
    QVERIFY2(got.contains("AT+CMGS="), got.constData());
    // The PDU ends with Ctrl-Z: nothing of the framing reached the module.
    QVERIFY(got.contains('\x1A'));
    QVERIFY(!got.contains('\xFF'));
}

void TestCliNetwork::shouldTellALinkThatCannotBeMadeAsAFailedOpen() {
    const QString refused = QStringLiteral("rfc2217://127.0.0.1:%1").arg(testsupport::Ser2Net::FreePort());
    const CliResult r = RunCli({QStringLiteral("--port"), refused, QStringLiteral("identify")});
    QVERIFY2(r.exit == 3, qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("打开串口失败")) && r.err.contains(QStringLiteral("拒绝了连接")),
             qPrintable(r.err));
    const CliResult bad = RunCli({QStringLiteral("--port"), QStringLiteral("socket://bench"), QStringLiteral("health")});
    QCOMPARE(bad.exit, 2);
    QVERIFY2(bad.err.contains(QStringLiteral("socket://bench")), qPrintable(bad.err));
}

void TestCliNetwork::shouldTellTheCutLinkWhenSer2NetStops() {
    QProcess cli;
    const CliResult r = RunCli({QStringLiteral("--port"), m_ser2net->RawUrl(0), QStringLiteral("watch")}, &cli, [&] {
        // Watching: a report of the module comes through the link first.
        QElapsedTimer t;
        t.start();
        QByteArray seen;
        while (!seen.contains("RING") && t.elapsed() < kGenerous) {
            m_sims[0]->SendUrc("RING");
            cli.waitForReadyRead(200);
            seen += cli.readAllStandardOutput();
        }
        QVERIFY(seen.contains("RING"));
        m_ser2net->Stop();
    });
    QCOMPARE(r.exit, 3); // the port's trouble, as a local port lost during watch
    QVERIFY2(r.err.contains(QStringLiteral("串口设备已断开")) && r.err.contains(QStringLiteral("断开了连接")),
             qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestCliNetwork)
#include "test_cli_network.moc"
