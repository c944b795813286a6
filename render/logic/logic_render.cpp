// SPDX-License-Identifier: MIT
#include "render/logic/logic_render.h"

#include "core/logic/logic_bytes.h"
#include "core/logic/logic_rates.h"
#include "core/scope/tables.h"
#include "core/scope/value_text.h"
#include "render/colour.h"
#include "render/column_spans.h"
#include "render/raster_lines.h"
#include "render/text_cache.h"
#include "render/view_marks.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace orv::render {

// One cache slot for each text drawn, so that each slot keeps its own rendered text; kLogicSlots
// is their count.
enum LogicTextSlot {
    kTimeSlot,
    kFreqSlot,
    kZoomSlot,
    kLabelB,
    kLabelA,
    kLabelClock,
    kLabelRate,
    kLeftMarkSlot,
    kRightMarkSlot,
    kLogicSlots
};

// Kept across renders through LogicRenderState, so the text caches and the span buffer are reused
// rather than rebuilt on each pass.
struct LogicRenderState::Scratch {
    CachedText texts[kLogicSlots];
    ColumnSpans spans;
};

LogicRenderState::LogicRenderState() : scratch_(std::make_unique<Scratch>()) {}
LogicRenderState::~LogicRenderState() = default;

namespace {

constexpr uint16_t kEnd = 256;

// NaN is the only value not equal to itself and turns into 0. Clamping to plus or minus 2^30 keeps
// the cast in range, and the cast truncates toward zero.
int trunc_int(double v) {
    if (!(v == v)) return 0;
    constexpr double lim = 1 << 30;
    return static_cast<int>(std::clamp(v, -lim, lim));
}

// Entry `index` of the record; past its end the data has ended.
uint16_t entry(const LogicJob& job, int64_t index) {
    // A negative or past-the-end index reads as kEnd, so every reader sees out-of-range data as
    // ended.
    return index >= 0 && static_cast<uint64_t>(index) < job.samples.size() ? job.samples[static_cast<std::size_t>(index)]
                                                                            : kEnd;
}

// Byte k of a channel (0 A, 1 B).
uint16_t channel_byte(const LogicJob& job, int channel, int64_t k) { return entry(job, 2 * k + channel); }

// Sample i lies in byte i / 8, counted from bit 7. Sample 10, for example, is bit 5 of byte 1.
int sample_bit(uint16_t byte, int64_t i) { return (byte >> (7 - (i & 7))) & 1; }

// The layout follows the frame on screen, not the live settings.
bool external_layout(const LogicJob& job) { return job.frame.external_clock != 0; }

// Usable zoom: a record loaded from a file may carry anything.
double zoom_of(const orv::LogicSettings& s) { return std::isfinite(s.zoom) && s.zoom > 0 ? s.zoom : 0.0; }

struct Rows {
    int high = 0, low = 0;
};

struct Layout {
    Rows a, b, clock;
};

// A smaller row number is higher on screen, so `high` lies above `low`. With h = 600 the internal
// layout puts B at 90/180, A at 270/360 and the clock at 450/540; the external layout puts B at
// 120/240 and A at 360/480.
Layout rows_for(const LogicJob& job, int h) {
    Layout l;
    if (external_layout(job)) {
        l.b = {2 * h / 10, 4 * h / 10};
        l.a = {6 * h / 10, 8 * h / 10}; // channel A carries the clock
    } else {
        l.b = {3 * h / 20, 3 * h / 10};
        l.a = {9 * h / 20, 6 * h / 10};
        l.clock = {15 * h / 20, 9 * h / 10};
    }
    return l;
}

// The walk over the visible samples shared by the three rows: calls `draw(i, x, move)` for each
// sample to draw, `move` at the points where the pen only moves. Stops where `ended(i)` says the
// data ends and returns that index, or -1 when it ran off the plot or the record.
struct Walk {
    // This may be negative: the walk then starts at sample 0, -first samples' width from the left
    // edge.
    int first = 0;            // s
    int record_samples = 0;
    double p = 0;             // pixels per sample
    int wp = 0;
    // Samples strictly between fill and fill + gap are skipped, leaving a blank gap. With fill 100
    // and gap 50, samples 101 to 149 are skipped and 150 only moves the pen.
    int fill = 0, gap = 50;   // f, g

