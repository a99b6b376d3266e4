#pragma once

#include "codec/SubmitPdu.h"
#include "pages/CPageDialog.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class CSmsInboxView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The SMS page: sends one short message as a UCS-2 SMS-SUBMIT PDU through
// ATE0, AT+CSCA, AT+CMGF=0, AT+CMGS and the PDU, one command per reply, and
// announces incoming-message notices. Opt-in, a longer text goes as the
// parts of a concatenated message, each with its own AT+CMGS exchange.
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
    void UsePart(int part);

    QLineEdit* m_editCounter = nullptr;
    QLineEdit* m_editCentre = nullptr;
    QLineEdit* m_editRecipient = nullptr;
    QPlainTextEdit* m_editContent = nullptr;
    QPushButton* m_btnClear = nullptr;
    QPushButton* m_btnSend = nullptr;
    QCheckBox* m_chkLong = nullptr;
    CSmsInboxView* m_inboxView = nullptr;

    QByteArray m_strCentre;         // as typed, first character included, for AT+CSCA
    QByteArray m_strBody;           // the PDU followed by Ctrl-Z
    std::int32_t m_nTpduLength = 0; // for AT+CMGS

    QString m_strContent; // the message text after the last change, for KeepToLimit
    bool m_bCutting = false;
    int m_nLimit = kMaxChars; // characters the message box takes

    QList<SubmitPdu> m_parts; // the message being sent, one PDU per part
    int m_nPart = 0;          // the part being sent
    bool m_bSending = false;
    int m_nConcatRef = 0; // reference of the next long message
};
