#pragma once

#include "serial/ReplyRouter.h"

namespace testsupport {

// A sender's name, for the messages of a failed check.
inline const char* PartyName(Party p) {
    switch (p) {
    case Party::Shown: return "Shown";
    case Party::Window: return "Window";
    case Party::Config: return "Config";
    case Party::Sms: return "Sms";
    case Party::Mms: return "Mms";
    case Party::TcpIp: return "TcpIp";
    case Party::Phone: return "Phone";
    case Party::Console: return "Console";
    }
    return "?";
}

} // namespace testsupport
