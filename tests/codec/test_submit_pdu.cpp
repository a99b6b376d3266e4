#include "codec/SubmitPdu.h"

#include <gtest/gtest.h>

namespace {

struct PduCase {
    const char* name;
    QByteArray centre;
    QByteArray recipient;
    QByteArray text;
    QByteArray pdu;
    int tpduLength;
};

void PrintTo(const PduCase& c, std::ostream* os) { *os << c.name; }

class SubmitPduTable : public testing::TestWithParam<PduCase> {};

TEST_P(SubmitPduTable, BuildsThePduByteForByte) {
    const PduCase& c = GetParam();
    const SubmitPdu result = BuildSubmitPdu(c.centre, c.recipient, c.text);
    EXPECT_EQ(result.pdu, c.pdu);
    EXPECT_EQ(result.tpduLength, c.tpduLength);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubmitPduTable,
    testing::Values(
        PduCase{"DefaultsHi", "+8613800100500", "+8610086", "Hi",
                "0891683108100005F011000791680180F60008AA0400480069", 16},
        PduCase{"DefaultsNiHao", "+8613800100500", "+8610086", "\xC4\xE3\xBA\xC3",
                "0891683108100005F011000791680180F60008AA044F60597D", 16},
        PduCase{"EmptyText", "+8613800100500", "+8610086", "",
                "0891683108100005F011000791680180F60008AA00", 12},
        // Even digit counts get no padding.
        PduCase{"EvenNumbers", "+861380010050", "+8613912345678", "A",
                "0791683108100005" "1100" "0D91683119325476F8" "0008AA020041", 17},
        // Without "+" a number goes whole, as dialled (type 81): its first
        // digit is no "+" to drop.
        PduCase{"NumbersWithoutPlusKeptWhole", "08613800100500", "13912345678", "A",
                "0881" "80168300015000" "1100" "0B81" "3119325476F8" "0008AA020041", 16},
        // 18 centre digits: 9 octets + 1 gives a lower-case length field.
        PduCase{"LongCentreLowerCaseLength", "+861234567890123456", "+1", "A",
                "0a91682143658709214365" "1100" "0191F1" "0008AA020041", 11},
        PduCase{"CentreOf17Digits", "+86123456789012345", "+1", "A",
                "0a916821436587092143F5" "1100" "0191F1" "0008AA020041", 11}),
    [](const testing::TestParamInfo<PduCase>& row) { return std::string(row.param.name); });

TEST(BuildSubmitPdu, WrapsTheUserDataLengthAtOneOctet) {
    // 150 characters are 300 octets of user data: TP-UDL 300 mod 256 = 0x2C,
    // while all of the user data is still written.
    const SubmitPdu result = BuildSubmitPdu("+8613800100500", "+8610086", QByteArray(150, 'x'));
    const QByteArray head = "0891683108100005F011000791680180F60008AA";
    ASSERT_TRUE(result.pdu.startsWith(head));
    EXPECT_EQ(result.pdu.mid(head.size(), 2), QByteArray("2C"));
    EXPECT_EQ(result.pdu.size(), head.size() + 2 + 600);
    EXPECT_EQ(result.tpduLength, (result.pdu.size() / 2) - 9);
}

TEST(BuildSubmitPdu, UsesUpperCaseHexOutsideTheCentreLength) {
    // Recipient of 10 digits: TP-DA length "0A", not "0a".
    const SubmitPdu result = BuildSubmitPdu("+8613800100500", "+1234567890", "\xC4\xE3");
    EXPECT_EQ(result.pdu, QByteArray("0891683108100005F011000A9121436587090008AA024F60"));
    EXPECT_EQ(result.tpduLength, 15);
}

} // namespace
