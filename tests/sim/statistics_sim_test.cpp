// SPDX-License-Identifier: MIT
// Measurement statistics of known signals from the simulated instrument, through the real
// engine and device library, fed once per whole frame as a headless engine feeds them.
#include <chrono>
#include <cmath>
#include <thread>

#include "core/calibration/calibration_data.h"
#include "core/engine_fakes.h"
#include "core/panel/panel_controller.h"
#include "core/panel/statistics_feeder.h"
#include "tests/sim/sim_setup.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

namespace {

constexpr int kOneVoltPerDiv = 4;
constexpr uint64_t kFrames = 60;

class StatisticsSim : public ::testing::Test, protected sim::testing::SimulatedSetup {
protected:
    // Both channels at 1 V/div, DC; the statistics start after the range change.
    void start(const sim::SignalSpec& a, const sim::SignalSpec& b) {
        sim::SimulatorOptions options;
        options.devices[0].instrument.signal = {a, b};
        ASSERT_NO_FATAL_FAILURE(start_simulator("stats_sim", options));
        ctx.offset_table = calibration::nominal_offset_table();
        scope = std::make_unique<Scope>(ctx, orblink_library(), ui, hooks);
        panel = std::make_unique<panel::PanelController>(*scope);
        feeder = std::make_unique<panel::StatisticsFeeder>(*scope, *panel);
        scope->start();
        ASSERT_TRUE(scope->connect("Dev0"));
        for (int ch = 0; ch < 2; ++ch) {
            panel->set_coupling(ch, kCouplingDC);
            panel->set_volt_div(ch, kOneVoltPerDiv);
        }
    }
    void TearDown() override {
        feeder.reset();
        panel.reset();
        scope.reset();
    }

    // Ticks every 40 ms, feeding after each tick, until `frames` frames are counted.
    void count_frames(uint64_t frames) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (item(0, StatQuantity::Vavg).count() < frames && std::chrono::steady_clock::now() < end) {
            scope->ReadTimerTimer();
            feeder->feed_display();
            std::this_thread::sleep_for(40ms);
        }
        ASSERT_GE(item(0, StatQuantity::Vavg).count(), frames);
    }
    const RunningStatistics& item(int channel, StatQuantity q) {
        return feeder->statistics().item(stat_item(channel, q));
    }

    RecordingUi ui;
    EngineHooks hooks;
    std::unique_ptr<Scope> scope;
    std::unique_ptr<panel::PanelController> panel;
    std::unique_ptr<panel::StatisticsFeeder> feeder;
};

TEST_F(StatisticsSim, NoiseReadsItsRmsOfAmplitudeOverRootThree) {
    // Uniform noise of 3 V peak: RMS 3 / sqrt(3) = 1.732 V. The uncalibrated zero of the
    // simulated front end (a few counts) adds under 1 % to it.
    const double rms = 3.0 / std::sqrt(3.0);
    start(sim::SignalSpec{sim::SignalKind::Noise, 0.0, 3.0, 0.0}, sim::SignalSpec{sim::SignalKind::Dc, 0.0, 1.0, 0.0});
    count_frames(kFrames);
    const RunningStatistics& vrms = item(0, StatQuantity::Vrms);
    EXPECT_NEAR(vrms.mean(), rms, 0.02 * rms);
    EXPECT_EQ(vrms.count(), item(0, StatQuantity::Vavg).count());
    // Each frame's RMS is of 3072 samples: the frames differ by about 1 % of it.
    EXPECT_GT(vrms.sigma(), 0.0);
    EXPECT_LT(vrms.sigma(), 0.03 * rms);
    // B: a steady level, whose spread is the sample noise's.
    EXPECT_LT(item(1, StatQuantity::Vavg).sigma(), 0.01);
}

TEST_F(StatisticsSim, SineAndSquareReadTheirAmplitudeFrequencyAndDuty) {
    start(sim::SignalSpec{sim::SignalKind::Sine, 1000.0, 3.0, 0.0},
          sim::SignalSpec{sim::SignalKind::Square, 500.0, 1.5, 0.0});
    count_frames(kFrames);
    const RunningStatistics& vpp = item(0, StatQuantity::Vpp);
    EXPECT_NEAR(vpp.mean(), 6.0, 0.02 * 6.0);
    EXPECT_LT(vpp.sigma(), 0.05) << "the noise moves the peaks by a count or two";
    EXPECT_LE(vpp.min(), vpp.mean());
    EXPECT_GE(vpp.max(), vpp.mean());
    EXPECT_NEAR(item(0, StatQuantity::Freq).mean(), 1000.0, 10.0);
    EXPECT_NEAR(item(0, StatQuantity::Period).mean(), 1e-3, 1e-5);
    EXPECT_NEAR(item(1, StatQuantity::Period).mean(), 2e-3, 2e-5);
    EXPECT_NEAR(item(1, StatQuantity::PositiveWidth).mean(), 1e-3, 2e-5);
    EXPECT_NEAR(item(1, StatQuantity::Duty).mean(), 50.0, 1.0);
    EXPECT_EQ(item(1, StatQuantity::Duty).count(), vpp.count());
}

} // namespace
