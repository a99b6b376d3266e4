#include "pages/CSmsPage.h"

#include "codec/SubmitPdu.h"
#include "pages/CSmsInboxView.h"
#include "pages/IPageHost.h"
#include "platform/DialogLook.h"
#include "platform/Gbk.h"
#include "codec/Gsm7.h"
#include "platform/MessageBox.h"
#include "platform/ValueLabel.h"
#include "serial/ReplyCodes.h"

#include <QCheckBox>
#include <QInputMethodEvent>
#include <QRandomGenerator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <optional>

namespace {

// Steps of the send sequence; anything above kStepDone is idle.
constexpr int kStepDone = 5;
constexpr int kStepIdle = 6;
// The inbox's work (listing, reading, deleting) holds the line: its
// replies go to the inbox, whose store sequences keep their own steps.
constexpr int kStepInbox = 10;

constexpr int kNumberMaxLength = 25;

// Characters of the message as the lead-byte rule counts them in its GBK
// form; text that has no GBK form is counted by code points.
int CountChars(const QString& text) {
    const std::optional<QByteArray> gbk = platform::ToGbk(text);
    if (!gbk)
        return static_cast<int>(text.toUcs4().size());
    int count = 0;
    for (qsizetype i = 0; i < gbk->size(); ++count)
        i += platform::IsGbkLeadByte(static_cast<unsigned char>(gbk->at(i))) ? 2 : 1;
    return count;
}

// The message box. Input that would take the text past the limit is cut or
// refused where it enters, so text already written never changes and undo
// takes back exactly what was kept. Positions from contentsChange cannot do
// this: an input method commit reports its whole paragraph as changed.
class CContentEdit : public QPlainTextEdit {
public:
    CContentEdit(int limit, QWidget* parent) : QPlainTextEdit(parent), m_nLimit(limit) {}
    void SetLimit(int limit) { m_nLimit = limit; }

protected:
    void insertFromMimeData(const QMimeData* source) override {
        if (!source->hasText()) {
            QPlainTextEdit::insertFromMimeData(source);
            return;
        }
        // The document makes one line break of CR LF and of a lone CR.
        QString text = source->text();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const QString kept = Fit(text, 0);
        if (kept.size() == text.size()) {
            QPlainTextEdit::insertFromMimeData(source);
            return;
        }
        if (kept.isEmpty() && !textCursor().hasSelection())
            return;
        QMimeData fitted;
        fitted.setText(kept);
        QPlainTextEdit::insertFromMimeData(&fitted);
    }

    void inputMethodEvent(QInputMethodEvent* e) override {
        const QString commit = e->commitString();
        const QString kept = Fit(commit, e->replacementLength());
        if (kept.size() == commit.size()) {
            QPlainTextEdit::inputMethodEvent(e);
            return;
        }
        // The same event with the commit cut; the composition still ends.
        QInputMethodEvent fitted(e->preeditString(), e->attributes());
        fitted.setCommitString(kept, e->replacementStart(), e->replacementLength());
        QPlainTextEdit::inputMethodEvent(&fitted);
        e->setAccepted(fitted.isAccepted());
    }

    void keyPressEvent(QKeyEvent* e) override {
        const QString typed = TypedText(e);
        const QString kept = Fit(typed, 0);
        if (kept.size() == typed.size()) {
            QPlainTextEdit::keyPressEvent(e);
            return;
        }
        if (!kept.isEmpty()) {
            QTextCursor cursor = textCursor();
            cursor.insertText(kept);
            setTextCursor(cursor);
        }
        e->accept();
    }

private:
    // The text a key press would insert, by the edit's own rules for which
    // keys type: Enter a line break, printable text without Ctrl.
    static QString TypedText(const QKeyEvent* e) {
        if (e->matches(QKeySequence::InsertParagraphSeparator) ||
            e->matches(QKeySequence::InsertLineSeparator))
            return QStringLiteral("\n");
        const QString text = e->text();
        if (text.isEmpty())
            return {};
        const Qt::KeyboardModifiers mods = e->modifiers();
        if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))
            return {};
        const QChar c = text.at(0);
        if (c.isPrint() || c.category() == QChar::Other_Format ||
            c.category() == QChar::Other_PrivateUse || c.isHighSurrogate())
            return text;
        return {};
    }

    // What of `input` fits when it takes the place of the selection and of
    // `replaced` more characters: its head, never half a surrogate pair.
    QString Fit(const QString& input, int replaced) const {
        if (input.isEmpty())
            return input;
        const QTextCursor cursor = textCursor();
        const int length = document()->characterCount() - 1;
        const int kept = length - (cursor.selectionEnd() - cursor.selectionStart()) - replaced;
        qsizetype room = std::max(0, m_nLimit - kept);
        if (room >= input.size())
            return input;
        if (room > 0 && input.at(room - 1).isHighSurrogate())
            --room;
        return input.left(room);
    }

    int m_nLimit;
};

} // namespace

