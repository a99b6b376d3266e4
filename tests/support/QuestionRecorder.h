#pragma once

#include "platform/MessageBox.h"

#include <QString>
#include <QStringList>

#include <functional>

// Answers the program's two-button questions instead of the user, for the
// life of the object: records each question, runs `during` while it is "up",
// and gives `answer`.
struct QuestionRecorder {
    QStringList asked;
    bool answer = true;
    std::function<void()> during;
    platform::QuestionSink previous;

    QuestionRecorder() {
        previous = platform::SetQuestionSink([this](QWidget*, const QString& text) {
            asked << text;
            if (during)
                during();
            return answer;
        });
    }
    ~QuestionRecorder() { platform::SetQuestionSink(previous); }
    QuestionRecorder(const QuestionRecorder&) = delete;
    QuestionRecorder& operator=(const QuestionRecorder&) = delete;
};
