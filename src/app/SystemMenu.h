#pragma once

#include <QtGlobal>

class QWidget;
class QString;

// The about item at the end of the window's system menu, where the platform
// has one (Windows). Elsewhere these do nothing.
constexpr unsigned IDM_ABOUTBOX = 0x0010;

bool AddAboutToSystemMenu(QWidget* window, const QString& text);
// True when the native message is the system-menu command of the about item.
bool IsAboutSysCommand(void* message);
