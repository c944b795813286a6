// SPDX-License-Identifier: MIT
// Auto-calibration against the simulated instrument: its per-unit offset-DAC deviation puts a
// grounded input several codes away from 127 - position with the factory table; after the
// calibration the error must be within one code on every range and position measured.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/calibration/auto_calibration.h"
#include "core/engine_fakes.h"
#include "core/scope/register_command.h"
#include "core/scope/setup_files.h"
#include "tests/sim/sim_setup.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

namespace {

// Collects the mean reading of each channel from every full-length frame; samples alternate A, B,
// so each channel gets length / 2 of them, hence 2 * sum / length (a 6144-entry frame gives 3072
// samples per channel).
struct MeasuringHooks : calibration::CalibrationHooks {
    const Scope* scope = nullptr;
    int frames = 0;
    double mean[2]{};
    void record_frame(const Sample* frame, uint32_t length) override {
        // Frames shorter or longer than the current frame count, or arriving before the scope is
        // set, are ignored and not counted.
        if (!scope || length != scope->frame_count()) return;
        double sum[2]{};
        for (uint32_t i = 0; i < length; ++i) sum[i % 2] += frame[i];
        mean[0] = 2.0 * sum[0] / length;
        mean[1] = 2.0 * sum[1] / length;
        ++frames;
    }
};

// Records every progress count, every failure text and completion, so a test can check the step
// sequence and tell a failed calibration from a timed-out one.
struct Observer : calibration::CalibrationObserver {
    std::vector<int> progress_counts;
    std::vector<std::string> failures;
    bool done = false;
    void progress(int remaining) override { progress_counts.push_back(remaining); }
    void failed(std::string_view text) override { failures.emplace_back(text); }
    void completed() override { done = true; }
};

// The nine V/div indices measured, index 7 not among them; Table's first dimension and print's
// rows follow this array's order.
constexpr int kRanges[] = {0, 1, 2, 3, 4, 5, 6, 8, 9};
constexpr int kPositions[] = {-100, 0, 100};

// Each test gets its own simulator with 0 V DC on every input, both offset tables set to the
// nominal one so the unit's deviation shows, and a connected scope that has received the device
// information.
class CalibrationE2e : public ::testing::Test, protected sim::testing::SimulatedSetup {
protected:
    virtual void configure(sim::SimulatorOptions&) {}
    void SetUp() override {
        sim::SimulatorOptions options;
        for (auto& s : options.devices[0].instrument.signal) s = *sim::parse_signal("dc:0:0");
        // Subclasses adjust the simulator options here, before the simulator starts with them.
        configure(options);
        ASSERT_NO_FATAL_FAILURE(start_simulator("cal_e2e", options));
        ctx.offset_table = ctx.factory_offset_table = calibration::nominal_offset_table();
        scope = std::make_unique<Scope>(ctx, orblink_library(), ui, hooks);
        scope->set_worker(WorkerKind::Time, &time);
        // The hooks need the scope to know the full frame length; until this point they drop every
        // frame.
        hooks.scope = scope.get();
        // The procedure takes the scope by reference, so it is built after it and destroyed with
        // the fixture.
        procedure = std::make_unique<calibration::AutoCalibration>(*scope, observer);
        hooks.procedure = procedure.get();
        scope->start();
        ASSERT_TRUE(scope->connect("Dev0"));
        ASSERT_TRUE(run_until([&] { return scope->info_received; }));
    }
    void TearDown() override { scope.reset(); }

    // Polls until done() holds or the limit passes, returning false on timeout.
    template <class F>
    bool run_until(F done, std::chrono::milliseconds limit = 5000ms, std::chrono::milliseconds tick = 40ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            time.finish();
            scope->ReadTimerTimer();
            // Feeding the watchdog on every tick is what lets a lost calibration frame be
            // requested again.
            procedure->watchdog(procedure->clock());
            if (done()) return true;
            std::this_thread::sleep_for(tick);
        }
        return false;
    }

    // Mean raw reading minus 127 - position, per channel, with a 0 V input in DC coupling.
    std::array<double, 2> error_at(int range, int position) {
        Torv& cur = ctx.current_settings;
        cur.a_volt_div = cur.b_volt_div = static_cast<uint8_t>(range);
        cur.a_coupling = cur.b_coupling = kCouplingDC;
        cur.a_position = cur.b_position = static_cast<int16_t>(position);
        // Time base 7 is a block time base, so each frame arrives whole.
        cur.time_base = 7;
        cur.run_mode = RunMode::Auto;
        refresh_derived(ctx, cur);
        EXPECT_TRUE(scope->send_settings());
        // Frames in flight may still be from the previous settings.
        const int first = hooks.frames;
        EXPECT_TRUE(run_until([&] { return hooks.frames >= first + 3; }, 5000ms, 5ms));
        // A grounded input should read 127 - position; at position 100 the target is 27, so a mean
        // of 30 gives an error of +3.
        return {hooks.mean[0] - (127 - position), hooks.mean[1] - (127 - position)};
    }

