// SPDX-License-Identifier: MIT
// Averaging on the real engine and the simulated instrument: the noise of a DC input falls by
// about the square root of the frames averaged, the frame's codes are the rounded mean, a change
// of the settings starts the mean anew, and a streamed time base is never averaged.
#include <chrono>
#include <cmath>
#include <thread>

#include "core/calibration/calibration_data.h"
#include "core/engine_fakes.h"
#include "core/panel/panel_controller.h"
#include "core/scope/acquisition.h"
#include "sim/signal.h"
#include "tests/sim/sim_setup.h"

using namespace orv;

namespace {

constexpr int kWidth = 1001;

class Averaging : public ::testing::Test, protected sim::testing::SimulatedSetup {
protected:
    void SetUp() override {
        sim::SimulatorOptions options;
        auto& in = options.devices[0].instrument;
        in.signal = {*sim::parse_signal("dc::0"), *sim::parse_signal("dc::0")};
        in.noise_codes = 4.0;
        ASSERT_NO_FATAL_FAILURE(start_simulator("averaging", options));
        ctx.offset_table = calibration::nominal_offset_table();
        scope = std::make_unique<Scope>(ctx, orblink_library(), ui, hooks);
        panel = std::make_unique<panel::PanelController>(*scope);
        scope->start();
        ASSERT_TRUE(scope->connect("Dev0"));
        panel->set_volt_div(0, 1); // 0.1 V/div
        ASSERT_TRUE(averaging_offered(ctx.current_settings));
    }
    void TearDown() override {
        panel.reset();
        scope.reset();
    }
    // Ticks until `frames` more whole frames have come (at most 10 s).
    void frames(int n) {
        const uint64_t until = scope->frames_completed() + static_cast<uint64_t>(n);
        for (int i = 0; i < 1000 && scope->frames_completed() < until; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            scope->ReadTimerTimer();
        }
        ASSERT_GE(scope->frames_completed(), until);
    }
    // The spread of channel A over the frame on display: its exact mean when averaged.
    double sigma_a() const {
        const uint32_t n = scope->frame_length() / 2;
        const auto mean = scope->averaging().mean();
        const bool averaged = scope->shown_average_count() > 0;
        double sum = 0, sum_sq = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const double v = averaged ? mean[2 * i] : scope->frame_samples()[2 * i];
            sum += v;
            sum_sq += v * v;
        }
        return std::sqrt(sum_sq / n - (sum / n) * (sum / n));
    }

    test::RecordingUi ui;
    EngineHooks hooks;
    std::unique_ptr<Scope> scope;
    std::unique_ptr<panel::PanelController> panel;
};

TEST_F(Averaging, NoiseFallsBySquareRootOfTheFramesAndTheCodesAreTheRoundedMean) {
    ASSERT_NO_FATAL_FAILURE(frames(3));
    const double single = sigma_a();
    ASSERT_GT(single, 1.0);
    for (const int n : {4, 16}) {
        SCOPED_TRACE(n);
        scope->averaging().set_frames(n);
        ASSERT_NO_FATAL_FAILURE(frames(n + 2));
        ASSERT_EQ(scope->shown_average_count(), n);
        const double ratio = single / sigma_a();
        EXPECT_GT(ratio, 0.75 * std::sqrt(n));
        EXPECT_LT(ratio, 1.25 * std::sqrt(n));
        const auto mean = scope->averaging().mean();
        ASSERT_EQ(mean.size(), scope->frame_length());
        for (uint32_t i = 0; i < scope->frame_length(); ++i)
            ASSERT_EQ(scope->frame_samples()[i], std::lround(mean[i])) << i;
    }
}

TEST_F(Averaging, ASettingChangeStartsTheMeanAnewAndAStreamedTimeBaseIsNotAveraged) {
    scope->averaging().set_frames(16);
    ASSERT_NO_FATAL_FAILURE(frames(18));
    ASSERT_EQ(scope->averaging().count(), 16);
    panel->set_position(0, 10);
    EXPECT_EQ(scope->averaging().count(), 0);
    ASSERT_NO_FATAL_FAILURE(frames(6));
    EXPECT_GE(scope->averaging().count(), 1);
    EXPECT_LE(scope->averaging().count(), 6);
    // A probe only rescales what is read: the mean goes on.
    const int before = scope->averaging().count();
    panel->set_probe(0, 1);
    EXPECT_EQ(scope->averaging().count(), before);

    ASSERT_TRUE(panel->set_time_base(11, kWidth)); // 20 ms/div: streamed
    EXPECT_FALSE(averaging_offered(ctx.current_settings));
    ASSERT_NO_FATAL_FAILURE(frames(2));
    EXPECT_EQ(scope->averaging().count(), 0);
    EXPECT_EQ(scope->shown_average_count(), 0);
}

} // namespace
