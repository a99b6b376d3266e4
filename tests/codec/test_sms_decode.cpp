// The SMS PDU decoder against PDUs made by an independent encoder (Gammu's
// EncodePDU/EncodeSMS, see make_sms_pdus.py beside this file) and hand-checked
// published examples, then PDUs broken on purpose.
#include "codec/SmsPduDecoder.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Service centre of every row made with this prefix. It is written 08 91 68 31 08 10 00 05 F0: the
// leading 08 counts octets, the type 91 included, the 91 gives the "+", and the digits of each
// octet are swapped, so 68 31 reads 86 13. The F fills the unpaired half of the thirteenth digit.
const QString kCentre = QStringLiteral("+8613800100500");
// Here the length octet counts digits, unlike the centre's: 0D is 13 digits, followed by the type
// 91 and seven octets, the last one F8 for the digit 8 and its filler.
const QString kSender = QStringLiteral("+8613912345678");
// Seven swapped octets, 42 50 10 61 50 30 00: year 24, month 05, day 01, then 16:05:03, and a zone
// octet of zero quarter hours.
const QString kGammuTime = QStringLiteral("24-05-01 16:05:03 +00:00");

// Rows fill this aggregate by position, so a field added or moved here means changing the rows of
// both tables below.
struct DecodeCase {
    // Also becomes the last part of the test's name, so it must be unique within its suite and
    // made of letters, digits and underscores.
    const char* name;
    // Hex digits, two to an octet, starting with the service centre rather than with the TPDU.
    QByteArray pdu;
    // Needed because the two type bits of the first TPDU octet mean different things each way: 01
    // is a submit towards the network and a submit report from it.
    SmsDirection direction;
    SmsKind kind;
    QString centre;
    // The sender of a deliver, the recipient of a submit or of the message that a status report is
    // about.
    QString address;
    // True for type D0, where the address is packed 7-bit text. The length still counts half
    // octets: "Quillet" is 7 x 7 = 49 bits, which takes 13 of them, hence 0D.
    bool alphanumeric;
    // Follows the coding octet: 00 is Gsm7, 04 EightBit and 08 Ucs2. The status report row has no
    // such octet and expects Gsm7.
    SmsAlphabet alphabet;
    // For a status report this is the first of its two times, when the centre took the message
    // (16:05:03 in that row), not the discharge time one second later.
    QString time; // empty: none
    // For a part of a longer message, the text of that part alone, with nothing left of the
    // header.
    QString text;
    // A row holding a zero octet has to pass the size to QByteArray, or the literal would end at
    // that octet.
    QByteArray data; // user data after the header, as octets (checked for 8-bit)
    // Reference, whether it is 16 bits wide, total, sequence. Element 00 03 9B 02 01 gives {155,
    // false, 2, 1}; 08 04 01 9B 02 02 gives {411, true, 2, 2}.
    std::optional<SmsConcat> concat;
};

// GoogleTest finds this by argument lookup and prints the row's name in place of a dump of the
// struct's bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeTable : public testing::TestWithParam<DecodeCase> {};

