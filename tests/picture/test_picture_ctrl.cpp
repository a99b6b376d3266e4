// The picture control: loading with its size limit, the raw copy, still
// pictures and animations, and stopping the animation thread at any time.
#include "GifBuilder.h"
#include "picture/CPictureCtrl.h"
#include "platform/MessageBox.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QByteArray ToBytes(const GifBuilder& gif) {
    return QByteArray(reinterpret_cast<const char*>(gif.Data()), static_cast<qsizetype>(gif.Size()));
}

QByteArray Jpeg(int w, int h, const QColor& colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 100);
    return bytes;
}

// Full-screen frames of colours 1, 2, 3 with the given delay.
QByteArray ThreeFrames(int delay) {
    GifBuilder gif(6, 4);
    for (int i = 1; i <= 3; ++i)
        gif.Control(0x04, delay).Image(0, 0, 6, 4, i);
    return ToBytes(gif.Trailer());
}

QRgb Rgb(int builderColour) {
    return 0xFF000000u | GifBuilder::Colour(builderColour);
}

bool Near(QRgb a, QRgb b) { // JPEG is lossy
    return qAbs(qRed(a) - qRed(b)) < 8 && qAbs(qGreen(a) - qGreen(b)) < 8 &&
           qAbs(qBlue(a) - qBlue(b)) < 8;
}

} // namespace

class TestPictureCtrl : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CPictureCtrl> m_ctrl;
    QStringList m_messages;
    platform::MessageSink m_previousSink;
    std::unique_ptr<QTemporaryDir> m_dir;

    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the test file");
        return path;
    }

