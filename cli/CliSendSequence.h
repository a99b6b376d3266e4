#pragma once

#include "codec/SmsSendSequence.h"
#include "serial/ModuleSequence.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// sms send from the command line: when no centre was given, the one stored
// on the SIM is asked for first (AT+CSCA?), as a user of the window types
// it in; then the SMS page's own send sequence runs, with every part of a
// long text under one reference.
class CliSendSequence : public ModuleSequence {
public:
    // centre: empty to ask the SIM; text as typed (SmsSendSequence::BuildParts,
    // 7-bit where it can when gsm7); firstPart (0-based): the parts before it
    // went in an earlier run, under the same reference.
    CliSendSequence(QByteArray centre, QByteArray recipient, QString text, bool gsm7, int reference,
                    int firstPart = 0);
    // The concatenation reference every part goes under.
    int Reference() const { return m_reference; }
    int FirstPart() const { return m_firstPart; }

    QByteArray Start() override;
    QByteArray OnReply(int code, const QByteArray& text) override;
    void OnEnded(ExchangeEnd why) override;

    void SetObserver(std::function<void(const SmsSendEvent&)> observer) { m_observer = std::move(observer); }
    // The centre used (given, or read from the SIM).
    const QByteArray& Centre() const { return m_centre; }
    // The send itself, once the centre is known.
    const SmsSendSequence* Send() const { return m_send.get(); }

    // The number in a "+CSCA: "<number>",<type>" line; empty when the line
    // holds none a message can go through.
    static QByteArray ParseCentre(QByteArrayView line);

private:
    QByteArray Follow(QByteArray next);

    QByteArray m_centre;
    QByteArray m_recipient;
    QString m_text;
    bool m_gsm7;
    int m_reference;
    int m_firstPart;
    std::unique_ptr<SmsSendSequence> m_send;
    std::function<void(const SmsSendEvent&)> m_observer;
};
