#include "platform/MessageBox.h"

#include <QMessageBox>
#include <QWidget>

namespace platform {
namespace {
MessageSink& Sink() {
    static MessageSink sink;
    return sink;
}
} // namespace

void MessageBox(QWidget* parent, const QString& text) {
    if (Sink()) {
        Sink()(parent, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quillet"), text, QMessageBox::Ok,
                    parent ? parent->window() : nullptr);
    box.exec();
}

MessageSink SetMessageSink(MessageSink sink) {
    MessageSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

} // namespace platform
