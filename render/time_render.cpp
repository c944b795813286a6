// SPDX-License-Identifier: MIT
#include "render/time_render.h"

#include "render/colour.h"
#include "render/raster_lines.h"
#include "render/text_cache.h"
#include "render/view_marks.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace orv::render {

// Each read-out has its own cache slot in Scratch, so the four cursor texts and the two
// time-marker labels each keep their picture across frames; kTextSlots is the count.
enum TextSlot { kTimeText, kFreqText, kAText, kBText, kLeftMark, kRightMark, kTextSlots };

struct TimeRenderState::Scratch {
    CachedText texts[kTextSlots];
    HitColumns hits[2]; // this frame's rows of A and B per column, for the persistence picture
};

TimeRenderState::TimeRenderState()
    : ordinates_(std::make_unique<OrdinateTable>()), scratch_(std::make_unique<Scratch>()),
      persistence_(std::make_unique<PersistencePicture>()) {
    // Zero-filled, so an entry that no channel walk has written reads as row 0 when the math trace
    // takes it.
    ordinates_->fill(0);
}

TimeRenderState::~TimeRenderState() = default;

namespace {

constexpr uint16_t kEndOfData = 256;
constexpr int kGapEntries = 100; // 50 sample pairs left blank after the refill point

// NaN gives 0 (only NaN fails v == v). Other values are clamped to ±2^30 before truncation toward
// zero, so infinities cannot overflow an int: 3.7 gives 3 and -3.7 gives -3.
int trunc_int(double v) {
    if (!(v == v)) return 0;
    constexpr double lim = 1 << 30;
    return static_cast<int>(std::clamp(v, -lim, lim));
}

// Saturates instead of wrapping: 40000 is stored as 32767.
int16_t to_row16(int y) {
    return static_cast<int16_t>(std::clamp(y, int{std::numeric_limits<int16_t>::min()},
                                           int{std::numeric_limits<int16_t>::max()}));
}

// Raw code to pixel row for one channel.
struct ChannelMap {
    bool gnd = false;
    bool live = false;
    double c = 0, k = 0, g = 0;
    int pos_current = 0;
    int pos_frame = 0;

