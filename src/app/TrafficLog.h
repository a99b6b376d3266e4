#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The zone the log's times are shown in: China time (UTC+8) unless the user
// chose the computer's own.
enum class LogZone { China, Local };

// The shown time of a traffic entry, no date. In China time the hour is
// moved to UTC+8 whatever the machine's zone, the rest stays UTC; in the
// computer's zone it is the local time.
struct LogStamp {
    static constexpr int kChinaOffsetMin = 8 * 60;

    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    // Minutes the shown time is ahead of UTC, and the computer's own offset
    // at that moment: the table can show the entry in either zone later.
    int offsetMin = kChinaOffsetMin;
    int localOffsetMin = kChinaOffsetMin;

    static LogStamp FromUtc(const QDateTime& utc, LogZone zone = LogZone::China);
    int MsOfDay() const { return ((hour * 60 + minute) * 60 + second) * 1000 + msec; }
    static LogStamp FromMsOfDay(std::uint32_t ms);
    // "HH:MM:SS:mmm"
    QString Text() const;
};

// "[TX HH:MM:SS:mmm]" / "[RX ...]", each on a new line.
QString LogHeader(bool transmit, const LogStamp& stamp);

// One character per byte: the byte itself for 0x21..0x80, "." otherwise.
QByteArray RenderBinary(const char* bytes, std::size_t n);

// "%02X " per byte; the text ends with a space, empty for no bytes.
QString HexDump(const char* bytes, std::size_t n);

// The traffic table: every transfer of the run, its bytes stored once in
// shared blocks; the hex text is made only when a cell is asked for.
class TrafficLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColIndex, ColTime, ColAction, ColData, ColumnCount };
    // A cell shows the dump of at most this many bytes, more than a wide
    // column shows: a view shapes and elides the whole text of every cell it
    // paints. Longer transfers end with a note; every byte stays in the model
    // (Bytes, DumpText).
    static constexpr std::size_t kShownBytes = 128;

    explicit TrafficLogModel(QObject* parent = nullptr);
    ~TrafficLogModel() override;

    void Append(bool write, const LogStamp& stamp, const char* bytes, std::size_t n);
    // The last row was a send the port refused: it is in the log as typed,
    // but never reached the module, so a transcript must not replay it.
    void MarkLastRefused();
    bool IsRefused(int row) const;

    // The zone the Time column (and Stamp) shows every row in, old rows too.
    void SetZone(LogZone zone);
    LogZone Zone() const { return m_zone; }
    // The zone as a file's header names it: "UTC+8", or the computer's zone
    // and its offset at the last row ("local time Europe/Berlin, UTC+01:00").
    QByteArray ZoneName() const;
    // The port the traffic goes through (the last one opened), for a saved
    // file's header; empty before any.
    void SetPortName(const QString& name) { m_portName = name; }
    const QString& PortName() const { return m_portName; }

    QByteArray Bytes(int row) const;
    // The row's bytes where the model keeps them: valid until the next Append.
    QByteArrayView View(int row) const;
    qsizetype Length(int row) const;
    bool IsWrite(int row) const;
    LogStamp Stamp(int row) const;
    // The whole hex dump of the row, however long.
    QString DumpText(int row) const;
    // Bytes held by the model: row records plus data blocks.
    std::size_t MemoryBytes() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    struct Row {
        std::uint32_t block;
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t stamp; // ms of day in UTC, bit 31: write
    };
    struct Block {
        std::unique_ptr<char[]> data;
        std::uint32_t size = 0;
        std::uint32_t used = 0;
    };
    static constexpr std::uint32_t kBlockSize = 64 * 1024;
    static constexpr std::uint32_t kWriteBit = 0x80000000u;
    // Below the write bit: a day's milliseconds take 27 bits.
    static constexpr std::uint32_t kRefusedBit = 0x40000000u;

    const char* RowData(const Row& r) const;
    // A row's tooltip: its SMS PDUs and the module's replies explained; a
    // received line cut between two reads is read with the neighbouring
    // rows' pieces.
    QString RowNote(int row) const;
    static QString RefusedNote();

    // The computer's offset from UTC changes with daylight saving: each
    // change, as (first row, minutes), rather than an offset per row.
    int LocalOffsetAt(int row) const;
    std::vector<std::pair<int, int>> m_localOffsets;
    LogZone m_zone = LogZone::China;
    QString m_portName;

    std::vector<Row> m_rows;
    std::vector<Block> m_blocks;
    std::size_t m_nCurrentSmallBlock = SIZE_MAX;
};

// Paints the table's cells from only as much text as the column can show:
// a view shapes and elides the whole text of every cell on every paint.
class TrafficCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style paints the cell's panel, selection and focus; the text is
    // laid out once here. The style's own text painting shapes a cell three
    // times (to lay it out, to elide it, to draw it), and at the line rate
    // every frame brings new rows.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // opt.text is the cell's text as far as it can show (all of it if that
    // turns out to be needed); whole is all of it.
    void DrawText(QPainter* painter, QStyleOptionViewItem& opt, const QString& whole, const QStyle* style,
                  const QWidget* widget) const;
    // The ellipsis as an elided text ends in this font: "…" when the font
    // itself has it, else "..." (as QFontMetrics::elidedText does).
    const QString& Ellipsis(const QFont& font) const;
    // How many of text's first characters reach past width at their own
    // advances, and two more (a mark or the second half of a pair that
    // belongs to the last one). Shaping may bring them closer (kerning), so
    // the text kept can still turn out to fit: DrawText then lays out the
    // whole. The advances of the first 256 characters are kept per font.
    qsizetype FillingLength(const QString& text, const QFont& font, qreal width) const;
    mutable QFont m_advanceFont;
    mutable std::array<qreal, 256> m_advances{};
    mutable bool m_bAdvances = false;
    mutable QFont m_ellipsisFont;
    mutable QString m_ellipsis;
};

