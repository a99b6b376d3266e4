#include "platform/PageDialog.h"

#include "app/CMainDlg.h"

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

void CPageDialog::SendText(const QByteArray& text) {
    CMainDlg* dlg = MainDlg();
    if (!dlg)
        return;
    // One byte stays for the NUL terminator.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(text.size()),
                                                CMD_BUF_SIZE - 1);
    std::memcpy(dlg->m_pCmdBuf, text.constData(), n);
    dlg->m_pCmdBuf[n] = 0;
    dlg->OnSerialTx(0);
}

void CPageDialog::SendPayload(const void* bytes, std::uint32_t count) {
    CMainDlg* dlg = MainDlg();
    if (!dlg || count == 0 || count > CMD_BUF_SIZE)
        return;
    std::memcpy(dlg->m_pCmdBuf, bytes, count);
    dlg->OnSerialTx(count);
}

QByteArray CPageDialog::ReplyText() const {
    CMainDlg* dlg = MainDlg();
    if (!dlg)
        return {};
    const auto* p = reinterpret_cast<const char*>(dlg->m_pCmdBuf);
    return QByteArray(p, static_cast<qsizetype>(strnlen(p, CMD_BUF_SIZE)));
}
