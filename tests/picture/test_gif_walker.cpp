// The GIF walker over hand-built files: block lengths, frame fields, spans of
// the cut-out GIFs, damaged data, and the cut-out frames decoded by Qt.
#include "GifBuilder.h"
#include "picture/FrameTiming.h"
#include "picture/GifWalker.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A walker over a builder's bytes, started as the picture control starts it.
struct Walk {
    // Begin is given the member's own bytes rather than the argument's, so a test may hand over a
    // temporary or change the builder afterwards.
    explicit Walk(const Bytes& data) : bytes(data) {
        walker.Begin(
            bytes.data(), static_cast<std::uint32_t>(bytes.size()),
            GifGlobalColourTableSize(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        walker.ResetWalker();
    }
    // Rewinds first, so the list starts at the first frame wherever earlier calls left the walker.
    // The loop ends at the first empty result, which the trailer, the end of the data and a
    // damaged block all produce alike; a test tells them apart by the number of frames. Entries
    // are appended to frames, one for each returned GIF.
    std::vector<Bytes> ExtractAll(std::vector<GifFrame>* frames = nullptr) {
        walker.ResetWalker();
        std::vector<Bytes> out;
        for (;;) {
            GifFrame frame;
            auto gif = walker.ExtractFrame(frame);
            if (!gif)
                return out;
            out.push_back(*gif);
            if (frames)
                frames->push_back(frame);
        }
    }
    Bytes bytes;
    CGifWalker walker;
};

// Half-open range: the byte at to is left out, so the end of one block and the start of the next
// can be the same number. Needs from <= to <= b.size().
Bytes Slice(const Bytes& b, std::size_t from, std::size_t to) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
                 b.begin() + static_cast<std::ptrdiff_t>(to));
}

TEST(GifSignature, acceptsOnlyTheTwoKnownVersions) {
    struct Case {
        const char* bytes;
        bool gif;
    } cases[] = {{"GIF89a", true}, {"GIF87a", true},  {"GIF90a", false},
                 {"GIF89", false}, {"gif89a", false}, {"", false}};
    for (const auto& c : cases) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(c.bytes);
        // strlen leaves out the closing zero, so the five characters of GIF89 are checked with
        // length 5, too short for a signature.
        EXPECT_EQ(IsGifData(p, static_cast<std::uint32_t>(std::strlen(c.bytes))), c.gif) << c.bytes;
    }
}

TEST(GifWalker, firstBlockFollowsTheGlobalColourTable) {
    struct Case {
        int exponent;
        std::uint32_t firstBlock;
    } cases[] = {{-1, 13}, {0, 19}, {1, 25}, {7, 781}};
    // The signature and screen descriptor take 13 bytes, and a table of exponent e adds 3 *
    // 2^(e+1): 13 + 6 = 19 for 0, 13 + 12 = 25 for 1, 13 + 768 = 781 for 7. -1 stands for no
    // table.
    for (const auto& c : cases) {
        GifBuilder gif(4, 4, c.exponent);
        gif.Image(0, 0, 4, 4, 0).Trailer();
        Walk w(gif.bytes);
        EXPECT_EQ(w.walker.Offset(), c.firstBlock) << "exponent " << c.exponent;
        EXPECT_EQ(w.walker.ClassifyBlock(), GIF_BLOCK_IMAGE);
    }
}

TEST(GifWalker, classifiesBlocksByIntroducerAndLabel) {
    struct Case {
        Bytes tail;
        GifBlockKind kind;
    } cases[] = {
        {{0x21, 0xFF}, GIF_BLOCK_APPLICATION},
        {{0x21, 0xFE}, GIF_BLOCK_COMMENT},
        {{0x21, 0xF9}, GIF_BLOCK_CONTROL},
        {{0x21, 0x01}, GIF_BLOCK_PLAINTEXT},
        {{0x2C}, GIF_BLOCK_IMAGE},
        {{0x3B}, GIF_BLOCK_TRAILER},
        {{0x21, 0x02}, GIF_BLOCK_UNKNOWN},
        {{0x00}, GIF_BLOCK_UNKNOWN},
        {{0x21}, GIF_BLOCK_UNKNOWN}, // introducer as the data's last byte
        {{}, GIF_BLOCK_UNKNOWN},     // offset at the end of the data
    };
    for (const auto& c : cases) {
        // Without a colour table the header ends at 13, so the walker starts exactly on the tail.
        // The tails hold no lengths or data, since the kind follows from at most two bytes.
        GifBuilder gif(1, 1, -1);
        gif.bytes.insert(gif.bytes.end(), c.tail.begin(), c.tail.end());
        Walk w(gif.bytes);
        EXPECT_EQ(w.walker.ClassifyBlock(), c.kind) << "tail size " << c.tail.size();
    }
}

