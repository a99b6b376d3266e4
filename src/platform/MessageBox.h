#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace platform {

// A modal message box with an OK button and a fixed text. Tests replace the
// sink to record the texts instead of showing a box.
void MessageBox(QWidget* parent, const QString& text);

using MessageSink = std::function<void(QWidget* parent, const QString& text)>;
// Installs a sink (empty: show real boxes again); returns the previous one.
MessageSink SetMessageSink(MessageSink sink);

// A modal question with two buttons: true when the user chose `yes`;
// Escape or closing the box chooses `no`. Tests replace the sink to answer
// (and record the text) instead of showing a box.
bool Question(QWidget* parent, const QString& text, const QString& yes, const QString& no);

using QuestionSink = std::function<bool(QWidget* parent, const QString& text)>;
// Installs a sink (empty: show real boxes again); returns the previous one.
QuestionSink SetQuestionSink(QuestionSink sink);

} // namespace platform
