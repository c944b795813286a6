// SPDX-License-Identifier: MIT
// The persistence picture: how a pixel's hits build up and fade, what clears it, and the
// simulator's rare glitch, which a single frame misses and the picture keeps.
#include "render/colour.h"
#include "render/time_job_from_settings.h"
#include "render/time_render.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "core/calibration/calibration_data.h"
#include "core/engine_fakes.h"
#include "core/panel/panel_controller.h"
#include "core/scope/acquisition.h"
#include "sim/signal.h"
#include "tests/sim/sim_setup.h"

using namespace orv::render;

namespace {

constexpr uint32_t kA = 0x00FFFF, kB = 0x00FF00, kMath = 0xFF00FF;
constexpr double kInfinite = std::numeric_limits<double>::infinity();

// 201 x 101 pixels, 50 pairs over the plot; A flat at the centre row, B off. Frame 1 of
// `glitch_frames` carries a spike on A at pair 25.
struct Fixture {
    std::vector<uint16_t> samples = std::vector<uint16_t>(100, 127);
    TimeJob job;
    QImage image{201, 101, QImage::Format_RGB32};
    TimeRenderState state;

    explicit Fixture(double seconds) {
        job.samples = samples;
        job.record_length = job.fill_position = 100;
        job.span_current = job.span_frame = 50;
        job.view_centre = 25;
        job.current.view_offset = job.frame.view_offset = 0;
        job.prefs.grid_on = false;
        job.prefs.cursor_on = false;
        job.prefs.ab_colour = kMath;
        job.a_colour = kA;
        job.b_colour = kB;
        job.show_b = false;
        job.show_markers = false;
        job.persistence.seconds = seconds;
    }
    void frame(uint64_t number, double time_s, bool glitch = false) {
        samples[50] = glitch ? 4 : 127; // a spike to the top row
        job.persistence.frame = number;
        job.persistence.time_s = time_s;
        render_time(job, image, state);
    }
    const PersistencePicture& picture() const { return state.persistence(); }
    // The topmost lit row of A in column x, or -1.
    int top_lit(int x) const {
        for (int y = 0; y < image.height(); ++y)
            if (picture().weight(0, x, y) > 0) return y;
        return -1;
    }
};

} // namespace

// A hit fades to 1/4 after half the persistence time and is gone after it; a pixel crossed by
// every frame keeps the full level (and the channel's own colour) whatever the time.
TEST(Persistence, StableTraceAtFullLevelAndOneHitFadesWithTheSetting) {
    for (const double seconds : {0.1, 1.0, 10.0}) {
        SCOPED_TRACE(seconds);
        Fixture f(seconds);
        const double dt = seconds / 8;
        f.frame(1, 0.0, true);
        const int centre = f.top_lit(0);
        const int spike = f.top_lit(100);
        ASSERT_GE(centre, 0);
        ASSERT_GE(spike, 0);
        ASSERT_LT(spike, centre - 10);
        for (int k = 1; k <= 4; ++k) f.frame(static_cast<uint64_t>(k + 1), k * dt);
        EXPECT_NEAR(f.picture().weight(0, 100, spike), 0.25, 1e-4);
        EXPECT_NEAR(f.picture().level(0, 0, centre), 1.0, 1e-4);
        EXPECT_EQ(f.image.pixelColor(0, centre), to_qcolor(kA));
        EXPECT_NE(f.image.pixelColor(100, spike), QColor(Qt::black)) << "faded, still drawn";
        for (int k = 5; k <= 7; ++k) f.frame(static_cast<uint64_t>(k + 1), k * dt);
        EXPECT_NEAR(f.picture().weight(0, 100, spike), std::exp2(-3.5), 1e-4);
        for (int k = 8; k <= 9; ++k) f.frame(static_cast<uint64_t>(k + 1), k * dt);
        EXPECT_EQ(f.picture().weight(0, 100, spike), 0.0);
        EXPECT_EQ(f.image.pixelColor(100, spike), QColor(Qt::black));
        EXPECT_NEAR(f.picture().level(0, 0, centre), 1.0, 1e-4);
    }
}

TEST(Persistence, InfiniteKeepsEveryHitAndEachFrameCountsOnce) {
    Fixture f(kInfinite);
    f.frame(1, 0.0, true);
    const int spike = f.top_lit(100);
    for (uint64_t k = 2; k <= 200; ++k) f.frame(k, static_cast<double>(k));
    // The same frame handed over again (Hold) and a growing frame without a number add nothing.
    f.frame(200, 500.0);
    f.frame(0, 600.0, true);
    EXPECT_EQ(f.picture().frames_added(), 200u);
    EXPECT_DOUBLE_EQ(f.picture().weight(0, 100, spike), 1.0);
    EXPECT_NEAR(f.picture().level(0, 100, spike), 1.0 / 200, 1e-6);
    EXPECT_NE(f.image.pixelColor(100, spike), QColor(Qt::black)) << "one hit in 200 frames still shows";
}

