// SPDX-License-Identifier: MIT
#include <functional>

#include "core/logic/logic_acquisition.h"
#include "core/logic/logic_rates.h"
#include "engine_fakes.h"

using namespace orv;
using namespace orv::test;

namespace {

using Bit = std::function<int(uint32_t)>;

// A data packet of 3072 pairs from per-sample levels: input sample i of a channel is bit
// 7 - i % 8 of its byte i / 8.
std::vector<uint8_t> logic_packet(const Bit& a, const Bit& b) {
    std::vector<uint8_t> payload(6144, 0);
    for (uint32_t i = 0; i < 8 * 3072; ++i) {
        const auto bit = static_cast<uint8_t>(1u << (7 - i % 8));
        if (a(i)) payload[2 * (i / 8)] |= bit;
        if (b(i)) payload[2 * (i / 8) + 1] |= bit;
    }
    return packet(kDataPacketType, payload);
}

int sample_of(const Sample* record, int ch, uint32_t i) { return (record[2 * (i / 8) + ch] >> (7 - i % 8)) & 1; }

class LogicTest : public EngineTest {
protected:
    LogicTest() { ctx.logic_settings = default_logic_settings(); }

    LogicAcquisition& logic() { return scope->logic(); }

    // Connected, in logic mode at `rate` and `mode`, the trigger point at the earliest byte it
    // may take (m = 4) unless the view is centred.
    void start(int rate, RunMode mode, bool centred = false) {
        connect();
        ctx.logic_settings.rate_index = static_cast<int16_t>(rate);
        set_mode(mode);
        ctx.current_settings.trigger_x_percent = 50.0;
        ctx.current_settings.view_offset = centred ? 12288 : 30000;
        ASSERT_TRUE(logic().apply_logic_settings());
        ASSERT_TRUE(scope->logic_mode);
        // The first commit after a change of mode only clears the traces (the first packet's).
        scope->commit_frame();
        lib.take_commands();
    }
};

} // namespace

TEST(LogicTriggerPoint, ExampleAndClamps) {
    struct Case {
        double percent, zoom;
        int32_t view_offset;
        uint32_t frame_count;
        int32_t m;
        double fraction;
    } cases[] = {
        {50.0, 1.0, 12288, 6144, 1538, 0.0},   // h = 128 - 128 - 12288 + 24576 = 12288
        {50.0, 4.0, 12288, 6144, 1538, 0.0},   // the zoom scales only the offset from the middle
        {50.0, 1.0, 12285, 6144, 1538, 3.0},   // h = 12291: 3 samples into byte 1536
        {60.0, 1.0, 12288, 6144, 1541, 1.6},   // h = 12313.6
        {50.0, 1.0, 24700, 6144, 4, 0.0},      // h = -124: m = -13, up to 4
        {50.0, 1.0, 24559, 6144, 4, 1.0},      // h = 17: m = 4 without a clamp keeps its fraction
        {50.0, 1.0, -10000, 6144, 3067, 0.0},  // F/2 - 5
        {50.0, 1.0, -10000, 5000, 2495, 0.0},
        {50.0, 0.0, 12288, 6144, 4, 0.0},      // zoom 0: 0 / 0 is no number; clamped, not undefined
    };
    for (const auto& c : cases) {
        const LogicTriggerPoint p = logic_trigger_point(c.percent, c.zoom, c.view_offset, c.frame_count);
        EXPECT_EQ(p.pretrigger_bytes, c.m) << c.percent << " " << c.view_offset;
        EXPECT_NEAR(p.fraction, c.fraction, 1e-9) << c.percent << " " << c.view_offset;
    }
}

TEST(LogicPatternShift, MaskedMatchOverSeventeenShifts) {
    EXPECT_EQ(logic_pattern_shift(0x000000, 0, 0), 0) << "mask 0 matches at once";
    EXPECT_EQ(logic_pattern_shift(0xA50000, 0xFF, 0xA5), 0);
    EXPECT_EQ(logic_pattern_shift(0x00A500, 0xFF, 0xA5), 8);
    EXPECT_EQ(logic_pattern_shift(0x0000A5, 0xFF, 0xA5), 16);
    EXPECT_EQ(logic_pattern_shift(0x000052, 0xFF, 0xA5), -1) << "a 17th shift would be needed";
    // Positive edge: a 0 then a 1 among the earliest two bits; the word's bits above 23 after
    // the shift must not leak into the comparison.
    EXPECT_EQ(logic_pattern_shift(0xFFFF7F, kLogicEdgeMask, kLogicPositiveEdgeValue), 16);
}

