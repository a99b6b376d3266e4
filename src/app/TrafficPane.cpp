#include "app/TrafficPane.h"

#include "app/TrafficLogView.h"
#include "app/TrafficSaving.h"
#include "platform/Gbk.h"
#include "platform/PlainHeader.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {
const QColor kTxColour(200, 0, 0);
const QColor kRxColour(0, 186, 0);
const QColor kNoteColour(96, 96, 96);

// What an entry shows of a transfer's bytes: all of them up to the cap, then
// a note; the table keeps every byte.
QString ShownText(QByteArrayView bytes, std::size_t fullLength) {
    QString text = platform::FromGbk(bytes);
    if (static_cast<std::size_t>(bytes.size()) < fullLength)
        text += TrafficPane::tr("…(其余 %n 字节未显示, 全部字节见下方列表)", nullptr,
                                static_cast<int>(fullLength - static_cast<std::size_t>(bytes.size())));
    return text;
}

} // namespace

// The traffic table only ever grows at its foot. Qt's table lays its items
// out again after rows are inserted and repaints the whole view for it; here
// rows added at the end repaint only themselves (mostly out of view, until
// the frame scrolls them in, which moves what is shown rather than painting
// it again), and the scroll bar takes the new length with the frame too.
// Any other change to the model lays out and repaints as usual.
class TrafficTableView : public QTableView {
public:
    explicit TrafficTableView(QWidget* parent) : QTableView(parent) {
        // Scrolled by pixels: rows added below leave what is shown where it
        // is (by rows, the last page is aligned to the foot, which moves).
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        auto* bar = new TrafficScrollBar(Qt::Vertical, this);
        setVerticalScrollBar(bar);
        // The view's own hooks on its scroll bar, which a new one lacks.
        connect(bar, &QScrollBar::actionTriggered, this, &TrafficTableView::verticalScrollbarAction);
        connect(bar, &QScrollBar::valueChanged, this, &TrafficTableView::verticalScrollbarValueChanged);
    }

    // Shows the last row: the frame's one scroll.
    void FollowEnd() {
        executeDelayedItemsLayout();
        if (m_bGeometryOwed) {
            m_bGeometryOwed = false;
            updateGeometries();
        }
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }

    void setModel(QAbstractItemModel* model) override {
        QTableView::setModel(model);
        if (!model)
            return;
        const auto full = [this] { m_nAppendedFrom = -2; };
        connect(model, &QAbstractItemModel::modelReset, this, full);
        connect(model, &QAbstractItemModel::layoutChanged, this, full);
        connect(model, &QAbstractItemModel::rowsRemoved, this, full);
        connect(model, &QAbstractItemModel::rowsMoved, this, full);
        connect(model, &QAbstractItemModel::columnsInserted, this, full);
        connect(model, &QAbstractItemModel::columnsRemoved, this, full);
    }

    void doItemsLayout() override {
        const int from = m_nAppendedFrom;
        m_nAppendedFrom = -1;
        if (from < 0 || !model()) {
            QTableView::doItemsLayout();
            return;
        }
        m_bGeometryOwed = true; // the scroll bar's range, with the frame
        const int y = rowViewportPosition(from);
        if (y >= 0 && y < viewport()->height())
            viewport()->update(0, y, viewport()->width(), viewport()->height() - y);
        else if (y < 0) // rows above the view: what is shown may have moved
            viewport()->update();
    }

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override {
        // Only rows at the end, and only while nothing else waits for a layout.
        if (!parent.isValid() && end == model()->rowCount() - 1 && m_nAppendedFrom != -2)
            m_nAppendedFrom = m_nAppendedFrom < 0 ? start : std::min(m_nAppendedFrom, start);
        else
            m_nAppendedFrom = -2; // a full layout until the next one is done
        QTableView::rowsInserted(parent, start, end);
    }

private:
    // The first row added since the last layout; -1: none; -2: a change
    // that needs the full layout.
    int m_nAppendedFrom = -1;
    bool m_bGeometryOwed = false;
};

TrafficPane::TrafficPane(QWidget* window)
    : QObject(window), m_clock([] { return QDateTime::currentDateTimeUtc(); }) {
    m_logModel = new TrafficLogModel(window);
    m_listLog = new TrafficTableView(window);
    m_listLog->setObjectName(QStringLiteral("listLog"));
    m_listLog->setAccessibleName(tr("通信记录表"));
    m_listLog->setHorizontalHeader(new platform::PlainHeader(Qt::Horizontal, m_listLog));
    m_listLog->setModel(m_logModel);
    m_listLog->setItemDelegate(new TrafficCellDelegate(m_listLog));
    m_listLog->setShowGrid(true);
    m_listLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listLog->setWordWrap(false);
    m_listLog->setTextElideMode(Qt::ElideRight);
    m_listLog->verticalHeader()->hide();
    // Fixed row heights keep a table of many thousands of rows cheap.
    m_listLog->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_listLog->verticalHeader()->setDefaultSectionSize(m_listLog->fontMetrics().height() + 4);
    m_listLog->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The data fills what the other columns leave, whatever the width.
    m_listLog->horizontalHeader()->setStretchLastSection(true);
    const int widths[] = {28, 88, 88, 280};
    // The widths suit the dialog font; a wider fallback font still shows a
    // whole time stamp and action.
    const QFontMetrics fm(m_listLog->font());
    const QString widest[] = {QString(), QStringLiteral("00:00:00:000"),
                              QStringLiteral("IRP_MJ_WRITE"), QString()};
    for (int i = 0; i < TrafficLogModel::ColumnCount; ++i)
        m_listLog->setColumnWidth(i, std::max(widths[i], fm.horizontalAdvance(widest[i]) + 12));

    m_richLog = new TrafficLogView(kLogMaxChars, window);
    m_richLog->setObjectName(QStringLiteral("richLog"));
    m_richLog->setAccessibleName(tr("通信记录"));
    // Copying rows and saving the traffic, on both views' context menus.
    auto* actions = new TrafficActions(window, m_listLog, m_richLog, m_logModel);
    connect(actions->LocalTimeAction(), &QAction::toggled, this,
            [this](bool local) { SetZone(local ? LogZone::Local : LogZone::China); });

    m_viewTimer = new QTimer(this);
    m_viewTimer->setSingleShot(true);
    m_viewTimer->setInterval(kViewFrameMs);
    connect(m_viewTimer, &QTimer::timeout, this, [this] { UpdateViews(); });
}

