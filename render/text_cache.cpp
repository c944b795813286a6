// SPDX-License-Identifier: MIT
#include "render/text_cache.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstring>

namespace orv::render {
namespace {

// The read-out font: 8 points bold on a 96 dpi screen.
QFont readout_font() {
    // The pixel size fixes the glyph height whatever the screen's dpi, so a picture's size depends
    // only on the text, and the same text always yields a picture of the same size.
    QFont font;
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

} // namespace

void draw_cached_text(QImage& image, CachedText& slot, int x, int y, const char* text, uint32_t fg, uint32_t bg) {
    if (!text[0]) return;
    // Texts longer than the slot keep only their first 63 characters, leaving room for the
    // terminator; a 70-character text gives n = 63.
    const std::size_t n = std::min(std::strlen(text), slot.text.size() - 1);
    // The stored text must match for n characters and also end there, so a shorter new text ("12"
    // after "123") lays the picture out again.
    if (!slot.valid || slot.fg != fg || slot.bg != bg || std::strncmp(slot.text.data(), text, n) != 0 ||
        slot.text[n] != '\0') {
        std::memcpy(slot.text.data(), text, n);
        slot.text[n] = '\0';
        slot.fg = fg;
        slot.bg = bg;
        const QFont font = readout_font();
        const QFontMetrics metrics(font);
        const QString s = QString::fromLatin1(slot.text.data());
        // The max(1, …) keeps the picture non-null even when the metrics give no width.
        slot.picture = QImage(std::max(1, metrics.horizontalAdvance(s)), std::max(1, metrics.height()),
                              QImage::Format_RGB32);
        slot.picture.fill(bg);
        QPainter painter(&slot.picture);
        painter.setFont(font);
        painter.setPen(QColor::fromRgb(fg));
        painter.drawText(0, metrics.ascent(), s);
        slot.valid = true;
    }
    const QImage& pic = slot.picture;
    // The picture is clipped to the image, with the source starting x0 - x columns in: for x = -5
    // and a 30-pixel picture, columns 5 to 29 land on image columns 0 to 24.
    const int x0 = std::max(0, x), x1 = std::min(image.width(), x + pic.width());
    const int y0 = std::max(0, y), y1 = std::min(image.height(), y + pic.height());
    if (x0 >= x1) return;
    for (int row = y0; row < y1; ++row) {
        const auto* src = reinterpret_cast<const uint32_t*>(pic.constScanLine(row - y)) + (x0 - x);
        auto* dst = reinterpret_cast<uint32_t*>(image.scanLine(row)) + x0;
        std::memcpy(dst, src, static_cast<std::size_t>(x1 - x0) * sizeof(uint32_t));
    }
}

} // namespace orv::render
