#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace platform {

// Asks where to save, with the chosen filter's extension given to a name
// typed without one; an empty result means the user cancelled. Tests
// replace the chooser to answer instead of showing a dialog.
QString ChooseSavePath(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter);

using SavePathChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& suggested,
                                              const QString& filter)>;
// Installs a chooser (empty: keep the one in use); returns the previous one.
SavePathChooser SetSavePathChooser(SavePathChooser chooser);

} // namespace platform