    struct Table {
        double error[9][3][2]{};
        double worst = 0.0;
    };
    // 27 settings times two channels; worst keeps the largest absolute error over all 54 values.
    Table measure_table() {
        Table t;
        for (int r = 0; r < 9; ++r)
            for (int p = 0; p < 3; ++p) {
                const auto e = error_at(kRanges[r], kPositions[p]);
                for (int ch = 0; ch < 2; ++ch) {
                    t.error[r][p][ch] = e[static_cast<std::size_t>(ch)];
                    t.worst = std::max(t.worst, std::fabs(e[static_cast<std::size_t>(ch)]));
                }
            }
        return t;
    }
    static void print(const char* title, const Table& t) {
        std::printf("%s (mean raw - (127 - position), A / B)\n  V/div idx  pos -100        pos 0           pos +100\n",
                    title);
        for (int r = 0; r < 9; ++r) {
            std::printf("  %d        ", kRanges[r]);
            for (int p = 0; p < 3; ++p) std::printf("  %+5.2f / %+5.2f", t.error[r][p][0], t.error[r][p][1]);
            std::printf("\n");
        }
        std::printf("  worst |error| %.2f\n", t.worst);
    }

    // A front panel far from what the sweep and the old restore set (AC, 1 to 5 V/div, 1 ms/div,
    // centred).
    void set_user_panel() {
        Torv& cur = ctx.current_settings;
        cur.a_coupling = cur.b_coupling = kCouplingDC;
        cur.a_volt_div = 2;
        cur.b_volt_div = 8;
        cur.a_position = 20;
        cur.b_position = -35;
        cur.trigger_source = 1;
        cur.trigger_edge = kTriggerEdgeRising;
        cur.trigger_level = 40;
        cur.time_base = 5;
        cur.run_mode = RunMode::Auto;
        refresh_derived(ctx, cur);
        ASSERT_TRUE(scope->send_settings());
        // expect_user_panel compares against this copy after calibration or abort.
        user = cur;
    }
    // After the calibration the user's panel is back, in the settings and in the instrument.
    void expect_user_panel() {
        // Two further whole frames show that acquisition is running again.
        const int frames = hooks.frames;
        EXPECT_TRUE(run_until([&] { return hooks.frames >= frames + 2; })) << "live again";
        const Torv& cur = ctx.current_settings;
        EXPECT_EQ(cur.run_mode, RunMode::Auto);
        EXPECT_EQ(cur.a_coupling, user.a_coupling);
        EXPECT_EQ(cur.b_coupling, user.b_coupling);
        EXPECT_EQ(cur.a_volt_div, user.a_volt_div);
        EXPECT_EQ(cur.b_volt_div, user.b_volt_div);
        EXPECT_EQ(cur.a_position, user.a_position);
        EXPECT_EQ(cur.b_position, user.b_position);
        EXPECT_EQ(cur.trigger_source, user.trigger_source);
        EXPECT_EQ(cur.trigger_edge, user.trigger_edge);
        EXPECT_EQ(cur.trigger_level, user.trigger_level);
        EXPECT_EQ(cur.time_base, user.time_base);
        // What the instrument last received.
        int last[256];
        // -1 marks a register never written during the run.
        std::fill(std::begin(last), std::end(last), -1);
        // The log is replayed in order, so each entry ends holding the last value written to its
        // register.
        for (const auto& [r, v] : register_log()) last[r] = v;
        const auto relay_a = static_cast<uint8_t>(last[reg::kRelayA]);
        const auto relay_b = static_cast<uint8_t>(last[reg::kRelayB]);
        EXPECT_TRUE(sim::decode_front_end(relay_a, relay_b, 0).dc);
        EXPECT_TRUE(sim::decode_front_end(relay_a, relay_b, 1).dc);
        EXPECT_EQ(sim::decode_front_end(relay_a, relay_b, 0).volt_div_index, user.a_volt_div);
        EXPECT_EQ(sim::decode_front_end(relay_a, relay_b, 1).volt_div_index, user.b_volt_div);
        // The time base code is split over a low and a high byte register.
        EXPECT_EQ(last[reg::kTimeBaseLow] | last[reg::kTimeBaseHigh] << 8,
                  time_base_code(user.time_base, ctx.device_model));
        EXPECT_EQ(last[reg::kTriggerCode], user.trigger_edge + user.trigger_source);
        // The register holds the level inverted around 127: a level of 40 is sent as 87.
        EXPECT_EQ(last[reg::kTriggerLevel], 127 - user.trigger_level);
        EXPECT_EQ(last[reg::kInit], 0) << "calibration mode off";
    }

