// The picture control: loading with its size limit, the raw copy, still
// pictures and animations, and stopping the animation thread at any time.
// GoogleTest rather than Qt Test: Qt Test's watchdog thread is not visible
// to ThreadSanitizer, and this suite runs under it.
#include "GifBuilder.h"
#include "picture/CPictureCtrl.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Copies the builder's bytes with an explicit length, as a GIF contains zero bytes that a C string
// constructor would stop at. The result does not depend on the builder, which may be a local of
// the caller.
QByteArray ToBytes(const GifBuilder& gif) {
    return QByteArray(reinterpret_cast<const char*>(gif.Data()),
                      static_cast<qsizetype>(gif.Size()));
}

QByteArray Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 100);
    return bytes;
}

QByteArray Jpeg(int w, int h, const QColor& colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return Encode(image, "JPEG");
}

// Full-screen frames of colours 1, 2, 3 with the given delay.
QByteArray ThreeFrames(int delay) {
    // Control flags 0x04 mean disposal 1, leave the frame in place. Frames count from 0 and
    // colours from 1, so frame 0 shows colour 1; tests that check the surface against the current
    // frame build on that.
    GifBuilder gif(6, 4);
    for (int i = 1; i <= 3; ++i)
        gif.Control(0x04, delay).Image(0, 0, 6, 4, i);
    return ToBytes(gif.Trailer());
}

QRgb Rgb(int builderColour) {
    return 0xFF000000u | GifBuilder::Colour(builderColour);
}

bool Near(QRgb a, QRgb b) { // scaling blends
    return qAbs(qRed(a) - qRed(b)) < 8 && qAbs(qGreen(a) - qGreen(b)) < 8 &&
           qAbs(qBlue(a) - qBlue(b)) < 8;
}

// Serves the event loop until the condition holds; generous, not a time limit
// on the code under test.
template <class Condition> bool WaitFor(Condition condition) {
    // Returns as soon as the condition holds. The event loop has to run meanwhile, because the
    // animation thread's FrameDrawn notices arrive as posted events and a plain sleep would leave
    // the spies empty.
    return QTest::qWaitFor(condition, 20000);
}

// GoogleTest builds a new fixture for each test, so the control, the messages and the directory
// are not shared between tests.
class PictureCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Messages go to a list instead of a box that would wait for a user. The lambda captures
        // this, so the old sink has to be back before the fixture is gone.
        m_previousSink =
            platform::SetMessageSink([this](QWidget*, const QString& text) { m_messages << text; });
        ASSERT_TRUE(m_dir.isValid());
        m_ctrl = std::make_unique<CPictureCtrl>();
        // As large as the 6x4 test pictures, so they are drawn unscaled and their colours can be
        // compared exactly.
        m_ctrl->SetPaintRect(QRect(0, 0, 6, 4));
    }
    void TearDown() override {
        // The control goes first: its destructor ends the animation while the messages still have
        // their list. Only then is the sink put back.
        m_ctrl.reset();
        platform::SetMessageSink(m_previousSink);
    }

    // Animates the loaded picture until `frames` frames were drawn, stops it
    // and returns the surface (a null image when the frames never came).
    QImage SurfaceAfterFrames(int frames) {
        QSignalSpy drawn(m_ctrl.get(), &CPictureCtrl::FrameDrawn);
        m_ctrl->StartDisplay();
        const bool came = WaitFor([&] { return drawn.count() >= frames; });
        EXPECT_TRUE(came) << frames << " frames never drawn";
        // Stopping before the snapshot fixes what is on the surface. More frames than asked for
        // may have been drawn by then; a test that needs an exact frame gives it a long delay.
        m_ctrl->StopAnimation();
        return came ? m_ctrl->SurfaceSnapshot() : QImage();
    }

    // Opening for writing empties an existing file, so loops can reuse one name. The file is
    // closed when it goes out of scope, before the caller reads the path. EXPECT is used because
    // GoogleTest's ASSERT needs a function returning void.
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }

    std::unique_ptr<CPictureCtrl> m_ctrl;
    QStringList m_messages;
    platform::MessageSink m_previousSink;
    QTemporaryDir m_dir;
};

