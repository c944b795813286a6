// SPDX-License-Identifier: MIT
// The front panel's rules, headless, on the real engine and the simulated instrument: each
// action from a start state, with what it leaves in the settings, the registers it writes, what
// it asks the panel to redraw and the groups it tells the listeners about.
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "core/analysis/measurements.h"
#include "core/calibration/calibration_data.h"
#include "core/engine_fakes.h"
#include "core/panel/panel_controller.h"
#include "core/scope/register_command.h"
#include "tests/sim/sim_setup.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;
using orv::panel::Change;

namespace {

// Passed as the width argument of every time-base, run-button and tracking action, so all rows
// work on one view width.
constexpr int kWidth = 1001;

// Runs the real engine and panel controller against the simulator, with fake time and peak
// workers, so each panel action can be driven by hand and its effects observed.
class PanelControllerE2e : public ::testing::Test, protected sim::testing::SimulatedSetup {
protected:
    // SetUp waits until the instrument info has arrived and the time worker has had at least three
    // jobs, so every row starts from a connected, running engine.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start_simulator("panel", {}));
        ctx.offset_table = calibration::nominal_offset_table();
        scope = std::make_unique<Scope>(ctx, orblink_library(), ui, hooks);
        scope->set_worker(WorkerKind::Time, &time);
        scope->set_worker(WorkerKind::Peak, &peak);
        panel = std::make_unique<panel::PanelController>(*scope);
        // Notices are ORed together, so an action that reports several groups yields their union;
        // each row resets this to None before acting.
        panel->add_listener([this](Change c) { notices = notices | c; });
        scope->start();
        ASSERT_TRUE(scope->connect("Dev0"));
        ASSERT_TRUE(run_until([&] { return scope->info_received && time.jobs >= 3; }));
    }
    // The panel is destroyed before the engine because it was built on a reference to *scope.
    void TearDown() override {
        panel.reset();
        scope.reset();
    }

    // Each poll finishes any pending fake-worker jobs, runs the engine's timer handler once and
    // then checks the predicate; the 40 ms sleep gives the service thread time. It returns false
    // on timeout.
    template <class F>
    bool run_until(F done, std::chrono::milliseconds limit = 3000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            time.finish();
            peak.finish();
            scope->ReadTimerTimer();
            if (done()) return true;
            std::this_thread::sleep_for(40ms);
        }
        return false;
    }
    // The registers written since the log held `from` entries, once the service has caught up.
    std::set<int> registers_since(std::size_t from, const std::set<int>& awaited) {
        std::set<int> seen;
        run_until([&] {
            const auto writes = register_log();
            for (std::size_t i = from; i < writes.size(); ++i) seen.insert(writes[i].first);
            // With nothing awaited, the writes of a few ticks are looked at.
            return !awaited.empty() && std::includes(seen.begin(), seen.end(), awaited.begin(), awaited.end());
        }, awaited.empty() ? 300ms : 2000ms);
        return seen;
    }

    RecordingUi ui;
    EngineHooks hooks;
    FakeWorker time, peak;
    std::unique_ptr<Scope> scope;
    std::unique_ptr<panel::PanelController> panel;
    Change notices = Change::None;
};

// Expected redraw per row: None means neither redraw counter may grow, Knobs accepts growth in
// either counter, and Labels additionally requires the label refresh count to rise.
enum Redraw { None = 0, Knobs = 1, Labels = 2 };

