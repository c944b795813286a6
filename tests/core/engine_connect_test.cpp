// SPDX-License-Identifier: MIT
#include "engine_fakes.h"

using namespace orv;
using namespace orv::test;

TEST_F(EngineTest, ConnectInitialisesTheInstrument) {
    // A time base other than the start-up value, so the check after connecting shows whether the
    // first connection replaces it.
    ctx.current_settings.time_base = 3;
    ASSERT_TRUE(scope->connect("Dev0"));
    // take_commands moves the whole log out and leaves it empty, so this holds every command of
    // the initialisation.
    const auto cmds = lib.take_commands();
    // Eight or more keep the five-command slice and back() inside the vector; only that prefix and
    // the last command are pinned in order, and the rest is checked just for presence below.
    ASSERT_GE(cmds.size(), 8u);
    EXPECT_EQ(std::vector<Command>(cmds.begin(), cmds.begin() + 5),
              (std::vector<Command>{{15, 0}, {156, 0}, {15, 0}, {170, 0}, {13, 0}}));
    EXPECT_EQ(cmds.back(), (Command{161, 24}));
    EXPECT_EQ(ctx.current_settings.run_mode, RunMode::Auto);
    EXPECT_EQ(ctx.current_settings.time_base, 7) << "the first connection starts from the defaults";
    EXPECT_EQ(ui.caption, std::string(kBaseCaption) + " -1");
    EXPECT_EQ(ui.highlighted, 1);
    // A successful connect leaves the device search stopped.
    EXPECT_FALSE(scope->search().running());
    // After initialisation the sent copy of the settings matches the current one.
    EXPECT_EQ(ctx.sent_settings.time_base, ctx.current_settings.time_base);
    // Every group went out once.
    for (uint8_t r : {152, 153, 155, 160, 161, 162, 163})
        EXPECT_NE(std::find_if(cmds.begin(), cmds.end(), [r](const Command& c) { return c.reg == r; }), cmds.end())
            << int(r);
}

TEST_F(EngineTest, NoInstrumentRunsTheDemoAndSearches) {
    // With slot 0 absent the fake's open_index returns kLibNoSuchDevice, so connect fails and the
    // engine falls back to the no-device state with the search running.
    lib.present[0] = false;
    EXPECT_FALSE(scope->connect("Dev0"));
    EXPECT_EQ(ctx.current_settings.run_mode, RunMode::NoDevice);
    EXPECT_TRUE(ui.search_visible);
    EXPECT_EQ(ui.highlighted, 7);
    EXPECT_TRUE(scope->search().running());

    FakeWorker time;
    scope->set_worker(WorkerKind::Time, &time);
    scope->ReadTimerTimer(); // toggle A set: commit and dispatch
    scope->ReadTimerTimer();
    EXPECT_EQ(time.jobs, 1) << "every second tick without an instrument";
    EXPECT_EQ(time.last().frame_length, 6144u);
    EXPECT_EQ(time.last().frame_settings.a_volt_div, 3);
    EXPECT_EQ(time.last().frame_settings.b_position, -32);
    const Sample* d = scope->display_buffer();
    // Every demo sample stays within 2..252.
    EXPECT_TRUE(std::all_of(d, d + 6144, [](Sample s) { return s >= 2 && s <= 252; }));

    // The search blinks and finds an instrument on Dev2.
    scope->search().tick();
    // The first search tick hides the search text.
    EXPECT_FALSE(ui.search_text_visible);
    // open_index accepts indices 0 to 3, so with slot 2 present the next search tick can open it.
    lib.present[2] = true;
    scope->search().tick();
    EXPECT_FALSE(scope->search().running());
    EXPECT_FALSE(ui.search_visible);
    EXPECT_EQ(scope->link().connected_slot(), 2);
    EXPECT_EQ(ctx.current_settings.run_mode, RunMode::Auto);
}

TEST_F(EngineTest, EnterDemo) {
    // With no device, connect fails and starts the search that enter_demo then ends.
    lib.present[0] = false;
    scope->connect("Dev0");
    scope->search().enter_demo();
    EXPECT_EQ(ctx.current_settings.run_mode, RunMode::Demo);
    EXPECT_EQ(ctx.sent_settings.run_mode, RunMode::Demo);
    EXPECT_FALSE(scope->search().running());
    EXPECT_FALSE(ui.search_visible);
}