TEST_F(LogicTest, ApplySendsTheRegisterSequenceAndRunCode) {
    struct Case {
        int rate;
        int16_t source;
        uint8_t edge;
        RunMode mode;
        uint8_t config, clock, run;
    } cases[] = {
        {3, 1, 0, RunMode::Normal, 0x39, 5, 2},    // block rate: the run mode itself
        {0, 0, 1, RunMode::Single, 0x71, 0, 3},
        {10, 0, 0, RunMode::Auto, 0x31, 125, 5},   // stream rates run code 5
        {13, 1, 2, RunMode::Normal, 0xB9, 100, 5}, // Low Ext.: the instrument on its own clock
        {14, 0, 1, RunMode::Auto, 0x75, 0, 1},     // High Ext.: external clock bit
    };
    connect();
    for (const auto& c : cases) {
        LogicSettings& l = ctx.logic_settings;
        l.rate_index = static_cast<int16_t>(c.rate);
        l.trigger_source = c.source;
        l.clock_edge = c.edge;
        l.trigger_mask = 0x41;
        l.trigger_value = 0x40;
        set_mode(c.mode);
        ctx.current_settings.trigger_x_percent = 50.0;
        ctx.current_settings.view_offset = 12288;
        ASSERT_TRUE(logic().apply_logic_settings());
        const std::vector<Command> want{{166, 1538 % 256}, {167, 1538 / 256}, {15, 0}, {168, 127}, {169, 127},
                                        {172, 0x41}, {171, 0x40}, {170, c.config}, {153, c.clock}, {154, 0},
                                        {15, c.run}};
        EXPECT_EQ(lib.take_commands(), want) << c.rate;
        EXPECT_EQ(l.external_clock, c.rate > 12 ? 1 : 0);
        EXPECT_EQ(logic().pretrigger_bytes(), 1538);
    }

    set_mode(RunMode::Hold);
    ASSERT_TRUE(logic().apply_logic_settings());
    EXPECT_EQ(lib.take_commands(), (std::vector<Command>{{15, 0}, {15, 0}}));
    set_mode(RunMode::Demo);
    ASSERT_TRUE(logic().apply_logic_settings());
    EXPECT_TRUE(lib.take_commands().empty());

    set_mode(RunMode::Auto);
    lib.writes_before_failure = 4;
    EXPECT_FALSE(logic().apply_logic_settings());
    EXPECT_EQ(regs(lib.take_commands()), (std::vector<uint8_t>{166, 167, 15, 168})) << "stops at the failure";
}

TEST_F(LogicTest, StreamDecimationKeepsEveryStepthSample) {
    struct Case {
        int rate;
        uint32_t step;
    } cases[] = {{10, 8}, {11, 16}, {12, 40}};
    for (const auto& c : cases) {
        start(c.rate, RunMode::Auto);
        const uint32_t s = c.step;
        // A is high exactly on the kept samples, B exactly next to them.
        tick_with(logic_packet([s](uint32_t i) { return i % s == 0; }, [s](uint32_t i) { return i % s == 1; }));
        const uint32_t kept = (24576 + s - 1) / s;
        EXPECT_EQ(logic().bit_count(), kept) << c.rate;
        EXPECT_EQ(ctx.logic_settings.sample_count, static_cast<int32_t>(kept));
        ASSERT_EQ(scope->frame_length(), 2 * (kept / 8)) << "the view fills progressively";
        for (uint32_t i = 0; i < 8 * (kept / 8); ++i) {
            ASSERT_EQ(sample_of(scope->frame_samples(), 0, i), 1) << c.rate << " sample " << i;
            ASSERT_EQ(sample_of(scope->frame_samples(), 1, i), 0) << c.rate << " sample " << i;
        }
        scope->link().close_connected();
    }
}

