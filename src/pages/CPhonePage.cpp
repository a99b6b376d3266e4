#include "pages/CPhonePage.h"

#include <algorithm>

#include "pages/IPageHost.h"
#include "platform/DialogLook.h"
#include "platform/MessageBox.h"
#include "serial/ModuleReport.h"
#include "serial/ReplyCodes.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QValidator>

namespace {

// Call states. Idle has a value of its own, outside the machine: an OK that
// reaches the page between calls (a notice, a reply to another page's
// command) must not dial.
constexpr int kStepDial = 0;       // "呼叫" armed; the OK the page sends itself dials
constexpr int kStepDialSent = 1;   // ATD sent, awaiting its OK
constexpr int kStepDialled = 2;    // dial (or answer) acknowledged
constexpr int kStepInCall = 3;     // in call; the next OK hangs up
constexpr int kStepHangUpSent = 4; // ATH sent, awaiting its OK
constexpr int kStepIdle = 5;
constexpr int kStepClip = 6; // idle, AT+CLIP=1 sent and its result awaited

// A number as the module reports a caller: digits, "*" and "#", after at
// most one leading "+".
bool IsCallerNumber(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9*#]+$"));
    return pattern.match(text).hasMatch();
}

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

// The result codes with which the module ends a call or a call attempt.
enum class CallEnd { None, NoCarrier, Busy, NoAnswer, NoDialTone };

CallEnd EndOfCall(const QByteArray& reply) {
    for (const QByteArray& line : Lines(reply)) {
        // The LTE families end a call with "VOICE CALL: END: <HHMMSS>".
        if (line == "NO CARRIER" || line.startsWith("VOICE CALL: END"))
            return CallEnd::NoCarrier;
        if (line == "BUSY")
            return CallEnd::Busy;
        if (line == "NO ANSWER")
            return CallEnd::NoAnswer;
        if (line == "NO DIALTONE")
            return CallEnd::NoDialTone;
    }
    return CallEnd::None;
}

bool EndsCall(const QByteArray& reply) {
    return EndOfCall(reply) != CallEnd::None;
}

bool Rings(const QByteArray& reply) {
    for (const QByteArray& line : Lines(reply))
        if (line == "RING" || line.startsWith("+CLIP:"))
            return true;
    return false;
}

// The caller's number of a "+CLIP: "<number>",<type>,..." line; empty when
// the module gave none or something that is not a number.
QString CallerNumber(const QByteArray& reply) {
    for (const QByteArray& line : Lines(reply)) {
        if (!line.startsWith("+CLIP:"))
            continue;
        const qsizetype open = line.indexOf('"');
        const qsizetype close = open < 0 ? -1 : line.indexOf('"', open + 1);
        if (close < 0)
            continue;
        const QString number = QString::fromLatin1(line.mid(open + 1, close - open - 1));
        if (number.size() <= 40 && IsCallerNumber(number))
            return number;
    }
    return {};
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

    // Why the last call failed, under the display.
    m_labelCallStatus = new QLabel(this);
    m_labelCallStatus->setObjectName(QStringLiteral("labelCallStatus"));
    m_labelCallStatus->setTextFormat(Qt::PlainText);
    m_labelCallStatus->setAlignment(Qt::AlignCenter);
    m_labelCallStatus->setGeometry(platform::DluToPixels(this, 22, 71, 121, 9));

    m_btnCall = button(tr("呼叫"), QStringLiteral("btnCall"), 16, 81, 40);
    m_btnHangUp = button(tr("挂断"), QStringLiteral("btnHangUp"), 62, 81, 40);
    m_btnClear = button(QStringLiteral("C"), QStringLiteral("btnClearDigit"), 108, 81, 40);
    m_btnClear->setAccessibleName(tr("删除"));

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
        connect(b, &QPushButton::clicked, this, [this, ch] { OnDigit(ch); });
    }

    // Incoming calls, below the keypad.
    m_labelIncoming = new QLabel(this);
    m_labelIncoming->setObjectName(QStringLiteral("labelIncoming"));
    m_labelIncoming->setTextFormat(Qt::PlainText);
    m_labelIncoming->setGeometry(platform::DluToPixels(this, 16, 158, 88, 12));
    m_btnAnswer = button(tr("接听"), QStringLiteral("btnAnswer"), 108, 158, 40);
    m_labelIncoming->setBuddy(m_btnAnswer);

