// SPDX-License-Identifier: MIT
// The engine against the simulated instrument through the real device library.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/engine_fakes.h"
#include "core/remote/engine_control.h"
#include "core/scope/front_end.h"
#include "sim/instrument.h"
#include "tests/sim/sim_setup.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

namespace {

// Keeps every complete frame the engine commits.
struct FrameRecorder : EngineHooks {
    const Scope* scope = nullptr;
    int frames = 0;
    std::vector<uint16_t> last;
    void record_frame(const Sample* frame, uint32_t length) override {
        if (!scope || length != scope->frame_count()) return;
        ++frames;
        last.assign(frame, frame + length);
        if (on_frame) on_frame(last);
    }
    std::function<void(const std::vector<uint16_t>&)> on_frame;
};

class E2eEngine : public ::testing::Test, protected sim::testing::SimulatedSetup {
protected:
    // Fault injection and other instrument options, before SetUp starts the simulator.
    virtual void configure(sim::SimulatorOptions&) {}
    void SetUp() override {
        sim::SimulatorOptions options;
        configure(options);
        ASSERT_NO_FATAL_FAILURE(start_simulator("e2e_engine", options));
        ctx.offset_table = calibration::nominal_offset_table(); // the shipped "ucal.vit"
        scope = std::make_unique<Scope>(ctx, orblink_library(), ui, hooks);
        scope->set_worker(WorkerKind::Time, &time);
        hooks.scope = scope.get();
        scope->start();
    }
    void TearDown() override { scope.reset(); }

    // Ticks every 40 ms (the worker finishing each job at once) until `done` or the time runs out.
    template <class F>
    bool run_until(F done, std::chrono::milliseconds limit = 5000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            time.finish();
            scope->ReadTimerTimer();
            if (scope->search().running()) scope->search().tick();
            if (done()) return true;
            std::this_thread::sleep_for(40ms);
        }
        return false;
    }

    RecordingUi ui;
    FrameRecorder hooks;
    FakeWorker time;
    std::unique_ptr<Scope> scope;
};

} // namespace

TEST_F(E2eEngine, LiveFramesSettingsUnplugAndReplug) {
    ASSERT_TRUE(scope->connect("Dev0"));
    int jobs = 0;
    ASSERT_TRUE(run_until([&] { return scope->info_received && (jobs = time.jobs) >= 3; }));
    EXPECT_NE(ui.caption.find("Oscilloscope  200M"), std::string::npos) << ui.caption;
    EXPECT_EQ(scope->frame_count(), 6144u);
    const FrameJob& job = time.last();
    ASSERT_EQ(job.frame_length, 6144u);
    const auto [lo, hi] = std::minmax_element(job.samples.get(), job.samples.get() + 6144);
    EXPECT_LE(*hi, 255);
    EXPECT_GT(*hi - *lo, 5) << "the simulator's signal, not a flat line";

    // A settings change reaches the instrument: 50 ms/div streams 5000-entry packets.
    ctx.current_settings.a_volt_div = 3;
    ctx.current_settings.time_base = 12;
    refresh_derived(ctx, ctx.current_settings);
    ASSERT_TRUE(scope->send_settings());
    ASSERT_TRUE(run_until([&] { return scope->frame_count() == 5000u && scope->roll_count() > 0; }));

    // Unplug: the next tick reconnects, fails, and the demo runs while searching.
    host->unplug(0);
    ASSERT_TRUE(run_until([&] { return ctx.current_settings.run_mode == RunMode::NoDevice; }));
    EXPECT_TRUE(scope->search().running());
    // The demo wave runs: whole frames of a moving wave, not the instrument's last frame.
    const int before = time.jobs;
    ASSERT_TRUE(run_until([&] { return time.jobs > before + 2; }));
    const FrameJob& demo = time.last();
    ASSERT_EQ(demo.frame_length, 6144u);
    const std::vector<uint16_t> first(demo.samples.get(), demo.samples.get() + 6144);
    const auto [demo_lo, demo_hi] = std::minmax_element(first.begin(), first.end());
    EXPECT_GT(*demo_hi - *demo_lo, 100) << "a wave across most of the screen";
    EXPECT_LE(*demo_hi, 255);
    const int shown = time.jobs;
    ASSERT_TRUE(run_until([&] { return time.jobs > shown; }));
    EXPECT_FALSE(std::equal(first.begin(), first.end(), time.last().samples.get())) << "the demo wave moves";

    host->replug(0);
    ASSERT_TRUE(run_until([&] { return scope->link().connected() && scope->info_received; }));
    EXPECT_FALSE(scope->search().running());
    EXPECT_EQ(ctx.current_settings.time_base, 12) << "settings survive the replug";
    EXPECT_EQ(ctx.current_settings.a_volt_div, 3);
    ASSERT_TRUE(run_until([&] { return scope->frame_count() == 5000u; }));

    scope->stop();
    scope.reset();
    host.reset();
    const auto regs = register_log();
    auto count = [&](int r, int v) { return std::count(regs.begin(), regs.end(), std::make_pair(r, v)); };
    EXPECT_GE(count(15, 5), 2) << "stream run code, before and after the replug";
    EXPECT_GE(count(153, time_base_code(12, 0) & 0xFF), 2);
    EXPECT_GE(count(161, 24), 2) << "two initialisations";
}