    template <class Ended, class Draw>
    int64_t run(Ended ended, Draw draw) const {
        int64_t i = first, n = 0;
        if (i < 0) {
            n = -i;
            i = 0;
        }
        // n counts samples from the left edge, so x grows by p per sample. The walk gives up once
        // x passes the plot's last column wp.
        for (; i < record_samples; ++i, ++n) {
            const double x = static_cast<double>(n) * p;
            if (x > wp) return -1;
            if (ended(i)) return i;
            if (i > fill && i < fill + gap) continue;
            // The pen only moves at the first sample drawn and at the first sample after the gap,
            // so that no line joins across a break.
            const bool move = i == first || i == 0 || i == fill + gap;
            draw(i, x, move);
        }
        return -1;
    }
};

// One row's path. Zoomed out, dozens of samples share a pixel column: a solid pen keeps the
// strokes inside one column as that column's range of rows and writes them all in `finish`.
// (A dashed path draws every stroke: its pattern advances along each one.)
class RowPen {
public:
    // Gathering needs a solid pen with every_stroke off. The shared spans are reset for the
    // picture's width whenever a gathering pen is made.
    RowPen(LineRaster& raster, ColumnSpans& spans, LineStyle style, int width, bool every_stroke)
        : r_(raster), spans_(spans), gather_(style == LineStyle::Solid && !every_stroke) {
        if (gather_) spans_.reset(width);
    }
    void move(int x, int y) { r_.move_to(x, y); }
    void line(int x, int y) {
        // A repeated point would draw nothing, so it is dropped before reaching the raster.
        if (r_.has_position() && x == r_.x() && y == r_.y()) return; // a point draws nothing
        // A vertical stroke within one column goes into the column's span, leaving out its end
        // row: a stroke from 360 up to 270 adds rows 271 to 360. When the spans refuse it, the
        // stroke is drawn through the raster instead.
        if (gather_ && r_.has_position() && x == r_.x()) {
            // The stroke covers its first point, not its last.
            const int from = r_.y();
            const bool kept = y > from ? spans_.add(x, from, y - 1) : spans_.add(x, y + 1, from);
            if (kept) {
                r_.move_to(x, y);
                return;
            }
        }
        r_.line_to(x, y);
    }
    // A level from x0 to x1, or only the pen moved there.
    void level(int x0, int x1, int row, bool move_only) {
        // On a move the pen only goes to the start of the sample, so the next sample's level is
        // not joined to the previous one.
        if (move_only) {
            move(x0, row);
            return;
        }
        line(x0, row);
        line(x1, row);
    }
    // High in the first half of the sample, low in the second (`first` and `second` swap it).
    void pulse(int x0, int x_half, int x1, int first, int second, bool move_only) {
        if (move_only) {
            move(x0, first);
            return;
        }
        // The first-half row, then the edge at x_half, then the second-half row, all with the same
        // line() checks.
        line(x0, first);
        line(x_half, first);
        line(x_half, second);
        line(x1, second);
    }
    // This must be called after the walk. Gathered column spans are only written to the pixels
    // here.
    void finish(uint32_t* bits, int height, int stride_px, uint32_t argb) {
        if (gather_) spans_.fill(bits, height, stride_px, argb);
    }

private:
    LineRaster& r_;
    ColumnSpans& spans_;
    bool gather_;
};

void append_char(FixedText<1024>& out, char c) {
    const char s[2] = {c, '\0'};
    out.append(s);
}

// Up to `count` bytes of one channel from bit `u`, in hexadecimal or binary.
void decode_channel(const LogicJob& job, int channel, int64_t u, int count, bool hex, FixedText<1024>& out) {
    // The limit is 4F - 2 bits, and each byte moves 8 bits on. Decoding stops at the limit, at
    // `count` bytes, or when logic_byte_at yields no byte.
    const int64_t limit = 4 * static_cast<int64_t>(job.frame_count) - 2;
    int64_t bit = u;
    for (int n = 0; n < count && bit < limit; ++n, bit += 8) {
        // A byte reads the entry after its own: past the job's entries the data has ended.
        if (2 * (bit / 8 + 1) + channel >= static_cast<int64_t>(job.samples.size())) break;
        const std::optional<uint8_t> value = orv::logic_byte_at(job.samples.data(), channel, static_cast<uint32_t>(bit));
        if (!value) break;
        if (hex) {
            char digits[3];
            // Hexadecimal gives two digits per byte followed by a tab; binary gives eight digits,
            // each followed by three spaces.
            std::snprintf(digits, sizeof digits, "%02X", *value);
            out.append(digits);
            out.append("\t    ");
        } else {
            for (int b = 7; b >= 0; --b) {
                append_char(out, (*value >> b) & 1 ? '1' : '0');
                out.append("   ");
            }
        }
    }
}

void append_clock_line(const orv::LogicSettings& s, FixedText<512>& out) {
    // Rate indices above 12 are the external clocks. A clock_edge of 3 or more appends no line at
    // all.
    if (s.rate_index > 12) {
        static constexpr const char* kEdges[] = {"   External Clock. Positive Edge Enable\r\n",
                                                 "   External Clock. Negative Edge Enable\r\n",
                                                 "   External Clock. Both Edge Enable\r\n"};
        if (s.clock_edge < 3) out.append(kEdges[s.clock_edge]);
        return;
    }
    out.append("   Internal Clock .");
    // The zero-filled buffer keeps at most 15 characters of the label and its terminator.
    char rate[16] = {};
    const std::string_view label = orv::sample_rate_label(s.rate_index);
    label.copy(rate, std::min(label.size(), sizeof rate - 1));
    out.append(rate);
    out.append("\r\n");
}

} // namespace