TEST(GifWalker, readsDelayDisposalAndGeometryOfEachFrame) {
    GifBuilder gif(20, 10);
    gif.Control(0x09, 5)
        .Image(1, 2, 3, 4, 1) // disposal bits 2-4 of 0x09 = 2
        .Image(5, 6, 7, 3, 2) // no control extension
        .Control(0x0C, 0x1234)
        .Image(0, 0, 20, 10, 3)
        .Trailer();
    Walk w(gif.bytes);
    std::vector<GifFrame> frames;
    ASSERT_EQ(w.ExtractAll(&frames).size(), 3u);
    // A frame without a control extension reports -1, not the 5 of the frame before it. 0x0C holds
    // 3 in bits 2-4, and 0x1234 needs both bytes of the delay, low byte first.
    struct Expect {
        int delay, disposal, left, top, width, height;
    } expect[] = {{5, 2, 1, 2, 3, 4}, {-1, 0, 5, 6, 7, 3}, {0x1234, 3, 0, 0, 20, 10}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].delay, expect[i].delay);
        EXPECT_EQ(frames[i].disposal, expect[i].disposal);
        EXPECT_EQ(frames[i].left, expect[i].left);
        EXPECT_EQ(frames[i].top, expect[i].top);
        EXPECT_EQ(frames[i].width, expect[i].width);
        EXPECT_EQ(frames[i].height, expect[i].height);
    }
}

TEST(GifWalker, commentBetweenFramesBelongsToNoSpanButInsideAFrameItIsCopied) {
    GifBuilder gif(4, 4);
    const std::size_t header = gif.bytes.size();
    gif.Application().Control(0, 10);
    // The control extension just added is 8 bytes long, so the frame's span starts 8 bytes back,
    // after the application block.
    const std::size_t frame0 = gif.bytes.size() - 8;
    gif.Image(0, 0, 4, 4, 1);
    const std::size_t frame0End = gif.bytes.size();
    gif.Comment("between frames");
    const std::size_t frame1 = gif.bytes.size();
    gif.Control(0, 10).Comment("inside the frame").Image(0, 0, 4, 4, 2);
    const std::size_t frame1End = gif.bytes.size();
    gif.Trailer();

    Walk w(gif.bytes);
    const auto cut = w.ExtractAll();
    ASSERT_EQ(cut.size(), 2u);
    const Bytes head = Slice(gif.bytes, 0, header);
    // A cut-out GIF is the original header with its colour table, the span and one trailer byte.
    auto expected = [&](std::size_t from, std::size_t to) {
        Bytes b = head;
        const Bytes span = Slice(gif.bytes, from, to);
        b.insert(b.end(), span.begin(), span.end());
        b.push_back(0x3B);
        return b;
    };
    EXPECT_EQ(cut[0], expected(frame0, frame0End));
    EXPECT_EQ(cut[1], expected(frame1, frame1End));
    // The extraction has used up the walker, yet both frames are counted: CountFrames starts from
    // the first block by itself.
    EXPECT_EQ(w.walker.CountFrames(), 2);
}

TEST(GifWalker, localColourTableMovesTheChainStart) {
    GifBuilder gif(4, 4, -1);
    const std::uint32_t at = gif.Size();
    gif.Image(0, 0, 4, 4, 1, /*lctExponent=*/2).Trailer();
    Walk w(gif.bytes);
    ASSERT_EQ(w.walker.Offset(), at);
    // L = 3 * 2^3 = 24: the min code size byte at 10 + 24, the chain at 11 + 24.
    const std::uint32_t chain = w.walker.GetSubBlocksLength(at + 11 + 24);
    ASSERT_GT(chain, 0u);
    EXPECT_EQ(w.walker.GetBlockLength(), 11 + 24 + chain);
    EXPECT_EQ(at + 11 + 24 + chain, gif.Size() - 1); // the trailer follows
    EXPECT_EQ(w.walker.CountFrames(), 1);
}