CSmsPage::CSmsPage(QWidget* parent) : CPageDialog(parent) {
    // Replies that arrive before the first send must do nothing.
    m_nStep = kStepIdle;

    MapMessage(WM_RSP_OK, &CSmsPage::OnRspOk);
    MapMessage(WM_RSP_PROMPT, &CSmsPage::OnRspPrompt);
    MapMessage(WM_RSP_ERROR, &CSmsPage::OnRspError);
    MapMessage(WM_RSP_NEW_SMS, &CSmsPage::OnRspNewSms);
    // A store reply runs over several reads, each classified by what it
    // happens to hold: every code feeds it while it is read.
    for (const int code : {WM_RSP_OTHER, WM_RSP_CONNECT, WM_RSP_RXGET, WM_RSP_CLOSED, WM_RSP_SHUT,
                           WM_RSP_SEND_OK})
        MapMessage(code, &CSmsPage::OnRspOther);
    m_nConcatRef = static_cast<int>(QRandomGenerator::global()->bounded(256));
}

void CSmsPage::OnInitDialog() {
    auto* numberValidator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\+?[0-9]*")), this);

    m_editCentre = new QLineEdit(this);
    m_editCentre->setObjectName(QStringLiteral("m_editCentre"));
    m_editCentre->setGeometry(platform::DluToPixels(this, 42, 8, 118, 12));
    m_editCentre->setValidator(numberValidator);
    AddLabel(tr("短消息中心:"), 1, 10, 38, 8, Qt::AlignRight, m_editCentre)
        ->setObjectName(QStringLiteral("labelCentre"));

    m_editRecipient = new QLineEdit(this);
    m_editRecipient->setObjectName(QStringLiteral("m_editRecipient"));
    m_editRecipient->setGeometry(platform::DluToPixels(this, 42, 23, 118, 12));
    m_editRecipient->setValidator(numberValidator);
    AddLabel(tr("信息收件人:"), 1, 25, 38, 8, Qt::AlignRight, m_editRecipient)
        ->setObjectName(QStringLiteral("labelRecipient"));

    m_editContent = new CContentEdit(kMaxChars, this);
    m_editContent->setObjectName(QStringLiteral("m_editContent"));
    m_editContent->setGeometry(platform::DluToPixels(this, 42, 38, 118, 77));
    m_editContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editContent->setTabChangesFocus(true);
    AddLabel(tr("短消息内容:"), 1, 40, 38, 8, Qt::AlignRight, m_editContent)
        ->setObjectName(QStringLiteral("labelContent"));

    m_editCounter = new QLineEdit(this);
    m_editCounter->setObjectName(QStringLiteral("m_editCounter"));
    m_editCounter->setGeometry(platform::DluToPixels(this, 1, 55, 38, 8));
    m_editCounter->setReadOnly(true);
    m_editCounter->setFrame(false);
    // A read-only edit without a border reads as text on the dialog.
    QPalette counterPalette = m_editCounter->palette();
    counterPalette.setColor(QPalette::Base, counterPalette.color(QPalette::Window));
    m_editCounter->setPalette(counterPalette);
    m_editCounter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_editCounter->setFocusPolicy(Qt::NoFocus);
    m_editCounter->setAccessibleName(tr("剩余字数"));

    m_btnClear = new QPushButton(tr("清空重填"), this);
    m_btnClear->setObjectName(QStringLiteral("m_btnClear"));
    m_btnClear->setGeometry(platform::DluToPixels(this, 42, 119, 50, 12));
    m_btnClear->setAccessibleName(m_btnClear->text());
    m_btnClear->setAutoDefault(false);

    m_btnSend = new QPushButton(tr("发送信息"), this);
    m_btnSend->setObjectName(QStringLiteral("m_btnSend"));
    m_btnSend->setGeometry(platform::DluToPixels(this, 107, 119, 50, 12));
    m_btnSend->setAccessibleName(m_btnSend->text());
    m_btnSend->setAutoDefault(false);

    // Opt-in long messages, under the counter they change.
    m_chkLong = new QCheckBox(tr("长短信"), this);
    m_chkLong->setObjectName(QStringLiteral("m_chkLong"));
    m_chkLong->setGeometry(platform::DluToPixels(this, 1, 66, 40, 10));
    m_chkLong->setAccessibleName(m_chkLong->text());
    m_chkLong->setToolTip(tr("超过70个字符时分成多条发送(每条67个字符; 全是GSM 7位字母表的字符时每条160个, 分条时153个), 接收方手机自动合并"));

    // Why typing stopped: the single message's 70 characters are reached
    // and long messages are off. Beside the counter, under the check box
    // that lifts the limit; a value label, read as such.
    m_labelLimit = new QLabel(this);
    m_labelLimit->setObjectName(QStringLiteral("m_labelLimit"));
    m_labelLimit->setGeometry(platform::DluToPixels(this, 1, 77, 40, 40));
    m_labelLimit->setTextFormat(Qt::PlainText);
    m_labelLimit->setWordWrap(true);
    m_labelLimit->setAlignment(Qt::AlignRight | Qt::AlignTop);
    platform::SetValueCaption(m_labelLimit, tr("字数上限"));

    // How the last send went, under its buttons: read as a value, so a
    // screen reader hears each part go and the result.
    m_labelSendState = new QLabel(this);
    m_labelSendState->setObjectName(QStringLiteral("m_labelSendState"));
    m_labelSendState->setGeometry(platform::DluToPixels(this, 4, 132, 160, 16));
    m_labelSendState->setTextFormat(Qt::PlainText);
    m_labelSendState->setWordWrap(true);
    m_labelSendState->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_labelSendState->setTextInteractionFlags(Qt::TextSelectableByMouse);
    platform::SetValueCaption(m_labelSendState, tr("发送状态"));

    // The inbox, below the send controls, within what the window shows of
    // the page above its information box.
    CSmsInboxView::PageLink link;
    link.transmit = [this](const QByteArray& text) { return SendText(text); };
    link.moduleReady = [this] { return Host() && Host()->ModuleReady(); };
    link.mayStart = [this] { return Host() && !m_bSending; };
    link.mayRunOwed = [this] { return !m_bSending && IsShownPage() && LineIdle(); };
    link.holdLine = [this](bool hold) { HoldLineForInbox(hold); };
    m_inboxView = new CSmsInboxView(std::move(link), this);
    m_inboxView->PlaceIn(platform::DluToPixels(this, 4, 149, 160, 112));

    // Tab order follows the template, then the additions.
    setTabOrder(m_editCentre, m_editRecipient);
    setTabOrder(m_editRecipient, m_editContent);
    setTabOrder(m_editContent, m_btnClear);
    setTabOrder(m_btnClear, m_btnSend);
    setTabOrder(m_btnSend, m_chkLong);
    setTabOrder(m_chkLong, m_inboxView->ReadButton());

    m_editRecipient->setMaxLength(kNumberMaxLength);
    m_editRecipient->setText(QStringLiteral("+8610086"));
    m_editCentre->setMaxLength(kNumberMaxLength);
    m_editCentre->setText(QStringLiteral("+8613800100500"));
    // The counter shows the start-up text until the message text first changes.
    m_editCounter->setText(QStringLiteral("TEXT[160]"));

    connect(m_editContent, &QPlainTextEdit::textChanged, this, &CSmsPage::OnChangeContent);
    connect(m_btnClear, &QPushButton::clicked, this, &CSmsPage::OnClear);
    connect(m_btnSend, &QPushButton::clicked, this, &CSmsPage::OnSend);
    connect(m_chkLong, &QCheckBox::toggled, this, &CSmsPage::OnLongToggled);
}

