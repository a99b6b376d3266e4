// libFuzzer target: the GIF walker over arbitrary bytes. Besides the
// sanitizers' own checks it asserts what the picture control relies on.
#include "picture/GifWalker.h"

#include <cstdint>
#include <cstdlib>

namespace {
void Check(bool condition) {
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    const auto n = static_cast<std::uint32_t>(size);
    // Walk even what fails the signature test, so every path is reached.
    const std::int32_t gct = GifGlobalColourTableSize(data, n);
    CGifWalker walker;
    walker.Begin(data, n, gct);

    const int frames = walker.CountFrames();
    Check(walker.Offset() <= n || frames == 0);

    walker.ResetWalker();
    int extracted = 0;
    for (;;) {
        const std::uint32_t before = walker.Offset();
        GifFrame frame;
        auto gif = walker.ExtractFrame(frame);
        if (!gif)
            break;
        ++extracted;
        const std::uint32_t header = kGifHeaderSize + static_cast<std::uint32_t>(gct);
        Check(walker.Offset() > before && walker.Offset() <= n);
        Check(gif->size() > header && gif->size() <= header + (walker.Offset() - before) + 1);
        Check(gif->back() == 0x3B);
        Check(frame.disposal >= 0 && frame.disposal <= 7);
        Check(frame.delay >= -1 && frame.delay <= 0xFFFF);
    }
    // Extraction walks exactly the frames that counting passed.
    Check(extracted == frames);
    walker.End();
    return 0;
}
