#pragma once

#include "family/ModuleFamily.h"
#include "health/HealthCheckSequence.h"
#include "serial/ModuleSequence.h"

#include <QByteArray>
#include <QCoreApplication>

// The family of the module on the line, from AT+CGMM and AT+CGMR alone, for
// a run that does not identify the module first (quillet-cli health).
// A module that answers neither with a model is driven as a SIM900.
class FamilyProbeSequence : public ModuleSequence {
public:
    QByteArray Start() override;
    QByteArray OnReply(int code, const QByteArray& text) override;
    const FamilyDetection& Family() const { return m_family; }
    const QByteArray& Model() const { return m_model; }
    const FamilyProfile* FoundFamily() const override {
        return m_state == State::Done ? &ProfileOf(m_family.family) : nullptr;
    }

private:
    int m_answered = 0;
    QByteArray m_model;
    FamilyDetection m_family;
};

// The network check with the family's own measures: the probe, then the
// check as the family's profile has it.
class FamilyHealthCheck : public ModuleSequence {
public:
    explicit FamilyHealthCheck(ModuleHealth& health) : m_health(health), m_check(health) {}

    QByteArray Start() override;
    QByteArray OnReply(int code, const QByteArray& text) override;
    void OnEnded(ExchangeEnd why) override;

    const FamilyProbeSequence& Probe() const { return m_probe; }
    const FamilyProfile* FoundFamily() const override { return m_probe.FoundFamily(); }
    const HealthCheckSequence& Check() const { return m_check; }
    bool Good() const { return m_check.Good(); }

private:
    QByteArray Settle(QByteArray next);

    ModuleHealth& m_health;
    FamilyProbeSequence m_probe;
    HealthCheckSequence m_check;
    bool m_checking = false;
};
