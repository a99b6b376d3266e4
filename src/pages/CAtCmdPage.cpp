#include "pages/CAtCmdPage.h"

#include "pages/CAtCatalogueDlg.h"
#include "pages/HexField.h"
#include "pages/IPageHost.h"
#include "platform/DialogLook.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "serial/ReplyCodes.h"
#include "serial/ReplyExplainer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace {

// The document turns an inserted CR or LF into a line break of its own, which
// would go out as CR LF. Such an added byte is kept instead as its visible
// control picture (U+240D, U+240A) marked with the byte in its format, and
// goes out as that byte alone.
constexpr int kRawByteProperty = QTextFormat::UserProperty + 1;
constexpr char16_t kControlPictures = 0x2400;

bool IsLineByte(char b) { return b == '\r' || b == '\n'; }

// The byte a character stands for when it is a marked control picture; text
// typed next to one takes its format but is not a picture, and a picture
// pasted in has no mark.
int RawByte(QChar c, const QTextCharFormat& format) {
    const QVariant mark = format.property(kRawByteProperty);
    if (!mark.isValid())
        return -1;
    const int byte = mark.toInt();
    return c.unicode() == kControlPictures + byte ? byte : -1;
}

} // namespace

CAtCmdPage::CAtCmdPage(QWidget* parent) : CPageDialog(parent) {
    setObjectName(QStringLiteral("atCmdPage"));
}

CAtCmdPage::~CAtCmdPage() = default;

void CAtCmdPage::OnInitDialog() {
    auto place = [this](QWidget* w, int x, int y, int cx, int cy) {
        w->setGeometry(platform::DluToPixels(this, x, y, cx, cy));
    };
    auto button = [this, &place](const QString& text, const char* name, int x, int y) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(text);
        b->setAutoDefault(false);
        place(b, x, y, 46, 12);
        return b;
    };

    m_editCommand = new QPlainTextEdit(this);
    m_editCommand->setObjectName(QStringLiteral("editCommand"));
    m_editCommand->setTabChangesFocus(true);
    place(m_editCommand, 1, 20, 156, 112);

    m_editHex = new QLineEdit(this);
    m_editHex->setObjectName(QStringLiteral("editHex"));
    m_editHex->setMaxLength(4);
    m_editHex->setText(QStringLiteral("0x1A"));
    place(m_editHex, 92, 135, 38, 12);

    m_btnAllowSpecial = new QCheckBox(tr("允许特殊字符"), this);
    m_btnAllowSpecial->setObjectName(QStringLiteral("chkAllowSpecial"));
    m_btnAllowSpecial->setAccessibleName(m_btnAllowSpecial->text());
    place(m_btnAllowSpecial, 1, 136, 63, 10);
    m_btnAllowSpecial->resize(
        std::max(m_btnAllowSpecial->width(), m_btnAllowSpecial->sizeHint().width()),
        m_btnAllowSpecial->height());

    AddLabel(QStringLiteral("HEX:"), 74, 137, 17, 8, Qt::AlignLeft, m_editHex);
    AddLabel(QStringLiteral("[0x00]"), 133, 137, 24, 8, Qt::AlignLeft, nullptr);
    AddLabel(tr("命令缓冲区:"), 2, 10, 37, 8, Qt::AlignRight, m_editCommand);

    m_btnClear = button(tr("清空"), "btnClear", 1, 148);
    m_btnSend = button(tr("发送"), "btnSend", 112, 148);
    m_btnAddSpecial = button(tr("添加特殊字符"), "btnAddSpecial", 57, 148);
    QPushButton* test = button(tr("函数测试"), "btnFunctionTest", 0, 211);
    test->hide();

    m_editHex->setEnabled(false);
    m_btnAddSpecial->setEnabled(false);

    connect(m_btnClear, &QPushButton::clicked, this, &CAtCmdPage::OnClear);
    connect(m_btnAddSpecial, &QPushButton::clicked, this, &CAtCmdPage::OnAddSpecial);
    connect(m_btnSend, &QPushButton::clicked, this, &CAtCmdPage::OnSend);
    connect(m_btnAllowSpecial, &QCheckBox::clicked, this, &CAtCmdPage::OnAllowSpecial);
    connect(test, &QPushButton::clicked, this, &CAtCmdPage::OnFunctionTest);

    BuildWorkbench();
    MapReplies();
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        m_templateRects.emplace_back(w, w->geometry());
    FitHeight();
}

void CAtCmdPage::resizeEvent(QResizeEvent* event) {
    CPageDialog::resizeEvent(event);
    FitHeight();
}

