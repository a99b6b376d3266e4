#include "pages/CSmsInboxView.h"

#include "platform/MessageBox.h"
#include "platform/PlainHeader.h"
#include "serial/LineFramer.h"
#include "serial/ReplyCodes.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace {

// Item data: the storage indexes of a row's parts, its store, and whether
// it is unread.
constexpr int kIndexesRole = Qt::UserRole;
constexpr int kStoreRole = Qt::UserRole + 1;
constexpr int kUnreadRole = Qt::UserRole + 2;
// The whole message with its details, for the box below the list.
constexpr int kDetailRole = Qt::UserRole;

// How often a read a notice left is tried when it fails before the module
// answered it.
constexpr int kReadAttempts = 3;

bool SameStore(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The time a list shows: "05-01 16:05", the day and the minute for every
// message, today's too (the year and the zone are in the box below and in
// the tooltip).
QString ListTime(const QString& stamp) {
    // "24-05-01 16:05:03 +08:00"
    return stamp.mid(3, 11);
}

// The state column is narrow: a mark for an unread message, nothing for a
// read one; its words stay in the tooltip and the accessible text.
const QString kUnreadMark = QStringLiteral("\u25CF");

// The sender elided in the middle: both ends of a number or a name tell
// more than its start alone.
class MiddleElideDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideMiddle;
    }
};

void ShowState(QTreeWidgetItem* item, bool unread) {
    const QString words = unread ? CSmsInboxView::tr("未读") : CSmsInboxView::tr("已读");
    item->setText(CSmsInboxView::ColState, unread ? kUnreadMark : QString());
    item->setData(CSmsInboxView::ColState, Qt::AccessibleTextRole, words);
    item->setToolTip(CSmsInboxView::ColState, words);
    item->setTextAlignment(CSmsInboxView::ColState, Qt::AlignCenter);
}

void SetBold(QTreeWidgetItem* item, bool bold) {
    for (int c = CSmsInboxView::ColState; c <= CSmsInboxView::ColText; ++c) {
        // The list's own font: an item without one reports the
        // application's.
        QFont f = item->treeWidget()->font();
        f.setBold(bold);
        item->setFont(c, f);
    }
}

} // namespace

CSmsInboxView::CSmsInboxView(PageLink link, QWidget* parent) : QWidget(parent), m_link(std::move(link)) {
    setObjectName(QStringLiteral("inboxView"));

    // A value label: read out as it shows, so it carries no name of its own.
    m_labelInbox = new QLabel(this);
    m_labelInbox->setObjectName(QStringLiteral("m_labelInbox"));
    m_labelInbox->setTextFormat(Qt::PlainText);
    m_labelInbox->setWordWrap(true);
    m_labelInbox->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_btnRead = new QPushButton(tr("读取短信"), this);
    m_btnRead->setObjectName(QStringLiteral("m_btnRead"));
    m_btnDelete = new QPushButton(tr("删除"), this);
    m_btnDelete->setObjectName(QStringLiteral("m_btnDelete"));
    m_btnDeleteAll = new QPushButton(tr("全部删除"), this);
    m_btnDeleteAll->setObjectName(QStringLiteral("m_btnDeleteAll"));
    m_btnDeleteAll->setToolTip(tr("先读取短信存储, 说明其中有多少条短信, 确认后全部删除"));
    for (QPushButton* b : {m_btnRead, m_btnDelete, m_btnDeleteAll}) {
        b->setAccessibleName(b->text());
        b->setAutoDefault(false);
    }

    m_listInbox = new QTreeWidget(this);
    m_listInbox->setObjectName(QStringLiteral("m_listInbox"));
    m_listInbox->setAccessibleName(tr("收件箱"));
    m_listInbox->setHeader(new platform::PlainHeader(Qt::Horizontal, m_listInbox));
    m_listInbox->setRootIsDecorated(false);
    m_listInbox->setUniformRowHeights(true);
    m_listInbox->setAllColumnsShowFocus(true);
    m_listInbox->setHeaderLabels({QString(), tr("发件人"), tr("时间"), tr("内容")});
    // The state's caption would widen its narrow column: it is the header's
    // tooltip and accessible text instead.
    m_listInbox->headerItem()->setData(ColState, Qt::AccessibleTextRole, tr("状态"));
    m_listInbox->headerItem()->setToolTip(ColState, tr("状态"));
    m_listInbox->setItemDelegateForColumn(ColSender, new MiddleElideDelegate(m_listInbox));
    // Every column in sight: the text column takes what is left (set with
    // the others) and elides its text rather than pushing it behind a
    // scroll bar.
    m_listInbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listInbox->setTextElideMode(Qt::ElideRight);
    m_listInbox->header()->setStretchLastSection(false);
    m_listInbox->header()->setSectionsMovable(false);

    m_editMessage = new QPlainTextEdit(this);
    m_editMessage->setObjectName(QStringLiteral("m_editMessage"));
    m_editMessage->setReadOnly(true);
    m_editMessage->setAccessibleName(tr("短信内容"));
    m_editMessage->setTabChangesFocus(true);
    m_editMessage->document()->setDocumentMargin(2);

    setTabOrder(m_btnRead, m_btnDelete);
    setTabOrder(m_btnDelete, m_btnDeleteAll);
    setTabOrder(m_btnDeleteAll, m_listInbox);
    setTabOrder(m_listInbox, m_editMessage);

    // As wide as the page and down to its foot: the window gives the page
    // what its information box leaves.
    if (parent)
        parent->installEventFilter(this);
    // The columns follow the room beside the scroll bar as it comes and goes.
    m_listInbox->viewport()->installEventFilter(this);

    connect(m_btnRead, &QPushButton::clicked, this, &CSmsInboxView::OnRead);
    connect(m_btnDelete, &QPushButton::clicked, this, &CSmsInboxView::OnDelete);
    connect(m_btnDeleteAll, &QPushButton::clicked, this, &CSmsInboxView::OnDeleteAll);
    connect(m_listInbox, &QTreeWidget::itemSelectionChanged, this, &CSmsInboxView::OnSelectMessage);
    ShowInbox();
}