LogStamp TrafficPane::Now() const { return LogStamp::FromUtc(m_clock(), m_zone); }

void TrafficPane::SetZone(LogZone zone) {
    if (zone == m_zone)
        return;
    UpdateViews(); // entries received before the switch keep their stamps in the log
    m_zone = zone;
    m_logModel->SetZone(zone);
    AppendNote(zone == LogZone::China ? tr("此后的时间为中国时间 (UTC+8)")
                                      : tr("此后的时间为本机时区的时间 (%1)")
                                            .arg(QString::fromLatin1(m_logModel->ZoneName())));
}

void TrafficPane::Place(int left, int top, int right, int bottom) {
    m_richLog->setGeometry(left, top, right - left, bottom / 2 - top);
    m_listLog->setGeometry(left, bottom / 2 + 2, right - left, bottom - (bottom / 2 + 2));
}

void TrafficPane::AppendLogEntry(bool transmit, const LogStamp& stamp, const QString& text) {
    const QColor& colour = transmit ? kTxColour : kRxColour;
    m_richLog->Append(LogHeader(transmit, stamp), colour);
    m_richLog->Append(text, colour);
}

void TrafficPane::ScheduleViewUpdate() {
    if (m_viewTimer->isActive())
        return;
    // Until the frame is due the table takes rows at its foot, out of view.
    m_bTableScrollOwed = true;
    m_viewTimer->start();
}

void TrafficPane::UpdateViews() {
    m_viewTimer->stop();
    const int rows = m_logModel->rowCount();
    // Entries the log's bound would drop at once are never made: a burst
    // costs the log only what it keeps.
    int first = rows;
    for (qsizetype chars = 0; first > m_nLogShownRow && chars < kLogMaxChars;)
        chars += m_logModel->Length(--first) + 20;
    for (int row = first; row < rows; ++row) {
        const LogStamp stamp = m_logModel->Stamp(row);
        m_richLog->Append(LogHeader(false, stamp), kRxColour);
        const QByteArrayView bytes = m_logModel->View(row);
        const QByteArrayView head = bytes.first(std::min<qsizetype>(bytes.size(), kLogEntryShowMax));
        // Replies are mostly ASCII, which GBK leaves as it is: no converter
        // and no copy needed.
        const bool ascii = head.size() == bytes.size() &&
                           std::all_of(head.begin(), head.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii)
            m_richLog->AppendLatin1(head, kRxColour);
        else
            m_richLog->Append(ShownText(head, static_cast<std::size_t>(bytes.size())), kRxColour);
    }
    m_nLogShownRow = rows;
    if (m_bTableScrollOwed) {
        // One scroll for the whole frame: what was shown moves up, only the
        // new rows are painted.
        m_bTableScrollOwed = false;
        m_listLog->FollowEnd();
    }
}

void TrafficPane::LogReceived(const char* bytes, std::size_t n) {
    m_logModel->Append(false, Now(), bytes, n);
    ScheduleViewUpdate();
}

void TrafficPane::LogTransmit(const char* bytes, std::size_t n, bool binary, bool refused) {
    const LogStamp stamp = Now();
    // Received entries still waiting for the frame go first: the log reads
    // in order, and the entry is there before any box.
    UpdateViews();
    const std::size_t shown = std::min(n, kLogEntryShowMax);
    const QByteArray head = binary ? RenderBinary(bytes, shown)
                                   : QByteArray(bytes, static_cast<qsizetype>(shown));
    AppendLogEntry(true, stamp, ShownText(head, n));
    m_logModel->Append(true, stamp, bytes, n);
    m_nLogShownRow = m_logModel->rowCount();
    m_listLog->FollowEnd();
    if (refused)
        m_logModel->MarkLastRefused();
}

void TrafficPane::AppendNote(const QString& text) {
    UpdateViews(); // after what was received before it
    const LogStamp t = Now();
    m_richLog->Append(QStringLiteral("\n[-- %1:%2:%3:%4] %5")
                          .arg(t.hour, 2, 10, QLatin1Char('0'))
                          .arg(t.minute, 2, 10, QLatin1Char('0'))
                          .arg(t.second, 2, 10, QLatin1Char('0'))
                          .arg(t.msec, 3, 10, QLatin1Char('0'))
                          .arg(text),
                      kNoteColour);
}

void TrafficPane::ClearLog() {
    m_nLogShownRow = m_logModel->rowCount(); // entries waiting came before the clearing
    m_richLog->Clear();
}

void TrafficPane::SetPortName(const QString& name) { m_logModel->SetPortName(name); }
