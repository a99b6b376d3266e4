#include "picture/CPictureCtrl.h"

#include "picture/FrameTiming.h"
#include "platform/MessageBox.h"

#include <QFile>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <limits>
#include <new>

namespace {
QRect FrameRect(const GifFrame& frame) {
    return QRect(frame.left, frame.top, frame.width, frame.height);
}

std::uint16_t Word(const QByteArray& data, int at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(data[at]) |
                                      (static_cast<std::uint8_t>(data[at + 1]) << 8));
}
} // namespace

void DisposeFrame(QImage& surface, const GifFrame& frame, const QColor& background, QImage& saved) {
    if (surface.isNull())
        return;
    if (frame.disposal == 2) {
        QPainter painter(&surface);
        painter.fillRect(FrameRect(frame), background);
    } else if (frame.disposal == 3 && !saved.isNull()) {
        QPainter painter(&surface);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(frame.left, frame.top), saved);
        saved = QImage();
    }
}

void SaveFrameArea(const QImage& surface, const GifFrame& frame, QImage& saved) {
    saved = surface.isNull() ? QImage() : surface.copy(FrameRect(frame));
}

CPictureCtrl::CPictureCtrl(QWidget* parent) : QWidget(parent) {}

CPictureCtrl::~CPictureCtrl() {
    ClearPicture();
}

void CPictureCtrl::SetPaintRect(const QRect& rc) {
    std::lock_guard lock(m_surfaceMutex);
    m_rcPaint = rc;
}

QRect CPictureCtrl::PaintRect() const {
    std::lock_guard lock(m_surfaceMutex);
    return m_rcPaint;
}

QImage CPictureCtrl::SurfaceSnapshot() const {
    std::lock_guard lock(m_surfaceMutex);
    return m_surface.copy();
}

