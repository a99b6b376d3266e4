#include "app/TrafficLog.h"

#include "codec/SmsPduDecoder.h"
#include "serial/ReplyExplainer.h"

#include <QApplication>
#include <QPainter>
#include <QRawFont>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextLayout>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <optional>
#include <cstring>
#include <utility>

LogStamp LogStamp::FromUtc(const QDateTime& utc, LogZone zone) {
    const QDateTime u = utc.toUTC();
    const QDateTime local = u.toLocalTime();
    const int localOffset = local.offsetFromUtc() / 60;
    if (zone == LogZone::Local) {
        const QTime t = local.time();
        return {t.hour(), t.minute(), t.second(), t.msec(), localOffset, localOffset};
    }
    // Exactly eight hours on: China keeps no daylight saving.
    const QTime t = u.time();
    return {(t.hour() + 8) % 24, t.minute(), t.second(), t.msec(), kChinaOffsetMin, localOffset};
}

LogStamp LogStamp::FromMsOfDay(std::uint32_t ms) {
    LogStamp s;
    s.msec = static_cast<int>(ms % 1000);
    ms /= 1000;
    s.second = static_cast<int>(ms % 60);
    ms /= 60;
    s.minute = static_cast<int>(ms % 60);
    s.hour = static_cast<int>(ms / 60);
    return s;
}

QString LogStamp::Text() const {
    return QStringLiteral("%1:%2:%3:%4")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'))
        .arg(second, 2, 10, QLatin1Char('0'))
        .arg(msec, 3, 10, QLatin1Char('0'));
}

QString LogHeader(bool transmit, const LogStamp& stamp) {
    return (transmit ? QStringLiteral("\r\n[TX ") : QStringLiteral("\r\n[RX ")) + stamp.Text() +
           QLatin1Char(']');
}

QByteArray RenderBinary(const char* bytes, std::size_t n) {
    QByteArray out(static_cast<qsizetype>(n), '.');
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x21 && b <= 0x80)
            out[static_cast<qsizetype>(i)] = static_cast<char>(b);
    }
    return out;
}

QString HexDump(const char* bytes, std::size_t n) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    QString out(static_cast<qsizetype>(n * 3), Qt::Uninitialized);
    QChar* p = out.data();
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        *p++ = QChar(digits[b >> 4]);
        *p++ = QChar(digits[b & 0xF]);
        *p++ = QLatin1Char(' ');
    }
    return out;
}

TrafficLogModel::TrafficLogModel(QObject* parent) : QAbstractTableModel(parent) {}
TrafficLogModel::~TrafficLogModel() = default;

