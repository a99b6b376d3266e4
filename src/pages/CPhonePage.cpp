#include "pages/CPhonePage.h"

#include "pages/IPageHost.h"
#include "platform/DialogLook.h"
#include "platform/MessageBox.h"
#include "serial/ReplyCodes.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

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

// What the dial command may carry: digits, "*" and "#", after at most one
// leading "+". Anything else (";", a quote, CR, a letter) would change the
// command or make it another one.
bool IsDialNumber(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9*#]+$"));
    return pattern.match(text).hasMatch();
}

QList<QByteArray> Lines(const QByteArray& reply) {
    QList<QByteArray> lines;
    for (const QByteArray& part : reply.split('\n')) {
        const QByteArray line = part.trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

// The result codes with which the module ends a call or a call attempt.
bool EndsCall(const QByteArray& reply) {
    for (const QByteArray& line : Lines(reply))
        if (line == "NO CARRIER" || line == "BUSY" || line == "NO ANSWER" || line == "NO DIALTONE")
            return true;
    return false;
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
        if (number.size() <= 40 && IsDialNumber(number))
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
    m_editNumber->setAccessibleName(QStringLiteral("号码"));
    m_editNumber->setGeometry(platform::DluToPixels(this, 22, 8, 121, 62));

    m_btnCall = button(QStringLiteral("呼叫"), QStringLiteral("btnCall"), 16, 81, 40);
    m_btnHangUp = button(QStringLiteral("挂断"), QStringLiteral("btnHangUp"), 62, 81, 40);
    m_btnClear = button(QStringLiteral("C"), QStringLiteral("btnClearDigit"), 108, 81, 40);
    m_btnClear->setAccessibleName(QStringLiteral("删除"));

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
    m_btnAnswer = button(QStringLiteral("接听"), QStringLiteral("btnAnswer"), 108, 158, 40);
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
        platform::MessageBox(this, QStringLiteral("模块尚未被初始化"));
        return;
    }
    m_strNumber = m_editNumber->text();
    if (m_strNumber == Placeholder())
        return;
    if (m_strNumber.isEmpty()) {
        platform::MessageBox(this, QStringLiteral("请先输入电话号码"));
        return;
    }
    if (!IsDialNumber(m_strNumber)) {
        platform::MessageBox(this, QStringLiteral("号码只能包含数字、*和#,开头可以有一个+号"));
        return;
    }
    m_nStep = kStepDial;
    SendMessage(WM_RSP_OK);
}

void CPhonePage::OnHangUp() {
    if (m_nStep == kStepDialled)
        m_nStep = kStepInCall;
    if (m_nStep == kStepInCall)
        SendMessage(WM_RSP_OK);
}

void CPhonePage::OnAnswer() {
    if (!m_bRinging || m_nStep != kStepIdle)
        return;
    ShowRinging(false);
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
        if (EndsCall(ReplyText())) {
            ResetCall();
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
    default:
        break;
    }
}

void CPhonePage::OnRspError() {
    if (InCall())
        ResetCall();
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
    if (EndsCall(reply)) {
        if (InCall())
            ResetCall();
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
    if (line == "RDY" || line.endsWith("POWER DOWN"))
        ResetCall();
}

void CPhonePage::ResetCall() {
    m_nStep = kStepIdle;
    m_editNumber->setText(Placeholder());
    m_btnCall->setEnabled(true);
    m_btnHangUp->setEnabled(false);
    ShowRinging(false);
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
                             : m_strCaller.isEmpty() ? QStringLiteral("来电")
                                                     : QStringLiteral("来电: %1").arg(m_strCaller));
    m_btnAnswer->setEnabled(ringing);
}
