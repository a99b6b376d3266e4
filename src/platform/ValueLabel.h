#pragma once

#include <QString>

class QLabel;

namespace platform {

// A label that shows a value (a signal level, a state) read by a screen
// reader with its caption: "信号 -67 dBm", the value current as the label's
// text changes. A plain accessible name would replace the value: a reader
// would hear the caption alone.
void SetValueCaption(QLabel* label, const QString& caption);

// The caption given to a value label; empty when it has none.
QString ValueCaption(const QLabel* label);

} // namespace platform