TEST_F(LogicTest, AutoStreamCommitsAFullFrameAndStartsAgain) {
    start(10, RunMode::Auto);
    for (int k = 0; k < 7; ++k) tick_with(logic_packet([](uint32_t) { return 1; }, [](uint32_t) { return 0; }));
    EXPECT_EQ(logic().bit_count(), 7u * 3072);
    tick_with(logic_packet([](uint32_t) { return 1; }, [](uint32_t) { return 0; }));
    EXPECT_EQ(logic().bit_count(), 0u);
    EXPECT_EQ(scope->frame_length(), 6144u);
    EXPECT_EQ(ctx.logic_frame_settings.sample_count, 24576);
    EXPECT_EQ(scope->frame_samples()[6142], 0xFF);
    EXPECT_EQ(scope->frame_samples()[6143], 0x00);
}

TEST_F(LogicTest, LowExtSamplesOnTheEnablingEdges) {
    // Channel A pulses high over samples 100..109 and 200..209; B is high exactly at the rising
    // edges. Negative and both edges start from a high previous level, so the low first sample
    // counts as a falling edge.
    const Bit clock = [](uint32_t i) { return (i >= 100 && i < 110) || (i >= 200 && i < 210); };
    const Bit data = [](uint32_t i) { return i == 100 || i == 200; };
    struct Case {
        uint8_t edge;
        uint32_t samples;
        std::vector<int> b;
    } cases[] = {{0, 2, {1, 1}}, {1, 3, {0, 0, 0}}, {2, 5, {0, 1, 0, 1, 0}}};
    for (const auto& c : cases) {
        start(kLowExtLogicRate, RunMode::Auto);
        ctx.logic_settings.clock_edge = c.edge;
        tick_with(logic_packet(clock, data));
        ASSERT_EQ(logic().bit_count(), c.samples) << int(c.edge);
        for (uint32_t i = 0; i < c.samples; ++i)
            EXPECT_EQ(sample_of(scope->roll_buffer(), 1, i), c.b[i]) << int(c.edge) << " sample " << i;
        scope->link().close_connected();
    }
    // A clock that stays at the level the enabling edge starts from.
    for (const auto& [edge, level] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 1}}) {
        start(kLowExtLogicRate, RunMode::Auto);
        ctx.logic_settings.clock_edge = static_cast<uint8_t>(edge);
        tick_with(logic_packet([level](uint32_t) { return level; }, [](uint32_t) { return 1; }));
        EXPECT_EQ(logic().bit_count(), 0u) << "a constant clock yields nothing, edge " << edge;
        EXPECT_EQ(scope->frame_length(), 0u);
        scope->link().close_connected();
    }
}

TEST_F(LogicTest, MaskZeroTriggersAtTheFirstSearchedPosition) {
    start(10, RunMode::Normal);
    ctx.logic_settings.trigger_mask = 0;
    ctx.logic_settings.trigger_value = 0;
    ASSERT_EQ(logic().pretrigger_bytes(), 4);
    tick_with(logic_packet([](uint32_t) { return 0; }, [](uint32_t) { return 0; }));
    EXPECT_TRUE(scope->roll_triggered());
    EXPECT_EQ(logic().trigger_bit(), 32u) << "M = 8 x pretrigger_bytes";
    EXPECT_EQ(logic().bit_count(), 3072u) << "nothing moved: the trigger is where the frame wants it";
    EXPECT_EQ(scope->frame_length(), 768u);
}

