// The transcript format: every byte survives a round trip, the file reads
// as documented, and a malformed line is refused with its line number.
#include "serial/Transcript.h"

#include <gtest/gtest.h>

namespace {

TEST(Transcript, shouldKeepEveryByteValueThroughARoundTrip) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const QList<TranscriptRecord> records{
        {0, true, QByteArrayLiteral("AT\r\n")},
        {12 * 3600 * 1000 + 1, false, all},
        {86'399'999, false, QByteArray()},
        {5, true, QByteArrayLiteral("\"quoted\" \\ back\tslash\x1A")},
    };
    QByteArray text = TranscriptHeader();
    for (const TranscriptRecord& r : records)
        text += FormatTranscriptRecord(r);
    const TranscriptParse parsed = ParseTranscript(text);
    ASSERT_TRUE(parsed.Ok()) << parsed.error.toStdString() << " line " << parsed.errorLine;
    EXPECT_EQ(parsed.records, records);
    // One record per line, whatever the bytes hold.
    EXPECT_EQ(text.count('\n'), 2 + records.size());
}

TEST(Transcript, shouldNameThePortInTheHeaderAsACommentThatReadersSkip) {
    const struct {
        QByteArray port;
        QByteArray line;
    } cases[] = {
        {"/dev/ttyUSB0", "# port \"/dev/ttyUSB0\"\n"},
        {"rfc2217://bench:7001", "# port \"rfc2217://bench:7001\"\n"},
        // A name with a line end or a quote cannot break out of its line.
        {"socket://a:1\n16:00:00:000 TX \"ATD1;\"", "# port \"socket://a:1\\n16:00:00:000 TX \\\"ATD1;\\\"\"\n"},
    };
    for (const auto& c : cases) {
        const QByteArray header = TranscriptHeader("UTC+8", c.port);
        EXPECT_TRUE(header.endsWith(c.line)) << header.toStdString();
        const TranscriptParse parsed = ParseTranscript(header + FormatTranscriptRecord({0, true, "AT\r\n"}));
        ASSERT_TRUE(parsed.Ok());
        EXPECT_EQ(parsed.records.size(), 1);
    }
    EXPECT_FALSE(TranscriptHeader("UTC+8").contains("# port"));
}

TEST(Transcript, shouldReadTheDocumentedForm) {
    const QByteArray text = "# Quillet transcript 1\r\n"
                            "\r\n"
                            "16:05:03:042 TX \"AT\\r\\n\"\r\n"
                            "   # a note\n"
                            "16:05:03:391 RX \"\\r\\nOK\\r\\n\\x00\\xfF\"  \n";
    const TranscriptParse parsed = ParseTranscript(text);
    ASSERT_TRUE(parsed.Ok()) << parsed.error.toStdString();
    ASSERT_EQ(parsed.records.size(), 2);
    EXPECT_EQ(parsed.records[0], (TranscriptRecord{((16 * 60 + 5) * 60 + 3) * 1000 + 42, true, "AT\r\n"}));
    EXPECT_EQ(parsed.records[1].bytes, QByteArray("\r\nOK\r\n\x00\xFF", 8));
    EXPECT_FALSE(parsed.records[1].transmit);
}

struct BadLine {
    const char* line;
    const char* why;
};

class TranscriptBadLine : public testing::TestWithParam<BadLine> {};

TEST_P(TranscriptBadLine, shouldRefuseAMalformedLineWithItsNumber) {
    const QByteArray text = QByteArray("00:00:00:000 TX \"AT\"\n") + GetParam().line + "\n";
    const TranscriptParse parsed = ParseTranscript(text);
    EXPECT_FALSE(parsed.Ok());
    EXPECT_EQ(parsed.errorLine, 2);
    EXPECT_EQ(parsed.records.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TranscriptBadLine,
    testing::Values(BadLine{"AT", "no fields"}, BadLine{"24:00:00:000 TX \"\"", "hour"},
                    BadLine{"00:60:00:000 TX \"\"", "minute"}, BadLine{"0:00:00:000 TX \"\"", "short"},
                    BadLine{"00:00:00.000 TX \"\"", "dot"}, BadLine{"00:00:00:000 tx \"\"", "case"},
                    BadLine{"00:00:00:000 TX AT", "unquoted"}, BadLine{"00:00:00:000 TX \"AT", "open"},
                    BadLine{"00:00:00:000 TX \"\\q\"", "escape"}, BadLine{"00:00:00:000 TX \"\\x4\"", "hex"},
                    BadLine{"00:00:00:000 TX \"\\xG0\"", "hex digit"},
                    BadLine{"00:00:00:000 TX \"a\\\"", "trailing backslash"},
                    BadLine{"00:00:00:000 TX \"a\" b", "after quote"}),
    [](const testing::TestParamInfo<BadLine>& param) {
        std::string name = param.param.why;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(Transcript, shouldMeasureGapsAcrossMidnight) {
    EXPECT_EQ(TranscriptGapMs(1000, 1500), 500u);
    EXPECT_EQ(TranscriptGapMs(86'399'900, 100), 200u);
    EXPECT_EQ(TranscriptGapMs(7, 7), 0u);
}

} // namespace
