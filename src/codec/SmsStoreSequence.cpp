#include "codec/SmsStoreSequence.h"

#include "serial/LineFramer.h"
#include "serial/ReplyCodes.h"


#include <utility>

namespace {

// Case is ignored so that "sm" and "SM" cause no needless switching.
bool SameStore(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

SmsStoreSequence::SmsStoreSequence(QByteArray store, QByteArray userStore)
    : m_store(std::move(store)), m_userStore(std::move(userStore)) {}

// The name is put between quotes in AT+CPMS, so a quote, CR or LF in it would end the string or
// the command early.
bool SmsStoreSequence::IsStoreName(QByteArrayView name) {
    if (name.isEmpty() || name.size() > 8)
        return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// In `+CPMS: "SM",3,30` the rest begins at the quote, close is 3, the name is the 2 characters
// from 1, and the comma is at 4. A reply with counts only, such as `+CPMS: 3,30`, fails at the
// first quote test.
std::optional<QByteArray> SmsStoreSequence::ParseStoreReport(QByteArrayView line) {
    if (!line.startsWith("+CPMS:"))
        return std::nullopt;
    QByteArrayView rest = line.sliced(6).trimmed();
    if (!rest.startsWith('"'))
        return std::nullopt;
    const qsizetype close = rest.indexOf('"', 1);
    if (close < 0)
        return std::nullopt;
    const QByteArrayView name = rest.sliced(1, close - 1);
    // The set command's reply has counts only; the query's has names.
    if (!IsStoreName(name) || close + 1 >= rest.size() || rest[close + 1] != ',')
        return std::nullopt;
    // The view points into the caller's line, so the name is copied out.
    return name.toByteArray();
}

QByteArray SmsStoreSequence::SelectCommand(const QByteArray& store) const {
    // Only the first store changes: the module keeps writing and receiving
    // where the user set it.
    return Command("AT+CPMS=\"" + store + "\"");
}

QByteArray SmsStoreSequence::UserStoreKnown() const {
    return m_reportedUserStore.isEmpty() ? m_userStore : m_reportedUserStore;
}

QByteArray SmsStoreSequence::Start() {
    m_notices.clear();
    m_gathered.clear();
    m_switched = false;
    m_readingMessages = false;
    m_pendingError.clear();
    m_error.clear();
    // Set before EnterWork(), which reads an empty first command as "nothing to do" only while the
    // state is Running.
    m_state = State::Running;
    // Asked before any command is returned, so a bad index leaves the module untouched.
    const QString invalid = Invalid();
    if (!invalid.isEmpty()) {
        m_phase = Phase::Over;
        Fail(invalid);
        return {};
    }
    // An empty name means the user's store. Listing and deleting everything pass two empty names
    // and take this way.
    if (m_store.isEmpty() || SameStore(m_store, m_userStore))
        return EnterWork();
    if (!IsStoreName(m_store)) {
        Fail(tr("短信存储名称无效: %1").arg(QString::fromLatin1(m_store.left(16))));
        return {};
    }
    m_phase = Phase::Query;
    return Command("AT+CPMS?");
}

QByteArray SmsStoreSequence::EnterWork() {
    m_phase = Phase::Work;
    m_readingMessages = false;
    m_gathered.clear();
    const QByteArray first = BeginWork();
    // An empty command with the state still Running is success without work, as for
    // SmsDeleteSequence with no indexes.
    if (!first.isEmpty() || m_state != State::Running)
        return first;
    // Nothing to do: done, in the user's store again if it was left.
    return EndWork(true, {});
}

QByteArray SmsStoreSequence::EndWork(bool ok, const QString& error) {
    m_readingMessages = false;
    if (m_switched) {
        // Restore reads an empty m_pendingError as success, so a failure that came without words
        // is given some here.
        m_pendingError = ok ? QString() : error;
        if (!ok && m_pendingError.isEmpty())
            m_pendingError = tr("模块返回错误");
        // The state stays Running until the module has answered the switch back; only then is the
        // outcome of the work told.
        m_phase = Phase::Restore;
        m_gathered.clear();
        return SelectCommand(UserStoreKnown());
    }
    m_phase = Phase::Over;
    if (ok)
        m_state = State::Done;
    else
        Fail(error.isEmpty() ? tr("模块返回错误") : error);
    return {};
}

QByteArray SmsStoreSequence::OnReply(int code, const QByteArray& text) {
    if (m_state != State::Running)
        return {};
    // Work replies go on piece by piece and are not added to m_gathered, as the derived class
    // decides when they are complete.
    if (m_phase == Phase::Work) {
        QByteArray next;
        QString error;
        switch (OnWorkReply(code, text, next, error)) {
        case WorkStep::Send:
            return next;
        case WorkStep::Wait:
            return {};
        case WorkStep::Finished:
            return EndWork(true, {});
        case WorkStep::Failed:
            return EndWork(false, error);
        }
        return {};
    }

    // A plain command: its result decides, its lines are gathered.
    m_gathered += text;
    if (code != WM_RSP_OK && code != WM_RSP_ERROR)
        return {};
    const bool ok = code == WM_RSP_OK;
    // Emptied before the next command is returned, so that its reply does not start with old
    // lines.
    const QByteArray gathered = std::exchange(m_gathered, {});
    switch (m_phase) {
    case Phase::Query: {
        std::optional<QByteArray> current;
        // The first line that parses wins; an echoed "AT+CPMS?" does not begin with "+CPMS:" and
        // is passed over.
        for (const QByteArray& line : LineFramer::LinesOf(gathered))
            if (!current)
                current = ParseStoreReport(line);
        if (!ok || !current) {
            m_phase = Phase::Over;
            Fail(tr("无法查询短信存储 (AT+CPMS?)"));
            return {};
        }
        // Kept before the switch, as Restore selects this store and not the one the caller
        // believed in.
        m_reportedUserStore = *current;
        // m_switched stays false on this way, so EndWork() sends no command to switch back.
        if (SameStore(*current, m_store))
            return EnterWork(); // the user reads that store already
        m_phase = Phase::Select;
        return SelectCommand(m_store);
    }
    case Phase::Select:
        if (!ok) {
            m_phase = Phase::Over;
            Fail(tr("模块无法选择短信存储 %1").arg(QString::fromLatin1(m_store)));
            return {};
        }
        // Set only once the module has accepted the store: from here on EndWork() goes through
        // Restore, and a cut-off has to mention the store left selected.
        m_switched = true;
        return EnterWork();
    case Phase::Restore: {
        m_phase = Phase::Over;
        // A refused switch back fails the sequence even when the work succeeded. If both failed,
        // the error of the work comes first. m_switched stays true, so LeftInOtherStore() tells
        // the caller.
        if (!ok) {
            const QString back = tr("未能切换回短信存储 %1").arg(QString::fromLatin1(UserStoreKnown()));
            Fail(m_pendingError.isEmpty() ? back : m_pendingError + QStringLiteral("; ") + back);
            return {};
        }
        m_switched = false;
        if (m_pendingError.isEmpty())
            m_state = State::Done;
        else
            Fail(m_pendingError);
        return {};
    }
    case Phase::Work:
    case Phase::Over:
        break;
    }
    return {};
}

void SmsStoreSequence::OnEnded(ExchangeEnd why) {
    // Read before the base class handles the end, which may change the state. A sequence that was
    // already over gets no addition to its error.
    const bool wasRunning = m_state == State::Running;
    ModuleSequence::OnEnded(why);
    m_phase = Phase::Over;
    m_readingMessages = false;
    if (wasRunning && m_switched)
        m_error += QStringLiteral("; ") +
                   tr("短信存储仍为 %1 (未切换回 %2)")
                       .arg(QString::fromLatin1(m_store), QString::fromLatin1(UserStoreKnown()));
}

// To be called before the command is returned for sending: the reset keeps a half line of an
// earlier reply from joining the new one.
void SmsStoreSequence::BeginMessageReply() {
    m_reader.Reset();
    m_readingMessages = true;
}

std::optional<bool> SmsStoreSequence::FeedMessageReply(const QByteArray& text,
                                                       std::vector<SmsStoreEntry>& entries) {
    std::vector<SmsReplyEvent> events;
    // The reader keeps unfinished lines between calls, so an entry may come out several reads
    // after its header arrived.
    m_reader.Feed(text, events);
    std::optional<bool> final;
    for (SmsReplyEvent& e : events) {
        switch (e.kind) {
        case SmsReplyEvent::Entry:
            if (!final) // after the final result it belongs to nobody here
                entries.push_back(std::move(e.entry));
            break;
        case SmsReplyEvent::Notice:
            // Notices are kept even after the final result, unlike entries, since they do not
            // belong to the command.
            m_notices.push_back(SmsNewMessage{e.mem, e.index});
            break;
        case SmsReplyEvent::Final:
            // The first final result counts; a later one in the same read cannot turn it round.
            if (!final)
                final = e.ok;
            break;
        case SmsReplyEvent::Line:
            break; // the command's echo, noise
        }
    }
    if (final)
        m_readingMessages = false;
    return final;
}

// --- listing ---

SmsListSequence::SmsListSequence(bool keepStatus) : SmsStoreSequence({}, {}), m_keepStatus(keepStatus) {}

QByteArray SmsListSequence::BeginWork() {
    m_entries.clear();
    return QByteArrayLiteral("AT+CMGF=0\r\n");
}

SmsStoreSequence::WorkStep SmsListSequence::OnWorkReply(int code, const QByteArray& text, QByteArray& next,
                                                        QString& error) {
    if (!ReadingMessages()) {
        // The reply to AT+CMGF=0.
        if (code == WM_RSP_ERROR) {
            error = SmsStoreSequence::tr("模块返回错误");
            return WorkStep::Failed;
        }
        if (code != WM_RSP_OK)
            return WorkStep::Wait;
        BeginMessageReply();
        next = m_keepStatus ? QByteArrayLiteral("AT+CMGL=4,1\r\n") : QByteArrayLiteral("AT+CMGL=4\r\n");
        return WorkStep::Send;
    }
    std::vector<SmsStoreEntry> entries;
    const std::optional<bool> final = FeedMessageReply(text, entries);
    for (SmsStoreEntry& e : entries)
        m_entries.push_back(std::move(e));
    if (!final)
        return WorkStep::Wait;
    if (!*final) {
        m_entries.clear();
        error = SmsStoreSequence::tr("读取失败");
        return WorkStep::Failed;
    }
    return WorkStep::Finished;
}

// --- reading one ---

SmsReadSequence::SmsReadSequence(int index, QByteArray store, QByteArray userStore, bool keepStatus)
    : SmsStoreSequence(std::move(store), std::move(userStore)), m_index(index), m_keepStatus(keepStatus) {}

// Positions count from 1 here; 0 and negative ones are refused.
QString SmsReadSequence::Invalid() const {
    return m_index < 1 ? SmsStoreSequence::tr("短信位置无效: %1").arg(m_index) : QString();
}

QByteArray SmsReadSequence::BeginWork() {
    m_entry.reset();
    m_formatSet = false;
    m_answered = false;
    return QByteArrayLiteral("AT+CMGF=0\r\n");
}

SmsStoreSequence::WorkStep SmsReadSequence::OnWorkReply(int code, const QByteArray& text, QByteArray& next,
                                                        QString& error) {
    if (!m_formatSet) {
        if (code == WM_RSP_ERROR) {
            error = SmsStoreSequence::tr("模块返回错误");
            return WorkStep::Failed;
        }
        if (code != WM_RSP_OK)
            return WorkStep::Wait;
        m_formatSet = true;
        BeginMessageReply();
        next = "AT+CMGR=" + QByteArray::number(m_index) + (m_keepStatus ? ",1\r\n" : "\r\n");
        return WorkStep::Send;
    }
    std::vector<SmsStoreEntry> entries;
    const std::optional<bool> final = FeedMessageReply(text, entries);
    if (!entries.empty() && !m_entry) {
        m_entry = std::move(entries.front());
        m_entry->index = m_index;
        m_entry->store = InOtherStore() ? Store() : QByteArray();
    }
    if (!final)
        return WorkStep::Wait;
    m_answered = true;
    if (!*final) {
        m_entry.reset();
        error = SmsStoreSequence::tr("读取失败");
        return WorkStep::Failed;
    }
    return WorkStep::Finished;
}

// --- deleting ---

SmsDeleteSequence::SmsDeleteSequence(std::vector<int> indexes, QByteArray store, QByteArray userStore)
    : SmsStoreSequence(std::move(store), std::move(userStore)), m_indexes(std::move(indexes)) {}

// The whole list is checked before the first deletion, so {3, 0} fails without deleting 3.
QString SmsDeleteSequence::Invalid() const {
    for (const int index : m_indexes)
        if (index < 1)
            return SmsStoreSequence::tr("短信位置无效: %1").arg(index);
    return {};
}

QByteArray SmsDeleteSequence::BeginWork() {
    m_deleted.clear();
    if (m_indexes.empty())
        return {};
    return "AT+CMGD=" + QByteArray::number(m_indexes.front()) + "\r\n";
}

// The size of m_deleted is also the position of the index in flight. For {5, 2} the first OK
// stores 5 and sends 2, and the second makes both sizes 2 and finishes. On an error the same
// position names the message refused, and m_deleted keeps those confirmed before it.
SmsStoreSequence::WorkStep SmsDeleteSequence::OnWorkReply(int code, const QByteArray& text, QByteArray& next,
                                                          QString& error) {
    (void)text;
    if (code == WM_RSP_ERROR) {
        error = SmsStoreSequence::tr("删除第%1条短信失败")
                    .arg(m_indexes[m_deleted.size()]);
        return WorkStep::Failed;
    }
    if (code != WM_RSP_OK)
        return WorkStep::Wait;
    m_deleted.push_back(m_indexes[m_deleted.size()]);
    if (m_deleted.size() == m_indexes.size())
        return WorkStep::Finished;
    next = "AT+CMGD=" + QByteArray::number(m_indexes[m_deleted.size()]) + "\r\n";
    return WorkStep::Send;
}

SmsDeleteAllSequence::SmsDeleteAllSequence() : SmsStoreSequence({}, {}) {}

// With the flag 4 the module deletes all messages and ignores the index, which the syntax still
// requires.
QByteArray SmsDeleteAllSequence::BeginWork() { return QByteArrayLiteral("AT+CMGD=1,4\r\n"); }

SmsStoreSequence::WorkStep SmsDeleteAllSequence::OnWorkReply(int code, const QByteArray& text, QByteArray& next,
                                                             QString& error) {
    (void)text;
    (void)next;
    if (code == WM_RSP_ERROR) {
        error = SmsStoreSequence::tr("模块返回错误");
        return WorkStep::Failed;
    }
    return code == WM_RSP_OK ? WorkStep::Finished : WorkStep::Wait;
}
