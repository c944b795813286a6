// SPDX-License-Identifier: MIT
// A tick allocates nothing: every global allocation in this test program is counted.
#include <cstdlib>
#include <new>

#include "core/panel/panel_controller.h"
#include "core/panel/statistics_feeder.h"
#include "core/recorder/playback.h"
#include "engine_fakes.h"

// g++ 12 pairs the replaced global new and delete below wrongly once it inlines them, and
// reports malloc/free as mismatched; they are the matching pair.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace orv;
using namespace orv::test;

TEST_F(EngineTest, TicksAllocateNothing) {
    connect();
    lib.commands.reserve(4096); // the fake records commands; its growth is not the engine's
    FakeWorker time, peak;
    scope->set_worker(WorkerKind::Time, &time);
    scope->set_worker(WorkerKind::Peak, &peak);
    scope->controls.measure_panel_height = 100;
    const auto frame = flat_packet(3072, 100, 150);
    auto count_tick = [&](bool with_frame) {
        if (with_frame) lib.queue(frame); // the fake's queue may allocate; not the engine
        time.finish();
        peak.finish();
        const long before = g_allocations.load();
        scope->ReadTimerTimer();
        return g_allocations.load() - before;
    };
    count_tick(true); // the first frame of the run
    EXPECT_EQ(count_tick(true), 0) << "block frame";
    EXPECT_EQ(count_tick(false), 0) << "idle tick";
    scope->averaging().set_frames(256); // its storage comes with the setting, not with a frame
    EXPECT_EQ(count_tick(true), 0) << "block frame, averaged";
    EXPECT_EQ(count_tick(true), 0) << "block frame, averaged with the first";
    EXPECT_EQ(scope->averaging().count(), 2);
    scope->averaging().set_frames(0);
    set_time_base(16);
    EXPECT_EQ(count_tick(true), 0) << "roll frame, Auto";
    set_mode(RunMode::Normal);
    ctx.current_settings.trigger_code = 2;
    EXPECT_EQ(count_tick(true), 0) << "roll frame, software trigger";

    // Logic mode: block frames, the stream (decimated and "Low Ext.") and its pattern search.
    ctx.logic_settings = default_logic_settings();
    set_mode(RunMode::Auto);
    ASSERT_TRUE(scope->logic().apply_logic_settings());
    count_tick(true); // the clear of the change to logic mode
    EXPECT_EQ(count_tick(true), 0) << "logic block frame";
    ctx.logic_settings.rate_index = 12;
    EXPECT_EQ(count_tick(true), 0) << "logic stream, Auto";
    ctx.logic_settings.rate_index = 13;
    EXPECT_EQ(count_tick(true), 0) << "logic stream, Low Ext.";
    ctx.logic_settings.rate_index = 10;
    set_mode(RunMode::Normal);
    EXPECT_EQ(count_tick(true), 0) << "logic stream, pattern search";
    EXPECT_EQ(count_tick(true), 0) << "logic stream, triggered";
    scope->logic_mode = false;
    count_tick(true);
    set_mode(RunMode::Normal);

    // A resynchronisation.
    std::vector<uint8_t> bad(600, 0xFF);
    lib.queue(bad);
    long before = g_allocations.load();
    scope->ReadTimerTimer();
    EXPECT_EQ(g_allocations.load() - before, 0) << "resynchronisation";

    // The demo.
    scope->link().close_connected();
    set_mode(RunMode::NoDevice);
    before = g_allocations.load();
    for (int i = 0; i < 4; ++i) {
        time.finish();
        scope->ReadTimerTimer();
    }
    EXPECT_EQ(g_allocations.load() - before, 0) << "demo";
    EXPECT_GT(time.jobs, 3);
}

// Recording writes and played records allocate nothing either, segment changes included.
TEST_F(EngineTest, RecordingAndPlaybackAllocateNothing) {
    const std::string header = (home / "alloc.orv").string();
    recorder::Recorder rec;
    ASSERT_EQ(rec.create(header), recorder::Recorder::CreateStatus::Ok);
    rec.header_interval = std::chrono::seconds(0);
    std::vector<Sample> frame(6144, 127);
    const files::DatSettings trailer{7, 6, 6, 0, 0};
    long before = g_allocations.load();
    for (int i = 0; i < 205; ++i)
        ASSERT_EQ(rec.append(frame.data(), 6144, 6144, trailer), recorder::Recorder::AppendStatus::Written);
    EXPECT_EQ(g_allocations.load() - before, 0) << "appends across two segment changes";
    ASSERT_TRUE(rec.close());

    ctx.current_settings.run_mode = RunMode::Playback;
    recorder::PlaybackSession session;
    ASSERT_EQ(session.open(header, *scope), recorder::OpenStatus::Ok);
    session.player().play();
    before = g_allocations.load();
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(session.dispatch(*scope, 0));
    EXPECT_EQ(g_allocations.load() - before, 0) << "played records";
    EXPECT_EQ(session.player().position(), 150);
}

// The statistics of a frame, measured headless or taken from a pass, allocate nothing.
TEST_F(EngineTest, StatisticsOfAFrameAllocateNothing) {
    connect();
    panel::PanelController panel(*scope);
    panel::StatisticsFeeder feeder(*scope, panel);
    const auto frame = data_packet(3072, [](uint32_t i) { return i % 200 < 50 ? 77 : 177; },
                                   [](uint32_t i) { return 127 + static_cast<int>(i % 7); });
    StatValues values{};
    long allocations = 0;
    for (int i = 0; i < 5; ++i) {
        lib.queue(frame);
        scope->ReadTimerTimer();
        const long before = g_allocations.load();
        EXPECT_TRUE(feeder.feed_display());
        EXPECT_FALSE(feeder.feed(scope->frame_serial(), values));
        allocations += g_allocations.load() - before;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(feeder.statistics().item(stat_item(0, StatQuantity::Duty)).count(), 5u);
}