void CSmsPage::KeepToLimit() {
    const QString text = m_editContent->toPlainText();
    const qsizetype excess = text.size() - m_nLimit;
    if (excess > 0) {
        // Text that came past the edit's own filter (set by the program):
        // find what is new against the text before and cut the tail of that,
        // so what was already there stays.
        const QString& old = m_strContent;
        const qsizetype common = std::min(old.size(), text.size());
        qsizetype prefix = 0;
        while (prefix < common && old.at(prefix) == text.at(prefix))
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < common - prefix &&
               old.at(old.size() - 1 - suffix) == text.at(text.size() - 1 - suffix))
            ++suffix;
        const qsizetype end = text.size() - suffix;
        qsizetype start = std::max(prefix, end - excess);
        // Never split a surrogate pair.
        if (start > 0 && text.at(start - 1).isHighSurrogate())
            --start;
        Cut(static_cast<int>(start), static_cast<int>(end));
        // Only if the text before was already too long.
        const qsizetype left = m_editContent->toPlainText().size();
        if (left > m_nLimit) {
            qsizetype from = m_nLimit;
            if (m_editContent->toPlainText().at(from - 1).isHighSurrogate())
                --from;
            Cut(static_cast<int>(from), static_cast<int>(left));
        }
    }
    m_strContent = m_editContent->toPlainText();
}

