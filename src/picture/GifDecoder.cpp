/*
 * Turns GIF image data into palette indices in two steps: the descriptor is read first, because
 * decoding takes the sizes, row order and data offset from it. The decoding loop then pulls codes
 * of growing width out of the sub-blocks, expands them to runs of indices through a prefix table,
 * and hands the runs to a writer that tracks row and interlace position. It stops when the image
 * is full or the codes end, so surplus data is ignored.
 */
#include "picture/GifDecoder.h"

namespace {
constexpr int kMaxCodes = 4096; // 12-bit codes

// Reads the image's data sub-blocks as one stream of bits, LSB first.
class CodeReader {
public:
    CodeReader(const std::uint8_t* data, std::uint32_t size, std::uint32_t at)
        : m_data(data), m_size(size), m_at(at) {}

    // The next code of `width` bits; -1 when the data ends first.
    int Next(int width) {
        while (m_bits < width) {
            if (m_left == 0) {
                if (m_at >= m_size)
                    return -1;
                m_left = m_data[m_at++];
                if (m_left == 0) { // the terminator: no more data
                    // Jumping to the end makes the failure permanent: a later call fails too
                    // instead of reading what follows the terminator as another sub-block.
                    m_at = m_size;
                    return -1;
                }
            }
            if (m_at >= m_size)
                return -1;
            // Widths stay at 12 or below, so at most 11 bits are waiting here and 19 after the
            // byte is added; the accumulator cannot overflow.
            m_acc |= static_cast<std::uint32_t>(m_data[m_at++]) << m_bits;
            m_bits += 8;
            --m_left;
        }
        // With width 3 the byte 0x8C gives 4, then 1; its top two bits wait for the next byte to
        // supply the third.
        const int code = static_cast<int>(m_acc & ((1u << width) - 1));
        m_acc >>= width;
        m_bits -= width;
        return code;
    }

private:
    const std::uint8_t* m_data;
    std::uint32_t m_size;
    std::uint32_t m_at;
    std::uint32_t m_left = 0; // bytes left in the current sub-block
    std::uint32_t m_acc = 0;
    int m_bits = 0;
};

// Where pixel after pixel goes, following the four passes of interlacing.
class RowWriter {
public:
    RowWriter(const GifImageDescriptor& image, std::uint8_t* pixels, std::ptrdiff_t stride)
        : m_width(image.width), m_height(image.height), m_interlaced(image.interlaced),
          m_pixels(pixels), m_stride(stride) {
        m_rowStart = m_pixels;
    }
    bool Done() const { return m_y >= m_height; }
    std::uint64_t Written() const { return m_written; }
    // Writes stack[depth - 1] down to stack[0], a row's part at a time.
    void PutReversed(const std::uint8_t* stack, int depth) {
        while (depth > 0 && !Done()) {
            // A run may cross rows: at column 7 of 10, five pixels go out as three, then two on
            // the next row.
            const int n = depth < m_width - m_x ? depth : m_width - m_x;
            std::uint8_t* out = m_rowStart + m_x;
            for (int i = 0; i < n; ++i)
                out[i] = stack[depth - 1 - i];
            depth -= n;
            m_written += static_cast<std::uint64_t>(n);
            m_x += n;
            if (m_x == m_width) {
                m_x = 0;
                NextRow();
            }
        }
    }
    // Call it only while Done() is false: after the last row m_rowStart still points at that row,
    // which would be overwritten.
    void Put(std::uint8_t index) {
        m_rowStart[m_x] = index;
        ++m_written;
        if (++m_x < m_width)
            return;
        m_x = 0;
        NextRow();
    }

private:
    void NextRow() {
        static constexpr int kStart[] = {0, 4, 2, 1};
        static constexpr int kStep[] = {8, 8, 4, 2};
        if (!m_interlaced) {
            ++m_y;
        } else {
            m_y += kStep[m_pass];
            // A loop, since a low image has passes without rows. Five interlaced rows are visited
            // as 0, 4, 2, 1, 3.
            while (m_y >= m_height && m_pass < 3) {
                ++m_pass;
                m_y = kStart[m_pass];
            }
        }
        // Every row once, whatever the order: then the image is complete.
        if (++m_rows >= m_height)
            m_y = m_height;
        if (m_y < m_height)
            m_rowStart = m_pixels + m_stride * m_y;
    }

