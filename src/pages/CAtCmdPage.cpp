#include "pages/CAtCmdPage.h"

#include "platform/DialogLook.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "serial/ReplyCodes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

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

    m_btnAllowSpecial = new QCheckBox(QStringLiteral("允许特殊字符"), this);
    m_btnAllowSpecial->setObjectName(QStringLiteral("chkAllowSpecial"));
    m_btnAllowSpecial->setAccessibleName(m_btnAllowSpecial->text());
    place(m_btnAllowSpecial, 1, 136, 63, 10);
    m_btnAllowSpecial->resize(
        std::max(m_btnAllowSpecial->width(), m_btnAllowSpecial->sizeHint().width()),
        m_btnAllowSpecial->height());

    AddLabel(QStringLiteral("HEX:"), 74, 137, 17, 8, Qt::AlignLeft, m_editHex);
    AddLabel(QStringLiteral("[0x00]"), 133, 137, 24, 8, Qt::AlignLeft, nullptr);
    AddLabel(QStringLiteral("命令缓冲区:"), 2, 10, 37, 8, Qt::AlignRight, m_editCommand);

    m_btnClear = button(QStringLiteral("清空"), "btnClear", 1, 148);
    m_btnSend = button(QStringLiteral("发送"), "btnSend", 112, 148);
    m_btnAddSpecial = button(QStringLiteral("添加特殊字符"), "btnAddSpecial", 57, 148);
    QPushButton* test = button(QStringLiteral("函数测试"), "btnFunctionTest", 0, 211);
    test->hide();

    m_editHex->setEnabled(false);
    m_btnAddSpecial->setEnabled(false);

    connect(m_btnClear, &QPushButton::clicked, this, &CAtCmdPage::OnClear);
    connect(m_btnAddSpecial, &QPushButton::clicked, this, &CAtCmdPage::OnAddSpecial);
    connect(m_btnSend, &QPushButton::clicked, this, &CAtCmdPage::OnSend);
    connect(m_btnAllowSpecial, &QCheckBox::clicked, this, &CAtCmdPage::OnAllowSpecial);
    connect(test, &QPushButton::clicked, this, &CAtCmdPage::OnFunctionTest);
}

void CAtCmdPage::OnAllowSpecial() {
    const bool on = m_btnAllowSpecial->isChecked();
    m_btnAddSpecial->setEnabled(on);
    m_editHex->setEnabled(on);
}

void CAtCmdPage::OnClear() { m_editCommand->setPlainText(QString()); }

void CAtCmdPage::OnAddSpecial() {
    const QString hex = m_editHex->text();
    if (hex.size() < 2 || hex[0] != QLatin1Char('0') || hex[1] != QLatin1Char('x')) {
        platform::MessageBox(this, QStringLiteral("错误的HEX数据,格式应为:0x00"));
        return;
    }
    // Hex digits after the prefix up to the first other character; none is 0.
    unsigned value = 0;
    for (qsizetype i = 2; i < hex.size(); ++i) {
        const char16_t c = hex[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            break;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    const auto byte = static_cast<char>(value & 0xFF);
    // A zero byte would end the command text: it adds nothing.
    if (byte == 0)
        return;
    const QByteArray one(1, byte);
    const QString ch = platform::FromGbk(one);
    if (platform::ToGbk(ch) != std::optional<QByteArray>(one)) {
        // In GBK a byte from 0x81 up only starts a two-byte character.
        platform::MessageBox(this, QStringLiteral("该字节不能单独加入命令(在GBK编码中它只能作为双字节字符的首字节)"));
        return;
    }
    QTextCursor cursor(m_editCommand->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ch);
}

std::optional<QByteArray> CAtCmdPage::CommandBytes() const {
    QString text = m_editCommand->toPlainText();
    // The box's line break is CR LF, as the module expects it.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return platform::ToGbk(text);
}

void CAtCmdPage::OnSend() {
    if (m_editCommand->document()->isEmpty())
        return;
    const std::optional<QByteArray> bytes = CommandBytes();
    if (!bytes) {
        platform::MessageBox(this, QStringLiteral("命令中有GBK编码无法表示的字符, 未发送"));
        return;
    }
    if (static_cast<std::size_t>(bytes->size()) > CMD_BUF_SIZE - 1) {
        platform::MessageBox(
            this, QStringLiteral("命令太长: 最多 %1 字节, 现有 %2 字节, 未发送")
                      .arg(CMD_BUF_SIZE - 1)
                      .arg(bytes->size()));
        return;
    }
    m_btnSend->setEnabled(false);
    SendText(*bytes);
    m_btnSend->setEnabled(true);
}
