#include "cli/CliSendSequence.h"

#include "cli/QuilletCli.h"
#include "serial/LineFramer.h"
#include "serial/ReplyCodes.h"
#include "serial/ReplyFields.h"

CliSendSequence::CliSendSequence(QByteArray centre, QByteArray recipient, QString text, bool gsm7, int reference,
                                 int firstPart)
    : m_centre(std::move(centre)), m_recipient(std::move(recipient)), m_text(std::move(text)), m_gsm7(gsm7),
      m_reference(reference), m_firstPart(firstPart) {}

QByteArray CliSendSequence::ParseCentre(QByteArrayView line) {
    const auto value = replyfields::ValueOf(line, "+CSCA:");
    const auto fields = value ? replyfields::Fields(*value) : std::nullopt;
    const auto number = fields && !fields->empty() ? replyfields::Quoted((*fields)[0]) : std::nullopt;
    if (!number || number->size() < 4 || number->size() > 21)
        return {};
    // A number without "+" is international when its type (145) says so;
    // any other goes to the PDU whole, as the module keeps it.
    QByteArray centre = number->toByteArray();
    if (!centre.startsWith('+')) {
        const auto type = fields->size() >= 2 ? replyfields::Number((*fields)[1]) : std::nullopt;
        if (type && *type == 145)
            centre.prepend('+');
    }
    // Digits after an optional "+": a centre in another character set
    // (AT+CSCS="UCS2" gives hex) is not one to send through.
    for (qsizetype i = 1; i < centre.size(); ++i)
        if (centre[i] < '0' || centre[i] > '9')
            return {};
    return centre;
}

QByteArray CliSendSequence::Start() {
    m_error.clear();
    m_state = State::Running;
    m_send.reset();
    if (m_centre.isEmpty())
        return QByteArrayLiteral("AT+CSCA?\r\n");
    // Checked before any port opened (CliRunner::SendableSmsText).
    m_send = std::make_unique<SmsSendSequence>(
        m_centre, SmsSendSequence::BuildParts(m_centre, m_recipient, m_text, m_gsm7, m_reference).value_or(QList<SubmitPdu>()),
        m_firstPart);
    m_send->SetObserver(m_observer);
    return Follow(m_send->Start());
}

QByteArray CliSendSequence::OnReply(int code, const QByteArray& text) {
    if (!Running())
        return {};
    if (m_send)
        return Follow(m_send->OnReply(code, text));
    // The centre's reply, whole once its final result came.
    if (code == WM_RSP_ERROR) {
        Fail(QuilletCli::tr("无法读取 SIM 卡中的短信中心号码 (AT+CSCA?); 请用 --centre 指定"));
        return {};
    }
    if (code != WM_RSP_OK)
        return {};
    for (const QByteArray& line : LineFramer::LinesOf(text)) {
        const QByteArray centre = ParseCentre(line);
        if (!centre.isEmpty())
            m_centre = centre;
    }
    if (m_centre.isEmpty()) {
        Fail(QuilletCli::tr("SIM 卡中没有可用的短信中心号码; 请用 --centre 指定"));
        return {};
    }
    return Start();
}

void CliSendSequence::OnEnded(ExchangeEnd why) {
    if (m_send) {
        m_send->OnEnded(why);
        Follow({});
        return;
    }
    ModuleSequence::OnEnded(why);
}

QByteArray CliSendSequence::Follow(QByteArray next) {
    m_state = m_send->state();
    m_error = m_send->Error();
    return next;
}
