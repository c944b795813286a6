// SPDX-License-Identifier: MIT
// Autoset's time for each case of its test table (tests/sim/autoset_cases.h): the in-process
// simulator with the case's inputs, the engine ticked every 40 ms as the programs tick it, from
// the start-up settings until Autoset ends. One run per case in real time; `seconds` is that
// time, `ticks` the engine ticks it took, and `of_limit` the share of the 1.5 s a signal of 50 Hz
// or faster may take (0 for the slower cases, which have no limit).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/calibration/offset_table.h"
#include "core/panel/autoset.h"
#include "core/panel/panel_controller.h"
#include "core/scope/acquisition.h"
#include "core/scope/null_ports.h"
#include "sim/options.h"
#include "sim/signal.h"
#include "sim/simulator_host.h"
#include "tests/sim/autoset_cases.h"

namespace {

using orv::sim::testing::AutosetCase;

void BM_Autoset(benchmark::State& state, const AutosetCase& c) {
    for (auto _ : state) {
        orv::sim::SimulatorOptions options;
        options.quiet = true;
        auto& in = options.devices[0].instrument;
        in.model = c.model;
        in.signal = {*orv::sim::parse_signal(c.signal_a), *orv::sim::parse_signal(c.signal_b)};
        std::string error;
        auto host = orv::sim::SimulatorHost::start(options, &error);
        if (!host) {
            state.SkipWithError(error.c_str());
            return;
        }
        ::setenv("ORBLINK_DEVICE_DIR", host->directory().c_str(), 1);
        orv::ScopeContext ctx;
        ctx.program_folder = orv::ProgramFolder("/dev/null/orv_bench");
        orv::apply_startup_defaults(ctx);
        ctx.offset_table = orv::calibration::nominal_offset_table();
        orv::NullUiPort ui;
        orv::EngineHooks hooks;
        orv::Scope scope(ctx, orv::orblink_library(), ui, hooks);
        orv::panel::PanelController panel(scope);
        orv::panel::Autoset autoset(scope, panel);
        scope.start();
        if (!scope.connect("Dev0")) {
            state.SkipWithError("no simulated instrument");
            return;
        }
        for (int i = 0; i < 75 && scope.frames_completed() < 2; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(orv::sim::testing::kTickMs));
            scope.ReadTimerTimer();
        }

        const auto begin = std::chrono::steady_clock::now();
        autoset.start(1001);
        orv::sim::testing::run_autoset(scope, autoset);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        if (autoset.state() != orv::panel::AutosetState::Done) state.SkipWithError("Autoset did not finish");
        state.counters["seconds"] = seconds;
        state.counters["ticks"] = autoset.ticks();
        state.counters["of_limit"] =
            c.frequency_hz >= 50 ? seconds / orv::sim::testing::kAutosetSecondsLimit : 0.0;
        scope.stop();
    }
}

const bool registered = [] {
    for (const AutosetCase& c : orv::sim::testing::kAutosetCases) {
        benchmark::RegisterBenchmark((std::string("BM_Autoset/") + c.name).c_str(), BM_Autoset, c)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