// 25.6 is 256 samples over ten divisions, and 1e-6 turns nanoseconds into milliseconds. External
// rates and negative indices give 0.
double logic_time_per_div_ms(int rate_index) {
    // 256 samples span the ten divisions at zoom 1.
    if (rate_index < 0 || orv::is_external_clock_rate(rate_index)) return 0.0;
    return 25.6 * orv::logic_rate(rate_index).period_ns * 1e-6;
}

void logic_zoom_text(double zoom, ReadoutText& out) {
    // A zoom that is not finite or not positive reads as 1. Zoom 4 shows "1X4" and 0.25 shows
    // "1/4"; 0.3 shows "1/3" because 3.33 is truncated.
    const double z = std::isfinite(zoom) && zoom > 0 ? zoom : 1.0;
    if (z >= 1)
        std::snprintf(out.text.data(), out.text.size(), "Zoom :   1X%d", trunc_int(z));
    else
        std::snprintf(out.text.data(), out.text.size(), "Zoom :   1/%d", trunc_int(1 / z));
}

void logic_data_text(const LogicJob& job, FixedText<1024>& out) {
    out.clear();
    // The text stays empty when the panel is 10 pixels or less, or when the data switch is off or
    // unknown.
    if (job.measure_panel_height <= 10 || job.data_switch == 0 || job.data_switch > 2) return;
    const double zoom = zoom_of(job.live);
    const double frame_zoom = zoom_of(job.frame);
    const int64_t f4 = 4 * static_cast<int64_t>(job.frame_count);
    const double fine = std::isfinite(job.frame.trigger_fine_offset) ? job.frame.trigger_fine_offset : 0.0;
    int64_t u = 0;
    // u is the bit where the decoded bytes start. With the trigger at 50 %, zoom 1, view_offset
    // 12288 and F 6144, it is 128 - 12288 + 24576 - 128 = 12288. The clamp to plus or minus 1e15
    // keeps the cast to int64 in range.
    if (zoom > 0) {
        const double o = std::trunc(job.trigger_x_percent * 256 * 0.01 / zoom - job.view_offset +
                                    static_cast<double>(f4) - 128 / zoom);
        u = static_cast<int64_t>(std::clamp(std::trunc(o + fine * frame_zoom), -1e15, 1e15));
    }
    u = std::max<int64_t>(u, 0);
    // A start past the frame shows the labels with no bytes.
    if (u > f4) {
        out.append("\r\n A : \r\n\r\n B :");
        return;
    }
    const bool hex = job.data_switch == 1;
    // 20 bytes in hexadecimal and 8 in binary.
    const int count = hex ? 20 : 8;
    // B is decoded first but shown second.
    FixedText<1024> b_bytes;
    // B goes into its own buffer so that A's line can be appended to `out` before it.
    decode_channel(job, 1, u, count, hex, b_bytes);
    out.append("\r\n A :  ");
    // In the external layout channel A carries the clock, so it has no bytes to show.
    if (external_layout(job))
        out.append("External Clock");
    else
        decode_channel(job, 0, u, count, hex, out);
    out.append("\r\n\r\n B :  ");
    out.append(b_bytes.c_str());
}