TEST_F(EngineTest, UnplugFallsBackToSearchingAndReplugKeepsTheSettings) {
    connect();
    ctx.current_settings.time_base = 9;
    ctx.current_settings.a_volt_div = 2;
    ASSERT_TRUE(scope->send_settings());
    tick_with(info_packet(51, 0));
    // The upper four bits of the last value written to register 162 before the unplug are compared
    // with the value sent after the replug.
    uint8_t last_seq_a = 0;
    for (const Command& c : lib.take_commands())
        if (c.reg == 162) last_seq_a = c.value;

    lib.unplugged = true;
    scope->ReadTimerTimer(); // the queue query fails: reconnect, which finds nothing
    EXPECT_FALSE(scope->link().connected());
    // The failed link is closed, which also frees slot 0 in the fake for the later reopen.
    EXPECT_EQ(lib.open_handles, 0);
    EXPECT_EQ(ctx.current_settings.run_mode, RunMode::NoDevice);
    EXPECT_TRUE(scope->search().running());
    EXPECT_EQ(ui.caption, kBaseCaption);
    EXPECT_FALSE(scope->info_received);
    for (int i = 0; i < 5; ++i) scope->ReadTimerTimer(); // demo meanwhile, no crash
    // While still unplugged open_index fails, so a search tick leaves the search running.
    scope->search().tick();
    EXPECT_TRUE(scope->search().running());

    lib.unplugged = false;
    scope->search().tick();
    ASSERT_TRUE(scope->link().connected());
    // Unlike the first connection, a reconnection keeps the settings instead of applying the
    // defaults.
    EXPECT_EQ(ctx.current_settings.time_base, 9);
    EXPECT_EQ(ctx.current_settings.a_volt_div, 2);
    const auto cmds = lib.take_commands();
    // The time-base command is register 153 carrying the low byte of the code time_base_code gives
    // for the device model.
    const int32_t code = time_base_code(9, ctx.device_model);
    EXPECT_NE(std::find(cmds.begin(), cmds.end(), Command{153, static_cast<uint8_t>(code & 0xFF)}), cmds.end());
    const auto seq = std::find_if(cmds.begin(), cmds.end(), [](const Command& c) { return c.reg == 162; });
    ASSERT_NE(seq, cmds.end());
    // The upper nibble advances by one modulo 16: a last value of 0xF3 has upper nibble 15, so the
    // expected one is (15 + 1) & 0x0F = 0.
    EXPECT_EQ(seq->value >> 4, ((last_seq_a >> 4) + 1) & 0x0F) << "the offset sequence counter runs on";
    tick_with(info_packet(51, 0));
    EXPECT_TRUE(scope->info_received) << "each connection handles one information packet";
}

TEST_F(EngineTest, FailedInitialisationClosesAndKeepsSearching) {
    // A count of zero makes every write fail in the fake, so the initialisation cannot send its
    // first command.
    lib.writes_before_failure = 0;
    EXPECT_FALSE(scope->connect("Dev0"));
    // The handle opened for the failed initialisation is closed again.
    EXPECT_EQ(lib.open_handles, 0);
    EXPECT_FALSE(scope->link().connected());
    EXPECT_TRUE(scope->search().running());
    scope->search().tick();
    EXPECT_EQ(lib.open_handles, 0);
    EXPECT_EQ(ctx.current_settings.run_mode, RunMode::NoDevice);
    // A negative count never fails a write, so the next search tick connects.
    lib.writes_before_failure = -1;
    scope->search().tick();
    EXPECT_TRUE(scope->link().connected());
}

TEST_F(EngineTest, WorkersGetCopiesAndBusyOnesAreSkipped) {
    // A FakeWorker stays busy from try_acquire until the test calls finish, so an unfinished
    // worker is busy for the next frame.
    connect();
    FakeWorker time, peak, fft;
    scope->set_worker(WorkerKind::Time, &time);
    scope->set_worker(WorkerKind::Peak, &peak);
    scope->set_worker(WorkerKind::Fft, &fft);
    // At 26 the peak worker gets a job; at 25 it does not.
    scope->controls.measure_panel_height = 26;
    ctx.user_prefs.a_colour = 0x123456;
    tick_with(flat_packet(3072, 10, 20));
    EXPECT_EQ(time.jobs, 1);
    EXPECT_EQ(peak.jobs, 1);
    EXPECT_EQ(fft.jobs, 0) << "the FFT window is hidden";
    EXPECT_EQ(peak.last().prefs.a_colour, 0x123456);
    EXPECT_EQ(peak.last().frame_settings.time_base, ctx.current_settings.time_base);

    // The time worker is still busy: skipped, and its copy is untouched by the next frame.
    peak.finish();
    scope->controls.fft_visible = true;
    tick_with(flat_packet(3072, 30, 40));
    EXPECT_EQ(time.jobs, 1);
    EXPECT_EQ(time.last().samples[0], 10);
    EXPECT_EQ(peak.jobs, 2);
    EXPECT_EQ(peak.last().samples[0], 30);
    EXPECT_EQ(fft.jobs, 1);

    scope->controls.measure_panel_height = 25;
    peak.finish();
    tick_with(flat_packet(3072, 50, 60));
    EXPECT_EQ(peak.jobs, 2) << "the measurement panel is too small";

    // After stop even a freed worker is offered nothing.
    scope->stop();
    time.finish();
    tick_with(flat_packet(3072, 70, 80));
    EXPECT_EQ(time.jobs, 1) << "no hand-off while closing";
}