    // GND draws a flat line at the current position. A live frame ignores positions: with c =
    // 199.5 and k = 1.596, code 137 maps to 199.5 + 10 × 1.596 = 215.46. A held frame adds its
    // acquisition position and is scaled by g.
    double row(double v) const {
        if (gnd) return c - pos_current * k;
        if (live) return c - (127.0 - v) * k;
        return (v - 127.0 + pos_frame) * g + (c - pos_current * k);
    }
};

struct Geometry {
    // wp is the last column, c the centre row, k rows per code count, p columns per entry, s the
    // entry at column 0, len the entries drawn, and fill the refill point of a rolling display.
    int w = 0, h = 0, wp = 0, half_h = 0;
    double c = 0, k = 0, p = 0;
    int s = 0;
    int len = 0;
    int fill = 0;
};

// With fill = 400, entries 400 to 499 fall in the gap.
bool in_gap(int fill, int f) { return fill <= f && f < fill + kGapEntries; }

void draw_cursors(QImage& image, LineRaster& raster, const TimeJob& job, const Geometry& g, const TimeResult& r,
                  TimeRenderState::Scratch& scratch) {
    raster.set_pen(to_argb(job.prefs.cursor_colour), line_style(job.prefs.cursor_draw_mode));
    // The vertical cursors reach row 2c = h - 1, the bottom row.
    const int bottom = trunc_int(2 * g.c);
    raster.line(job.x1, 0, job.x1, bottom);
    raster.line(job.x2, 0, job.x2, bottom);
    raster.line(0, job.y1, g.wp, job.y1);
    raster.line(0, job.y2, g.wp, job.y2);

    const uint32_t green = qRgb(0, 255, 0);
    const uint32_t bg = to_argb(job.prefs.background_colour);
    draw_cached_text(image, scratch.texts[kTimeText], 2, 20, r.time_text.c_str(), green, bg);
    draw_cached_text(image, scratch.texts[kFreqText], 50, 40, r.freq_text.c_str(), green, bg);
    draw_cached_text(image, scratch.texts[kAText], 2, 60, r.a_text.c_str(), green, bg);
    draw_cached_text(image, scratch.texts[kBText], 50, 80, r.b_text.c_str(), green, bg);
}

// The trace walks draw A, B and the math trace with their own pens: the image's raster, or the
// persistence picture's hit columns for A and B with the math trace drawn over that picture.
template <class PenA, class PenB, class PenM>
void line_path(PenA& pen_a, PenB& pen_b, PenM& pen_m, const TimeJob& job, const Geometry& g, const ChannelMap& map_a,
               const ChannelMap& map_b, TimeRenderState& state) {
    auto& table = state.ordinates();
    const auto& samples = job.samples;
    const LineStyle style = line_style(job.prefs.channel_draw_mode);

    // counter0 is the screen offset of the first entry, gap_origin is where a walk starts when the
    // view begins before the record, and counter_shift aligns B with A.
    auto channel = [&](auto& raster, int first, int end, int counter0, int gap_origin, int counter_shift,
                       const ChannelMap& map, bool shown, uint32_t colour) {
        raster.set_pen(to_argb(colour), style);
        raster.forget_position();
        bool have_pen = false;
        int pen_x = 0, pen_y = 0;
        int f = first, ctr = counter0;
        // When the view begins before the record, the counter skips the missing entries so the
        // first sample still lands on its own column: for first = -10 on A, the walk starts at
        // entry 0 with ctr = 10.
        if (f < 0) {
            ctr = counter0 - f + gap_origin;
            f = gap_origin;
        }
        for (; f < end; f += 2, ctr += 2) {
            const auto i = static_cast<std::size_t>(f);
            const uint16_t v = samples[i];
            int x = trunc_int((ctr - counter_shift) * g.p);
            if (v == kEndOfData) break;
            // Entries covered by the exact means use the mean; the rest use the raw code.
            int y = trunc_int(map.row(i < job.exact.size() ? double(job.exact[i]) : double(v)));
            // The row is stored for the math trace, which reads A and B of each pair from this
            // table after both walks.
            table[static_cast<std::size_t>(f)] = to_row16(y);
            // Past the right edge, the row is interpolated at column wp on the segment from the
            // previous point, and the walk stops. For a pen at (90, 50), a point at (110, 70) and
            // wp = 99, this gives y = 50 + 20 × 9 / 20 = 59.
            if (x > g.wp) {
                if (have_pen && pen_x != x)
                    y = static_cast<int>(pen_y + static_cast<int64_t>(y - pen_y) * (g.wp - pen_x) / (x - pen_x));
                x = g.wp;
                if (shown) raster.line_to(x, y);
                table[static_cast<std::size_t>(f)] = to_row16(y);
                break;
            }
            if (shown) {
                // A move instead of a line at the walk's first point, at the record's start and
                // inside the gap keeps the gap blank.
                if (ctr == counter0 || f == gap_origin || in_gap(g.fill, f))
                    raster.move_to(x, y);
                else
                    raster.line_to(x, y);
            }
            // The pen position is tracked even for a hidden channel, so edge clipping and the
            // table stay the same whether or not the channel is shown.
            have_pen = true;
            pen_x = x;
            pen_y = y;
        }
    };
    // Channel A walks the even entries; its counter o is the screen offset in entries.
    channel(pen_a, g.s, g.len - 1, 0, 0, 0, map_a, job.show_a, job.a_colour);
    // Channel B walks the odd entries with u = o + 1, so a pair's B value lands on its A column.
    channel(pen_b, g.s + 1, g.len, 1, 1, 1, map_b, job.show_b, job.b_colour);

    const bool plus = job.prefs.show_a_plus_b;
    // A+B wins when both math traces are switched on.
    const bool minus = job.prefs.show_a_minus_b && !plus;
    if (!plus && !minus) return;
    auto& raster = pen_m;
    raster.set_pen(to_argb(job.prefs.ab_colour), style);
    raster.forget_position();
    int f = g.s, o = 0;
    if (f < 0) {
        o = -f;
        f = 0;
    }
    for (; f < g.len; f += 2, o += 2) {
        const int x = trunc_int(o * g.p);
        if (samples[static_cast<std::size_t>(f)] == kEndOfData) break;
        // The rows are combined about half_h: with half_h = 200, ya = 150 and yb = 230, A+B gives
        // 180 and A-B gives 120.
        const int ya = table[static_cast<std::size_t>(f)];
        const int yb = table[static_cast<std::size_t>(f) + 1];
        const int y = plus ? ya + yb - g.half_h : g.half_h + ya - yb;
        if (o == 0 || f == 0 || in_gap(g.fill, f))
            raster.move_to(x, y);
        else
            raster.line_to(x, y);
        // The point past the edge has already been drawn to, so the line runs up to the edge.
        if (x > g.wp) break; // everything after this point lies right of the image
    }
}

template <class PenA, class PenB, class PenM>
void interpolated_path(PenA& pen_a, PenB& pen_b, PenM& pen_m, const TimeJob& job, const Geometry& g,
                       const ChannelMap& map_a, const ChannelMap& map_b) {
    // n is the number of pairs per trigger span of the current time base. For 20000 entries and a
    // span of 2500, pairs = 10000 and n = 4, giving delta = 0.125.
    const int pairs = g.len / 2;
    const int n = job.span_current > 0 ? pairs / job.span_current : 0;
    if (pairs < 1) return;
    // A record shorter than two trigger spans leaves no point between two samples: the samples
    // themselves are joined, or the walk would draw nothing (or one line from the first sample
    // to the last).
    const bool samples_only = n < 2;
    const float delta = samples_only ? 0.0f : 0.5f / static_cast<float>(n);
    const auto& samples = job.samples;
    const auto& exact = job.exact;
    // Codes for the end-of-data tests; values (an averaged frame's exact mean) for the curve. A
    // float holds every code exactly and the weights are floats, so codes curve as before.
    auto code_a = [&](int j) { return samples[static_cast<std::size_t>(2 * j)]; };
    auto value = [&](std::size_t i) { return i < exact.size() ? exact[i] : static_cast<float>(samples[i]); };
    auto a_at = [&](int j) { return value(static_cast<std::size_t>(2 * j)); };
    auto b_at = [&](int j) { return value(static_cast<std::size_t>(2 * j + 1)); };

    const LineStyle style = line_style(job.prefs.channel_draw_mode);
    const bool plus = job.prefs.show_a_plus_b;
    const bool minus = job.prefs.show_a_minus_b && !plus;
    // A, B and the math trace, each continuing from its own last point with its own dash phase.
    struct Trace {
        uint32_t colour;
        bool shown;
        bool have_pos = false;
        int x = 0, y = 0;
        int64_t phase = 0;
    } traces[3] = {{to_argb(job.a_colour), job.show_a}, {to_argb(job.b_colour), job.show_b},
                   {to_argb(job.prefs.ab_colour), plus || minus}};
    // A trace's first point only records its position; lines start at the second.
    auto extend = [&](Trace& t, auto& raster, int x, int y) {
        if (!t.shown) return;
        if (t.have_pos) {
            raster.set_pen(t.colour, style);
            raster.move_to(t.x, t.y);
            raster.set_phase(t.phase);
            raster.line_to(x, y);
            t.phase = raster.phase();
        }
        t.have_pos = true;
        t.x = x;
        t.y = y;
    };

    bool have_last = false;
    double last_col = -1;
    int last_a = -1, last_b = -1;

    // Returns true when the point lay beyond the right edge: the walk ends there.
    auto plot = [&](double col, double va, double vb) {
        double ya = map_a.row(va);
        double yb = map_b.row(vb);
        const bool clipped = col > g.wp;
        if (clipped) {
            // Edge clipping is done as in line_path, but on both channels at once from the last
            // plotted point.
            if (have_last && col != last_col) {
                const double frac = (g.wp - last_col) / (col - last_col);
                ya = last_a + (ya - last_a) * frac;
                yb = last_b + (yb - last_b) * frac;
            }
            col = g.wp;
        }
        const int x = trunc_int(col);
        const int ia = trunc_int(ya), ib = trunc_int(yb);
        extend(traces[0], pen_a, x, ia);
        extend(traces[1], pen_b, x, ib);
        if (plus) extend(traces[2], pen_m, x, ia + ib - g.half_h);
        if (minus) extend(traces[2], pen_m, x, ia - ib + g.half_h);
        have_last = true;
        last_col = x;
        last_a = ia;
        last_b = ib;
        return clipped;
    };

    // When s >= 0, pair s / 2 is plotted at column 0. When s < 0, pair 0 is plotted at column
    // ((-s) / 2) × 2p: for s = -10 that is 10p, matching line_path.
    int j = g.s >= 0 ? g.s / 2 : 0;
    int b = g.s >= 0 ? -1 : (-g.s) / 2 - 1;
    const double col_step = 2 * g.p;
    // When the first point already lies past the edge, it is the only one drawn.
    if (j < pairs && code_a(j) != kEndOfData && !plot((b + 1) * col_step, a_at(j), b_at(j))) {
        ++b;
        ++j;
        for (;;) {
            if (j >= pairs) break;
            // The last pair has no successor to curve toward, so it is plotted directly.
            if (j - 1 >= pairs - 2) {
                if (code_a(j) != kEndOfData) plot((b + 1) * col_step, a_at(j), b_at(j));
                break;
            }
            if (code_a(j - 1) == kEndOfData || code_a(j) == kEndOfData) break;
            const float a1 = a_at(j), a2 = a_at(j + 1);
            // Curving into the end-of-data code would draw a spike to a code no sample has: the
            // walk ends at the last real sample instead.
            if (code_a(j + 1) == kEndOfData) {
                plot((b + 1) * col_step, a1, b_at(j));
                break;
            }
            const float a0 = a_at(j - 1);
            // Near the end of the record, the fourth control value repeats the third.
            const float a3 = (j + 2 < pairs && code_a(j + 2) != kEndOfData) ? a_at(j + 2) : a2;
            const float b0 = b_at(j - 1), b1 = b_at(j), b2 = b_at(j + 1);
            const float b3 = (j + 2 < pairs && code_a(j + 2) != kEndOfData) ? b_at(j + 2) : b2;
            // In samples-only mode, each sample is plotted at its own column and the curve loop is
            // skipped.
            bool stop = samples_only && plot((b + 1) * col_step, a1, b_at(j));
            for (int m = 1; m < n && !stop; ++m) {
                const float t = static_cast<float>(m) * delta;
                const float t2 = t * t, t3 = t2 * t;
                // The weights sum to 1; at t = 0 they pick a1, and at t = 0.5 they pick a2. The
                // position sum works out to b + 1 + 2t, so t from 0 to 0.5 spans exactly one
                // pair's columns.
                const float w0 = 4 * t2 - t - 4 * t3;
                const float w1 = 1 - 10 * t2 + 12 * t3;
                const float w2 = t + 8 * t2 - 12 * t3;
                const float w3 = 4 * t3 - 2 * t2;
                const double va = w0 * a0 + w1 * a1 + w2 * a2 + w3 * a3;
                const double vb = w0 * b0 + w1 * b1 + w2 * b2 + w3 * b3;
                const double pos = w0 * b + w1 * (b + 1.0) + w2 * (b + 2.0) + w3 * (b + 3.0);
                stop = plot(pos * col_step, va, vb);
            }
            if (stop) break;
            ++b;
            ++j;
        }
    }
}

// The trigger point's column (not clamped).
double trigger_column(const TimeJob& job, const Geometry& g) {
    // With equal spans and time/div, 50 % and view_offset equal to timebar_position, the result is
    // wp / 2. An offset difference of 250 with n = 2500 and wp = 999 gives (1250 - 250) × 999 /
    // 2500 = 399.6.
    const double n = job.span_current;
    const double nf = job.span_frame;
    const double tc = job.current.time_per_div_ms;
    const double tf = job.frame.time_per_div_ms;
    if (n > 0 && nf > 0 && tc > 0)
        return (n * job.current.trigger_x_percent * 0.01 -
                (job.current.view_offset - job.timebar_position) * (tf / tc) * n / nf) *
               g.wp / n;
    // Without valid spans or time/div, only the percentage places the trigger.
    return g.wp * job.current.trigger_x_percent * 0.01;
}

// A reference's samples from its trigger point on the trace's, at the time/div and its channel's
// volts/div on the panel now: ten divisions across, five from the centre row up.
void draw_reference(LineRaster& raster, const TimeJob& job, const Geometry& g, const RefTrace& ref) {
    const double tc = job.current.time_per_div_ms;
    const double vpd = ref.channel ? job.current.b_volts_per_div : job.current.a_volts_per_div;
    if (!ref.drawable() || !(tc > 0) || !(vpd > 0)) return;
    const std::vector<float>& v = *ref.volts;
    const double xt = trigger_column(job, g);
    // Ten divisions span wp columns. For wp = 1000, 1 ms/div and 1 MHz, this gives 100 columns per
    // millisecond, or 0.1 column per sample.
    const double px_per_sample = g.wp / 10.0 / (tc * 1e-3) / ref.samplerate_hz;
    const double rows_per_volt = g.c / 5.0 / vpd;
    // Only the samples over the plot, and one either side so the lines reach its edges.
    const double first = ref.trigger_sample - xt / px_per_sample;
    const double last = ref.trigger_sample + (g.wp - xt) / px_per_sample;
    const auto size = static_cast<double>(v.size());
    const auto i0 = static_cast<std::size_t>(std::clamp(std::floor(first) - 1, 0.0, size));
    // i1 is exclusive, hence + 2 after ceil; both bounds are clamped to the sample count.
    const auto i1 = static_cast<std::size_t>(std::clamp(std::ceil(last) + 2, 0.0, size));
    raster.set_pen(to_argb(ref.colour), line_style(job.prefs.channel_draw_mode));
    raster.forget_position();
    for (std::size_t i = i0; i < i1; ++i) {
        const double x = xt + (static_cast<double>(i) - static_cast<double>(ref.trigger_sample)) * px_per_sample;
        const double y = g.c - (v[i] + ref.offset_volts) * rows_per_volt;
        if (i == i0)
            raster.move_to(trunc_int(x), trunc_int(y));
        else
            raster.line_to(trunc_int(x), trunc_int(y));
    }
}

void draw_fail_marks(LineRaster& raster, const TimeJob& job, const Geometry& g) {
    const FailMarks& m = job.fail_marks;
    const double tc = job.current.time_per_div_ms;
    const double vpd = m.channel ? job.current.b_volts_per_div : job.current.a_volts_per_div;
    if (!m.drawable() || !(tc > 0) || !(vpd > 0)) return;
    const double xt = trigger_column(job, g);
    const double px_per_second = g.wp / 10.0 / (tc * 1e-3);
    const double rows_per_volt = g.c / 5.0 / vpd;
    raster.set_pen(to_argb(kFailColour), LineStyle::Solid);
    for (const auto& [t, v] : *m.points) {
        const int x = trunc_int(xt + t * px_per_second);
        const int y = trunc_int(g.c - v * rows_per_volt);
        // Each point is drawn as a small diagonal cross centred on it.
        raster.line(x - 2, y - 2, x + 3, y + 3);
        raster.line(x - 2, y + 2, x + 3, y - 3);
    }
}

void draw_markers(QImage& image, LineRaster& raster, const TimeJob& job, const Geometry& g, TimeResult& r,
                  TimeRenderState::Scratch& scratch) {
    const uint32_t colour = to_argb(job.prefs.trigger_cursor_colour);
    raster.set_pen(colour, LineStyle::Solid);
    // The trigger level is drawn as inward-pointing arrowheads at both edges.
    const int yt = trunc_int(g.c - job.current.trigger_level * g.k);
    r.trigger_row = yt;
    raster.line(g.wp - 5, yt, g.wp, yt - 4);
    raster.line(g.wp - 5, yt, g.wp, yt + 4);
    raster.line(5, yt, 0, yt - 4);
    raster.line(5, yt, 0, yt + 4);

    const double xt = trigger_column(job, g);
    r.trigger_column = xt;
    // Stores the clamped column, or -1 when draw_time_marker reports the marker hidden.
    r.trigger_column_px = draw_time_marker(image, raster, xt, colour, to_argb(job.prefs.background_colour),
                                           scratch.texts[kLeftMark], scratch.texts[kRightMark]);
}

} // namespace

