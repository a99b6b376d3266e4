#pragma once

#include "codec/SubmitPdu.h"
#include "serial/ModuleSequence.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What a send did last, for whoever shows its progress.
struct SmsSendEvent {
    enum Kind {
        PartStarted, // AT+CMGS of part `part` goes out
        PartSent,    // the module took part `part`: "+CMGS: <reference>"
        Done,        // every part went
        Failed,      // part `part` was refused or cut off; Error() says why
    };
    Kind kind = PartStarted;
    int part = 0;       // 0-based index of the part
    int total = 1;      // parts of the message
    int reference = -1; // PartSent: the module's reference, -1 when it gave none
};

// Sends one SMS in PDU mode: ATE0, AT+CSCA="<centre>", AT+CMGF=0, then for
// each part AT+CMGS=<length> and, after the module's "> ", the PDU and
// Ctrl-Z. A long message goes as the parts of a concatenated message, all
// under one reference. When a part is refused ("+CMS ERROR") or its exchange
// is cut off, the sequence fails there and keeps the parts: Resume() sends
// the failed part and those after it, built as before (same reference), so
// the recipient's phone joins them with the parts that already went.
class SmsSendSequence : public ModuleSequence {
    Q_DECLARE_TR_FUNCTIONS(SmsSendSequence)
public:
    // Where the sequence stands: the command whose reply it waits for.
    enum class Stage {
        Idle,
        Echo,   // ATE0
        Centre, // AT+CSCA
        Format, // AT+CMGF=0
        Submit, // AT+CMGS=<n>, waiting for "> "
        Body,   // the PDU, waiting for "+CMGS: <mr>" and OK
        Done,
        Failed,
    };

    // centre and recipient as checked by the caller (digits after an
    // optional "+"); text in GBK (see SendableText). concat: a text longer
    // than one message goes as parts under `reference` (0..255); otherwise
    // it goes as one message, whatever its length.
    SmsSendSequence(const QByteArray& centre, const QByteArray& recipient, const QByteArray& text,
                    bool concat, int reference);

    // The GBK bytes of a message text, or nothing when a character cannot be
    // sent intact: one GBK cannot carry, or one whose GBK form is a single
    // byte of 0x80 or above (the euro sign), which the PDU's high-bit rule
    // would merge with the character after it.
    static std::optional<QByteArray> SendableText(const QString& text);

    // Sends parts built beforehand (BuildParts), from part firstPart
    // (0-based): a long message resumed from another run, under the
    // reference it was built with.
    SmsSendSequence(const QByteArray& centre, QList<SubmitPdu> parts, int firstPart = 0);
    // A long message's parts: in the GSM 7-bit default alphabet when gsm7
    // and every character is in it (160 a message, 153 a part), else in
    // UCS-2 (70, 67). Nothing when a character cannot be sent at all.
    static std::optional<QList<SubmitPdu>> BuildParts(const QByteArray& centre, const QByteArray& recipient,
                                                      const QString& text, bool gsm7, int reference);
    // A number goes inside an AT command line: only digits after an
    // optional leading "+", so no quote, CR, LF or Ctrl-Z can end the
    // command early.
    static bool IsPhoneNumber(QStringView number);

    QByteArray Start() override;
    QByteArray OnReply(int code, const QByteArray& text) override;
    void OnEnded(ExchangeEnd why) override;

    // After a failure at a part: starts again with ATE0, AT+CSCA and
    // AT+CMGF, then sends the failed part and the rest, as built at first.
    // Empty (and nothing changes) when there is nothing to resume.
    QByteArray Resume();
    bool CanResume() const;

    // Called on each step a user may want to see (optional).
    void SetObserver(std::function<void(const SmsSendEvent&)> observer) { m_observer = std::move(observer); }

    Stage stage() const { return m_stage; }
    int PartCount() const { return static_cast<int>(m_parts.size()); }
    // Whether the message goes as parts under the reference given, so the
    // caller takes a new reference for its next long message.
    bool Concatenated() const { return m_parts.size() > 1; }
    // The part being sent, or the part that failed (0-based).
    int Part() const { return m_part; }
    // The module's reference ("+CMGS: <mr>", -1 when it gave none) of each
    // part it took, in order; its size is the count of parts that went.
    const QList<int>& References() const { return m_references; }
    int PartsSent() const { return static_cast<int>(m_references.size()); }
    // After a failure: the part that failed (0-based), -1 otherwise.
    int FailedPart() const { return m_state == State::Failed ? m_failedPart : -1; }
    // After a failure: why, in words (the module's error explained, or what
    // cut the exchange off); Error() says it with the part.
    const QString& FailureReason() const { return m_reason; }
    // Whether the failure was a cut-off exchange (the part may have gone).
    bool CutOff() const { return m_bCutOff; }
    // One line on the send as it stands, for a status line: the part on its
    // way, the references once sent, or the failure.
    QString Status() const;

    // The parts as built, for tests and logs.
    const QList<SubmitPdu>& Parts() const { return m_parts; }

private:
    QByteArray SubmitCommand() const;
    QByteArray BeginPart(int part);
    void FailPart(const QString& reason, bool cutOff);
    void Notify(SmsSendEvent::Kind kind, int reference = -1);
    static QString ErrorReason(const QByteArray& text);
    static int ModuleReference(const QByteArray& text);

    // Enough for "+CMGS: <mr>" and its result, with room for notices.
    static constexpr qsizetype kBodyReplyMax = 4096;

    QByteArray m_centre;
    QList<SubmitPdu> m_parts;
    int m_firstPart = 0; // where Start() begins
    QByteArray m_bodyReply; // the body's reply so far
    Stage m_stage = Stage::Idle;
    int m_part = 0;
    QList<int> m_references;
    int m_failedPart = -1;
    QString m_reason;
    bool m_bCutOff = false;
    std::function<void(const SmsSendEvent&)> m_observer;
};
