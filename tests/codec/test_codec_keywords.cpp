// The codec compiled as a translation unit that has Qt's keywords on: with
// "emit" defined away by <QObject>, a name of that spelling would silently
// turn into something else and the conversion would yield nothing.
#undef QT_NO_KEYWORDS
#include <QObject>

#include "codec/TextEncoding.cpp"

#include <gtest/gtest.h>

#include <array>

TEST(CodecWithQtKeywords, ConvertsTextAsTheRegularBuild) {
    QByteArray hex;
    AnsiToUcs2Hex(QByteArrayLiteral("Hi\xC4\xE3"), hex); // "Hi你"
    EXPECT_EQ(hex, QByteArrayLiteral("004800694F60"));

    std::array<std::uint8_t, 4> le{};
    EXPECT_EQ(AnsiToUtf16Le(QByteArrayLiteral("Hi"), le.data(), 4), 4);
    EXPECT_EQ(le, (std::array<std::uint8_t, 4>{'H', 0, 'i', 0}));
}
