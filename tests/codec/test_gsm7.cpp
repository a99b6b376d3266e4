// The GSM 7-bit default alphabet for sending: septets, packing, the parts a
// text takes against UCS-2, and the PDUs read back by the decoder.
#include "codec/Gsm7.h"
#include "codec/SmsPduDecoder.h"
#include "codec/SubmitPdu.h"

#include <gtest/gtest.h>

namespace {

QString A(int n) { return QString(n, QLatin1Char('a')); }

struct PartsCase {
    const char* name;
    QString text;
    bool ucs2;
    int parts;
};

void PrintTo(const PartsCase& c, std::ostream* os) { *os << c.name; }

class PartCountTable : public testing::TestWithParam<PartsCase> {};

TEST_P(PartCountTable, CountsThePartsAtTheEdges) {
    const PartsCase& c = GetParam();
    EXPECT_EQ(SmsPartCount(c.text, c.ucs2), c.parts);
    if (!c.ucs2 && Gsm7Length(c.text) >= 0) {
        const QList<SubmitPdu> pdus = BuildGsm7SubmitPdus("+8613800100500", "+8613912345678",
                                                          *Gsm7Septets(c.text), 7);
        EXPECT_EQ(pdus.size(), c.parts);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, PartCountTable,
    testing::Values(
        // 7-bit: 160 alone, 153 a part.
        PartsCase{"Gsm7_160", A(160), false, 1}, PartsCase{"Gsm7_161", A(161), false, 2},
        PartsCase{"Gsm7_306", A(306), false, 2}, PartsCase{"Gsm7_307", A(307), false, 3},
        // "€" is an escape and its code: two septets.
        PartsCase{"Euro_159", A(158) + QChar(0x20AC), false, 1},
        PartsCase{"Euro_161", A(159) + QChar(0x20AC), false, 2},
        // "你" is in no GSM table: the whole text goes as UCS-2 (70 alone, 67 a part).
        PartsCase{"Ni_70", QStringLiteral("你") + A(69), false, 1},
        PartsCase{"Ni_71", QStringLiteral("你") + A(70), false, 2},
        PartsCase{"Ni_134", QStringLiteral("你") + A(133), false, 2},
        PartsCase{"Ni_135", QStringLiteral("你") + A(134), false, 3},
        // Forced UCS-2: what 7-bit sends in one takes three.
        PartsCase{"Ucs2Forced_160", A(160), true, 3}, PartsCase{"Ucs2Forced_70", A(70), true, 1}),
    [](const testing::TestParamInfo<PartsCase>& row) { return std::string(row.param.name); });

TEST(Gsm7, MapsTheDefaultAndExtensionTables) {
    EXPECT_EQ(Gsm7Septets(QStringLiteral("@A\n")), QByteArray("\x00\x41\x0A", 3));
    EXPECT_EQ(Gsm7Septets(QStringLiteral("[€]")), QByteArray("\x1B\x3C\x1B\x65\x1B\x3E", 6));
    EXPECT_EQ(Gsm7Length(QStringLiteral("Ωé£")), 3); // default-table letters beyond ASCII
    EXPECT_FALSE(Gsm7Septets(QStringLiteral("a你")));
    EXPECT_FALSE(Gsm7Septets(QStringLiteral("`"))); // the backtick is in neither table
}

TEST(Gsm7, NeverEndsAPartOnAnEscape) {
    // The escape of the "€" would be septet 153: it moves to the next part.
    const QByteArray septets = *Gsm7Septets(A(152) + QChar(0x20AC) + A(10));
    const QList<QByteArray> parts = Gsm7Parts(septets);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].size(), 152);
    EXPECT_EQ(parts[1].left(2), QByteArray("\x1B\x65", 2));
    EXPECT_EQ(parts[0] + parts[1], septets);
}

TEST(Gsm7, PacksSeptetsLowBitsFirst) {
    // "hellohello", the classic example of 3GPP TS 23.038.
    EXPECT_EQ(PackGsm7(*Gsm7Septets(QStringLiteral("hellohello"))).toHex().toUpper(), QByteArray("E8329BFD4697D9EC37"));
    // After one fill bit (behind a 6-octet header) everything moves up a bit.
    EXPECT_EQ(PackGsm7(QByteArray("\x01", 1), 1), QByteArray("\x02", 1));
}

TEST(Gsm7, BuildsPartsThePduDecoderReadsBack) {
    const QString text = QStringLiteral("Meeting at 5 [room 2] {bring the €10 fee} ~ok? ").repeated(5);
    const QList<SubmitPdu> pdus = BuildGsm7SubmitPdus("+8613800100500", "+8613912345678", *Gsm7Septets(text), 42);
    ASSERT_EQ(pdus.size(), 2);
    QString joined;
    for (int k = 0; k < pdus.size(); ++k) {
        const SmsDecodeResult r = DecodeSmsPdu(pdus[k].pdu, SmsDirection::ToNetwork);
        ASSERT_TRUE(r.ok()) << k;
        EXPECT_EQ(r.sms.alphabet, SmsAlphabet::Gsm7);
        ASSERT_TRUE(r.sms.concat);
        EXPECT_EQ(r.sms.concat->reference, 42);
        EXPECT_EQ(r.sms.concat->total, 2);
        EXPECT_EQ(r.sms.concat->sequence, k + 1);
        EXPECT_EQ(r.sms.tpduLength, pdus[k].tpduLength);
        joined += r.sms.text;
    }
    EXPECT_EQ(joined, text);
    // One message: no header, the text whole.
    const QList<SubmitPdu> one = BuildGsm7SubmitPdus("+8613800100500", "+8613912345678", *Gsm7Septets(A(160)), 0);
    ASSERT_EQ(one.size(), 1);
    const SmsDecodeResult r = DecodeSmsPdu(one[0].pdu, SmsDirection::ToNetwork);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.sms.concat);
    EXPECT_EQ(r.sms.text, A(160));
}

} // namespace