void CAtCmdPage::FitHeight() {
    // The template is taller than a page in a small window: the command
    // buffer gives up height (down to a third of it) so that every control
    // below it stays in view.
    if (!m_editCommand || m_templateRects.empty())
        return;
    QRect edit;
    int bottom = 0;
    for (const auto& [w, r] : m_templateRects) {
        if (w == m_editCommand)
            edit = r;
        if (w && !w->isHidden())
            bottom = std::max(bottom, r.bottom() + 4);
    }
    const int shrink = std::clamp(bottom - height(), 0, edit.height() * 2 / 3);
    for (const auto& [w, r] : m_templateRects) {
        if (!w)
            continue;
        if (w == m_editCommand)
            w->setGeometry(r.adjusted(0, 0, 0, -shrink));
        else if (r.top() >= edit.bottom())
            w->setGeometry(r.translated(0, -shrink));
    }
}

void CAtCmdPage::OnAllowSpecial() {
    const bool on = m_btnAllowSpecial->isChecked();
    m_btnAddSpecial->setEnabled(on);
    m_editHex->setEnabled(on);
}

void CAtCmdPage::OnClear() { m_editCommand->setPlainText(QString()); }

void CAtCmdPage::OnAddSpecial() {
    const std::optional<unsigned char> parsed = ParseHexField(m_editHex->text());
    if (!parsed) {
        platform::MessageBox(this, tr("错误的HEX数据,格式应为:0x00"));
        return;
    }
    const auto byte = static_cast<char>(*parsed);
    // A zero byte would end the command text: it adds nothing.
    if (byte == 0)
        return;
    const QByteArray one(1, byte);
    const QString ch = platform::FromGbk(one);
    if (platform::ToGbk(ch) != std::optional<QByteArray>(one)) {
        // In GBK a byte from 0x81 up only starts a two-byte character.
        platform::MessageBox(this, tr("该字节不能单独加入命令(在GBK编码中它只能作为双字节字符的首字节)"));
        return;
    }
    QTextCursor cursor(m_editCommand->document());
    cursor.movePosition(QTextCursor::End);
    if (IsLineByte(byte)) {
        QTextCharFormat mark = cursor.charFormat();
        mark.setProperty(kRawByteProperty, static_cast<int>(byte));
        cursor.insertText(QString(QChar(kControlPictures + static_cast<char16_t>(byte))), mark);
        return;
    }
    cursor.insertText(ch);
}

std::optional<QByteArray> CAtCmdPage::CommandBytes() const {
    QByteArray out;
    QString run; // text waiting for its GBK conversion
    auto flush = [&out, &run] {
        // As the box shows them: a line break within a paragraph is one too,
        // and a non-breaking space a space.
        run.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
        run.replace(QChar::Nbsp, QLatin1Char(' '));
        const std::optional<QByteArray> gbk = platform::ToGbk(run);
        run.clear();
        if (!gbk)
            return false;
        out += *gbk;
        return true;
    };
    const QTextDocument* doc = m_editCommand->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // The box's line break is CR LF, as the module expects it.
        if (block != doc->begin())
            run += QStringLiteral("\r\n");
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString text = fragment.text();
            if (!format.hasProperty(kRawByteProperty)) {
                run += text;
                continue;
            }
            for (const QChar c : text) {
                const int byte = RawByte(c, format);
                if (byte < 0) {
                    run += c;
                    continue;
                }
                if (!flush())
                    return std::nullopt;
                out += static_cast<char>(byte);
            }
        }
    }
    if (!flush())
        return std::nullopt;
    return out;
}

void CAtCmdPage::OnSend() {
    m_btnSend->setEnabled(false);
    if (SendBuffer())
        RememberCommand();
    m_btnSend->setEnabled(true);
}

bool CAtCmdPage::SendBuffer() {
    if (m_editCommand->document()->isEmpty())
        return false;
    const std::optional<QByteArray> bytes = CommandBytes();
    if (!bytes) {
        platform::MessageBox(this, platform::GbkAvailable()
                                       ? tr("命令中有GBK编码无法表示的字符, 未发送")
                                       : tr("缺少GBK编码转换器(Qt未带ICU支持), 命令中的中文无法编码, 未发送"));
        return false;
    }
    if (static_cast<std::size_t>(bytes->size()) > CMD_BUF_SIZE - 1) {
        platform::MessageBox(
            this, tr("命令太长: 最多 %1 字节, 现有 %2 字节, 未发送")
                      .arg(CMD_BUF_SIZE - 1)
                      .arg(bytes->size()));
        return false;
    }
    // Noted before the hand-over: the reply can arrive while it runs.
    NoteSent(*bytes);
    const bool sent = SendText(*bytes);
    if (!sent) {
        m_timerNoLineEnd->stop();
    } else if (IPageHost* host = Host(); host && !host->PendingInput(this).isEmpty()) {
        // Kept back until its line end: say so at once.
        m_timerNoLineEnd->stop();
        OnNoLineEnd();
    }
    return sent;
}

