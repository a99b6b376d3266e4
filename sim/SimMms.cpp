/*
 * Plays the MMS side of the simulated module: it answers the bearer and MMS commands and gathers
 * the message the host builds with them. The handlers share one session, which the host must walk
 * in order: AT+CMMSINIT, AT+CMMSEDIT=1, recipients and downloads, then AT+CMMSSEND. A download
 * switches the engine to data mode, and its payload arrives byte by byte until the announced size
 * is reached or a timer ends it. Sending copies the edit buffer into a record, decodes the texts,
 * writes the files if a folder is configured, and then hands the record to the observer.
 */
#include "SimMms.h"

#include "Sim900Engine.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <string>

namespace sim {
namespace {

// Takes digits only, so a sign fails and callers need no check for negative values. Ten digits at
// most keep the conversion clear of overflow. On failure out keeps its old value.
bool ParseNumber(const QByteArray& text, std::int64_t& out)
{
    const QByteArray t = text.trimmed();
    if (t.isEmpty() || t.size() > 10) return false;
    for (const char c : t)
        if (c < '0' || c > '9') return false;
    out = t.toLongLong();
    return true;
}

// "\"text\"" (blanks around allowed) to text.
bool ParseQuoted(const QByteArray& field, QByteArray& out)
{
    // The quotes must be the outermost characters after trimming; "" is valid and gives an empty
    // text, which callers that need a value reject themselves. A quote left inside makes the
    // result false although out is already written, so out counts only on true.
    const QByteArray t = field.trimmed();
    if (t.size() < 2 || !t.startsWith('"') || !t.endsWith('"')) return false;
    out = t.mid(1, t.size() - 2);
    return !out.contains('"');
}

// Splits at commas outside double quotes.
QList<QByteArray> SplitArgs(const QByteArray& args)
{
    // Quotes stay in the parts for ParseQuoted to remove: "a,b",5 gives "a,b" and 5. Empty fields
    // are kept and empty input gives one empty part, so callers can rely on the count to check the
    // number of arguments.
    QList<QByteArray> parts;
    QByteArray cur;
    bool quoted = false;
    for (const char c : args) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            parts.append(cur);
            cur.clear();
        } else {
            cur.append(c);
        }
    }
    parts.append(cur);
    return parts;
}

// A file name inside the message's folder, whatever the module was told.
QString SafeName(const QString& name, int index, const QByteArray& bytes)
{
    // Separators and control characters become underscores, so "../a.jpg" turns into ".._a.jpg"
    // and stays in the folder. Names that are empty or mean a directory are replaced by one built
    // from the picture's position, with the extension taken from the leading bytes.
    QString safe = name;
    for (QChar& ch : safe)
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.unicode() < 0x20) ch = QLatin1Char('_');
    if (safe.isEmpty() || safe == QStringLiteral(".") || safe == QStringLiteral("..")) {
        const QString ext = bytes.startsWith("\xFF\xD8") ? QStringLiteral(".jpg")
                            : bytes.startsWith("GIF8")   ? QStringLiteral(".gif")
                                                         : QStringLiteral(".bin");
        safe = QStringLiteral("picture-%1%2").arg(index).arg(ext);
    }
    return safe;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

SimMms::SimMms(Sim900Engine& engine, MmsOptions options) : m_engine(engine), m_options(std::move(options))
{
    // The handlers registered here capture this, so the object must stay alive and in place for as
    // long as the engine can run them.
    Register();
}

QString SimMms::DecodeUtf16Le(const QByteArray& bytes)
{
    // A leading byte order mark is skipped, not decoded. The low byte comes first, so 2D 4E gives
    // U+4E2D; an odd byte at the end is dropped.
    qsizetype start = bytes.startsWith("\xFF\xFE") ? 2 : 0;
    QString out;
    out.reserve((bytes.size() - start) / 2);
    for (qsizetype i = start; i + 1 < bytes.size(); i += 2)
        out.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i])
                                               | (static_cast<unsigned char>(bytes[i + 1]) << 8))));
    return out;
}

