#pragma once

#include "cli/CliRunner.h"
#include "cli/PortSession.h"
#include "health/ModuleHealth.h"
#include "health/SignalHistory.h"
#include "serial/ModuleSequence.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

class AtSequence;
class FamilyHealthCheck;
class IdentifySequence;
class CliStoreSequence;
class SmsListSequence;
class CliSendSequence;
class CliCall;

// One port's work in quillet-cli: its session, the sequence run on it (one
// of the typed pointers names it) and what is needed to report it.
struct CliRunner::Job {
    QString port;
    std::unique_ptr<PortSession> session;
    ModuleHealth health;
    std::unique_ptr<ModuleSequence> seq;
    IdentifySequence* identify = nullptr;
    FamilyHealthCheck* check = nullptr; // the family's probe, then its check
    AtSequence* at = nullptr;
    SmsListSequence* list = nullptr;
    CliStoreSequence* store = nullptr; // sms read, sms delete
    CliSendSequence* send = nullptr;
    std::unique_ptr<SignalReadSequence> signal; // watch --signal: the reading under way
    std::unique_ptr<CliCall> call; // call, answer: the call, its steps run on the session
    QString openError;
    bool done = false;
    bool interrupted = false; // a signal ended its sequence

    // Makes the job's sequence and returns it typed, for the pointer that
    // names it.
    template <class Seq, class... Args>
    Seq* Start(Args&&... args) {
        auto made = std::make_unique<Seq>(std::forward<Args>(args)...);
        Seq* typed = made.get();
        seq = std::move(made);
        return typed;
    }
};

// The error lines of a reply, each with what it means.
QStringList ExplainErrors(const QByteArray& reply);
// A sequence's error, with the command that got no result when an exchange
// was cut off.
QString WithEndedCommand(const QString& error, const PortSession& session);
// Why the job's sequence failed, in words, with the command that got no
// result when an exchange was cut off.
QString FailureText(const CliRunner::Job& job);
