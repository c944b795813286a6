// SPDX-License-Identifier: MIT
// The statistics feeder on the engine: each whole frame counted once (a growing streamed frame,
// a held frame handed to the pass again and again, a job measured across a reset), and every
// reset rule through the front-panel controller's notice.
#include <functional>
#include <utility>
#include <vector>

#include "core/analysis/peak_pass.h"
#include "core/panel/panel_controller.h"
#include "core/panel/statistics_feeder.h"
#include "engine_fakes.h"

using namespace orv;
using namespace orv::test;
using orv::panel::Change;

namespace {

constexpr int kWidth = 1001;
const int kAVavg = stat_item(0, StatQuantity::Vavg);
const int kBVavg = stat_item(1, StatQuantity::Vavg);

class StatisticsFeederTest : public EngineTest {
protected:
    StatisticsFeederTest() {
        connect();
        scope->set_worker(WorkerKind::Peak, &peak);
        scope->controls.measure_panel_height = 100;
        feeder.on_reset = [this](Change groups, int channel) { resets.emplace_back(groups, channel); };
    }

    // A block frame through the engine, then the feeder as a headless engine feeds it.
    bool frame_fed(int a = 100) {
        tick_with(flat_packet(3072, static_cast<uint8_t>(a), 150));
        return feeder.feed_display();
    }
    // The window's way: the pass over the last job handed to the peak worker, then the feeder.
    bool pass_fed() {
        PeakPassOutput out;
        run_peak_pass(peak.last(), PeakPassOptions{.statistics = true}, out);
        peak.finish();
        return feeder.feed(out.frame_serial, out.statistics);
    }
    uint64_t count(int item) { return feeder.statistics().item(item).count(); }

    panel::PanelController panel{*scope};
    panel::StatisticsFeeder feeder{*scope, panel};
    FakeWorker peak;
    std::vector<std::pair<Change, int>> resets;
};

TEST_F(StatisticsFeederTest, AGrowingStreamedFrameCountsOnceWhenComplete) {
    set_time_base(12); // streamed, every fifth pair taken: five packets fill a frame
    const auto packet = flat_packet(3072, 100, 150);
    for (int k = 0; k < 10; ++k) {
        tick_with(packet);
        const bool complete = k % 5 == 4;
        EXPECT_EQ(scope->frame_length() == scope->frame_count(), complete) << "packet " << k;
        EXPECT_EQ(feeder.feed_display(), complete) << "packet " << k;
        EXPECT_FALSE(feeder.feed_display()) << "packet " << k << ", fed again";
    }
    EXPECT_EQ(count(kAVavg), 2u);
}

TEST_F(StatisticsFeederTest, AHeldFrameHandedTenTimesCountsOnce) {
    tick_with(flat_packet(3072, 100, 150));
    ASSERT_EQ(peak.jobs, 1);
    int counted = pass_fed();
    panel.press_run_button(RunMode::Hold, kWidth);
    for (int tick = 0; tick < 100 && peak.jobs < 10; ++tick) {
        const int jobs = peak.jobs;
        scope->ReadTimerTimer();
        if (peak.jobs > jobs) counted += pass_fed();
    }
    ASSERT_EQ(peak.jobs, 10);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(count(kAVavg), 1u);
    EXPECT_FALSE(feeder.feed_display()) << "the same frame, measured headless";
}

TEST_F(StatisticsFeederTest, AFrameWholeBeforeAResetIsNotCountedAfterIt) {
    // The worker took the frame before the range changed and hands its values back after.
    tick_with(flat_packet(3072, 100, 150));
    panel.set_volt_div(0, 4);
    EXPECT_FALSE(pass_fed());
    EXPECT_FALSE(feeder.feed_display());
    EXPECT_TRUE(frame_fed());
    EXPECT_EQ(count(kAVavg), 1u);
}

TEST_F(StatisticsFeederTest, EachResetRule) {
    Torv& s = ctx.current_settings;
    const auto enter_playback = [&] {
        s.run_mode = RunMode::Playback;
        feeder.statistics();
        // A played record, as the player loads it.
        std::fill_n(scope->load_buffer(), 6144, Sample{90});
        scope->show_loaded_frame(6144);
        ASSERT_TRUE(feeder.feed_display());
    };
    panel.close_playback = [&] { s.run_mode = RunMode::Hold; };
    struct Row {
        const char* name;
        std::function<void()> start; // empty: a new frame counted
        std::function<void()> act;
        bool resets_a, resets_b;
        Change cause;
    };
    const Row rows[] = {
        {"volts/div", {}, [&] { panel.set_volt_div(0, 4); }, true, true, Change::Range},
        {"probe", {}, [&] { panel.set_probe(1, 1); }, true, true, Change::Probe},
        {"coupling", {}, [&] { panel.set_coupling(0, kCouplingAC); }, true, true, Change::Coupling},
        {"time base", {}, [&] { panel.set_time_base(8, kWidth); }, true, true, Change::TimeBase},
        {"instrument", {}, [&] { panel.notify(Change::Instrument); }, true, true, Change::Instrument},
        {"position", {}, [&] { panel.set_position(0, 20); }, false, false, Change::None},
        {"trigger", {}, [&] { panel.set_trigger_level(30); }, false, false, Change::None},
        {"Auto to Normal", {}, [&] { panel.press_run_button(RunMode::Normal, kWidth); }, false, false, Change::None},
        {"Normal to Auto", {}, [&] { panel.press_run_button(RunMode::Auto, kWidth); }, false, false, Change::None},
        // The window's player sets the run mode itself, without a notice.
        {"into Playback", {}, [&] { s.run_mode = RunMode::Playback; }, true, true, Change::RunMode},
        {"out of Playback", enter_playback, [&] { panel.press_run_button(RunMode::Auto, kWidth); }, true, true,
         Change::RunMode},
        {"channel A hidden", {}, [&] { scope->controls.show_a = false; }, true, false, Change::None},
        {"channel A shown", {}, [&] { scope->controls.show_a = true; }, true, false, Change::None},
        {"channel B hidden", {}, [&] { scope->controls.show_b = false; }, false, true, Change::None},
        {"the reset button", {}, [&] { feeder.reset(); }, true, true, Change::None},
    };
    for (const Row& row : rows) {
        if (row.start) row.start();
        else ASSERT_TRUE(frame_fed()) << row.name;
        const uint64_t a = count(kAVavg), b = count(kBVavg);
        ASSERT_GT(a, 0u) << row.name;
        resets.clear();
        row.act();
        EXPECT_EQ(count(kAVavg), row.resets_a ? 0u : a) << row.name;
        EXPECT_EQ(count(kBVavg), row.resets_b ? 0u : b) << row.name;
        std::vector<std::pair<Change, int>> expected;
        if (row.resets_a || row.resets_b)
            expected.emplace_back(row.cause, row.resets_a && row.resets_b ? -1 : (row.resets_a ? 0 : 1));
        EXPECT_EQ(resets, expected) << row.name;
    }
    // The next frame counts again.
    EXPECT_TRUE(frame_fed());
    EXPECT_EQ(count(kAVavg), 1u);
}

} // namespace
