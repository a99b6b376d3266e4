#pragma once

#include "pages/CPageDialog.h"

#include <QByteArray>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The AT console: any text, with single bytes added in hexadecimal, sent to
// the module exactly as the box holds it. Replies are only logged.
class CAtCmdPage : public CPageDialog {
    Q_OBJECT
public:
    explicit CAtCmdPage(QWidget* parent = nullptr);
    ~CAtCmdPage() override;

    // The bytes "发送" would hand over: the text in GBK with CR LF line
    // breaks and each added byte as itself, or nothing when the text cannot
    // be encoded.
    std::optional<QByteArray> CommandBytes() const;

    QCheckBox* m_btnAllowSpecial = nullptr;
    QPushButton* m_btnSend = nullptr;
    QPushButton* m_btnClear = nullptr;
    QPushButton* m_btnAddSpecial = nullptr;
    QPlainTextEdit* m_editCommand = nullptr;
    QLineEdit* m_editHex = nullptr;

protected:
    void OnInitDialog() override;

private:
    void OnClear();
    void OnAddSpecial();
    void OnSend();
    void OnAllowSpecial();
    void OnFunctionTest() {}
};
