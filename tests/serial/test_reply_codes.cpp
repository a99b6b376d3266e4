#include "serial/ReplyCodes.h"

#include <gtest/gtest.h>

// Wire values restated on purpose: pages and the port agree on these numbers.
TEST(ReplyCodes, HaveTheirFixedValues) {
    EXPECT_EQ(WM_RSP_OK, 1025);
    EXPECT_EQ(WM_RSP_ERROR, 1026);
    EXPECT_EQ(WM_RSP_CONNECT, 1027);
    EXPECT_EQ(WM_RSP_RXGET, 1028);
    EXPECT_EQ(WM_RSP_CLOSED, 1029);
    EXPECT_EQ(WM_RSP_SHUT, 1030);
    EXPECT_EQ(WM_RSP_SEND_OK, 1031);
    EXPECT_EQ(WM_RSP_PROMPT, 1032);
    EXPECT_EQ(WM_RSP_OTHER, 1033);
    EXPECT_EQ(WM_RSP_NEW_SMS, 1035);
    EXPECT_EQ(WM_SERIAL_RX, 1074);
    EXPECT_EQ(WM_SERIAL_TX, 1075);
    EXPECT_EQ(WM_CLEAR_LOG, 1076);
    EXPECT_EQ(CMD_BUF_SIZE, 0x100000u);
    EXPECT_EQ(RX_CHUNK_MAX, 1024u);
    EXPECT_EQ(RX_SETTLE_MS, 318);
}

struct ClassifyCase {
    const char* text;
    int code;
};

class ClassifyReplyTable : public testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyReplyTable, GivesTheFirstKeywordInPriorityOrder) {
    EXPECT_EQ(ClassifyReply(GetParam().text), GetParam().code) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyReplyTable,
    testing::Values(
        ClassifyCase{"", WM_RSP_OTHER}, ClassifyCase{"AT\r\r\n", WM_RSP_OTHER},
        ClassifyCase{"\r\nOK\r\n", WM_RSP_OK}, ClassifyCase{"\r\nERROR\r\n", WM_RSP_ERROR},
        ClassifyCase{"\r\nCONNECT\r\n", WM_RSP_CONNECT},
        ClassifyCase{"\r\nOK\r\n\r\nCONNECT OK\r\n", WM_RSP_CONNECT},
        ClassifyCase{"\r\n+CIPRXGET:1\r\n", WM_RSP_RXGET},
        ClassifyCase{"\r\nSEND OK\r\n\r\n+CIPRXGET:1\r\n", WM_RSP_RXGET},
        ClassifyCase{"\r\nSEND OK\r\n", WM_RSP_SEND_OK},
        ClassifyCase{"\r\nCLOSE OK\r\n", WM_RSP_CLOSED},
        ClassifyCase{"\r\nSHUT OK\r\n", WM_RSP_SHUT}, ClassifyCase{"\r\n> ", WM_RSP_PROMPT},
        ClassifyCase{"\r\n> \r\nOK\r\n", WM_RSP_PROMPT},
        ClassifyCase{"\r\nERROR\r\n\r\nOK\r\n", WM_RSP_ERROR},
        ClassifyCase{"> ERROR", WM_RSP_PROMPT},
        ClassifyCase{"\r\nNO CARRIER\r\n", WM_RSP_CLOSED},
        ClassifyCase{"\r\n+CMTI: \"SM\",1\r\n\r\nOK\r\n", WM_RSP_NEW_SMS},
        ClassifyCase{"\r\n+CMS ERROR: 304\r\n", WM_RSP_ERROR},
        // Case-sensitive: a lower-case "ok" is not a result code.
        ClassifyCase{"\r\nok\r\n", WM_RSP_OTHER},
        // Keywords inside other words still count, as the substring search does.
        ClassifyCase{"\r\nSTATE: IP INITIAL\r\n\r\nCONNECT FAIL\r\n", WM_RSP_CONNECT}));
