#pragma once

#include "picture/GifWalker.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// Applies a frame's disposal method to the composed surface: 2 fills the
// frame's rectangle with the background, 3 puts back the area saved before
// the frame was drawn (and drops the saved copy), any other does nothing.
void DisposeFrame(QImage& surface, const GifFrame& frame, const QColor& background, QImage& saved);
// Keeps the area a frame of disposal method 3 is about to cover.
void SaveFrameArea(const QImage& surface, const GifFrame& frame, QImage& saved);

// Previews a JPEG or GIF picture, plays an animated GIF on a thread of its
// own, and keeps an exact copy of the bytes last loaded for the upload.
// Everything but the animation runs on the user-interface thread.
//
// Memory: a GIF of a few kilobytes can announce a 65535 x 65535 screen or
// thousands of frames. Each animation frame is therefore kept at its own
// rectangle (only that part is ever drawn), never as a whole-screen image, and
// a load whose pixels would exceed the budget below is refused with a message,
// leaving the picture shown as it was. Sizes are taken from the headers, so an
// animation or a picture announcing too much is refused before any decoding.
// The budget also bounds how long a load keeps the user-interface thread busy.
class CPictureCtrl : public QWidget {
    Q_OBJECT
public:
    // Pixels a loaded picture may hold at once: the composed surface, the
    // still picture (or every frame at its own size, one byte per pixel) and
    // the area kept for disposal method 3. 2^26 pixels are at most 256 MiB; a
    // 24-megapixel photo (held twice: picture and surface) still fits.
    static constexpr std::uint64_t kPixelBudget = std::uint64_t{1} << 26;
    // Each frame's own bookkeeping, counted as pixels so that a flood of
    // 1 x 1 frames is bounded as well.
    static constexpr std::uint64_t kFrameOverheadPixels = 64;

    explicit CPictureCtrl(QWidget* parent = nullptr);
    ~CPictureCtrl() override;

    // The rectangle (in surface pixels) that is painted and into which every
    // picture is scaled, up to its right and bottom edges.
    void SetPaintRect(const QRect& rc);
    // Loads a picture file of at most `limit` bytes (0: no limit). Failures
    // before the bytes are read keep the previous picture.
    bool LoadFromFile(const QString& path, std::uint32_t limit);
    // Loads a picture from memory; the raw copy is kept even when decoding fails.
    bool LoadFromMemory(const QByteArray& contents);
    // Draws a still picture (true) or starts the animation (false).
    bool StartDisplay();
    // Ends the animation thread and waits for it, however long that takes.
    void StopAnimation();
    // Drops the picture, its frames, its surface and its raw bytes.
    void ClearPicture();
    std::uint32_t GetRawSize() const { return m_nDataSize; }
    // Counts every change of the raw bytes kept (a load that took new bytes,
    // a clearing): an owner compares it across a failed load to tell a
    // refused load, which changed nothing, from one that attached bytes it
    // could not decode.
    std::uint64_t RawGeneration() const { return m_nRawGeneration; }
    // Copies at most `limit` raw bytes into `dest`; -1 when there is nothing.
    std::int64_t CopyRawBytes(void* dest, std::uint32_t limit) const;

    // Another budget than kPixelBudget (tests, fuzzing); 0 restores it.
    void SetPixelBudget(std::uint64_t pixels);
    std::uint64_t PixelBudget() const { return m_nPixelBudget; }
    // Pixels held now by the surface, the still picture and the frames.
    std::uint64_t DecodedPixels() const;

    // Read-only views for the owner and for tests.
    bool IsAnimating() const { return m_thread.joinable(); }
    bool IsGif() const { return m_bIsGif; }
    bool HasStillPicture() const { return !m_picture.isNull(); }
    int FrameCount() const { return static_cast<int>(m_frames.size()); }
    int CurrentFrame() const { return m_nCurrentFrame.load(); }
    QRect PaintRect() const;
    QColor BackgroundColour() const { return m_clrBackground; }
    // A copy of the composed surface (null when there is none).
    QImage SurfaceSnapshot() const;

Q_SIGNALS:
    // On the user-interface thread, after the animation drew frame `index`.
    void FrameDrawn(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private Q_SLOTS:
    // Posted by the animation thread: repaint and report the frames drawn.
    void OnFramesDrawn();

private:
    struct Frame {
        QImage picture;
        GifFrame info;
    };

    // What a load will decode, worked out before anything is changed.
    struct LoadPlan;
    void PlanLoad(const QByteArray& contents, LoadPlan& plan);
    bool LoadGifFrames(const QByteArray& contents, const LoadPlan& plan);

    bool PrepareSurface(int cx, int cy);
    // Scales a picture into `target` (in picture coordinates) of the surface,
    // the whole picture area being scaled to the paint rectangle's right and
    // bottom edges; the caller holds m_surfaceMutex.
    bool RenderLocked(const QImage& picture, const QRect& target);
    void AnimationLoop();
    // Waits on the stop event; true when stopping was requested.
    bool WaitForStop(std::chrono::milliseconds time);

    QRect m_rcPaint; // guarded by m_surfaceMutex
    int m_nWidth = 0;
    int m_nHeight = 0;
    QColor m_clrBackground{Qt::white};
    std::atomic<int> m_nCurrentFrame{0};
    std::uint32_t m_nDataSize = 0;
    std::uint64_t m_nRawGeneration = 0;
    bool m_bIsGif = false;
    std::atomic<bool> m_bStopRequested{false};
    bool m_bSurfaceReady = false;

    mutable std::mutex m_surfaceMutex;
    QImage m_surface;                // guarded by m_surfaceMutex
    QImage m_saved;                  // area kept for disposal 3; guarded likewise
    std::vector<int> m_drawnPending; // frames drawn, not yet reported; guarded likewise

    std::thread m_thread;
    std::mutex m_stopMutex;
    std::condition_variable m_stopEvent;
    bool m_bStopSignalled = false; // guarded by m_stopMutex

    QImage m_picture;
    QRect m_stillRect; // where m_picture goes, in picture coordinates
    std::uint64_t m_nPixelBudget = kPixelBudget;
    CGifWalker m_walker;
    QByteArray m_rawCopy;
    std::vector<Frame> m_frames;
};