TEST_F(PanelControllerE2e, EachActionWritesSendsRedrawsAndTells) {
    // A reference to the live settings, so each row's lambdas read the state left after its
    // action.
    Torv& s = ctx.current_settings;
    // Used by the held time-base row: the marker's distance from the 50% centre scales by ms_7 /
    // ms_8 when the held frame moves from base 7 to base 8.
    const double ms_7 = time_per_div_ms(7), ms_8 = time_per_div_ms(8);
    struct Row {
        const char* name;
        std::function<void()> start;
        std::function<void(panel::PanelController&)> act;
        std::function<bool()> settings;
        std::set<int> registers; // must be among the writes
        std::set<int> untouched; // must not be
        int redraw;
        int highlight; // -1: no run button lit
        Change notices;
        // When set, the reported notices need only include the named groups rather than equal
        // them.
        bool act_resets_all = false;
    };
    // Rows run in order and share state: "next" relies on "first" having reached base 8, "the
    // model lacks" expects the 8 left by the held row, and "Single from Hold" starts from that
    // Hold and restores model 1. Tracking then steps from 8 to 9.
    const Row rows[] = {
        {"volts/div", {}, [](auto& p) { p.set_volt_div(0, 4); },
         [&] { return s.a_volt_div == 4 && s.a_volts_per_div == 1.0; }, {reg::kRelayA}, {}, Labels, -1, Change::Range},
        {"coupling", {}, [](auto& p) { p.set_coupling(1, kCouplingAC); }, [&] { return s.b_coupling == kCouplingAC; },
         {reg::kRelayA}, {}, Labels, -1, Change::Coupling},
        {"position clamped", {}, [](auto& p) { p.set_position(0, 200); }, [&] { return s.a_position == 126; },
         {reg::kOffsetLowA}, {}, Knobs, -1, Change::Position},
        {"level clamped", {}, [](auto& p) { p.set_trigger_level(-300); }, [&] { return s.trigger_level == -126; },
         {reg::kTriggerLevel}, {}, Knobs, -1, Change::Trigger},
        {"source", {}, [](auto& p) { p.set_trigger_source(1); }, [&] { return s.trigger_source == 1; },
         {reg::kTriggerCode}, {}, Labels, -1, Change::Trigger},
        {"edge", {}, [](auto& p) { p.set_trigger_edge(kTriggerEdgeFalling); },
         [&] { return s.trigger_edge == kTriggerEdgeFalling; }, {reg::kTriggerCode}, {}, Labels, -1, Change::Trigger},
        {"probe scales, sends nothing", {}, [](auto& p) { p.set_probe(0, 1); },
         [&] { return ctx.user_prefs.probe_a == 1 && s.a_volts_per_div == 10.0; }, {}, {reg::kRelayA, reg::kRelayB},
         Labels, -1, Change::Probe},
        {"placement", {}, [](auto& p) { p.place_trigger(30); },
         [&] { return s.trigger_x_percent == 30 && s.view_offset == scope->timebar_position(); },
         {reg::kTriggerPosLow}, {}, None, -1, Change::Trigger},
        // The first live time-base change centres the marker; the next keeps its column.
        {"time base, live, first", [&] { s.trigger_x_percent = 20; }, [](auto& p) { p.set_time_base(8, kWidth); },
         [&] { return s.time_base == 8 && s.trigger_x_percent == 50; }, {reg::kTimeBaseLow, reg::kTimeBaseHigh}, {},
         Knobs, -1, Change::TimeBase | Change::Trigger},
        {"time base, live, next", [&] { s.trigger_x_percent = 20; }, [](auto& p) { p.set_time_base(7, kWidth); },
         [&] { return s.time_base == 7 && std::abs(s.trigger_x_percent - 20) < 1e-9; },
         {reg::kTimeBaseLow, reg::kTimeBaseHigh}, {}, Knobs, -1, Change::TimeBase},
        // Hold zooms the held frame about the view's centre (the instrument hears of it on the
        // next run).
        {"time base, held", [&] {
             // Setup actions run before the baselines are taken, so this Hold press's writes,
             // redraws and notices are not counted against the row.
             panel->press_run_button(RunMode::Hold, kWidth);
             s.trigger_x_percent = 30;
         },
         [](auto& p) { p.set_time_base(8, kWidth); },
         [&] { return s.time_base == 8 && std::abs(s.trigger_x_percent - ((30 - 50) * ms_7 / ms_8 + 50)) < 1e-9; },
         {}, {}, Knobs, -1, Change::TimeBase | Change::Trigger},
        // The slower models have no 20 ns (and 50 ns) range: the knob is refused, nothing moves.
        {"time base the model lacks", [&] { ctx.device_model = 3; }, [](auto& p) { p.set_time_base(18, kWidth); },
         [&] { return s.time_base == 8; }, {}, {reg::kTimeBaseLow, reg::kTimeBaseHigh}, None, -1, Change::None},
        {"run button Single from Hold", [&] { ctx.device_model = 1; },
         [](auto& p) { p.press_run_button(RunMode::Single, kWidth); },
         [&] { return s.run_mode == RunMode::Single && s.single_armed == 1 && scope->frame_length() == 0; },
         {reg::kRun}, {}, None, static_cast<int>(RunMode::Single), Change::RunMode},
        {"run button Hold", {}, [](auto& p) { p.press_run_button(RunMode::Hold, kWidth); },
         [&] { return s.run_mode == RunMode::Hold; }, {reg::kRun}, {}, None, 0, Change::RunMode},
        // Tracking steps the time base as the knob does (re-anchoring the marker) and the position.
        {"frequency tracking", [&] {
             panel->press_run_button(RunMode::Auto, kWidth);
             s.trigger_x_percent = 40;
             s.a_position = 0;
         },
         [](auto& p) {
             // A step of 1 and a delta of 5 are expected to move the time base from 8 to 9 and
             // position A from 0 to 5, while keeping the marker at 40%.
             TrackingDecision d;
             d.active = true;
             d.time_base_step = 1;
             d.position_delta = 5;
             p.follow_tracking(d, kWidth);
         },
         [&] { return s.time_base == 9 && s.a_position == 5 && std::abs(s.trigger_x_percent - 40) < 1e-9; },
         {reg::kTimeBaseLow, reg::kOffsetLowA}, {}, Knobs, -1, Change::TimeBase | Change::Position},
        // A playback belongs to its player: without one the buttons do nothing.
        {"run button during a headless playback", [&] { s.run_mode = RunMode::Playback; },
         [](auto& p) { p.press_run_button(RunMode::Auto, kWidth); },
         [&] { return s.run_mode == RunMode::Playback; }, {}, {reg::kRun}, None, -1, Change::None},
        {"reset to defaults", [&] { s.run_mode = RunMode::Hold; }, [](auto& p) { p.reset_to_defaults(); },
         [&] { return s.run_mode == RunMode::Auto && s.a_volt_div == 6 && s.time_base == 7; },
         {reg::kTimeBaseLow, reg::kRelayA}, {}, Labels, static_cast<int>(RunMode::Auto),
         Change::Range | Change::Position | Change::TimeBase | Change::RunMode, true},
    };
    // Each row takes fresh baselines, acts, then checks settings, registers, redraws, highlight
    // and notices.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The optional start state is applied first so that only the action itself is measured.
        if (row.start) row.start();
        const std::size_t before = register_log().size();
        const int knobs = ui.knob_redraws, labels = ui.label_refreshes;
        // Cleared so that a row expecting -1 fails if its action lights a run button.
        ui.highlighted = -1;
        notices = Change::None;
        row.act(*panel);
        // Settings are checked right after the action, before any tick, so changes must be made
        // synchronously.
        EXPECT_TRUE(row.settings());
        // Register writes come from the service thread, hence the polling; rows with nothing
        // awaited still collect about 300 ms of writes for the untouched check.
        const std::set<int> written = registers_since(before, row.registers);
        for (int r : row.registers) EXPECT_TRUE(written.count(r)) << "register " << r;
        for (int r : row.untouched) EXPECT_FALSE(written.count(r)) << "register " << r;
        // A redraw of either kind counts here; Labels rows are tightened just below.
        EXPECT_EQ(ui.knob_redraws > knobs || ui.label_refreshes > labels, row.redraw != None);
        if (row.redraw == Labels) {
            EXPECT_GT(ui.label_refreshes, labels);
        }
        EXPECT_EQ(ui.highlighted, row.highlight);
        // The groups the row names; the reset may touch more.
        const auto named = static_cast<uint32_t>(row.notices);
        // The reset may report extra groups, so only the named bits are required.
        if (row.act_resets_all) {
            EXPECT_EQ(static_cast<uint32_t>(notices) & named, named);
        } else {
            // Every other row must report exactly its named groups; any extra group fails.
            EXPECT_EQ(static_cast<uint32_t>(notices), named);
        }
    }
}

} // namespace