TEST(Persistence, ClearedByANewEpochOrTimeAndTheMathTraceDrawnOnTop) {
    Fixture f(kInfinite);
    f.frame(1, 0.0, true);
    const int spike = f.top_lit(100);
    f.frame(2, 1.0);
    f.job.persistence.epoch = 1; // Clear, or a setting changed
    f.frame(3, 2.0);
    EXPECT_EQ(f.picture().weight(0, 100, spike), 0.0);
    EXPECT_EQ(f.picture().frames_added(), 1u);
    // A held frame shows again after a clear: its number is added once more.
    f.job.persistence.seconds = 5.0;
    f.frame(3, 2.0);
    EXPECT_EQ(f.picture().frames_added(), 1u);

    // A + B with B hidden and at A's row: the math trace lies on A's row, drawn over the picture.
    f.job.prefs.show_a_plus_b = true;
    f.frame(4, 3.0);
    const int centre = f.top_lit(50);
    ASSERT_GE(centre, 0);
    EXPECT_EQ(f.image.pixelColor(50, centre), to_qcolor(kMath));
    EXPECT_GT(f.picture().level(0, 50, centre), 0.0);
}

// The simulator's glitch comes once in 30 periods (60 ms) and a frame shows 10 ms: most single
// frames miss it, the picture of 80 frames holds it.
class PersistenceGlitch : public ::testing::Test, protected orv::sim::testing::SimulatedSetup {};

TEST_F(PersistenceGlitch, TheSimulatorsGlitchShowsInThePictureNotInOneFrame) {
    orv::sim::SimulatorOptions options;
    auto& in = options.devices[0].instrument;
    in.signal = {*orv::sim::parse_signal("sine:500:1"), *orv::sim::parse_signal("dc:0:0")};
    in.signal[0].glitch_every = 30;
    ASSERT_NO_FATAL_FAILURE(start_simulator("persistence", options));
    ctx.offset_table = orv::calibration::nominal_offset_table();
    orv::test::RecordingUi ui;
    orv::EngineHooks hooks;
    orv::Scope scope(ctx, orv::orblink_library(), ui, hooks);
    scope.start();
    ASSERT_TRUE(scope.connect("Dev0"));
    orv::panel::PanelController panel(scope);
    panel.set_volt_div(0, 3); // 0.5 V/div: the sine reaches 2 divisions up, the glitch 4

    QImage image(401, 201, QImage::Format_RGB32);
    TimeRenderState sharp, persistent;
    TimeJob job = time_job_from_settings(ctx.current_settings, ctx.frame_settings, ctx.user_prefs,
                                         ctx.device_model, ctx.volts_scale);
    job.show_b = job.show_markers = false;
    job.prefs.grid_on = job.prefs.cursor_on = false;
    job.a_colour = kA;
    // Lit rows of A from the top in a picture, over all columns: how far up the trace reaches.
    const auto highest_row = [&] {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::black)) return y;
        return image.height();
    };
    // 20 rows a division about row 100: the sine's top at row 60, the glitch's at 20.
    constexpr int kGlitchRow = 40;
    int sharp_highest = image.height(), frames = 0, with_glitch = 0;
    uint64_t last = 0;
    for (int tick = 0; tick < 1000 && frames < 80; ++tick) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        scope.ReadTimerTimer();
        const uint64_t serial = scope.frame_serial();
        if (serial == 0 || serial == last) continue;
        last = serial;
        ++frames;
        job.current = job.frame = trace_settings(ctx.frame_settings);
        job.samples = std::span<const uint16_t>(scope.frame_samples(), scope.frame_length());
        job.record_length = job.fill_position = static_cast<int32_t>(scope.frame_length());
        job.view_centre = scope.timebar_maximum() - scope.timebar_position();
        job.timebar_position = scope.timebar_position();
        job.persistence = {};
        render_time(job, image, sharp);
        const int row = highest_row();
        sharp_highest = std::min(sharp_highest, row);
        job.persistence = {kInfinite, 0, serial, frames * 0.04};
        render_time(job, image, persistent);
        with_glitch += row < kGlitchRow;
    }
    ASSERT_EQ(frames, 80);
    const int pictured = highest_row();
    EXPECT_LT(with_glitch, frames / 2) << "most single frames hold no glitch";
    EXPECT_LT(pictured, kGlitchRow) << "the glitch reaches two divisions above the sine";
    EXPECT_NEAR(pictured, sharp_highest, 1) << "the picture holds the highest any frame reached";
}
