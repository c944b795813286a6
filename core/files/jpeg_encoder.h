// SPDX-License-Identifier: MIT
// The JPEG encoder behind "Save As JPG", the CLI's render and the remote picture query: libjpeg
// with its default compression settings, fed rows of 8-bit RGB or RGBX pixels. No Qt: a caller
// holding a QImage passes its bits (render/jpeg_picture.h does that for QImage).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orv::files {

// Byte order of one pixel in memory. RGBX is QImage::Format_RGBX8888 on every platform.
enum class PixelLayout { RGB, RGBX };

struct PixelRows {
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0; // bytes from one row to the next
    PixelLayout layout = PixelLayout::RGBX;
    const uint8_t* pixels = nullptr;
};

// The JPEG file's bytes; empty when the picture is empty or the library gives up (it never
// exits the process or prints).
std::vector<uint8_t> encode_jpeg(const PixelRows& picture);
// Encodes and writes the whole file; false when encoding, creating, writing or closing fails.
bool write_jpeg_file(const std::string& path, const PixelRows& picture);

} // namespace orv::files
