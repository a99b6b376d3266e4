#pragma once

#include "pages/CPageDialog.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The SMS page: sends one short message as a UCS-2 SMS-SUBMIT PDU through
// ATE0, AT+CSCA, AT+CMGF=0, AT+CMGS and the PDU, one command per reply, and
// announces incoming-message notices.
class CSmsPage : public CPageDialog {
    Q_OBJECT
public:
    explicit CSmsPage(QWidget* parent = nullptr);

    // Most characters a message may hold: 70 UCS-2 characters are the 140
    // octets of user data that one SMS-SUBMIT carries.
    static constexpr int kMaxChars = 70;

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

    // Keeps the text to kMaxChars by cutting what is new since the last change.
    void KeepToLimit();
    void Cut(int start, int end);
    void EnableButtons(bool enable);
    void Transmit(const QByteArray& text);

    QLineEdit* m_editCounter = nullptr;
    QLineEdit* m_editCentre = nullptr;
    QLineEdit* m_editRecipient = nullptr;
    QPlainTextEdit* m_editContent = nullptr;
    QPushButton* m_btnClear = nullptr;
    QPushButton* m_btnSend = nullptr;

    QByteArray m_strCentre;         // as typed, first character included, for AT+CSCA
    QByteArray m_strBody;           // the PDU followed by Ctrl-Z
    std::int32_t m_nTpduLength = 0; // for AT+CMGS

    QString m_strContent; // the message text after the last change, for KeepToLimit
    bool m_bCutting = false;
};
