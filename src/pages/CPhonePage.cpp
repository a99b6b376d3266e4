#include "pages/CPhonePage.h"

#include <algorithm>

#include "pages/IPageHost.h"
#include "platform/DialogLook.h"
#include "platform/MessageBox.h"
#include "serial/ModuleReport.h"
#include "serial/ReplyCodes.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTextBoundaryFinder>
#include <QValidator>

namespace {

// Call states. Idle has a value of its own, outside the machine: an OK that
// reaches the page between calls (a notice, a reply to another page's
// command) must not dial.
constexpr int kStepDial = 0;       // "呼叫" armed; the OK the page sends itself dials
constexpr int kStepDialSent = 1;   // ATD sent, awaiting its OK
constexpr int kStepDialled = 2;    // dial (or ATA) sent and acknowledged: the call is the module's to report
constexpr int kStepHangUpSent = 4; // ATH sent, awaiting its OK
constexpr int kStepIdle = 5;
constexpr int kStepClip = 6; // idle, a report setting (AT+CLIP=1, AT+CLCC=1) sent and its result awaited

// A press on "C" this long clears the whole number, as on phones.
constexpr int kLongPressMs = 600;

// Blanks and dashes that people write into numbers for reading; the module
// takes none of them, so they are dropped wherever a number comes in.
bool IsBlankOrDash(QChar c) {
    const char16_t u = c.unicode();
    return c.isSpace() || u == u'-' || (u >= 0x2010 && u <= 0x2015) || u == 0x2212 || u == 0xFE63 ||
           u == 0xFF0D;
}

// The dial string of what the display holds: without blanks and dashes, and
// with the wait letters written as the module's manual writes them.
QString CleanDialString(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (IsBlankOrDash(c))
            continue;
        out.append(c == QLatin1Char('p') || c == QLatin1Char('w') ? c.toUpper() : c);
    }
    return out;
}

// Where a dial string has a character that ATD<n>; does not take as part of
// the number, or -1. It takes digits, "*", "#" and a leading "+"; of the
// modifiers it knows, "," (pause) and "P"/"W" (pulse, wait) are accepted and
// ignored by the SIM900. Anything else (";", a quote, CR, another letter)
// would change the command or make it another one: "I"/"G" switch caller-id
// and user-group services, ";" ends the number.
qsizetype BadDialChar(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool ok = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                        QStringLiteral("*#,PW").contains(c) || (c == QLatin1Char('+') && i == 0);
        if (!ok)
            return i;
    }
    return -1;
}

// Takes blanks and dashes out of what is typed, pasted or composed into the
// display, keeping the cursor where it was among the rest. Never refuses:
// other characters are named when "呼叫" is clicked.
class CDialStringFilter : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        QString kept;
        int cursor = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            if (IsBlankOrDash(input.at(i))) {
                if (i < pos)
                    --cursor;
                continue;
            }
            kept.append(input.at(i));
        }
        input = kept;
        pos = cursor;
        return Acceptable;
    }
};

QList<QByteArray> Lines(const QByteArray& reply) { return LineFramer::LinesOf(reply); }

// Whether the reply holds one of the codes with which the module ends a call.
bool EndsCall(const QByteArray& reply) {
    for (const QByteArray& line : Lines(reply))
        if (CallProgress::EndsCall(line))
            return true;
    return false;
}

} // namespace

CPhonePage::CPhonePage(QWidget* parent) : CPageDialog(parent) {
    setObjectName(QStringLiteral("phonePage"));
    m_nStep = kStepIdle;
    // A click on the page gives it the keyboard, for the keypad keys.
    setFocusPolicy(Qt::ClickFocus);

    MapMessage(WM_RSP_OK, &CPhonePage::OnRspOk);
    // The module ends calls with these; without them the page would stay in
    // a call that is over.
    MapMessage(WM_RSP_ERROR, &CPhonePage::OnRspError);
    MapMessage(WM_RSP_CLOSED, &CPhonePage::OnRspClosed);
    MapMessage(WM_RSP_OTHER, &CPhonePage::OnRspOther);
}

