// SPDX-License-Identifier: MIT
// Autoset on the real engine and the simulated instrument: the table of inputs with the range,
// time base and trigger each must end in, undo, the refusals, and a hand on a knob while it runs.
#include <cstdio>
#include <ostream>
#include <string>

#include "core/calibration/calibration_data.h"
#include "core/engine_fakes.h"
#include "core/panel/autoset.h"
#include "core/panel/panel_controller.h"
#include "core/scope/tables.h"
#include "sim/signal.h"
#include "tests/sim/autoset_cases.h"
#include "tests/sim/sim_setup.h"

using namespace orv;
using orv::panel::AutosetState;
using orv::sim::testing::AutosetCase;

namespace orv::sim::testing {
// The case's name in gtest's messages instead of its bytes.
void PrintTo(const AutosetCase& c, std::ostream* out) { *out << c.name; }
} // namespace orv::sim::testing

namespace {

constexpr int kWidth = 1001;

class AutosetE2e : public ::testing::Test, protected sim::testing::SimulatedSetup {
protected:
    void start(const char* signal_a, const char* signal_b, int model = 1) {
        sim::SimulatorOptions options;
        auto& in = options.devices[0].instrument;
        in.model = model;
        in.signal = {*sim::parse_signal(signal_a), *sim::parse_signal(signal_b)};
        ASSERT_NO_FATAL_FAILURE(start_simulator("autoset", options));
        ctx.offset_table = calibration::nominal_offset_table();
        scope = std::make_unique<Scope>(ctx, orblink_library(), ui, hooks);
        panel = std::make_unique<panel::PanelController>(*scope);
        autoset = std::make_unique<panel::Autoset>(*scope, *panel);
        scope->start();
        ASSERT_TRUE(scope->connect("Dev0"));
        for (int i = 0; i < 75 && !(scope->info_received && scope->frames_completed() >= 2); ++i) tick();
        ASSERT_TRUE(scope->info_received);
    }
    void TearDown() override {
        autoset.reset();
        panel.reset();
        scope.reset();
    }
    void tick() {
        std::this_thread::sleep_for(std::chrono::milliseconds(sim::testing::kTickMs));
        scope->ReadTimerTimer();
        autoset->tick();
    }

    test::RecordingUi ui;
    EngineHooks hooks;
    std::unique_ptr<Scope> scope;
    std::unique_ptr<panel::PanelController> panel;
    std::unique_ptr<panel::Autoset> autoset;
};

class AutosetTable : public AutosetE2e, public ::testing::WithParamInterface<AutosetCase> {};

TEST_P(AutosetTable, FramesAndTriggers) {
    const AutosetCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(c.signal_a, c.signal_b, c.model));
    // From a state far from the answer: Hold, small ranges, a slow time base, moved positions.
    panel->set_volt_div(0, 8);
    panel->set_volt_div(1, 0);
    panel->set_position(0, 60);
    panel->set_time_base(12, kWidth);
    panel->press_run_button(RunMode::Hold, kWidth);

    ASSERT_TRUE(autoset->start(kWidth));
    sim::testing::run_autoset(*scope, *autoset);
    ASSERT_EQ(autoset->state(), AutosetState::Done);
    std::printf("autoset %s: %d ticks\n", c.name, autoset->ticks());