void CSmsInboxView::PlaceIn(const QRect& least) {
    m_least = least;
    FitToPage();
}

void CSmsInboxView::FitToPage() {
    const QWidget* page = parentWidget();
    if (!page || m_least.isEmpty())
        return;
    const int margin = m_least.left();
    const int w = page->width() > 4 * margin ? page->width() - 2 * margin : m_least.width();
    setGeometry(margin, m_least.top(), w, std::max(m_least.height(), page->height() - m_least.top() - 2));
    // A hidden widget hears of its new size only when shown; its children
    // are placed now all the same.
    Place();
}

bool CSmsInboxView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == parentWidget())
            FitToPage();
        else if (watched == m_listInbox->viewport())
            FitColumns();
    }
    return QWidget::eventFilter(watched, event);
}

void CSmsInboxView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Place();
}

void CSmsInboxView::Place() {
    const int w = width();
    const int h = height();
    const int line = fontMetrics().height();
    const int button = std::max(m_btnRead->sizeHint().height(), line + 8);
    const int gap = 2;
    // A second line when the news does not fit in one, never cut.
    const int labelHeight = std::min(2 * line, std::max(line, fontMetrics().boundingRect(QRect(0, 0, w, 4 * line),
                                                             Qt::TextWordWrap, m_labelInbox->text()).height()));
    m_labelInbox->setGeometry(0, 0, w, labelHeight);
    int y = labelHeight + gap;
    const int bw = (w - 8) / 3;
    m_btnRead->setGeometry(0, y, bw, button);
    m_btnDelete->setGeometry(bw + 4, y, bw, button);
    m_btnDeleteAll->setGeometry(2 * (bw + 4), y, w - 2 * (bw + 4), button);
    y += button + gap;
    // The box below gets the lines of a long message (five of a full
    // part) and its time; the list what is left, never under two rows.
    const int rest = std::max(0, h - y);
    const int frame = 2 * m_editMessage->frameWidth() + 2 * static_cast<int>(m_editMessage->document()->documentMargin()) + 2;
    const int box = 6 * line + frame;
    const int row = std::max(line + 2, m_listInbox->sizeHintForRow(0));
    const int fewest = m_listInbox->header()->sizeHint().height() + 2 * row + 2 * m_listInbox->frameWidth();
    const int list = std::min(rest, std::max(fewest, rest - box - gap));
    m_listInbox->setGeometry(0, y, w, list);
    m_editMessage->setGeometry(0, y + list + gap, w, std::max(0, rest - list - gap));
    FitColumns();
}

