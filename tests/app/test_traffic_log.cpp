#include "support/AppFixture.h"

#include "serial/ReplyCodes.h"

#include <QFile>

namespace {
// How many of the buffer's pages this process has written: present and its
// own (/proc/self/pagemap bits 63 and 56). A page only read maps the shared
// zero page, which is not the process's own. -1 when pagemap is unreadable.
int WrittenPagesOfBuffer(const std::uint8_t* buf) {
    QFile pagemap(QStringLiteral("/proc/self/pagemap"));
    constexpr std::size_t kPage = 4096;
    const auto first = reinterpret_cast<quintptr>(buf) / kPage;
    if (!pagemap.open(QIODevice::ReadOnly) || !pagemap.seek(static_cast<qint64>(first * 8)))
        return -1;
    const QByteArray entries = pagemap.read(CMD_BUF_SIZE / kPage * 8);
    if (entries.size() != static_cast<qsizetype>(CMD_BUF_SIZE / kPage * 8))
        return -1;
    int written = 0;
    for (qsizetype i = 0; i < entries.size(); i += 8) {
        quint64 e = 0;
        std::memcpy(&e, entries.constData() + i, 8);
        written += (e >> 63 & 1) && (e >> 56 & 1);
    }
    return written;
}
} // namespace


class TestTrafficLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shouldShowUtcPlusEightWrappingAtMidnight_data();
    void shouldShowUtcPlusEightWrappingAtMidnight();
    void shouldRenderBinaryBytesAsTheyPrint();
    void shouldDumpEveryByteAsHexEndingInASpace();
    void shouldLogATextCommandInRedWithItsRow();
    void shouldLogAReceivedChunkInGreen();
    void shouldLogABinaryPayloadWholeIncludingNuls();
    void shouldKeepNumberingAfterClearingTheLog();
    void shouldKeepEntriesInOrderWithTheirColoursWhenReceivedOnesWait();
    void shouldLogBeforeReportingARefusedTransmit();
    void shouldZeroTheBufferAfterEveryTransmit();
    void shouldLeaveTheBufferUnwrittenBeyondWhatWasUsed();
    void shouldKeepANewestEntriesWhenTheLogOutgrowsItsBound();
    void shouldKeepEveryByteOfAMegabytePayloadInTheTable();
};

void TestTrafficLog::shouldShowUtcPlusEightWrappingAtMidnight_data() {
    QTest::addColumn<QTime>("utc");
    QTest::addColumn<QString>("shown");
    QTest::newRow("morning") << QTime(8, 5, 3, 42) << QStringLiteral("16:05:03:042");
    QTest::newRow("16h wraps to 0") << QTime(16, 0, 0, 0) << QStringLiteral("00:00:00:000");
    QTest::newRow("23h shows 7") << QTime(23, 59, 59, 999) << QStringLiteral("07:59:59:999");
    QTest::newRow("midnight") << QTime(0, 0, 1, 5) << QStringLiteral("08:00:01:005");
}

void TestTrafficLog::shouldShowUtcPlusEightWrappingAtMidnight() {
    QFETCH(QTime, utc);
    QFETCH(QString, shown);
    const LogStamp stamp = LogStamp::FromUtc(QDateTime(QDate(2024, 1, 31), utc, Qt::UTC));
    QCOMPARE(stamp.Text(), shown);
    // The table stores the stamp compactly; it must come back the same.
    QCOMPARE(LogStamp::FromMsOfDay(static_cast<std::uint32_t>(stamp.MsOfDay())).Text(), shown);
    // A local time given in another zone is read as its UTC instant.
    const QDateTime elsewhere =
        QDateTime(QDate(2024, 1, 31), utc, Qt::UTC).toOffsetFromUtc(-5 * 3600);
    QCOMPARE(LogStamp::FromUtc(elsewhere).Text(), shown);
}

void TestTrafficLog::shouldRenderBinaryBytesAsTheyPrint() {
    const char bytes[] = {0x20, 0x41, char(0x80), char(0x81), 0x00, 0x0D, 0x21, 0x7E, char(0xFF)};
    QCOMPARE(RenderBinary(bytes, sizeof bytes), QByteArray(".A\x80..\x2E!~.", 9));
}

void TestTrafficLog::shouldDumpEveryByteAsHexEndingInASpace() {
    QCOMPARE(HexDump("AT\r\n", 4), QStringLiteral("41 54 0D 0A "));
    QCOMPARE(HexDump("\x00\xff", 2), QStringLiteral("00 FF "));
    QCOMPARE(HexDump("", 0), QString());
}

