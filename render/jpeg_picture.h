// SPDX-License-Identifier: MIT
// A QImage through the program's JPEG encoder (core/files/jpeg_encoder.h): the trace picture of
// "Save As JPG", the CLI's render and the remote picture query all come out alike.
#pragma once

#include <QImage>

#include <string>
#include <vector>

#include "core/files/jpeg_encoder.h"

namespace orv::render {

inline std::vector<uint8_t> encode_jpeg(const QImage& image) {
    const QImage rgbx = image.convertToFormat(QImage::Format_RGBX8888);
    return files::encode_jpeg({rgbx.width(), rgbx.height(), rgbx.bytesPerLine(), files::PixelLayout::RGBX, rgbx.constBits()});
}

inline bool write_jpeg_file(const std::string& path, const QImage& image) {
    const QImage rgbx = image.convertToFormat(QImage::Format_RGBX8888);
    return files::write_jpeg_file(path,
                                  {rgbx.width(), rgbx.height(), rgbx.bytesPerLine(), files::PixelLayout::RGBX, rgbx.constBits()});
}

} // namespace orv::render
