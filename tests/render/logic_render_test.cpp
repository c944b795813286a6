// SPDX-License-Identifier: MIT
// The logic view: rows and their walks at zoom 1, 4 and 1/4, the external-clock layout, the end
// of the data, the gap after the fill position, the read-outs and the two information texts, and
// the zoomed-out frame against the plain stroke-by-stroke drawing.
#include "render/colour.h"
#include "render/logic/logic_render.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <span>
#include <string>
#include <vector>

using namespace orv::render;

namespace {

constexpr uint32_t kBg = 0x000000, kA = 0x00FFFF, kB = 0x00FF00, kMarker = 0x0000FF;

// 257 x 101: W_p = 256, so one pixel per sample at zoom 1; h = 100 puts the internal-clock rows
// at B 15 / 30, A 45 / 60, clock 75 / 90, and the external-clock rows at B 20 / 40, clock 60 / 80.
struct Fixture {
    std::vector<uint16_t> samples;
    LogicJob job;
    QImage image{257, 101, QImage::Format_RGB32};
    LogicRenderState state;

    // `bytes` bytes per channel: A 0xF0 (four samples high, four low), B 0xAA (alternating).
    explicit Fixture(int bytes = 64) : samples(static_cast<std::size_t>(2 * bytes)) {
        for (int k = 0; k < bytes; ++k) {
            samples[static_cast<std::size_t>(2 * k)] = 0xF0;
            samples[static_cast<std::size_t>(2 * k + 1)] = 0xAA;
        }
        job.samples = samples;
        job.record_samples = 8 * bytes; // 2 x bytes entries, four samples each per channel
        job.frame_count = 2 * bytes;
        job.live = orv::default_logic_settings();
        job.frame = job.live;
        job.frame.sample_count = job.record_samples;
        job.view_centre = 128; // first sample 0 at zoom 1
        job.view_offset = 0;
        job.timebar_position = 0;
        job.prefs.background_colour = kBg;
        job.prefs.grid_on = false;
        job.prefs.cursor_on = false;
        job.prefs.cursor_colour = 0xFF00FF;
        job.prefs.trigger_cursor_colour = kMarker;
        job.a_colour = kA;
        job.b_colour = kB;
        job.measure_panel_height = 100;
    }
    void zoom(double z) {
        job.live.zoom = job.frame.zoom = z;
        job.view_centre = static_cast<int>(128 / z); // keep the first sample at 0
    }
    LogicResult render() { return render_logic(job, image, state); }
    bool is(int x, int y, uint32_t colour) const { return image.pixelColor(x, y) == to_qcolor(colour); }
    int rightmost_in_row(int y, uint32_t colour) const {
        for (int x = image.width() - 1; x >= 0; --x)
            if (is(x, y, colour)) return x;
        return -1;
    }
};

// Pixels inside sample i at p pixels per sample; the level rows hold the sample's value.
int mid(int i, double p) { return static_cast<int>(i * p + p / 2); }

} // namespace

TEST(LogicRender, RowsFollowTheSamplesAtZoomOneFourAndAQuarter) {
    for (double zoom : {1.0, 4.0, 0.25}) {
        SCOPED_TRACE(zoom);
        Fixture f(zoom < 1 ? 256 : 64);
        f.zoom(zoom);
        f.render();
        const double p = 256.0 / 256 * zoom;
        // The plot spans 256 / zoom samples from sample 0.
        const int shown = static_cast<int>(256 / zoom);
        if (zoom >= 1) {
            EXPECT_TRUE(f.is(mid(1, p), 45, kA));   // A sample 1 high
            EXPECT_TRUE(f.is(mid(5, p), 60, kA));   // A sample 5 low
            EXPECT_FALSE(f.is(mid(5, p), 45, kA));
            EXPECT_TRUE(f.is(mid(2, p), 15, kB));   // B sample 2 (bit 5 of 0xAA) high
            EXPECT_TRUE(f.is(mid(3, p), 30, kB));
            EXPECT_TRUE(f.is(static_cast<int>(3 * p + 1), 75, kA)); // clock high in the first half
        }
        // The rows reach the right edge and no further than the samples shown.
        EXPECT_GE(f.rightmost_in_row(60, kA), 250);
        EXPECT_GE(f.rightmost_in_row(90, kA), 250);
        EXPECT_LE(shown * p, 257);
    }
}