QString CPhonePage::InCallText(std::int64_t ms, const QString& number) {
    const QString time = CallProgress::ClockText(ms);
    return number.isEmpty() ? tr("通话中 %1").arg(time) : tr("通话中 %1  %2").arg(time, number);
}

QString CPhonePage::EndedText(std::int64_t ms) {
    return tr("通话结束 %1").arg(CallProgress::ClockText(ms));
}

std::int64_t CPhonePage::Now() const {
    if (m_clock)
        return m_clock();
    static QElapsedTimer steady = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return steady.elapsed();
}

void CPhonePage::OnInitDialog() {
    auto button = [this](const QString& text, const QString& name, int x, int y, int cx) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAccessibleName(text);
        b->setAutoDefault(false);
        b->setGeometry(platform::DluToPixels(this, x, y, cx, 12));
        return b;
    };

    m_editNumber = new QLineEdit(this);
    m_editNumber->setObjectName(QStringLiteral("m_editNumber"));
    m_editNumber->setAccessibleName(tr("号码"));
    m_editNumber->setGeometry(platform::DluToPixels(this, 22, 8, 121, 62));
    m_editNumber->setValidator(new CDialStringFilter(m_editNumber));

    // Why the last call ended, or the tones sent in this one, under the display.
    m_labelCallStatus = new QLabel(this);
    m_labelCallStatus->setObjectName(QStringLiteral("labelCallStatus"));
    m_labelCallStatus->setTextFormat(Qt::PlainText);
    m_labelCallStatus->setAlignment(Qt::AlignCenter);
    m_labelCallStatus->setGeometry(platform::DluToPixels(this, 22, 71, 121, 9));

    m_btnCall = button(tr("呼叫"), QStringLiteral("btnCall"), 16, 81, 40);
    m_btnHangUp = button(tr("挂断"), QStringLiteral("btnHangUp"), 62, 81, 40);
    m_btnClear = button(QStringLiteral("C"), QStringLiteral("btnClearDigit"), 108, 81, 40);
    m_btnClear->setAccessibleName(tr("删除"));
    m_btnClear->setAccessibleDescription(tr("按一下删除一位, 长按清空号码"));

    struct Key {
        char ch;
        const char* name;
        int x;
        int y;
    };
    static const Key kKeys[] = {
        {'1', "btnKey1", 41, 97},     {'2', "btnKey2", 71, 97},  {'3', "btnKey3", 101, 97},
        {'4', "btnKey4", 41, 112},    {'5', "btnKey5", 71, 112}, {'6', "btnKey6", 101, 112},
        {'7', "btnKey7", 41, 126},    {'8', "btnKey8", 71, 126}, {'9', "btnKey9", 101, 126},
        {'*', "btnKeyStar", 41, 140}, {'0', "btnKey0", 71, 140}, {'#', "btnKeyHash", 101, 140},
    };
    for (const Key& key : kKeys) {
        const QChar ch = QLatin1Char(key.ch);
        QPushButton* b = button(QString(ch), QString::fromLatin1(key.name), key.x, key.y, 26);
        connect(b, &QPushButton::clicked, this, [this, ch] { OnKey(ch); });
    }

    // Incoming calls, below the keypad.
    m_labelIncoming = new QLabel(this);
    m_labelIncoming->setObjectName(QStringLiteral("labelIncoming"));
    m_labelIncoming->setTextFormat(Qt::PlainText);
    m_labelIncoming->setGeometry(platform::DluToPixels(this, 16, 158, 88, 12));
    m_btnAnswer = button(tr("接听"), QStringLiteral("btnAnswer"), 108, 158, 40);
    m_labelIncoming->setBuddy(m_btnAnswer);

    m_callTimer = new QTimer(this);
    m_callTimer->setObjectName(QStringLiteral("callTimer"));
    m_callTimer->setInterval(1000);
    connect(m_callTimer, &QTimer::timeout, this, &CPhonePage::ShowCallTime);

    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        if (m_btnClear->isDown()) {
            m_bLongPressed = true;
            OnClearNumber();
        }
    });
    connect(m_btnClear, &QPushButton::pressed, this, [this] {
        m_bLongPressed = false;
        m_longPress->start();
    });
    connect(m_btnClear, &QPushButton::released, m_longPress, &QTimer::stop);

    connect(m_btnCall, &QPushButton::clicked, this, &CPhonePage::OnCall);
    connect(m_btnHangUp, &QPushButton::clicked, this, &CPhonePage::OnHangUp);
    connect(m_btnClear, &QPushButton::clicked, this, [this] {
        if (!m_bLongPressed)
            OnClearDigit();
        m_bLongPressed = false;
    });
    connect(m_btnAnswer, &QPushButton::clicked, this, &CPhonePage::OnAnswer);

    m_editNumber->setText(Placeholder());
    m_btnCall->setEnabled(true);
    m_btnHangUp->setEnabled(false);
    ShowRinging(false);
}