private Q_SLOTS:
    void init() {
        m_messages.clear();
        m_previousSink = platform::SetMessageSink(
            [this](QWidget*, const QString& text) { m_messages << text; });
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_ctrl = std::make_unique<CPictureCtrl>();
        m_ctrl->SetPaintRect(QRect(0, 0, 6, 4));
    }
    void cleanup() {
        m_ctrl.reset();
        platform::SetMessageSink(m_previousSink);
    }

    void shouldApplyTheByteLimitAndKeepThePreviousPictureWhenRefused_data() {
        QTest::addColumn<qint64>("fileSize");
        QTest::addColumn<uint>("limit");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("message");
        QTest::newRow("size equal to the limit") << qint64{3072000} << 3072000u << true << QString();
        QTest::newRow("one byte over the limit")
            << qint64{3072001} << 3072000u << false
            << QString::fromUtf8("图片文件限制大小为:3072000Bytes");
        QTest::newRow("limit 0 means none") << qint64{3072001} << 0u << true << QString();
        QTest::newRow("small limit") << qint64{2000} << 1999u << false
                                     << QString::fromUtf8("图片文件限制大小为:1999Bytes");
    }
    void shouldApplyTheByteLimitAndKeepThePreviousPictureWhenRefused() {
        QFETCH(qint64, fileSize);
        QFETCH(uint, limit);
        QFETCH(bool, loaded);
        QFETCH(QString, message);

        const QByteArray previous = ThreeFrames(5);
        QVERIFY(m_ctrl->LoadFromMemory(previous));
        // A JPEG padded after its end marker still decodes.
        QByteArray jpeg = Jpeg(8, 6, Qt::red);
        QVERIFY(jpeg.size() < fileSize);
        jpeg.append(QByteArray(fileSize - jpeg.size(), '\0'));
        const QString path = WriteFile(QStringLiteral("picture.jpg"), jpeg);

        QCOMPARE(m_ctrl->LoadFromFile(path, limit), loaded);
        if (loaded) {
            QVERIFY(m_messages.isEmpty());
            QCOMPARE(qint64{m_ctrl->GetRawSize()}, fileSize);
            QVERIFY(m_ctrl->HasStillPicture());
            QCOMPARE(m_ctrl->size(), QSize(8, 6));
        } else {
            QCOMPARE(m_messages, QStringList{message});
            QCOMPARE(qint64{m_ctrl->GetRawSize()}, qint64{previous.size()});
            QCOMPARE(m_ctrl->FrameCount(), 3);
        }
    }

    void shouldKeepThePreviousPictureSilentlyWhenTheFileIsMissing() {
        const QByteArray previous = ThreeFrames(5);
        QVERIFY(m_ctrl->LoadFromMemory(previous));
        QVERIFY(!m_ctrl->LoadFromFile(m_dir->filePath(QStringLiteral("absent.gif")), 3072000));
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(qint64{m_ctrl->GetRawSize()}, qint64{previous.size()});
        QCOMPARE(m_ctrl->FrameCount(), 3);
    }

    void shouldShowAOneFrameGifAsAStillPicture() {
        GifBuilder gif(6, 4);
        gif.Control(0x04, 10).Image(0, 0, 6, 4, 2).Trailer();
        const QString path = WriteFile(QStringLiteral("one.gif"), ToBytes(gif));
        QVERIFY(m_ctrl->LoadFromFile(path, 3072000));
        QVERIFY(m_ctrl->IsGif());
        QVERIFY(m_ctrl->HasStillPicture());
        QCOMPARE(m_ctrl->FrameCount(), 0);
        QVERIFY(m_ctrl->StartDisplay());
        QVERIFY(!m_ctrl->IsAnimating());
        const QImage surface = m_ctrl->SurfaceSnapshot();
        QCOMPARE(surface.size(), QSize(6, 4));
        QCOMPARE(surface.pixel(5, 3), Rgb(2));
    }

    void shouldScaleAStillPictureToThePaintRectangle() {
        // 4x4, red but for a blue last column, shown in a rectangle of 8x8:
        // only the top left quarter survives in the 4x4 surface, so the last
        // column of the surface is red where an unscaled copy would be blue.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x)
                image.setPixel(x, y, qRgb(255, 0, 0));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        m_ctrl->SetPaintRect(QRect(0, 0, 8, 8));
        QVERIFY(m_ctrl->LoadFromMemory(png));
        QVERIFY(m_ctrl->StartDisplay());
        const QImage surface = m_ctrl->SurfaceSnapshot();
        QCOMPARE(surface.size(), QSize(4, 4));
        QVERIFY(Near(surface.pixel(3, 3), qRgb(255, 0, 0)));
    }

    void shouldFailToDecodeButKeepTheRawBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text named .jpg") << QByteArray("this is not a picture\n");
        QTest::newRow("GIF header cut short") << QByteArray("GIF89a\x06\x00", 8);
        QTest::newRow("GIF without a frame")
            << QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00\x3b", 14);
        QTest::newRow("unknown GIF version") << QByteArray("GIF90a\x01\x00\x01\x00\x00\x00\x00\x3b", 14);
    }
    void shouldFailToDecodeButKeepTheRawBytes() {
        QFETCH(QByteArray, bytes);
        QVERIFY(m_ctrl->LoadFromMemory(ThreeFrames(5)));
        const QString path = WriteFile(QStringLiteral("note.jpg"), bytes);
        QVERIFY(!m_ctrl->LoadFromFile(path, 3072000));
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(qint64{m_ctrl->GetRawSize()}, qint64{bytes.size()});
        QByteArray copy(bytes.size(), '\0');
        QCOMPARE(m_ctrl->CopyRawBytes(copy.data(), 0x100000), qint64{bytes.size()});
        QCOMPARE(copy, bytes);
        QVERIFY(!m_ctrl->StartDisplay());
        QVERIFY(m_ctrl->SurfaceSnapshot().isNull());
        QCOMPARE(m_ctrl->FrameCount(), 0);
    }

    void shouldCopyAtMostTheLimitOrReportNothing_data() {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("buffer");
        QTest::addColumn<uint>("limit");
        QTest::addColumn<qint64>("result");
        const qint64 size = ThreeFrames(5).size();
        QTest::newRow("limit above the size") << true << true << 0x100000u << size;
        QTest::newRow("limit equal to the size") << true << true << uint(size) << size;
        QTest::newRow("limit below the size") << true << true << 10u << qint64{10};
        QTest::newRow("limit 0") << true << true << 0u << qint64{-1};
        QTest::newRow("no buffer") << true << false << 0x100000u << qint64{-1};
        QTest::newRow("nothing loaded") << false << true << 0x100000u << qint64{-1};
    }
    void shouldCopyAtMostTheLimitOrReportNothing() {
        QFETCH(bool, loaded);
        QFETCH(bool, buffer);
        QFETCH(uint, limit);
        QFETCH(qint64, result);
        const QByteArray gif = ThreeFrames(5);
        if (loaded)
            QVERIFY(m_ctrl->LoadFromMemory(gif));
        QByteArray out(gif.size() + 16, '\x7f');
        QCOMPARE(m_ctrl->CopyRawBytes(buffer ? out.data() : nullptr, limit), result);
        if (result > 0) {
            QCOMPARE(out.left(result), gif.left(result));
            QCOMPARE(out.at(result), '\x7f'); // nothing written past the count
        }
    }

    void shouldPlayTheFramesInOrderAndStopOnTheFrameShown() {
        QVERIFY(m_ctrl->LoadFromMemory(ThreeFrames(5)));
        QCOMPARE(m_ctrl->FrameCount(), 3);
        QSignalSpy drawn(m_ctrl.get(), &CPictureCtrl::FrameDrawn);
        QVERIFY(!m_ctrl->StartDisplay());
        QVERIFY(m_ctrl->IsAnimating());
        QTRY_VERIFY(drawn.count() >= 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(drawn.at(i).at(0).toInt(), i % 3);
        m_ctrl->StopAnimation();
        QVERIFY(!m_ctrl->IsAnimating());
        // Stopped during a frame's wait: that frame is what the surface shows.
        const int current = m_ctrl->CurrentFrame();
        QVERIFY(current >= 0 && current < 3);
        QCOMPARE(m_ctrl->SurfaceSnapshot().pixel(0, 0), Rgb(current + 1));
    }

    void shouldComposeAPartialFrameOverWhatEarlierFramesLeft() {
        GifBuilder gif(6, 4);
        gif.Control(0x04, 5).Image(0, 0, 6, 4, 1);
        gif.Control(0x04, 65535).Image(0, 0, 2, 2, 2); // stays until stopped
        QVERIFY(m_ctrl->LoadFromMemory(ToBytes(gif.Trailer())));
        QSignalSpy drawn(m_ctrl.get(), &CPictureCtrl::FrameDrawn);
        m_ctrl->StartDisplay();
        QTRY_VERIFY(drawn.count() >= 2);
        m_ctrl->StopAnimation();
        const QImage surface = m_ctrl->SurfaceSnapshot();
        QCOMPARE(surface.pixel(1, 1), Rgb(2));
        QCOMPARE(surface.pixel(5, 3), Rgb(1));
    }

    void shouldLeaveOutFramesThatCannotBeDecoded_data() {
        QTest::addColumn<QString>("frames"); // g: a good frame, b: one Qt refuses
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("animated");
        QTest::addColumn<bool>("still");
        QTest::newRow("one bad among three") << QStringLiteral("gbg") << true << 2 << false;
        QTest::newRow("one good left shows as a still") << QStringLiteral("bg") << true << 0 << true;
        QTest::newRow("none good") << QStringLiteral("bb") << false << 0 << false;
    }
    void shouldLeaveOutFramesThatCannotBeDecoded() {
        QFETCH(QString, frames);
        QFETCH(bool, loaded);
        QFETCH(int, animated);
        QFETCH(bool, still);
        GifBuilder gif(6, 4);
        for (const QChar kind : frames) {
            gif.Control(0x04, 5);
            if (kind == QLatin1Char('g'))
                gif.Image(0, 0, 6, 4, 3);
            else // an LZW code size of 14 is beyond the format's 12 bits
                gif.Add({0x2C, 0, 0, 0, 0, 6, 0, 4, 0, 0, 0x0E, 0x02, 0x7C, 0x01, 0x00});
        }
        const QByteArray bytes = ToBytes(gif.Trailer());
        QCOMPARE(m_ctrl->LoadFromMemory(bytes), loaded);
        QCOMPARE(m_ctrl->FrameCount(), animated);
        QCOMPARE(m_ctrl->HasStillPicture(), still);
        QCOMPARE(qint64{m_ctrl->GetRawSize()}, qint64{bytes.size()});
        QCOMPARE(m_ctrl->StartDisplay(), still);
        QCOMPARE(m_ctrl->IsAnimating(), animated > 1);
        if (loaded) {
            QTRY_COMPARE(m_ctrl->SurfaceSnapshot().pixel(2, 2), Rgb(3));
        }
    }

    void shouldAdvanceFramesThatHaveNoControlExtension() {
        GifBuilder gif(6, 4);
        gif.Image(0, 0, 6, 4, 1).Image(0, 0, 6, 4, 2).Trailer();
        QVERIFY(m_ctrl->LoadFromMemory(ToBytes(gif)));
        QSignalSpy drawn(m_ctrl.get(), &CPictureCtrl::FrameDrawn);
        m_ctrl->StartDisplay();
        QTRY_VERIFY(drawn.count() >= 3);
        QCOMPARE(drawn.at(1).at(0).toInt(), 1);
    }

    void shouldResumeFromTheCurrentFrameAcrossStartStopCycles() {
        QVERIFY(m_ctrl->LoadFromMemory(ThreeFrames(5)));
        QSignalSpy drawn(m_ctrl.get(), &CPictureCtrl::FrameDrawn);
        for (int cycle = 0; cycle < 25; ++cycle) {
            const int resumeAt = m_ctrl->CurrentFrame();
            drawn.clear();
            m_ctrl->StartDisplay();
            QTRY_VERIFY(!drawn.isEmpty());
            QCOMPARE(drawn.at(0).at(0).toInt(), resumeAt);
            if (cycle % 2)
                QTRY_VERIFY(drawn.count() >= 2); // let it move on now and then
            m_ctrl->StopAnimation();
            QVERIFY(!m_ctrl->IsAnimating());
        }
        // Stopping again, or without a thread, is harmless.
        m_ctrl->StopAnimation();
        QCOMPARE(m_ctrl->FrameCount(), 3);
    }

    void shouldClearEverythingDuringAnAnimation() {
        QVERIFY(m_ctrl->LoadFromMemory(ThreeFrames(5)));
        QSignalSpy drawn(m_ctrl.get(), &CPictureCtrl::FrameDrawn);
        m_ctrl->StartDisplay();
        QTRY_VERIFY(!drawn.isEmpty());
        m_ctrl->ClearPicture();
        QVERIFY(!m_ctrl->IsAnimating());
        QCOMPARE(m_ctrl->GetRawSize(), 0u);
        char byte = 0;
        QCOMPARE(m_ctrl->CopyRawBytes(&byte, 1), qint64{-1});
        QCOMPARE(m_ctrl->FrameCount(), 0);
        QVERIFY(m_ctrl->SurfaceSnapshot().isNull());
        QVERIFY(!m_ctrl->StartDisplay());
        QCOMPARE(m_ctrl->PaintRect(), QRect(0, 0, 6, 4));
        // Notices the thread posted before it ended are dropped.
        const auto seen = drawn.count();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(drawn.count(), seen);
        m_ctrl->grab(); // painting without a surface draws nothing, safely
    }

    void shouldStopTheAnimationWhenANewPictureIsLoadedOrTheControlDies() {
        QVERIFY(m_ctrl->LoadFromMemory(ThreeFrames(5)));
        QSignalSpy drawn(m_ctrl.get(), &CPictureCtrl::FrameDrawn);
        m_ctrl->StartDisplay();
        QTRY_VERIFY(!drawn.isEmpty());
        QVERIFY(m_ctrl->LoadFromMemory(Jpeg(4, 4, Qt::green)));
        QVERIFY(!m_ctrl->IsAnimating());
        QVERIFY(m_ctrl->StartDisplay());

        QVERIFY(m_ctrl->LoadFromMemory(ThreeFrames(5)));
        drawn.clear();
        m_ctrl->StartDisplay();
        QTRY_VERIFY(!drawn.isEmpty());
        m_ctrl->grab(); // paint while the thread draws
        m_ctrl.reset(); // the destructor joins the thread
    }

    void shouldApplyTheDisposalMethods_data() {
        QTest::addColumn<int>("disposal");
        QTest::addColumn<bool>("withSaved");
        QTest::addColumn<QColor>("inside");
        QTest::newRow("0 leaves the frame") << 0 << false << QColor(Qt::red);
        QTest::newRow("1 leaves the frame") << 1 << false << QColor(Qt::red);
        QTest::newRow("2 fills the background") << 2 << false << QColor(Qt::white);
        QTest::newRow("3 restores what was there") << 3 << true << QColor(Qt::gray);
        QTest::newRow("3 with nothing saved") << 3 << false << QColor(Qt::red);
        QTest::newRow("4 and above do nothing") << 4 << true << QColor(Qt::red);
    }
    void shouldApplyTheDisposalMethods() {
        QFETCH(int, disposal);
        QFETCH(bool, withSaved);
        QFETCH(QColor, inside);
        QImage surface(8, 8, QImage::Format_ARGB32_Premultiplied);
        surface.fill(Qt::gray);
        GifFrame frame;
        frame.left = 2;
        frame.top = 3;
        frame.width = 4;
        frame.height = 2;
        frame.disposal = disposal;
        QImage saved;
        if (withSaved)
            SaveFrameArea(surface, frame, saved);
        surface.fill(Qt::red); // the frame was drawn over everything
        DisposeFrame(surface, frame, QColor(Qt::white), saved);
        QCOMPARE(surface.pixelColor(2, 3), inside);
        QCOMPARE(surface.pixelColor(5, 4), inside);
        QCOMPARE(surface.pixelColor(1, 3), QColor(Qt::red)); // outside the frame
        QCOMPARE(surface.pixelColor(2, 5), QColor(Qt::red));
        if (disposal == 3)
            QVERIFY(saved.isNull()); // used once
    }
};

QTEST_MAIN(TestPictureCtrl)
#include "test_picture_ctrl.moc"