QString SimMms::Summary(const SentMms& mms)
{
    QString line = QStringLiteral("MMS %1 to %2 via %3: title \"%4\", text %5 characters")
                       .arg(mms.number)
                       .arg(mms.recipients.join(QLatin1Char(',')), mms.mmsc, mms.title)
                       .arg(mms.text.size());
    for (const MmsPicture& pic : mms.pictures)
        line += QStringLiteral(", picture \"%1\" %2 bytes").arg(pic.name).arg(pic.bytes.size());
    if (!mms.folder.isEmpty()) line += QStringLiteral(" -> ") + mms.folder;
    if (!mms.error.isEmpty()) line += QStringLiteral(" (not saved: ") + mms.error + QLatin1Char(')');
    return line;
}

void SimMms::ClearMessage()
{
    m_recipients.clear();
    m_title.clear();
    m_text.clear();
    m_pictures.clear();
}

void SimMms::Register()
{
    Sim900Engine& engine = m_engine;

    engine.RegisterCommand("AT+SAPBR", [this](Sim900Engine& e, const AtCommand& c) {
        if (c.args == "=?") {
            e.ReplyLine("+SAPBR: (0-4),(1-3),\"ConParamTag\",\"ConParamValue\"");
            return e.ReplyOk();
        }
        if (!c.args.startsWith('=')) return e.ReplyError();
        const QList<QByteArray> parts = SplitArgs(c.args.mid(1));
        std::int64_t type = -1;
        std::int64_t cid = -1;
        // One open flag serves the three profile numbers; cid is only checked for range and echoed
        // by the query.
        if (parts.size() < 2 || !ParseNumber(parts[0], type) || !ParseNumber(parts[1], cid) || cid < 1 || cid > 3)
            return e.ReplyError();
        switch (type) {
        case 0: // close
            if (parts.size() != 2 || !m_bearerOpen) return e.ReplyError();
            m_bearerOpen = false;
            return e.ReplyOk();
        case 1: // open: takes the network a while
            if (parts.size() != 2 || m_bearerOpen) return e.ReplyError();
            m_bearerOpen = true;
            // The flag is already set while the OK is still on its way, so a query in between
            // reports the bearer as open. Nothing is added to the command's own reply, which
            // leaves this OK as the single answer.
            e.Schedule(e.Options().replyDelayMs + m_options.bearerOpenDelayMs, Sim900Engine::Frame("OK"));
            return;
        case 2: // query
            if (parts.size() != 2) return e.ReplyError();
            e.ReplyLine("+SAPBR: " + QByteArray::number(cid) + (m_bearerOpen ? ",1,\"10.89.193.1\"" : ",3,\"0.0.0.0\""));
            return e.ReplyOk();
        case 3: { // set a parameter
            QByteArray tag;
            QByteArray value;
            // Tag and value are checked for form and not kept; the read below gives a fixed
            // answer.
            if (parts.size() != 4 || !ParseQuoted(parts[2], tag) || !ParseQuoted(parts[3], value)) return e.ReplyError();
            return e.ReplyOk();
        }
        case 4: // read the parameters
            if (parts.size() != 2) return e.ReplyError();
            e.ReplyLine("+SAPBR:");
            e.ReplyLine("CONTYPE: GPRS");
            return e.ReplyOk();
        default:
            return e.ReplyError();
        }
    });

    engine.RegisterCommand("AT+CMMSINIT", [this](Sim900Engine& e, const AtCommand& c) {
        if (!c.args.isEmpty() || m_init) return e.ReplyError();
        m_init = true;
        e.ReplyOk();
    });
    engine.RegisterCommand("AT+CMMSTERM", [this](Sim900Engine& e, const AtCommand& c) {
        if (!c.args.isEmpty() || !m_init) return e.ReplyError();
        m_init = false;
        m_editing = false;
        // The message goes with the session, while the MMSC address and gateway stay set for the
        // next one.
        ClearMessage();
        e.ReplyOk();
    });

    // Settings that need an open MMS session and take a value.
    auto setting = [this, &engine](const QByteArray& name, std::function<bool(const QByteArray&)> take) {
        // take is captured by copy because the handler outlives this call. The session check comes
        // first, so even the query forms fail before AT+CMMSINIT.
        engine.RegisterCommand(name, [this, take](Sim900Engine& e, const AtCommand& c) {
            if (!m_init) return e.ReplyError();
            if (c.args == "=?" || c.args == "?") return e.ReplyOk();
            if (!c.args.startsWith('=') || !take(c.args.mid(1))) return e.ReplyError();
            e.ReplyOk();
        });
    };
    setting("AT+CMMSCURL", [this](const QByteArray& v) {
        QByteArray url;
        if (!ParseQuoted(v, url) || url.isEmpty()) return false;
        m_mmsc = QString::fromLatin1(url);
        return true;
    });
    setting("AT+CMMSCID", [](const QByteArray& v) {
        std::int64_t cid = 0;
        return ParseNumber(v, cid) && cid >= 1 && cid <= 3;
    });
    setting("AT+CMMSPROTO", [this](const QByteArray& v) {
        const QList<QByteArray> parts = SplitArgs(v);
        QByteArray gateway;
        std::int64_t port = 0;
        if (parts.size() != 2 || !ParseQuoted(parts[0], gateway) || !ParseNumber(parts[1], port) || port > 65535)
            return false;
        m_proto = QString::fromLatin1(gateway) + QLatin1Char(':') + QString::number(port);
        return true;
    });
    setting("AT+CMMSSENDCFG", [](const QByteArray& v) {
        for (const QByteArray& p : SplitArgs(v)) {
            std::int64_t n = 0;
            // An empty field fails too, so "1,,2" is answered with ERROR.
            if (!ParseNumber(p, n)) return false;
        }
        return true;
    });
    setting("AT+CMMSEDIT", [this](const QByteArray& v) {
        std::int64_t mode = 0;
        if (!ParseNumber(v, mode) || mode > 1) return false;
        // Entering or leaving edit mode starts from an empty message.
        m_editing = mode == 1;
        ClearMessage();
        return true;
    });
    setting("AT+CMMSRECP", [this](const QByteArray& v) {
        QByteArray to;
        if (!m_editing || !ParseQuoted(v, to) || to.isEmpty()) return false;
        // One address per command; repeated commands add to the list.
        m_recipients.append(QString::fromLatin1(to));
        return true;
    });

    engine.RegisterCommand("AT+CMMSDOWN", [this](Sim900Engine& e, const AtCommand& c) {
        if (!m_init || !m_editing || !c.args.startsWith('=')) return e.ReplyError();
        const QList<QByteArray> parts = SplitArgs(c.args.mid(1));
        QByteArray type;
        QByteArray name;
        std::int64_t size = 0;
        std::int64_t time = 0;
        if (parts.size() < 3 || parts.size() > 4 || !ParseQuoted(parts[0], type) || !ParseNumber(parts[1], size)
            || !ParseNumber(parts[2], time) || (parts.size() == 4 && !ParseQuoted(parts[3], name)))
            return e.ReplyError();
        type = type.toUpper();
        if ((type != "PIC" && type != "TEXT" && type != "TITLE") || size < 1 || size > m_options.maxDownloadBytes
            || time < 1 || time > m_options.maxDownloadTimeMs)
            return e.ReplyError();

        // Replaces whatever a timed-out download left behind, so its bytes never reach this one.
        m_download = Download{type, QString::fromLatin1(name), static_cast<qsizetype>(size), {}};
        m_download.bytes.reserve(m_download.size);
        m_inDownload = true;
        // The LF of the command's CR LF ending is not payload.
        m_skipLf = true;
        // Timers are not cancelled when a download completes. If download 1 ends early and
        // download 2 is running when the first timer fires, the ids 1 and 2 differ and the timer
        // does nothing.
        const std::uint64_t id = ++m_downloadId;
        e.ReplyLine("CONNECT");
        e.EnterDataMode([this](Sim900Engine& en, char ch) { return TakeByte(en, ch); });
        // The time runs from the CONNECT: all bytes by then, or ERROR.
        e.Schedule(e.Options().replyDelayMs + static_cast<int>(time), [this, id](Sim900Engine& en) {
            if (!m_inDownload || id != m_downloadId) return;
            m_inDownload = false;
            // The sink must go as well, or the host's next command would be taken as payload. The
            // ERROR is scheduled because no command is being handled at this point.
            en.EnterDataMode({});
            en.Schedule(0, Sim900Engine::Frame("ERROR"));
        });
    });

    engine.RegisterCommand("AT+CMMSSEND", [this](Sim900Engine& e, const AtCommand& c) {
        if (!m_init || !m_editing || !c.args.isEmpty() || m_recipients.isEmpty()) return e.ReplyError();
        SentMms mms;
        mms.number = static_cast<int>(m_sent.size()) + 1;
        mms.mmsc = m_mmsc;
        mms.proto = m_proto;
        mms.recipients = m_recipients;
        mms.titleRaw = m_title;
        mms.textRaw = m_text;
        mms.title = DecodeUtf16Le(m_title);
        mms.text = DecodeUtf16Le(m_text);
        mms.pictures = m_pictures;
        // Saving comes before the copy into the list and the observer call, so both see the folder
        // or the error. A failed save does not change the OK sent to the host.
        Save(mms);
        m_sent.append(mms);
        if (m_onSent) m_onSent(mms);
        // The message stays in the edit buffer until AT+CMMSEDIT=0.
        e.Schedule(e.Options().replyDelayMs + m_options.sendDelayMs, Sim900Engine::Frame("OK"));
    });
}

