#include "serial/ReplyCodes.h"

#include <array>
#include <utility>

int ClassifyReply(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, int>, 10> kRules{{
        {"CONNECT", WM_RSP_CONNECT},
        {"+CIPRXGET", WM_RSP_RXGET},
        {"SEND OK", WM_RSP_SEND_OK},
        {"CLOSE OK", WM_RSP_CLOSED},
        {"SHUT OK", WM_RSP_SHUT},
        {">", WM_RSP_PROMPT},
        {"ERROR", WM_RSP_ERROR},
        {"NO CARRIER", WM_RSP_CLOSED},
        {"+CMTI", WM_RSP_NEW_SMS},
        {"OK", WM_RSP_OK},
    }};
    for (const auto& [keyword, code] : kRules) {
        if (text.find(keyword) != std::string_view::npos)
            return code;
    }
    return WM_RSP_OTHER;
}
