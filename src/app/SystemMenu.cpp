/*
 * Appends an about item to the window's system menu and recognises its command among native
 * messages; without Windows both functions just return false.
 */
#include "app/SystemMenu.h"

#include <QString>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>

bool AddAboutToSystemMenu(QWidget* window, const QString& text) {
    HMENU menu = GetSystemMenu(reinterpret_cast<HWND>(window->winId()), FALSE);
    if (!menu || text.isEmpty())
        return false;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, reinterpret_cast<LPCWSTR>(text.utf16()));
    return true;
}

bool IsAboutSysCommand(void* message) {
    const MSG* msg = static_cast<const MSG*>(message);
    // Windows uses the low four bits of wParam itself, so they are masked off: 0x0013 still
    // matches 0x0010.
    return msg && msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == IDM_ABOUTBOX;
}
#else
bool AddAboutToSystemMenu(QWidget*, const QString&) { return false; }
bool IsAboutSysCommand(void*) { return false; }
#endif
