#include "serial/TelnetCodec.h"

#include <QCoreApplication>

QByteArray TelnetCodec::Escape(QByteArrayView data) {
    QByteArray out;
    out.reserve(data.size() + data.size() / 64 + 4);
    for (const char c : data) {
        out.append(c);
        if (static_cast<std::uint8_t>(c) == IAC)
            out.append(c);
    }
    return out;
}

QByteArray TelnetCodec::Verb(std::uint8_t verb, std::uint8_t option) {
    const char bytes[3] = {static_cast<char>(IAC), static_cast<char>(verb), static_cast<char>(option)};
    return QByteArray(bytes, 3);
}

QByteArray TelnetCodec::Sub(std::uint8_t option, QByteArrayView payload) {
    QByteArray out;
    out.append(static_cast<char>(IAC)).append(static_cast<char>(SB)).append(static_cast<char>(option));
    out.append(Escape(payload));
    out.append(static_cast<char>(IAC)).append(static_cast<char>(SE));
    return out;
}

void TelnetCodec::Reset() {
    m_state = State::Data;
    m_cmd = {};
}

void TelnetCodec::Decode(QByteArrayView wire, QByteArray* data, std::vector<Command>* commands) {
    qsizetype runStart = 0; // a run of plain data is appended at once
    const qsizetype n = wire.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<std::uint8_t>(wire[i]);
        switch (m_state) {
        case State::Data:
            if (b == IAC) {
                data->append(wire.sliced(runStart, i - runStart));
                m_state = State::Iac;
            }
            continue;
        case State::Iac:
            if (b == IAC) {
                data->append(static_cast<char>(IAC));
                m_state = State::Data;
            } else if (b >= WILL && b <= DONT) {
                m_cmd = {b, 0, {}};
                m_state = State::Verb;
            } else if (b == SB) {
                m_cmd = {SB, 0, {}};
                m_state = State::SubOption;
            } else {
                m_state = State::Data; // NOP, GA, a stray SE ...: no data
            }
            break;
        case State::Verb:
            m_cmd.option = b;
            commands->push_back(m_cmd);
            m_state = State::Data;
            break;
        case State::SubOption:
            m_cmd.option = b;
            m_state = State::Sub;
            break;
        case State::Sub:
            if (b == IAC)
                m_state = State::SubIac;
            else if (m_cmd.sub.size() < kMaxSub)
                m_cmd.sub.append(static_cast<char>(b));
            break;
        case State::SubIac:
            if (b == SE) {
                commands->push_back(m_cmd);
                m_state = State::Data;
            } else {
                // IAC IAC is a data 0xFF inside; anything else is a broken
                // sub-negotiation, read on until its SE.
                if (b == IAC && m_cmd.sub.size() < kMaxSub)
                    m_cmd.sub.append(static_cast<char>(b));
                m_state = State::Sub;
            }
            break;
        }
        runStart = i + 1;
    }
    if (m_state == State::Data)
        data->append(wire.sliced(runStart, n - runStart));
}

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ComPortNegotiation", text); }

QByteArray Be32(std::uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
    return QByteArray(b, 4);
}

} // namespace

ComPortNegotiation::ComPortNegotiation(bool rfc2217, std::uint32_t baud) : m_rfc2217(rfc2217), m_baud(baud) {}

QByteArray ComPortNegotiation::Start() {
    using T = TelnetCodec;
    QByteArray out = T::Verb(T::WILL, kBinary) + T::Verb(T::DO, kBinary) + T::Verb(T::WILL, kSga) +
                     T::Verb(T::DO, kSga);
    if (m_rfc2217)
        out += T::Verb(T::WILL, kComPort);
    else
        m_state = State::Ready;
    return out;
}

QByteArray ComPortNegotiation::Settings() const {
    using T = TelnetCodec;
    auto one = [](std::uint8_t command, QByteArrayView value) {
        QByteArray payload(1, static_cast<char>(command));
        payload += value;
        return T::Sub(kComPort, payload);
    };
    return one(kSetBaud, Be32(m_baud)) + one(kSetDataSize, QByteArray(1, 8)) +
           one(kSetParity, QByteArray(1, 1)) + one(kSetStopSize, QByteArray(1, 1)) +
           one(kSetControl, QByteArray(1, 1));
}

