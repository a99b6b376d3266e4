#include "codec/TextEncoding.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

struct EncodingCase {
    const char* name;
    QByteArray text;   // GBK bytes
    QByteArray hex;    // expected UCS-2 hex
    std::vector<std::uint8_t> le; // expected UTF-16LE bytes
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class TextEncodingTable : public testing::TestWithParam<EncodingCase> {};

TEST_P(TextEncodingTable, GivesTheSameCharactersInAllThreeForms) {
    const EncodingCase& c = GetParam();

    QByteArray hex = "left-over";
    AnsiToUcs2Hex(c.text, hex);
    EXPECT_EQ(hex, c.hex);

    EXPECT_EQ(Ucs2ByteCount(c.text), static_cast<int>(c.le.size()));

    // A guard byte after the expected size must stay untouched.
    std::vector<std::uint8_t> out(c.le.size() + 8, 0xEE);
    const int n = AnsiToUtf16Le(c.text, out.data(), static_cast<int>(out.size()));
    ASSERT_EQ(n, static_cast<int>(c.le.size()));
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + n), c.le);
    EXPECT_EQ(out[static_cast<std::size_t>(n)], 0xEE);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextEncodingTable,
    testing::Values(
        EncodingCase{"Empty", QByteArray(), QByteArray(), {}},
        EncodingCase{"Hi", QByteArray("Hi"), QByteArray("00480069"), {0x48, 0x00, 0x69, 0x00}},
        EncodingCase{"AsciiAB", QByteArray("AB"), QByteArray("00410042"), {0x41, 0x00, 0x42, 0x00}},
        EncodingCase{"ControlAndTilde", QByteArray("\x1A~\x7F"), QByteArray("001A007E007F"),
                     {0x1A, 0x00, 0x7E, 0x00, 0x7F, 0x00}},
        EncodingCase{"NiHao", QByteArray("\xC4\xE3\xBA\xC3"), QByteArray("4F60597D"),
                     {0x60, 0x4F, 0x7D, 0x59}},
        EncodingCase{"AZhong", QByteArray("A\xD6\xD0"), QByteArray("00414E2D"),
                     {0x41, 0x00, 0x2D, 0x4E}},
        EncodingCase{"FullWidthComma", QByteArray("\xA3\xAC"), QByteArray("FF0C"), {0x0C, 0xFF}},
        // 0x80 is no GBK lead byte, yet the high-bit rule takes it with the
        // next byte: one character, and the "A" after it is consumed.
        EncodingCase{"Byte80TakesNext", QByteArray("\x80" "AB"), QByteArray("FFFD0042"),
                     {0xFD, 0xFF, 0x42, 0x00}},
        // A last high-bit byte pairs with the terminator: one character.
        EncodingCase{"TrailingLeadByte", QByteArray("A\xC4"), QByteArray("0041FFFD"),
                     {0x41, 0x00, 0xFD, 0xFF}}),
    [](const testing::TestParamInfo<EncodingCase>& row) { return std::string(row.param.name); });

TEST(AnsiToUtf16Le, WritesOnlyWholeCharactersThatFitTheRoom) {
    const QByteArray text("A\xD6\xD0" "B"); // A 中 B
    struct RoomCase {
        int room;
        int written;
    };
    for (const RoomCase rc : {RoomCase{0, 0}, RoomCase{1, 0}, RoomCase{3, 2}, RoomCase{4, 4},
                              RoomCase{5, 4}, RoomCase{6, 6}}) {
        std::array<std::uint8_t, 8> out;
        out.fill(0xEE);
        EXPECT_EQ(AnsiToUtf16Le(text, out.data(), rc.room), rc.written) << "room " << rc.room;
        for (std::size_t i = static_cast<std::size_t>(rc.written); i < out.size(); ++i)
            EXPECT_EQ(out[i], 0xEE) << "room " << rc.room << " byte " << i;
    }
}

TEST(Ucs2ByteCount, FollowsTheHighBitRuleNotTheText) {
    // Counting must agree with the converters for every byte pattern,
    // including runs of high-bit bytes that are not valid GBK.
    const QByteArray cases[] = {QByteArray("\x80\x80\x80"), QByteArray("\xFF"),
                                QByteArray("a\x81\x40z"), QByteArray(300, 'x')};
    for (const QByteArray& text : cases) {
        QByteArray hex;
        AnsiToUcs2Hex(text, hex);
        std::vector<std::uint8_t> out(static_cast<std::size_t>(text.size()) * 2 + 2);
        EXPECT_EQ(Ucs2ByteCount(text), hex.size() / 2) << text.toHex().constData();
        EXPECT_EQ(AnsiToUtf16Le(text, out.data(), static_cast<int>(out.size())),
                  Ucs2ByteCount(text))
            << text.toHex().constData();
    }
}

} // namespace