// Auto at the start-up settings (1 ms/div, A rising at 0 V, the 1 kHz sine on A), ticked as the
// window ticks: every frame handed to the renderer has its rising crossing at the trigger pair,
// so the trace stands still. A level the signal never reaches still gives frames (free run).
TEST_F(E2eEngine, AutoFramesStandStillAndFreeRunWithoutATrigger) {
    ASSERT_TRUE(scope->connect("Dev0"));
    ASSERT_TRUE(run_until([&] { return scope->info_received && time.jobs >= 2; }));
    const auto p = static_cast<uint32_t>(scope->trigger_position());
    ASSERT_EQ(p, 1539u);
    const int level = 127 - ctx.current_settings.trigger_level;
    int checked = 0, seen = time.jobs;
    ASSERT_TRUE(run_until([&] {
        if (time.jobs == seen) return false;
        seen = time.jobs;
        const FrameJob& job = time.last();
        if (job.frame_length != 6144) return false;
        const uint16_t* s = job.samples.get();
        auto a = [&](uint32_t pair) { return int(s[2 * pair]); };
        // Larger codes are lower voltages: a rising input goes from above the level code to it.
        EXPECT_GT(a(p - 1), level) << "frame " << checked;
        EXPECT_LE(a(p), level) << "frame " << checked;
        EXPECT_GT(a(p - 20), a(p + 20)) << "frame " << checked << " triggered on the falling slope";
        return ++checked >= 40;
    }, 8000ms));

    ctx.current_settings.trigger_level = 120; // far above the 3 V sine at 5 V/div
    ASSERT_TRUE(scope->send_settings());
    const int before = time.jobs;
    int full = 0;
    ASSERT_TRUE(run_until([&] {
        if (time.jobs > before && time.last().frame_length == 6144) ++full;
        return full >= 3;
    })) << "Auto free-runs when the level is never crossed";
}

// An unplug and replug at ranges with a gain stage (A 1 V/div, B 0.2 V/div) and moved positions:
// the instrument ends on the ranges, couplings and offsets the knobs show, as a first connection
// at those settings would leave it.
TEST_F(E2eEngine, ReplugKeepsTheRangesInForceInTheInstrument) {
    ASSERT_TRUE(scope->connect("Dev0"));
    ASSERT_TRUE(run_until([&] { return scope->info_received && time.jobs >= 2; }));
    Torv& cur = ctx.current_settings;
    cur.a_volt_div = 4;
    cur.b_volt_div = 2;
    cur.a_position = 40;
    cur.b_position = -30;
    cur.b_coupling = kCouplingAC;
    refresh_derived(ctx, cur);
    ASSERT_TRUE(scope->send_settings());

    host->unplug(0);
    ASSERT_TRUE(run_until([&] { return cur.run_mode == RunMode::NoDevice; }));
    host->replug(0);
    ASSERT_TRUE(run_until([&] { return scope->link().connected() && scope->info_received && time.jobs > 0; }));
    ASSERT_TRUE(run_until([&] { return time.last().frame_length == 6144; }));
    scope->stop();
    scope.reset();
    host.reset();

    const auto regs = register_log();
    std::array<int, 256> last{};
    int first_connection_final_24 = 0;
    for (std::size_t i = 0; i < regs.size(); ++i) {
        last[std::size_t(regs[i].first)] = regs[i].second;
        // The first initialisation ends exactly as described: 161 = 24 after the relay bytes.
        if (regs[i] == std::make_pair(161, 24) && first_connection_final_24 == 0) first_connection_final_24 = int(i);
    }
    EXPECT_GT(first_connection_final_24, 0);
    const std::pair<int, int> expected[] = {{cur.a_volt_div, cur.a_coupling}, {cur.b_volt_div, cur.b_coupling}};
    for (int ch = 0; ch < 2; ++ch) {
        const auto fe = sim::decode_front_end(uint8_t(last[160]), uint8_t(last[161]), ch);
        EXPECT_EQ(fe.volt_div_index, expected[ch].first) << "channel " << ch << ", 161 = " << last[161];
        EXPECT_EQ(fe.dc, expected[ch].second == kCouplingDC) << "channel " << ch;
        const int dac = (last[std::size_t(162 + ch)] & 0x0F) << 8 | last[std::size_t(164 + ch)];
        const auto c = ch == 0 ? Channel::A : Channel::B;
        EXPECT_EQ(dac, ctx.offset_table.offset_for(c, expected[ch].first, ch == 0 ? cur.a_position : cur.b_position) & 0xFFF)
            << "channel " << ch;
    }
    EXPECT_EQ(last[161] & ~kGainBitsB, 24) << "the bits the closing 24 sets besides the gain fields";
}