// Checks the fields of one row, then reuses the same PDU as a source of bad input by shortening
// and lengthening it.
TEST_P(DecodeTable, DecodesEveryField) {
    const DecodeCase& c = GetParam();
    const SmsDecodeResult r = DecodeSmsPdu(c.pdu, c.direction);
    // Stops here on an error, since the fields compared below mean something only after a
    // successful decode.
    ASSERT_EQ(r.error, SmsPduError::None) << SmsPduErrorText(r.error).toStdString();
    const DecodedSms& s = r.sms;
    EXPECT_EQ(s.kind, c.kind);
    // Guards the dereference on the next line. It also means that a row whose centre length is 00
    // does not fit this table.
    ASSERT_TRUE(s.centre.has_value());
    EXPECT_EQ(s.centre->text, c.centre);
    EXPECT_EQ(s.address.text, c.address);
    EXPECT_EQ(s.address.alphanumeric, c.alphanumeric);
    EXPECT_EQ(s.alphabet, c.alphabet);
    // A missing timestamp becomes a null QString, which compares equal to the empty time of a
    // submit row.
    EXPECT_EQ(s.timestamp ? s.timestamp->Text() : QString(), c.time);
    EXPECT_EQ(s.text, c.text);
    // Rows of the other alphabets leave data empty as "not stated", so comparing it there would
    // test a claim they don't make.
    if (c.alphabet == SmsAlphabet::EightBit) {
        EXPECT_EQ(s.data, c.data);
    }
    // Compares presence both ways: an element reported for a row that expects none fails too, and
    // the dereferences below are reached only when both sides have one.
    ASSERT_EQ(s.concat.has_value(), c.concat.has_value());
    if (c.concat) {
        EXPECT_EQ(s.concat->reference, c.concat->reference);
        EXPECT_EQ(s.concat->reference16, c.concat->reference16);
        EXPECT_EQ(s.concat->total, c.concat->total);
        EXPECT_EQ(s.concat->sequence, c.concat->sequence);
    }
    // The TPDU length is what AT+CMGS / +CMGR announce: all but the centre.
    const int centreOctets = 1 + (static_cast<unsigned char>(QByteArray::fromHex(c.pdu.left(2))[0]));
    // For SubmitUcs2 the first octet is 08, so the centre takes 1 + 8 = 9 octets; the PDU has 25,
    // which leaves a tpduLength of 16.
    EXPECT_EQ(s.tpduLength, c.pdu.size() / 2 - centreOctets);
    // Lengths are exact: every PDU cut short is refused, and so is one with
    // an octet more (a status report may end in a parameter indicator).
    for (qsizetype n = 0; n < c.pdu.size(); ++n)
        EXPECT_FALSE(DecodeSmsPdu(QByteArrayView(c.pdu).first(n), c.direction).ok()) << n;
    // The added "00" is valid hex and a whole octet, so the refusal must come from the length
    // check and not from the hex check.
    if (c.kind != SmsKind::StatusReport) {
        EXPECT_EQ(DecodeSmsPdu(c.pdu + "00", c.direction).error, SmsPduError::TrailingData);
    }
}

// 200 characters, cut where the header leaves room. An 8-bit reference makes a header of 6 octets,
// 48 bits, which takes 7 of the 160 septets with one fill bit: 153 characters, then 47. A 16-bit
// reference makes 7 octets, exactly 8 septets: 152, then 48.
const QString kLongGsm = QStringLiteral(
    "Part one and part two of a long message: Part one and part two of a long message: Part one "
    "and part two of a long message: Part one and part two of a long message: Part one and part "
    "two of a long mess");

