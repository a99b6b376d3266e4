#pragma once

#include "serial/ModuleSequence.h"

#include <QByteArray>
#include <QList>

// One command as typed, as the AT console sends it: the command and CR LF.
// Its reply is gathered until the router says the exchange has its final
// result (Closed()); whatever that result is (OK, ERROR, CONNECT, NO
// CARRIER ...), the sequence is Done, or Failed for an error result.
class AtSequence : public ModuleSequence {
public:
    explicit AtSequence(QByteArray command) : m_command(std::move(command)) {}

    QByteArray Start() override;
    QByteArray OnReply(int code, const QByteArray& text) override;
    // The exchange ended with its final result.
    void Closed();

    const QByteArray& Command() const { return m_command; }
    // The reply's lines, without the echo of the command.
    QList<QByteArray> Lines() const;
    // The final result line (empty until Closed()).
    const QByteArray& Result() const { return m_result; }
    // The module ended the command with an error result.
    bool ErrorResult() const { return IsError(m_result); }
    static bool IsError(QByteArrayView line) {
        return line == "ERROR" || line.startsWith("+CME ERROR") || line.startsWith("+CMS ERROR");
    }

private:
    QByteArray m_command;
    QByteArray m_reply;
    QByteArray m_result;
    bool m_cancelled = false;
};