void CPhonePage::keyPressEvent(QKeyEvent* event) {
    const bool plain =
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QString text = event->text();
    if (m_editNumber && plain && text.size() == 1 &&
        QStringLiteral("0123456789*#").contains(text.front())) {
        OnKey(text.front());
        return;
    }
    if (m_editNumber && plain && event->key() == Qt::Key_Backspace) {
        OnClearDigit();
        return;
    }
    CPageDialog::keyPressEvent(event);
}

void CPhonePage::OnKey(QChar key) {
    if (m_callProgress.State() == CallState::InCall && m_nStep == kStepDialled) {
        // A tone to the far end (a menu's "press 1"), not a digit of the number.
        m_strTones.append(key);
        m_labelCallStatus->setText(m_strTones);
        Transmit("AT+VTS=" + QByteArray(1, static_cast<char>(key.unicode())) + "\r\n");
        return;
    }
    if (InCall())
        return; // being dialled or hung up: neither a tone nor a digit
    OnDigit(key);
}

void CPhonePage::OnDigit(QChar digit) {
    QString text = m_editNumber->text();
    if (text == Placeholder() || EndShown()) {
        // The end line stays until the next key, which starts a new number.
        text.clear();
        m_bShowingEnd = false;
        m_labelCallStatus->clear();
    }
    text.append(digit);
    m_editNumber->setText(text);
}

void CPhonePage::OnClearDigit() {
    if (InCall())
        return;
    if (EndShown()) {
        m_bShowingEnd = false;
        m_labelCallStatus->clear();
        m_editNumber->setText(Placeholder());
        return;
    }
    const QString text = m_editNumber->text();
    if (text == Placeholder() || text.isEmpty())
        return;
    // A whole character goes, never half of one (a surrogate pair, or a
    // letter with its accent).
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    const qsizetype start = finder.toPreviousBoundary();
    if (start <= 0)
        m_editNumber->setText(Placeholder());
    else
        m_editNumber->setText(text.left(start));
}

void CPhonePage::OnClearNumber() {
    if (InCall())
        return;
    m_bShowingEnd = false;
    m_labelCallStatus->clear();
    m_editNumber->setText(Placeholder());
}

void CPhonePage::OnCall() {
    IPageHost* host = Host();
    if (!host || InCall())
        return;
    if (!host->ModuleReady()) {
        platform::MessageBox(this, tr("模块尚未被初始化"));
        return;
    }
    // After a call's end line, "呼叫" dials that number again.
    const QString shown = EndShown() ? m_strNumber : m_editNumber->text();
    if (shown == Placeholder())
        return;
    const QString number = CleanDialString(shown);
    if (number.isEmpty()) {
        platform::MessageBox(this, tr("请先输入电话号码"));
        return;
    }
    if (const qsizetype bad = BadDialChar(number); bad >= 0) {
        const QChar c = number.at(bad);
        const QString name =
            c.isPrint() ? QString(c)
                        : QStringLiteral("U+%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        platform::MessageBox(
            this,
            tr("号码中不能有“%1”: 只能有数字、*、#、暂停符“,”、P、W, 开头可以有一个+号").arg(name));
        return;
    }
    if (!number.contains(QRegularExpression(QStringLiteral("[0-9*#]")))) {
        platform::MessageBox(this, tr("号码中没有可拨的数字"));
        return;
    }
    m_bShowingEnd = false;
    m_strNumber = number;
    m_bOutgoing = true;
    if (m_nStep == kStepClip) {
        if (!LineIdle()) {
            // A report setting still waits for its answer: dial right after
            // it, so that its OK is not taken for the dial's.
            m_bDialAfterClip = true;
            m_editNumber->setText(CallingText());
            m_btnCall->setEnabled(false);
            return;
        }
        m_reportSettings.clear();
        m_nStep = kStepIdle; // its answer went to another page
    }
    m_nStep = kStepDial;
    SendMessage(WM_RSP_OK);
}

