#include "app/TrafficSaving.h"
#include "app/TrafficLogView.h"

#include "app/TrafficLog.h"
#include "platform/MessageBox.h"
#include "platform/SaveDialog.h"
#include "serial/Transcript.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

} // namespace

QByteArray TrafficTextLine(const LogStamp& stamp, bool transmit, QByteArrayView bytes) {
    static const char digits[] = "0123456789ABCDEF";
    QByteArray line = stamp.Text().toLatin1();
    line += transmit ? "\tTX\t" : "\tRX\t";
    line.reserve(line.size() + bytes.size() * 4 + 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (i)
            line += ' ';
        line += digits[b >> 4];
        line += digits[b & 0xF];
    }
    line += '\t';
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        line += (b >= 0x20 && b < 0x7F) ? c : '.';
    }
    line += '\n';
    return line;
}

QByteArray TrafficFileHeader(TrafficFileKind kind, QByteArrayView zone, QByteArrayView port) {
    switch (kind) {
    case TrafficFileKind::Text:
        return QByteArrayLiteral("Time\tDirection\tHex\tText\n");
    case TrafficFileKind::Transcript:
        return TranscriptHeader(zone, port);
    case TrafficFileKind::RawReceived:
        break;
    }
    return {};
}

QByteArray TrafficFileRow(const TrafficLogModel& model, int row, TrafficFileKind kind) {
    const bool transmit = model.IsWrite(row);
    switch (kind) {
    case TrafficFileKind::Text:
        return TrafficTextLine(model.Stamp(row), transmit, model.Bytes(row));
    case TrafficFileKind::RawReceived:
        return transmit ? QByteArray() : model.Bytes(row);
    case TrafficFileKind::Transcript: {
        QByteArray line = FormatTranscriptRecord(
            {static_cast<std::uint32_t>(model.Stamp(row).MsOfDay()), transmit, model.Bytes(row)});
        // Bytes the port refused never reached the module: a replay that
        // waited for them would wait for ever. Kept, as a comment.
        if (model.IsRefused(row))
            line.prepend("# not sent (the port refused it): ");
        return line;
    }
    }
    return {};
}

TrafficSaveJob::TrafficSaveJob(const TrafficLogModel* model, TrafficFileKind kind,
                               const QString& path, QObject* parent)
    : QObject(parent), m_model(model), m_kind(kind), m_file(path) {}

bool TrafficSaveJob::Start(QString* error) {
    if (!m_model || !m_file.open(QIODevice::WriteOnly)) {
        *error = m_file.errorString();
        return false;
    }
    m_total = m_model->rowCount();
    m_file.write(TrafficFileHeader(m_kind, m_model->ZoneName(), m_model->PortName().toUtf8()));
    QTimer::singleShot(0, this, &TrafficSaveJob::Step);
    return true;
}

void TrafficSaveJob::Cancel() { m_cancelled = true; }

void TrafficSaveJob::FinishNow() {
    while (!m_done)
        Step();
}

void TrafficSaveJob::Step() {
    if (m_done)
        return;
    if (m_cancelled || !m_model) {
        m_file.cancelWriting();
        Finish(false, QString());
        return;
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    // A slice ends after its time or its bytes, whichever comes first, so
    // that a slow disk cannot stretch it either.
    while (m_next < m_total && clock.elapsed() < kSliceMs && out.size() < kSliceBytes) {
        // A few rows between looks at the clock.
        const int end = std::min(m_total, m_next + 64);
        for (; m_next < end; ++m_next)
            out += TrafficFileRow(*m_model, m_next, m_kind);
    }
    if (!out.isEmpty() && m_file.write(out) != out.size()) {
        const QString why = m_file.errorString();
        m_file.cancelWriting();
        Finish(false, why);
        return;
    }
    Q_EMIT Progress(m_next, m_total);
    if (m_next < m_total) {
        QTimer::singleShot(0, this, &TrafficSaveJob::Step);
        return;
    }
    if (!m_file.commit()) {
        Finish(false, m_file.errorString());
        return;
    }
    Finish(true, QString());
}

void TrafficSaveJob::Finish(bool ok, const QString& error) {
    m_done = true;
    Q_EMIT Finished(ok, error);
}

TrafficActions::TrafficActions(QWidget* window, QTableView* table, TrafficLogView* log,
                               TrafficLogModel* model)
    : QObject(window), m_window(window), m_table(table), m_model(model) {
    setObjectName(QStringLiteral("trafficActions"));
    m_copy = new QAction(tr("复制所选行"), this);
    m_copy->setObjectName(QStringLiteral("actionCopyRows"));
    m_copy->setShortcut(QKeySequence::Copy);
    m_copy->setShortcutContext(Qt::WidgetShortcut);
    table->addAction(m_copy);
    connect(m_copy, &QAction::triggered, this, &TrafficActions::CopySelectedRows);

    auto makeSave = [this](const QString& text, const char* name, TrafficFileKind kind) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, kind] { Save(kind); });
        return action;
    };
    m_saveText = makeSave(tr("保存记录为文本..."), "actionSaveText", TrafficFileKind::Text);
    m_saveRaw = makeSave(tr("保存接收的原始数据..."), "actionSaveRaw", TrafficFileKind::RawReceived);
    m_saveTranscript =
        makeSave(tr("保存会话 (可用模拟器回放)..."), "actionSaveTranscript", TrafficFileKind::Transcript);

    m_localTime = new QAction(tr("使用本机时区的时间"), this);
    m_localTime->setObjectName(QStringLiteral("actionLocalTime"));
    m_localTime->setCheckable(true);
    m_localTime->setToolTip(tr("不选: 中国时间 (UTC+8)"));

    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(m_table);
        menu.addAction(m_copy);
        menu.addSeparator();
        menu.addActions({m_saveText, m_saveRaw, m_saveTranscript});
        menu.addSeparator();
        menu.addAction(m_localTime);
        m_copy->setEnabled(m_table->selectionModel() && m_table->selectionModel()->hasSelection());
        menu.exec(m_table->viewport()->mapToGlobal(pos));
        m_copy->setEnabled(true);
    });
    log->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(log, &QWidget::customContextMenuRequested, this, [this, log](const QPoint& pos) {
        // The view's own entries (copy, select all) stay first.
        std::unique_ptr<QMenu> menu(log->CreateContextMenu(nullptr));
        menu->addSeparator();
        menu->addActions({m_saveText, m_saveRaw, m_saveTranscript});
        menu->addSeparator();
        menu->addAction(m_localTime);
        menu->exec(log->viewport()->mapToGlobal(pos));
    });
}

