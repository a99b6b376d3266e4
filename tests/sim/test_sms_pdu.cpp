#include "sim/SmsPdu.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

using sim::PduError;

TEST(SmsPdu, SeptetPackingRoundTripsAtEveryFill)
{
    const QByteArray septets = QByteArrayLiteral("\x68\x65\x6C\x6C\x6F\x7F\x00\x1B\x65");
    for (int fill = 0; fill < 7; ++fill) {
        const QByteArray packed = sim::PackSeptets(septets, fill);
        EXPECT_EQ(packed.size(), (fill + septets.size() * 7 + 7) / 8) << fill;
        EXPECT_EQ(sim::UnpackSeptets(packed, static_cast<int>(septets.size()), fill), septets) << fill;
    }
    // "hello" as every phone packs it.
    EXPECT_EQ(sim::PackSeptets(QByteArrayLiteral("hello")).toHex().toUpper(), QByteArrayLiteral("E8329BFD06"));
}

TEST(SmsPdu, Gsm7CoversTheExtensionTableAndRefusesOtherCharacters)
{
    const QString text = QString::fromUtf8("@£{€}[x]~|\\^ é");
    const auto septets = sim::ToGsm7(text);
    ASSERT_TRUE(septets.has_value());
    EXPECT_EQ(septets->at(0), '\x00');
    EXPECT_EQ(septets->mid(2, 2), QByteArrayLiteral("\x1B\x28"));
    EXPECT_EQ(sim::FromGsm7(*septets), text);
    EXPECT_FALSE(sim::ToGsm7(QString::fromUtf8("你好")).has_value());
}

TEST(SmsPdu, AddressDigitsNeedAnFPadOnlyForOddCounts)
{
    EXPECT_EQ(sim::DecodeAddressDigits(QByteArray::fromHex("680180F6"), 7, 0x91), QStringLiteral("+8610086"));
    EXPECT_EQ(sim::DecodeAddressDigits(QByteArray::fromHex("2143"), 4, 0x81), QStringLiteral("1234"));
    EXPECT_FALSE(sim::DecodeAddressDigits(QByteArray::fromHex("680180"), 5, 0x91).has_value()); // pad is 8, not F
    EXPECT_FALSE(sim::DecodeAddressDigits(QByteArray::fromHex("6F"), 2, 0x81).has_value());    // F inside the number
    EXPECT_FALSE(sim::DecodeAddressDigits(QByteArray::fromHex("68"), 4, 0x81).has_value());    // too few octets
}

TEST(SmsPdu, SevenBitUserDataAfterAHeaderSkipsTheFillBits)
{
    // UDHI set, a 6-octet concatenation header, then "hi": the header takes
    // 7 septets, so the text starts on a septet boundary with 1 fill bit.
    const QByteArray header = QByteArray::fromHex("050003010201");
    QByteArray ud = header;
    ud.append(sim::PackSeptets(QByteArrayLiteral("hi"), 1));
    const QByteArray tpdu = QByteArray::fromHex("41000791680180F60000") + QByteArray(1, char(7 + 2)) + ud;
    const sim::ParsedSubmit p = sim::ParseSubmitPdu("00" + tpdu.toHex());
    ASSERT_EQ(p.error, PduError::None);
    EXPECT_EQ(p.sms.udh, header);
    EXPECT_EQ(p.sms.text, QStringLiteral("hi"));
    EXPECT_FALSE(p.hasSmsc);
    EXPECT_EQ(p.sms.tpduLength, tpdu.size());
}

TEST(SmsPdu, DeliverPduCarriesTimeStampAndPicksTheAlphabet)
{
    const QDateTime sent(QDate(2024, 1, 15), QTime(10, 20, 30), QTimeZone(8 * 3600));
    const auto gsm = sim::BuildDeliverPdu(QStringLiteral("+8613800100500"), QStringLiteral("+8613912345678"),
                                          QStringLiteral("hello"), sent);
    ASSERT_TRUE(gsm.has_value());
    EXPECT_EQ(gsm->hex, QByteArrayLiteral("0891683108100005F0040D91683119325476F80000421051010203230" "5E8329BFD06"));
    EXPECT_EQ(gsm->tpduLength, gsm->hex.size() / 2 - 9);

    const auto ucs2 = sim::BuildDeliverPdu(QStringLiteral("+8613800100500"), QStringLiteral("10086"),
                                           QString::fromUtf8("你好"), sent);
    ASSERT_TRUE(ucs2.has_value());
    EXPECT_TRUE(ucs2->hex.endsWith("00084210510102032304" "4F60597D")) << ucs2->hex.constData();
    EXPECT_TRUE(ucs2->hex.contains("0581" "0180F6")); // national number, 5 digits

    EXPECT_FALSE(sim::BuildDeliverPdu(QStringLiteral("+86138"), QStringLiteral("+86"), QString(71, QChar(0x4E2D)), sent));
    EXPECT_FALSE(sim::BuildDeliverPdu(QStringLiteral("+86138"), QStringLiteral("12a4x\u4E2D"), QStringLiteral("x"), sent));
}

} // namespace
