#include "picture/GifWalker.h"

#include <cstring>

namespace {
constexpr std::uint8_t kExtensionIntroducer = 0x21;
constexpr std::uint8_t kImageSeparator = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;

// The fixed parts before each block's sub-block chain; the block-size byte
// inside an extension is deliberately not trusted.
constexpr std::uint64_t kApplicationFixed = 14;
constexpr std::uint64_t kCommentFixed = 2;
constexpr std::int64_t kControlLength = 8;
constexpr std::uint64_t kPlainTextFixed = 15;
constexpr std::uint64_t kImageFixed = 11;

std::int32_t ColourTableSize(std::uint8_t packed) {
    if (!(packed & 0x80))
        return 0;
    return 3 * (1 << ((packed & 0x07) + 1));
}
} // namespace

bool IsGifData(const std::uint8_t* data, std::uint32_t size) {
    if (!data || size < 6)
        return false;
    if (std::memcmp(data, "GIF", 3) != 0)
        return false;
    return std::memcmp(data + 3, "87a", 3) == 0 || std::memcmp(data + 3, "89a", 3) == 0;
}

std::int32_t GifGlobalColourTableSize(const std::uint8_t* data, std::uint32_t size) {
    if (!data || size < kGifHeaderSize)
        return 0;
    return ColourTableSize(data[10]);
}

void CGifWalker::Begin(const std::uint8_t* data, std::uint32_t size, std::int32_t gctSize) {
    m_pData = data;
    m_nDataSize = data ? size : 0;
    m_nGctSize = gctSize < 0 ? 0 : gctSize;
    m_nOffset = 0;
}

void CGifWalker::End() {
    m_pData = nullptr;
    m_nDataSize = 0;
    m_nOffset = 0;
    m_nGctSize = 0;
}

void CGifWalker::ResetWalker() {
    m_nOffset = kGifHeaderSize + static_cast<std::uint32_t>(m_nGctSize);
}

GifBlockKind CGifWalker::ClassifyBlock() const {
    if (!m_pData || m_nOffset >= m_nDataSize)
        return GIF_BLOCK_UNKNOWN;
    switch (ByteAt(m_nOffset)) {
    case kTrailer:
        return GIF_BLOCK_TRAILER;
    case kImageSeparator:
        return GIF_BLOCK_IMAGE;
    case kExtensionIntroducer:
        if (!Has(m_nOffset, 2))
            return GIF_BLOCK_UNKNOWN;
        switch (ByteAt(m_nOffset + 1)) {
        case 0xFF:
            return GIF_BLOCK_APPLICATION;
        case 0xFE:
            return GIF_BLOCK_COMMENT;
        case 0xF9:
            return GIF_BLOCK_CONTROL;
        case 0x01:
            return GIF_BLOCK_PLAINTEXT;
        default:
            return GIF_BLOCK_UNKNOWN;
        }
    default:
        return GIF_BLOCK_UNKNOWN;
    }
}

std::uint32_t CGifWalker::GetSubBlocksLength(std::uint64_t start) const {
    if (!m_pData)
        return 0;
    std::uint64_t pos = start;
    std::uint64_t total = 0;
    while (pos < m_nDataSize) {
        const std::uint8_t s = ByteAt(pos);
        if (s == 0)
            return static_cast<std::uint32_t>(total + 1);
        total += s + 1u;
        pos += s + 1u;
    }
    return 0;
}

std::int64_t CGifWalker::GetBlockLength() const {
    const std::uint64_t at = m_nOffset;
    auto withChain = [this](std::uint64_t fixed, std::uint64_t chainStart) -> std::int64_t {
        const std::uint32_t chain = GetSubBlocksLength(chainStart);
        if (chain == 0)
            return 0;
        return static_cast<std::int64_t>(fixed + chain);
    };
    switch (ClassifyBlock()) {
    case GIF_BLOCK_APPLICATION:
        return withChain(kApplicationFixed, at + kApplicationFixed);
    case GIF_BLOCK_COMMENT:
        return withChain(kCommentFixed, at + kCommentFixed);
    case GIF_BLOCK_CONTROL:
        return kControlLength;
    case GIF_BLOCK_PLAINTEXT:
        return withChain(kPlainTextFixed, at + kPlainTextFixed);
    case GIF_BLOCK_IMAGE: {
        // The packed byte must exist before its colour table size is trusted.
        if (!Has(at, 10))
            return 0;
        const std::uint64_t local = static_cast<std::uint64_t>(ColourTableSize(ByteAt(at + 9)));
        return withChain(kImageFixed + local, at + kImageFixed + local);
    }
    case GIF_BLOCK_TRAILER:
        return 1;
    case GIF_BLOCK_UNKNOWN:
        break;
    }
    return -1;
}

