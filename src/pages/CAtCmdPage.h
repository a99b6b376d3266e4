#pragma once

#include "pages/CPageDialog.h"

#include <QByteArray>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

class CAtCatalogueDlg;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimer;

// The AT console: any text, with single bytes added in hexadecimal, sent to
// the module exactly as the box holds it. Below the buffer it says what the
// last reply means, keeps the recent commands and offers the common ones,
// and can send the buffer again and again on a timer.
class CAtCmdPage : public CPageDialog {
    Q_OBJECT
public:
    explicit CAtCmdPage(QWidget* parent = nullptr);
    ~CAtCmdPage() override;

    // The bytes "发送" would hand over: the text in GBK with CR LF line
    // breaks and each added byte as itself, or nothing when the text cannot
    // be encoded.
    std::optional<QByteArray> CommandBytes() const;

    // The recent commands, newest first; the window's settings keep them.
    QStringList RecentCommands() const { return m_listRecent; }
    // Takes a stored list: texts that are not one-line commands are dropped,
    // repeats removed, at most kRecentMax kept.
    void SetRecentCommands(const QStringList& commands);
    static constexpr int kRecentMax = 50;

    // What the explanation line says now.
    QString Explanation() const;
    bool Repeating() const;
    int RepeatSent() const { return m_nRepeatSent; }
    // Without a CR the module keeps waiting; after this long with no reply
    // the console says so.
    static constexpr int kNoLineEndMs = 1500;

    void OnPortChanged(bool open) override;
    void OnExchangeEnded(ExchangeEnd why, const QByteArray& command) override;

    QCheckBox* m_btnAllowSpecial = nullptr;
    QPushButton* m_btnSend = nullptr;
    QPushButton* m_btnClear = nullptr;
    QPushButton* m_btnAddSpecial = nullptr;
    QPlainTextEdit* m_editCommand = nullptr;
    QLineEdit* m_editHex = nullptr;
    QLabel* m_labelExplain = nullptr;
    QComboBox* m_comboRecent = nullptr;
    QPushButton* m_btnCatalogue = nullptr;
    QSpinBox* m_spinInterval = nullptr;
    QSpinBox* m_spinTimes = nullptr;
    QPushButton* m_btnRepeat = nullptr;
    QLabel* m_labelRepeat = nullptr;

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnClear();
    void OnAddSpecial();
    void OnSend();
    void OnAllowSpecial();
    void OnFunctionTest() {}
    // The buffer's bytes handed to the window; false when nothing went out
    // (the user has been told why, except for an empty buffer).
    bool SendBuffer();

    // The workbench below the buffer: explanation, recent and common
    // commands, repeat send.
    void BuildWorkbench();
    void MapReplies();
    void OnReply();
    void NoteSent(const QByteArray& bytes);
    void OnNoLineEnd();
    void PutCommand(const QString& command);
    void RememberCommand();
    void FillRecent();
    void OnRecentChosen(int index);
    void OnCatalogue();
    void OnRepeat();
    void OnRepeatTick();
    void StopRepeat();
    void ShowRepeatCount();

    // Each control's place from the template, for fitting a short page.
    void FitHeight();
    std::vector<std::pair<QPointer<QWidget>, QRect>> m_templateRects;

    QStringList m_listRecent;
    QByteArray m_lastSent;
    bool m_bReplySinceSend = true;
    QTimer* m_timerNoLineEnd = nullptr;
    QTimer* m_timerRepeat = nullptr;
    int m_nRepeatSent = 0;
    int m_nRepeatTimes = 0; // 0: until stopped
    bool m_bSending = false;
    CAtCatalogueDlg* m_dlgCatalogue = nullptr;
};
