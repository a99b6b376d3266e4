#include "cli/CliStoreSequence.h"

#include "codec/SmsInbox.h"

#include <algorithm>

CliStoreSequence::CliStoreSequence(Work work, int index) : m_work(work), m_index(index) {}

const std::vector<int>& CliStoreSequence::Deleted() const {
    static const std::vector<int> none;
    return m_delete ? m_delete->Deleted() : none;
}

QByteArray CliStoreSequence::Start() {
    m_error.clear();
    m_state = State::Running;
    m_indexes = {m_index};
    m_entries.clear();
    m_listed.clear();
    m_read = nullptr;
    m_delete = nullptr;
    m_reading = 0;
    m_unlisted = false;
    auto list = std::make_unique<SmsListSequence>(true);
    m_list = list.get();
    m_step = std::move(list);
    return Follow(m_step->Start());
}

QByteArray CliStoreSequence::OnReply(int code, const QByteArray& text) {
    if (!Running() || !m_step)
        return {};
    QByteArray next = m_step->OnReply(code, text);
    if (m_step->state() == State::Done)
        return Next();
    return Follow(std::move(next));
}

void CliStoreSequence::OnEnded(ExchangeEnd why) {
    if (!m_step) {
        ModuleSequence::OnEnded(why);
        return;
    }
    m_step->OnEnded(why);
    Follow({});
}

// The step that just finished decides the next one.
QByteArray CliStoreSequence::Next() {
    if (m_list) {
        m_listed = m_list->Entries();
        m_list = nullptr;
        SmsInbox inbox;
        inbox.ReplaceAll(m_listed);
        for (const SmsInbox::Row& row : inbox.Rows())
            if (row.indexes.contains(m_index))
                m_indexes = row.indexes;
        const bool listed = std::any_of(m_listed.begin(), m_listed.end(),
                                        [this](const SmsStoreEntry& e) { return e.index == m_index; });
        m_unlisted = !listed;
        for (const SmsStoreEntry& e : m_listed)
            if (listed && m_indexes.contains(e.index))
                m_entries.push_back(e);
        if (listed && m_work == Work::Read) {
            m_state = State::Done;
            return {};
        }
        if (m_work == Work::Delete) {
            auto del = std::make_unique<SmsDeleteSequence>(std::vector<int>(m_indexes.begin(), m_indexes.end()));
            m_delete = del.get();
            m_step = std::move(del);
            return Follow(m_step->Start());
        }
        // Read by the module itself: unlisted (its own answer), or each part
        // with <mode> 0 so that it is marked read.
        m_entries.clear();
        auto read = std::make_unique<SmsReadSequence>(m_indexes.at(0), QByteArray(), QByteArrayLiteral("SM"),
                                                      m_work == Work::Read);
        m_read = read.get();
        m_step = std::move(read);
        return Follow(m_step->Start());
    }
    if (m_read) {
        if (m_read->Entry()) {
            SmsStoreEntry entry = *m_read->Entry();
            // The status as it was listed, before this read marked it.
            for (const SmsStoreEntry& e : m_listed)
                if (e.index == entry.index)
                    entry.stat = e.stat;
            m_entries.push_back(entry);
        }
        if (++m_reading < m_indexes.size()) {
            auto read = std::make_unique<SmsReadSequence>(m_indexes.at(m_reading));
            m_read = read.get();
            m_step = std::move(read);
            return Follow(m_step->Start());
        }
    }
    m_state = State::Done;
    return {};
}

QByteArray CliStoreSequence::Follow(QByteArray next) {
    m_state = m_step->state();
    m_error = m_step->Error();
    return next;
}