void CPhonePage::OnHangUp() {
    if (m_nStep == kStepDialSent) {
        // A dial still waiting for the line (another page's command is
        // answered first) is taken back: it never goes.
        if (IPageHost* host = Host(); host && host->Holds(this)) {
            host->Withdraw(this);
            FailCall(tr("呼叫已取消"));
        }
        return;
    }
    if (m_nStep != kStepDialled)
        return;
    m_nStep = kStepHangUpSent;
    m_callProgress.HangingUp();
    Transmit(QByteArrayLiteral("ATH\r\n"));
}

void CPhonePage::OnAnswer() {
    if (!m_bRinging || m_nStep != kStepIdle)
        return;
    if (IPageHost* host = Host())
        m_callProgress.SetFamily(host->Family());
    const QString caller = m_strCaller;
    ShowRinging(false);
    m_strCaller = caller;
    m_labelCallStatus->clear();
    m_strTones.clear();
    m_bShowingEnd = false;
    m_bOutgoing = false;
    // As after an acknowledged dial: the module reports the answer, and
    // "挂断" works at once.
    m_nStep = kStepDialled;
    m_btnCall->setEnabled(false);
    m_btnHangUp->setEnabled(true);
    m_callProgress.Answering(Now());
    Transmit(QByteArrayLiteral("ATA\r\n"));
}

void CPhonePage::OnRspOk() {
    switch (m_nStep) {
    case kStepDial:
        m_nStep = kStepDialSent;
        ShowRinging(false);
        m_labelCallStatus->clear();
        m_strTones.clear();
        if (IPageHost* host = Host())
            m_callProgress.SetFamily(host->Family());
        m_callProgress.Dialled(m_strNumber, Now());
        m_editNumber->setText(CallingText());
        m_btnCall->setEnabled(false);
        m_btnHangUp->setEnabled(true);
        // Checked in OnCall: the number is plain ASCII.
        Transmit("ATD" + m_strNumber.toLatin1() + ";\r\n");
        break;
    case kStepDialSent:
        m_nStep = kStepDialled;
        // The OK and the end of the call can arrive in one chunk (a busy
        // line answers fast).
        m_callProgress.DialAcknowledged(Now());
        FollowCall(ReplyText());
        break;
    case kStepDialled:
        // The OK to ATA (the call is up where the module reports nothing
        // more), or to a tone.
        if (!m_bOutgoing && m_callProgress.State() == CallState::Incoming) {
            m_callProgress.AnswerAcknowledged(Now());
            ShowCall();
        }
        FollowCall(ReplyText());
        break;
    case kStepHangUpSent:
        m_callProgress.HangUpAcknowledged(Now());
        FollowCall(ReplyText());
        if (m_nStep == kStepHangUpSent)
            ShowCall();
        break;
    case kStepClip:
        SendNextReportSetting();
        break;
    default:
        FollowCall(ReplyText());
        break;
    }
}

void CPhonePage::OnRspError() {
    if (m_nStep == kStepClip) {
        SendNextReportSetting(); // a module without the reports: nothing to say
    } else if (m_nStep == kStepDialSent) {
        FailCall(tr("呼叫失败")); // the dial itself was refused
    } else if (m_nStep == kStepHangUpSent) {
        ResetCall();
        m_callProgress.Reset();
    } else if (m_nStep == kStepDialled && m_callProgress.State() == CallState::InCall) {
        // A tone the module refused; the call goes on.
        m_labelCallStatus->setText(tr("%1 (按键音未发出)").arg(m_strTones));
    } else if (InCall()) {
        ResetCall();
    }
}