bool SimMms::TakeByte(Sim900Engine& e, char c)
{
    if (!m_inDownload) return false; // timed out: the line is the interpreter's again
    // Only the first byte after the command line can be dropped; a later 0x0A is payload.
    if (m_skipLf) {
        m_skipLf = false;
        if (c == '\n') return true;
    }
    m_download.bytes.append(c);
    ++m_downloaded;
    if (m_download.bytes.size() < m_download.size) return true;
    // Cleared before filing, so the pending timer finds no download to end.
    m_inDownload = false;
    FinishDownload();
    e.Schedule(e.Options().replyDelayMs, Sim900Engine::Frame("OK"));
    return false;
}

void SimMms::FinishDownload()
{
    // Pictures add up in download order, while a second text or title replaces the first. The last
    // branch can only be TITLE, since AT+CMMSDOWN admits no other type.
    if (m_download.type == "PIC")
        m_pictures.append(MmsPicture{m_download.name, m_download.bytes});
    else if (m_download.type == "TEXT")
        m_text = m_download.bytes;
    else
        m_title = m_download.bytes;
    m_download = Download{};
}

void SimMms::Save(SentMms& mms) const
{
    // Without a folder to save in, both folder and error stay empty, and Summary mentions neither.
    if (m_options.saveDir.isEmpty()) return;
    // The number is padded to four digits: message 7 goes to mms-0007. A folder that already
    // exists is used again, and files of the same name in it are replaced.
    const QString folder = QDir(m_options.saveDir).filePath(QStringLiteral("mms-%1").arg(mms.number, 4, 10, QLatin1Char('0')));
    if (!QDir().mkpath(folder)) {
        mms.error = QStringLiteral("cannot create ") + folder;
        return;
    }
    const QDir dir(folder);
    bool ok = WriteFile(dir.filePath(QStringLiteral("title.txt")), mms.title.toUtf8())
              && WriteFile(dir.filePath(QStringLiteral("text.txt")), mms.text.toUtf8());
    QStringList used;
    for (int i = 0; i < mms.pictures.size(); ++i) {
        QString name = SafeName(mms.pictures[i].name, i + 1, mms.pictures[i].bytes);
        // The position is put in front when a name is taken or belongs to the title or text file:
        // two pictures called a.jpg are stored as a.jpg and 2-a.jpg.
        if (used.contains(name) || name == QStringLiteral("title.txt") || name == QStringLiteral("text.txt"))
            name = QString::number(i + 1) + QLatin1Char('-') + name;
        used.append(name);
        // WriteFile stands left of && so that the remaining pictures are still written after an
        // earlier failure.
        ok = WriteFile(dir.filePath(name), mms.pictures[i].bytes) && ok;
    }
    // folder is set only when all files were written; after a failure, those that succeeded remain
    // on disk.
    if (!ok)
        mms.error = QStringLiteral("cannot write into ") + folder;
    else
        mms.folder = folder;
}

} // namespace sim
