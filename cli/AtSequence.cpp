#include "cli/AtSequence.h"

#include "cli/QuilletCli.h"
#include "serial/LineFramer.h"
#include "serial/ReplyCodes.h"

QByteArray AtSequence::Start() {
    m_reply.clear();
    m_result.clear();
    m_cancelled = false;
    m_error.clear();
    m_state = State::Running;
    return m_command + "\r\n";
}

QByteArray AtSequence::OnReply(int code, const QByteArray& text) {
    if (!Running())
        return {};
    m_reply += text;
    if (code == WM_RSP_PROMPT && !m_cancelled) {
        // The command asks for a payload, which a command line cannot give:
        // ESC makes the module drop it and end the command.
        m_cancelled = true;
        return QByteArrayLiteral("\x1B");
    }
    return {};
}

void AtSequence::Closed() {
    if (!Running())
        return;
    const QList<QByteArray> lines = LineFramer::LinesOf(m_reply);
    m_result = lines.isEmpty() ? QByteArray() : lines.last();
    if (IsError(m_result))
        Fail(QString::fromLatin1(m_result));
    else if (m_cancelled)
        Fail(QuilletCli::tr("命令要求输入数据 (\">\"), 已用 ESC 取消"));
    else
        m_state = State::Done;
}

QList<QByteArray> AtSequence::Lines() const {
    QList<QByteArray> lines = LineFramer::LinesOf(m_reply);
    // With the echo on, the module repeats the command first.
    if (!lines.isEmpty() && lines.first().compare(m_command, Qt::CaseInsensitive) == 0)
        lines.removeFirst();
    return lines;
}