// The user data length counts septets for Gsm7 and octets otherwise. In the first row 0x21 is 33
// septets for 24 characters, because nine of them (€ [ ] { | } ~ ^ \) take an escape septet as
// well. The surrogate pair row has 8 octets, four UTF-16 units for three visible characters.
INSTANTIATE_TEST_SUITE_P(
    Gammu, DecodeTable,
    testing::Values(
        DecodeCase{"Gsm7WithExtensionCharacters",
                   "0891683108100005F0000D91683119325476F80000425010615030002150797A5CD6816A9B3268"
                   "C37BAF373ED00615DE00C59B1468D3DB50362F",
                   SmsDirection::FromNetwork, SmsKind::Deliver, kCentre, kSender, false,
                   SmsAlphabet::Gsm7, kGammuTime, QStringLiteral("Price: 5€ [ok] {a|b} ~^\\"), {},
                   std::nullopt},
        DecodeCase{"Ucs2WithSurrogatePair",
                   "0891683108100005F0000D91683119325476F8000842501061503000087B11D83DDE000021",
                   SmsDirection::FromNetwork, SmsKind::Deliver, kCentre, kSender, false,
                   SmsAlphabet::Ucs2, kGammuTime, QStringLiteral("笑😀!"), {}, std::nullopt},
        DecodeCase{"AlphanumericSender",
                   "0891683108100005F0000DD0D17A9ACD2ED30100004250106150300009C337B90C8AC96634",
                   SmsDirection::FromNetwork, SmsKind::Deliver, kCentre, QStringLiteral("Quillet"),
                   true, SmsAlphabet::Gsm7, kGammuTime, QStringLiteral("Code 1234"), {},
                   std::nullopt},
        DecodeCase{"UnknownTypeNumber",
                   "0891683108100005F00005810180F600004250106150300008EE303DFD7687D9",
                   SmsDirection::FromNetwork, SmsKind::Deliver, kCentre, QStringLiteral("10086"),
                   false, SmsAlphabet::Gsm7, kGammuTime, QStringLiteral("national"), {},
                   std::nullopt},
        DecodeCase{"SubmitUcs2", "0891683108100005F011000791680180F6000800044F60597D",
                   SmsDirection::ToNetwork, SmsKind::Submit, kCentre, QStringLiteral("+8610086"),
                   false, SmsAlphabet::Ucs2, QString(), QStringLiteral("你好"), {}, std::nullopt},
        DecodeCase{"EightBitData",
                   "0891683108100005F0000D91683119325476F8000442501061503000040001FEFF",
                   SmsDirection::FromNetwork, SmsKind::Deliver, kCentre, kSender, false,
                   SmsAlphabet::EightBit, kGammuTime, QString(), QByteArray("\x00\x01\xFE\xFF", 4),
                   std::nullopt},
        DecodeCase{"Concat8BitGsm7Part1",
                   "0891683108100005F0400D91683119325476F8000042501061503000A00500039B0201A061391D"
                   "F4769741613719040FCBE920FAFD0D7A9B416110FBED3E83DAE5F93C7C2EEB40D0B09C0E7ABBCBA0"
                   "B09B0C8287E57410FDFE06BDCDA03088FD769F41EDF27C1E3E97752068584E07BDDD6550D84D06C1"
                   "C3723A887E7F83DE665018C47EBBCFA076793E0F9FCB3A10342CA783DEEE3228EC2683E061391D44"
                   "BFBF416F33280C62BFDD",
                   SmsDirection::FromNetwork, SmsKind::Deliver, kCentre, kSender, false,
                   SmsAlphabet::Gsm7, kGammuTime, kLongGsm.left(153), {},
                   SmsConcat{155, false, 2, 1}},
        DecodeCase{"Concat8BitGsm7Part2",
                   "0891683108100005F0400D91683119325476F8000042501061503000360500039B0202CEA07679"
                   "3E0F9FCB3A10342CA783DEEE3228EC2683E061391D44BFBF416F33280C62BFDD6750BB3C9F03",
                   SmsDirection::FromNetwork, SmsKind::Deliver, kCentre, kSender, false,
                   SmsAlphabet::Gsm7, kGammuTime, kLongGsm.mid(153), {},
                   SmsConcat{155, false, 2, 2}},
        DecodeCase{"Concat16BitGsm7Part2",
                   "0891683108100005F0400D91683119325476F800004250106150300038060804019B0202EE33A8"
                   "5D9ECFC3E7B20E040DCBE9A0B7BB0C0ABBC92078584E07D1EF6FD0DB0C0A83D86FF719D42ECFE7",
                   SmsDirection::FromNetwork, SmsKind::Deliver, kCentre, kSender, false,
                   SmsAlphabet::Gsm7, kGammuTime, kLongGsm.mid(152), {},
                   SmsConcat{411, true, 2, 2}},
        DecodeCase{"Concat8BitUcs2Part2",
                   "0891683108100005F0400D91683119325476F8000842501061503000340500039B020277ED4FE1"
                   "957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED4FE1957F77ED"
                   "4FE1",
                   SmsDirection::FromNetwork, SmsKind::Deliver, kCentre, kSender, false,
                   SmsAlphabet::Ucs2, kGammuTime,
                   QStringLiteral("短信") + QStringLiteral("长短信").repeated(7), {},
                   SmsConcat{155, false, 2, 2}}),
    [](const testing::TestParamInfo<DecodeCase>& row) { return std::string(row.param.name); });