TimeAxis time_axis(const TimeJob& job, int width) {
    TimeAxis a;
    const double wp = width - 1;
    const double n = job.span_current;
    const double nf = job.span_frame;
    const double tc = job.current.time_per_div_ms;
    const double tf = job.frame.time_per_div_ms;
    a.scalable = n > 0 && nf > 0 && tc > 0;
    // With equal spans and time/div and a width of 1000 (wp = 999), this gives 999 / 5000 ≈ 0.2
    // columns per entry, so 2500 pairs span the plot.
    a.columns_per_entry = a.scalable ? wp / (2 * n) * (tf / tc) * n / nf : 0.0;
    if (tf != 0 && a.scalable) {
        const double ratio = tc / tf;
        // For view_centre = 1536, n = nf = 2500 and equal time/div, i = 1536 - 1250 = 286, which
        // doubles to first_entry 572, an A entry. The ±2^24 clamp keeps the doubled value within
        // an int.
        const double i = job.view_centre - n * 0.5 * ratio - (std::floor(nf / 2) - std::floor(n / 2)) * ratio;
        const double bound = 1 << 24;
        a.first_entry = 2 * static_cast<int>(std::clamp(i, -bound, bound));
    }
    return a;
}

TimeResult render_time(const TimeJob& job, QImage& image, TimeRenderState& state) {
    TimeResult r;
    // Leaves rendered false, and the image untouched.
    if (image.isNull() || image.width() < 2 || image.height() < 2) return r;
    // The lines are written as 32-bit pixels; any other format is converted once.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGB32);

    Geometry g;
    g.w = image.width();
    g.h = image.height();
    g.wp = g.w - 1;
    g.half_h = g.h / 2;
    g.c = (g.h - 1) * 0.5;
    // At volts_scale 1, 125 counts from the code-127 centre reach the top or bottom edge.
    g.k = g.c * 0.008 * job.volts_scale;
    r.centre_row = g.c;
    r.pixels_per_count = g.k;

    // One entry is held back so the math trace's read of table[f + 1] stays inside the table.
    const int max_len = static_cast<int>(std::min<std::size_t>(job.samples.size(), kOrdinateEntries - 1));
    g.len = std::clamp(job.record_length, 0, max_len);
    g.fill = std::clamp(job.fill_position, 0, g.len);

    const TimeAxis axis = time_axis(job, g.w);
    const bool scalable = axis.scalable;
    g.p = axis.columns_per_entry;
    g.s = axis.first_entry;

    if (job.prefs.cursor_on) {
        // Ten divisions span the width, and five span half the height.
        const double dx = std::abs(job.x1 - job.x2) * 10.0 / g.wp;
        const double dy = std::abs(job.y1 - job.y2) * 5.0 / g.c;
        const CursorTexts t = cursor_texts(dx, dy, job.current.time_per_div_ms,
                                           job.current.a_volts_per_div, job.current.b_volts_per_div);
        r.time_text = t.time_text;
        r.freq_text = t.freq_text;
        r.a_text = t.a_text;
        r.b_text = t.b_text;
    }

    // The background is drawn first, and later steps paint over earlier ones: grid, cursors,
    // references, traces, fail marks, then trigger markers.
    image.fill(to_argb(job.prefs.background_colour));
    LineRaster raster(reinterpret_cast<uint32_t*>(image.bits()), g.w, g.h,
                      static_cast<int>(image.bytesPerLine() / 4));
    TimeRenderState::Scratch& scratch = state.scratch();

    if (job.prefs.grid_on) draw_graticule(raster, job.prefs, g.wp, g.c);
    if (job.prefs.cursor_on) draw_cursors(image, raster, job, g, r, scratch);
    for (const RefTrace& ref : job.refs) draw_reference(raster, job, g, ref);

    ChannelMap map_a, map_b;
    // Run modes 1 to 3 count as live and map codes without positions; all other modes scale the
    // frame as held.
    const bool live = job.current.run_mode >= 1 && job.current.run_mode <= 3;
    for (ChannelMap* m : {&map_a, &map_b}) {
        m->live = live;
        m->c = g.c;
        m->k = g.k;
    }
    map_a.gnd = job.current.a_coupling == 1;
    map_b.gnd = job.current.b_coupling == 1;
    map_a.pos_current = job.current.a_position;
    map_b.pos_current = job.current.b_position;
    map_a.pos_frame = job.frame.a_position;
    map_b.pos_frame = job.frame.b_position;
    // A zero current volts/div falls back to the plain scale.
    map_a.g = job.current.a_volts_per_div != 0 ? job.frame.a_volts_per_div / job.current.a_volts_per_div * g.k : g.k;
    map_b.g = job.current.b_volts_per_div != 0 ? job.frame.b_volts_per_div / job.current.b_volts_per_div * g.k : g.k;

    if (scalable) {
        const uint8_t tb = job.current.time_base;
        const uint8_t mode = job.current.run_mode;
        const bool fast = tb >= 17 && tb <= 20;
        const bool held = mode == 0 || mode == 7 || mode == 8;
        // Time bases 17 to 20 curve between samples when interpolation is on or the run mode holds
        // the frame (0, 7 or 8).
        const bool interpolated = fast && (job.prefs.interpolation_on || held);
        auto walk = [&](auto& pen_a, auto& pen_b, auto& pen_m) {
            if (interpolated)
                interpolated_path(pen_a, pen_b, pen_m, job, g, map_a, map_b);
            else
                line_path(pen_a, pen_b, pen_m, job, g, map_a, map_b, state);
        };
        if (!job.persistence.on()) {
            walk(raster, raster, raster);
        } else {
            // A and B leave their hits in the persistence picture, each whole frame once; the
            // picture is drawn, and the math trace sharp over it.
            PersistencePicture& picture = state.persistence();
            picture.prepare(g.w, g.h);
            picture.follow(job.persistence);
            NullPen none;
            // A and B hits are gathered only when job.persistence.frame is nonzero; otherwise the
            // picture is drawn as it stands.
            if (job.persistence.frame != 0) {
                TimeRenderState::Scratch& s = state.scratch();
                s.hits[0].reset(g.w, g.h);
                s.hits[1].reset(g.w, g.h);
                walk(s.hits[0], s.hits[1], none);
                picture.add_frame(job.persistence, s.hits[0], s.hits[1]);
            }
            picture.draw(reinterpret_cast<uint32_t*>(image.bits()), static_cast<int>(image.bytesPerLine() / 4),
                         {to_argb(job.a_colour), to_argb(job.b_colour)});
            // line_path still fills the ordinate table through null pens, so the math trace can be
            // drawn over the picture.
            if (job.prefs.show_a_plus_b || job.prefs.show_a_minus_b) walk(none, none, raster);
        }
    } else if (job.persistence.on()) {
        // The axis cannot be scaled, so no trace is drawn, but the picture still follows the
        // persistence settings.
        state.persistence().follow(job.persistence);
    }

    draw_fail_marks(raster, job, g);
    if (job.show_markers) draw_markers(image, raster, job, g, r, scratch);
    r.rendered = true;
    return r;
}

} // namespace orv::render
