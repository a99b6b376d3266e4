#include "platform/Gbk.h"

#include <gtest/gtest.h>

TEST(Gbk, EncodesChineseAndAsciiToTheirCodePageBytes) {
    EXPECT_EQ(platform::ToGbk(QString::fromUtf8("你好")), QByteArray::fromHex("c4e3bac3"));
    EXPECT_EQ(platform::ToGbk(QStringLiteral("Hi")), QByteArray("Hi"));
    EXPECT_EQ(platform::ToGbk(QString()), QByteArray());
    EXPECT_EQ(platform::FromGbk(QByteArray::fromHex("41d6d0")), QString::fromUtf8("A中"));
}

TEST(Gbk, RefusesCharactersTheCodePageCannotCarry) {
    // Never a silent '?' in place of what the user typed.
    EXPECT_FALSE(platform::ToGbk(QString::fromUtf8("hi 😀")).has_value());
    EXPECT_FALSE(platform::ToGbk(QString::fromUtf8("שלום")).has_value());
    // A failure does not poison the next conversion.
    EXPECT_EQ(platform::ToGbk(QStringLiteral("OK")), QByteArray("OK"));
}

TEST(Gbk, LeadByteRule) {
    EXPECT_FALSE(platform::IsGbkLeadByte(0x80));
    EXPECT_TRUE(platform::IsGbkLeadByte(0x81));
    EXPECT_TRUE(platform::IsGbkLeadByte(0xFE));
    EXPECT_FALSE(platform::IsGbkLeadByte(0xFF));
    EXPECT_FALSE(platform::IsGbkLeadByte('A'));
}

// A Qt without ICU, stood for by a converter name that does not exist.
class GbkWithoutConverter : public ::testing::Test {
protected:
    void SetUp() override { m_previous = platform::SetGbkConverterName("quillet-no-such-converter"); }
    void TearDown() override { platform::SetGbkConverterName(m_previous); }
    const char* m_previous = nullptr;
};

TEST(Gbk, HasNoProblemToReportWithTheConverter) {
    // The start-up check reads the loaded libraries instead of opening a
    // converter; with this Qt both must agree.
    EXPECT_TRUE(platform::QtHasIcu());
    EXPECT_TRUE(platform::GbkAvailable());
    EXPECT_FALSE(platform::GbkConverterProblem().has_value());
}

TEST_F(GbkWithoutConverter, SaysPlainlyWhatIsMissing) {
    EXPECT_FALSE(platform::GbkAvailable());
    const std::optional<QString> problem = platform::GbkConverterProblem();
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(problem->contains(QStringLiteral("GBK"))) << problem->toStdString();
    EXPECT_TRUE(problem->contains(QStringLiteral("ICU"))) << problem->toStdString();
}

TEST_F(GbkWithoutConverter, KeepsAsciiWhichGbkLeavesAsItIs) {
    EXPECT_EQ(platform::ToGbk(QStringLiteral("AT+CMGF=0\r\n")), QByteArray("AT+CMGF=0\r\n"));
    EXPECT_FALSE(platform::ToGbk(QString::fromUtf8("你好")).has_value());
    // Never a wrong character in place of one it cannot read.
    EXPECT_EQ(platform::FromGbk(QByteArray::fromHex("41c4e3")),
              QStringLiteral("A") + QString(2, QChar::ReplacementCharacter));
}
