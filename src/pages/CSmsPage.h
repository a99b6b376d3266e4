#pragma once

#include "codec/SmsSendSequence.h"
#include "codec/SubmitPdu.h"
#include "pages/CPageDialog.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class CSmsInboxView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The SMS page: sends one short message as a UCS-2 SMS-SUBMIT PDU through
// ATE0, AT+CSCA, AT+CMGF=0, AT+CMGS and the PDU, one command per reply, and
// announces incoming-message notices. Opt-in, a longer text goes as the
// parts of a concatenated message, each with its own AT+CMGS exchange; the
// commands come from the core's SmsSendSequence, driven from the page's own
// steps. A line under the buttons says each part as it goes and the
// module's references; a part that fails is named, and the rest of the
// message can follow under the same reference.
// Below, the inbox (CSmsInboxView): the store's messages read in PDU mode,
// a message announced by "+CMTI" read when the page is shown and the line is
// free, and deleted one by one or all. The page holds the line for it and
// hands it the replies of its exchanges.
class CSmsPage : public CPageDialog {
    Q_OBJECT
public:
    explicit CSmsPage(QWidget* parent = nullptr);

    // Most characters a message may hold: 70 UCS-2 characters are the 140
    // octets of user data that one SMS-SUBMIT carries.
    static constexpr int kMaxChars = 70;
    // Most parts a long message may take when the user opts in.
    static constexpr int kMaxLongParts = 10;

    void OnPageShown() override;
    void OnLineIdle() override;
    void OnExchangeEnded(ExchangeEnd why, const QByteArray& command) override;

protected:
    void OnInitDialog() override;

private:
    void OnChangeContent();
    void OnClear();
    void OnSend();
    void OnRspOk();
    void OnRspPrompt();
    void OnRspError();
    void OnRspNewSms();
    // Any other reply code: the inbox's store reply may come in pieces.
    void OnRspOther();

    void OnLongToggled(bool on);

    // Whether a sequence of this page waits for a reply.
    bool Busy() const;
    // Starts what a notice or the user left owed (a read, a listing) when
    // the page is shown, idle and the line is free.
    void RunOwedWork();
    // The inbox's work takes the line or gives it back.
    void HoldLineForInbox(bool hold);
    // Hands the reply in the shared buffer to the inbox when its work holds
    // the line; true when it did.
    bool ForwardToInbox(int code);
    void ShowCounter();

    // Keeps the text to kMaxChars by cutting what is new since the last change.
    void KeepToLimit();
    void Cut(int start, int end);
    void EnableButtons(bool enable);
    bool Transmit(const QByteArray& text);
    // Sends what the send sequence gave and sets the step to the reply it
    // waits for; ends the send when the sequence has ended.
    void DriveSend(const QByteArray& bytes);
    // The send is over (done, failed or cut off): the buttons come back and
    // the confirmation line says how it ended. mayResume: a long message
    // that failed at a part is offered its rest.
    void EndSend(bool runOwedWork, bool mayResume);
    // Says which part failed and why, and asks whether to send the rest
    // under the same reference; on a hidden page, when next shown.
    void OfferResume();
    void ShowSendState();
    // A send of this page waits for the module.
    bool SendRunning() const;

    QLineEdit* m_editCounter = nullptr;
    QLineEdit* m_editCentre = nullptr;
    QLineEdit* m_editRecipient = nullptr;
    QPlainTextEdit* m_editContent = nullptr;
    QPushButton* m_btnClear = nullptr;
    QPushButton* m_btnSend = nullptr;
    QCheckBox* m_chkLong = nullptr;
    CSmsInboxView* m_inboxView = nullptr;

    // The send's confirmation line: each part as it goes, "已发送" with the
    // module's reference, or why it failed.
    QLabel* m_labelLimit = nullptr; // why typing stopped at 70 characters
    QLabel* m_labelSendState = nullptr;

    QString m_strContent; // the message text after the last change, for KeepToLimit
    bool m_bCutting = false;
    int m_nLimit = kMaxChars; // characters the message box takes

    // The message being sent (or the last one): its commands, parts and
    // the module's references; kept after a failure to send the rest.
    std::unique_ptr<SmsSendSequence> m_send;
    bool m_bSending = false;
    bool m_bResumeOwed = false; // a failed part's question waits for the page to be shown
    int m_nConcatRef = 0; // reference of the next long message
};
