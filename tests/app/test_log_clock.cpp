// The log's clock: China time (UTC+8) unless the user chooses the
// computer's own zone; the choice reaches the log, the table and saved
// transcripts, and comes back after a restart. The computer's zone is fixed
// to New York here (daylight saving in May: UTC-4).
#include "support/AppFixture.h"

#include "app/SettingsStore.h"
#include "app/TrafficSaving.h"
#include "serial/Transcript.h"

#include <QAction>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <ctime>

namespace {

QAction* LocalTime(CMainDlg* dlg) { return dlg->findChild<QAction*>(QStringLiteral("actionLocalTime")); }

QByteArray SaveTranscript(TrafficLogModel* model, const QString& path) {
    TrafficSaveJob job(model, TrafficFileKind::Transcript, path);
    QSignalSpy finished(&job, &TrafficSaveJob::Finished);
    QString error;
    if (!job.Start(&error) || !finished.wait(10000))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestLogClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void shouldMakeStampsInEitherZone_data();
    void shouldMakeStampsInEitherZone();
    void shouldSwitchTheLogAndTheWholeTable();
    void shouldNameTheZoneInTheTranscript();
    void shouldRememberTheZoneAcrossARestart();
};

void TestLogClock::initTestCase() {
    qputenv("TZ", "America/New_York");
    tzset();
}

void TestLogClock::shouldMakeStampsInEitherZone_data() {
    QTest::addColumn<QDateTime>("utc");
    QTest::addColumn<QString>("china");
    QTest::addColumn<QString>("local");
    auto utc = [](int month, int day, int h, int m) { return QDateTime(QDate(2024, month, day), QTime(h, m, 7, 9), Qt::UTC); };
    QTest::newRow("summer: UTC-4") << utc(5, 1, 8, 5) << "16:05:07:009" << "04:05:07:009";
    QTest::newRow("winter: UTC-5") << utc(1, 15, 12, 0) << "20:00:07:009" << "07:00:07:009";
    QTest::newRow("China past midnight") << utc(1, 15, 16, 30) << "00:30:07:009" << "11:30:07:009";
    QTest::newRow("local before midnight") << utc(1, 15, 3, 59) << "11:59:07:009" << "22:59:07:009";
}

void TestLogClock::shouldMakeStampsInEitherZone() {
    QFETCH(QDateTime, utc);
    QFETCH(QString, china);
    QFETCH(QString, local);
    QCOMPARE(LogStamp::FromUtc(utc).Text(), china);
    QCOMPARE(LogStamp::FromUtc(utc, LogZone::China).Text(), china);
    QCOMPARE(LogStamp::FromUtc(utc, LogZone::Local).Text(), local);
    // A row keeps the instant: the table shows it in either zone later.
    TrafficLogModel model;
    model.Append(true, LogStamp::FromUtc(utc, LogZone::China), "AT", 2);
    model.Append(false, LogStamp::FromUtc(utc, LogZone::Local), "OK", 2);
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(model.Stamp(row).Text(), china);
        model.SetZone(LogZone::Local);
        QCOMPARE(model.index(row, TrafficLogModel::ColTime).data().toString(), local);
        model.SetZone(LogZone::China);
    }
}

void TestLogClock::shouldSwitchTheLogAndTheWholeTable() {
    AppFixture f;
    QCOMPARE(f.dlg->LogTimeZone(), LogZone::China);
    f.SendText("AT\r");
    f.Log()->Settle();
    QVERIFY(f.Log()->toPlainText().contains(QStringLiteral("[TX 16:05:03:042]AT")));
    QAction* local = LocalTime(f.dlg.get());
    QVERIFY(local);
    QVERIFY(!local->isChecked());
    QVERIFY(!local->text().isEmpty());
    local->trigger();
    QCOMPARE(f.dlg->LogTimeZone(), LogZone::Local);
    f.now = f.now.addSecs(1);
    f.SendText("ATI\r");
    f.Log()->Settle();
    const QString log = f.Log()->toPlainText();
    // The entry before the switch keeps what it showed; a note says why the
    // times jump; new entries are local.
    QVERIFY2(log.contains(QStringLiteral("[TX 16:05:03:042]AT")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("America/New_York, UTC-04:00")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("[TX 04:05:04:042]ATI")), qPrintable(log));
    // The table shows every row in the chosen zone.
    QCOMPARE(f.Cell(0, TrafficLogModel::ColTime), QStringLiteral("04:05:03:042"));
    QCOMPARE(f.Cell(1, TrafficLogModel::ColTime), QStringLiteral("04:05:04:042"));
    local->trigger();
    QCOMPARE(f.Cell(0, TrafficLogModel::ColTime), QStringLiteral("16:05:03:042"));
    QCOMPARE(f.Cell(1, TrafficLogModel::ColTime), QStringLiteral("16:05:04:042"));
}

void TestLogClock::shouldNameTheZoneInTheTranscript() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AppFixture f;
    f.SendText("AT\r"); // refused (no port): a commented record, with its time all the same
    const QByteArray china = SaveTranscript(f.Model(), dir.filePath(QStringLiteral("china.transcript")));
    QVERIFY2(china.contains("# time (HH:MM:SS:mmm, UTC+8)"), china.constData());
    QVERIFY2(china.contains(" 16:05:03:042 TX \"AT\\r\""), china.constData());
    LocalTime(f.dlg.get())->trigger();
    const QByteArray local = SaveTranscript(f.Model(), dir.filePath(QStringLiteral("local.transcript")));
    QVERIFY2(local.contains("# time (HH:MM:SS:mmm, local time America/New_York, UTC-04:00)"), local.constData());
    // Every record in that zone, so that the gaps between them hold.
    QVERIFY2(local.contains(" 04:05:03:042 TX \"AT\\r\""), local.constData());
    QVERIFY(ParseTranscript(local).Ok());
}

void TestLogClock::shouldRememberTheZoneAcrossARestart() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("quillet.ini"));
    {
        AppFixture f;
        LocalTime(f.dlg.get())->trigger();
        QSettings settings(path, QSettings::IniFormat);
        SettingsStore(f.dlg.get()).Save(settings);
    }
    {
        AppFixture f;
        QSettings settings(path, QSettings::IniFormat);
        SettingsStore(f.dlg.get()).Restore(settings);
        QVERIFY(LocalTime(f.dlg.get())->isChecked());
        QCOMPARE(f.dlg->LogTimeZone(), LogZone::Local);
        f.SendText("AT\r");
        QCOMPARE(f.Cell(0, TrafficLogModel::ColTime), QStringLiteral("04:05:03:042"));
        // And back to China time, remembered as well.
        LocalTime(f.dlg.get())->trigger();
        SettingsStore(f.dlg.get()).Save(settings);
    }
    AppFixture f;
    QSettings settings(path, QSettings::IniFormat);
    SettingsStore(f.dlg.get()).Restore(settings);
    QCOMPARE(f.dlg->LogTimeZone(), LogZone::China);
}

QTEST_MAIN(TestLogClock)
#include "test_log_clock.moc"
