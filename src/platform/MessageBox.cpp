#include "platform/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace platform {
namespace {
MessageSink& Sink() {
    static MessageSink sink;
    return sink;
}
QuestionSink& Questions() {
    static QuestionSink sink;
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

bool Question(QWidget* parent, const QString& text, const QString& yes, const QString& no) {
    if (Questions())
        return Questions()(parent, text);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quillet"), text, QMessageBox::NoButton,
                    parent ? parent->window() : nullptr);
    QPushButton* accept = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton* reject = box.addButton(no, QMessageBox::RejectRole);
    box.setDefaultButton(accept);
    box.setEscapeButton(reject);
    box.exec();
    return box.clickedButton() == accept;
}

QuestionSink SetQuestionSink(QuestionSink sink) {
    QuestionSink previous = std::move(Questions());
    Questions() = std::move(sink);
    return previous;
}

} // namespace platform