void TestTrafficLog::shouldLogATextCommandInRedWithItsRow() {
    AppFixture f;
    f.SendText("AT\r\n");
    QCOMPARE(f.Log()->toPlainText(), QStringLiteral("\n[TX 16:05:03:042]AT\n"));
    QCOMPARE(f.Log()->LineColour(1), QColor(200, 0, 0));
    // Plain text in the window's font: neither bold nor underlined.
    QCOMPARE(f.Log()->font().weight(), QFont::Normal);
    QVERIFY(!f.Log()->font().underline());
    QCOMPARE(f.Model()->rowCount(), 1);
    QCOMPARE(f.Cell(0, 0), QStringLiteral("0"));
    QCOMPARE(f.Cell(0, 1), QStringLiteral("16:05:03:042"));
    QCOMPARE(f.Cell(0, 2), QStringLiteral("IRP_MJ_WRITE"));
    QCOMPARE(f.Cell(0, 3), QStringLiteral("41 54 0D 0A "));
    // The port is closed in this test: the refusal follows the record.
    QCOMPARE(f.messages, QStringList{QStringLiteral("请先打开串口并初始化!")});
}

void TestTrafficLog::shouldLogAReceivedChunkInGreen() {
    AppFixture f;
    // With the port closed the port has nothing to give: an empty chunk is
    // still an entry and a row.
    f.dlg->OnSerialRx(WM_RSP_OTHER);
    // Received entries reach the log with the next frame.
    QTRY_COMPARE(f.Log()->toPlainText(), QStringLiteral("\n[RX 16:05:03:042]"));
    QCOMPARE(f.Log()->LineColour(1), QColor(0, 186, 0));
    QCOMPARE(f.Cell(0, 2), QStringLiteral("IRP_MJ_READ"));
    QCOMPARE(f.Cell(0, 3), QString());
    QCOMPARE(f.dlg->m_pCmdBuf[0], std::uint8_t(0));
    QVERIFY(f.messages.isEmpty());
}

void TestTrafficLog::shouldLogABinaryPayloadWholeIncludingNuls() {
    AppFixture f;
    const char bytes[] = {0x20, 0x41, char(0x80), char(0x81), 0x00, 0x42};
    std::memcpy(f.dlg->m_pCmdBuf, bytes, sizeof bytes);
    f.dlg->OnSerialTx(sizeof bytes);
    QCOMPARE(f.Log()->toPlainText(), QStringLiteral("\n[TX 16:05:03:042].A€..B"));
    QCOMPARE(f.Cell(0, 3), QStringLiteral("20 41 80 81 00 42 "));
    QCOMPARE(f.Model()->Bytes(0), QByteArray(bytes, sizeof bytes));
}

void TestTrafficLog::shouldKeepNumberingAfterClearingTheLog() {
    AppFixture f;
    f.SendText("AT\r\n");
    f.dlg->OnSerialRx(WM_RSP_OK);
    f.dlg->OnClearLog();
    QCOMPARE(f.Log()->toPlainText(), QString());
    QCOMPARE(f.Model()->rowCount(), 2);
    f.now = f.now.addSecs(3600 * 8); // 16:05 UTC shows as 00:05
    f.SendText("ATE0\r\n");
    QCOMPARE(f.Model()->rowCount(), 3);
    QCOMPARE(f.Cell(2, 0), QStringLiteral("2"));
    QCOMPARE(f.Cell(2, 1), QStringLiteral("00:05:03:042"));
    QCOMPARE(f.Log()->toPlainText(), QStringLiteral("\n[TX 00:05:03:042]ATE0\n"));
}

void TestTrafficLog::shouldKeepEntriesInOrderWithTheirColoursWhenReceivedOnesWait() {
    AppFixture f;
    // Received entries wait for the next frame; a transmit in between must
    // still come after them, each in its own colour.
    f.SendText("AT\r\n");
    f.dlg->OnSerialRx(WM_RSP_OK);
    f.dlg->OnSerialRx(WM_RSP_OK);
    f.now = f.now.addMSecs(1);
    f.SendText("ATE0\r\n");
    f.dlg->OnSerialRx(WM_RSP_OK);
    QTRY_COMPARE(f.Log()->toPlainText(),
                 QStringLiteral("\n[TX 16:05:03:042]AT\n\n[RX 16:05:03:042]\n[RX 16:05:03:042]"
                                "\n[TX 16:05:03:043]ATE0\n\n[RX 16:05:03:043]"));
    const QList<QColor> colours{QColor(200, 0, 0), QColor(0, 186, 0), QColor(0, 186, 0),
                                QColor(200, 0, 0), QColor(0, 186, 0)};
    QList<QColor> seen;
    for (int line = 0; line < f.Log()->LineCount(); ++line)
        if (f.Log()->LineText(line).startsWith(QLatin1Char('[')))
            seen << f.Log()->LineColour(line);
    QCOMPARE(seen, colours);
    QCOMPARE(f.Model()->rowCount(), 5);
    QVERIFY(f.Model()->IsWrite(3));
}

