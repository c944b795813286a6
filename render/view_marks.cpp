// SPDX-License-Identifier: MIT
#include "render/view_marks.h"

#include "render/colour.h"

#include <algorithm>

namespace orv::render {
namespace {

// NaN gives 0. Any other value is clamped to ±2^30 before truncation toward zero, so the cast
// always stays within int.
int trunc_int(double v) {
    if (!(v == v)) return 0;
    constexpr double lim = 1 << 30;
    return static_cast<int>(std::clamp(v, -lim, lim));
}

} // namespace

void draw_graticule(LineRaster& raster, const TracePrefs& prefs, int wp, double c) {
    raster.set_pen(to_argb(prefs.grid_colour), line_style(prefs.grid_draw_mode));
    // The graticule is 2c rows tall, so the vertical lines run from row 0 to row 2c.
    const int bottom = trunc_int(2 * c);
    for (int j = -5; j <= 5; ++j) {
        // Eleven horizontal lines, one every fifth of c: j = 5 gives row 0 and j = -5 gives row
        // 2c.
        const int y = trunc_int(c - c * j * 0.2);
        raster.line(0, y, wp + 1, y);
    }
    for (int j = 0; j <= 10; ++j) {
        const int x = trunc_int(wp * j * 0.1);
        raster.line(x, 0, x, bottom);
    }
    const int tick_left = trunc_int(wp * 0.5 - 1);
    const int tick_right = trunc_int(wp * 0.5 + 2);
    // Fifty-one short ticks across the centre column, spaced c / 25 apart and about 3 px wide.
    for (int j = -25; j <= 25; ++j) {
        const int y = trunc_int(c - c * j * 0.04);
        raster.line(tick_left, y, tick_right, y);
    }
    const int tick_low = trunc_int(c + 2);
    const int tick_high = trunc_int(c - 2);
    for (int j = 0; j <= 50; ++j) {
        // Integer division spreads the 51 ticks evenly from column 0 to column wp.
        const int x = wp * j / 50;
        raster.line(x, tick_low, x, tick_high);
    }
}

int draw_time_marker(QImage& image, LineRaster& raster, double xt, uint32_t colour, uint32_t bg,
                     CachedText& left_mark, CachedText& right_mark) {
    const int w = image.width(), h = image.height(), wp = w - 1;
    raster.set_pen(colour, LineStyle::Solid);
    // A marker past either edge is pinned to that edge, with its arrow text drawn in the top
    // corner on that side.
    if (xt < 0) {
        xt = 0;
        draw_cached_text(image, left_mark, 8, 3, "<=", colour, bg);
    } else if (xt > wp) {
        xt = wp;
        draw_cached_text(image, right_mark, w - 18, 3, "=>", colour, bg);
    }
    const int x = trunc_int(xt);
    // Each pair of lines forms a V whose point is 5 rows in from the top or bottom edge, at the
    // marker column.
    raster.line(x, 5, x - 4, 0);
    raster.line(x, 5, x + 4, 0);
    raster.line(x, h - 6, x - 4, h - 1);
    raster.line(x, h - 6, x + 4, h - 1);
    return x;
}

} // namespace orv::render