namespace {

// The rising crossing of channel A sits at the trigger pair: the entry before is above the level
// code (a lower voltage), the trigger entry at or below it, and (where the time base resolves the
// sine, `slope`) the codes fall across it.
::testing::AssertionResult triggered_at(const std::vector<uint16_t>& f, uint32_t pair, int level, bool slope = true) {
    if (f.size() < 2 * (pair + 21)) return ::testing::AssertionFailure() << "frame of " << f.size();
    const auto a = [&](uint32_t p) { return int(f[2 * p]); };
    if (a(pair - 1) > level && a(pair) <= level && (!slope || a(pair - 20) > a(pair + 20)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pair " << pair << ": " << a(pair - 20) << " " << a(pair - 1) << " "
                                         << a(pair) << " " << a(pair + 20) << " against " << level;
}

} // namespace

// Normal gives triggered frames and none without a trigger; Single gives one frame and one more
// each time it is pressed again, at a block time base and at a streamed one (software trigger);
// the trigger lands where the engine put it at 0, 50 and 100 % of the view.
TEST_F(E2eEngine, NormalSingleAndTriggerPlacementThroughTheSimulator) {
    ASSERT_TRUE(scope->connect("Dev0"));
    ASSERT_TRUE(run_until([&] { return scope->info_received && hooks.frames >= 2; }));
    Torv& cur = ctx.current_settings;
    const int level = 127 - cur.trigger_level;
    const auto apply = [&] {
        refresh_derived(ctx, cur);
        ASSERT_TRUE(scope->send_settings());
        ASSERT_TRUE(scope->send_trigger_position());
        scope->clear_traces();
    };
    const auto frames_within = [&](std::chrono::milliseconds span) {
        const int before = hooks.frames;
        run_until([] { return false; }, span);
        return hooks.frames - before;
    };

    cur.run_mode = RunMode::Normal;
    apply();
    for (const double percent : {0.0, 50.0, 100.0}) {
        SCOPED_TRACE(percent);
        cur.trigger_x_percent = percent;
        cur.view_offset = scope->timebar_position();
        apply();
        frames_within(400ms); // frames armed at the old place may still arrive
        const int before = hooks.frames;
        ASSERT_TRUE(run_until([&] { return hooks.frames >= before + 2; }));
        EXPECT_TRUE(triggered_at(hooks.last, static_cast<uint32_t>(scope->trigger_position()), level));
    }
    cur.trigger_x_percent = 50.0;
    cur.view_offset = scope->timebar_position();
    cur.trigger_level = 120; // far above the 3 V sine at 5 V/div
    apply();
    frames_within(400ms);
    EXPECT_EQ(frames_within(600ms), 0) << "Normal without a trigger";
    cur.trigger_level = 0;
    apply();

    // Pressing SINGLE: armed again, and at a block time base the mode is sent anew.
    const auto press_single = [&] {
        cur.single_armed = 1;
        if (cur.block_transfer == 1) ctx.sent_settings.run_mode = RunMode::Auto;
        cur.run_mode = RunMode::Single;
        ASSERT_TRUE(scope->send_settings());
    };
    for (const int time_base : {7, 12}) {
        SCOPED_TRACE(time_base);
        cur.time_base = static_cast<uint8_t>(time_base);
        cur.run_mode = RunMode::Normal;
        apply();
        // Straight from Normal: a frame still queued from it is not the single capture.
        for (int press = 0; press < 2; ++press) {
            press_single();
            const int before = hooks.frames;
            ASSERT_TRUE(run_until([&] { return hooks.frames > before; }, 5000ms));
            EXPECT_EQ(frames_within(time_base == 7 ? 400ms : 1500ms), 0) << "one frame per press";
            EXPECT_EQ(hooks.frames, before + 1);
            // At 50 ms/div the 1 kHz sine is sampled far apart: only the crossing itself is seen.
            EXPECT_TRUE(triggered_at(hooks.last, static_cast<uint32_t>(scope->pretrigger_entries() / 2), level,
                                     time_base == 7));
        }
    }
}

class E2eEngineWithGarbage : public E2eEngine {
    void configure(sim::SimulatorOptions& o) override { o.devices[0].instrument.garbage_every = 3; }
};

// Random bytes before every third packet: the engine resynchronises and keeps delivering whole,
// triggered frames.
TEST_F(E2eEngineWithGarbage, FramesStayWholeBetweenTheGarbage) {
    ASSERT_TRUE(scope->connect("Dev0"));
    ASSERT_TRUE(run_until([&] { return scope->info_received; }));
    const int level = 127 - ctx.current_settings.trigger_level;
    int whole = 0;
    int seen = hooks.frames;
    ASSERT_TRUE(run_until(
        [&] {
            if (hooks.frames == seen) return false;
            seen = hooks.frames;
            EXPECT_TRUE(triggered_at(hooks.last, static_cast<uint32_t>(scope->trigger_position()), level));
            EXPECT_EQ(std::count(hooks.last.begin(), hooks.last.end(), kEndOfData), 0);
            return ++whole >= 10;
        },
        8000ms));
    EXPECT_GT(scope->resync_count(), 0u);
}

// Garbage before every third packet and a wrong length in every fourth data packet.
class E2eEngineOnFaultyLink : public E2eEngine {
protected:
    void configure(sim::SimulatorOptions& o) override {
        o.devices[0].instrument.garbage_every = 3;
        o.devices[0].instrument.bad_length_every = 4;
    }
    void SetUp() override {
        E2eEngine::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(scope->connect("Dev0"));
    }
    bool link_reported() const {
        return std::find(ui.general_errors.begin(), ui.general_errors.end(), kLinkErrorMessage) !=
               ui.general_errors.end();
    }
    void normal_at(int time_base) {
        ctx.current_settings.run_mode = RunMode::Normal;
        ctx.current_settings.time_base = static_cast<uint8_t>(time_base);
        refresh_derived(ctx, ctx.current_settings);
        ASSERT_TRUE(scope->send_settings());
    }
};

// At 1 ms/div more arrives per tick than one chunk-capped drain took: a drain that stopped inside
// the backlog left every following tick out of step, resynchronising with no frame at all. Each
// packet is a frame here, so whole frames keep coming between the resynchronisations.
TEST_F(E2eEngineOnFaultyLink, BlockFramesKeepComingInNormal) {
    normal_at(7);
    const uint32_t resyncs = scope->resync_count();
    ASSERT_TRUE(run_until([&] { return hooks.frames >= 20; }, 20s))
        << hooks.frames << " frames, " << scope->resync_count() - resyncs << " resynchronisations";
    EXPECT_GT(scope->resync_count(), resyncs);
    EXPECT_FALSE(link_reported()) << "frames come: the link is not reported broken";
}

// At 50 ms/div a frame needs several packets in a row and every resynchronisation restarts the
// stream: no frame can complete, and the general error window says why.
TEST_F(E2eEngineOnFaultyLink, StreamedFramesCannotCompleteAndTheLinkIsReported) {
    normal_at(12);
    ASSERT_TRUE(run_until([&] { return link_reported(); }, 20s)) << hooks.frames << " frames";
    EXPECT_GE(scope->resync_count(), kLinkErrorResyncs);
}

namespace {

class E2eEngineOnVirtualClock : public E2eEngine {
    void configure(sim::SimulatorOptions& o) override { o.virtual_clock = true; }
};

} // namespace

// SINGLE pressed while Auto runs, an Auto frame still queued each time: that frame belongs to the
// old mode and is dropped; the capture SINGLE asked for is committed once, triggered, and is still
// what the view is given ticks later.
TEST_F(E2eEngineOnVirtualClock, SingleFromAutoKeepsItsCaptureTwentyTimesInARow) {
    ASSERT_TRUE(scope->connect("Dev0"));
    remote::EngineControl panel(*scope);
    panel.set_time_base(7); // 1 ms/div: whole frames from the instrument
    const auto tick = [&] {
        time.finish();
        scope->ReadTimerTimer();
    };
    const DeviceHandle h = scope->link().connected_handle();
    const auto queue_an_auto_frame = [&] {
        for (int i = 0; i < 8; ++i) {
            uint32_t rx = 0, tx = 0, events = 0;
            if (orblink_library().get_queue_status(h, &rx, &tx, &events) != kLibSuccess) return false;
            if (rx >= kMaxPacketLength) return true;
            tick(); // an information packet came first
        }
        return false;
    };
    const int level = 127 - ctx.current_settings.trigger_level;
    for (int press = 0; press < 20; ++press) {
        SCOPED_TRACE(press);
        panel.press_run_button(RunMode::Auto);
        const int auto_start = hooks.frames;
        for (int i = 0; i < 20 && hooks.frames < auto_start + 2; ++i) tick();
        ASSERT_GE(hooks.frames, auto_start + 2) << "Auto runs";
        ASSERT_TRUE(queue_an_auto_frame());

        const int before = hooks.frames;
        panel.press_run_button(RunMode::Single);
        for (int i = 0; i < 10; ++i) tick();
        EXPECT_EQ(hooks.frames, before + 1) << "the capture alone";
        EXPECT_TRUE(triggered_at(hooks.last, scope->pretrigger_entries() / 2, level));
        const FrameJob& shown = time.last();
        ASSERT_EQ(shown.frame_length, scope->frame_count());
        EXPECT_TRUE(std::equal(hooks.last.begin(), hooks.last.end(), shown.samples.get())) << "the capture stays";
    }
}

// Rising crossings of channel A through the middle of its range in an interleaved frame: the
// simulator's 1 kHz sine crosses 12 times in a 1 ms/div frame and ten times as often at 10 ms/div.
int rising_crossings_a(const std::vector<uint16_t>& frame) {
    int crossings = 0;
    for (std::size_t i = 2; i + 1 < frame.size(); i += 2)
        crossings += frame[i - 2] < 128 && frame[i] >= 128 && frame[i] != kEndOfData;
    return crossings;
}

// A frame the instrument queued before a time-base change was captured at the old time base: it
// is dropped, never drawn or measured with the new settings.
TEST_F(E2eEngineOnVirtualClock, FramesQueuedBeforeATimeBaseChangeAreDropped) {
    ASSERT_TRUE(scope->connect("Dev0"));
    remote::EngineControl panel(*scope);
    panel.set_time_base(7); // 1 ms/div
    panel.press_run_button(RunMode::Auto);
    const auto tick = [&] {
        time.finish();
        scope->ReadTimerTimer();
    };
    for (int i = 0; i < 20 && hooks.frames < 2; ++i) tick();
    ASSERT_GE(hooks.frames, 2);
    ASSERT_LT(rising_crossings_a(hooks.last), 20);
    const DeviceHandle h = scope->link().connected_handle();
    uint32_t rx = 0, tx = 0, events = 0;
    for (int i = 0; i < 8 && rx < kMaxPacketLength; ++i) {
        ASSERT_EQ(orblink_library().get_queue_status(h, &rx, &tx, &events), kLibSuccess);
        if (rx < kMaxPacketLength) tick();
    }
    ASSERT_GE(rx, kMaxPacketLength) << "a 1 ms/div frame waits in the queue";

    int old_frames = 0;
    hooks.on_frame = [&](const std::vector<uint16_t>& f) { old_frames += rising_crossings_a(f) < 60; };
    const int before = hooks.frames;
    panel.set_time_base(10); // 10 ms/div
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_GT(hooks.frames, before);
    EXPECT_EQ(old_frames, 0);
}