TEST(LogicRender, ZoomReadOutAndCursorTimes) {
    struct Case {
        double zoom;
        int rate;
        const char* zoom_text;
        const char* time_text;
        const char* freq_text;
    };
    const Case cases[] = {
        {1.0, 0, "Zoom :   1X1", "|T1-T2|: 2.560uS", "390.625KHz"}, // 10 divisions of 0.256 us
        {4.0, 0, "Zoom :   1X4", "|T1-T2|: 500.000nS", "2.000MHz"},    // cursors 200 px apart
        {0.25, 12, "Zoom :   1/4", "|T1-T2|: 102.400mS", "9.766Hz"},   // 10 KS/S
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom_text);
        Fixture f;
        f.zoom(c.zoom);
        f.job.frame.rate_index = c.rate;
        f.job.prefs.cursor_on = true;
        f.job.x1 = 0;
        f.job.x2 = c.zoom == 4.0 ? 200 : 256;
        const LogicResult r = f.render();
        EXPECT_STREQ(r.zoom_text.c_str(), c.zoom_text);
        EXPECT_STREQ(r.time_text.c_str(), c.time_text);
        EXPECT_STREQ(r.freq_text.c_str(), c.freq_text);
    }
    Fixture off;
    const LogicResult r = off.render();
    EXPECT_STREQ(r.zoom_text.c_str(), "");
    EXPECT_STREQ(r.time_text.c_str(), "");
}

TEST(LogicRender, ExternalClockBothEdgesTogglesEverySampleAndCountsHalfClocks) {
    Fixture f;
    f.zoom(4.0);
    f.job.frame.external_clock = 1;
    f.job.frame.clock_edge = 2;
    f.job.frame.rate_index = 13;
    f.job.prefs.cursor_on = true;
    f.job.x1 = 0;
    f.job.x2 = 256;
    const LogicResult r = f.render();
    // Clock row: even samples high (60), odd samples low (80).
    for (int i = 1; i < 60; ++i) {
        EXPECT_TRUE(f.is(mid(i, 4), i % 2 ? 80 : 60, kA)) << i;
        EXPECT_FALSE(f.is(mid(i, 4), i % 2 ? 60 : 80, kA)) << i;
    }
    // Channel B on its own rows; no channel A data row and no internal clock row.
    EXPECT_TRUE(f.is(mid(2, 4), 20, kB));
    EXPECT_TRUE(f.is(mid(3, 4), 40, kB));
    EXPECT_EQ(f.rightmost_in_row(45, kA), -1);
    EXPECT_EQ(f.rightmost_in_row(90, kA), -1);
    // Ten divisions at zoom 4: 64 samples, half a clock each.
    EXPECT_STREQ(r.time_text.c_str(), "|T1-T2|: 32.000 A-Clock");
    EXPECT_STREQ(r.freq_text.c_str(), "");

    // A positive enabling edge: one pulse per sample, high then low.
    f.job.frame.clock_edge = 0;
    const LogicResult r0 = f.render();
    EXPECT_TRUE(f.is(4 * 7 + 1, 60, kA));
    EXPECT_TRUE(f.is(4 * 7 + 3, 80, kA));
    EXPECT_STREQ(r0.time_text.c_str(), "|T1-T2|: 64.000 A-Clock");
}

TEST(LogicRender, ARecordEndingInChannelAStopsAllThreeRows) {
    Fixture f;
    f.samples[2 * 10] = 256; // A byte 10: samples 80.. end
    f.render();
    for (int row : {45, 60}) EXPECT_LE(f.rightmost_in_row(row, kA), 80);
    for (int row : {15, 30}) {
        EXPECT_LE(f.rightmost_in_row(row, kB), 80);
        EXPECT_GE(f.rightmost_in_row(row, kB), 75);
    }
    EXPECT_LE(f.rightmost_in_row(90, kA), 80);
    EXPECT_GE(f.rightmost_in_row(90, kA), 75);
}

TEST(LogicRender, GapAfterTheFillPosition) {
    Fixture f;
    f.job.frame.sample_count = 100;
    f.render();
    // Samples 101..149 are left out, the rest drawn.
    EXPECT_TRUE(f.is(97, 45, kA));
    for (int x = 102; x < 149; ++x) {
        ASSERT_FALSE(f.is(x, 45, kA)) << x;
        ASSERT_FALSE(f.is(x, 60, kA)) << x;
        ASSERT_FALSE(f.is(x, 15, kB)) << x;
        ASSERT_FALSE(f.is(x, 30, kB)) << x;
    }
    EXPECT_TRUE(f.is(mid(153, 1), 45, kA));
    // At 1/4 the gap is still 50 samples (it grows only below 0.2): 12.5 pixels.
    Fixture q(256);
    q.zoom(0.25);
    q.job.frame.sample_count = 400; // column 100
    q.render();
    EXPECT_FALSE(q.is(105, 90, kA));
    EXPECT_FALSE(q.is(111, 90, kA));
    EXPECT_TRUE(q.is(114, 90, kA) || q.is(114, 75, kA));
}