void CSmsInboxView::FitColumns() {
    // The state's mark, the time and the sender as far as the text leaves
    // room, the text whatever is left beside them.
    // Unread rows are bold. The bold face is a second CJK font file
    // (megabytes), loaded only once a row shows in it.
    bool anyBold = false;
    for (int i = 0; i < m_listInbox->topLevelItemCount() && !anyBold; ++i)
        anyBold = m_listInbox->topLevelItem(i)->font(ColState).bold();
    QFont bold = m_listInbox->font();
    bold.setBold(anyBold);
    const QFontMetrics fm(bold);
    const QFontMetrics head(m_listInbox->header()->font());
    // The style's margins either side of a cell's text, and a little air.
    const int pad = 2 * (m_listInbox->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_listInbox) + 1) + 2;
    auto fit = [&](int column, std::initializer_list<QString> texts) {
        int need = head.horizontalAdvance(m_listInbox->headerItem()->text(column));
        for (const QString& t : texts)
            need = std::max(need, fm.horizontalAdvance(t));
        return need + pad;
    };
    const int state = fit(ColState, {kUnreadMark});
    const int time = fit(ColTime, {QStringLiteral("00-00 00:00")});
    int sender = fit(ColSender, {});
    for (int i = 0; i < m_listInbox->topLevelItemCount(); ++i)
        sender = std::max(sender, fm.horizontalAdvance(m_listInbox->topLevelItem(i)->text(ColSender)) + pad);
    // The text comes first: a long number or name is elided in the middle
    // (the box below and the tooltip have it whole) before the text has less
    // room than a dozen Chinese characters, never below eight digits.
    const int inside = m_listInbox->viewport()->width();
    const int text = 12 * fm.horizontalAdvance(QChar(0x4E2D)) + pad;
    const int fewest = fm.horizontalAdvance(QStringLiteral("00000000")) + pad;
    sender = std::min(sender, std::max(fewest, inside - state - time - text));
    m_listInbox->header()->setMinimumSectionSize(std::min(state, 2 * fm.averageCharWidth()));
    m_listInbox->setColumnWidth(ColState, state);
    m_listInbox->setColumnWidth(ColSender, sender);
    m_listInbox->setColumnWidth(ColTime, time);
    m_listInbox->setColumnWidth(ColText, std::max(2 * fm.averageCharWidth(), inside - state - sender - time));
}

void CSmsInboxView::DropOwedWork() {
    m_pendingReads.clear();
    m_readFailures.clear();
    m_bListOwed = false;
}

void CSmsInboxView::EnableButtons(bool enable) {
    for (QPushButton* b : {m_btnRead, m_btnDelete, m_btnDeleteAll})
        b->setEnabled(enable);
}

// --- the user's work ---

void CSmsInboxView::OnRead() {
    if (Busy() || !m_link.mayStart())
        return;
    if (!m_link.moduleReady()) {
        platform::MessageBox(this, tr("模块尚未被初始化"));
        return;
    }
    Start(Work::List, std::make_unique<SmsListSequence>());
}

void CSmsInboxView::OnDelete() {
    const QList<QTreeWidgetItem*> selected = m_listInbox->selectedItems();
    if (selected.isEmpty()) {
        platform::MessageBox(this, tr("请先在收件箱中选择要删除的短信"));
        return;
    }
    if (Busy() || !m_link.mayStart())
        return;
    const QTreeWidgetItem* item = selected.first();
    std::vector<int> indexes;
    for (const QVariant& v : item->data(ColState, kIndexesRole).toList())
        indexes.push_back(v.toInt());
    const QByteArray store = item->data(ColState, kStoreRole).toByteArray();
    m_deletedTaken = 0;
    Start(Work::Delete, std::make_unique<SmsDeleteSequence>(std::move(indexes), store, m_userStore));
}

void CSmsInboxView::OnDeleteAll() {
    if (Busy() || !m_link.mayStart())
        return;
    if (!m_link.moduleReady()) {
        platform::MessageBox(this, tr("模块尚未被初始化"));
        return;
    }
    // The count the question names comes from a listing made now: never
    // from what this list happened to hold.
    Start(Work::ListBeforeDeleteAll, std::make_unique<SmsListSequence>());
}