// The limit itself is still allowed: 3072000 bytes pass, 3072001 are refused with one message
// naming the limit.
TEST_F(PictureCtrlTest, appliesTheByteLimitAndKeepsThePreviousPictureWhenRefused) {
    struct Case {
        const char* name;
        qint64 fileSize;
        std::uint32_t limit;
        bool loaded;
        const char* message;
    } cases[] = {
        {"size equal to the limit", 3072000, 3072000, true, nullptr},
        {"one byte over the limit", 3072001, 3072000, false, "图片文件限制大小为:3072000Bytes"},
        {"limit 0 means none", 3072001, 0, true, nullptr},
        {"small limit", 2000, 1999, false, "图片文件限制大小为:1999Bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        const QByteArray previous = ThreeFrames(5);
        ASSERT_TRUE(m_ctrl->LoadFromMemory(previous));
        // A JPEG padded after its end marker still decodes.
        QByteArray jpeg = Jpeg(8, 6, Qt::red);
        ASSERT_LT(jpeg.size(), c.fileSize);
        jpeg.append(QByteArray(c.fileSize - jpeg.size(), '\0'));
        const QString path = WriteFile(QStringLiteral("picture.jpg"), jpeg);

        EXPECT_EQ(m_ctrl->LoadFromFile(path, c.limit), c.loaded);
        if (c.loaded) {
            EXPECT_TRUE(m_messages.isEmpty());
            EXPECT_EQ(qint64{m_ctrl->GetRawSize()}, c.fileSize);
            EXPECT_TRUE(m_ctrl->HasStillPicture());
            EXPECT_EQ(m_ctrl->size(), QSize(8, 6));
        } else {
            EXPECT_EQ(m_messages, QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(qint64{m_ctrl->GetRawSize()}, qint64{previous.size()});
            EXPECT_EQ(m_ctrl->FrameCount(), 3);
        }
    }
}

TEST_F(PictureCtrlTest, keepsThePreviousPictureSilentlyWhenTheFileIsMissing) {
    const QByteArray previous = ThreeFrames(5);
    ASSERT_TRUE(m_ctrl->LoadFromMemory(previous));
    // A file that cannot be opened is refused without a message, unlike one over the limit.
    EXPECT_FALSE(m_ctrl->LoadFromFile(m_dir.filePath(QStringLiteral("absent.gif")), 3072000));
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(qint64{m_ctrl->GetRawSize()}, qint64{previous.size()});
    EXPECT_EQ(m_ctrl->FrameCount(), 3);
}

TEST_F(PictureCtrlTest, showsAOneFrameGifAsAStillPicture) {
    GifBuilder gif(6, 4);
    gif.Control(0x04, 10).Image(0, 0, 6, 4, 2).Trailer();
    const QString path = WriteFile(QStringLiteral("one.gif"), ToBytes(gif));
    ASSERT_TRUE(m_ctrl->LoadFromFile(path, 3072000));
    EXPECT_TRUE(m_ctrl->IsGif());
    EXPECT_TRUE(m_ctrl->HasStillPicture());
    // FrameCount counts animation frames only; a single frame is kept as a still picture and gives
    // 0, although IsGif stays true.
    EXPECT_EQ(m_ctrl->FrameCount(), 0);
    // StartDisplay returns true when a still picture was drawn at once, with no animation running.
    // For an animation it returns false, so the result cannot be read as success or failure;
    // IsAnimating tells.
    EXPECT_TRUE(m_ctrl->StartDisplay());
    EXPECT_FALSE(m_ctrl->IsAnimating());
    const QImage surface = m_ctrl->SurfaceSnapshot();
    ASSERT_EQ(surface.size(), QSize(6, 4));
    EXPECT_EQ(surface.pixel(5, 3), Rgb(2));
}

TEST_F(PictureCtrlTest, scalesAStillPictureToThePaintRectangle) {
    // 4x4, red but for a blue last column, shown in a rectangle of 8x8: only
    // the top left quarter survives in the 4x4 surface, so the surface's last
    // column is red where an unscaled copy would be blue.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    m_ctrl->SetPaintRect(QRect(0, 0, 8, 8));
    ASSERT_TRUE(m_ctrl->LoadFromMemory(Encode(image, "PNG")));
    ASSERT_TRUE(m_ctrl->StartDisplay());
    const QImage surface = m_ctrl->SurfaceSnapshot();
    ASSERT_EQ(surface.size(), QSize(4, 4));
    // At twice the size, surface column 3 falls in source column 1 (3 / 2), away from the blue
    // column.
    EXPECT_TRUE(Near(surface.pixel(3, 3), qRgb(255, 0, 0)));
}

TEST_F(PictureCtrlTest, failsToDecodeButKeepsTheRawBytes) {
    // The lengths are given because the data contains zero bytes. In the last case both the screen
    // and the first image have width 0, so the width cannot be taken from either.
    const QByteArray cases[] = {
        QByteArray("this is not a picture\n"), QByteArray("GIF89a\x06\x00", 8), // header cut short
        QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00\x3b", 14),               // no frame
        QByteArray("GIF90a\x01\x00\x01\x00\x00\x00\x00\x3b", 14),               // unknown version
        ToBytes(GifBuilder(0, 0).ShortImage(2560, 512, 0, 776).Trailer()), // no width anywhere
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        // A good animation first, to show that undecodable data replaces it, where a file over the
        // limit would leave it alone.
        ASSERT_TRUE(m_ctrl->LoadFromMemory(ThreeFrames(5)));
        const QString path = WriteFile(QStringLiteral("note.jpg"), bytes);
        EXPECT_FALSE(m_ctrl->LoadFromFile(path, 3072000));
        EXPECT_TRUE(m_messages.isEmpty());
        EXPECT_EQ(qint64{m_ctrl->GetRawSize()}, qint64{bytes.size()});
        // Exactly as large as the raw data while the limit is far above it, so the copy has to
        // stop at the data's own size.
        QByteArray copy(bytes.size(), '\0');
        EXPECT_EQ(m_ctrl->CopyRawBytes(copy.data(), 0x100000), qint64{bytes.size()});
        EXPECT_EQ(copy, bytes);
        EXPECT_FALSE(m_ctrl->StartDisplay());
        EXPECT_TRUE(m_ctrl->SurfaceSnapshot().isNull());
        EXPECT_EQ(m_ctrl->FrameCount(), 0);
        EXPECT_EQ(m_ctrl->DecodedPixels(), 0u);
    }
}

TEST_F(PictureCtrlTest, copiesAtMostTheLimitOrReportsNothing) {
    const QByteArray gif = ThreeFrames(5);
    const auto size = static_cast<std::uint32_t>(gif.size());
    struct Case {
        const char* name;
        bool loaded;
        bool buffer;
        std::uint32_t limit;
        qint64 result;
    } cases[] = {
        {"limit above the size", true, true, 0x100000, size},
        {"limit equal to the size", true, true, size, size},
        {"limit below the size", true, true, 10, 10},
        {"limit 0", true, true, 0, -1},
        {"no buffer", true, false, 0x100000, -1},
        {"nothing loaded", false, true, 0x100000, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_ctrl->ClearPicture();
        if (c.loaded) {
            ASSERT_TRUE(m_ctrl->LoadFromMemory(gif));
        }
        // Sixteen spare bytes of a known value, so the byte after the longest copy still lies in
        // the buffer and shows an overrun.
        QByteArray out(gif.size() + 16, '\x7f');
        EXPECT_EQ(m_ctrl->CopyRawBytes(c.buffer ? out.data() : nullptr, c.limit), c.result);
        if (c.result > 0) {
            EXPECT_EQ(out.left(c.result), gif.left(c.result));
            EXPECT_EQ(out.at(c.result), '\x7f'); // nothing written past the count
        }
    }
}

TEST_F(PictureCtrlTest, playsTheFramesInOrderAndStopsOnTheFrameShown) {
    ASSERT_TRUE(m_ctrl->LoadFromMemory(ThreeFrames(5)));
    EXPECT_EQ(m_ctrl->FrameCount(), 3);
    QSignalSpy drawn(m_ctrl.get(), &CPictureCtrl::FrameDrawn);
    EXPECT_FALSE(m_ctrl->StartDisplay());
    EXPECT_TRUE(m_ctrl->IsAnimating());
    ASSERT_TRUE(WaitFor([&] { return drawn.count() >= 4; }));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(drawn.at(i).at(0).toInt(), i % 3);
    m_ctrl->StopAnimation();
    EXPECT_FALSE(m_ctrl->IsAnimating());
    // Stopped during a frame's wait: that frame is what the surface shows.
    const int current = m_ctrl->CurrentFrame();
    ASSERT_TRUE(current >= 0 && current < 3);
    EXPECT_EQ(m_ctrl->SurfaceSnapshot().pixel(0, 0), Rgb(current + 1));
}

TEST_F(PictureCtrlTest, composesAPartialFrameOverWhatEarlierFramesLeft) {
    GifBuilder gif(6, 4);
    gif.Control(0x04, 5).Image(0, 0, 6, 4, 1);
    // The 2x2 frame covers only the top left corner, so (5, 3) can hold colour 1 only if frame 0
    // is still underneath. Its delay of nearly eleven minutes outlasts the test.
    gif.Control(0x04, 65535).Image(0, 0, 2, 2, 2); // stays until stopped
    ASSERT_TRUE(m_ctrl->LoadFromMemory(ToBytes(gif.Trailer())));
    const QImage surface = SurfaceAfterFrames(2);
    ASSERT_FALSE(surface.isNull());
    EXPECT_EQ(surface.pixel(1, 1), Rgb(2));
    EXPECT_EQ(surface.pixel(5, 3), Rgb(1));
}

TEST_F(PictureCtrlTest, letsEarlierFramesShowThroughTransparentPixels) {
    struct Case {
        const char* name;
        int lct; // -1: the global table
    } cases[] = {{"global colour table", -1}, {"local colour table", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GifBuilder gif(6, 4);
        gif.Control(0x04, 5).Image(0, 0, 6, 4, 1);
        // Index 0 transparent; the frame stays until stopped.
        gif.Add({0x21, 0xF9, 0x04, 0x05, 0xFF, 0xFF, 0x00, 0x00});
        GifBuilder::Bytes pixels(4 * 2, 0);
        // Row by row in a 4-wide frame at (1, 1): index 0 is surface pixel (1, 1), index 7 is
        // column 3 of row 1, hence (4, 2). The other six stay transparent.
        pixels[0] = pixels[7] = 2;
        gif.Pixels(1, 1, 4, 2, pixels, false, c.lct, 2);
        ASSERT_TRUE(m_ctrl->LoadFromMemory(ToBytes(gif.Trailer())));
        const QImage surface = SurfaceAfterFrames(2);
        ASSERT_FALSE(surface.isNull());
        EXPECT_EQ(surface.pixel(1, 1), Rgb(2));
        EXPECT_EQ(surface.pixel(4, 2), Rgb(2));
        EXPECT_EQ(surface.pixel(2, 1), Rgb(1)); // transparent: frame 0 shows
        EXPECT_EQ(surface.pixel(0, 0), Rgb(1));
    }
}

TEST_F(PictureCtrlTest, fillsThePictureAreaWithTheBackgroundBeforeStartingOver) {
    GifBuilder gif(6, 4);
    // Frame 0 waits a full second, which gives the test time to stop on it. Neither frame covers
    // the whole picture, and both are left in place by disposal 1, so only the fill at the wrap
    // can remove frame 1.
    gif.Control(0x04, 100).Image(0, 0, 2, 2, 1); // a long wait on frame 0
    gif.Control(0x04, 5).Image(4, 2, 2, 2, 2);
    ASSERT_TRUE(m_ctrl->LoadFromMemory(ToBytes(gif.Trailer())));
    QSignalSpy drawn(m_ctrl.get(), &CPictureCtrl::FrameDrawn);
    // Stop once frame 0 came round again. Should the thread have moved on to
    // frame 1 before the stop, there is nothing to see: go round once more.
    for (int attempt = 0; attempt < 10; ++attempt) {
        drawn.clear();
        m_ctrl->StartDisplay();
        // A single draw of frame 0 could be the start of a run; another draw before it means the
        // picture has gone round. After a missed attempt the run resumes at frame 1, so 1 then 0
        // is enough.
        ASSERT_TRUE(WaitFor([&] { return drawn.count() >= 2 && drawn.last().at(0).toInt() == 0; }));
        m_ctrl->StopAnimation();
        if (m_ctrl->CurrentFrame() != 0)
            continue;
        const QImage surface = m_ctrl->SurfaceSnapshot();
        EXPECT_EQ(surface.pixelColor(5, 3), m_ctrl->BackgroundColour()); // frame 1 wiped
        EXPECT_EQ(surface.pixel(1, 1), Rgb(1));
        return;
    }
    FAIL() << "never stopped on frame 0 after a wrap";
}

TEST_F(PictureCtrlTest, leavesOutFramesThatCannotBeDecoded) {
    struct Case {
        const char* frames; // g: a good frame, b: one Qt refuses
        bool loaded;
        int animated;
        bool still;
    } cases[] = {
        {"gbg", true, 2, false},
        {"bg", true, 0, true}, // one good frame left shows as a still picture
        {"bb", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        GifBuilder gif(6, 4);
        for (const char* kind = c.frames; *kind; ++kind) {
            // The bad frame has correct block lengths, so the walk gets over it and only the
            // decoding fails; a frame after it can still be used.
            gif.Control(0x04, 5);
            if (*kind == 'g')
                gif.Image(0, 0, 6, 4, 3);
            else // an LZW code size of 14 is beyond the format's 12 bits
                gif.Add({0x2C, 0, 0, 0, 0, 6, 0, 4, 0, 0, 0x0E, 0x02, 0x7C, 0x01, 0x00});
        }
        const QByteArray bytes = ToBytes(gif.Trailer());
        EXPECT_EQ(m_ctrl->LoadFromMemory(bytes), c.loaded);
        EXPECT_EQ(m_ctrl->FrameCount(), c.animated);
        EXPECT_EQ(m_ctrl->HasStillPicture(), c.still);
        EXPECT_EQ(qint64{m_ctrl->GetRawSize()}, qint64{bytes.size()});
        EXPECT_EQ(m_ctrl->StartDisplay(), c.still);
        EXPECT_EQ(m_ctrl->IsAnimating(), c.animated > 1);
        if (c.loaded) {
            EXPECT_TRUE(WaitFor([&] { return m_ctrl->SurfaceSnapshot().pixel(2, 2) == Rgb(3); }));
        }
    }
}

TEST_F(PictureCtrlTest, advancesFramesThatHaveNoControlExtension) {
    GifBuilder gif(6, 4);
    gif.Image(0, 0, 6, 4, 1).Image(0, 0, 6, 4, 2).Trailer();
    ASSERT_TRUE(m_ctrl->LoadFromMemory(ToBytes(gif)));
    QSignalSpy drawn(m_ctrl.get(), &CPictureCtrl::FrameDrawn);
    m_ctrl->StartDisplay();
    // Without a control extension a frame has delay -1; that must still lead to a wait that ends,
    // or the second draw never comes.
    ASSERT_TRUE(WaitFor([&] { return drawn.count() >= 3; }));
    EXPECT_EQ(drawn.at(1).at(0).toInt(), 1);
}

TEST_F(PictureCtrlTest, resumesFromTheCurrentFrameAcrossStartStopCycles) {
    ASSERT_TRUE(m_ctrl->LoadFromMemory(ThreeFrames(5)));
    QSignalSpy drawn(m_ctrl.get(), &CPictureCtrl::FrameDrawn);
    for (int cycle = 0; cycle < 25; ++cycle) {
        SCOPED_TRACE(cycle);
        // CurrentFrame is kept over a stop and names the frame the next run draws first. It has to
        // be read before the start, since the running animation then changes it.
        const int resumeAt = m_ctrl->CurrentFrame();
        drawn.clear();
        m_ctrl->StartDisplay();
        ASSERT_TRUE(WaitFor([&] { return !drawn.isEmpty(); }));
        EXPECT_EQ(drawn.at(0).at(0).toInt(), resumeAt);
        // Two draws on odd rounds move the current frame along; otherwise each round could start
        // from the same frame, and a run that began at 0 every time would pass.
        if (cycle % 2) { // let it move on now and then
            ASSERT_TRUE(WaitFor([&] { return drawn.count() >= 2; }));
        }
        m_ctrl->StopAnimation();
        EXPECT_FALSE(m_ctrl->IsAnimating());
    }
    // Stopping again, without a thread, is harmless.
    m_ctrl->StopAnimation();
    EXPECT_EQ(m_ctrl->FrameCount(), 3);
}

// 1,000 starts and stops, some while a frame is being drawn, some after it,
// with a new load or a clear now and then: no deadlock, no race (TSan), no
// leak (LSan), and the notices of a stopped run never arrive.
TEST_F(PictureCtrlTest, startsAndStopsTheAnimationAThousandTimes) {
    GifBuilder gif(6, 4);
    // Disposals alternate between 3 and 2, so a stop may fall while the background fill or the
    // saved area is in use. The 2-wide strips start at 0 to 3 and overlap, so restoring has
    // something to bring back.
    for (int i = 0; i < 4; ++i)
        gif.Control(i % 2 ? 0x08 : 0x0C, 5).Image(i, 0, 2, 4, 1 + i % 3); // disposals 2 and 3
    const QByteArray bytes = ToBytes(gif.Trailer());
    ASSERT_TRUE(m_ctrl->LoadFromMemory(bytes));
    QSignalSpy drawn(m_ctrl.get(), &CPictureCtrl::FrameDrawn);
    for (int cycle = 0; cycle < 1000; ++cycle) {
        SCOPED_TRACE(cycle);
        // Rounds 99, 199 and so on load again; of these, 199, 399 up to 999 clear first, so that
        // both a replaced and an empty control are covered.
        if (cycle % 100 == 99) {
            if (cycle % 200 == 199)
                m_ctrl->ClearPicture();
            ASSERT_TRUE(m_ctrl->LoadFromMemory(bytes));
        }
        m_ctrl->StartDisplay();
        ASSERT_TRUE(m_ctrl->IsAnimating());
        // Every tenth round waits for a draw, other multiples of 3 paint at once, and the rest
        // stop immediately, so the stop meets the thread at different points.
        if (cycle % 10 == 0) {
            drawn.clear();
            ASSERT_TRUE(WaitFor([&] { return !drawn.isEmpty(); }));
        } else if (cycle % 3 == 0) {
            m_ctrl->grab(); // a paint while the thread may be drawing
        }
        m_ctrl->StopAnimation();
        ASSERT_FALSE(m_ctrl->IsAnimating());
        // Emptied after the stop, so a notice still queued from the ended run would be the only
        // thing to show up when the posted events are delivered.
        drawn.clear();
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(drawn.isEmpty());
    }
    EXPECT_EQ(m_ctrl->FrameCount(), 4);
}

TEST_F(PictureCtrlTest, clearsEverythingDuringAnAnimation) {
    ASSERT_TRUE(m_ctrl->LoadFromMemory(ThreeFrames(5)));
    QSignalSpy drawn(m_ctrl.get(), &CPictureCtrl::FrameDrawn);
    m_ctrl->StartDisplay();
    ASSERT_TRUE(WaitFor([&] { return !drawn.isEmpty(); }));
    // No stop beforehand: clearing has to end the thread itself, before the frames it draws from
    // are gone.
    m_ctrl->ClearPicture();
    EXPECT_FALSE(m_ctrl->IsAnimating());
    EXPECT_EQ(m_ctrl->GetRawSize(), 0u);
    char byte = 0;
    EXPECT_EQ(m_ctrl->CopyRawBytes(&byte, 1), -1);
    EXPECT_EQ(m_ctrl->FrameCount(), 0);
    EXPECT_TRUE(m_ctrl->SurfaceSnapshot().isNull());
    EXPECT_FALSE(m_ctrl->StartDisplay());
    EXPECT_EQ(m_ctrl->PaintRect(), QRect(0, 0, 6, 4));
    // Notices the thread posted before it ended are dropped.
    const auto seen = drawn.count();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(drawn.count(), seen);
    m_ctrl->grab(); // painting without a surface draws nothing, safely
}

TEST_F(PictureCtrlTest, stopsTheAnimationWhenANewPictureIsLoadedOrTheControlDies) {
    ASSERT_TRUE(m_ctrl->LoadFromMemory(ThreeFrames(5)));
    QSignalSpy drawn(m_ctrl.get(), &CPictureCtrl::FrameDrawn);
    m_ctrl->StartDisplay();
    ASSERT_TRUE(WaitFor([&] { return !drawn.isEmpty(); }));
    // A still picture over a running animation: the load ends the animation, and StartDisplay then
    // draws the picture itself and returns true.
    ASSERT_TRUE(m_ctrl->LoadFromMemory(Jpeg(4, 4, Qt::green)));
    EXPECT_FALSE(m_ctrl->IsAnimating());
    EXPECT_TRUE(m_ctrl->StartDisplay());

    ASSERT_TRUE(m_ctrl->LoadFromMemory(ThreeFrames(5)));
    drawn.clear();
    m_ctrl->StartDisplay();
    ASSERT_TRUE(WaitFor([&] { return !drawn.isEmpty(); }));
    m_ctrl->grab(); // paint while the thread draws
    m_ctrl.reset(); // the destructor joins the thread
}

// 2,000 frames of 1x1 on a 1000x1000 screen, as a 45 KB file: each frame is
// kept at its own pixel, and drawn there.
TEST_F(PictureCtrlTest, keepsEachFrameAtItsOwnRectangle) {
    constexpr int kFrames = 2000;
    GifBuilder gif(1000, 1000);
    for (int i = 0; i < kFrames; ++i)
        gif.Control(0x04, 5).Image(i % 1000, 10 * (i / 1000), 1, 1, 1 + i % 3);
    m_ctrl->SetPaintRect(QRect(0, 0, 1000, 1000));
    ASSERT_TRUE(m_ctrl->LoadFromMemory(ToBytes(gif.Trailer())));
    EXPECT_EQ(m_ctrl->FrameCount(), kFrames);
    EXPECT_EQ(m_ctrl->size(), QSize(1000, 1000));
    // One full screen and one pixel for each frame: 1,002,000. Keeping each frame at screen size
    // would take 2,000 times 1,000,000.
    EXPECT_EQ(m_ctrl->DecodedPixels(), std::uint64_t{1000 * 1000 + kFrames});

    const QImage surface = SurfaceAfterFrames(3);
    ASSERT_FALSE(surface.isNull());
    EXPECT_EQ(surface.pixel(0, 0), Rgb(1));
    EXPECT_EQ(surface.pixel(1, 0), Rgb(2));
    EXPECT_EQ(surface.pixel(0, 1), surface.pixel(999, 999)); // untouched fill
}

TEST_F(PictureCtrlTest, refusesAPictureOverThePixelBudgetAndKeepsThePreviousOne) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::uint64_t budget; // 0: the control's own
        std::uint64_t pixels; // what the picture would hold
        bool loaded;
    };
    // The need of an animation is the screen plus, for each frame, its own pixels and a fixed
    // overhead, so many tiny frames cannot slip under the budget. A still picture counts its
    // pixels twice: 2 * 8 * 6 = 96.
    const std::uint64_t perFrame = CPictureCtrl::kFrameOverheadPixels;
    auto huge = [] {
        GifBuilder gif(100, 100);
        gif.Control(0x04, 5).ShortImage(0, 0, 9000, 8000);
        gif.Control(0x04, 5).ShortImage(0, 0, 9000, 8000);
        return ToBytes(gif.Trailer());
    };
    auto hugeScreen = [] {
        GifBuilder gif(65535, 65535);
        return ToBytes(gif.Image(0, 0, 1, 1, 1).Trailer());
    };
    auto tinyFrames = [] {
        GifBuilder gif(10, 10);
        for (int i = 0; i < 200; ++i)
            gif.Control(0x04, 5).Image(i % 10, i / 20, 1, 1, 2);
        return ToBytes(gif.Trailer());
    };
    // The ull suffix makes 2 * 65535 * 65535 = 8,589,672,450 a 64-bit product; it would fit
    // neither int nor 32 unsigned bits. The pairs with a budget one short and exactly at the need
    // show that the budget itself is still allowed.
    const Case cases[] = {
        {"frames of 9000x8000", huge(), 0, 100 * 100 + 2 * (9000 * 8000 + perFrame), false},
        {"a still with a 65535x65535 screen", hugeScreen(), 0, 2 * 65535ull * 65535ull, false},
        {"many tiny frames, one over", tinyFrames(), 100 + 200 * (1 + perFrame) - 1,
         100 + 200 * (1 + perFrame), false},
        {"many tiny frames, at the budget", tinyFrames(), 100 + 200 * (1 + perFrame),
         100 + 200 * (1 + perFrame), true},
        {"a JPEG, one over", Jpeg(8, 6, Qt::red), 2 * 8 * 6 - 1, 2 * 8 * 6, false},
        {"a JPEG at the budget", Jpeg(8, 6, Qt::red), 2 * 8 * 6, 2 * 8 * 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        // Back to the control's own budget before the animation is loaded. The 95 left by the
        // first JPEG case would refuse it, as its screen and three frames alone take 4 * 24 = 96
        // pixels.
        m_ctrl->SetPixelBudget(0);
        const QByteArray previous = ThreeFrames(5);
        ASSERT_TRUE(m_ctrl->LoadFromMemory(previous));
        QSignalSpy drawn(m_ctrl.get(), &CPictureCtrl::FrameDrawn);
        m_ctrl->StartDisplay();
        m_ctrl->SetPixelBudget(c.budget);
        const std::uint64_t budget = c.budget ? c.budget : CPictureCtrl::kPixelBudget;
        // The JPEG cases use the .gif name too, and the one at the budget loads: the contents
        // decide, not the extension.
        const QString path = WriteFile(QStringLiteral("picture.gif"), c.bytes);

        EXPECT_EQ(m_ctrl->LoadFromFile(path, 3072000), c.loaded);
        if (c.loaded) {
            EXPECT_TRUE(m_messages.isEmpty());
            EXPECT_EQ(qint64{m_ctrl->GetRawSize()}, qint64{c.bytes.size()});
            // The overhead counts towards the budget but not as decoded pixels: the tiny frames
            // give 100 + 200 = 300.
            EXPECT_EQ(m_ctrl->DecodedPixels(), c.pixels - m_ctrl->FrameCount() * perFrame);
            continue;
        }
        EXPECT_EQ(m_messages,
                  QStringList{QString::fromUtf8("图片太大,无法预览:解码需要%1像素,上限为%2像素")
                                  .arg(c.pixels)
                                  .arg(budget)});
        // The animation shown before goes on, with its bytes.
        EXPECT_TRUE(m_ctrl->IsAnimating());
        EXPECT_EQ(m_ctrl->FrameCount(), 3);
        EXPECT_EQ(qint64{m_ctrl->GetRawSize()}, qint64{previous.size()});
        QByteArray raw(previous.size(), '\0');
        EXPECT_EQ(m_ctrl->CopyRawBytes(raw.data(), static_cast<std::uint32_t>(raw.size())),
                  qint64{previous.size()});
        EXPECT_EQ(raw, previous);
        // IsAnimating alone could be true for a stuck thread; a draw after the clear shows that it
        // still works.
        drawn.clear();
        EXPECT_TRUE(WaitFor([&] { return !drawn.isEmpty(); }));
        m_ctrl->StopAnimation();
    }
}

TEST_F(PictureCtrlTest, takesTheScreenSizeFromTheFirstFrameWhenTheScreenHasNone) {
    // Width and height are filled in separately: a 0x4 screen with a 3x2 first frame becomes 3x4,
    // a 5x0 one 5x2.
    struct Case {
        const char* name;
        int screenWidth;
        int screenHeight;
        int frames;
        QSize size;
    } cases[] = {
        {"0x0, one frame", 0, 0, 1, QSize(3, 2)},
        {"0x0, two frames", 0, 0, 2, QSize(3, 2)},
        {"no width only", 0, 4, 1, QSize(3, 4)},
        {"no height only", 5, 0, 2, QSize(5, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GifBuilder gif(c.screenWidth, c.screenHeight);
        for (int i = 0; i < c.frames; ++i)
            gif.Control(0x04, 5).Image(0, 0, 3, 2, 1 + i);
        m_ctrl->SetPaintRect(QRect(QPoint(0, 0), c.size));
        ASSERT_TRUE(m_ctrl->LoadFromMemory(ToBytes(gif.Trailer())));
        EXPECT_EQ(m_ctrl->size(), c.size);
        EXPECT_EQ(m_ctrl->FrameCount(), c.frames > 1 ? c.frames : 0);
        QSignalSpy drawn(m_ctrl.get(), &CPictureCtrl::FrameDrawn);
        EXPECT_EQ(m_ctrl->StartDisplay(), c.frames == 1);
        if (c.frames > 1) {
            ASSERT_TRUE(WaitFor([&] { return !drawn.isEmpty(); }));
            // Ends the run first so that the surface and CurrentFrame, read one after the other,
            // belong to the same frame.
            m_ctrl->StopAnimation();
        }
        const QImage surface = m_ctrl->SurfaceSnapshot();
        ASSERT_EQ(surface.size(), c.size);
        EXPECT_EQ(surface.pixel(2, 1), Rgb(1 + m_ctrl->CurrentFrame()));
    }
}

TEST(DisposeFrame, appliesEachDisposalMethod) {
    struct Case {
        const char* name;
        int disposal;
        bool withSaved;
        QColor inside;
    } cases[] = {
        {"0 leaves the frame", 0, false, Qt::red},
        {"1 leaves the frame", 1, false, Qt::red},
        {"2 fills the background", 2, false, Qt::white},
        {"3 restores what was there", 3, true, Qt::gray},
        {"3 with nothing saved", 3, false, Qt::red},
        {"4 and above do nothing", 4, true, Qt::red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage surface(8, 8, QImage::Format_ARGB32_Premultiplied);
        surface.fill(Qt::gray);
        GifFrame frame;
        // Covers x 2 to 5 and y 3 to 4, so the points checked below are two opposite corners and
        // two pixels just outside.
        frame.left = 2;
        frame.top = 3;
        frame.width = 4;
        frame.height = 2;
        frame.disposal = c.disposal;
        QImage saved;
        // Saved while the surface is still grey and before the frame is drawn; later there would
        // be only red to save.
        if (c.withSaved)
            SaveFrameArea(surface, frame, saved);
        surface.fill(Qt::red); // the frame was drawn over everything
        DisposeFrame(surface, frame, QColor(Qt::white), saved);
        EXPECT_EQ(surface.pixelColor(2, 3), c.inside);
        EXPECT_EQ(surface.pixelColor(5, 4), c.inside);
        EXPECT_EQ(surface.pixelColor(1, 3), QColor(Qt::red)); // outside the frame
        EXPECT_EQ(surface.pixelColor(2, 5), QColor(Qt::red));
        // A second use would bring back an outdated area, so the saved image is emptied by the
        // restore.
        if (c.disposal == 3) {
            EXPECT_TRUE(saved.isNull()); // used once
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // The control is a widget, and widgets need a QApplication, not just a QCoreApplication,
    // before the first is built.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