    int m_width;
    int m_height;
    bool m_interlaced;
    std::uint8_t* m_pixels;
    std::ptrdiff_t m_stride;
    std::uint8_t* m_rowStart;
    int m_x = 0;
    int m_y = 0;
    int m_rows = 0; // rows finished
    int m_pass = 0;
    std::uint64_t m_written = 0;
};
} // namespace

bool ReadGifImageDescriptor(const std::uint8_t* data, std::uint32_t size, std::uint32_t imageAt,
                            GifImageDescriptor& image) {
    // Eleven bytes are the descriptor's ten plus at least the code size. Testing imageAt first
    // keeps the subtraction from wrapping.
    if (!data || imageAt >= size || size - imageAt < 11 || data[imageAt] != 0x2C)
        return false;
    auto word = [&](std::uint32_t at) { return data[at] | (data[at + 1] << 8); };
    image.left = word(imageAt + 1);
    image.top = word(imageAt + 3);
    image.width = word(imageAt + 5);
    image.height = word(imageAt + 7);
    const std::uint8_t packed = data[imageAt + 9];
    image.interlaced = (packed & 0x40) != 0;
    image.colours = (packed & 0x80) ? 1 << ((packed & 0x07) + 1) : 0;
    image.colourTableAt = imageAt + 10;
    // Summed in 64 bits so that an offset near the 32-bit limit cannot wrap past the check.
    const std::uint64_t dataAt = std::uint64_t{imageAt} + 10 + 3 * std::uint64_t(image.colours);
    if (dataAt >= size)
        return false;
    image.dataAt = static_cast<std::uint32_t>(dataAt);
    return true;
}

bool DecodeGifImage(const std::uint8_t* data, std::uint32_t size, const GifImageDescriptor& image,
                    std::uint8_t* pixels, std::ptrdiff_t stride, std::uint8_t fill) {
    if (!data || !pixels || image.dataAt >= size || image.width <= 0 || image.height <= 0)
        return false;
    const int minCodeSize = data[image.dataAt];
    if (minCodeSize < 1 || minCodeSize > 8)
        return false;

    std::uint16_t prefix[kMaxCodes];
    std::uint8_t suffix[kMaxCodes];
    // A chain runs through falling codes, so it fits the table's size; the extra slot is for the
    // index pushed ahead of it.
    std::uint8_t stack[kMaxCodes + 1];
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i) {
        prefix[i] = 0;
        suffix[i] = static_cast<std::uint8_t>(i);
    }

    CodeReader reader(data, size, image.dataAt + 1);
    RowWriter out(image, pixels, stride);
    // The same state as after a clear code, so a stream that does not start with one still
    // decodes.
    int width = minCodeSize + 1;
    int next = clear + 2;
    int previous = -1;
    std::uint8_t first = 0;
    while (!out.Done()) {
        int code = reader.Next(width);
        if (code < 0 || code == end)
            break;
        if (code == clear) {
            width = minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            if (code >= clear)
                break; // no table entry yet: corrupt
            first = static_cast<std::uint8_t>(code);
            out.Put(first);
            previous = code;
            continue;
        }
        const int incoming = code;
        int depth = 0;
        // The code may name the entry this very step defines. With a code size of 2, codes 4, 1, 6
        // do so: 6 equals next, so it expands to 1, 1.
        if (code >= next) {
            if (code > next || next >= kMaxCodes)
                break; // beyond the table: corrupt
            stack[depth++] = first; // the entry being defined: previous + its first
            code = previous;
        }
        while (code >= clear) { // entries always point to lower codes
            stack[depth++] = suffix[code];
            code = prefix[code];
        }
        first = static_cast<std::uint8_t>(code);
        stack[depth++] = first;
        // Once 4096 entries exist the table stays as it is and codes stay 12 bits wide until a
        // clear code.
        if (next < kMaxCodes) {
            prefix[next] = static_cast<std::uint16_t>(previous);
            suffix[next] = first;
            ++next;
            // From a code size of 2, filling entry 7 makes next 8, and the following code is read
            // with 4 bits.
            if (next == (1 << width) && width < 12)
                ++width;
        }
        // The code as read, since the walk above has reduced `code` to a root index.
        previous = incoming;
        out.PutReversed(stack, depth);
    }
    if (out.Written() == 0)
        return false;
    // The writer keeps its place, so in an interlaced image the fill also reaches the rows of
    // later passes.
    while (!out.Done())
        out.Put(fill);
    return true;
}
