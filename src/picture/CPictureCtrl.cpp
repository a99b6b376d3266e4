#include "picture/CPictureCtrl.h"

#include "picture/FrameTiming.h"
#include "picture/GifDecoder.h"
#include "platform/MessageBox.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cstring>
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
        platform::MessageBox(this, tr("图片文件限制大小为:%1Bytes").arg(limit));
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

struct CPictureCtrl::LoadPlan {
    enum class Kind {
        Undecodable, // no decoding will be tried: the load fails, the raw copy stays
        Still,       // anything but a GIF, decoded whole
        GifStill,    // a GIF of one frame, decoded whole
        GifFrames,   // a GIF of several frames, each decoded at its own rectangle
    };
    Kind kind = Kind::Undecodable;
    bool isGif = false;
    bool screenRead = false; // width and height come from a GIF's screen descriptor
    int width = 0;
    int height = 0;
    bool screenFromFrame = false; // the screen had no width or height of its own
    std::int32_t gctSize = 0;
    struct Span {
        GifFrame info;
        CGifWalker::FrameSpan blocks;
    };
    std::vector<Span> frames;
    std::uint64_t pixels = 0; // what the picture will hold once decoded
    QImage still;             // a still picture, decoded
};

namespace {
void PutWord(char* at, int value) {
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>((value >> 8) & 0xFF);
}

std::uint64_t Area(std::uint64_t width, std::uint64_t height) {
    return width * height;
}

std::uint64_t Area(const QImage& image) {
    return image.isNull() ? 0 : Area(image.width(), image.height());
}
} // namespace