TEST_F(LogicTest, PatternTriggerMovesTheRollBufferOnce) {
    start(10, RunMode::Normal);
    ctx.logic_settings.trigger_mask = 0xFF;
    ctx.logic_settings.trigger_value = 0xA5;
    // Kept sample j = input sample 8j. Channel A carries 0xA5 from kept sample 1000.
    const auto pattern = [](uint32_t i) {
        const uint32_t j = i / 8;
        return i % 8 == 0 && j >= 1000 && j < 1008 && ((0xA5 >> (7 - (j - 1000))) & 1);
    };
    tick_with(logic_packet(pattern, [](uint32_t) { return 0; }));
    ASSERT_TRUE(scope->roll_triggered());
    // The search steps 7 samples from 32; the match is reported at the first position whose
    // 24-sample window ends after the pattern, and the buffer moves so that byte sits at m.
    EXPECT_EQ(logic().trigger_bit() / 8, 4u) << "rebased with the move into byte m";
    const uint32_t moved = 3072 - logic().bit_count();
    EXPECT_EQ(moved % 8, 0u);
    for (uint32_t j = 0; j < 8; ++j)
        EXPECT_EQ(sample_of(scope->frame_samples(), 0, 1000 - moved + j), (0xA5 >> (7 - j)) & 1) << j;
    // The next packet finds the trigger already placed: nothing moves again.
    const uint32_t before = logic().bit_count();
    tick_with(logic_packet([](uint32_t) { return 0; }, [](uint32_t) { return 0; }));
    EXPECT_EQ(logic().bit_count(), before + 3072);
    for (uint32_t j = 0; j < 8; ++j)
        EXPECT_EQ(sample_of(scope->frame_samples(), 0, 1000 - moved + j), (0xA5 >> (7 - j)) & 1) << j;
    // The pattern starts at shift 16 of bytes m - 3 .. m - 1; no fraction: (16 - 1 - 7) / zoom.
    EXPECT_DOUBLE_EQ(ctx.logic_settings.trigger_fine_offset, 8.0);
}

TEST_F(LogicTest, SearchWithoutMatchKeepsOnlyThePretriggerPart) {
    start(10, RunMode::Normal);
    ctx.logic_settings.trigger_mask = 0xFF;
    ctx.logic_settings.trigger_value = 0xA5;
    tick_with(logic_packet([](uint32_t i) { return i / 8 % 3 == 0; }, [](uint32_t) { return 0; }));
    EXPECT_FALSE(scope->roll_triggered());
    EXPECT_EQ(scope->roll_count(), 8u);
    EXPECT_EQ(logic().bit_count(), 32u);
}

TEST_F(LogicTest, SingleIgnoresPacketsAfterAFullFrame) {
    start(10, RunMode::Single);
    ctx.current_settings.single_armed = 1;
    ctx.logic_settings.trigger_mask = 0;
    ctx.logic_settings.trigger_value = 0;
    int packets = 0;
    while (scope->frame_length() != 6144 && packets < 20) {
        tick_with(logic_packet([](uint32_t i) { return i / 8 % 2; }, [](uint32_t) { return 1; }));
        ++packets;
    }
    ASSERT_EQ(scope->frame_length(), 6144u);
    EXPECT_EQ(ctx.current_settings.single_armed, 0);
    const std::vector<Sample> shown(scope->display_buffer(), scope->display_buffer() + 6144);
    const uint32_t bits = logic().bit_count();
    for (int k = 0; k < 3; ++k) tick_with(logic_packet([](uint32_t) { return 0; }, [](uint32_t) { return 0; }));
    EXPECT_EQ(std::vector<Sample>(scope->display_buffer(), scope->display_buffer() + 6144), shown);
    EXPECT_EQ(logic().bit_count(), bits);
    EXPECT_EQ(scope->frame_length(), 6144u);
}

TEST_F(LogicTest, BlockFramesShowThePacketAndHoldDropsIt) {
    start(0, RunMode::Normal, /*centred=*/true);
    // m = 1538: the rising edge lies in byte m - 3, after 2 samples of it.
    tick_with(logic_packet([](uint32_t i) { return i >= 8 * 1535 + 2; }, [](uint32_t) { return 0; }));
    EXPECT_EQ(scope->frame_length(), 6144u);
    EXPECT_EQ(ctx.logic_frame_settings.sample_count, 24576);
    EXPECT_EQ(scope->display_buffer()[2 * 1535], 0x3F);
    // The 0-then-1 pattern starts at shift 9 of bytes m - 4 .. m - 2: (9 - 1 - 15) / zoom.
    EXPECT_DOUBLE_EQ(ctx.logic_frame_settings.trigger_fine_offset, -7.0);

    set_mode(RunMode::Hold);
    const uint32_t packet_index = scope->packet_buffer_index();
    tick_with(logic_packet([](uint32_t) { return 1; }, [](uint32_t) { return 1; }));
    EXPECT_EQ(scope->display_buffer()[0], 0) << "Hold drops the packet";
    EXPECT_NE(packet_index, 0u);
    EXPECT_EQ(scope->packet_buffer_index(), 0u) << "and reuses its buffer";
}