TEST(LogicRender, TriggerMarkerFollowsThePercentAndTheView) {
    Fixture f;
    f.job.trigger_x_percent = 25;
    LogicResult r = f.render();
    EXPECT_DOUBLE_EQ(r.trigger_column, 64);
    EXPECT_EQ(r.trigger_column_px, 64);
    EXPECT_TRUE(f.is(63, 4, kMarker)); // the arrow head at the top
    int grey = 0; // the dashed line runs through the whole height
    for (int y = 0; y < 101; ++y) grey += f.is(64, y, 0x808080);
    EXPECT_GT(grey, 30);
    EXPECT_LT(grey, 90);

    // The view scrolled 100 samples past the marker at zoom 1: clamped at the left with "<=".
    f.job.view_offset = 200;
    r = f.render();
    EXPECT_DOUBLE_EQ(r.trigger_column, -136);
    EXPECT_EQ(r.trigger_column_px, 0);
}

TEST(LogicRender, DataBytesInHexAndBinaryFromTheTriggerPosition) {
    Fixture f(4000);
    f.job.frame_count = 6144;
    f.job.record_samples = 4 * 6144;
    // Byte k of A = k, of B = 0xFF - k; the view centred on the record at 50 %.
    for (int k = 0; k < 3072; ++k) {
        f.samples[static_cast<std::size_t>(2 * k)] = static_cast<uint16_t>(k & 0xFF);
        f.samples[static_cast<std::size_t>(2 * k + 1)] = static_cast<uint16_t>(0xFF - (k & 0xFF));
    }
    // Past the record the buffer holds stale entries the decoder must not read.
    f.job.samples = std::span<const uint16_t>(f.samples.data(), 2 * 3072);
    f.job.view_offset = 12288;
    f.job.data_switch = 1;
    // u = 128 - 12288 + 24576 - 128 = 12288: byte 1536 (0x00 of A, 0xFF of B).
    LogicResult r = f.render();
    std::string text = r.data_text.c_str();
    EXPECT_EQ(text.rfind("\r\n A :  00\t    01\t    02\t    ", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n\r\n B :  FF\t    FE\t    "), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 40);

    // Four samples later: each byte straddles two entries.
    f.job.frame.trigger_fine_offset = 4;
    f.job.data_switch = 2;
    r = f.render();
    text = r.data_text.c_str();
    EXPECT_EQ(text.rfind("\r\n A :  0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0   ", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '1') + std::count(text.begin(), text.end(), '0'), 128);

    // Two samples before the end a byte would need the entry after the record: nothing is read
    // past it.
    f.job.frame.trigger_fine_offset = 0;
    f.job.view_offset = 6; // u = 24570
    f.job.data_switch = 1;
    EXPECT_STREQ(f.render().data_text.c_str(), "\r\n A :  \r\n\r\n B :  ");

    f.job.frame.external_clock = 1;
    f.job.view_offset = 12288;
    text = f.render().data_text.c_str();
    EXPECT_EQ(text.rfind("\r\n A :  External Clock\r\n\r\n B :  FF\t", 0), 0u) << text;
}

TEST(LogicRender, DataTextEmptyWithoutPanelOrSwitch) {
    struct Case {
        int panel;
        uint8_t data_switch;
        bool empty;
    };
    for (const Case& c : {Case{10, 1, true}, Case{0, 2, true}, Case{11, 0, true}, Case{11, 1, false}}) {
        Fixture f;
        f.job.measure_panel_height = c.panel;
        f.job.data_switch = c.data_switch;
        EXPECT_EQ(f.render().data_text.size == 0, c.empty) << c.panel << " " << int(c.data_switch);
    }
    // Beyond the record: only the headings.
    Fixture f;
    f.job.data_switch = 1;
    f.job.view_offset = -10000;
    EXPECT_STREQ(f.render().data_text.c_str(), "\r\n A : \r\n\r\n B :");
}

TEST(LogicRender, SettingsSummary) {
    Fixture f;
    f.job.screen_height = 768;
    f.job.live.rate_index = 5;
    f.job.live.trigger_source = 1;
    f.job.live.trigger_mode = 2;
    f.job.frame.rate_index = 13;
    f.job.frame.clock_edge = 2;
    EXPECT_STREQ(f.render().summary_text.c_str(),
                 "Current Setting :\r\n   Internal Clock .2.5MS/S\r\n   CH-B Keyword Trigger\r\n"
                 "Current View :\r\n   External Clock. Both Edge Enable\r\n");
    // The external clock always triggers on B.
    f.job.live.rate_index = 14;
    f.job.live.trigger_source = 0;
    f.job.live.trigger_mode = 0;
    f.job.live.clock_edge = 1;
    EXPECT_EQ(std::string(f.render().summary_text.c_str())
                  .rfind("Current Setting :\r\n   External Clock. Negative Edge Enable\r\n   CH-B Positive Edge Trigger\r\n", 0),
              0u);
    f.job.screen_height = 600;
    EXPECT_STREQ(f.render().summary_text.c_str(), "");
}

TEST(LogicRender, DemoLabelAndDegenerateInput) {
    Fixture f;
    f.job.run_mode = 7;
    EXPECT_TRUE(f.render().demo_visible);
    f.job.run_mode = 2;
    EXPECT_FALSE(f.render().demo_visible);
    // A zoom of 0 or NaN draws no rows and never divides by it; a 1-pixel image draws nothing.
    for (double z : {0.0, std::numeric_limits<double>::quiet_NaN()}) {
        f.job.live.zoom = z;
        EXPECT_TRUE(f.render().rendered);
        EXPECT_EQ(f.rightmost_in_row(45, kA), -1);
    }
    QImage tiny(1, 1, QImage::Format_RGB32);
    EXPECT_FALSE(render_logic(f.job, tiny, f.state).rendered);
}

// Zoomed out, dozens of samples share a pixel column and the rows are gathered per column: the
// frame must equal the plain stroke-by-stroke drawing pixel for pixel, over the grid and the
// cursors, in both layouts and every clock edge, solid and dashed, with the gap in view.
TEST(LogicRender, ZoomedOutFrameMatchesThePlainDrawing) {
    struct Case {
        double zoom;
        int external_clock, edge, style;
    };
    const Case cases[] = {{1.0 / 128, 0, 0, 0}, {1.0 / 128, 0, 0, 1}, {1.0 / 16, 0, 0, 0}, {1.0 / 3, 0, 0, 0},
                          {1.0 / 100, 1, 0, 0}, {1.0 / 100, 1, 1, 0}, {1.0 / 100, 1, 2, 0}, {1.0 / 40, 1, 2, 1}};
    constexpr int kBytes = 6144;
    std::vector<uint16_t> samples(2 * kBytes + 2, 256);
    uint32_t seed = 12345;
    for (int k = 0; k < 2 * kBytes; ++k) {
        seed = seed * 1103515245u + 12345u;
        // Runs of equal bytes too, so some columns hold a single level.
        samples[static_cast<std::size_t>(k)] = k % 512 < 64 ? 0xFF : static_cast<uint16_t>((seed >> 16) & 0xFF);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " external " << c.external_clock << " edge " << c.edge
                                        << " style " << c.style);
        LogicJob job;
        job.samples = samples;
        job.record_samples = 4 * 2 * kBytes;
        job.frame_count = 2 * kBytes;
        job.live = orv::default_logic_settings();
        job.live.zoom = c.zoom;
        job.frame = job.live;
        job.frame.external_clock = static_cast<uint8_t>(c.external_clock);
        job.frame.clock_edge = static_cast<uint8_t>(c.edge);
        job.frame.sample_count = 9000; // the gap after it is in view
        job.view_centre = 20000;
        job.prefs.grid_on = true;
        job.prefs.cursor_on = true;
        job.prefs.channel_draw_mode = static_cast<int16_t>(c.style);
        job.x1 = 300;
        job.x2 = 1000;
        job.a_colour = 0x00FFFF;
        job.b_colour = 0xFFFF00;
        QImage gathered(1920, 1080, QImage::Format_RGB32), plain(1920, 1080, QImage::Format_RGB32);
        LogicRenderState fast, reference;
        reference.every_stroke = true;
        render_logic(job, gathered, fast);
        render_logic(job, plain, reference);
        int differing = 0;
        for (int y = 0; y < plain.height(); ++y) {
            const auto* a = reinterpret_cast<const uint32_t*>(gathered.constScanLine(y));
            const auto* b = reinterpret_cast<const uint32_t*>(plain.constScanLine(y));
            for (int x = 0; x < plain.width(); ++x) differing += a[x] != b[x];
        }
        EXPECT_EQ(differing, 0);
    }
}
