// SPDX-License-Identifier: MIT
// Mask testing against the simulated instrument through the engine: each complete frame is
// tested once; a clean signal passes every frame, and with a glitch every 25 periods exactly the
// frames holding a glitch fail (told apart by their peak, not by the mask).
#include <algorithm>
#include <vector>

#include "core/analysis/mask.h"
#include "core/engine_fakes.h"
#include "core/files/capture.h"
#include "core/remote/engine_control.h"
#include "core/scope/front_end.h"
#include "sim/instrument.h"
#include "tests/sim/sim_setup.h"

using namespace orv;
using namespace orv::test;

namespace {

// A 1 kHz sine of 3 V on A: at 1 V/div its crest is 75 codes above the middle (code 52); a
// glitch adds the amplitude again and clips at code 0.
constexpr int kCleanCrest = 52;
constexpr int kGlitchedBelow = kCleanCrest - 20;

bool holds_glitch(const std::vector<uint16_t>& frame) {
    for (std::size_t i = 0; i + 1 < frame.size(); i += 2)
        if (frame[i] < kGlitchedBelow) return true;
    return false;
}

struct MaskedFrames : EngineHooks {
    const Scope* scope = nullptr;
    const ScopeContext* ctx = nullptr;
    mask::MaskTester tester;
    uint64_t last_serial = 0;
    std::vector<uint16_t> frame;
    uint64_t glitched = 0, mismatched = 0, frames = 0;

    void record_frame(const Sample* samples, uint32_t length) override {
        const uint64_t serial = scope ? scope->frame_serial() : 0;
        if (serial == 0 || serial == last_serial) return;
        last_serial = serial;
        frame.assign(samples, samples + length);
        ++frames;
        const Torv& s = ctx->current_settings;
        const files::TextScaling scaling = files::text_scaling(s, ctx->counts_per_div);
        const uint64_t rate = files::analog_samplerate_hz(s.time_base, ctx->device_model);
        if (tester.mask().empty()) {
            // The first frame without a glitch is the reference.
            if (holds_glitch(frame)) return;
            const files::Capture c = files::analog_capture(frame, scaling, {s.time_base, ctx->device_model, 0, 0, 0});
            tester.set_mask(mask::make_mask(c.analog[0], 0, rate, scope->trigger_position(), 0.02, 0.2,
                                            trigger_span(s.time_base, ctx->device_model) / 10.0, s.a_volts_per_div));
            return;
        }
        const bool glitch = holds_glitch(frame);
        glitched += glitch;
        const bool failed = tester.test({frame, scaling, rate, scope->trigger_position()});
        mismatched += failed != glitch;
    }
};

class MaskSim : public ::testing::TestWithParam<int>, protected sim::testing::SimulatedSetup {
protected:
    void SetUp() override {
        sim::SimulatorOptions options;
        options.virtual_clock = true;
        auto& signal = options.devices[0].instrument.signal;
        signal[0] = sim::SignalSpec{sim::SignalKind::Sine, 1000.0, 3.0, 0.0};
        signal[0].glitch_every = GetParam();
        ASSERT_NO_FATAL_FAILURE(start_simulator("mask_sim", options));
        ctx.offset_table = calibration::nominal_offset_table();
        scope = std::make_unique<Scope>(ctx, orblink_library(), ui, hooks);
        scope->set_worker(WorkerKind::Time, &time);
        hooks.scope = scope.get();
        hooks.ctx = &ctx;
        scope->start();
    }
    void TearDown() override { scope.reset(); }

    RecordingUi ui;
    MaskedFrames hooks;
    FakeWorker time;
    std::unique_ptr<Scope> scope;
};

} // namespace

TEST_P(MaskSim, EveryFrameOnceAndExactlyTheGlitchedOnesFail) {
    ASSERT_TRUE(scope->connect("Dev0"));
    remote::EngineControl panel(*scope);
    panel.set_time_base(7);
    panel.set_volt_div(0, 4);
    const uint64_t wanted = 1000;
    for (int tick = 0; tick < 40000 && hooks.tester.tested() < wanted; ++tick) {
        time.finish();
        scope->ReadTimerTimer();
    }
    ASSERT_EQ(hooks.tester.tested(), wanted) << "frames seen " << hooks.frames;
    EXPECT_EQ(hooks.mismatched, 0u) << mask::counts_text(hooks.tester);
    EXPECT_EQ(hooks.tester.failed(), hooks.glitched);
    if (GetParam() == 0) EXPECT_EQ(hooks.tester.passed(), wanted);
    else EXPECT_GT(hooks.glitched, wanted / 10) << "a glitch every 25 ms in frames of 10 ms";
}

INSTANTIATE_TEST_SUITE_P(CleanAndGlitching, MaskSim, ::testing::Values(0, 25),
                         [](const auto& p) { return p.param ? "GlitchEvery25" : std::string("Clean"); });