// The instrument queues frames faster than a tick takes them; those queued before a new rate
// (or trigger point) reached it were captured with the old one and are dropped, also when the
// change is made while a read is being assembled.
TEST_F(LogicTest, FramesQueuedBeforeANewSetupAreDropped) {
    const auto frame_of = [](int level) {
        return logic_packet([level](uint32_t) { return level; }, [level](uint32_t) { return level; });
    };
    start(0, RunMode::Auto); // 100MS/S
    tick_with(frame_of(0));
    ASSERT_EQ(scope->display_buffer()[0], 0);
    lib.queue(frame_of(1));
    lib.queue(frame_of(1));
    ctx.logic_settings.rate_index = 6; // the knob turned to 1MS/S
    ASSERT_TRUE(logic().apply_logic_settings());
    scope->ReadTimerTimer();
    EXPECT_NE(scope->display_buffer()[0], 0xFF) << "a frame queued at 100MS/S shown as 1MS/S";
    tick_with(frame_of(1));
    EXPECT_EQ(scope->display_buffer()[0], 0xFF) << "the new rate's frames come through";

    // The first frame's centring sets the trigger point anew inside the read: the second packet
    // of that read is old, and the assembler starts at the next packet boundary again.
    scope->first_frame_pending = true;
    lib.queue(frame_of(0));
    lib.queue(frame_of(1));
    scope->ReadTimerTimer();
    EXPECT_EQ(scope->display_buffer()[0], 0);
    tick_with(frame_of(1));
    EXPECT_EQ(scope->display_buffer()[0], 0xFF);
    EXPECT_EQ(scope->resync_count(), 0u);
}

TEST_F(LogicTest, ConnectionInLogicModeAndTheFirstFrameGoThroughApply) {
    scope->logic_mode = true;
    ASSERT_TRUE(scope->connect("Dev0"));
    const auto cmds = lib.take_commands();
    ASSERT_GE(cmds.size(), 11u);
    EXPECT_EQ(cmds.back(), (Command{15, 1})) << "AUTO at a block rate";
    EXPECT_EQ(cmds[cmds.size() - 4], (Command{170, 0x31}));
    EXPECT_EQ(ctx.current_settings.run_mode, RunMode::Auto);

    // The first frame centres the view and the trigger with the logic arithmetic: m = 1538.
    scope->first_frame_pending = true;
    tick_with(logic_packet([](uint32_t) { return 0; }, [](uint32_t) { return 0; }));
    EXPECT_EQ(scope->timebar_maximum(), 24576);
    EXPECT_EQ(scope->timebar_position(), 12288);
    const auto centring = lib.take_commands();
    ASSERT_GE(centring.size(), 2u);
    EXPECT_EQ(centring[0], (Command{166, 1538 % 256}));
    EXPECT_EQ(centring[1], (Command{167, 1538 / 256}));
    EXPECT_EQ(logic().pretrigger_bytes(), 1538);
}