int CGifWalker::AdvanceBlock() {
    if (!m_pData)
        return 0;
    const std::int64_t length = GetBlockLength();
    if (length <= 0)
        return 0;
    if (static_cast<std::uint64_t>(m_nOffset) + static_cast<std::uint64_t>(length) > m_nDataSize)
        return 0;
    m_nOffset += static_cast<std::uint32_t>(length);
    return 1;
}

bool CGifWalker::SkipAuxiliaryBlocks(GifBlockKind& kind) {
    kind = ClassifyBlock();
    while (kind == GIF_BLOCK_APPLICATION || kind == GIF_BLOCK_COMMENT) {
        if (!AdvanceBlock())
            return false;
        kind = ClassifyBlock();
    }
    return true;
}

bool CGifWalker::SkipToRenderingBlock(GifBlockKind& kind) {
    kind = ClassifyBlock();
    while (kind != GIF_BLOCK_IMAGE && kind != GIF_BLOCK_PLAINTEXT) {
        if (kind == GIF_BLOCK_TRAILER || kind == GIF_BLOCK_UNKNOWN)
            return false;
        if (!AdvanceBlock())
            return false;
        kind = ClassifyBlock();
    }
    return true;
}

int CGifWalker::SkipFrame() {
    if (!m_pData)
        return 0;
    GifBlockKind kind;
    if (!SkipAuxiliaryBlocks(kind))
        return 0;
    if (kind == GIF_BLOCK_TRAILER || kind == GIF_BLOCK_UNKNOWN)
        return 0;
    if (GetBlockLength() <= 0)
        return 0;
    if (kind == GIF_BLOCK_CONTROL) {
        if (!AdvanceBlock())
            return 0;
        if (!SkipToRenderingBlock(kind))
            return 0;
    }
    return AdvanceBlock();
}

bool CGifWalker::NextFrame(GifFrame& frame, FrameSpan& span) {
    if (!m_pData)
        return false;
    frame.disposal = 0;
    GifBlockKind kind;
    if (!SkipAuxiliaryBlocks(kind))
        return false;
    if (kind == GIF_BLOCK_TRAILER || kind == GIF_BLOCK_UNKNOWN)
        return false;
    const std::uint32_t spanStart = m_nOffset;
    if (GetBlockLength() <= 0)
        return false;

    if (kind == GIF_BLOCK_CONTROL) {
        // Read the fields only once the whole extension is known to be there.
        if (!Has(m_nOffset, kControlLength))
            return false;
        frame.delay = Word(m_nOffset + 4);
        frame.disposal = (ByteAt(m_nOffset + 3) >> 2) & 0x07;
        if (!AdvanceBlock())
            return false;
        if (!SkipToRenderingBlock(kind))
            return false;
    } else {
        frame.delay = -1;
    }

    // An image block's length covers its descriptor, so the fields are inside.
    const bool isImage = kind == GIF_BLOCK_IMAGE;
    const std::uint32_t renderAt = m_nOffset;
    if (!AdvanceBlock())
        return false;
    if (isImage) {
        frame.left = Word(renderAt + 1);
        frame.top = Word(renderAt + 3);
        frame.width = Word(renderAt + 5);
        frame.height = Word(renderAt + 7);
    } else {
        // A plain text block has no image descriptor: no stale position.
        frame.left = frame.top = frame.width = frame.height = 0;
    }
    span.start = spanStart;
    span.render = renderAt;
    span.end = m_nOffset;
    return true;
}

std::optional<std::vector<std::uint8_t>> CGifWalker::ExtractFrame(GifFrame& frame) {
    FrameSpan span;
    if (!NextFrame(frame, span))
        return std::nullopt;
    const std::uint64_t header = kGifHeaderSize + static_cast<std::uint64_t>(m_nGctSize);
    if (header > m_nDataSize)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(header + (span.end - span.start) + 1);
    out.insert(out.end(), m_pData, m_pData + header);
    out.insert(out.end(), m_pData + span.start, m_pData + span.end);
    out.push_back(kTrailer);
    return out;
}

int CGifWalker::CountFrames() {
    ResetWalker();
    int frames = 0;
    while (SkipFrame())
        ++frames;
    return frames;
}
