#pragma once

#include "family/ModuleFamily.h"
#include "serial/ModuleSequence.h"

#include <QByteArray>
#include <QCoreApplication>

#include <array>

// The module's identification: AT, ATE0 (echo off, so that each later reply
// opens with its own line), then the manufacturer, model, software
// revision, IMEI and the SIM's IMSI, one command each; then what the
// family the model names wants set once (AT+CVHU=0 on the LTE families).
// The configuration page shows the values as they come; the command-line
// client prints them.
class IdentifySequence : public ModuleSequence {
    Q_DECLARE_TR_FUNCTIONS(IdentifySequence)
public:
    enum Field { Manufacturer, Model, Revision, Imei, Imsi };
    static constexpr int kFields = 5;
    static constexpr int kCommands = 7;
    // With the family's own commands after the identification's.
    static constexpr int kCommandsMax = kCommands + 1;

    QByteArray Start() override;
    // WM_RSP_OK takes the value of the command answered and asks the next;
    // WM_RSP_ERROR ends the sequence, naming what could not be read. Other
    // codes are a reply not yet whole: nothing to send.
    QByteArray OnReply(int code, const QByteArray& text) override;

    // Commands answered so far, 0..Total(); the one awaited while running
    // is Command(Answered()).
    int Answered() const { return m_answered; }
    // The commands of this run: kCommands, and the family's once its model
    // is known.
    int Total() const;
    static QByteArray Command(int index);
    QByteArray CommandOf(int index) const;
    // The field a command reads; -1 for AT, ATE0 and the family's own.
    static int FieldOf(int commandIndex) { return commandIndex >= 2 && commandIndex < kCommands ? commandIndex - 2 : -1; }
    // A value as the module sent it (the system's code page, GBK); empty
    // until answered or when the reply held none.
    const QByteArray& Value(Field field) const { return m_values[field]; }

    // The family, from the model and revision; a SIM900 and not known until
    // both have come.
    const FamilyDetection& Family() const { return m_family; }
    const FamilyProfile& Profile() const { return ProfileOf(m_family.family); }
    // Once the revision has come.
    const FamilyProfile* FoundFamily() const override { return m_answered > 4 ? &Profile() : nullptr; }
    // The family's own command the module refused (empty: none): the
    // identification still ends well, but what it sets is not in force.
    const QByteArray& Refused() const { return m_refused; }

private:
    int m_answered = 0;
    FamilyDetection m_family;
    bool m_revisionPrefixed = false;
    QByteArray m_refused;

    QByteArray Next();
    std::array<QByteArray, kFields> m_values;
};
