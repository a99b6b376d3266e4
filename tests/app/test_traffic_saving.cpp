// Keeping a session's traffic: the saved text and raw files hold exactly what
// went over the line, rows copy as text, a large log saves in slices, and a
// saved session replayed by quillet-sim --replay drives a new window to the
// same log.
#include "support/AppFixture.h"
#include "support/SimProgram.h"

#include "platform/SaveDialog.h"
#include "app/TrafficSaving.h"
#include "pages/CConfigPage.h"
#include "serial/Transcript.h"
#include "sim/SimulatorHost.h"

#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
constexpr int kWaitMs = 30000;

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<TranscriptRecord> Fixture() {
    const TranscriptParse p =
        ParseTranscript(ReadAll(QStringLiteral(QUILLET_TEST_DATA "/identify.transcript")));
    return p.records;
}

QList<QByteArray> Rows(AppFixture& fixture) {
    QList<QByteArray> rows;
    for (int i = 0; i < fixture.Model()->rowCount(); ++i)
        rows << fixture.Model()->Bytes(i);
    return rows;
}

// A simulated module that answers at once, started; null (with a warning)
// when it cannot start.
std::unique_ptr<sim::SimulatorHost> QuickModule() {
    sim::SimOptions options;
    options.replyDelayMs = 5;
    auto module = std::make_unique<sim::SimulatorHost>(options);
    QString error;
    if (!module->Start(&error)) {
        qWarning("no simulator: %s", qPrintable(error));
        return nullptr;
    }
    return module;
}

// A quillet-sim replaying a transcript, stopped at the end of the test.
struct ReplayProgram {
    QProcess proc;
    QString path;
    explicit ReplayProgram(const QString& transcript) {
        proc.start(QStringLiteral(QUILLET_SIM_EXE),
                   {QStringLiteral("--replay"), transcript, QStringLiteral("--no-stdin")});
        if (proc.waitForStarted(testsupport::kSimGenerous))
            path = testsupport::ReadDevicePath(proc);
    }
    ~ReplayProgram() {
        proc.terminate();
        if (!proc.waitForFinished(testsupport::kSimGenerous))
            proc.kill();
    }
    // Everything it printed so far, after the device path.
    QByteArray Output() {
        m_out += proc.readAllStandardOutput();
        return m_out;
    }

private:
    QByteArray m_out;
};

} // namespace

class TestTrafficSaving : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void shouldSaveWhatWentOverTheLineByteForByte();
    void shouldDriveANewWindowToTheSameLogWhenReplayed();
    void shouldSayWhereNewTrafficLeavesTheRecording();
    void shouldRefuseAMalformedTranscript();
    void shouldCopySelectedRowsAsText();
    void shouldSaveALargeLogInSlices();
    void shouldReplayToTheEndPastASendThePortRefused();
    void shouldFinishASaveWhenTheWindowCloses();
    void shouldGiveATypedNameTheFiltersExtension();

private:
    // Opens the port and runs the identification in a window.
    void Identify(AppFixture& fixture, const QString& port, int rows);
    // quillet-sim replays the transcript to a new window, which identifies
    // the module through it, to the recording's end.
    void ReplayInto(AppFixture& fixture, const QString& transcript);
    // Saves through the window's action into the test's folder.
    QString Save(AppFixture& fixture, TrafficFileKind kind, const char* name);

    std::unique_ptr<QTemporaryDir> m_dir;
    platform::SavePathChooser m_previousChooser;
    QString m_nextPath;
};

void TestTrafficSaving::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previousChooser = platform::SetSavePathChooser(
        [this](QWidget*, const QString&, const QString&, const QString&) { return m_nextPath; });
}

void TestTrafficSaving::cleanup() {
    platform::SetSavePathChooser(m_previousChooser);
    m_dir.reset();
}

