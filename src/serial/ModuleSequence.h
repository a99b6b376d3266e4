#pragma once

#include "serial/ReplyRouter.h"

#include <QByteArray>
#include <QString>

struct FamilyProfile;

// A run of commands to the module, one exchange at a time, with no widgets:
// the window's pages and the command-line client drive the same sequence, so
// both send the same bytes in the same order and read the replies alike.
//
// The driver sends what Start() returns, then hands each reply the router
// delivered for it (its code and the whole text gathered for the exchange)
// to OnReply(), and sends what that returns, until the sequence is no longer
// Running. An exchange cut off (time-out, closed port, restart) goes to
// OnEnded(), after which the sequence has Failed.
class ModuleSequence {
public:
    enum class State { Idle, Running, Done, Failed };

    virtual ~ModuleSequence() = default;

    // The first bytes to send; empty when there is nothing to do (the state
    // then says why).
    virtual QByteArray Start() = 0;
    // A reply to the bytes sent last. code: a WM_RSP_* value of the reply's
    // final line (or WM_RSP_PROMPT, WM_RSP_OTHER for a reply delivered before
    // its end); text: the reply's bytes. Returns the next bytes to send,
    // empty when none is owed yet or the sequence has ended.
    virtual QByteArray OnReply(int code, const QByteArray& text) = 0;
    // The exchange in flight ended without its result.
    virtual void OnEnded(ExchangeEnd why) {
        m_state = State::Failed;
        m_error = DescribeExchangeEnd(why);
    }

    // The family of the module, once the sequence has found it (null until
    // then, and for sequences that do not look): the driver's line then
    // takes that family's response times.
    virtual const FamilyProfile* FoundFamily() const { return nullptr; }

    State state() const { return m_state; }
    bool Running() const { return m_state == State::Running; }
    // Why the sequence failed, in words for the user; empty otherwise.
    const QString& Error() const { return m_error; }

protected:
    void Fail(const QString& why) {
        m_state = State::Failed;
        m_error = why;
    }

    State m_state = State::Idle;
    QString m_error;
};