void CPhonePage::OnRspClosed() {
    // The code also stands for "CLOSE OK" of a TCP connection: only
    // "NO CARRIER" concerns calls.
    if (!EndsCall(ReplyText()))
        return;
    FollowCall(ReplyText());
}

void CPhonePage::OnRspOther() {
    FollowCall(ReplyText());
}

void CPhonePage::FollowCall(const QByteArray& reply) {
    bool moved = false;
    for (const QByteArray& line : Lines(reply))
        moved = m_callProgress.Feed(line, Now()) || moved;
    if (!moved)
        return;
    ShowCall();
}

void CPhonePage::ShowCall() {
    const CallProgress& call = m_callProgress;
    if (m_nStep == kStepIdle || m_nStep == kStepClip) {
        // No call of the page's own: an incoming one, or the end of one.
        if (call.State() == CallState::Incoming) {
            m_strCaller = call.Number();
            ShowRinging(true);
        } else if (call.State() == CallState::Ended && m_bShowingFailure) {
            // "BUSY" after +CLCC's "disconnected": the better reason.
            m_labelCallStatus->setText(CallProgress::ReasonText(call.Reason()));
        } else if (m_bRinging && call.State() != CallState::Incoming) {
            ShowRinging(false); // the caller gave up (or another page answered)
            m_callProgress.Reset();
        }
        return;
    }
    switch (call.State()) {
    case CallState::Idle:
    case CallState::Incoming:
        break;
    case CallState::Dialling:
        ShowStatus(CallingText());
        break;
    case CallState::FarEndRinging:
        ShowStatus(RingingText());
        break;
    case CallState::InCall:
        ShowCallTime();
        if (!m_callTimer->isActive())
            m_callTimer->start();
        break;
    case CallState::Ended: {
        m_callTimer->stop();
        const bool answered = call.Answered();
        const std::int64_t length = call.DurationMs(Now());
        const QString reason = CallProgress::ReasonText(call.Reason());
        if (!answered && call.Reason() != CallEndReason::HungUpHere && call.Reason() != CallEndReason::HungUpFarEnd) {
            // Busy, no answer …: the number stays for a redial. The tracker
            // stays ended: a code right after may name the reason better.
            ResetCall();
            if (m_bOutgoing && !m_strNumber.isEmpty())
                m_editNumber->setText(m_strNumber);
            m_labelCallStatus->setText(reason);
            m_bShowingFailure = true;
        } else if (!answered) {
            ResetCall();
        } else {
            ResetCall();
            m_bShowingEnd = true;
            ShowStatus(EndedText(length));
            m_strEndLine = m_editNumber->text();
            m_labelCallStatus->setText(reason);
            if (!m_bOutgoing)
                m_strNumber = call.Number();
        }
        break;
    }
    }
}

bool CPhonePage::EndShown() const {
    // Typed over (or set) since, the display holds a number again.
    return m_bShowingEnd && m_editNumber->text() == m_strEndLine;
}

void CPhonePage::ShowStatus(const QString& text) {
    // The filter that keeps blanks out of a number would take them out of
    // the call's own lines too.
    const QValidator* filter = m_editNumber->validator();
    m_editNumber->setValidator(nullptr);
    m_editNumber->setText(text);
    m_editNumber->setValidator(filter);
}

void CPhonePage::ShowCallTime() {
    if (m_callProgress.State() != CallState::InCall) {
        if (m_callTimer)
            m_callTimer->stop();
        return;
    }
    ShowStatus(InCallText(m_callProgress.DurationMs(Now()), m_callProgress.Number()));
}

void CPhonePage::OnModuleReport(const QByteArray& line) {
    // A module that restarted or switched off has no call any more.
    if (IsRestartGreeting(line) || line.endsWith("POWER DOWN")) {
        ResetCall();
        m_callProgress.Reset();
        m_bClipDone = false; // a restart forgets caller identification and call reports
        m_bDialAfterClip = false;
        m_reportSettings.clear();
    }
}