void TestTrafficSaving::Identify(AppFixture& fixture, const QString& port, int rows) {
    auto* page = qobject_cast<CConfigPage*>(fixture.dlg->m_tab->m_pPages[0]);
    fixture.dlg->AddPortName(port);
    page->findChild<QPushButton*>(QStringLiteral("btnOpenPort"))->click();
    QVERIFY2(fixture.messages.isEmpty(), qPrintable(fixture.messages.join(QLatin1Char('|'))));
    page->findChild<QPushButton*>(QStringLiteral("btnInitModule"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(page->m_editImsi->text(), QStringLiteral("460001234567890"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(fixture.Model()->rowCount(), rows, kWaitMs);
    // Received entries reach the log with the next view update.
    int received = 0;
    for (int i = 0; i < rows; ++i)
        received += fixture.Model()->IsWrite(i) ? 0 : 1;
    QTRY_COMPARE_WITH_TIMEOUT(fixture.Log()->toPlainText().count(QStringLiteral("[RX ")), received, kWaitMs);
}

void TestTrafficSaving::ReplayInto(AppFixture& fixture, const QString& transcript) {
    ReplayProgram replay(transcript);
    QVERIFY2(replay.path.startsWith(QStringLiteral("/dev/")), qPrintable(replay.path));
    Identify(fixture, replay.path, 14);
    QTRY_VERIFY_WITH_TIMEOUT(replay.Output().contains("end of the recording"), kWaitMs);
}

QString TestTrafficSaving::Save(AppFixture& fixture, TrafficFileKind kind, const char* name) {
    auto* actions = fixture.dlg->findChild<TrafficActions*>(QStringLiteral("trafficActions"));
    if (!actions)
        return {};
    m_nextPath = m_dir->filePath(QString::fromLatin1(name));
    QSignalSpy done(actions, &TrafficActions::SaveFinished);
    actions->SaveAction(kind)->trigger();
    if (!done.wait(kWaitMs) || !done.at(0).at(0).toBool())
        return {};
    return m_nextPath;
}

void TestTrafficSaving::shouldSaveWhatWentOverTheLineByteForByte() {
    const QList<TranscriptRecord> records = Fixture();
    QCOMPARE(records.size(), 15);
    ReplayProgram replay(QStringLiteral(QUILLET_TEST_DATA "/identify.transcript"));
    QVERIFY2(replay.path.startsWith(QStringLiteral("/dev/")), qPrintable(replay.path));
    AppFixture fixture;
    Identify(fixture, replay.path, records.size());
    QTRY_VERIFY_WITH_TIMEOUT(replay.Output().contains("end of the recording"), kWaitMs);

    // Raw: the received bytes, and nothing else, in order.
    QByteArray received;
    for (const TranscriptRecord& r : records)
        if (!r.transmit)
            received += r.bytes;
    const QString raw = Save(fixture, TrafficFileKind::RawReceived, "received.bin");
    QVERIFY(!raw.isEmpty());
    QCOMPARE(ReadAll(raw), received);

    // Text: a line per transfer, its hex giving back the exact bytes and its
    // printable column showing every other byte as ".".
    const QString text = Save(fixture, TrafficFileKind::Text, "traffic.txt");
    QVERIFY(!text.isEmpty());
    QList<QByteArray> lines = ReadAll(text).split('\n');
    QCOMPARE(lines.takeLast(), QByteArray()); // ends with a line end
    QCOMPARE(lines.takeFirst(), QByteArray("Time\tDirection\tHex\tText"));
    QCOMPARE(lines.size(), records.size());
    for (int i = 0; i < records.size(); ++i) {
        const QList<QByteArray> cols = lines[i].split('\t');
        QCOMPARE(cols.size(), 4);
        QCOMPARE(cols[0], QByteArray("16:05:03:042"));
        QCOMPARE(cols[1], QByteArray(records[i].transmit ? "TX" : "RX"));
        QCOMPARE(QByteArray::fromHex(cols[2]), records[i].bytes);
        QCOMPARE(cols[2].size(), std::max<qsizetype>(0, records[i].bytes.size() * 3 - 1));
        QCOMPARE(cols[3].size(), records[i].bytes.size());
        for (qsizetype k = 0; k < cols[3].size(); ++k) {
            const auto b = static_cast<unsigned char>(records[i].bytes[k]);
            QCOMPARE(cols[3][k], (b >= 0x20 && b < 0x7F) ? char(b) : '.');
        }
    }

    // Transcript: the same records, in order, with the log's times.
    const QString session = Save(fixture, TrafficFileKind::Transcript, "session.transcript");
    const TranscriptParse parsed = ParseTranscript(ReadAll(session));
    QVERIFY2(parsed.Ok(), qPrintable(parsed.error));
    QCOMPARE(parsed.records.size(), records.size());
    for (int i = 0; i < records.size(); ++i) {
        QCOMPARE(parsed.records[i].transmit, records[i].transmit);
        QCOMPARE(parsed.records[i].bytes, records[i].bytes);
        QCOMPARE(parsed.records[i].msOfDay, std::uint32_t(((16 * 60 + 5) * 60 + 3) * 1000 + 42));
    }
    QVERIFY(!replay.Output().contains("leaves the recording"));
}

void TestTrafficSaving::shouldDriveANewWindowToTheSameLogWhenReplayed() {
    QString transcript;
    QString firstLog;
    QList<QByteArray> firstRows;
    {
        const std::unique_ptr<sim::SimulatorHost> module = QuickModule();
        QVERIFY(module);
        AppFixture recording;
        Identify(recording, module->DevicePath(), 14);
        transcript = Save(recording, TrafficFileKind::Transcript, "recorded.transcript");
        QVERIFY(!transcript.isEmpty());
        firstLog = recording.Log()->toPlainText();
        firstRows = Rows(recording);
    }
    AppFixture replayed;
    ReplayInto(replayed, transcript);
    const QList<QByteArray> rows = Rows(replayed);
    QCOMPARE(rows, firstRows);
    // The same log, but for the port the note of its opening names.
    const auto withoutPortNotes = [](QString log) {
        static const QRegularExpression note(QStringLiteral("\n\\[-- [0-9:]+\\] 已打开串口 [^\n]*"));
        return log.remove(note);
    };
    QCOMPARE(withoutPortNotes(replayed.Log()->toPlainText()), withoutPortNotes(firstLog));
    QVERIFY(replayed.messages.isEmpty());
}

void TestTrafficSaving::shouldSayWhereNewTrafficLeavesTheRecording() {
    QProcess proc;
    QSerialPort port;
    QString why;
    QVERIFY2(testsupport::StartSimAndOpen(
                 proc, {QStringLiteral("--replay"), QStringLiteral(QUILLET_TEST_DATA "/identify.transcript")},
                 port, QUILLET_SIM_EXE, &why),
             qPrintable(why));
    port.write("AT\r\n");
    QCOMPARE(testsupport::ReadUntil(port, "OK\r\n"), QByteArray("AT\r\r\nOK\r\n"));
    // Off the recording: reported with the record it left at, not answered.
    port.write("ATI\r\n");
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += proc.readAllStandardOutput()).contains("leaves the recording"), kWaitMs);
    QVERIFY2(out.contains("at record 3: sent \"ATI\\r\\n\", the recording sends \"ATE0\\r\\n\""),
             out.constData());
    // Back on it, the replay goes on.
    port.write("ATE0\r\n");
    QCOMPARE(testsupport::ReadUntil(port, "OK\r\n"), QByteArray("ATE0\r\r\nOK\r\n"));
    proc.write("quit\n");
    QVERIFY(proc.waitForFinished(testsupport::kSimGenerous));
    QCOMPARE(proc.exitCode(), 0);
}

void TestTrafficSaving::shouldRefuseAMalformedTranscript() {
    const QString bad = m_dir->filePath(QStringLiteral("bad.transcript"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("# Quillet transcript 1\n00:00:00:000 TX \"AT\\r\\n\"\n00:00:00:000 RX \"OK\n");
    f.close();
    QProcess proc;
    proc.start(QStringLiteral(QUILLET_SIM_EXE), {QStringLiteral("--replay"), bad});
    QVERIFY(proc.waitForFinished(testsupport::kSimGenerous));
    QCOMPARE(proc.exitCode(), 2);
    QVERIFY(proc.readAllStandardError().contains("bad.transcript:3: missing closing double quote"));
}

void TestTrafficSaving::shouldCopySelectedRowsAsText() {
    AppFixture fixture;
    fixture.SendText("AT\r\n");
    fixture.SendText("ATE0\r\n");
    fixture.SendText("AT+CGMI\r\n");
    fixture.messages.clear(); // the port is closed: each send was refused
    auto* table = fixture.dlg->findChild<QTableView*>(QStringLiteral("listLog"));
    table->selectionModel()->select(fixture.Model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(fixture.Model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    auto* actions = fixture.dlg->findChild<TrafficActions*>(QStringLiteral("trafficActions"));
    actions->CopyAction()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("16:05:03:042\tTX\t41 54 0D 0A\tAT..\n"
                            "16:05:03:042\tTX\t41 54 2B 43 47 4D 49 0D 0A\tAT+CGMI..\n"));
}

void TestTrafficSaving::shouldSaveALargeLogInSlices() {
    AppFixture fixture;
    TrafficLogModel* model = fixture.Model();
    QByteArray chunk(1024, '\0');
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<char>(i * 31);
    constexpr int kRows = 6000; // 6 MiB received, 18 MiB of text
    QByteArray expected;
    for (int i = 0; i < kRows; ++i) {
        chunk[0] = static_cast<char>(i);
        model->Append(false, LogStamp{}, chunk.constData(), static_cast<std::size_t>(chunk.size()));
        expected += chunk;
    }
    TrafficSaveJob job(model, TrafficFileKind::RawReceived, m_dir->filePath(QStringLiteral("big.bin")));
    QSignalSpy progress(&job, &TrafficSaveJob::Progress);
    QSignalSpy finished(&job, &TrafficSaveJob::Finished);
    QString error;
    QVERIFY(job.Start(&error));
    // New traffic while saving is not part of the file.
    model->Append(false, LogStamp{}, "late", 4);
    QVERIFY(finished.wait(kWaitMs));
    QVERIFY(finished.at(0).at(0).toBool());
    // The window's event loop ran between the slices.
    QVERIFY2(progress.size() > 1, qPrintable(QString::number(progress.size())));
    QCOMPARE(progress.last().at(0).toInt(), kRows);
    QCOMPARE(ReadAll(m_dir->filePath(QStringLiteral("big.bin"))), expected);
}

void TestTrafficSaving::shouldReplayToTheEndPastASendThePortRefused() {
    QString transcript;
    QList<QByteArray> sentRows;
    {
        const std::unique_ptr<sim::SimulatorHost> module = QuickModule();
        QVERIFY(module);
        AppFixture recording;
        // Typed before the port was open: in the log, never on the line.
        recording.SendText("AT+CSQ\r\n");
        QCOMPARE(recording.messages.size(), 1);
        recording.messages.clear();
        Identify(recording, module->DevicePath(), 15);
        QVERIFY(recording.Model()->IsRefused(0));
        QVERIFY(!recording.Model()->IsRefused(1));
        transcript = Save(recording, TrafficFileKind::Transcript, "recorded.transcript");
        QVERIFY(!transcript.isEmpty());
        sentRows = Rows(recording).mid(1);
    }
    const QByteArray text = ReadAll(transcript);
    QVERIFY2(text.contains("# not sent (the port refused it): "), text.constData());
    QCOMPARE(ParseTranscript(text).records.size(), 14);

    AppFixture replayed;
    ReplayInto(replayed, transcript);
    const QList<QByteArray> rows = Rows(replayed);
    QCOMPARE(rows, sentRows);
}

void TestTrafficSaving::shouldFinishASaveWhenTheWindowCloses() {
    AppFixture fixture;
    TrafficLogModel* model = fixture.Model();
    QByteArray chunk(1024, 'x');
    constexpr int kRows = 6000; // many slices: the close comes before the end
    QByteArray expected;
    for (int i = 0; i < kRows; ++i) {
        chunk[0] = static_cast<char>(i);
        model->Append(false, LogStamp{}, chunk.constData(), static_cast<std::size_t>(chunk.size()));
        expected += chunk;
    }
    auto* actions = fixture.dlg->findChild<TrafficActions*>(QStringLiteral("trafficActions"));
    m_nextPath = m_dir->filePath(QStringLiteral("closing.bin"));
    QSignalSpy done(actions, &TrafficActions::SaveFinished);
    QVERIFY(actions->Save(TrafficFileKind::RawReceived));
    QVERIFY(actions->RunningJob());
    QSignalSpy closed(fixture.dlg.get(), &QDialog::finished);
    fixture.dlg->show();
    QVERIFY(fixture.dlg->close());
    QCOMPARE(closed.size(), 1);
    QCOMPARE(done.size(), 1);
    QVERIFY(done.at(0).at(0).toBool());
    QCOMPARE(ReadAll(m_nextPath), expected);
}

void TestTrafficSaving::shouldGiveATypedNameTheFiltersExtension() {
    // The window's own file dialog, not the test's chooser.
    platform::SetSavePathChooser(m_previousChooser);
    AppFixture fixture;
    fixture.SendText("AT\r\n");
    fixture.messages.clear();
    const QString typed = m_dir->filePath(QStringLiteral("notes"));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* dialog = fixture.dlg->findChild<QFileDialog*>(QStringLiteral("saveDialog"));
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        // As a user types it: a name with no extension, in the name field.
        dialog->setDirectory(m_dir->path());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name)
            return dialog->reject();
        name->setText(QStringLiteral("notes"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    poll.start(20);
    auto* actions = fixture.dlg->findChild<TrafficActions*>(QStringLiteral("trafficActions"));
    QSignalSpy done(actions, &TrafficActions::SaveFinished);
    QVERIFY(actions->Save(TrafficFileKind::Text));
    QVERIFY(done.wait(kWaitMs));
    QCOMPARE(done.at(0).at(1).toString(), typed + QStringLiteral(".txt"));
    QVERIFY(ReadAll(typed + QStringLiteral(".txt")).startsWith("Time\tDirection"));
    QVERIFY(!QFile::exists(typed));
}

QTEST_MAIN(TestTrafficSaving)
#include "test_traffic_saving.moc"