TEST(GifWalker, subBlockChainWithoutTerminatorInsideTheDataHasNoLength) {
    // In turn: data ending inside a sub-block, a full sub-block with no terminator after it, a
    // second sub-block cut short, and an offset with nothing behind it.
    const Bytes cases[] = {{0x03, 1, 2}, {0x03, 1, 2, 3}, {0x01, 9, 0x02, 1}, {}};
    for (const auto& chain : cases) {
        GifBuilder gif(1, 1, -1);
        gif.bytes.insert(gif.bytes.end(), chain.begin(), chain.end());
        Walk w(gif.bytes);
        EXPECT_EQ(w.walker.GetSubBlocksLength(13), 0u) << "chain size " << chain.size();
    }
    GifBuilder whole(1, 1, -1);
    // Length bytes and the terminator count too: (1 + 2) + (1 + 1) + 1 = 6.
    whole.Add({0x02, 7, 7, 0x01, 7, 0x00});
    EXPECT_EQ(Walk(whole.bytes).walker.GetSubBlocksLength(13), 6u);
}

TEST(GifWalker, blockRunningPastTheEndStopsTheWalkWhereItIs) {
    GifBuilder gif(4, 4);
    gif.Control(0, 10).Image(0, 0, 4, 4, 1);
    const std::uint32_t second = gif.Size();
    gif.Control(0, 10).Image(0, 0, 4, 4, 2);
    // Cut inside the second image's data: its chain has no terminator.
    gif.bytes.resize(gif.bytes.size() - 3);

    Walk w(gif.bytes);
    // SkipFrame takes the control extension and the image as one step and lands on the next
    // frame's control extension.
    EXPECT_EQ(w.walker.SkipFrame(), 1);
    EXPECT_EQ(w.walker.Offset(), second);
    ASSERT_EQ(w.walker.ClassifyBlock(), GIF_BLOCK_CONTROL);
    EXPECT_EQ(w.walker.AdvanceBlock(), 1);
    const std::uint32_t image = w.walker.Offset();
    // A refused step leaves the offset alone, so the walk cannot slip past the damage and take
    // image data for a block.
    EXPECT_EQ(w.walker.AdvanceBlock(), 0);
    EXPECT_EQ(w.walker.Offset(), image);
    // The second frame has its control extension but no complete image, so it is neither counted
    // nor extracted.
    EXPECT_EQ(w.walker.CountFrames(), 1);
    EXPECT_EQ(w.ExtractAll().size(), 1u);

    // A control extension cut short: its fixed 8 bytes do not fit.
    GifBuilder shortControl(4, 4);
    shortControl.Add({0x21, 0xF9, 0x04, 0x00});
    Walk s(shortControl.bytes);
    const std::uint32_t at = s.walker.Offset();
    EXPECT_EQ(s.walker.AdvanceBlock(), 0);
    EXPECT_EQ(s.walker.Offset(), at);
    GifFrame frame;
    EXPECT_FALSE(s.walker.ExtractFrame(frame).has_value());
}

TEST(GifWalker, fileWithoutTrailerYieldsAllItsCompleteFrames) {
    GifBuilder gif(4, 4);
    gif.Control(0, 10)
        .Image(0, 0, 4, 4, 1)
        .Image(0, 0, 4, 4, 2)
        .Control(4, 20)
        .Image(0, 0, 2, 2, 3);
    Walk w(gif.bytes);
    EXPECT_EQ(w.walker.CountFrames(), 3);
    EXPECT_EQ(w.walker.Offset(), gif.Size()); // the last block ends exactly at the end
    EXPECT_EQ(w.ExtractAll().size(), 3u);
    EXPECT_EQ(w.walker.Offset(), gif.Size());
}

TEST(GifWalker, cutOutFrameIsHeaderPlusSpanPlusTrailer) {
    GifBuilder gif(10, 10, 7);
    gif.Control(0x04, 10);
    // An image block of exactly 1000 bytes: 11 fixed bytes and a 989-byte chain
    // (three full sub-blocks, one of 219 bytes, the terminator).
    gif.Add({0x2C, 0, 0, 0, 0, 10, 0, 10, 0, 0x00, 0x08});
    // Each round adds a length byte and 255 data bytes, the largest sub-block there is: 3 * 256 +
    // 220 + 1 = 989. The filler is not meant to decode, which does not matter here, as the walk
    // goes by the length bytes.
    for (int i = 0; i < 3; ++i) {
        gif.bytes.push_back(255);
        gif.bytes.insert(gif.bytes.end(), 255, 0xAA);
    }
    gif.bytes.push_back(219);
    gif.bytes.insert(gif.bytes.end(), 219, 0x55);
    gif.bytes.push_back(0);
    gif.Trailer();
    ASSERT_EQ(gif.Size(), 13u + 768 + 8 + 1000 + 1);

    Walk w(gif.bytes);
    GifFrame frame;
    auto cut = w.walker.ExtractFrame(frame);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->size(), 13u + 768 + 1008 + 1);
    EXPECT_EQ(cut->back(), 0x3B);
    EXPECT_EQ(*cut, gif.bytes);                             // here the frame is the whole file
    EXPECT_FALSE(w.walker.ExtractFrame(frame).has_value()); // then the trailer
}