QAction* TrafficActions::SaveAction(TrafficFileKind kind) const {
    switch (kind) {
    case TrafficFileKind::Text:
        return m_saveText;
    case TrafficFileKind::RawReceived:
        return m_saveRaw;
    case TrafficFileKind::Transcript:
        return m_saveTranscript;
    }
    return nullptr;
}

void TrafficActions::CopySelectedRows() {
    if (!m_table->selectionModel())
        return;
    QModelIndexList rows = m_table->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QByteArray text;
    for (const QModelIndex& index : rows)
        text += TrafficFileRow(*m_model, index.row(), TrafficFileKind::Text);
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(QString::fromLatin1(text));
}

bool TrafficActions::FinishRunningSave() {
    if (!m_job)
        return true;
    bool finished = false;
    // After the handler Save() connected, which tells the user of a failure.
    const QMetaObject::Connection seen =
        connect(m_job, &TrafficSaveJob::Finished, this,
                [&finished](bool ok, const QString& why) { finished = ok || why.isEmpty(); });
    m_job->FinishNow();
    disconnect(seen);
    return finished;
}

bool TrafficActions::Save(TrafficFileKind kind) {
    if (m_job) {
        platform::MessageBox(m_window, tr("上一次保存还没有完成。"));
        return false;
    }
    QString caption, name, filter;
    switch (kind) {
    case TrafficFileKind::Text:
        caption = tr("保存通信记录为文本");
        name = QStringLiteral("quillet-traffic.txt");
        filter = tr("文本文件 (*.txt);;所有文件 (*)");
        break;
    case TrafficFileKind::RawReceived:
        caption = tr("保存接收的原始数据");
        name = QStringLiteral("quillet-received.bin");
        filter = tr("二进制文件 (*.bin);;所有文件 (*)");
        break;
    case TrafficFileKind::Transcript:
        caption = tr("保存会话记录");
        name = QStringLiteral("quillet-session.transcript");
        filter = tr("会话记录 (*.transcript);;所有文件 (*)");
        break;
    }
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = platform::ChooseSavePath(m_window, caption, QDir(dir).filePath(name), filter);
    if (path.isEmpty())
        return false;

    auto* job = new TrafficSaveJob(m_model, kind, path, this);
    QString error;
    if (!job->Start(&error)) {
        delete job;
        platform::MessageBox(m_window, tr("保存失败: %1").arg(error));
        return false;
    }
    m_job = job;
    // Shown only when the save takes a while.
    auto* progress = new QProgressDialog(tr("正在保存 %1").arg(QDir::toNativeSeparators(path)),
                                         tr("取消"), 0, std::max(1, job->Total()), m_window);
    progress->setObjectName(QStringLiteral("saveProgress"));
    // Not modal: the window goes on logging and can be used while it saves.
    progress->setWindowModality(Qt::NonModal);
    progress->setMinimumDuration(500);
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    progress->setValue(0);
    m_progress = progress;
    connect(progress, &QProgressDialog::canceled, job, &TrafficSaveJob::Cancel);
    connect(job, &TrafficSaveJob::Progress, progress, [progress](int done, int) {
        progress->setValue(done);
    });
    connect(job, &TrafficSaveJob::Finished, this, [this, job, progress, path](bool ok, const QString& why) {
        progress->deleteLater();
        job->deleteLater();
        m_job = nullptr;
        if (!ok && !why.isEmpty())
            platform::MessageBox(m_window, tr("保存失败: %1").arg(why));
        Q_EMIT SaveFinished(ok, path);
    });
    return true;
}
