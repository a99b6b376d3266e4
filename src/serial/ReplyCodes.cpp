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

std::string_view WithoutLinkNumber(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && i < 2 && line[i] >= '0' && line[i] <= '9')
        ++i;
    if (i == 0 || i >= line.size() || line[i] != ',')
        return line;
    ++i;
    while (i < line.size() && line[i] == ' ')
        ++i;
    return line.substr(i);
}

int ClassifyLine(std::string_view line) {
    line = WithoutLinkNumber(line);
    const auto starts = [line](std::string_view s) { return line.substr(0, s.size()) == s; };
    if (line == "OK")
        return WM_RSP_OK;
    if (line == "ERROR" || starts("+CME ERROR") || starts("+CMS ERROR"))
        return WM_RSP_ERROR;
    if (starts("CONNECT") || line == "ALREADY CONNECT")
        return WM_RSP_CONNECT;
    if (starts("+CIPRXGET"))
        return WM_RSP_RXGET;
    if (line == "SEND OK")
        return WM_RSP_SEND_OK;
    if (line == "CLOSE OK" || line == "NO CARRIER")
        return WM_RSP_CLOSED;
    if (line == "SHUT OK")
        return WM_RSP_SHUT;
    if (starts("+CMTI"))
        return WM_RSP_NEW_SMS;
    return WM_RSP_OTHER;
}