TEST_F(LogicTest, EnteringAndLeavingLogicMode) {
    connect();
    ctx.logic_settings.rate_index = 7;
    ASSERT_TRUE(logic().enter_logic_mode());
    EXPECT_TRUE(scope->logic_mode);
    EXPECT_EQ(ctx.logic_settings.rate_index, 0) << "the knob starts at 100MS/S";
    EXPECT_EQ(scope->timebar_maximum(), 24576);
    EXPECT_EQ(ctx.current_settings.view_offset, 12288);
    EXPECT_EQ(lib.take_commands().back(), (Command{15, 1}));

    ctx.user_prefs.grid_on = 0;
    ASSERT_TRUE(logic().leave_logic_mode());
    const int32_t code = time_base_code(ctx.current_settings.time_base, ctx.device_model);
    EXPECT_EQ(lib.take_commands(), (std::vector<Command>{{15, 0}, {170, 0}, {13, 0},
                                                         {153, static_cast<uint8_t>(code % 256)},
                                                         {154, static_cast<uint8_t>(code / 256)}}));
    EXPECT_FALSE(scope->logic_mode);
    EXPECT_EQ(ctx.sent_settings.run_mode, RunMode::Hold);
    EXPECT_EQ(ctx.user_prefs.grid_on, 1);
    EXPECT_EQ(scope->timebar_maximum(), 3072);

    // A failing link stops the sequence at once and leaving carries on.
    ASSERT_TRUE(logic().enter_logic_mode());
    lib.take_commands();
    lib.writes_before_failure = 1;
    EXPECT_FALSE(logic().leave_logic_mode());
    EXPECT_EQ(lib.take_commands().size(), 1u);
    EXPECT_FALSE(scope->logic_mode);

    // The demo sends nothing and its run keys do nothing.
    lib.writes_before_failure = -1;
    logic().enter_logic_demo();
    EXPECT_EQ(ctx.current_settings.run_mode, RunMode::Demo);
    EXPECT_TRUE(logic().run_key(RunMode::Normal, 50.0));
    EXPECT_EQ(ctx.current_settings.run_mode, RunMode::Demo);
    EXPECT_TRUE(lib.take_commands().empty());
}

TEST_F(LogicTest, RunKeysAndZoomLimits) {
    start(0, RunMode::Auto, true);
    ctx.sent_settings.run_mode = RunMode::Auto;
    ASSERT_TRUE(logic().run_key(RunMode::Normal, 25.0));
    EXPECT_TRUE(scope->clear_request) << "AUTO to NORMAL clears the traces";
    EXPECT_EQ(ctx.current_settings.trigger_x_percent, 25.0);
    EXPECT_EQ(lib.take_commands().back(), (Command{15, 2}));
    ASSERT_TRUE(logic().run_key(RunMode::Hold, std::nullopt));
    EXPECT_EQ(lib.take_commands(), (std::vector<Command>{{15, 0}, {15, 0}}));

    double& zoom = ctx.logic_settings.zoom;
    zoom = 1.0;
    int steps = 0;
    while (logic().zoom_in()) ++steps;
    EXPECT_EQ(steps, 6);
    EXPECT_EQ(zoom, 64.0);
    steps = 0;
    while (logic().zoom_out()) ++steps;
    EXPECT_EQ(steps, 13);
    EXPECT_EQ(zoom, 1.0 / 128.0);
}

TEST_F(LogicTest, LogicJobsEndInTwoEndOfDataEntries) {
    FakeWorker time;
    scope->set_worker(WorkerKind::Time, &time);
    start(0, RunMode::Auto, true);
    tick_with(logic_packet([](uint32_t) { return 1; }, [](uint32_t) { return 1; }));
    ASSERT_EQ(time.jobs, 1);
    const FrameJob& job = time.last();
    ASSERT_EQ(job.display_count, 6144u);
    EXPECT_EQ(job.samples[6143], 0xFF);
    EXPECT_EQ(job.samples[6144], kEndOfData);
    EXPECT_EQ(job.samples[6145], kEndOfData);
    EXPECT_TRUE(job.logic_mode);
    EXPECT_EQ(job.frame_count, 6144u);
    EXPECT_EQ(job.logic_frame_settings.sample_count, 24576);
}

TEST_F(LogicTest, AnInformationPacketKeepsTheLogicClock) {
    start(9, RunMode::Auto); // 100KS/S: clock code 500
    tick_with(info_packet(51, 1));
    const auto cmds = lib.take_commands();
    ASSERT_FALSE(cmds.empty());
    // The logic settings again, not the scope time base over the logic sample clock.
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), Command{153, 500 % 256}), cmds.end());
    const auto scope_code = static_cast<uint8_t>(time_base_code(ctx.current_settings.time_base, 1) % 256);
    EXPECT_EQ(std::find(cmds.begin(), cmds.end(), Command{153, scope_code}), cmds.end());
    EXPECT_EQ(cmds.back(), (Command{15, 1}));
}