    const Torv& s = ctx.current_settings;
    const panel::AutosetResult& r = autoset->result();
    EXPECT_EQ(s.a_volt_div, c.volt_div_a);
    EXPECT_EQ(s.b_volt_div, c.volt_div_b);
    EXPECT_EQ(s.a_position, 0);
    EXPECT_EQ(s.b_position, 0);
    EXPECT_EQ(s.run_mode, RunMode::Auto);
    EXPECT_EQ(s.trigger_source, c.trigger_source);
    EXPECT_EQ(s.trigger_edge, kTriggerEdgeRising);
    EXPECT_DOUBLE_EQ(s.trigger_x_percent, 50.0);
    if (c.frequency_hz > 0) {
        const double periods = c.frequency_hz * 10 * time_per_div_ms(s.time_base) * 1e-3;
        EXPECT_GE(periods, 2.0 - 1e-9) << time_base_label(s.time_base);
        EXPECT_LE(periods, 5.0 + 1e-9) << time_base_label(s.time_base);
        EXPECT_TRUE(r.periodic);
        EXPECT_NEAR(r.frequency_hz, c.frequency_hz, c.frequency_hz * 0.02);
    } else {
        EXPECT_EQ(s.time_base, 7);
        EXPECT_FALSE(r.periodic);
    }
    // The level at the middle of the swing as sampled (20 MHz has five samples a period), within
    // the zero's deviation of the uncalibrated unit (up to 7 counts).
    const double vpd = c.trigger_source == 0 ? s.a_volts_per_div : s.b_volts_per_div;
    EXPECT_NEAR(s.trigger_level_volts, c.trigger_middle_v, 12 * vpd / ctx.counts_per_div);
    EXPECT_EQ(r.channels[0].found, c.found_a);
    EXPECT_EQ(r.channels[1].found, c.found_b);
    EXPECT_EQ(r.channels[0].clipped, c.clipped_a);
    if (c.frequency_hz >= 50) {
        EXPECT_LE(autoset->ticks() * sim::testing::kTickMs, sim::testing::kAutosetSecondsLimit * 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, AutosetTable, ::testing::ValuesIn(sim::testing::kAutosetCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Undo puts back every setting Autoset found, however far they were from its own.
TEST_F(AutosetE2e, UndoRestoresEverySetting) {
    ASSERT_NO_FATAL_FAILURE(start("sine:1000:3", "square:500:1.5"));
    panel->set_coupling(0, kCouplingGND);
    panel->set_coupling(1, kCouplingAC);
    panel->set_volt_div(0, 1);
    panel->set_volt_div(1, 5);
    panel->set_position(0, 30);
    panel->set_position(1, -40);
    panel->set_time_base(4, kWidth);
    panel->set_trigger_source(1);
    panel->set_trigger_edge(kTriggerEdgeFalling);
    panel->set_trigger_level(-20);
    panel->place_trigger(30);
    panel->press_run_button(RunMode::Normal, kWidth);
    const Torv before = ctx.current_settings;

    ASSERT_TRUE(autoset->start(kWidth));
    EXPECT_FALSE(autoset->start(kWidth)) << "not twice at once";
    sim::testing::run_autoset(*scope, *autoset);
    ASSERT_EQ(autoset->state(), AutosetState::Done);
    const Torv& s = ctx.current_settings;
    EXPECT_EQ(s.a_coupling, kCouplingDC) << "a grounded input is connected";
    EXPECT_EQ(s.b_coupling, kCouplingAC);
    EXPECT_EQ(s.run_mode, RunMode::Auto);

    ASSERT_TRUE(autoset->undo(kWidth));
    EXPECT_FALSE(autoset->can_undo());
    EXPECT_EQ(s.a_coupling, before.a_coupling);
    EXPECT_EQ(s.b_coupling, before.b_coupling);
    EXPECT_EQ(s.a_volt_div, before.a_volt_div);
    EXPECT_EQ(s.b_volt_div, before.b_volt_div);
    EXPECT_EQ(s.a_position, before.a_position);
    EXPECT_EQ(s.b_position, before.b_position);
    EXPECT_EQ(s.time_base, before.time_base);
    EXPECT_EQ(s.trigger_source, before.trigger_source);
    EXPECT_EQ(s.trigger_edge, before.trigger_edge);
    EXPECT_EQ(s.trigger_level, before.trigger_level);
    EXPECT_NEAR(s.trigger_x_percent, before.trigger_x_percent, 1e-9);
    EXPECT_EQ(s.run_mode, before.run_mode);
    // And the instrument heard of it: Normal frames come with the old settings.
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(ctx.sent_settings.a_volt_div, before.a_volt_div);
    EXPECT_EQ(ctx.sent_settings.time_base, before.time_base);
}

// Not offered in logic mode, nor in Demo (nothing to measure): nothing changes, nothing to undo.
TEST_F(AutosetE2e, RefusedInLogicModeAndDemo) {
    ASSERT_NO_FATAL_FAILURE(start("sine:1000:3", "dc:0:0"));
    panel->set_volt_div(0, 2);
    scope->logic_mode = true;
    EXPECT_FALSE(autoset->start(kWidth));
    scope->logic_mode = false;
    panel->press_run_button(RunMode::Demo, kWidth);
    EXPECT_FALSE(autoset->start(kWidth));
    EXPECT_EQ(autoset->state(), AutosetState::Idle);
    EXPECT_FALSE(autoset->can_undo());
    EXPECT_EQ(ctx.current_settings.a_volt_div, 2);
}

// A hand on a control while Autoset runs takes over: Autoset stops and changes nothing more.
TEST_F(AutosetE2e, AKnobTurnedMeanwhileEndsIt) {
    ASSERT_NO_FATAL_FAILURE(start("sine:50:10", "dc:0:0"));
    ASSERT_TRUE(autoset->start(kWidth));
    tick();
    tick();
    panel->set_volt_div(1, 2);
    EXPECT_EQ(autoset->state(), AutosetState::Cancelled);
    const Torv after = ctx.current_settings;
    for (int i = 0; i < 20; ++i) tick();
    EXPECT_EQ(ctx.current_settings.time_base, after.time_base);
    EXPECT_EQ(ctx.current_settings.a_volt_div, after.a_volt_div);
    EXPECT_EQ(ctx.current_settings.b_volt_div, 2);
    EXPECT_TRUE(autoset->can_undo());
}

} // namespace