// Hand-checked: the widely published example of an SMS-DELIVER ("hellohello"
// from 27838890001, 29 March 99, zone +2 h), and PDUs built here field by
// field for what the encoder above does not write (zones, a status report).
INSTANTIATE_TEST_SUITE_P(
    ByHand, DecodeTable,
    testing::Values(
        DecodeCase{"PublishedHelloHello",
                   "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37",
                   SmsDirection::FromNetwork, SmsKind::Deliver, QStringLiteral("+27381000015"),
                   QStringLiteral("27838890001"), false, SmsAlphabet::Gsm7,
                   QStringLiteral("99-03-29 15:16:59 +02:00"), QStringLiteral("hellohello"), {},
                   std::nullopt},
        // TON national (0xA1); zone -8 h: tens digit 3 with the sign bit
        // (0xB) in the low nibble, units 2 in the high one.
        DecodeCase{"NationalNumberNegativeZone",
                   "0891683108100005F00005A10180F600004250106150302B02C834",
                   SmsDirection::FromNetwork, SmsKind::Deliver, kCentre, QStringLiteral("10086"),
                   false, SmsAlphabet::Gsm7, QStringLiteral("24-05-01 16:05:03 -08:00"),
                   QStringLiteral("Hi"), {}, std::nullopt},
        // The same from the simulator's builder's zone: +8 h.
        DecodeCase{"ChinaZone",
                   "0891683108100005F0000D91683119325476F80008425010615030230400480069",
                   SmsDirection::FromNetwork, SmsKind::Deliver, kCentre, kSender, false,
                   SmsAlphabet::Ucs2, QStringLiteral("24-05-01 16:05:03 +08:00"),
                   QStringLiteral("Hi"), {}, std::nullopt},
        DecodeCase{"StatusReport",
                   "0891683108100005F0062A0D91683119325476F84250106150302342501061504023" "00",
                   SmsDirection::FromNetwork, SmsKind::StatusReport, kCentre, kSender, false,
                   SmsAlphabet::Gsm7, QStringLiteral("24-05-01 16:05:03 +08:00"), QString(), {},
                   std::nullopt}),
    [](const testing::TestParamInfo<DecodeCase>& row) { return std::string(row.param.name); });

// One malformed or unsupported PDU and the single reason expected for it.
struct BrokenCase {
    const char* name;
    QByteArray pdu;
    SmsDirection direction;
    // Where a PDU is wrong in more than one way, this also fixes which check comes first.
    SmsPduError error;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenTable : public testing::TestWithParam<BrokenCase> {};

// Compares the reason and not just the failure, so a check that fires too early or too late shows
// up even though the PDU is still refused.
TEST_P(BrokenTable, IsRefusedWithTheReason) {
    const BrokenCase& c = GetParam();
    const SmsDecodeResult r = DecodeSmsPdu(c.pdu, c.direction);
    EXPECT_EQ(r.error, c.error) << SmsPduErrorText(r.error).toStdString();
}

// "Hi" from +8613912345678, as Gammu writes it.
#define HI_HEAD "0891683108100005F0000D91683119325476F8000042501061503000"

// "Hi" is two septets in the two octets C8 34. Length 05 needs five octets and is Truncated; 01
// needs one and leaves 34 as TrailingData. A1 is 161 septets, over the limit of 160, and must give
// BadLength although the data is short as well; 8D is 141 octets, over 140. In the header rows, an
// 05 header needs six octets where the user data has four, and an element of length 09 runs past a
// 5-octet header.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenTable,
    testing::Values(
        BrokenCase{"Empty", "", SmsDirection::FromNetwork, SmsPduError::NotHex},
        BrokenCase{"OddDigitCount", HI_HEAD "02C83", SmsDirection::FromNetwork,
                   SmsPduError::NotHex},
        BrokenCase{"NotHex", HI_HEAD "02C8ZZ", SmsDirection::FromNetwork, SmsPduError::NotHex},
        BrokenCase{"CutInTheUserData", HI_HEAD "02C8", SmsDirection::FromNetwork,
                   SmsPduError::Truncated},
        BrokenCase{"CutInTheTimeStamp", "0891683108100005F0000D91683119325476F800004250106150",
                   SmsDirection::FromNetwork, SmsPduError::Truncated},
        BrokenCase{"LengthLargerThanTheData", HI_HEAD "05C834", SmsDirection::FromNetwork,
                   SmsPduError::Truncated},
        BrokenCase{"LengthSmallerThanTheData", HI_HEAD "01C834", SmsDirection::FromNetwork,
                   SmsPduError::TrailingData},
        BrokenCase{"SeptetLengthPastOneMessage", HI_HEAD "A1C834", SmsDirection::FromNetwork,
                   SmsPduError::BadLength},
        BrokenCase{"OctetLengthPastOneMessage",
                   "0891683108100005F0000D91683119325476F8000842501061503000" "8D0048",
                   SmsDirection::FromNetwork, SmsPduError::BadLength},
        BrokenCase{"Ucs2OddOctets",
                   "0891683108100005F0000D91683119325476F8000842501061503000" "03004800",
                   SmsDirection::FromNetwork, SmsPduError::BadLength},
        BrokenCase{"HeaderLongerThanTheUserData",
                   "0891683108100005F0400D91683119325476F8000842501061503000" "0405000300",
                   SmsDirection::FromNetwork, SmsPduError::BadLength},
        BrokenCase{"ElementPastTheHeader",
                   "0891683108100005F0400D91683119325476F8000842501061503000" "080500099B02010048",
                   SmsDirection::FromNetwork, SmsPduError::BadLength},
        BrokenCase{"HeaderFlagWithoutUserData",
                   "0891683108100005F0400D91683119325476F8000842501061503000" "00",
                   SmsDirection::FromNetwork, SmsPduError::BadLength},
        BrokenCase{"AddressOf255Digits",
                   "0891683108100005F000FF91683119325476F8000042501061503000" "02C834",
                   SmsDirection::FromNetwork, SmsPduError::BadAddress},
        BrokenCase{"CentreOf255Octets", "FF91683108100005F0", SmsDirection::FromNetwork,
                   SmsPduError::BadAddress},
        BrokenCase{"DeliverSentAsSubmit", HI_HEAD "02C834", SmsDirection::ToNetwork,
                   SmsPduError::UnsupportedType},
        BrokenCase{"SubmitReport", "00010000", SmsDirection::FromNetwork,
                   SmsPduError::UnsupportedType}),
    [](const testing::TestParamInfo<BrokenCase>& row) { return std::string(row.param.name); });