void logic_summary_text(const LogicJob& job, FixedText<512>& out) {
    out.clear();
    // The summary is shown only on screens at least 601 pixels high. It gives the live settings
    // first, then the settings of the frame on screen.
    if (job.screen_height < 601) return;
    out.append("Current Setting :\r\n");
    append_clock_line(job.live, out);
    // With an external clock the trigger line always names channel B.
    const bool external = job.live.rate_index > 12;
    out.append(external || job.live.trigger_source == 1 ? "   CH-B " : "   CH-A ");
    static constexpr const char* kModes[] = {"Positive Edge Trigger\r\n", "Negative Edge Trigger\r\n",
                                             "Keyword Trigger\r\n"};
    if (job.live.trigger_mode >= 0 && job.live.trigger_mode < 3) out.append(kModes[job.live.trigger_mode]);
    out.append("Current View :\r\n");
    append_clock_line(job.frame, out);
}

LogicResult render_logic(const LogicJob& job, QImage& image, LogicRenderState& state) {
    LogicResult r;
    // The texts are made before the size check, so they come back even when nothing is drawn.
    logic_data_text(job, r.data_text);
    logic_summary_text(job, r.summary_text);
    r.demo_visible = job.run_mode == 7 || job.run_mode == 8;
    if (image.isNull() || image.width() < 2 || image.height() < 2) return r;
    // Other formats are converted to 32-bit pixels, because the raster and the spans write
    // uint32_t pixels directly.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGB32);

    const int w = image.width(), h = image.height(), wp = w - 1;
    // c is the plot's vertical middle, so 2c is its bottom row.
    const double c = (h - 1) * 0.5;
    const double zoom = zoom_of(job.live);
    const double frame_zoom = zoom_of(job.frame);
    const double fine = std::isfinite(job.frame.trigger_fine_offset) ? job.frame.trigger_fine_offset : 0.0;
    auto& texts = state.scratch().texts;
    const uint32_t bg = to_argb(job.prefs.background_colour);
    const uint32_t green = to_argb(0x00FF00);

    if (job.prefs.cursor_on) {
        // d is the cursor distance in divisions, with ten across wp. With wp = 1000, cursors 100
        // pixels apart and zoom 1, d = 1 and an external clock reads 25.6 clocks, halved when both
        // edges count.
        const double d = std::abs(job.x1 - job.x2) * 10.0 / wp;
        const int rate = job.frame.rate_index;
        if (rate > 12) {
            double n = zoom > 0 ? d * 256 * 0.1 / zoom : 0.0;
            if (job.frame.clock_edge == 2) n *= 0.5;
            char number[32];
            orv::format_fixed_to(number, sizeof number, n, 3);
            std::snprintf(r.time_text.text.data(), r.time_text.text.size(), "|T1-T2|: %s A-Clock", number);
        } else {
            // An internal rate turns divisions into milliseconds at that rate; zoom 0 reads as no
            // time.
            const double t = zoom > 0 ? d / zoom * logic_time_per_div_ms(rate) : 0.0;
            time_span_texts(t, "|T1-T2|: ", r.time_text, r.freq_text);
        }
        logic_zoom_text(zoom, r.zoom_text);
    }

    // The fill comes before the raster, the grid and the rows, which all draw over it.
    image.fill(bg);
    LineRaster raster(reinterpret_cast<uint32_t*>(image.bits()), w, h, static_cast<int>(image.bytesPerLine() / 4));
    if (job.prefs.grid_on) draw_graticule(raster, job.prefs, wp, c);

    if (job.prefs.cursor_on) {
        raster.set_pen(to_argb(job.prefs.cursor_colour), line_style(job.prefs.cursor_draw_mode));
        const int bottom = trunc_int(2 * c);
        raster.line(job.x1, 0, job.x1, bottom);
        raster.line(job.x2, 0, job.x2, bottom);
        draw_cached_text(image, texts[kTimeSlot], 2, 20, r.time_text.c_str(), green, bg);
        draw_cached_text(image, texts[kFreqSlot], 50, 40, r.freq_text.c_str(), green, bg);
        draw_cached_text(image, texts[kZoomSlot], 2, 60, r.zoom_text.c_str(), green, bg);
    }

    // Each label sits 5 pixels below the low row of its channel, using the same hh as rows_for.
    const int hh = h - 1;
    const Layout rows = rows_for(job, hh);
    const bool external = external_layout(job);
    if (external) {
        draw_cached_text(image, texts[kLabelB], 20, 4 * hh / 10 + 5, "Channel B", green, bg);
        draw_cached_text(image, texts[kLabelA], 20, 8 * hh / 10 + 5, "External Clock A", green, bg);
    } else {
        draw_cached_text(image, texts[kLabelB], 20, 3 * hh / 10 + 5, "Channel B", green, bg);
        draw_cached_text(image, texts[kLabelA], 20, 6 * hh / 10 + 5, "Channel A", green, bg);
        draw_cached_text(image, texts[kLabelClock], 20, 9 * hh / 10 + 5, "Internal Clock", green, bg);
        char rate[48];
        const std::string_view label = orv::sample_rate_label(job.frame.rate_index);
        std::snprintf(rate, sizeof rate, "Sampling Rate : %.*s", static_cast<int>(std::min<std::size_t>(label.size(), 16)),
                      label.data());
        draw_cached_text(image, texts[kLabelRate], 200, 9 * hh / 10 + 5, rate, green, bg);
    }

    Walk walk;
    // At zoom 1, 256 samples span the plot. first lies half a screen of samples (128 / zoom)
    // before the view centre: zoom 2 with centre 1000 gives 936.
    walk.p = wp / 256.0 * zoom;
    if (zoom > 0) {
        const double v = std::trunc(job.view_centre + fine * frame_zoom);
        walk.first = trunc_int(v - 128 / zoom);
    }
    walk.record_samples = std::max(0, job.record_samples);
    walk.wp = wp;
    walk.fill = std::clamp(job.frame.sample_count, 0, walk.record_samples);
    // The gap is 10 / zoom samples but never fewer than 50, so it only widens below zoom 0.2.
    walk.gap = zoom > 0 ? std::max(50, trunc_int(100 / zoom * 0.1)) : 50;

    // At zoom 0 (an unusable zoom) no rows are drawn.
    if (zoom > 0) {
        const LineStyle style = line_style(job.prefs.channel_draw_mode);
        ColumnSpans& spans = state.scratch().spans;
        uint32_t* const bits = reinterpret_cast<uint32_t*>(image.bits());
        const int stride_px = static_cast<int>(image.bytesPerLine() / 4);
        const double p = walk.p;
        // Channel A: its data row, or the external clock's pulses.
        raster.set_pen(to_argb(job.a_colour), style);
        // Forgetting the position keeps the row from joining on to the last stroke of whatever was
        // drawn before.
        raster.forget_position();
        const int edge = job.frame.clock_edge;
        RowPen a_pen(raster, spans, style, w, state.every_stroke);
        // Channel A's walk sets where every row ends: it returns the first sample whose byte has
        // ended.
        const int64_t end = walk.run(
            [&](int64_t i) { return channel_byte(job, 0, i / 8) == kEnd; },
            [&](int64_t i, double x, bool move) {
                const int x0 = trunc_int(x), x_half = trunc_int(x + p / 2), x1 = trunc_int(x + p);
                if (!external) {
                    const int row = sample_bit(channel_byte(job, 0, i / 8), i) ? rows.a.high : rows.a.low;
                    a_pen.level(x0, x1, row, move);
                } else if (edge == 2) {
                    a_pen.level(x0, x1, i % 2 ? rows.a.low : rows.a.high, move);
                } else if (edge == 1) {
                    a_pen.pulse(x0, x_half, x1, rows.a.low, rows.a.high, move);
                } else {
                    a_pen.pulse(x0, x_half, x1, rows.a.high, rows.a.low, move);
                }
            });
        a_pen.finish(bits, h, stride_px, to_argb(job.a_colour));
        // Where channel A ends, every row ends.
        const int64_t e = end >= 0 ? end : 2 * static_cast<int64_t>(walk.record_samples);

        raster.set_pen(to_argb(job.b_colour), style);
        raster.forget_position();
        RowPen b_pen(raster, spans, style, w, state.every_stroke);
        walk.run([&](int64_t i) { return i >= e || channel_byte(job, 1, i / 8) == kEnd; },
                 [&](int64_t i, double x, bool move) {
                     const int row = sample_bit(channel_byte(job, 1, i / 8), i) ? rows.b.high : rows.b.low;
                     b_pen.level(trunc_int(x), trunc_int(x + p), row, move);
                 });
        b_pen.finish(bits, h, stride_px, to_argb(job.b_colour));

        // The clock row exists only with an internal clock: one pulse per sample, stopping where
        // either channel ends.
        if (!external) {
            raster.set_pen(to_argb(job.a_colour), style);
            raster.forget_position();
            RowPen clock_pen(raster, spans, style, w, state.every_stroke);
            walk.run(
                [&](int64_t i) {
                    return i >= e || channel_byte(job, 0, i / 8) == kEnd || channel_byte(job, 1, i / 8) == kEnd;
                },
                [&](int64_t, double x, bool move) {
                    clock_pen.pulse(trunc_int(x), trunc_int(x + p / 2), trunc_int(x + p), rows.clock.high,
                                    rows.clock.low, move);
                });
            clock_pen.finish(bits, h, stride_px, to_argb(job.a_colour));
        }
    }

    // The trigger time marker spans the plot at zoom 1 whatever the view's zoom.
    const double xt =
        (256 * job.trigger_x_percent * 0.01 - (job.view_offset - job.timebar_position) * zoom) * (wp / 256.0);
    // The column is returned unclamped; the marker works out its own pixel column.
    r.trigger_column = xt;
    const uint32_t marker = to_argb(job.prefs.trigger_cursor_colour);
    // draw_time_marker returns the column clamped to the plot, and the dashed grey line is drawn
    // at that column down the full height.
    r.trigger_column_px = draw_time_marker(image, raster, xt, marker, bg, texts[kLeftMarkSlot], texts[kRightMarkSlot]);
    raster.set_pen(to_argb(0x808080), LineStyle::Dash);
    raster.line(r.trigger_column_px, 0, r.trigger_column_px, h);
    // This is set only on this path, after the picture has been drawn.
    r.rendered = true;
    return r;
}

} // namespace orv::render
