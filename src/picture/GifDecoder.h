#pragma once

#include <cstddef>
#include <cstdint>

// Decodes the LZW data of one GIF image block into palette indices, one byte
// per pixel, rows of an interlaced image put in place. Pure code over bytes:
// nothing is read outside [data, data + size) and nothing written outside the
// width x height pixels at `pixels`.
//
// The picture control keeps every frame of an animation decoded: a byte per
// pixel instead of four, and a decoder that writes straight into the frame's
// own buffer, keep loading as cheap as playing the frames once.

// What an image descriptor at `imageAt` (its 0x2C) announces; false when the
// descriptor or its local colour table is not all inside the data.
struct GifImageDescriptor {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    std::uint32_t colourTableAt = 0; // offset of the local colour table
    int colours = 0;                 // entries in it, 0 without one
    std::uint32_t dataAt = 0;        // offset of the LZW minimum code size
};
bool ReadGifImageDescriptor(const std::uint8_t* data, std::uint32_t size, std::uint32_t imageAt,
                            GifImageDescriptor& image);

// Decodes the image's pixels into `pixels` (rows `stride` bytes apart).
// False when there is nothing to decode: an LZW minimum code size outside
// 1-8, or no pixel at all. Where the data ends early or turns corrupt, the
// pixels not reached are set to `fill`.
bool DecodeGifImage(const std::uint8_t* data, std::uint32_t size, const GifImageDescriptor& image,
                    std::uint8_t* pixels, std::ptrdiff_t stride, std::uint8_t fill);
