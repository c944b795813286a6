// SPDX-License-Identifier: MIT
// Read-out texts of the views. A text changes only when the cursors or the scales do: each is
// laid out once into a small picture and copied into every frame until its text or colours
// change, so a frame lays out no text.
#pragma once

#include <QImage>

#include <array>
#include <cstdint>

namespace orv::render {

struct CachedText {
    std::array<char, 64> text{};
    uint32_t fg = 0, bg = 0;
    bool valid = false;
    QImage picture;
};

// Copies `text` (Latin-1) at (x, y) (top left) in `fg` on an opaque `bg` box (0xAARRGGBB),
// laying it out only when it differs from what the slot holds. Texts longer than the slot are
// cut; an empty text draws nothing.
void draw_cached_text(QImage& image, CachedText& slot, int x, int y, const char* text, uint32_t fg, uint32_t bg);

} // namespace orv::render