void CSmsInboxView::AskToDeleteAll() {
    int count = 0;
    for (const SmsInbox::Row& r : m_inbox.Rows())
        if (r.store.isEmpty())
            ++count;
    if (count == 0) {
        End(tr("短信存储中没有短信"));
        return;
    }
    m_bAsking = true;
    m_bNewWhileAsking = false;
    const bool yes = platform::Question(
        this, tr("短信存储中共有%n条短信 (已列在收件箱中)。全部删除? 删除后无法恢复。", nullptr, count),
        tr("全部删除"), tr("取消"));
    m_bAsking = false;
    if (!yes) {
        End(QString());
        return;
    }
    if (m_bNewWhileAsking) {
        // The count the user agreed to is no longer the store's.
        platform::MessageBox(this, tr("确认期间收到了新短信, 未删除任何短信; 请先查看新短信"));
        End(QString());
        return;
    }
    Start(Work::DeleteAll, std::make_unique<SmsDeleteAllSequence>());
}

// --- running a sequence ---

void CSmsInboxView::Start(Work work, std::unique_ptr<SmsStoreSequence> sequence) {
    m_work = work;
    m_sequence = std::move(sequence);
    m_noticesTaken = 0;
    m_strStatus.clear();
    EnableButtons(false);
    m_link.holdLine(true);
    Advance(m_sequence->Start());
}

bool CSmsInboxView::Send(const QByteArray& bytes) {
    const SmsStoreSequence* sent = m_sequence.get();
    if (m_link.transmit(bytes))
        return true;
    // A command the port refused gets no reply: the work ends here, and
    // what a notice left owed would only be refused again.
    if (m_sequence.get() == sent) {
        m_sequence.reset();
        m_work = Work::None;
        DropOwedWork();
        m_link.holdLine(false);
        EnableButtons(true);
    }
    return false;
}

bool CSmsInboxView::OnReply(int code, const QByteArray& text) {
    if (!m_sequence)
        return false;
    Advance(m_sequence->OnReply(code, text));
    return true;
}

void CSmsInboxView::OnNotice(const QByteArray& text) {
    // Before the router existed a notice came in the chunk it shared with a
    // store reply; the sequence reading that reply finds it there.
    if (m_sequence && m_sequence->ReadingMessages()) {
        OnReply(WM_RSP_NEW_SMS, text);
        return;
    }
    NoteNewMessages(text);
}

void CSmsInboxView::OnExchangeEnded(ExchangeEnd why) {
    if (!m_sequence)
        return;
    m_sequence->OnEnded(why);
    Advance({});
}

void CSmsInboxView::Advance(const QByteArray& next) {
    if (!m_sequence)
        return;
    TakeNotices();
    if (m_work == Work::Delete) {
        // Each message the module deleted leaves the list at once; the
        // sequence's store is the row's, as the inbox keys it.
        const auto& deleted = static_cast<const SmsDeleteSequence&>(*m_sequence).Deleted();
        bool changed = false;
        for (; m_deletedTaken < deleted.size(); ++m_deletedTaken) {
            m_inbox.Remove(m_sequence->Store(), deleted[m_deletedTaken]);
            changed = true;
        }
        if (changed)
            ShowInbox();
    }
    if (!next.isEmpty()) {
        Send(next);
        return;
    }
    if (!m_sequence->Running())
        Finish();
}

void CSmsInboxView::Finish() {
    const std::unique_ptr<SmsStoreSequence> done = std::move(m_sequence);
    const Work work = std::exchange(m_work, Work::None);
    const bool ok = done->state() == ModuleSequence::State::Done;
    if (!done->UserStore().isEmpty())
        m_userStore = done->UserStore();
    switch (work) {
    case Work::List:
    case Work::ListBeforeDeleteAll: {
        // Whatever its end, the listing owed is over: a store that refuses
        // to be listed is not asked again and again.
        m_bListOwed = false;
        if (!ok)
            break;
        const auto& listing = static_cast<const SmsListSequence&>(*done);
        m_inbox.ReplaceAll(listing.Entries());
        // What the listing held needs no read of its own.
        for (const SmsStoreEntry& entry : listing.Entries())
            m_pendingReads.erase({QByteArray(), entry.index});
        m_bListed = true;
        if (work == Work::ListBeforeDeleteAll) {
            ShowInbox();
            AskToDeleteAll();
            return;
        }
        break;
    }
    case Work::Read: {
        const auto& read = static_cast<const SmsReadSequence&>(*done);
        // Once the module answered the read it is not asked again (a
        // listing finds what it refused). A read that failed before (a
        // command refused, the exchange cut off) is tried again, a few times.
        if (ok || read.Answered() || ++m_readFailures[m_readSlot] >= kReadAttempts) {
            m_pendingReads.erase(m_readSlot);
            m_readFailures.erase(m_readSlot);
        }
        if (ok && read.Entry()) {
            m_inbox.Put(*read.Entry());
            NoteArrival({read.Entry()->store, read.Entry()->index});
        }
        break;
    }
    case Work::DeleteAll:
        if (ok) {
            m_inbox.ClearStore({});
            for (auto it = m_pendingReads.begin(); it != m_pendingReads.end();)
                it = it->first.isEmpty() ? m_pendingReads.erase(it) : std::next(it);
        }
        break;
    case Work::Delete:
    case Work::None:
        break;
    }
    End(ok ? QString() : done->Error());
}