// The clear request empties the frames handed on for the ticks it lasts (the tick that sets the
// request and the next one), then real frames come again.
TEST_F(EngineTest, ClearRequestEmptiesTheViewForItsTicks) {
    connect();
    FakeWorker time;
    scope->set_worker(WorkerKind::Time, &time);
    set_mode(RunMode::Auto);
    set_time_base(7);
    scope->clear_request = true;
    for (int tick = 1; tick <= 3; ++tick) {
        // Freeing the worker before each tick lets every tick hand on a frame.
        time.finish();
        tick_with(flat_packet(3072, 40, 41));
        ASSERT_EQ(time.jobs, tick);
        // The first sample shows whether the handed-on frame was emptied (kEndOfData) or filled
        // from the packet.
        const uint16_t first = time.last().samples.get()[0];
        if (tick < 3) {
            EXPECT_TRUE(scope->clear_request);
            EXPECT_EQ(first, kEndOfData) << "tick " << tick;
        } else {
            EXPECT_FALSE(scope->clear_request);
            EXPECT_EQ(first, 40) << "tick " << tick;
        }
    }
}

// A resynchronisation resets the roll state; an unplug in the middle of a packet leaves nothing
// of it behind: after the replug the first packet makes a whole frame.
TEST_F(EngineTest, ResyncAndReplugMidPacketStartClean) {
    connect();
    FakeWorker time;
    scope->set_worker(WorkerKind::Time, &time);
    set_mode(RunMode::Normal);
    // Normal mode at time base 12 rolls, so roll_count is nonzero before the resync.
    set_time_base(12);
    tick_with(flat_packet(2500, 150, 151));
    ASSERT_GT(scope->roll_count(), 0u);
    // The first two header bytes are the length, low byte first, so this header claims 0xFFFF =
    // 65535 bytes.
    tick_with({0xFF, 0xFF, 223, 0, 0}); // a length far above the limit
    EXPECT_EQ(scope->resync_count(), 1u);
    EXPECT_EQ(scope->roll_count(), 0u);
    EXPECT_FALSE(scope->roll_triggered());
    // The resync also drops the bytes counted towards the current packet.
    EXPECT_EQ(scope->packet_received(), 0u);

    set_mode(RunMode::Auto);
    set_time_base(7);
    const auto whole = flat_packet(3072, 60, 61);
    // Only 3000 of the packet's 6147 bytes (3 header bytes plus 3072 pairs) arrive, leaving a
    // packet half read.
    tick_with(std::vector<uint8_t>(whole.begin(), whole.begin() + 3000));
    EXPECT_GT(scope->packet_received(), 0u);
    lib.unplugged = true;
    scope->ReadTimerTimer();
    ASSERT_FALSE(scope->link().connected());
    lib.unplugged = false;
    lib.rx.clear(); // a new handle starts with an empty driver queue
    scope->search().tick();
    ASSERT_TRUE(scope->link().connected());
    // As in connect(), the first frame sends nothing and moves no trigger.
    scope->first_frame_pending = false;
    time.finish();
    const int jobs = time.jobs;
    tick_with(flat_packet(3072, 70, 71));
    ASSERT_GT(time.jobs, jobs);
    const uint16_t* s = time.last().samples.get();
    EXPECT_EQ(time.last().frame_length, 6144u);
    // Every sample comes from the new packet, A at even positions and B at odd ones, none from the
    // 3000 stale bytes.
    EXPECT_TRUE(std::all_of(s, s + 6144, [&](uint16_t v) { return v == 70 || v == 71; }));
    EXPECT_EQ(s[0], 70);
    EXPECT_EQ(s[1], 71);
}
