#pragma once

// A tiny GIF writer for tests: blocks are appended one by one, images are
// solid colour and LZW-coded with a clear code after every two literals so
// that the code width never grows (valid for every decoder, if not compact).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class GifBuilder {
public:
    using Bytes = std::vector<std::uint8_t>;

    // gctExponent -1 writes no global colour table.
    GifBuilder(int width, int height, int gctExponent = 1, const char* version = "89a") {
        Text("GIF");
        Text(version);
        Word(width);
        Word(height);
        bytes.push_back(gctExponent < 0 ? 0x00 : static_cast<std::uint8_t>(0x80 | gctExponent));
        bytes.push_back(0);
        bytes.push_back(0);
        if (gctExponent >= 0)
            ColourTable(gctExponent);
    }

    // Colour i of every table written here.
    static std::uint32_t Colour(int i) {
        static const std::uint32_t kColours[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
        if (i < 4)
            return kColours[i];
        return static_cast<std::uint32_t>((i * 0x010305u * 7) & 0xFFFFFF); // distinct per index
    }

    GifBuilder& Control(int packed, int delay) {
        Add({0x21, 0xF9, 0x04, static_cast<std::uint8_t>(packed)});
        Word(delay);
        Add({0x00, 0x00});
        return *this;
    }
    GifBuilder& Comment(const std::string& text) {
        Add({0x21, 0xFE});
        SubBlocks(Bytes(text.begin(), text.end()));
        return *this;
    }
    GifBuilder& Application() {
        Add({0x21, 0xFF, 0x0B});
        Text("NETSCAPE2.0");
        Add({0x03, 0x01, 0x00, 0x00, 0x00});
        return *this;
    }
    // A plain text extension: 13 bytes of header and one text sub-block.
    GifBuilder& PlainText() {
        Add({0x21, 0x01, 0x0C, 0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0});
        SubBlocks(Bytes{'h', 'i'});
        return *this;
    }
    // A solid image of colour `index`; lctExponent -1 writes no local table.
    GifBuilder& Image(int left, int top, int width, int height, int index, int lctExponent = -1) {
        bytes.push_back(0x2C);
        Word(left);
        Word(top);
        Word(width);
        Word(height);
        bytes.push_back(lctExponent < 0 ? 0x00 : static_cast<std::uint8_t>(0x80 | lctExponent));
        if (lctExponent >= 0)
            ColourTable(lctExponent);
        const int tableBits = lctExponent >= 0 ? lctExponent + 1 : 2;
        const int minCodeSize = tableBits < 2 ? 2 : tableBits;
        bytes.push_back(static_cast<std::uint8_t>(minCodeSize));
        SubBlocks(Lzw(minCodeSize, width * height, index));
        return *this;
    }
    // An image descriptor of any size whose data stops after one pixel of
    // colour 1: what a crafted file announces, at a few bytes' cost.
    GifBuilder& ShortImage(int left, int top, int width, int height) {
        bytes.push_back(0x2C);
        Word(left);
        Word(top);
        Word(width);
        Word(height);
        Add({0x00, 0x02, 0x02, 0x4C, 0x01, 0x00}); // clear, 1, end at 3 bits
        return *this;
    }
    // An image of the given palette indices (width x height, row by row),
    // packed with the usual growing-width LZW of encoders, rows written in
    // interlaced order when asked. Compact, unlike Image().
    GifBuilder& Pixels(int left, int top, int width, int height, const Bytes& indices,
                       bool interlaced = false, int lctExponent = -1, int minCodeSize = 8) {
        bytes.push_back(0x2C);
        Word(left);
        Word(top);
        Word(width);
        Word(height);
        std::uint8_t packed = interlaced ? 0x40 : 0x00;
        if (lctExponent >= 0)
            packed |= static_cast<std::uint8_t>(0x80 | lctExponent);
        bytes.push_back(packed);
        if (lctExponent >= 0)
            ColourTable(lctExponent);
        Bytes order;
        order.reserve(indices.size());
        if (!interlaced) {
            order = indices;
        } else {
            const int start[] = {0, 4, 2, 1};
            const int step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < height; y += step[pass])
                    order.insert(order.end(), indices.begin() + std::ptrdiff_t(y) * width,
                                 indices.begin() + std::ptrdiff_t(y + 1) * width);
        }
        bytes.push_back(static_cast<std::uint8_t>(minCodeSize));
        SubBlocks(PackLzw(order, minCodeSize));
        return *this;
    }

    // LZW as encoders write it: codes grow from minCodeSize + 1 to 12 bits,
    // and a clear code follows once code 4095 has been assigned.
    static Bytes PackLzw(const Bytes& pixels, int minCodeSize) {
        const int clear = 1 << minCodeSize;
        std::vector<std::uint16_t> code(4096 * 256);
        std::vector<std::uint32_t> stamp(4096 * 256, 0);
        std::uint32_t generation = 1;
        int width = minCodeSize + 1;
        int maxCode = clear + 1;
        Bytes out;
        std::uint32_t acc = 0;
        int bits = 0;
        auto put = [&](int value) {
            acc |= static_cast<std::uint32_t>(value) << bits;
            bits += width;
            while (bits >= 8) {
                out.push_back(static_cast<std::uint8_t>(acc & 0xFF));
                acc >>= 8;
                bits -= 8;
            }
        };
        put(clear);
        int prefix = pixels.empty() ? 0 : pixels.front();
        for (std::size_t i = 1; i < pixels.size(); ++i) {
            const std::size_t key = static_cast<std::size_t>(prefix) * 256 + pixels[i];
            if (stamp[key] == generation) {
                prefix = code[key];
                continue;
            }
            put(prefix);
            ++maxCode;
            code[key] = static_cast<std::uint16_t>(maxCode);
            stamp[key] = generation;
            if (maxCode >= (1 << width) && width < 12)
                ++width;
            if (maxCode == 4095) {
                put(clear);
                ++generation;
                width = minCodeSize + 1;
                maxCode = clear + 1;
            }
            prefix = pixels[i];
        }
        if (!pixels.empty())
            put(prefix);
        put(clear + 1);
        if (bits > 0)
            out.push_back(static_cast<std::uint8_t>(acc & 0xFF));
        return out;
    }

    GifBuilder& Trailer() {
        bytes.push_back(0x3B);
        return *this;
    }
    GifBuilder& Add(std::initializer_list<std::uint8_t> raw) {
        bytes.insert(bytes.end(), raw);
        return *this;
    }

    std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes.size()); }
    const std::uint8_t* Data() const { return bytes.data(); }

    Bytes bytes;