QByteArray ComPortNegotiation::OnCommands(const std::vector<TelnetCodec::Command>& commands) {
    using T = TelnetCodec;
    QByteArray out;
    for (const T::Command& c : commands) {
        // Each side answers a request only when it changes the option's
        // state, so that two ends never loop on one option (RFC 854).
        switch (c.verb) {
        case T::DO:
            if (c.option == kBinary || c.option == kSga) {
                bool& mine = c.option == kBinary ? m_myBinary : m_mySga;
                mine = true; // our WILL went first: this is its answer
            } else if (c.option == kComPort && m_rfc2217) {
                if (!m_comPort) {
                    m_comPort = true;
                    out += Settings();
                }
            } else {
                out += T::Verb(T::WONT, c.option);
            }
            break;
        case T::DONT:
            if (c.option == kBinary)
                m_myBinary = false;
            else if (c.option == kSga)
                m_mySga = false;
            else if (c.option == kComPort && m_rfc2217 && m_state == State::Negotiating)
                Refuse(Tr("服务器不支持 RFC 2217 (COM-PORT-OPTION): 无法设置波特率。"
                          "请在 ser2net 中使用 telnet(rfc2217), 或改用 socket:// 端口"));
            break;
        case T::WILL:
            if (c.option == kBinary || c.option == kSga) {
                bool& his = c.option == kBinary ? m_hisBinary : m_hisSga;
                his = true; // our DO went first
            } else if (c.option != kComPort) {
                out += T::Verb(T::DONT, c.option);
            }
            break;
        case T::WONT:
            if (c.option == kBinary)
                m_hisBinary = false;
            else if (c.option == kSga)
                m_hisSga = false;
            break;
        case T::SB: {
            if (c.option != kComPort || c.sub.isEmpty() || m_state != State::Negotiating)
                break;
            const auto command = static_cast<std::uint8_t>(c.sub.at(0));
            if (command < 100 + kSetBaud || command > 100 + kSetControl)
                break; // line and modem state notices
            const std::uint8_t asked = command - 100;
            const QByteArray value = c.sub.mid(1);
            if (asked == kSetBaud) {
                if (value.size() != 4) {
                    Refuse(Tr("服务器对波特率的确认无法识别"));
                    break;
                }
                const std::uint32_t got = (std::uint32_t(std::uint8_t(value[0])) << 24) |
                                          (std::uint32_t(std::uint8_t(value[1])) << 16) |
                                          (std::uint32_t(std::uint8_t(value[2])) << 8) | std::uint8_t(value[3]);
                if (got != m_baud) {
                    Refuse(Tr("服务器拒绝了波特率 %1 (它回复 %2)").arg(m_baud).arg(got));
                    break;
                }
            } else {
                static constexpr std::uint8_t kWanted[] = {0, 0, 8, 1, 1, 1};
                static const char* const kWhat[] = {"", "", QT_TRANSLATE_NOOP("ComPortNegotiation", "数据位"),
                                                    QT_TRANSLATE_NOOP("ComPortNegotiation", "校验"),
                                                    QT_TRANSLATE_NOOP("ComPortNegotiation", "停止位"),
                                                    QT_TRANSLATE_NOOP("ComPortNegotiation", "流控")};
                if (value.size() != 1 || static_cast<std::uint8_t>(value[0]) != kWanted[asked]) {
                    Refuse(Tr("服务器拒绝了串口设置 (%1: 8N1, 无流控)").arg(Tr(kWhat[asked])));
                    break;
                }
            }
            m_confirmed |= 1u << asked;
            CheckReady();
            break;
        }
        default:
            break;
        }
    }
    return out;
}

void ComPortNegotiation::CheckReady() {
    constexpr unsigned kAll = (1u << kSetBaud) | (1u << kSetDataSize) | (1u << kSetParity) |
                              (1u << kSetStopSize) | (1u << kSetControl);
    if (m_state == State::Negotiating && (m_confirmed & kAll) == kAll)
        m_state = State::Ready;
}

void ComPortNegotiation::Refuse(const QString& why) {
    m_state = State::Refused;
    m_problem = why;
}
