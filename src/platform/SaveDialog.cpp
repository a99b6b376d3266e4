#include "platform/SaveDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// "*.txt" of "文本文件 (*.txt)": the extension a name typed under that
// filter gets; none for "所有文件 (*)".
QString FilterSuffix(const QString& filter) {
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

platform::SavePathChooser& Chooser() {
    static platform::SavePathChooser chooser = [](QWidget* parent, const QString& caption, const QString& suggested,
                                                  const QString& filter) {
        QFileDialog dialog(parent, caption, suggested, filter);
        dialog.setObjectName(QStringLiteral("saveDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets the chosen filter's, and
        // the question about overwriting is asked of that name.
        dialog.setDefaultSuffix(FilterSuffix(filter.section(QStringLiteral(";;"), 0, 0)));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& chosen) { dialog.setDefaultSuffix(FilterSuffix(chosen)); });
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        QString path = dialog.selectedFiles().value(0);
        // A native dialog may leave the suffix to its caller.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty() && !dialog.defaultSuffix().isEmpty())
            path += QLatin1Char('.') + dialog.defaultSuffix();
        return path;
    };
    return chooser;
}

} // namespace

namespace platform {

QString ChooseSavePath(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter) {
    return Chooser()(parent, caption, suggested, filter);
}

SavePathChooser SetSavePathChooser(SavePathChooser chooser) {
    SavePathChooser previous = Chooser();
    if (chooser)
        Chooser() = std::move(chooser);
    return previous;
}

} // namespace platform
