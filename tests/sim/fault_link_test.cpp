// SPDX-License-Identifier: MIT
// The engine, ticked as the window ticks it, against a simulated instrument whose link puts
// random bytes before every third packet and a wrong length into every fourth data packet.
#include <algorithm>
#include <chrono>
#include <thread>

#include "core/engine_fakes.h"
#include "sim/options.h"
#include "sim/simulator_host.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

namespace {

struct WholeFrames : EngineHooks {
    const Scope* scope = nullptr;
    int frames = 0;
    void record_frame(const Sample*, uint32_t length) override {
        if (scope && length == scope->frame_count()) ++frames;
    }
};

class FaultyLink : public ::testing::Test {
protected:
    void SetUp() override {
        home = std::filesystem::temp_directory_path() / ("orv_faulty_link_" + std::to_string(::getpid()));
        std::filesystem::create_directories(home / "setup");
        sim::SimulatorOptions options;
        options.quiet = true;
        options.devices[0].instrument.garbage_every = 3;
        options.devices[0].instrument.bad_length_every = 4;
        std::string error;
        host = sim::SimulatorHost::start(options, &error);
        ASSERT_TRUE(host) << error;
        ::setenv("ORBLINK_DEVICE_DIR", host->directory().c_str(), 1);
        ctx.program_folder = ProgramFolder(home);
        apply_startup_defaults(ctx);
        ctx.offset_table = calibration::nominal_offset_table();
        scope = std::make_unique<Scope>(ctx, orblink_library(), ui, hooks);
        scope->set_worker(WorkerKind::Time, &time);
        hooks.scope = scope.get();
        scope->start();
        ASSERT_TRUE(scope->connect("Dev0"));
    }
    void TearDown() override {
        scope.reset();
        host.reset();
        std::filesystem::remove_all(home);
    }
    template <class F>
    bool run_until(F done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            time.finish();
            scope->ReadTimerTimer();
            if (done()) return true;
            std::this_thread::sleep_for(40ms);
        }
        return false;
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

    std::filesystem::path home;
    std::unique_ptr<sim::SimulatorHost> host;
    ScopeContext ctx;
    RecordingUi ui;
    WholeFrames hooks;
    FakeWorker time;
    std::unique_ptr<Scope> scope;
};

} // namespace

// At 1 ms/div more arrives per tick than one chunk-capped drain took: a drain that stopped inside
// the backlog left every following tick out of step, resynchronising with no frame at all. Each
// packet is a frame here, so whole frames keep coming between the resynchronisations.
TEST_F(FaultyLink, BlockFramesKeepComingInNormal) {
    normal_at(7);
    const uint32_t resyncs = scope->resync_count();
    ASSERT_TRUE(run_until([&] { return hooks.frames >= 20; }, 20s))
        << hooks.frames << " frames, " << scope->resync_count() - resyncs << " resynchronisations";
    EXPECT_GT(scope->resync_count(), resyncs);
    EXPECT_FALSE(link_reported()) << "frames come: the link is not reported broken";
}

// At 50 ms/div a frame needs several packets in a row and every resynchronisation restarts the
// stream: no frame can complete, and the general error window says why.
TEST_F(FaultyLink, StreamedFramesCannotCompleteAndTheLinkIsReported) {
    normal_at(12);
    ASSERT_TRUE(run_until([&] { return link_reported(); }, 20s)) << hooks.frames << " frames";
    EXPECT_GE(scope->resync_count(), kLinkErrorResyncs);
}
