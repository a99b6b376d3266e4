#pragma once

#include "pages/CPageDialog.h"

#include <QByteArray>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

class CPictureCtrl;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The MMS page: a subject, a text and optionally one JPEG or GIF picture sent
// through the module's MMS commands, one command or payload per reply. Text
// and subject travel as UTF-16LE with a byte-order mark.
class CMmsPage : public CPageDialog {
    Q_OBJECT
public:
    explicit CMmsPage(QWidget* parent = nullptr);

    // The picture a send can carry: the shared command buffer holds it whole.
    static constexpr std::uint32_t kMaxPictureBytes = 0x100000;
    // Step values: kStepOver and above is idle, where no reply does anything.
    static constexpr int kStepOver = 22;

    // Attaches the picture at path, as a choice in the file dialog does:
    // the kind follows the extension (JPG 1, GIF 2, else 0). A file that
    // cannot be read, is larger than kMaxPictureBytes or would decode to more
    // pixels than the preview allows (both said in a box) leaves the previous
    // picture, its bytes and its kind. False when nothing new shows.
    bool LoadPicture(const QString& path);

    // The line rate for the upload's progress and for the time the module is
    // told to allow a payload. Unless set here, a send takes the rate of the
    // host's open port (115200 when it reports none).
    void SetLineRate(int baud);

    // The text added after the message text, four lines.
    static QString Footer();

    int Step() const { return m_nStep; }
    int PicKind() const { return m_nPicKind; }
    CPictureCtrl* Picture() const { return m_picture; }

protected:
    void OnInitDialog() override;

private:
    void OnOpenPicture();
    void OnClear();
    void OnSend();
    void OnRspOk();
    void OnRspConnect();
    void OnRspError();
    void OnExchangeEnded(ExchangeEnd why, const QByteArray& command) override;
    void OnPageShown() override { TellLater(); }

    // Sends a command line; a refusal by the port ends the sequence.
    void Transmit(const QByteArray& text);
    // Sends a prepared payload and starts showing its progress.
    void TransmitPayload(const QByteArray& payload, const QString& what);
    // Builds the BOM + UTF-16LE payload of text into m_payload and returns
    // the download command that announces it; nothing when the sequence
    // ended instead.
    std::optional<QByteArray> AnnounceText(const QString& text, const char* type);
    QByteArray DownloadTime(std::int64_t bytes, int specified) const;
    void EndSequence(const QString& status);
    void ShowStep(const QString& what);
    void UpdateProgress();
    void StopProgress();
    // The port wrote more (open), or closed or was lost (not open).
    void OnLine(std::uint64_t unwritten, bool open);
    // Whether value may go between the quotes of a command; when not, a box
    // names the field and the character.
    bool QuotableOrSay(const QString& value, const QString& field);

    CPictureCtrl* m_picture = nullptr;
    QLineEdit* m_editRecipient = nullptr;
    QLineEdit* m_editSubject = nullptr;
    QPlainTextEdit* m_editContent = nullptr;
    QLineEdit* m_editMmsc = nullptr;
    QLineEdit* m_editCc = nullptr;
    QPushButton* m_btnClear = nullptr;
    QPushButton* m_btnOpen = nullptr;
    QPushButton* m_btnSend = nullptr;
    QLabel* m_labelStatus = nullptr;
    QProgressBar* m_progress = nullptr;
    QRect m_rcPicture; // the preview's place in the frame

    std::int32_t m_nPicKind = 0;
    int m_nLineBaud = 115200;
    bool m_bLineBaudSet = false; // SetLineRate was called: keep its rate

    // What the last download command announced; the payload step sends
    // exactly these bytes, so the two always agree.
    QByteArray m_payload;
    // The payload on its way: its size and how much of it the port has not
    // written yet.
    std::int64_t m_nUploadTotal = 0;
    std::int64_t m_nUploadUnwritten = 0;
    QString m_strUploadWhat;
    QString m_strWaitingFor; // the command or payload whose reply is awaited
};
