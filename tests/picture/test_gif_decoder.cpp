// The control's LZW decoder on one-frame files: every pixel as encoded (and as
// Qt's reader has it) for plain, interlaced, locally coloured, table-filling,
// run-heavy and cut-short images; and what it refuses.
#include "GifBuilder.h"
#include "picture/GifDecoder.h"
#include "picture/GifWalker.h"

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Noise(int count, int colours, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> index(0, colours - 1);
    Bytes out(static_cast<std::size_t>(count));
    for (auto& b : out)
        b = static_cast<std::uint8_t>(index(random));
    return out;
}

// The first frame's image block, found as the control finds it.
bool Describe(const Bytes& gif, GifImageDescriptor& image) {
    const auto size = static_cast<std::uint32_t>(gif.size());
    CGifWalker walker;
    walker.Begin(gif.data(), size, GifGlobalColourTableSize(gif.data(), size));
    walker.ResetWalker();
    GifFrame frame;
    CGifWalker::FrameSpan span;
    return walker.NextFrame(frame, span) &&
           ReadGifImageDescriptor(gif.data(), size, span.render, image);
}

// Decodes with the control's decoder and colours the indices as Qt would.
QImage DecodeOurs(const Bytes& gif) {
    GifImageDescriptor image;
    if (!Describe(gif, image))
        return QImage();
    Bytes pixels(static_cast<std::size_t>(image.width) * image.height, 0xEE);
    if (!DecodeGifImage(gif.data(), static_cast<std::uint32_t>(gif.size()), image, pixels.data(),
                        image.width, 0))
        return QImage();
    const std::uint32_t table = image.colours ? image.colourTableAt : kGifHeaderSize;
    QImage out(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* rgb = gif.data() + table + 3 * pixels[std::size_t(y) * image.width + x];
            out.setPixel(x, y, qRgb(rgb[0], rgb[1], rgb[2]));
        }
    return out;
}

QImage DecodeQt(const Bytes& gif) {
    return QImage::fromData(gif.data(), static_cast<int>(gif.size()), "GIF")
        .convertToFormat(QImage::Format_RGB32);
}

// Each case's indices are the truth; Qt's reader is a second opinion, except
// on interlaced images of fewer than 4 rows, whose rows it puts in the wrong
// places.
TEST(GifDecoder, decodesEveryPixelAsEncoded) {
    struct Case {
        const char* name;
        int width;
        int height;
        Bytes pixels; // what the data holds, row by row
        bool interlaced;
        int lct;
        int codeSize;
        bool qtAgrees;
    };
    const Bytes noise = Noise(100 * 80, 256, 1); // fills the code table twice over
    Bytes runs(200 * 200, 3);                     // long runs: codes not yet in the table
    for (std::size_t i = 0; i < runs.size(); i += 997)
        runs[i] = 5;
    Bytes pattern(90 * 30);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<std::uint8_t>((i / 3) % 7);
    const Case cases[] = {
        {"noise over 256 colours", 100, 80, noise, false, -1, 8, true},
        {"interlaced, odd height", 64, 37, Noise(64 * 37, 256, 2), true, -1, 8, true},
        {"interlaced, 3 rows", 5, 3, Noise(15, 4, 3), true, -1, 8, false},
        {"local table of 8 colours, code size 3", 40, 20, Noise(800, 8, 4), false, 2, 3, true},
        {"code size 2", 33, 9, Noise(297, 4, 5), false, 1, 2, true},
        {"long runs", 200, 200, runs, false, -1, 8, true},
        {"repeating pattern", 90, 30, pattern, false, -1, 4, true},
        {"one pixel", 1, 1, Bytes{7}, false, -1, 8, true},
        {"data for half the pixels", 100, 80, Bytes(noise.begin(), noise.begin() + 4000), false,
         -1, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifBuilder gif(c.width, c.height, 7);
        gif.Pixels(0, 0, c.width, c.height, c.pixels, c.interlaced, c.lct, c.codeSize).Trailer();
        const QImage ours = DecodeOurs(gif.bytes);
        ASSERT_EQ(ours.size(), QSize(c.width, c.height));
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const std::size_t at = std::size_t(y) * c.width + x;
                const int index = at < c.pixels.size() ? c.pixels[at] : 0; // the rest: the fill
                wrong += ours.pixel(x, y) != (0xFF000000u | GifBuilder::Colour(index));
            }
        EXPECT_EQ(wrong, 0);
        if (c.qtAgrees) {
            EXPECT_EQ(ours, DecodeQt(gif.bytes));
        }
    }
}

TEST(GifDecoder, refusesWhatCannotBeDecoded) {
    auto withCodeSize = [](int codeSize) {
        GifBuilder gif(4, 4);
        gif.Add({0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0, static_cast<std::uint8_t>(codeSize), 0x02, 0x4C,
                 0x01, 0x00});
        return gif.Trailer().bytes;
    };
    struct Case {
        const char* name;
        Bytes gif;
        bool described;
    } cases[] = {
        {"code size 0", withCodeSize(0), true},
        {"code size 9", withCodeSize(9), true},
        {"code size 12", withCodeSize(12), true},
        {"no data at all", [] {
             GifBuilder gif(4, 4);
             gif.Add({0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0, 0x02, 0x00});
             return gif.Trailer().bytes;
         }(), true},
        {"a first code that is no colour", [] {
             GifBuilder gif(4, 4);
             gif.Add({0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0, 0x02, 0x01, 0x07, 0x00}); // code 7
             return gif.Trailer().bytes;
         }(), true},
        {"no width", [] {
             GifBuilder gif(4, 4);
             return gif.ShortImage(0, 0, 0, 4).Trailer().bytes;
         }(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifImageDescriptor image;
        ASSERT_EQ(Describe(c.gif, image), c.described);
        std::uint8_t pixels[16] = {};
        EXPECT_FALSE(DecodeGifImage(c.gif.data(), static_cast<std::uint32_t>(c.gif.size()), image,
                                    pixels, 4, 0));
    }
    // A descriptor cut short is not read at all.
    GifBuilder cut(4, 4);
    cut.Add({0x2C, 0, 0, 0, 0, 4, 0});
    GifImageDescriptor image;
    EXPECT_FALSE(ReadGifImageDescriptor(cut.Data(), cut.Size(), cut.Size() - 7, image));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // Qt's GIF reader is a plug-in
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
