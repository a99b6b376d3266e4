#pragma once

#include <QColor>
#include <QFont>
#include <QRect>

class QApplication;
class QWidget;

namespace platform {

// Background of every dialog and message box, with black text.
inline const QColor kDialogBackground(204, 204, 168);

// "微软雅黑" 9 pt where installed, else an installed CJK font.
QFont DialogFont();

// Sets the dialog font, background colour and black text for the whole
// application (dialogs and message boxes alike).
void ApplyDialogLook(QApplication& app);

// Converts a rectangle given in dialog units (the unit of dialog templates)
// to pixels with the metrics of the widget's font.
QRect DluToPixels(const QWidget* dialog, int x, int y, int w, int h);

} // namespace platform