void TestTrafficLog::shouldLogBeforeReportingARefusedTransmit() {
    AppFixture f;
    f.SendText("AT\r\n");
    f.SendText("");
    QCOMPARE(f.messages.size(), 2);
    // Each box came after its own row had been added.
    QCOMPARE(f.rowsAtMessage, (QList<int>{1, 2}));
    QCOMPARE(f.Cell(1, 3), QString());
    // A count beyond the buffer is refused, never read past the buffer.
    f.dlg->OnSerialTx(static_cast<std::uint32_t>(CMD_BUF_SIZE + 1));
    QCOMPARE(f.messages.size(), 3);
    QCOMPARE(f.Model()->Bytes(2).size(), qsizetype(CMD_BUF_SIZE));
}

void TestTrafficLog::shouldZeroTheBufferAfterEveryTransmit() {
    AppFixture f;
    std::memset(f.dlg->m_pCmdBuf, 'x', CMD_BUF_SIZE);
    f.dlg->OnSerialTx(3);
    const std::uint8_t* b = f.dlg->m_pCmdBuf;
    QVERIFY(std::all_of(b, b + CMD_BUF_SIZE, [](std::uint8_t v) { return v == 0; }));
}

void TestTrafficLog::shouldKeepANewestEntriesWhenTheLogOutgrowsItsBound() {
    AppFixture f;
    // Entries of about 16 KiB each, numbered; far more than the bound holds.
    const int entries = CMainDlg::kLogMaxChars / 16000 * 2;
    for (int i = 0; i < entries; ++i) {
        QByteArray text = QByteArray::number(i).rightJustified(6, '0') + ':';
        text += QByteArray(16000, 'A') + "\r\n";
        f.SendText(text);
    }
    const QString log = f.Log()->toPlainText();
    QVERIFY(log.size() <= CMainDlg::kLogMaxChars);
    QVERIFY(log.size() > CMainDlg::kLogMaxChars / 2);
    QVERIFY(log.contains(QString::number(entries - 1).rightJustified(6, QLatin1Char('0')) +
                         QLatin1Char(':')));
    QVERIFY(!log.contains(QStringLiteral("000000:")));
    // The table keeps every row.
    QCOMPARE(f.Model()->rowCount(), entries);
    // New entries still go to the end.
    f.SendText("AT\r\n");
    QVERIFY(f.Log()->toPlainText().endsWith(QStringLiteral("]AT\n")));
}

void TestTrafficLog::shouldKeepEveryByteOfAMegabytePayloadInTheTable() {
    AppFixture f;
    for (std::size_t i = 0; i < CMD_BUF_SIZE; ++i)
        f.dlg->m_pCmdBuf[i] = static_cast<std::uint8_t>(i * 7);
    const QByteArray sent(reinterpret_cast<const char*>(f.dlg->m_pCmdBuf), CMD_BUF_SIZE);
    f.dlg->OnSerialTx(static_cast<std::uint32_t>(CMD_BUF_SIZE));
    QCOMPARE(f.Model()->Bytes(0), sent);
    QCOMPARE(f.Model()->DumpText(0).size(), qsizetype(CMD_BUF_SIZE * 3));
    QVERIFY(f.Model()->DumpText(0).startsWith(QStringLiteral("00 07 0E 15 ")));
    // The entry names what it leaves out instead of dropping it silently.
    QVERIFY(f.Log()->toPlainText().contains(
        QString::number(CMD_BUF_SIZE - CMainDlg::kLogEntryShowMax)));
    QVERIFY(f.Cell(0, 3).contains(QString::number(CMD_BUF_SIZE)));
}

QTEST_MAIN(TestTrafficLog)
#include "test_traffic_log.moc"

void TestTrafficLog::shouldLeaveTheBufferUnwrittenBeyondWhatWasUsed() {
    AppFixture f;
    if (WrittenPagesOfBuffer(f.dlg->m_pCmdBuf) < 0)
        QSKIP("no /proc/self/pagemap here");
    // A session's commands and replies: the buffer stays zero-filled, and the
    // pages no command or reply reached stay unwritten (a megabyte the window
    // does not hold).
    f.SendText("AT+CSQ\r\n");
    const QByteArray reply("\r\n+CSQ: 23,0\r\n\r\nOK\r\n");
    std::memcpy(f.dlg->m_pCmdBuf, reply.constData(), static_cast<std::size_t>(reply.size()));
    f.SendText("AT\r\n");
    const std::uint8_t* b = f.dlg->m_pCmdBuf;
    QVERIFY(std::all_of(b, b + CMD_BUF_SIZE, [](std::uint8_t v) { return v == 0; }));
    const int written = WrittenPagesOfBuffer(b);
    QVERIFY2(written <= 2, qPrintable(QStringLiteral("%1 pages of 256 written").arg(written)));
}
