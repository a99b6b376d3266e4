#include "platform/PageDialog.h"

#include "app/CMainDlg.h"
#include "platform/DialogLook.h"
#include "platform/MessageBox.h"

#include <QLabel>

#include <cstring>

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

CMainDlg* CPageDialog::MainDlg() const {
    if (!m_pTab)
        return nullptr;
    return qobject_cast<CMainDlg*>(m_pTab->parentWidget());
}

bool CPageDialog::SendText(const QByteArray& text) {
    CMainDlg* dlg = MainDlg();
    if (!dlg)
        return false;
    const auto n = static_cast<std::size_t>(text.size());
    if (n > CMD_BUF_SIZE - 1) {
        // Cutting it would send a different command than the one asked for.
        platform::MessageBox(this, QStringLiteral("命令长度超过 1 MiB 缓冲区, 未发送"));
        return false;
    }
    std::memcpy(dlg->m_pCmdBuf, text.constData(), n);
    dlg->m_pCmdBuf[n] = 0;
    dlg->OnSerialTx(0);
    return dlg->LastTxAccepted();
}

bool CPageDialog::SendPayload(const void* bytes, std::uint32_t count) {
    CMainDlg* dlg = MainDlg();
    if (!dlg)
        return false;
    if (count == 0)
        return false; // wParam 0 would read the buffer as text
    if (count > CMD_BUF_SIZE) {
        platform::MessageBox(this, QStringLiteral("数据长度超过 1 MiB 缓冲区, 未发送"));
        return false;
    }
    std::memcpy(dlg->m_pCmdBuf, bytes, count);
    dlg->OnSerialTx(count);
    return dlg->LastTxAccepted();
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
        buddy->setAccessibleName(name);
    }
    return label;
}

QByteArray CPageDialog::ReplyText() const {
    CMainDlg* dlg = MainDlg();
    if (!dlg)
        return {};
    const auto* p = reinterpret_cast<const char*>(dlg->m_pCmdBuf);
    return QByteArray(p, static_cast<qsizetype>(strnlen(p, CMD_BUF_SIZE)));
}