void CSmsInboxView::End(const QString& status) {
    m_link.holdLine(false);
    EnableButtons(true);
    m_strStatus = status;
    ShowInbox();
    RunOwedWork();
}

void CSmsInboxView::RunOwedWork() {
    // Never in the middle of a sequence, the page's or another's; a hidden
    // page's work waits until the user opens it.
    if (Busy() || !m_link.mayRunOwed())
        return;
    if (m_bListOwed) {
        Start(Work::List, std::make_unique<SmsListSequence>());
        return;
    }
    if (!m_pendingReads.empty()) {
        m_readSlot = *m_pendingReads.begin();
        Start(Work::Read, std::make_unique<SmsReadSequence>(m_readSlot.second, m_readSlot.first, m_userStore));
    }
}

// --- notices ---

void CSmsInboxView::TakeNotices() {
    const std::vector<SmsNewMessage>& notices = m_sequence->Notices();
    for (; m_noticesTaken < notices.size(); ++m_noticesTaken)
        NoteNotice(notices[m_noticesTaken].mem, notices[m_noticesTaken].index);
}

void CSmsInboxView::NoteNotice(const QByteArray& mem, int index) {
    if (m_bAsking)
        m_bNewWhileAsking = true;
    if (!mem.isEmpty() && !SmsStoreSequence::IsStoreName(mem)) {
        m_bListOwed = true; // a store no command can name: the listing is all there is
        return;
    }
    // Keyed as the inbox keys it: "" for the user's own store.
    const QByteArray store = mem.isEmpty() || SameStore(mem, m_userStore) ? QByteArray() : mem.toUpper();
    m_pendingReads.insert({store, index});
}

void CSmsInboxView::NoteArrival(const SmsInbox::Slot& slot) {
    if (m_announced.count(slot))
        m_announced.erase(slot); // the slot holds a new message now
    m_arrived.insert(slot);
    AnnounceArrivals(false);
    if (!m_arrived.empty()) {
        if (!m_wholeWait) {
            m_wholeWait = new QTimer(this);
            m_wholeWait->setSingleShot(true);
            connect(m_wholeWait, &QTimer::timeout, this, [this] {
                AnnounceArrivals(true);
                ShowCount();
            });
        }
        m_wholeWait->start(kWholeWaitMs);
    }
}

void CSmsInboxView::AnnounceArrivals(bool evenIfPartial) {
    QStringList told;
    for (const SmsInbox::Row& r : m_inbox.Rows()) {
        bool arrived = false;
        bool announced = false;
        for (const int index : r.indexes) {
            arrived = arrived || m_arrived.count({r.store, index});
            announced = announced || m_announced.count({r.store, index});
        }
        if (!arrived || (r.missing > 0 && !evenIfPartial))
            continue;
        for (const int index : r.indexes) {
            m_arrived.erase({r.store, index});
            m_announced.insert({r.store, index});
        }
        if (announced)
            continue; // a copy of a part already told
        if (r.parts < 2)
            told << tr("新短信: %1").arg(r.sender);
        else if (r.missing == 0)
            told << tr("新短信: %1 (%n 部分)", nullptr, r.parts).arg(r.sender);
        else
            told << tr("新短信: %1 (%2 部分, 缺 %3 部分)").arg(r.sender).arg(r.parts).arg(r.missing);
    }
    if (evenIfPartial)
        m_arrived.clear(); // what is no longer in the store
    if (!told.isEmpty())
        m_strNews = told.join(QStringLiteral("; "));
    if (m_arrived.empty() && m_wholeWait)
        m_wholeWait->stop();
}

