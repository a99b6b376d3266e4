#include "serial/ModuleLine.h"

#include "serial/ReplyCodes.h"

#include <algorithm>

ModuleLine::ModuleLine(IModuleLineOwner* owner, QObject* parent) : QObject(parent), m_owner(owner) {
    m_clock.start();
    m_timer.setSingleShot(true);
    // A deadline is a rule of the line, not a hint.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ModuleLine::OnTimer);
    m_line.SetWriter([this](Party sender, QByteArrayView bytes, bool binary) {
        const bool accepted = m_port.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        m_owner->OnLineTransmit(sender, bytes, binary, accepted);
        return accepted;
    });
}

ModuleLine::~ModuleLine() {
    m_timer.stop();
    if (m_port.IsOpen())
        m_port.Close();
}

bool ModuleLine::Open(const QString& name, int baud) {
    if (!m_port.Open(this, name, baud))
        return false;
    m_baud = baud;
    m_line.SetLineRate(baud);
    Settle(m_line.End(ExchangeEnd::PortClosed)); // nothing is owed on a fresh line
    m_port.StartWorker();
    return true;
}

void ModuleLine::Close() {
    if (m_port.IsOpen())
        m_port.Close();
    m_baud = 0;
    m_line.SetLineRate(0);
    Settle(m_line.End(ExchangeEnd::PortClosed));
}

LineDiscipline::Outcome ModuleLine::Send(Party sender, QByteArray bytes, bool binary) {
    if (!m_port.IsRunning()) {
        // No line: the port refuses it (and it is recorded as refused).
        const bool accepted = m_port.Write(bytes.constData(), static_cast<std::uint32_t>(bytes.size()));
        m_owner->OnLineTransmit(sender, bytes, binary, accepted);
        return accepted ? LineDiscipline::Outcome::Sent : LineDiscipline::Outcome::Refused;
    }
    const LineDiscipline::Outcome outcome = m_line.Send(sender, std::move(bytes), binary, Now());
    ArmTimer();
    return outcome;
}

bool ModuleLine::Withdraw(Party sender) {
    const bool escaped = m_line.Withdraw(sender, Now());
    ArmTimer();
    return escaped;
}

void ModuleLine::OnSerialRx(int code) {
    QByteArray area(static_cast<qsizetype>(RX_READOUT_SIZE), '\0');
    std::uint32_t len = static_cast<std::uint32_t>(area.size());
    m_port.ReadOut(area.data(), len);
    area.truncate(std::min<qsizetype>(len, area.size() - 1));
    m_owner->OnLineReceived(area);
    if (area.isEmpty()) {
        m_owner->OnLineEmptyRead(code);
        return;
    }
    Settle(m_line.Received(area, Now(), m_owner->CallOwnsEnds()));
}

void ModuleLine::OnSerialLost() {
    m_port.Close();
    m_baud = 0;
    m_line.SetLineRate(0);
    Settle(m_line.End(ExchangeEnd::PortClosed));
    m_owner->OnLineLost();
}

void ModuleLine::OnSerialWritten() { m_owner->OnLineWritten(m_port.BytesUnwritten()); }

void ModuleLine::Settle(std::vector<RouterEvent> events) {
    // The owner's handlers send (and may open boxes that run events): the
    // held commands go after what they sent, once, from the outermost call.
    m_owner->OnLineEvents(events);
    if (m_settling) {
        ArmTimer();
        return;
    }
    m_settling = true;
    for (;;) {
        std::vector<RouterEvent> more = m_line.Release(Now());
        if (more.empty())
            break;
        m_owner->OnLineEvents(more);
    }
    m_settling = false;
    ArmTimer();
    m_owner->OnLineSettled();
}

void ModuleLine::ArmTimer() {
    const qint64 deadline = m_line.NextDeadline();
    if (deadline < 0)
        m_timer.stop();
    else
        m_timer.start(static_cast<int>(std::clamp<qint64>(deadline - Now() + 1, 0, 3'600'000)));
}

void ModuleLine::OnTimer() { Settle(m_line.Expire(Now())); }