void CSmsPage::Cut(int start, int end) {
    QTextCursor cursor(m_editContent->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    m_bCutting = true;
    cursor.removeSelectedText();
    m_bCutting = false;
    // Undoing the cut alone would bring the overlong text back, and Qt's undo
    // of a cut joined to the insertion loses its positions: text that came in
    // this way is not an undoable edit.
    m_editContent->document()->clearUndoRedoStacks();
}

void CSmsPage::OnChangeContent() {
    if (m_bCutting)
        return;
    KeepToLimit();
    ShowCounter();
}

void CSmsPage::ShowCounter() {
    const QString content = m_editContent->toPlainText();
    const int count = CountChars(content);
    const bool longOn = m_chkLong->isChecked();
    m_labelLimit->setText(!longOn && count >= kMaxChars ? tr("已达70字, 勾选“长短信”可发送更长的信息") : QString());
    // A long message goes in 7-bit when every character allows it.
    const int septets = longOn ? Gsm7Length(content) : -1;
    const int parts = !longOn ? 1 : septets >= 0 ? SmsPartCount(content, false) : ConcatPartCount(count);
    if (parts == 1) {
        const int room = septets >= 0 ? kGsm7SingleSeptets - septets : kMaxChars - count;
        m_editCounter->setText(QStringLiteral("PDU[%1]").arg(std::max(0, room)));
        m_editCounter->setToolTip(septets >= 0 ? tr("GSM 7位编码: 每条160个字符") : QString());
        return;
    }
    // A long message: what is left in the part being typed, and the parts.
    const int left = septets >= 0 ? std::max(0, parts * kGsm7ConcatSeptets - septets) : parts * kConcatPartChars - count;
    m_editCounter->setText(tr("%1条[%2]").arg(parts).arg(left));
    m_editCounter->setToolTip(tr("共%1条短信, 第%1条还可输入%n个字符", nullptr, left).arg(parts));
}

void CSmsPage::OnLongToggled(bool on) {
    if (!on && CountChars(m_editContent->toPlainText()) > kMaxChars) {
        // Turning it off would cut the text; the user decides what goes.
        platform::MessageBox(this, tr("短消息内容超过70个字符, 请先删减后再取消长短信"));
        const QSignalBlocker block(m_chkLong);
        m_chkLong->setChecked(true);
        return;
    }
    m_nLimit = on ? kMaxLongParts * kConcatPartChars : kMaxChars;
    static_cast<CContentEdit*>(m_editContent)->SetLimit(m_nLimit);
    ShowCounter();
}

void CSmsPage::OnClear() { m_editContent->setPlainText(QString()); }

void CSmsPage::OnSend() {
    IPageHost* host = Host();
    if (!host)
        return;
    if (!host->ModuleReady()) {
        platform::MessageBox(this, tr("模块尚未被初始化"));
        return;
    }

    const QString recipient = m_editRecipient->text();
    if (recipient.size() < 4) {
        platform::MessageBox(this, tr("请填写短消息收件人"));
        return;
    }
    if (!SmsSendSequence::IsPhoneNumber(recipient)) {
        platform::MessageBox(this, tr("收件人号码只能包含数字,开头可以有一个+号"));
        return;
    }

    const QString centre = m_editCentre->text();
    if (centre.size() < 4) {
        platform::MessageBox(this, tr("请填写短消息中心"));
        return;
    }
    if (!SmsSendSequence::IsPhoneNumber(centre)) {
        platform::MessageBox(this, tr("短消息中心号码只能包含数字,开头可以有一个+号"));
        return;
    }

    const QString content = m_editContent->toPlainText();
    if (content.isEmpty()) {
        platform::MessageBox(this, tr("请填写短消息内容"));
        return;
    }
    const std::optional<QByteArray> text = SmsSendSequence::SendableText(content);
    // A long message in 7-bit carries what GBK cannot ("€").
    const bool gsm7 = m_chkLong->isChecked() && Gsm7Length(content) >= 0;
    if (!text && !gsm7) {
        // Without a converter the text is not at fault.
        platform::MessageBox(
            this, platform::GbkAvailable()
                      ? tr("短消息内容中有无法发送的字符(如表情符号),请删除后再发送")
                      : tr("缺少GBK编码转换器(Qt未带ICU支持), 短信无法编码, 未发送"));
        return;
    }

    if (Busy()) // a read of the inbox holds the line
        return;

    // Numbers are plain ASCII once checked. A new message, built anew: the
    // rest of one whose part failed is offered only right after the failure.
    // The long-message mode is ours: it sends 7-bit where the text allows
    // (160 a message, 153 a part); the single message stays UCS-2.
    if (m_chkLong->isChecked())
        m_send = std::make_unique<SmsSendSequence>(
            centre.toLatin1(),
            SmsSendSequence::BuildParts(centre.toLatin1(), recipient.toLatin1(), content, true, m_nConcatRef)
                .value_or(QList<SubmitPdu>()));
    else
        m_send = std::make_unique<SmsSendSequence>(centre.toLatin1(), recipient.toLatin1(), *text, false,
                                                   m_nConcatRef);
    // One reference per message, whatever number of parts it takes.
    if (m_send->Concatenated())
        m_nConcatRef = (m_nConcatRef + 1) % 256;
    m_bResumeOwed = false;

    // The step is armed only once every check has passed, so a refused send
    // leaves stray replies without effect.
    m_nStep = 0;
    m_bSending = true;
    EnableButtons(false);
    SendMessage(WM_RSP_OK);
}

bool CSmsPage::SendRunning() const { return m_bSending && m_send && m_send->Running(); }

void CSmsPage::DriveSend(const QByteArray& bytes) {
    switch (m_send->stage()) {
    case SmsSendSequence::Stage::Echo:
        m_nStep = 1;
        break;
    case SmsSendSequence::Stage::Centre:
        m_nStep = 2;
        break;
    case SmsSendSequence::Stage::Format:
        m_nStep = 3;
        break;
    case SmsSendSequence::Stage::Submit:
        m_nStep = 4;
        break;
    case SmsSendSequence::Stage::Body:
        m_nStep = kStepDone;
        break;
    case SmsSendSequence::Stage::Idle:
    case SmsSendSequence::Stage::Done:
    case SmsSendSequence::Stage::Failed:
        break;
    }
    ShowSendState();
    if (!m_send->Running()) {
        EndSend(true, true);
        return;
    }
    // The step is set before the send: a reply handled while a refusal box
    // is up goes on from there.
    if (!bytes.isEmpty())
        Transmit(bytes);
}

void CSmsPage::EndSend(bool runOwedWork, bool mayResume) {
    const bool done = m_send->state() == ModuleSequence::State::Done;
    // Done stays at its step until the next send; anything else is idle, so
    // a stray OK cannot start the old message again.
    m_nStep = done ? kStepDone : kStepIdle;
    m_bSending = false;
    EnableButtons(true);
    ShowSendState();
    // A long message whose part failed: the rest can go under the same
    // reference.
    if (mayResume && m_send->CanResume() && m_send->Concatenated()) {
        m_bResumeOwed = true;
        if (IsShownPage()) {
            OfferResume();
            return;
        }
    }
    if (runOwedWork)
        RunOwedWork();
}

void CSmsPage::OfferResume() {
    if (Busy()) // the inbox holds the line: asked when the page is next shown
        return;
    m_bResumeOwed = false;
    if (!m_send || !m_send->CanResume())
        return;
    const int rest = m_send->PartCount() - m_send->FailedPart();
    const QString question =
        m_send->Error() + QStringLiteral("\n\n") +
        tr("用同一参考号发送其余 %n 部分? 接收方手机会把它们与已发出的部分合为一条短信.", nullptr, rest);
    // Nothing of this page starts while the user decides.
    m_bSending = true;
    EnableButtons(false);
    const bool resume = platform::Question(this, question, tr("发送其余部分"), tr("取消"));
    if (!resume || !m_send->CanResume()) {
        m_bSending = false;
        EnableButtons(true);
        RunOwedWork();
        return;
    }
    DriveSend(m_send->Resume());
}

void CSmsPage::ShowSendState() {
    const QString status = m_send ? m_send->Status() : QString();
    m_labelSendState->setText(status);
    // Two lines may not hold a long failure: the whole of it on hover.
    m_labelSendState->setToolTip(status);
}

void CSmsPage::EnableButtons(bool enable) {
    m_btnSend->setEnabled(enable);
    m_btnClear->setEnabled(enable);
    m_inboxView->EnableButtons(enable);
}

void CSmsPage::OnRspOk() {
    if (ForwardToInbox(WM_RSP_OK))
        return;
    switch (m_nStep) {
    case 0:
        if (m_bSending && m_send)
            DriveSend(m_send->Start());
        break;
    case 1: // ATE0's OK
    case 2: // AT+CSCA's
    case 3: // AT+CMGF's
    case 4: // an OK where the prompt belongs: the sequence says so
    case kStepDone: // the part went: the next part's AT+CMGS, or the end
        if (SendRunning()) {
            DriveSend(m_send->OnReply(WM_RSP_OK, ReplyBytes()));
        } else if (m_nStep == kStepDone && !m_bSending) {
            EnableButtons(true);
            RunOwedWork();
        }
        break;
    default:
        break;
    }
}

bool CSmsPage::Transmit(const QByteArray& text) {
    // A command the port refused gets no reply, so the sequence ends here
    // rather than leaving the buttons disabled for good.
    if (SendText(text))
        return true;
    if (SendRunning()) {
        // The command never went: the send ends at this part.
        m_send->OnEnded(ExchangeEnd::PortClosed);
        ShowSendState();
    }
    m_nStep = kStepIdle;
    m_bSending = false;
    // What a notice left owed would only be refused again.
    m_inboxView->DropOwedWork();
    EnableButtons(true);
    return false;
}

void CSmsPage::OnRspPrompt() {
    if (ForwardToInbox(WM_RSP_PROMPT))
        return; // no body is owed while the inbox is read or cleared
    // The body goes only on the prompt its own AT+CMGS asked for; a "> "
    // at any other time (or before the first send) gives nothing.
    if (!SendRunning())
        return;
    m_nStep = 4;
    DriveSend(m_send->OnReply(WM_RSP_PROMPT, ReplyBytes()));
}

void CSmsPage::OnRspError() {
    if (ForwardToInbox(WM_RSP_ERROR))
        return;
    if (SendRunning()) {
        // Which part failed and why, on the line; a long message offers the
        // rest.
        m_send->OnReply(WM_RSP_ERROR, ReplyBytes());
        EndSend(true, true);
        return;
    }
    // Idle rather than 0: at 0 a later stray OK would start the sequence
    // again and send the old message unasked. A new send sets 0 itself.
    m_nStep = kStepIdle;
    m_bSending = false;
    EnableButtons(true);
    RunOwedWork();
}

void CSmsPage::OnRspNewSms() {
    // No box: the inbox reads the message and tells it once, whole (a long
    // message's parts each have their notice); a hidden page's tab is
    // marked by the window.
    m_inboxView->OnNotice(ReplyBytes());
    RunOwedWork();
}

void CSmsPage::OnRspOther() { ForwardToInbox(WM_RSP_OTHER); }

void CSmsPage::OnExchangeEnded(ExchangeEnd why, const QByteArray& command) {
    (void)command;
    if (m_nStep == kStepInbox) {
        m_inboxView->OnExchangeEnded(why);
        return;
    }
    if (!SendRunning())
        return;
    // Whether the module took the part is unknown: the buttons come back
    // and the user is told, rather than the page staying "sending". With the
    // port closed nothing more can go; a long message cut off otherwise
    // offers its rest.
    m_send->OnEnded(why);
    const bool mayResume = why != ExchangeEnd::PortClosed && m_send->Concatenated();
    if (!mayResume)
        Tell(m_send->Error());
    EndSend(false, mayResume);
}

bool CSmsPage::Busy() const { return m_bSending || m_inboxView->Busy(); }

void CSmsPage::HoldLineForInbox(bool hold) {
    m_nStep = hold ? kStepInbox : kStepIdle;
    m_btnSend->setEnabled(!hold);
    m_btnClear->setEnabled(!hold);
}

bool CSmsPage::ForwardToInbox(int code) {
    if (m_nStep != kStepInbox)
        return false;
    m_inboxView->OnReply(code, ReplyBytes());
    return true;
}

void CSmsPage::RunOwedWork() { m_inboxView->RunOwedWork(); }

void CSmsPage::OnPageShown() {
    TellLater();
    if (m_bResumeOwed)
        OfferResume();
    RunOwedWork();
}

void CSmsPage::OnLineIdle() { RunOwedWork(); }