void CSmsInboxView::NoteNewMessages(const QByteArray& text) {
    bool found = false;
    for (const QByteArray& line : LineFramer::LinesOf(text)) {
        if (const auto notice = SmsReplyReader::ParseNewMessage(line)) {
            NoteNotice(notice->mem, notice->index);
            found = true;
        }
    }
    // A notice cut between two reads lost its index: read the whole store.
    if (!found && text.contains("+CMTI")) {
        m_bListOwed = true;
        if (m_bAsking)
            m_bNewWhileAsking = true;
    }
    if (found || m_bListOwed)
        m_labelInbox->setText(tr("收件箱: 有新短信"));
}

// --- the list ---

void CSmsInboxView::ShowInbox() {
    const std::vector<SmsInbox::Row> rows = m_inbox.Rows();
    const QSignalBlocker block(m_listInbox);
    m_listInbox->clear();
    for (const SmsInbox::Row& r : rows) {
        auto* item = new QTreeWidgetItem(m_listInbox);
        ShowState(item, r.unread);
        item->setText(ColSender, r.sender);
        item->setText(ColTime, ListTime(r.time));
        item->setToolTip(ColTime, r.time);
        // The list shows the start of the text; the box below all of it.
        QString head = r.text.left(80);
        head.replace(QLatin1Char('\n'), QLatin1Char(' '));
        item->setText(ColText, head);
        // The text first, its time right under it, then the rest.
        QString detail = r.text + QLatin1Char('\n');
        if (!r.time.isEmpty())
            detail += tr("时间: %1").arg(r.time) + QLatin1Char('\n');
        detail += tr("发件人: %1").arg(r.sender);
        if (r.parts > 1)
            detail += r.missing ? tr("\n长短信: %1部分, 缺%2部分").arg(r.parts).arg(r.missing)
                                : tr("\n长短信: %1部分").arg(r.parts);
        QStringList where;
        for (const int index : r.indexes)
            where << QString::number(index);
        const QByteArray store = r.store.isEmpty() ? m_userStore : r.store;
        detail += tr("\n存储位置: %1 %2").arg(QString::fromLatin1(store), where.join(QLatin1Char(',')));
        item->setData(ColText, kDetailRole, detail);
        item->setToolTip(ColText, r.text.left(500));
        item->setToolTip(ColSender, r.sender);
        QVariantList indexes;
        for (const int index : r.indexes)
            indexes << index;
        item->setData(ColState, kIndexesRole, indexes);
        item->setData(ColState, kStoreRole, r.store);
        item->setData(ColState, kUnreadRole, r.unread);
        if (r.unread)
            SetBold(item, true);
    }
    ShowCount();
    m_editMessage->clear();
    Place();
}

void CSmsInboxView::ShowCount() {
    const int rows = m_listInbox->topLevelItemCount();
    int unread = 0;
    for (int i = 0; i < rows; ++i)
        if (m_listInbox->topLevelItem(i)->data(ColState, kUnreadRole).toBool())
            ++unread;
    QString text;
    if (!m_bListed) {
        // Nothing says what the store holds until it was listed.
        text = rows == 0 ? tr("收件箱: 尚未读取 (点击“读取短信”)")
                         : tr("收件箱: 尚未读取全部; 新收到%n条", nullptr, rows);
    } else {
        text = tr("收件箱: %n条短信", nullptr, rows) + tr(", %n条未读", nullptr, unread);
    }
    if (!m_strNews.isEmpty())
        text += QStringLiteral(" - ") + m_strNews;
    if (!m_strStatus.isEmpty())
        text += QStringLiteral(" - ") + m_strStatus;
    const bool grew = m_labelInbox->text() != text;
    m_labelInbox->setText(text);
    if (grew && m_editMessage)
        Place();
}

void CSmsInboxView::OnSelectMessage() {
    const QList<QTreeWidgetItem*> selected = m_listInbox->selectedItems();
    if (selected.isEmpty()) {
        m_editMessage->clear();
        return;
    }
    QTreeWidgetItem* item = selected.first();
    m_editMessage->setPlainText(item->data(ColText, kDetailRole).toString());
    if (!item->data(ColState, kUnreadRole).toBool())
        return;
    // Opened is read: the module marked it when it was listed or read.
    const QByteArray store = item->data(ColState, kStoreRole).toByteArray();
    for (const QVariant& v : item->data(ColState, kIndexesRole).toList())
        m_inbox.MarkRead(store, v.toInt());
    item->setData(ColState, kUnreadRole, false);
    ShowState(item, false);
    SetBold(item, false);
    ShowCount();
}