bool CPictureCtrl::LoadFromFile(const QString& path, std::uint32_t limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 length = file.size();
    if (limit != 0 && length > qint64{limit}) {
        platform::MessageBox(this, QString::fromUtf8("图片文件限制大小为:%1Bytes").arg(limit));
        return false;
    }
    // Byte counts are 32-bit throughout; anything larger cannot be kept whole.
    if (length > qint64{std::numeric_limits<std::uint32_t>::max()} ||
        length > qint64{std::numeric_limits<qsizetype>::max()})
        return false;
    QByteArray contents;
    try {
        contents.resize(static_cast<qsizetype>(length));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (file.read(contents.data(), length) != length)
        return false;
    file.close();
    return LoadFromMemory(contents);
}

bool CPictureCtrl::LoadFromMemory(const QByteArray& contents) {
    ClearPicture();
    if (contents.size() > qsizetype{std::numeric_limits<std::uint32_t>::max()})
        return false;
    const auto size = static_cast<std::uint32_t>(contents.size());
    // A private copy: the caller may free or change its block after the load.
    m_rawCopy = QByteArray(contents.constData(), contents.size());
    m_nDataSize = size;

    const auto* bytes = reinterpret_cast<const std::uint8_t*>(contents.constData());
    if (!IsGifData(bytes, size)) {
        m_picture = QImage::fromData(contents);
        if (m_picture.isNull())
            return false;
        m_nWidth = m_picture.width();
        m_nHeight = m_picture.height();
        return PrepareSurface(m_nWidth, m_nHeight);
    }

    m_bIsGif = true;
    // The logical screen descriptor is read only when it is all there.
    if (size < kGifHeaderSize)
        return false;
    const std::int32_t gctSize = GifGlobalColourTableSize(bytes, size);
    m_nWidth = Word(contents, 6);
    m_nHeight = Word(contents, 8);
    if (size < kGifHeaderSize + static_cast<std::uint32_t>(gctSize))
        return false;

    m_walker.Begin(bytes, size, gctSize);
    const int frames = m_walker.CountFrames();
    if (frames == 0) {
        m_walker.End();
        return false;
    }
    if (frames == 1) {
        m_walker.End();
        m_picture = QImage::fromData(contents);
        if (m_picture.isNull())
            return false;
        return PrepareSurface(m_nWidth, m_nHeight);
    }

    m_walker.ResetWalker();
    for (;;) {
        GifFrame info;
        const auto gif = m_walker.ExtractFrame(info);
        if (!gif)
            break;
        QImage picture = QImage::fromData(gif->data(), static_cast<int>(gif->size()), "GIF");
        if (picture.isNull())
            continue; // left out of the animation; the other frames play
        m_frames.push_back(Frame{std::move(picture), info});
    }
    m_walker.End();
    if (m_frames.empty())
        return false;
    if (m_frames.size() == 1) {
        // One frame left is no animation: show it as a still picture rather
        // than report a load that then draws nothing.
        m_picture = std::move(m_frames.front().picture);
        m_frames.clear();
    }
    return PrepareSurface(m_nWidth, m_nHeight);
}

bool CPictureCtrl::PrepareSurface(int cx, int cy) {
    resize(cx, cy);
    QImage surface(cx, cy, QImage::Format_ARGB32_Premultiplied);
    if (surface.isNull())
        return false;
    m_clrBackground = palette().color(QPalette::Button);
    surface.fill(palette().color(QPalette::Window));
    {
        std::lock_guard lock(m_surfaceMutex);
        m_surface = std::move(surface);
    }
    m_bSurfaceReady = true;
    return true;
}

bool CPictureCtrl::RenderLocked(const QImage& picture, const QRect& area) {
    if (picture.isNull() || m_surface.isNull())
        return false;
    // Scaled to the paint rectangle's right and bottom edges; with no paint
    // rectangle set, at the picture's own size rather than not at all.
    int right = m_rcPaint.x() + m_rcPaint.width();
    int bottom = m_rcPaint.y() + m_rcPaint.height();
    if (m_rcPaint.width() <= 0 || m_rcPaint.height() <= 0) {
        right = m_nWidth;
        bottom = m_nHeight;
    }
    QPainter painter(&m_surface);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect whole = picture.rect();
    const QRect source = area.isEmpty() ? whole : area.intersected(whole);
    if (source.isEmpty())
        return true;
    const double sx = double(right) / whole.width();
    const double sy = double(bottom) / whole.height();
    painter.drawImage(
        QRectF(source.x() * sx, source.y() * sy, source.width() * sx, source.height() * sy),
        picture, source);
    return true;
}

bool CPictureCtrl::StartDisplay() {
    if (!m_bSurfaceReady)
        return false;
    if (m_bIsGif && m_frames.size() > 1) {
        if (m_thread.joinable())
            return false; // already playing
        m_bStopRequested = false;
        m_thread = std::thread([this] { AnimationLoop(); });
        return false;
    }
    if (m_picture.isNull())
        return false;
    bool drawn;
    {
        std::lock_guard lock(m_surfaceMutex);
        drawn = RenderLocked(m_picture, QRect());
    }
    if (!drawn)
        return false;
    update();
    return true;
}

bool CPictureCtrl::WaitForStop(std::chrono::milliseconds time) {
    std::unique_lock lock(m_stopMutex);
    m_stopEvent.wait_for(lock, time, [this] { return m_bStopSignalled; });
    return m_bStopRequested.load();
}

void CPictureCtrl::AnimationLoop() {
    const int count = static_cast<int>(m_frames.size());
    int i = m_nCurrentFrame.load();
    if (i < 0 || i >= count)
        i = 0;
    {
        std::lock_guard lock(m_surfaceMutex);
        DisposeFrame(m_surface, m_frames[i].info, m_clrBackground, m_saved);
    }
    while (!m_bStopRequested.load()) {
        const Frame& frame = m_frames[i];
        if (!frame.picture.isNull()) {
            bool drawn;
            {
                std::lock_guard lock(m_surfaceMutex);
                if (frame.info.disposal == 3)
                    SaveFrameArea(m_surface, frame.info, m_saved);
                // Only the frame's own rectangle: Qt's reader fills the rest of the
                // logical screen with the background colour, which would wipe
                // what earlier frames left there.
                drawn = RenderLocked(frame.picture, FrameRect(frame.info));
            }
            if (drawn) {
                // The window is only touched on its own thread. The index
                // travels through m_drawnPending, not through the posted call,
                // so that the hand-over is visible to the race checker.
                {
                    std::lock_guard lock(m_surfaceMutex);
                    m_drawnPending.push_back(i);
                }
                QMetaObject::invokeMethod(this, "OnFramesDrawn", Qt::QueuedConnection);
            }
            if (m_bStopRequested.load())
                break;
            if (WaitForStop(FrameWait(frame.info.delay)))
                break;
            std::lock_guard lock(m_surfaceMutex);
            DisposeFrame(m_surface, frame.info, m_clrBackground, m_saved);
        }
        if (++i == count) {
            i = 0;
            std::lock_guard lock(m_surfaceMutex);
            if (!m_surface.isNull()) {
                QPainter painter(&m_surface);
                painter.fillRect(QRect(0, 0, m_nWidth, m_nHeight), m_clrBackground);
            }
        }
        m_nCurrentFrame.store(i);
    }
}

void CPictureCtrl::OnFramesDrawn() {
    std::vector<int> drawn;
    {
        std::lock_guard lock(m_surfaceMutex);
        drawn.swap(m_drawnPending);
    }
    if (drawn.empty())
        return;
    update();
    for (const int index : drawn)
        Q_EMIT FrameDrawn(index);
}

void CPictureCtrl::StopAnimation() {
    m_bStopRequested = true;
    {
        std::lock_guard lock(m_stopMutex);
        m_bStopSignalled = true;
    }
    m_stopEvent.notify_all();
    // Nothing the thread uses may go before it has ended, so no time limit.
    if (m_thread.joinable())
        m_thread.join();
    {
        // Notices of the run that just ended are not delivered any more.
        std::lock_guard lock(m_surfaceMutex);
        m_drawnPending.clear();
    }
    {
        std::lock_guard lock(m_stopMutex);
        m_bStopSignalled = false;
    }
    m_bStopRequested = false;
}

void CPictureCtrl::ClearPicture() {
    StopAnimation();
    m_rawCopy = QByteArray();
    m_picture = QImage();
    m_frames.clear(); // keeps its storage for the next load
    {
        std::lock_guard lock(m_surfaceMutex);
        m_surface = QImage();
        m_saved = QImage();
    }
    m_walker.End();
    m_bSurfaceReady = false;
    m_bIsGif = false;
    m_nCurrentFrame = 0;
    m_nDataSize = 0;
    m_clrBackground = QColor(Qt::white);
}

std::int64_t CPictureCtrl::CopyRawBytes(void* dest, std::uint32_t limit) const {
    const std::uint32_t n = std::min(limit, m_nDataSize);
    if (!dest || m_rawCopy.isNull() || n == 0)
        return -1;
    std::copy_n(m_rawCopy.constData(), n, static_cast<char*>(dest));
    return n;
}

void CPictureCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    std::lock_guard lock(m_surfaceMutex);
    if (m_surface.isNull())
        return;
    const QRect source = m_rcPaint.width() > 0 ? m_rcPaint : QRect(0, 0, m_nWidth, m_nHeight);
    painter.drawImage(QPoint(0, 0), m_surface, source);
}