// --- the workbench below the buffer ---

namespace {

// A recent command is one line of plain text: no line break inside, no added
// control byte, nothing the settings file would mangle.
std::optional<QString> OneLineCommand(QString text) {
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (text.trimmed().isEmpty() || text.size() > 4096)
        return std::nullopt;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
            (c.unicode() >= kControlPictures && c.unicode() < kControlPictures + 0x40) ||
            c.unicode() == 0x7F)
            return std::nullopt;
    return text;
}

// The lines of a reply, CR/LF and blanks gone, empty lines dropped.
QList<QByteArray> ReplyLines(const QByteArray& bytes) {
    QList<QByteArray> out;
    for (const QByteArray& part : bytes.split('\n')) {
        const QByteArray line = part.trimmed();
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

} // namespace

void CAtCmdPage::BuildWorkbench() {
    auto place = [this](QWidget* w, int x, int y, int cx, int cy) {
        w->setGeometry(platform::DluToPixels(this, x, y, cx, cy));
    };

    AddLabel(tr("回复含义:"), 2, 163, 60, 8, Qt::AlignLeft, nullptr);
    // A value label: its text is what a screen reader reads, so it gets a
    // description, never a name.
    // In a scroll area: a reply of several codes explains more lines than
    // the box shows, and none may be cut off.
    auto* explainArea = new QScrollArea(this);
    explainArea->setObjectName(QStringLiteral("explainArea"));
    explainArea->setFrameShape(QFrame::StyledPanel);
    explainArea->setFrameShadow(QFrame::Sunken);
    explainArea->setWidgetResizable(true);
    explainArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    explainArea->setFocusPolicy(Qt::NoFocus);
    m_labelExplain = new QLabel(tr("发送命令后, 这里说明模块回复的含义"), explainArea);
    m_labelExplain->setObjectName(QStringLiteral("labelExplain"));
    m_labelExplain->setAccessibleDescription(tr("模块最近一次回复的含义"));
    m_labelExplain->setWordWrap(true);
    m_labelExplain->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_labelExplain->setTextFormat(Qt::PlainText);
    m_labelExplain->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_labelExplain->setFocusPolicy(Qt::StrongFocus);
    explainArea->setWidget(m_labelExplain);
    place(explainArea, 1, 172, 156, 30);

    // One row: the recent commands and the catalogue. The combo box's
    // placeholder is its caption; its name tells a screen reader.
    m_comboRecent = new QComboBox(this);
    m_comboRecent->setObjectName(QStringLiteral("comboRecent"));
    m_comboRecent->setPlaceholderText(tr("最近命令"));
    m_comboRecent->setAccessibleName(tr("最近命令"));
    m_comboRecent->setToolTip(tr("最近发送的命令 (最多 %1 条); 选中一条放入命令缓冲区").arg(kRecentMax));
    m_comboRecent->setMaxVisibleItems(15);
    place(m_comboRecent, 1, 205, 99, 12);

    m_btnCatalogue = new QPushButton(tr("常用命令…"), this);
    m_btnCatalogue->setObjectName(QStringLiteral("btnCatalogue"));
    m_btnCatalogue->setAccessibleName(tr("常用命令"));
    m_btnCatalogue->setAutoDefault(false);
    place(m_btnCatalogue, 102, 205, 55, 12);

    m_spinInterval = new QSpinBox(this);
    m_spinInterval->setObjectName(QStringLiteral("spinInterval"));
    // The box stops at the module's reply settle time: a shorter interval
    // could not tell one reply from the next. The check in OnRepeat stays
    // for a value set from elsewhere.
    m_spinInterval->setRange(RX_SETTLE_MS, 3600000);
    m_spinInterval->setValue(1000);
    m_spinInterval->setSuffix(QStringLiteral(" ms"));
    place(m_spinInterval, 41, 220, 46, 12);
    AddLabel(tr("间隔:"), 2, 222, 37, 8, Qt::AlignRight, m_spinInterval);

    m_spinTimes = new QSpinBox(this);
    m_spinTimes->setObjectName(QStringLiteral("spinTimes"));
    m_spinTimes->setRange(0, 1000000);
    m_spinTimes->setValue(10);
    m_spinTimes->setSpecialValueText(tr("不限"));
    place(m_spinTimes, 113, 220, 44, 12);
    AddLabel(tr("次数:"), 89, 222, 22, 8, Qt::AlignRight, m_spinTimes);

    m_btnRepeat = new QPushButton(tr("重复发送"), this);
    m_btnRepeat->setObjectName(QStringLiteral("btnRepeat"));
    m_btnRepeat->setAutoDefault(false);
    place(m_btnRepeat, 1, 235, 60, 12);
    m_labelRepeat = new QLabel(this);
    m_labelRepeat->setObjectName(QStringLiteral("labelRepeat"));
    place(m_labelRepeat, 65, 237, 92, 8);
    ShowRepeatCount();

    m_timerNoLineEnd = new QTimer(this);
    m_timerNoLineEnd->setSingleShot(true);
    m_timerNoLineEnd->setInterval(kNoLineEndMs);
    m_timerRepeat = new QTimer(this);
    // The interval is a promise to the user, kept to the millisecond.
    m_timerRepeat->setTimerType(Qt::PreciseTimer);

    connect(m_timerNoLineEnd, &QTimer::timeout, this, &CAtCmdPage::OnNoLineEnd);
    connect(m_timerRepeat, &QTimer::timeout, this, &CAtCmdPage::OnRepeatTick);
    connect(m_comboRecent, &QComboBox::activated, this, &CAtCmdPage::OnRecentChosen);
    connect(m_btnCatalogue, &QPushButton::clicked, this, &CAtCmdPage::OnCatalogue);
    connect(m_btnRepeat, &QPushButton::clicked, this, &CAtCmdPage::OnRepeat);
    FillRecent();
}

void CAtCmdPage::MapReplies() {
    // Every reply code the window hands this page: the console explains
    // them all alike.
    for (const int code : {WM_RSP_OK, WM_RSP_ERROR, WM_RSP_CONNECT, WM_RSP_RXGET, WM_RSP_CLOSED, WM_RSP_SHUT,
                           WM_RSP_SEND_OK, WM_RSP_PROMPT, WM_RSP_OTHER, WM_RSP_NEW_SMS})
        MapMessage(code, &CAtCmdPage::OnReply);
}

QString CAtCmdPage::Explanation() const { return m_labelExplain ? m_labelExplain->text() : QString(); }

void CAtCmdPage::OnReply() {
    const QByteArray reply = ReplyText();
    // The echo of what was sent is not an answer: a command without CR is
    // echoed and still waits.
    const QList<QByteArray> sentLines = ReplyLines(m_lastSent);
    bool answered = false;
    for (const QByteArray& line : ReplyLines(reply))
        if (!sentLines.contains(line))
            answered = true;
    if (!answered)
        return;
    m_bReplySinceSend = true;
    m_timerNoLineEnd->stop();
    const QStringList words = ReplyExplainer::ExplainReply(reply);
    m_labelExplain->setText(words.isEmpty() ? tr("模块回复了, 但其中没有本工具能说明的代码")
                                            : words.join(QStringLiteral("; ")));
}

void CAtCmdPage::NoteSent(const QByteArray& bytes) {
    m_lastSent = bytes;
    m_bReplySinceSend = false;
    m_labelExplain->setText(tr("等待回复…"));
    // A command line ends with CR; data after a ">" prompt ends with Ctrl-Z
    // (or ESC) instead and needs none.
    if (bytes.contains('\r') || bytes.contains('\x1a') || bytes.contains('\x1b'))
        m_timerNoLineEnd->stop();
    else
        m_timerNoLineEnd->start();
}

void CAtCmdPage::OnNoLineEnd() {
    if (m_bReplySinceSend)
        return;
    m_labelExplain->setText(tr("未发出: 命令末尾没有回车 (CR), 模块收到 CR 才回答。"
                               "请按 Enter 后再发送; 这些字节会并入下一条命令"));
}

void CAtCmdPage::OnExchangeEnded(ExchangeEnd why, const QByteArray& command) {
    (void)command;
    // A command without its CR keeps the note that says why nothing came.
    const bool noLineEnd = !m_lastSent.contains('\r') && !m_lastSent.contains('\x1a') && !m_lastSent.contains('\x1b');
    if (why == ExchangeEnd::TimedOut && !m_bReplySinceSend && noLineEnd) {
        OnNoLineEnd();
        return;
    }
    m_labelExplain->setText(tr("没有得到最终结果: %1").arg(DescribeExchangeEnd(why)));
}

void CAtCmdPage::OnPortChanged(bool open) {
    m_timerNoLineEnd->stop();
    if (!open && Repeating()) {
        StopRepeat();
        m_labelRepeat->setText(tr("串口已关闭, 重复发送已停止 (已发送 %n 次)", nullptr, m_nRepeatSent));
    }
}

// --- recent and common commands ---

void CAtCmdPage::PutCommand(const QString& command) {
    // With the box's line break: it goes out as CR LF.
    m_editCommand->setPlainText(command + QLatin1Char('\n'));
    m_editCommand->moveCursor(QTextCursor::End);
}

void CAtCmdPage::RememberCommand() {
    const std::optional<QString> command = OneLineCommand(m_editCommand->toPlainText());
    if (!command)
        return;
    m_listRecent.removeAll(*command);
    m_listRecent.prepend(*command);
    while (m_listRecent.size() > kRecentMax)
        m_listRecent.removeLast();
    FillRecent();
}

void CAtCmdPage::SetRecentCommands(const QStringList& commands) {
    m_listRecent.clear();
    for (const QString& text : commands) {
        const std::optional<QString> command = OneLineCommand(text);
        if (command && !m_listRecent.contains(*command))
            m_listRecent << *command;
        if (m_listRecent.size() == kRecentMax)
            break;
    }
    FillRecent();
}

void CAtCmdPage::FillRecent() {
    if (!m_comboRecent)
        return;
    m_comboRecent->clear();
    m_comboRecent->addItems(m_listRecent);
    m_comboRecent->setCurrentIndex(-1);
}

void CAtCmdPage::OnRecentChosen(int index) {
    if (index >= 0 && index < m_listRecent.size())
        PutCommand(m_listRecent.at(index));
}

void CAtCmdPage::OnCatalogue() {
    if (!m_dlgCatalogue) {
        m_dlgCatalogue = new CAtCatalogueDlg(this);
        connect(m_dlgCatalogue, &QDialog::accepted, this, [this] {
            PutCommand(m_dlgCatalogue->Chosen());
            // Back where the command can be edited or sent.
            m_editCommand->setFocus();
        });
    }
    m_dlgCatalogue->m_editSearch->clear();
    m_dlgCatalogue->m_editSearch->setFocus();
    m_dlgCatalogue->open();
}

// --- repeat send ---

bool CAtCmdPage::Repeating() const { return m_timerRepeat && m_timerRepeat->isActive(); }

void CAtCmdPage::OnRepeat() {
    if (Repeating()) {
        StopRepeat();
        return;
    }
    if (m_spinInterval->value() < RX_SETTLE_MS) {
        platform::MessageBox(this, tr("间隔太短: 至少 %1 ms (模块回复的等待时间), 未开始重复发送")
                                       .arg(RX_SETTLE_MS));
        return;
    }
    if (m_editCommand->document()->isEmpty()) {
        platform::MessageBox(this, tr("命令缓冲区是空的, 没有可重复发送的内容"));
        return;
    }
    m_nRepeatSent = 0;
    m_nRepeatTimes = m_spinTimes->value();
    m_timerRepeat->start(m_spinInterval->value());
    m_btnRepeat->setText(tr("停止"));
    m_spinInterval->setEnabled(false);
    m_spinTimes->setEnabled(false);
    OnRepeatTick();
    if (m_nRepeatSent > 0)
        RememberCommand();
}

void CAtCmdPage::OnRepeatTick() {
    // A box raised by a send runs its own event loop: no second send then.
    if (m_bSending || !Repeating())
        return;
    IPageHost* host = Host();
    if (!host || host->LineRate() == 0) {
        StopRepeat();
        m_labelRepeat->setText(tr("串口未打开, 重复发送已停止 (已发送 %n 次)", nullptr, m_nRepeatSent));
        return;
    }
    m_bSending = true;
    const bool sent = SendBuffer();
    m_bSending = false;
    if (!sent) {
        StopRepeat();
        return;
    }
    ++m_nRepeatSent;
    ShowRepeatCount();
    if (m_nRepeatTimes > 0 && m_nRepeatSent >= m_nRepeatTimes)
        StopRepeat();
}

void CAtCmdPage::StopRepeat() {
    m_timerRepeat->stop();
    m_btnRepeat->setText(tr("重复发送"));
    m_spinInterval->setEnabled(true);
    m_spinTimes->setEnabled(true);
    ShowRepeatCount();
}

void CAtCmdPage::ShowRepeatCount() {
    if (Repeating() && m_nRepeatTimes > 0)
        m_labelRepeat->setText(tr("已发送 %1/%n 次", nullptr, m_nRepeatTimes).arg(m_nRepeatSent));
    else
        m_labelRepeat->setText(tr("已发送 %n 次", nullptr, m_nRepeatSent));
}
