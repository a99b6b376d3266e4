#include "pages/CPageDialog.h"

#include "pages/IPageHost.h"
#include "platform/DialogLook.h"
#include "platform/MessageBox.h"
#include "platform/ValueLabel.h"
#include "serial/ReplyCodes.h"

#include <QLabel>

#include <algorithm>
#include <cstring>
#include <utility>

CPageDialog::CPageDialog(QWidget* parent) : QWidget(parent) {}

bool CPageDialog::SendMessage(int msg) {
    auto it = m_messageMap.find(msg);
    if (it == m_messageMap.end())
        return false;
    // Copy: a handler may remap messages while it runs.
    auto handler = it->second;
    handler();
    return true;
}

void CPageDialog::InitPage() {
    m_pTab = parentWidget();
    OnInitDialog();
}

IPageHost* CPageDialog::Host() const {
    if (!m_pTab)
        return nullptr;
    return dynamic_cast<IPageHost*>(m_pTab->parentWidget());
}

const FamilyProfile& CPageDialog::Family() const {
    const IPageHost* host = Host();
    return host ? host->Family() : FallbackProfile();
}

bool CPageDialog::IsShownPage() const {
    IPageHost* host = Host();
    return !host || host->IsPageShown(this);
}

bool CPageDialog::LineIdle() const {
    IPageHost* host = Host();
    return host && host->LineIdle();
}

void CPageDialog::Tell(const QString& text) {
    if (IsShownPage())
        platform::MessageBox(this, text);
    else
        m_strToldLater = text;
}

void CPageDialog::TellLater() {
    if (!m_strToldLater.isEmpty() && IsShownPage())
        platform::MessageBox(this, std::exchange(m_strToldLater, QString()));
}

bool CPageDialog::SendText(const QByteArray& text) {
    IPageHost* host = Host();
    if (!host)
        return false;
    const auto n = static_cast<std::size_t>(text.size());
    if (n > CMD_BUF_SIZE - 1) {
        // Cutting it would send a different command than the one asked for.
        platform::MessageBox(this, tr("命令长度超过 1 MiB 缓冲区, 未发送"));
        return false;
    }
    std::uint8_t* buf = host->CmdBuf();
    std::memcpy(buf, text.constData(), n);
    buf[n] = 0;
    return host->SerialTxFrom(this, 0);
}

bool CPageDialog::SendPayload(const void* bytes, std::uint32_t count) {
    IPageHost* host = Host();
    if (!host)
        return false;
    if (count == 0)
        return false; // wParam 0 would read the buffer as text
    if (count > CMD_BUF_SIZE) {
        platform::MessageBox(this, tr("数据长度超过 1 MiB 缓冲区, 未发送"));
        return false;
    }
    std::memcpy(host->CmdBuf(), bytes, count);
    return host->SerialTxFrom(this, count);
}

QLabel* CPageDialog::AddLabel(const QString& text, int x, int y, int cx, int cy,
                              Qt::Alignment align, QWidget* buddy) {
    auto* label = new QLabel(text, this);
    QRect rect = platform::DluToPixels(this, x, y, cx, cy);
    const int needed = label->sizeHint().width();
    if (needed > rect.width()) {
        if (align & Qt::AlignRight)
            rect.setLeft(rect.right() + 1 - needed);
        else
            rect.setWidth(needed);
    }
    label->setGeometry(rect);
    label->setAlignment(align | Qt::AlignVCenter);
    if (buddy) {
        label->setBuddy(buddy);
        QString name = text;
        while (name.endsWith(QLatin1Char(':')) || name.endsWith(QChar(0xFF1A)))
            name.chop(1);
        // A label showing a value keeps it readable: the caption goes with
        // the value rather than in place of it.
        if (auto* value = qobject_cast<QLabel*>(buddy))
            platform::SetValueCaption(value, name);
        else
            buddy->setAccessibleName(name);
    }
    return label;
}

QByteArray CPageDialog::ReplyText() const {
    IPageHost* host = Host();
    if (!host)
        return {};
    const auto* p = reinterpret_cast<const char*>(host->CmdBuf());
    return QByteArray(p, static_cast<qsizetype>(strnlen(p, CMD_BUF_SIZE)));
}

QByteArray CPageDialog::ReplyBytes() const {
    IPageHost* host = Host();
    if (!host)
        return {};
    const std::size_t n = std::min(host->ReplyLength(), CMD_BUF_SIZE);
    return QByteArray(reinterpret_cast<const char*>(host->CmdBuf()), static_cast<qsizetype>(n));
}
