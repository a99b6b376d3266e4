#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// The SIM900's bearer (AT+SAPBR) and MMS (AT+CMMS...) commands on a
// Sim900Engine: an MMS session that holds one message being edited, raw
// payloads after AT+CMMSDOWN's CONNECT, and on AT+CMMSSEND the message kept
// in memory and, when a folder is set, written out.
namespace sim {

class Sim900Engine;

struct MmsOptions {
    QString saveDir;             // where sent messages are written; empty: memory only
    int bearerOpenDelayMs = 1500; // AT+SAPBR=1,1 to its OK
    int sendDelayMs = 3000;      // AT+CMMSSEND to its OK: the message going out
    int maxDownloadBytes = 4 * 1024 * 1024;
    int maxDownloadTimeMs = 10'000'000;
};

struct MmsPicture {
    QString name; // as announced; empty when the command named none
    QByteArray bytes;
};

struct SentMms {
    int number = 0; // 1 for the first message sent
    QString mmsc;
    QString proto; // gateway and port as given to AT+CMMSPROTO
    QStringList recipients;
    QByteArray titleRaw; // as uploaded, byte-order mark included
    QByteArray textRaw;
    QString title; // decoded from UTF-16LE
    QString text;
    QList<MmsPicture> pictures;
    QString folder; // where it was written; empty when not
    QString error;  // why it could not be written, if so
};

class SimMms {
public:
    // Registers the commands on the engine, which must outlive this object's
    // use and must not be driven after this object is gone.
    explicit SimMms(Sim900Engine& engine, MmsOptions options = {});
    SimMms(const SimMms&) = delete;
    SimMms& operator=(const SimMms&) = delete;

    MmsOptions& Options() { return m_options; }
    QList<SentMms> Sent() const { return m_sent; }
    // Called for each message sent, after it was written out.
    void SetSentObserver(std::function<void(const SentMms&)> observer) { m_onSent = std::move(observer); }

    bool Initialised() const { return m_init; }
    bool BearerOpen() const { return m_bearerOpen; }
    // Payload bytes taken by AT+CMMSDOWN so far (complete or not).
    std::int64_t DownloadedBytes() const { return m_downloaded; }

    // Text from UTF-16LE bytes; a leading byte-order mark is dropped.
    static QString DecodeUtf16Le(const QByteArray& bytes);
    // One line telling what was sent and where it went.
    static QString Summary(const SentMms& mms);

private:
    struct Download {
        QByteArray type; // PIC, TEXT or TITLE
        QString name;
        qsizetype size = 0;
        QByteArray bytes;
    };

    void Register();
    bool TakeByte(Sim900Engine& e, char c);
    void FinishDownload();
    void ClearMessage();
    void Save(SentMms& mms) const;

    Sim900Engine& m_engine;
    MmsOptions m_options;
    bool m_init = false;
    bool m_bearerOpen = false;
    bool m_editing = false;
    QString m_mmsc;
    QString m_proto;

    // The message being edited.
    QStringList m_recipients;
    QByteArray m_title;
    QByteArray m_text;
    QList<MmsPicture> m_pictures;

    // The payload on its way in; m_downloadId tells a stale time-out apart.
    bool m_inDownload = false;
    bool m_skipLf = false;
    std::uint64_t m_downloadId = 0;
    Download m_download;
    std::int64_t m_downloaded = 0;

    QList<SentMms> m_sent;
    std::function<void(const SentMms&)> m_onSent;
};

} // namespace sim