void CPhonePage::ResetCall() {
    m_nStep = kStepIdle;
    m_bShowingFailure = false;
    if (m_callTimer)
        m_callTimer->stop();
    m_bShowingEnd = false;
    m_editNumber->setText(Placeholder());
    m_btnCall->setEnabled(true);
    m_btnHangUp->setEnabled(false);
    ShowRinging(false);
}

void CPhonePage::FailCall(const QString& reason) {
    ResetCall();
    m_callProgress.Reset();
    // The number stays for "呼叫" to dial it again.
    if (m_bOutgoing && !m_strNumber.isEmpty())
        m_editNumber->setText(m_strNumber);
    m_labelCallStatus->setText(reason);
}

void CPhonePage::OnPageShown() {
    IPageHost* host = Host();
    // The module reports no caller's number nor the call's progress until
    // told to, and forgets both when it restarts: told once, the first time
    // the page is shown with the module ready and the port open, never into
    // another exchange.
    if (!host || m_bClipDone || !host->ModuleReady() || host->LineRate() <= 0 || !LineIdle())
        return;
    if ((m_nStep != kStepIdle && m_nStep != kStepClip) || m_bRinging)
        return; // a call is under way or rings to be answered; the next showing will do
    m_reportSettings = {QByteArrayLiteral("AT+CLIP=1\r\n")};
    for (const QByteArray& c : host->Family().callReports)
        m_reportSettings.push_back(c);
    SendNextReportSetting();
}

void CPhonePage::SendNextReportSetting() {
    if (m_reportSettings.empty()) {
        ClipAnswered();
        return;
    }
    const QByteArray next = m_reportSettings.front();
    m_reportSettings.erase(m_reportSettings.begin());
    m_nStep = kStepClip;
    if (!SendText(next)) {
        m_reportSettings.clear();
        m_nStep = kStepIdle;
    }
}

void CPhonePage::OnLineIdle() {
    // The answer to a report setting reached another page, switched to
    // meanwhile: nothing waits for it any more.
    if (m_nStep == kStepClip) {
        m_reportSettings.clear();
        ClipAnswered();
    }
}

void CPhonePage::OnExchangeEnded(ExchangeEnd why, const QByteArray& command) {
    (void)command;
    switch (m_nStep) {
    case kStepClip:
        m_reportSettings.clear();
        ClipAnswered(); // the next showing after a restart asks again
        break;
    case kStepDialSent:
        // Whether the module dials is unknown; the number stays to try again.
        FailCall(tr("呼叫未得到回复: %1").arg(DescribeExchangeEnd(why)));
        break;
    case kStepDialled:
        if (m_callProgress.State() == CallState::InCall && command.startsWith("AT+VTS"))
            break; // a tone without an answer; the call goes on
        [[fallthrough]];
    case kStepHangUpSent:
        ResetCall();
        m_callProgress.Reset();
        m_labelCallStatus->setText(DescribeExchangeEnd(why));
        break;
    default:
        break;
    }
}

void CPhonePage::ClipAnswered() {
    m_bClipDone = true;
    m_nStep = kStepIdle;
    if (m_bDialAfterClip) {
        m_bDialAfterClip = false;
        m_nStep = kStepDial;
        SendMessage(WM_RSP_OK);
    }
}

void CPhonePage::Transmit(const QByteArray& command) {
    if (!SendText(command)) {
        ResetCall();
        m_callProgress.Reset();
    }
}

bool CPhonePage::InCall() const {
    return m_nStep >= kStepDialSent && m_nStep <= kStepHangUpSent;
}

void CPhonePage::ShowRinging(bool ringing) {
    m_bRinging = ringing;
    if (!ringing)
        m_strCaller.clear();
    const QString name = ringing ? m_callProgress.Name() : QString();
    QString text;
    if (ringing)
        text = m_strCaller.isEmpty() ? tr("来电") : tr("来电: %1").arg(m_strCaller);
    if (!name.isEmpty())
        text += QLatin1Char(' ') + name;
    m_labelIncoming->setText(text);
    m_btnAnswer->setEnabled(ringing);
}
