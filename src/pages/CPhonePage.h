#pragma once

#include "family/CallProgress.h"
#include "pages/CPageDialog.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The phone page: a number display edited with a twelve-key pad, "呼叫"
// dials it (ATD<number>;), "挂断" hangs up (ATH). A small step machine
// tracks the page's own commands; where the call stands (ringing at the far
// end, answered, ended and by whom) comes from the module's reports through
// CallProgress, which the page enables once after identification. During a
// call the keypad sends tones (AT+VTS). An incoming call is shown with the
// caller's number and name and can be answered (ATA).
class CPhonePage : public CPageDialog {
    Q_OBJECT
public:
    explicit CPhonePage(QWidget* parent = nullptr);

    // Display texts.
    static QString Placeholder() { return tr("请拨号......"); }
    static QString CallingText() { return tr("正在呼叫......"); }
    static QString RingingText() { return tr("对方振铃......"); }
    // "通话中 01:23 10086"
    static QString InCallText(std::int64_t ms, const QString& number);
    // "通话结束 01:23"
    static QString EndedText(std::int64_t ms);

    // The page's clock in milliseconds (a steady clock unless a test sets one).
    void SetClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }
    // Shows the running call time; the page's timer calls it each second.
    void ShowCallTime();
    const CallProgress& Call() const { return m_callProgress; }

    // Whether a call rings, is being dialled or is in progress: the codes
    // that end a call are then this page's, whatever tab is shown.
    bool OwnsCallCodes() const { return InCall() || m_bRinging; }
    bool IsRinging() const { return m_bRinging; }
    // The number of the call that rings, when the module gave it.
    QString Caller() const { return m_strCaller; }
    void OnModuleReport(const QByteArray& line) override;
    // Shown the first time with the module ready: asks for the caller's
    // number with incoming calls (AT+CLIP=1), once.
    void OnPageShown() override;
    void OnLineIdle() override;
    void OnExchangeEnded(ExchangeEnd why, const QByteArray& command) override;

protected:
    void OnInitDialog() override;
    // Digits, "*", "#" and Backspace typed while the page (not the display)
    // has focus work like the keypad.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnDigit(QChar digit);
    void OnClearDigit();
    void OnClearNumber();
    void OnKey(QChar key);
    void OnCall();
    void OnHangUp();
    void OnAnswer();
    void OnRspOk();
    void OnRspError();
    void OnRspClosed();
    void OnRspOther();

    void ResetCall();
    // Back to idle with the reason shown and the number kept for a redial.
    void FailCall(const QString& reason);
    // AT+CLIP=1 has its answer (or none is owed any more).
    void ClipAnswered();
    // Sends a call command; a command the port refused gets no reply, so
    // the call ends here.
    void Transmit(const QByteArray& command);
    bool InCall() const;
    void ShowRinging(bool ringing);
    // Feeds the reply's lines to the call's tracker, and shows where the
    // call stands when it moved.
    void FollowCall(const QByteArray& reply);
    void ShowCall();
    void ShowStatus(const QString& text);
    // The end line of the last call is still shown (no key since).
    bool EndShown() const;
    std::int64_t Now() const;
    // The next of the commands that enable the reports the page follows.
    void SendNextReportSetting();

    QLineEdit* m_editNumber = nullptr;
    QPushButton* m_btnCall = nullptr;
    QPushButton* m_btnHangUp = nullptr;
    QPushButton* m_btnClear = nullptr;
    QLabel* m_labelIncoming = nullptr;
    QPushButton* m_btnAnswer = nullptr;
    QLabel* m_labelCallStatus = nullptr;

    QString m_strNumber;           // the number dialled by the last "呼叫" that passed its checks
    bool m_bOutgoing = false;      // the call under way was dialled here, not answered
    bool m_bClipDone = false;      // the module answered AT+CLIP=1
    bool m_bDialAfterClip = false; // "呼叫" came while AT+CLIP=1 waited
    bool m_bRinging = false;
    QString m_strCaller; // the number of the call that rings, when the module gave it
    CallProgress m_callProgress;
    std::function<std::int64_t()> m_clock;
    QTimer* m_callTimer = nullptr;
    QTimer* m_longPress = nullptr;
    bool m_bLongPressed = false;   // the "C" press cleared the number: its click does nothing more
    bool m_bShowingEnd = false;    // the end line stays until the next key
    QString m_strEndLine;          // as it was shown
    bool m_bShowingFailure = false; // a call that was not answered: the number and why
    QString m_strTones;            // the tones sent in this call, shown under the time
    std::vector<QByteArray> m_reportSettings; // still to send after identification
};