void TrafficLogModel::Append(bool write, const LogStamp& stamp, const char* bytes, std::size_t n) {
    Row r{};
    r.length = static_cast<std::uint32_t>(n);
    constexpr std::int64_t day = 24 * 60 * 60 * 1000;
    const std::int64_t utc = ((stamp.MsOfDay() - std::int64_t(stamp.offsetMin) * 60'000) % day + day) % day;
    r.stamp = static_cast<std::uint32_t>(utc) | (write ? kWriteBit : 0u);
    if (m_localOffsets.empty() || m_localOffsets.back().second != stamp.localOffsetMin)
        m_localOffsets.emplace_back(static_cast<int>(m_rows.size()), stamp.localOffsetMin);
    if (n > kBlockSize / 4) {
        // Large transfers get a block of their own so small rows stay packed.
        Block b;
        b.data.reset(new char[n]); // no zero-filling: every byte is copied in
        b.size = b.used = static_cast<std::uint32_t>(n);
        std::memcpy(b.data.get(), bytes, n);
        r.block = static_cast<std::uint32_t>(m_blocks.size());
        r.offset = 0;
        m_blocks.push_back(std::move(b));
    } else {
        if (m_nCurrentSmallBlock == SIZE_MAX ||
            m_blocks[m_nCurrentSmallBlock].size - m_blocks[m_nCurrentSmallBlock].used < n) {
            Block b;
            b.data.reset(new char[kBlockSize]); // filled as rows come
            b.size = kBlockSize;
            m_nCurrentSmallBlock = m_blocks.size();
            m_blocks.push_back(std::move(b));
        }
        Block& b = m_blocks[m_nCurrentSmallBlock];
        if (n)
            std::memcpy(b.data.get() + b.used, bytes, n);
        r.block = static_cast<std::uint32_t>(m_nCurrentSmallBlock);
        r.offset = b.used;
        b.used += static_cast<std::uint32_t>(n);
    }
    const int row = static_cast<int>(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.push_back(r);
    endInsertRows();
}

const char* TrafficLogModel::RowData(const Row& r) const {
    return m_blocks[r.block].data.get() + r.offset;
}

QByteArray TrafficLogModel::Bytes(int row) const { return View(row).toByteArray(); }

QByteArrayView TrafficLogModel::View(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    const Row& r = m_rows[static_cast<std::size_t>(row)];
    return QByteArrayView(RowData(r), static_cast<qsizetype>(r.length));
}

qsizetype TrafficLogModel::Length(int row) const {
    return row < 0 || row >= rowCount() ? 0 : static_cast<qsizetype>(m_rows[static_cast<std::size_t>(row)].length);
}

bool TrafficLogModel::IsWrite(int row) const {
    return row >= 0 && row < rowCount() && (m_rows[static_cast<std::size_t>(row)].stamp & kWriteBit);
}

void TrafficLogModel::MarkLastRefused() {
    if (m_rows.empty())
        return;
    m_rows.back().stamp |= kRefusedBit;
    const int row = rowCount() - 1;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

bool TrafficLogModel::IsRefused(int row) const {
    return row >= 0 && row < rowCount() && (m_rows[static_cast<std::size_t>(row)].stamp & kRefusedBit);
}

LogStamp TrafficLogModel::Stamp(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    constexpr std::int64_t day = 24 * 60 * 60 * 1000;
    const std::int64_t utc = m_rows[static_cast<std::size_t>(row)].stamp & ~(kWriteBit | kRefusedBit);
    const int local = LocalOffsetAt(row);
    const int offset = m_zone == LogZone::China ? LogStamp::kChinaOffsetMin : local;
    LogStamp s = LogStamp::FromMsOfDay(static_cast<std::uint32_t>(((utc + offset * 60'000) % day + day) % day));
    s.offsetMin = offset;
    s.localOffsetMin = local;
    return s;
}

int TrafficLogModel::LocalOffsetAt(int row) const {
    auto it = std::upper_bound(m_localOffsets.begin(), m_localOffsets.end(), row,
                               [](int r, const std::pair<int, int>& change) { return r < change.first; });
    return it == m_localOffsets.begin() ? LogStamp::kChinaOffsetMin : std::prev(it)->second;
}

void TrafficLogModel::SetZone(LogZone zone) {
    if (zone == m_zone)
        return;
    m_zone = zone;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, ColTime), index(rowCount() - 1, ColTime));
}

QByteArray TrafficLogModel::ZoneName() const {
    if (m_zone == LogZone::China)
        return QByteArrayLiteral("UTC+8");
    const int offset = m_localOffsets.empty() ? QDateTime::currentDateTime().offsetFromUtc() / 60
                                              : m_localOffsets.back().second;
    const int a = std::abs(offset);
    return "local time " + QTimeZone::systemTimeZoneId() + ", UTC" + (offset < 0 ? '-' : '+') +
           QByteArray::number(a / 60).rightJustified(2, '0') + ':' + QByteArray::number(a % 60).rightJustified(2, '0');
}

QString TrafficLogModel::DumpText(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    const Row& r = m_rows[static_cast<std::size_t>(row)];
    return HexDump(RowData(r), r.length);
}

std::size_t TrafficLogModel::MemoryBytes() const {
    std::size_t total = m_rows.capacity() * sizeof(Row) + m_blocks.capacity() * sizeof(Block);
    for (const Block& b : m_blocks)
        total += b.size;
    return total;
}

int TrafficLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TrafficLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TrafficLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& r = m_rows[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case ColIndex:
            return QString::number(index.row());
        case ColTime:
            return Stamp(index.row()).Text();
        case ColAction:
            return (r.stamp & kWriteBit) ? QStringLiteral("IRP_MJ_WRITE")
                                         : QStringLiteral("IRP_MJ_READ");
        case ColData: {
            const std::size_t shown = std::min<std::size_t>(r.length, kShownBytes);
            QString text = HexDump(RowData(r), shown);
            if (shown < r.length)
                text += tr("…(共 %1 字节)").arg(r.length);
            return text;
        }
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    if (role == Qt::ToolTipRole) {
        const QString note = RowNote(index.row());
        if (!note.isEmpty())
            return note;
    }
    return {};
}

QString TrafficLogModel::RefusedNote() { return tr("未发出: 串口没有接受这些字节"); }

QString TrafficLogModel::RowNote(int row) const {
    // Only transfers that can hold a PDU; a payload of megabytes cannot.
    constexpr std::uint32_t kMax = 8192;
    const Row& r = m_rows[static_cast<std::size_t>(row)];
    const bool write = r.stamp & kWriteBit;
    if (r.length == 0 || r.length > kMax)
        return (r.stamp & kRefusedBit) ? RefusedNote() : QString();
    QByteArray bytes(RowData(r), static_cast<qsizetype>(r.length));
    if (!write) {
        // The piece of a line that an earlier read began, and the rest of
        // this one's last line from the next read.
        auto sameWay = [this](int i) {
            return i >= 0 && i < rowCount() && !(m_rows[static_cast<std::size_t>(i)].stamp & kWriteBit) &&
                   m_rows[static_cast<std::size_t>(i)].length <= kMax;
        };
        if (sameWay(row - 1) && !bytes.startsWith('\r') && !bytes.startsWith('\n')) {
            const QByteArray before = Bytes(row - 1);
            if (!before.endsWith('\n'))
                bytes.prepend(before.mid(before.lastIndexOf('\n') + 1));
        }
        if (sameWay(row + 1) && !bytes.endsWith('\n')) {
            const QByteArray after = Bytes(row + 1);
            const qsizetype end = after.indexOf('\n');
            bytes.append(end < 0 ? after : after.left(end + 1));
        }
    }
    QString note = ExplainSmsTraffic(bytes, write);
    if (r.stamp & kRefusedBit)
        note.prepend(RefusedNote() + (note.isEmpty() ? QString() : QStringLiteral("\n\n")));
    if (!write) {
        // The same words the console shows for a reply.
        const QStringList replies = ReplyExplainer::ExplainReply(bytes);
        if (!replies.isEmpty())
            note += (note.isEmpty() ? QString() : QStringLiteral("\n\n")) + replies.join(QLatin1Char('\n'));
    }
    return note;
}

QVariant TrafficLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColIndex:
        return QStringLiteral("#");
    case ColTime:
        return QStringLiteral("Time");
    case ColAction:
        return QStringLiteral("Action");
    case ColData:
        return QStringLiteral("Data");
    default:
        return {};
    }
}

qsizetype TrafficCellDelegate::FillingLength(const QString& text, const QFont& font, qreal width) const {
    if (!m_bAdvances || font != m_advanceFont) {
        m_advanceFont = font;
        m_advances.fill(-1);
        m_bAdvances = true;
    }
    std::optional<QFontMetricsF> metrics; // only for a character not met before
    qreal x = 0;
    qsizetype i = 0;
    while (i < text.size() && x <= width) {
        const char16_t c = text[i++].unicode();
        qreal advance = c < m_advances.size() ? m_advances[c] : -1;
        if (advance < 0) {
            if (!metrics)
                metrics.emplace(font);
            advance = metrics->horizontalAdvance(QChar(c));
            if (c < m_advances.size())
                m_advances[c] = advance;
        }
        x += advance;
    }
    return std::min(text.size(), i + 2);
}

void TrafficCellDelegate::initStyleOption(QStyleOptionViewItem* option,
                                          const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Only what the cell can show, and a little past it so that a text
    // wider than the cell is still cut with "…".
    option->text.truncate(FillingLength(option->text, option->font, option->rect.width()));
}

void TrafficCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    QStyledItemDelegate::initStyleOption(&opt, index);
    const QString whole = opt.text;
    opt.text.truncate(FillingLength(opt.text, opt.font, opt.rect.width()));
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // What the style's CE_ItemViewItem paints for a cell without a check
    // box or icon, but the text: the panel (and selection) first, the focus
    // frame last.
    painter->save();
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (!opt.text.isEmpty())
        DrawText(painter, opt, whole, style, widget);
    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup cg = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor =
            opt.palette.color(cg, (opt.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}

const QString& TrafficCellDelegate::Ellipsis(const QFont& font) const {
    if (m_ellipsis.isEmpty() || font != m_ellipsisFont) {
        m_ellipsisFont = font;
        // The font's own face, not a fallback: a fallback's ellipsis would
        // move the text that is kept.
        const QRawFont raw = QRawFont::fromFont(font);
        m_ellipsis = raw.isValid() && !raw.supportsCharacter(QChar(0x2026)) ? QStringLiteral("...")
                                                                            : QString(QChar(0x2026));
    }
    return m_ellipsis;
}

void TrafficCellDelegate::DrawText(QPainter* painter, QStyleOptionViewItem& opt, const QString& whole,
                                   const QStyle* style, const QWidget* widget) const {
    // The kept characters first; the whole text only when they turn out to
    // fit although more follow (shaping drew them closer than their own
    // advances), as then the whole decides whether the cell is cut. Where
    // the style puts the text depends on the text too.
    QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);

    // The style's margins and colours, as it would paint the text itself.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    QRect r = textRect.adjusted(margin, 0, -margin, 0);
    if (r.width() <= 0)
        return;
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : !(opt.state & QStyle::State_Active) ? QPalette::Inactive
                                                                              : QPalette::Normal;
    const QPalette::ColorRole role =
        (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;

    QTextOption textOption;
    textOption.setWrapMode(QTextOption::NoWrap);
    textOption.setTextDirection(opt.direction);
    std::optional<QTextLayout> layout;
    QTextLine line;
    for (;;) {
        layout.emplace(opt.text, opt.font, painter->device());
        layout->setTextOption(textOption);
        layout->beginLayout();
        line = layout->createLine();
        if (line.isValid())
            line.setLineWidth(r.width());
        layout->endLayout();
        if (!line.isValid())
            return;
        if (line.naturalTextWidth() > r.width() || opt.text.size() >= whole.size())
            break;
        opt.text = whole;
        textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        r = textRect.adjusted(margin, 0, -margin, 0);
        if (r.width() <= 0)
            return;
    }
    const QString& text = opt.text;

    const qreal natural = line.naturalTextWidth();
    const Qt::Alignment align = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
    qreal y = r.top();
    if (align & Qt::AlignVCenter)
        y += (r.height() - line.height()) / 2;
    else if (align & Qt::AlignBottom)
        y += r.height() - line.height();
    painter->save();
    painter->setPen(opt.palette.color(group, role));
    if (natural <= r.width()) {
        qreal x = r.left();
        if (align & Qt::AlignRight)
            x += r.width() - natural;
        else if (align & Qt::AlignHCenter)
            x += (r.width() - natural) / 2;
        line.draw(painter, QPointF(x, y));
    } else {
        // Cut between characters where the ellipsis still fits after them,
        // as an elided text ends. The kept part and the ellipsis are laid out
        // together: a face may draw its ellipsis differently beside Latin
        // text than alone.
        const QString& ellipsis = Ellipsis(opt.font);
        const qreal room = r.width() - opt.fontMetrics.horizontalAdvance(ellipsis);
        int cut = std::max(0, line.xToCursor(room, QTextLine::CursorBetweenCharacters));
        while (cut > 0 && line.cursorToX(cut) > room)
            --cut;
        QTextLayout elided(text.left(cut) + ellipsis, opt.font, painter->device());
        elided.setTextOption(textOption);
        elided.beginLayout();
        QTextLine kept = elided.createLine();
        if (kept.isValid())
            kept.setLineWidth(r.width());
        elided.endLayout();
        if (kept.isValid())
            kept.draw(painter, QPointF(r.left(), y));
    }
    painter->restore();
}
