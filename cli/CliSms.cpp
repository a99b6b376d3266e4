// quillet-cli's sms commands: the SMS page's store sequences (list, read,
// delete) and its send sequence, with the inbox's grouping of long messages.
#include "cli/CliJob.h"
#include "cli/CliRunner.h"
#include "cli/CliStoreSequence.h"
#include "cli/QuilletCli.h"
#include "codec/SmsInbox.h"
#include "codec/SmsStoreSequence.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QString StatusKey(int stat) {
    switch (stat) {
    case 0: return QStringLiteral("unread");
    case 1: return QStringLiteral("read");
    case 2: return QStringLiteral("unsent");
    case 3: return QStringLiteral("sent");
    default: return QStringLiteral("unknown");
    }
}

QString StatusText(int stat) {
    switch (stat) {
    case 0: return QuilletCli::tr("未读");
    case 1: return QuilletCli::tr("已读");
    case 2: return QuilletCli::tr("未发送");
    case 3: return QuilletCli::tr("已发送");
    default: return QuilletCli::tr("未知");
    }
}

} // namespace

void CliRunner::StartSms(Job& job) {
    switch (m_options.command) {
    case CliOptions::Command::SmsList: {
        // A look from a script leaves unread messages unread (<mode> 1).
        job.list = job.Start<SmsListSequence>(!m_options.markRead);
        break;
    }
    case CliOptions::Command::SmsRead: {
        job.store = job.Start<CliStoreSequence>(
            m_options.markRead ? CliStoreSequence::Work::ReadMarking : CliStoreSequence::Work::Read, m_options.index);
        break;
    }
    case CliOptions::Command::SmsDelete: {
        job.store = job.Start<CliStoreSequence>(CliStoreSequence::Work::Delete, m_options.index);
        break;
    }
    default:
        StartSmsSend(job);
        return;
    }
    job.session->Run(job.seq.get());
}

void CliRunner::ReportMessages(Job& job, const std::vector<SmsStoreEntry>& entries) {
    SmsInbox inbox;
    for (const SmsStoreEntry& entry : entries)
        inbox.Put(entry);
    for (const SmsInbox::Row& row : inbox.Rows()) {
        const int first = row.indexes.isEmpty() ? -1 : row.indexes.first();
        int stat = -1; // as the module listed it, before the listing marked it read
        for (const SmsStoreEntry& entry : entries)
            if (entry.index == first)
                stat = entry.stat;
        if (m_options.json) {
            QJsonObject o;
            o[QStringLiteral("port")] = job.port;
            o[QStringLiteral("index")] = first;
            QJsonArray indexes;
            for (int i : row.indexes)
                indexes.append(i);
            o[QStringLiteral("indexes")] = indexes;
            o[QStringLiteral("status")] = StatusKey(stat);
            o[QStringLiteral("sender")] = row.sender;
            o[QStringLiteral("time")] = row.isoTime.isEmpty() ? QJsonValue() : QJsonValue(row.isoTime);
            // The message alone; what is not there is told apart. A PDU
            // that does not decode has no text, only why.
            o[QStringLiteral("text")] = row.broken ? QJsonValue() : QJsonValue(row.body);
            if (row.broken)
                o[QStringLiteral("problem")] = row.text;
            o[QStringLiteral("parts")] = row.parts;
            o[QStringLiteral("missing")] = row.missing;
            QJsonArray missingParts;
            for (int part : row.missingParts)
                missingParts.append(part);
            o[QStringLiteral("missing_parts")] = missingParts;
            o[QStringLiteral("broken")] = row.broken;
            o[QStringLiteral("ok")] = true;
            OutJson(o);
            continue;
        }
        QStringList where;
        for (int i : row.indexes)
            where << QString::number(i);
        QString head = QStringLiteral("[%1] %2  %3").arg(where.join(QLatin1Char(',')), StatusText(stat), row.sender);
        if (!row.time.isEmpty())
            head += QStringLiteral("  ") + row.time;
        if (row.parts > 1)
            head += QStringLiteral("  ") + QuilletCli::tr("(%n 部分)", nullptr, row.parts);
        QString text = row.text;
        text.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
        Out(head + QStringLiteral("\n    ") + text);
    }
}

void CliRunner::ReportSms(Job& job) {
    const ModuleSequence& seq = *job.seq;
    const bool ok = seq.state() == ModuleSequence::State::Done;
    const QStringList explanation =
        ok ? QStringList() : ExplainErrors(job.session->LastReply());
    if (!ok) {
        m_exit = std::max<int>(m_exit, kExitModule);
        if (job.send) {
            ReportSmsSendFailed(job, explanation);
        } else if (job.store && !job.store->Deleted().empty()) {
            // Some parts of the message went before the refusal: say which.
            QStringList gone;
            for (int i : job.store->Deleted())
                gone << QString::number(i);
            ReportFailure(job, FailureText(job) + QStringLiteral("; ") +
                                   QuilletCli::tr("已删除的部分: %1").arg(gone.join(QLatin1Char(','))),
                          explanation);
        } else {
            ReportFailure(job, FailureText(job), explanation);
        }
        return;
    }
    if (job.list) {
        if (job.list->Entries().empty() && !m_options.json)
            Err(QuilletCli::tr("%1: 没有短信").arg(job.port));
        ReportMessages(job, job.list->Entries());
        return;
    }
    if (job.store && m_options.command == CliOptions::Command::SmsRead) {
        if (job.store->Entries().empty()) {
            m_exit = std::max<int>(m_exit, kExitModule);
            ReportFailure(job, QuilletCli::tr("位置 %1 没有短信").arg(job.store->Index()), {});
            return;
        }
        ReportMessages(job, job.store->Entries());
        return;
    }
    if (job.store) {
        QStringList where;
        QJsonArray indexes;
        for (int i : job.store->Deleted()) {
            where << QString::number(i);
            indexes.append(i);
        }
        if (m_options.json) {
            QJsonObject o;
            o[QStringLiteral("port")] = job.port;
            o[QStringLiteral("index")] = m_options.index;
            o[QStringLiteral("indexes")] = indexes;
            o[QStringLiteral("ok")] = true;
            OutJson(o);
        } else if (where.size() > 1) {
            Out(QuilletCli::tr("已删除短信 %1 (%n 部分)", nullptr, static_cast<int>(where.size())).arg(where.join(QLatin1Char(','))));
        } else {
            Out(QuilletCli::tr("已删除短信 %1").arg(m_options.index));
        }
        return;
    }
    ReportSmsSend(job);
}
