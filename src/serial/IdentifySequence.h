#pragma once

#include "serial/ModuleSequence.h"

#include <QByteArray>
#include <QCoreApplication>

#include <array>

// The module's identification: AT, ATE0 (echo off, so that each later reply
// opens with its own line), then the manufacturer, model, software
// revision, IMEI and the SIM's IMSI, one command each. The configuration
// page shows the values as they come; the command-line client prints them.
class IdentifySequence : public ModuleSequence {
    Q_DECLARE_TR_FUNCTIONS(IdentifySequence)
public:
    enum Field { Manufacturer, Model, Revision, Imei, Imsi };
    static constexpr int kFields = 5;
    static constexpr int kCommands = 7;

    QByteArray Start() override;
    // WM_RSP_OK takes the value of the command answered and asks the next;
    // WM_RSP_ERROR ends the sequence, naming what could not be read. Other
    // codes are a reply not yet whole: nothing to send.
    QByteArray OnReply(int code, const QByteArray& text) override;

    // Commands answered so far, 0..kCommands; the one awaited while running
    // is Command(Answered()).
    int Answered() const { return m_answered; }
    static QByteArray Command(int index);
    // The field a command reads; -1 for AT and ATE0.
    static int FieldOf(int commandIndex) { return commandIndex >= 2 ? commandIndex - 2 : -1; }
    // A value as the module sent it (the system's code page, GBK); empty
    // until answered or when the reply held none.
    const QByteArray& Value(Field field) const { return m_values[field]; }

private:
    int m_answered = 0;
    std::array<QByteArray, kFields> m_values;
};
