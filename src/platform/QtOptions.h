#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Takes Qt's own command-line options ("-platform offscreen", "-style
// Fusion", "--style=Fusion", "-reverse" ...) out of args (args[0], the
// program, stays), so that what remains is the program's own. QApplication
// takes them itself when it is made; this is for the checks that come
// before it, and for options a platform plugin other than the one running
// leaves behind. *platform (if given) gets the value of -platform, if any.
// False when an option that needs a value has none.
bool TakeQtOptions(QStringList& args, QString* platform = nullptr);

} // namespace platform
