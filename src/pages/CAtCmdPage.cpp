#include "pages/CAtCmdPage.h"

#include "pages/HexField.h"
#include "platform/DialogLook.h"
#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "serial/ReplyCodes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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
    if (m_editCommand->document()->isEmpty())
        return;
    const std::optional<QByteArray> bytes = CommandBytes();
    if (!bytes) {
        platform::MessageBox(this, platform::GbkAvailable()
                                       ? tr("命令中有GBK编码无法表示的字符, 未发送")
                                       : tr("缺少GBK编码转换器(Qt未带ICU支持), 命令中的中文无法编码, 未发送"));
        return;
    }
    if (static_cast<std::size_t>(bytes->size()) > CMD_BUF_SIZE - 1) {
        platform::MessageBox(
            this, tr("命令太长: 最多 %1 字节, 现有 %2 字节, 未发送")
                      .arg(CMD_BUF_SIZE - 1)
                      .arg(bytes->size()));
        return;
    }
    m_btnSend->setEnabled(false);
    SendText(*bytes);
    m_btnSend->setEnabled(true);
}