private:
    void Text(const char* text) {
        for (; *text; ++text)
            bytes.push_back(static_cast<std::uint8_t>(*text));
    }
    void Word(int value) {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    }
    void ColourTable(int exponent) {
        for (int i = 0; i < (1 << (exponent + 1)); ++i) {
            const std::uint32_t c = Colour(i);
            Add({static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                 static_cast<std::uint8_t>(c)});
        }
    }
    void SubBlocks(const Bytes& data) {
        for (std::size_t at = 0; at < data.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - at);
            bytes.push_back(static_cast<std::uint8_t>(n));
            bytes.insert(bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                         data.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        bytes.push_back(0);
    }
    static Bytes Lzw(int minCodeSize, int pixels, int index) {
        const int clear = 1 << minCodeSize;
        const int width = minCodeSize + 1;
        Bytes out;
        std::uint32_t acc = 0;
        int bits = 0;
        auto put = [&](int code) {
            acc |= static_cast<std::uint32_t>(code) << bits;
            bits += width;
            while (bits >= 8) {
                out.push_back(static_cast<std::uint8_t>(acc & 0xFF));
                acc >>= 8;
                bits -= 8;
            }
        };
        put(clear);
        for (int i = 0; i < pixels; ++i) {
            if (i > 0 && i % 2 == 0)
                put(clear);
            put(index);
        }
        put(clear + 1);
        if (bits > 0)
            out.push_back(static_cast<std::uint8_t>(acc & 0xFF));
        return out;
    }
};