TEST(GifWalker, plainTextFrameCarriesNoGeometry) {
    GifBuilder gif(8, 8);
    gif.Control(0, 10).PlainText().Image(0, 0, 8, 8, 1).Trailer();
    Walk w(gif.bytes);
    EXPECT_EQ(w.walker.CountFrames(), 2);
    GifFrame frame;
    // Stale values, to show that ExtractFrame resets the geometry for plain text rather than
    // leaving what was there.
    frame.left = frame.top = frame.width = frame.height = 77;
    // CountFrames has walked to the end, so the walker has to go back before a frame can be cut
    // out.
    w.walker.ResetWalker();
    ASSERT_TRUE(w.walker.ExtractFrame(frame).has_value());
    EXPECT_EQ(frame.delay, 10);
    EXPECT_EQ(frame.width, 0);
    EXPECT_EQ(frame.left, 0);
}

// Begin was never called: each call has to report failure or an unknown block.
TEST(GifWalker, everyOperationFailsWithoutData) {
    CGifWalker walker;
    GifFrame frame;
    EXPECT_EQ(walker.AdvanceBlock(), 0);
    EXPECT_EQ(walker.SkipFrame(), 0);
    EXPECT_FALSE(walker.ExtractFrame(frame).has_value());
    EXPECT_EQ(walker.ClassifyBlock(), GIF_BLOCK_UNKNOWN);
}

TEST(GifWalker, everyCutOutFrameDecodesToTheLogicalScreen) {
    GifBuilder gif(24, 16, 1);
    gif.Application()
        .Control(0x04, 10)
        .Image(0, 0, 24, 16, 1)
        .Comment("x")
        .Control(0x08, 10)
        .Image(4, 2, 8, 6, 2)
        .Image(10, 8, 6, 4, 3, /*lctExponent=*/1)
        .Control(0x0C, 10)
        .Comment("y")
        .Image(20, 12, 4, 4, 0)
        .Trailer();
    Walk w(gif.bytes);
    std::vector<GifFrame> frames;
    const auto cut = w.ExtractAll(&frames);
    ASSERT_EQ(cut.size(), 4u);
    for (std::size_t i = 0; i < cut.size(); ++i) {
        SCOPED_TRACE(i);
        const QImage image =
            QImage::fromData(cut[i].data(), static_cast<int>(cut[i].size()), "GIF");
        ASSERT_FALSE(image.isNull());
        // The second frame covers only 8x6 of the picture, but each cut-out keeps the full header,
        // so Qt decodes all of them at 24x16.
        EXPECT_EQ(image.size(), QSize(24, 16));
        // The frame's own pixels carry its colour.
        const QRgb inside = image.pixel(frames[i].left, frames[i].top);
        const std::uint32_t colour = GifBuilder::Colour(i == 3 ? 0 : static_cast<int>(i) + 1);
        EXPECT_EQ(inside & 0xFFFFFF, colour);
    }
}

// Delays count hundredths of a second, ten milliseconds each: 5 gives 50 and 65535 gives 655350.
// Below 5, including the -1 of a frame without a control extension, the wait is 100 ms, so a delay
// of 4 waits longer than one of 5.
TEST(FrameWait, followsTheDelayFromFiveHundredthsOn) {
    struct Case {
        std::int32_t delay;
        long long ms;
    } cases[] = {{-1, 100}, {0, 100}, {4, 100}, {5, 50}, {10, 100}, {65535, 655350}};
    for (const auto& c : cases)
        EXPECT_EQ(FrameWait(c.delay).count(), c.ms) << "delay " << c.delay;
}

} // namespace

int main(int argc, char** argv) {
    // Qt's image readers are plugins, found through the application object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
