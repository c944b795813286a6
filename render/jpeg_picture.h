// SPDX-License-Identifier: MIT
// A QImage through the program's JPEG encoder (core/files/jpeg_encoder.h): the trace picture of
// "Save As JPG", the CLI's render and the remote picture query all come out alike.
#pragma once

#include <QImage>

#include <string>
#include <vector>

#include "core/files/jpeg_encoder.h"

namespace orv::render {

// The rows of `rgbx`, which must be in QImage::Format_RGBX8888 and outlive the result.
inline files::PixelRows rgbx_rows(const QImage& rgbx) {
    return {rgbx.width(), rgbx.height(), rgbx.bytesPerLine(), files::PixelLayout::RGBX, rgbx.constBits()};
}

inline std::vector<uint8_t> encode_jpeg(const QImage& image) {
    const QImage rgbx = image.convertToFormat(QImage::Format_RGBX8888);
    return files::encode_jpeg(rgbx_rows(rgbx));
}

inline bool write_jpeg_file(const std::string& path, const QImage& image) {
    const QImage rgbx = image.convertToFormat(QImage::Format_RGBX8888);
    return files::write_jpeg_file(path, rgbx_rows(rgbx));
}

} // namespace orv::render
