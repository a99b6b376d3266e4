#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Steps through the blocks of a GIF held in memory, counts its frames and cuts
// each frame out as a standalone one-frame GIF. Pure code over a byte buffer:
// whatever the bytes, nothing is read outside [data, data + size).

enum GifBlockKind {
    GIF_BLOCK_UNKNOWN = 0,
    GIF_BLOCK_APPLICATION = 1,
    GIF_BLOCK_COMMENT = 2,
    GIF_BLOCK_CONTROL = 3,
    GIF_BLOCK_PLAINTEXT = 4,
    GIF_BLOCK_IMAGE = 5,
    GIF_BLOCK_TRAILER = 6,
};

// One frame of an animated GIF as the walker reads it. The decoded picture is
// kept beside it by the picture control, which owns the widget side.
struct GifFrame {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t delay = -1;   // hundredths of a second; -1 without a control extension
    std::int32_t disposal = 0; // 0-7 from the control extension
};

// Header length of a GIF: signature, version, logical screen descriptor.
inline constexpr std::uint32_t kGifHeaderSize = 13;

// "GIF" followed by "87a" or "89a"; anything shorter than six bytes is not a GIF.
bool IsGifData(const std::uint8_t* data, std::uint32_t size);

// Size in bytes of the global colour table announced by the logical screen
// descriptor, 0 when there is none or the descriptor is not complete.
std::int32_t GifGlobalColourTableSize(const std::uint8_t* data, std::uint32_t size);

class CGifWalker {
public:
    // Starts walking the given data; the caller keeps it alive until End().
    void Begin(const std::uint8_t* data, std::uint32_t size, std::int32_t gctSize);
    // Forgets the data and resets the offset and colour table size.
    void End();

    bool HasData() const { return m_pData != nullptr; }
    std::uint32_t Offset() const { return m_nOffset; }
    std::int32_t GctSize() const { return m_nGctSize; }
    std::uint32_t DataSize() const { return m_nDataSize; }

    void ResetWalker();
    GifBlockKind ClassifyBlock() const;
    // Length of the data sub-block chain starting at `start`, terminator
    // included; 0 when the terminator does not lie inside the data.
    std::uint32_t GetSubBlocksLength(std::uint64_t start) const;
    // Length of the current block; 0 or -1 on failure.
    std::int64_t GetBlockLength() const;
    // 1 on success, 0 on failure (offset unchanged).
    int AdvanceBlock();
    // 1 if a frame was passed, 0 at the end or on failure.
    int SkipFrame();
    // The next frame as a standalone GIF (header, colour table, the frame's
    // blocks, trailer), or nothing at the end or on failure.
    std::optional<std::vector<std::uint8_t>> ExtractFrame(GifFrame& frame);
    // The same walk as ExtractFrame without copying anything: the frame's
    // blocks are [span.start, span.end) of the data, its rendering block
    // starts at span.render. False at the end or on failure.
    struct FrameSpan {
        std::uint32_t start = 0;
        std::uint32_t render = 0;
        std::uint32_t end = 0;
    };
    bool NextFrame(GifFrame& frame, FrameSpan& span);

    // Counts the frames from the start: ResetWalker, then SkipFrame until 0.
    int CountFrames();

private:
    std::uint8_t ByteAt(std::uint64_t pos) const { return m_pData[pos]; }
    bool Has(std::uint64_t pos, std::uint64_t count) const {
        return pos <= m_nDataSize && count <= m_nDataSize - pos;
    }
    std::uint16_t Word(std::uint64_t pos) const {
        return static_cast<std::uint16_t>(ByteAt(pos) | (ByteAt(pos + 1) << 8));
    }
    // Passes application and comment extensions; false if an advance fails.
    bool SkipAuxiliaryBlocks(GifBlockKind& kind);
    // From just after a control extension up to its image or plain text
    // block; false at the trailer, an unknown block or a failed advance.
    bool SkipToRenderingBlock(GifBlockKind& kind);

    const std::uint8_t* m_pData = nullptr;
    std::uint32_t m_nDataSize = 0;
    std::uint32_t m_nOffset = 0;
    std::int32_t m_nGctSize = 0;
};