    connect(m_btnCall, &QPushButton::clicked, this, &CPhonePage::OnCall);
    connect(m_btnHangUp, &QPushButton::clicked, this, &CPhonePage::OnHangUp);
    connect(m_btnClear, &QPushButton::clicked, this, &CPhonePage::OnClearDigit);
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
        OnDigit(text.front());
        return;
    }
    if (m_editNumber && plain && event->key() == Qt::Key_Backspace) {
        OnClearDigit();
        return;
    }
    CPageDialog::keyPressEvent(event);
}

void CPhonePage::OnDigit(QChar digit) {
    QString text = m_editNumber->text();
    if (text == Placeholder())
        text.clear();
    text.append(digit);
    m_editNumber->setText(text);
}

void CPhonePage::OnClearDigit() {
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

void CPhonePage::OnCall() {
    IPageHost* host = Host();
    if (!host || InCall())
        return;
    if (!host->ModuleReady()) {
        platform::MessageBox(this, tr("模块尚未被初始化"));
        return;
    }
    const QString shown = m_editNumber->text();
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
    m_strNumber = number;
    m_bOutgoing = true;
    if (m_nStep == kStepClip) {
        if (!LineIdle()) {
            // AT+CLIP=1 still waits for its answer: dial right after it, so
            // that its OK is not taken for the dial's.
            m_bDialAfterClip = true;
            m_editNumber->setText(CallingText());
            m_btnCall->setEnabled(false);
            return;
        }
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
    if (m_nStep == kStepDialled)
        m_nStep = kStepInCall;
    if (m_nStep == kStepInCall)
        SendMessage(WM_RSP_OK);
}

void CPhonePage::OnAnswer() {
    if (!m_bRinging || m_nStep != kStepIdle)
        return;
    ShowRinging(false);
    m_labelCallStatus->clear();
    m_bOutgoing = false;
    // As after an acknowledged dial: the OK to ATA puts the page in the call,
    // and "挂断" works at once.
    m_nStep = kStepDialled;
    m_btnCall->setEnabled(false);
    m_btnHangUp->setEnabled(true);
    Transmit(QByteArrayLiteral("ATA\r\n"));
}

void CPhonePage::OnRspOk() {
    switch (m_nStep) {
    case kStepDial:
        m_nStep = kStepDialSent;
        ShowRinging(false);
        m_labelCallStatus->clear();
        m_editNumber->setText(CallingText());
        m_btnCall->setEnabled(false);
        m_btnHangUp->setEnabled(true);
        // Checked in OnCall: the number is plain ASCII.
        Transmit("ATD" + m_strNumber.toLatin1() + ";\r\n");
        break;
    case kStepDialSent:
    case kStepDialled:
        // The OK and the end of the call can arrive in one chunk (a busy
        // line answers fast); the chunk then counts as OK.
        if (const CallEnd end = EndOfCall(ReplyText()); end != CallEnd::None) {
            EndCall(static_cast<int>(end));
        } else if (m_nStep == kStepDialSent) {
            m_nStep = kStepDialled;
        } else {
            m_nStep = kStepInCall;
            m_editNumber->setText(InCallText());
        }
        break;
    case kStepInCall:
        m_nStep = kStepHangUpSent;
        Transmit(QByteArrayLiteral("ATH\r\n"));
        break;
    case kStepHangUpSent:
        ResetCall();
        break;
    case kStepClip:
        ClipAnswered();
        break;
    default:
        break;
    }
}

void CPhonePage::OnRspError() {
    if (m_nStep == kStepClip) {
        ClipAnswered(); // a module without caller-id reports: nothing to say
    } else if (m_nStep == kStepDialSent) {
        FailCall(tr("呼叫失败")); // the dial itself was refused
    } else if (InCall()) {
        ResetCall();
    }
}

void CPhonePage::OnRspClosed() {
    // The code also stands for "CLOSE OK" of a TCP connection: only
    // "NO CARRIER" concerns calls.
    if (!EndsCall(ReplyText()))
        return;
    if (InCall())
        ResetCall();
    else if (m_bRinging)
        ShowRinging(false); // the caller gave up
}

void CPhonePage::OnRspOther() {
    const QByteArray reply = ReplyText();
    if (const CallEnd end = EndOfCall(reply); end != CallEnd::None) {
        if (InCall())
            EndCall(static_cast<int>(end));
        return;
    }
    const QList<QByteArray> lines = Lines(reply);
    if ((m_nStep == kStepDialSent || m_nStep == kStepDialled) &&
        std::any_of(lines.begin(), lines.end(), [](const QByteArray& l) { return l.startsWith("VOICE CALL: BEGIN"); })) {
        // The LTE families' word that the far end answered.
        m_nStep = kStepInCall;
        m_editNumber->setText(InCallText());
        return;
    }
    if (Rings(reply) && m_nStep == kStepIdle) {
        // RING repeats; the number comes with +CLIP when the module reports it.
        const QString number = CallerNumber(reply);
        if (!number.isEmpty() || !m_bRinging)
            m_strCaller = number;
        ShowRinging(true);
    }
}

void CPhonePage::OnModuleReport(const QByteArray& line) {
    // A module that restarted or switched off has no call any more.
    if (IsRestartGreeting(line) || line.endsWith("POWER DOWN")) {
        ResetCall();
        m_bClipDone = false; // a restart forgets caller identification
        m_bDialAfterClip = false;
    }
}

void CPhonePage::ResetCall() {
    m_nStep = kStepIdle;
    m_editNumber->setText(Placeholder());
    m_btnCall->setEnabled(true);
    m_btnHangUp->setEnabled(false);
    ShowRinging(false);
}

void CPhonePage::EndCall(int end) {
    switch (static_cast<CallEnd>(end)) {
    case CallEnd::Busy:
        FailCall(tr("对方忙"));
        break;
    case CallEnd::NoAnswer:
        FailCall(tr("无人接听"));
        break;
    case CallEnd::NoDialTone:
        FailCall(tr("无拨号音"));
        break;
    default:
        ResetCall(); // the call is over, as calls end
        break;
    }
}

void CPhonePage::FailCall(const QString& reason) {
    ResetCall();
    // The number stays for "呼叫" to dial it again.
    if (m_bOutgoing && !m_strNumber.isEmpty())
        m_editNumber->setText(m_strNumber);
    m_labelCallStatus->setText(reason);
}

void CPhonePage::OnPageShown() {
    IPageHost* host = Host();
    // The module reports no caller's number until told to, and forgets it
    // when it restarts: told once, the first time the page is shown with
    // the module ready and the port open, never into another exchange.
    if (!host || m_bClipDone || !host->ModuleReady() || host->LineRate() <= 0 || !LineIdle())
        return;
    if ((m_nStep != kStepIdle && m_nStep != kStepClip) || m_bRinging)
        return; // a call is under way or rings to be answered; the next showing will do
    m_nStep = kStepClip;
    if (!SendText(QByteArrayLiteral("AT+CLIP=1\r\n")))
        m_nStep = kStepIdle;
}

void CPhonePage::OnLineIdle() {
    // The answer to AT+CLIP=1 reached another page, switched to meanwhile:
    // nothing waits for it any more.
    if (m_nStep == kStepClip)
        ClipAnswered();
}

void CPhonePage::OnExchangeEnded(ExchangeEnd why, const QByteArray& command) {
    (void)command;
    switch (m_nStep) {
    case kStepClip:
        ClipAnswered(); // the next showing after a restart asks again
        break;
    case kStepDialSent:
        // Whether the module dials is unknown; the number stays to try again.
        FailCall(tr("呼叫未得到回复: %1").arg(DescribeExchangeEnd(why)));
        break;
    case kStepDialled:
    case kStepHangUpSent:
        ResetCall();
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
    if (!SendText(command))
        ResetCall();
}

bool CPhonePage::InCall() const {
    return m_nStep >= kStepDialSent && m_nStep <= kStepHangUpSent;
}

void CPhonePage::ShowRinging(bool ringing) {
    m_bRinging = ringing;
    if (!ringing)
        m_strCaller.clear();
    m_labelIncoming->setText(!ringing                ? QString()
                             : m_strCaller.isEmpty() ? tr("来电")
                                                     : tr("来电: %1").arg(m_strCaller));
    m_btnAnswer->setEnabled(ringing);
}
