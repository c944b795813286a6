// SPDX-License-Identifier: MIT
// What the oscilloscope and the logic view draw alike: the graticule and the trigger time
// marker with its arrow heads.
#pragma once

#include "render/raster_lines.h"
#include "render/text_cache.h"
#include "render/time_job.h"

namespace orv::render {

// Ten by ten divisions with the centre ticks, in the grid colour and style. `wp` is the image
// width - 1, `c` its centre row.
void draw_graticule(LineRaster& raster, const TracePrefs& prefs, int wp, double c);

// The trigger time marker at column `xt` (unclamped) of a w x h image: clamped to the plot with
// "<=" or "=>" written at the edge it passed, and arrow heads at the top and the bottom, in
// `colour` on `bg` (both 0xAARRGGBB). Returns the clamped, truncated column.
int draw_time_marker(QImage& image, LineRaster& raster, double xt, uint32_t colour, uint32_t bg,
                     CachedText& left_mark, CachedText& right_mark);

} // namespace orv::render
