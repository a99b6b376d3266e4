/*
 * Table-driven checks of ParseIdReply, which takes one identification value out of a raw module
 * reply. The rows fix its rules: the reply must open with a line break, a given prefix must follow
 * exactly, blanks are skipped, and the word ends at white space, a NUL or 63 bytes. Whatever
 * breaks these rules gives an empty result.
 */
#include "serial/IdReply.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    QByteArray reply;
    // Empty when the value follows the line breaks directly.
    QByteArray prefix;
    QByteArray expected;
};

class IdReplyTest : public ::testing::TestWithParam<Case> {};

TEST_P(IdReplyTest, ShouldTakeTheFirstWordAfterTheLineBreaks) {
    const Case& c = GetParam();
    EXPECT_EQ(ParseIdReply(c.reply, c.prefix), c.expected);
}

// One byte over the longest word kept, to test the cut right at the limit.
const QByteArray k64(64, 'W');

// For example, "\r\nRevision: R2 x\r\n" with prefix "Revision:" passes the break, matches the
// prefix, skips the blank and stops at the next one, giving "R2". The NUL row states its length,
// 7, because a plain literal would end at the NUL and never show the parser the bytes behind it.
INSTANTIATE_TEST_SUITE_P(
    Replies, IdReplyTest,
    ::testing::Values(
        Case{"plainValue", "\r\nABC123\r\n\r\nOK\r\n", {}, "ABC123"},
        Case{"manufacturer", "\r\nSIMCOM_Ltd\r\n\r\nOK\r\n", {}, "SIMCOM_Ltd"},
        Case{"onlyFirstWordOfSpacedValue", "\r\nSIMCOM Ltd\r\n\r\nOK\r\n", {}, "SIMCOM"},
        Case{"loneLfOpens", "\nX1\r\nOK", {}, "X1"},
        Case{"noLeadingBreakGivesEmpty", "ABC\r\n\r\nOK\r\n", {}, ""},
        Case{"echoBeforeValueGivesEmpty", "AT+CGMM\r\r\nSIMCOM_SIM900\r\n\r\nOK\r\n", {}, ""},
        Case{"nothingAfterBreaks", "\r\n\r\n", {}, ""},
        Case{"emptyReply", "", {}, ""},
        Case{"okAloneIsTheWord", "\r\nOK\r\n", {}, "OK"},
        Case{"tabsAndSpacesSkipped", "\r\n \t 42 x", {}, "42"},
        Case{"gbkBytesStayInWord", "\r\n\xC4\xA3\xBF\xE9 z", {}, "\xC4\xA3\xBF\xE9"},
        Case{"wordOf63Kept", "\r\n" + QByteArray(63, 'W') + "\r\n", {}, QByteArray(63, 'W')},
        Case{"wordOf64CutTo63", "\r\n" + k64 + "\r\nOK\r\n", {}, QByteArray(63, 'W')},
        Case{"hugeWordCutTo63", "\r\n" + QByteArray(5000, 'Z'), {}, QByteArray(63, 'Z')},
        Case{"stopsAtNul", QByteArray("\r\nAB\0CD", 7), {}, "AB"},
        Case{"revision", "\r\nRevision:1137B03SIM900M64_ST_MMS\r\n\r\nOK\r\n", "Revision:",
             "1137B03SIM900M64_ST_MMS"},
        Case{"revisionShort", "\r\nRevision:R1\r\n\r\nOK\r\n", "Revision:", "R1"},
        Case{"revisionWithSpace", "\r\nRevision: R2 x\r\n", "Revision:", "R2"},
        Case{"revisionMissing", "\r\nR1\r\n\r\nOK\r\n", "Revision:", ""},
        Case{"revisionCaseMatters", "\r\nrevision:R1\r\n", "Revision:", ""},
        Case{"revisionTruncatedPrefix", "\r\nRevis", "Revision:", ""},
        Case{"revisionWithoutBreak", "Revision:R1\r\n", "Revision:", ""}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

} // namespace
