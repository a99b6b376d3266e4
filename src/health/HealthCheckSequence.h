#pragma once

#include "family/ModuleFamily.h"
#include "health/ModuleHealth.h"
#include "serial/ModuleSequence.h"

#include <QByteArray>

// The network check: AT+CPIN?, AT+CSQ, AT+CREG?, AT+CGATT?, AT+COPS?, read
// only, each reply applied to a ModuleHealth. Replies are framed by lines
// across reads, so a query ends with its final result code whatever reply
// code the read that brought it had; an error reply makes that item unknown
// and the check goes on. The configuration page's health view and the
// command-line client drive it.
class HealthCheckSequence : public ModuleSequence {
public:
    static constexpr int kQueries = 5;

    // health: where the replies go; it outlives the sequence.
    // profile: the family's measures (AT+CPSI? and AT+CEREG? on LTE in place
    // of AT+CSQ and AT+CREG?); it outlives the sequence.
    explicit HealthCheckSequence(ModuleHealth& health, const FamilyProfile& profile = FallbackProfile())
        : m_health(health), m_profile(&profile) {}

    QByteArray Start() override;
    QByteArray OnReply(int code, const QByteArray& text) override;
    // The module stopped answering: the health says so.
    void OnEnded(ExchangeEnd why) override;

    // The driver's own time for a query ran out: the health says the module
    // does not answer, and the reply still on its way is awaited, so that
    // it is not taken for the answer to something else.
    void GiveUp();
    bool AwaitingLateReply() const { return m_late; }
    // Forgets a partial reply and a late one (a new check, the port closed).
    void Reset();

    // Queries answered so far, 0..kQueries; the one awaited while running
    // is Command(Answered()).
    int Answered() const { return m_answered; }
    // The family of the module checked from the next Start().
    void SetProfile(const FamilyProfile& profile) { m_profile = &profile; }
    static QByteArray Command(int index); // the SIM900's
    QByteArray CommandOf(int index) const; // the family's

    // "Good" for a script: the SIM is ready, the module is registered (home
    // or roaming) and has a signal. A weak signal and GPRS not attached
    // still count: a text message goes through. Good() also wants the
    // signal read (a registered module whose AT+CSQ failed is not proven).
    static bool IsGood(Diagnosis diagnosis);
    bool Good() const;

private:
    HealthQuery QueryOf(int index) const;

    ModuleHealth& m_health;
    const FamilyProfile* m_profile;
    ModuleReplyReader m_reader;
    int m_answered = 0;
    bool m_late = false;
};
