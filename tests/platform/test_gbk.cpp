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