void CPictureCtrl::PlanLoad(const QByteArray& contents, LoadPlan& plan) {
    using Kind = LoadPlan::Kind;
    const auto size = static_cast<std::uint32_t>(contents.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(contents.constData());
    if (!IsGifData(bytes, size)) {
        plan.kind = Kind::Still;
        // The size from the file's header, without decoding; the picture and
        // the surface both hold it.
        QBuffer buffer;
        buffer.setData(contents);
        buffer.open(QIODevice::ReadOnly);
        const QSize announced = QImageReader(&buffer).size();
        if (announced.isValid()) {
            plan.pixels = 2 * Area(announced.width(), announced.height());
            if (plan.pixels > m_nPixelBudget)
                return;
        }
        // Not every format announces its size: decoded here, before anything
        // is changed, and counted as it came out.
        plan.still = QImage::fromData(contents);
        plan.pixels = 2 * Area(plan.still);
        return;
    }

    plan.isGif = true;
    // The logical screen descriptor is read only when it is all there.
    if (size < kGifHeaderSize)
        return;
    plan.gctSize = GifGlobalColourTableSize(bytes, size);
    plan.width = Word(contents, 6);
    plan.height = Word(contents, 8);
    plan.screenRead = true;
    if (size < kGifHeaderSize + static_cast<std::uint32_t>(plan.gctSize))
        return;

    // One pass over the blocks finds every frame's place and size; nothing is
    // copied or decoded before the budget has been checked.
    m_walker.Begin(bytes, size, plan.gctSize);
    m_walker.ResetWalker();
    LoadPlan::Span span;
    while (m_walker.NextFrame(span.info, span.blocks))
        plan.frames.push_back(span);
    m_walker.End();
    if (plan.frames.empty())
        return;

    // A screen without width or height takes the first frame's size, as
    // browsers and other decoders do, rather than leaving nothing to draw on.
    const GifFrame& first = plan.frames.front().info;
    if (plan.width == 0 || plan.height == 0) {
        plan.screenFromFrame = true;
        if (plan.width == 0)
            plan.width = first.width;
        if (plan.height == 0)
            plan.height = first.height;
    }
    if (plan.width == 0 || plan.height == 0)
        return; // still nothing to draw on
    const std::uint64_t screen = Area(plan.width, plan.height);
    if (plan.frames.size() == 1) {
        plan.kind = Kind::GifStill;
        plan.pixels = 2 * screen;
        if (plan.pixels > m_nPixelBudget)
            return;
        // Decoded whole, by Qt's reader, whose image need not be the size of
        // the screen: counted as it came out.
        QByteArray whole = contents;
        if (plan.screenFromFrame) {
            PutWord(whole.data() + 6, plan.width);
            PutWord(whole.data() + 8, plan.height);
        }
        plan.still = QImage::fromData(whole, "GIF");
        plan.pixels = screen + Area(plan.still);
        return;
    }
    plan.kind = Kind::GifFrames;
    std::uint64_t frames = 0;
    std::uint64_t saved = 0;
    for (const LoadPlan::Span& frame : plan.frames) {
        const std::uint64_t area = Area(frame.info.width, frame.info.height);
        frames += area + kFrameOverheadPixels;
        if (frame.info.disposal == 3)
            saved = std::max(saved, area);
    }
    plan.pixels = screen + frames + saved;
}

bool CPictureCtrl::LoadFromMemory(const QByteArray& contents) {
    using Kind = LoadPlan::Kind;
    if (contents.size() > qsizetype{std::numeric_limits<std::uint32_t>::max()}) {
        ClearPicture();
        return false;
    }
    LoadPlan plan;
    PlanLoad(contents, plan);
    if (plan.pixels > m_nPixelBudget) {
        // Refused like a file over the byte limit: the previous picture stays.
        platform::MessageBox(this, tr("图片太大,无法预览:解码需要%1像素,上限为%2像素")
                                       .arg(plan.pixels)
                                       .arg(m_nPixelBudget));
        return false;
    }

    ClearPicture();
    // A private copy: the caller may free or change its block after the load.
    m_rawCopy = QByteArray(contents.constData(), contents.size());
    m_nDataSize = static_cast<std::uint32_t>(contents.size());
    ++m_nRawGeneration;
    m_bIsGif = plan.isGif;
    if (plan.screenRead) {
        m_nWidth = plan.width;
        m_nHeight = plan.height;
    }

    switch (plan.kind) {
    case Kind::Undecodable:
        return false;
    case Kind::Still:
        m_picture = std::move(plan.still);
        if (m_picture.isNull())
            return false;
        m_nWidth = m_picture.width();
        m_nHeight = m_picture.height();
        m_stillRect = QRect(0, 0, m_nWidth, m_nHeight);
        return PrepareSurface(m_nWidth, m_nHeight);
    case Kind::GifStill:
        m_picture = std::move(plan.still);
        if (m_picture.isNull())
            return false;
        m_stillRect = QRect(0, 0, m_nWidth, m_nHeight);
        return PrepareSurface(m_nWidth, m_nHeight);
    case Kind::GifFrames:
        break;
    }
    return LoadGifFrames(contents, plan) && PrepareSurface(m_nWidth, m_nHeight);
}

bool CPictureCtrl::LoadGifFrames(const QByteArray& contents, const LoadPlan& plan) {
    // Each frame is decoded at its own rectangle, one palette index per
    // pixel, and drawn at its position when its turn comes.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(contents.constData());
    const auto size = static_cast<std::uint32_t>(contents.size());
    auto colourTable = [&](std::uint32_t at, int colours, int transparent) {
        QList<QRgb> table(256, qRgb(0, 0, 0));
        for (int i = 0; i < colours; ++i) {
            const std::uint8_t* rgb = bytes + at + 3 * static_cast<std::uint32_t>(i);
            table[i] = qRgb(rgb[0], rgb[1], rgb[2]);
        }
        if (transparent >= 0)
            table[transparent] = qRgba(0, 0, 0, 0);
        return table;
    };
    // Frames without a table of their own and without transparency share one.
    const QList<QRgb> global = colourTable(kGifHeaderSize, plan.gctSize / 3, -1);
    m_frames.reserve(plan.frames.size());
    for (const LoadPlan::Span& frame : plan.frames) {
        GifImageDescriptor image;
        if (!ReadGifImageDescriptor(bytes, size, frame.blocks.render, image))
            continue; // a plain text frame: nothing this control can draw
        // The control extension, when there is one, opens the frame's span.
        int transparent = -1;
        if (frame.info.delay != -1 && (bytes[frame.blocks.start + 3] & 0x01))
            transparent = bytes[frame.blocks.start + 6];
        QImage picture(image.width, image.height, QImage::Format_Indexed8);
        if (picture.isNull() ||
            !DecodeGifImage(bytes, size, image, picture.bits(), picture.bytesPerLine(),
                            static_cast<std::uint8_t>(transparent >= 0 ? transparent : 0)))
            continue; // left out of the animation; the other frames play
        if (image.colours > 0)
            picture.setColorTable(colourTable(image.colourTableAt, image.colours, transparent));
        else if (transparent >= 0)
            picture.setColorTable(colourTable(kGifHeaderSize, plan.gctSize / 3, transparent));
        else
            picture.setColorTable(global);
        m_frames.push_back(Frame{std::move(picture), frame.info});
    }
    if (m_frames.empty())
        return false;
    if (m_frames.size() == 1) {
        // One frame left is no animation: show it as a still picture rather
        // than report a load that then draws nothing.
        const Frame& only = m_frames.front();
        m_stillRect = QRect(QPoint(only.info.left, only.info.top), only.picture.size());
        m_picture = std::move(m_frames.front().picture);
        m_frames.clear();
    }
    return true;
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

bool CPictureCtrl::RenderLocked(const QImage& picture, const QRect& target) {
    if (picture.isNull() || m_surface.isNull() || m_nWidth <= 0 || m_nHeight <= 0)
        return false;
    // The picture area is scaled to the paint rectangle's right and bottom
    // edges; with no paint rectangle set, drawn at its own size rather than
    // not at all.
    int right = m_rcPaint.x() + m_rcPaint.width();
    int bottom = m_rcPaint.y() + m_rcPaint.height();
    if (m_rcPaint.width() <= 0 || m_rcPaint.height() <= 0) {
        right = m_nWidth;
        bottom = m_nHeight;
    }
    if (target.isEmpty())
        return true;
    const double sx = double(right) / m_nWidth;
    const double sy = double(bottom) / m_nHeight;
    QPainter painter(&m_surface);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(
        QRectF(target.x() * sx, target.y() * sy, target.width() * sx, target.height() * sy),
        picture, picture.rect());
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
        drawn = RenderLocked(m_picture, m_stillRect);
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
                drawn = RenderLocked(frame.picture,
                                     QRect(QPoint(frame.info.left, frame.info.top),
                                           frame.picture.size()));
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
    m_stillRect = QRect();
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
    ++m_nRawGeneration;
    m_clrBackground = QColor(Qt::white);
}

void CPictureCtrl::SetPixelBudget(std::uint64_t pixels) {
    m_nPixelBudget = pixels != 0 ? pixels : kPixelBudget;
}

std::uint64_t CPictureCtrl::DecodedPixels() const {
    // The frames are only read by the animation thread, never changed under it.
    std::uint64_t total = Area(m_picture);
    for (const Frame& frame : m_frames)
        total += Area(frame.picture);
    std::lock_guard lock(m_surfaceMutex);
    return total + Area(m_surface) + Area(m_saved);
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