// Apart from the coding octet this is the "Hi" PDU that decodes elsewhere, so the compression bit
// alone causes the refusal.
TEST(DecodeSmsPdu, RefusesCompressedText) {
    // TP-DCS 0x20: general coding, compressed.
    const SmsDecodeResult r = DecodeSmsPdu(
        "0891683108100005F0000D91683119325476F8002042501061503000" "02C834", SmsDirection::FromNetwork);
    EXPECT_EQ(r.error, SmsPduError::Compressed);
}

// The user data is 8 octets: the header length 05, the element 00 03 with reference 9B, total 02
// and sequence 03, then 00 48.
TEST(DecodeSmsPdu, IgnoresAConcatenationElementThatMakesNoSense) {
    // Part 3 of 2: the element is dropped, the text still reads.
    const SmsDecodeResult r = DecodeSmsPdu(
        "0891683108100005F0400D91683119325476F8000842501061503000" "080500039B02030048",
        SmsDirection::FromNetwork);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.sms.concat.has_value());
    // Dropping the element must not move the start of the text: the header still takes 6 of the 8
    // octets, leaving one UCS-2 character.
    EXPECT_EQ(r.sms.text, QStringLiteral("H"));
}

TEST(DecodeSmsPdu, ReadsTheSubmitThePageSendsWithItsValidity) {
    const SmsDecodeResult r = DecodeSmsPdu("0891683108100005F011000791680180F60008AA0400480069",
                                           SmsDirection::ToNetwork);
    ASSERT_TRUE(r.ok());
    // Bits 4 and 3 of the first octet: 0x11 is 0001 0001, so they are 10, the one-octet relative
    // format, and AA is read as the validity.
    EXPECT_EQ(r.sms.validityFormat, 2);
    // 0xAA is 170, in the range counted in days: 170 - 166 = 4 days, or 5760 minutes. The
    // description below must show the same 4 days.
    EXPECT_EQ(RelativeValidityMinutes(0xAA), 4 * 24 * 60);
    // 25 octets in all, less the 9 of the centre.
    EXPECT_EQ(r.sms.tpduLength, 16);
    const QString text = DescribeSms(r.sms);
    EXPECT_TRUE(text.contains(QStringLiteral("SMS-SUBMIT"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("+8610086"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("4 天"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("内容: Hi"))) << text.toStdString();
}

// The values sit at the ends of the ranges, where a wrong bound or offset would show.
TEST(RelativeValidity, FollowsTheFourRanges) {
    // Up to 143 the step is 5 minutes, counted from one: (0 + 1) x 5, and (143 + 1) x 5 = 720
    // minutes.
    EXPECT_EQ(RelativeValidityMinutes(0), 5);
    EXPECT_EQ(RelativeValidityMinutes(143), 12 * 60);
    // From 144 the step is 30 minutes on top of 12 hours: (167 - 143) x 30 minutes adds another 12
    // hours.
    EXPECT_EQ(RelativeValidityMinutes(167), 24 * 60);
    // Here the unit changes to days, value less 166, so one step up from 167 jumps from 24 to 48
    // hours.
    EXPECT_EQ(RelativeValidityMinutes(168), 2 * 24 * 60);
    EXPECT_EQ(RelativeValidityMinutes(196), 30 * 24 * 60);
    // Above 196 the unit is weeks, value less 192: 255 - 192 = 63.
    EXPECT_EQ(RelativeValidityMinutes(255), 63 * 7 * 24 * 60);
}

struct TrafficCase {
    const char* name;
    // Raw bytes as they cross the port, with line ends, reply headers and the closing 0x1A of a
    // sent body.
    QByteArray bytes;
    // True for bytes sent to the module. It doesn't settle the PDU's type: a listing read back can
    // hold a stored SMS-SUBMIT, as ListingOfTwo does.
    bool transmit;
    // Pieces to be found anywhere in the note; their order and what stands between them are not
    // checked.
    QStringList contains; // empty: no explanation at all
};

void PrintTo(const TrafficCase& c, std::ostream* os) { *os << c.name; }

class TrafficTable : public testing::TestWithParam<TrafficCase> {};

TEST_P(TrafficTable, ExplainsThePdusInATransfer) {
    const TrafficCase& c = GetParam();
    const QString note = ExplainSmsTraffic(c.bytes, c.transmit);
    // Without this branch a row with an empty list would pass whatever the note said, as the loop
    // below would have nothing to check.
    if (c.contains.isEmpty()) {
        EXPECT_TRUE(note.isEmpty()) << note.toStdString();
    }
    for (const QString& part : c.contains)
        EXPECT_TRUE(note.contains(part)) << note.toStdString() << " lacks " << part.toStdString();
}

// The last rows draw the line between silence and a complaint. Broken hex after a +CMGR header is
// reported as undecodable, while a bare line of 20 hex digits, an identity number and a plain
// command must give no note.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrafficTable,
    testing::Values(
        TrafficCase{"SentBody", "0891683108100005F011000791680180F60008AA0400480069\x1A", true,
                    {QStringLiteral("SMS-SUBMIT"), QStringLiteral("收件人: +8610086"),
                     QStringLiteral("内容: Hi")}},
        TrafficCase{"ReadReply",
                    "\r\n+CMGR: 0,,23\r\n" HI_HEAD "02C834\r\n\r\nOK\r\n", false,
                    {QStringLiteral("SMS-DELIVER"), QStringLiteral("发件人: +8613912345678"),
                     QStringLiteral("内容: Hi"), QStringLiteral("时间: 24-05-01 16:05:03 +00:00")}},
        TrafficCase{"ListingOfTwo",
                    "\r\n+CMGL: 1,1,,23\r\n" HI_HEAD "02C834\r\n+CMGL: 2,3,,17\r\n"
                    "0891683108100005F011000791680180F60008AA0400480069\r\n\r\nOK\r\n",
                    false, {QStringLiteral("SMS-DELIVER"), QStringLiteral("SMS-SUBMIT")}},
        TrafficCase{"AnnouncedButBroken", "\r\n+CMGR: 0,,23\r\n" HI_HEAD "05C834\r\n\r\nOK\r\n",
                    false, {QStringLiteral("PDU无法解码")}},
        TrafficCase{"Command", "AT+CMGL=4\r\n", true, {}},
        TrafficCase{"Identity", "\r\n865067021234567\r\n\r\nOK\r\n", false, {}},
        TrafficCase{"HexThatIsNoPdu", "\r\n0123456789ABCDEF0123\r\n", false, {}}),
    [](const testing::TestParamInfo<TrafficCase>& row) { return std::string(row.param.name); });

} // namespace