    // Forces Auto, then walks the same start, prepare and begin sequence a user would, stopping at
    // the first refusal.
    bool calibrate() {
        ctx.current_settings.run_mode = RunMode::Auto;
        if (procedure->start() != calibration::AutoCalibration::StartResult::Started) return false;
        if (!procedure->prepare() || !procedure->begin()) return false;
        // As the command-line tool does, tick as soon as a frame may be there.
        return run_until([&] { return observer.done || !observer.failures.empty(); }, 120000ms, 2ms) &&
               observer.done;
    }

    RecordingUi ui;
    MeasuringHooks hooks;
    FakeWorker time;
    Observer observer;
    std::unique_ptr<Scope> scope;
    std::unique_ptr<calibration::AutoCalibration> procedure;
    Torv user;
};

TEST_F(CalibrationE2e, SavedCalibrationPutsEveryRangeAndPositionWithinOneCode) {
    const Table before = measure_table();
    print("factory table", before);
    // At least three codes of error before calibration confirms the simulated deviation is large
    // enough for the test to be meaningful.
    EXPECT_GE(before.worst, 3.0) << "the unit's deviation shows with the factory table";

    set_user_panel();
    ASSERT_TRUE(calibrate()) << (observer.failures.empty() ? "no result" : observer.failures.front());
    ASSERT_EQ(observer.progress_counts.size(), static_cast<std::size_t>(calibration::kTotalSteps));
    // The count passed to progress is the remaining steps, so it starts at 1270 and ends at 2.
    EXPECT_EQ(observer.progress_counts.front(), 1270);
    EXPECT_EQ(observer.progress_counts.back(), 2);
    // finish(true) keeps the result, which writes the calibration files checked below.
    EXPECT_TRUE(procedure->finish(true));
    for (const char* f : {"ucal.vit", "cali_const.vit"}) EXPECT_TRUE(std::filesystem::exists(home / "setup" / f)) << f;
    // The per-unit calibration file must have its full size of 10240 bytes.
    EXPECT_EQ(std::filesystem::file_size(home / "setup" / (scope->cal_name() + ".vit")), 10240u);
    EXPECT_TRUE(scope->cal_file_loaded);
    expect_user_panel();

    const Table after = measure_table();
    print("after auto-calibration", after);
    EXPECT_LE(after.worst, 1.0);
}

class CalibrationLostFrame : public CalibrationE2e {
protected:
    // The simulator leaves the 40th calibration request unanswered, so only the watchdog can get
    // the sweep going again.
    void configure(sim::SimulatorOptions& o) override { o.devices[0].instrument.drop_calibration_frame = 40; }
};

// One request goes unanswered: the watchdog asks again and the sweep completes.
TEST_F(CalibrationLostFrame, WatchdogRequestsALostFrameAgain) {
    set_user_panel();
    ASSERT_TRUE(calibrate()) << (observer.failures.empty() ? "no result" : observer.failures.front());
    EXPECT_EQ(observer.progress_counts.size(), static_cast<std::size_t>(calibration::kTotalSteps));
    // Finishing with false discards the result, so no per-unit calibration file may appear.
    EXPECT_TRUE(procedure->finish(false));
    EXPECT_FALSE(std::filesystem::exists(home / "setup" / (scope->cal_name() + ".vit")));
    expect_user_panel();
}

// Abort in each of the three windows: before "Next", before "Begin Calibration", while sweeping.
TEST_F(CalibrationE2e, AbortPutsTheUserPanelBackFromEveryWindow) {
    using Phase = calibration::AutoCalibration::Phase;
    // Each pass starts from a freshly sent user panel, so every abort is checked against the same
    // panel.
    for (const Phase phase : {Phase::WaitingNext, Phase::Prepared, Phase::Sweeping}) {
        SCOPED_TRACE(static_cast<int>(phase));
        set_user_panel();
        ASSERT_EQ(procedure->start(), calibration::AutoCalibration::StartResult::Started);
        if (phase != Phase::WaitingNext) {
            ASSERT_TRUE(procedure->prepare());
        }
        if (phase == Phase::Sweeping) {
            ASSERT_TRUE(procedure->begin());
            // At least 20 steps guarantee the abort lands mid-sweep rather than before the first
            // request.
            ASSERT_TRUE(run_until([&] { return procedure->steps() >= 20; }, 5000ms, 2ms));
        }
        procedure->abort();
        expect_user_panel();
    }
}

} // namespace
