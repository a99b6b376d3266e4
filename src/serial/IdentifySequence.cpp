#include "serial/IdentifySequence.h"

#include "serial/IdReply.h"
#include "serial/ReplyCodes.h"

namespace {
constexpr const char* kCommands[IdentifySequence::kCommands] = {
    "AT\r\n", "ATE0\r\n", "AT+CGMI\r\n", "AT+CGMM\r\n", "AT+CGMR\r\n", "AT+CGSN\r\n", "AT+CIMI\r\n"};
} // namespace

int IdentifySequence::Total() const {
    return kCommands + static_cast<int>(Profile().afterIdentify.size());
}

QByteArray IdentifySequence::CommandOf(int index) const {
    if (index >= kCommands && index < Total())
        return Profile().afterIdentify[static_cast<std::size_t>(index - kCommands)];
    return Command(index);
}

QByteArray IdentifySequence::Command(int index) {
    if (index < 0 || index >= kCommands)
        return {};
    return QByteArray(::kCommands[index]);
}

QByteArray IdentifySequence::Start() {
    m_answered = 0;
    m_values = {};
    m_family = {};
    m_revisionPrefixed = false;
    m_refused.clear();
    m_error.clear();
    m_state = State::Running;
    return Command(0);
}

QByteArray IdentifySequence::OnReply(int code, const QByteArray& text) {
    if (!Running())
        return {};
    if (code == WM_RSP_ERROR && m_answered >= kCommands) {
        // A family setting refused: the module is identified all the same.
        m_refused = CommandOf(m_answered).trimmed();
        return Next();
    }
    if (code == WM_RSP_ERROR) {
        switch (m_answered) {
        case 2:
            Fail(tr("获取制造商名称失败"));
            break;
        case 3:
            Fail(tr("获取模块型号失败"));
            break;
        case 4:
            Fail(tr("获取软件版本失败"));
            break;
        case 5:
            Fail(tr("获取产品序列号IMEI失败"));
            break;
        case 6:
            Fail(tr("获取IMSI失败"));
            break;
        default:
            Fail(tr("初始化模块不成功"));
            break;
        }
        return {};
    }
    if (code != WM_RSP_OK)
        return {};
    const int field = FieldOf(m_answered);
    if (field == Revision) {
        const RevisionReply revision = ParseRevisionReply(text);
        m_values[field] = revision.value;
        m_revisionPrefixed = revision.prefixed;
        m_family = DetectFamily(m_values[Model], m_values[Revision], m_revisionPrefixed);
    } else if (field >= 0 && field < kFields) {
        m_values[field] = ParseIdReply(text); // no label before the value but the revision's
    }
    return Next();
}

QByteArray IdentifySequence::Next() {
    ++m_answered;
    if (m_answered >= Total()) {
        m_state = State::Done;
        return {};
    }
    return CommandOf(m_answered);
}
