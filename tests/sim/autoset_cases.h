// SPDX-License-Identifier: MIT
// The Autoset table: simulated inputs and what Autoset should make of them. The table test
// (autoset_test.cpp) checks the outcome, its benchmark twin (bench/bench_autoset.cpp) times each
// case; both tick the engine as the programs do.
#pragma once

#include <chrono>
#include <thread>

#include "core/panel/autoset.h"
#include "core/scope/acquisition.h"

namespace orv::sim::testing {

struct AutosetCase {
    const char* name;
    const char* signal_a;
    const char* signal_b;
    int model;
    int volt_div_a; // range indices: 6 is 5 V/div, 4 1 V/div, 3 0.5 V/div, 1 0.1 V/div, 8 10 mV/div
    int volt_div_b;
    int trigger_source;
    // Of the trigger source's signal: the time base must show 2 to 5 of its periods. 0: nothing
    // periodic, 1 ms/div.
    double frequency_hz;
    double trigger_middle_v; // the middle of the trigger source's swing
    panel::SignalFound found_a;
    panel::SignalFound found_b;
    bool clipped_a;
};

using panel::SignalFound;
inline constexpr AutosetCase kAutosetCases[] = {
    {"sine_1kHz_3V", "sine:1000:3", "dc:0:0", 1, 4, 8, 0, 1000, 0, SignalFound::Periodic, SignalFound::None, false},
    {"sine_50Hz_10V", "sine:50:10", "dc:0:0", 1, 6, 8, 0, 50, 0, SignalFound::Periodic, SignalFound::None, false},
    {"sine_20MHz_0V2", "sine:20e6:0.2", "dc:0:0", 1, 1, 8, 0, 20e6, 0, SignalFound::Periodic, SignalFound::None,
     false},
    // -1 V with 5 us pulses to +3 V: the level sits at +1 V.
    {"pulse_10kHz_5pct", "pulse:10000:2:1:5", "dc:0:0", 1, 4, 8, 0, 10000, 1, SignalFound::Periodic,
     SignalFound::None, false},
    {"dc_1V5", "dc::1.5", "dc:0:0", 1, 3, 8, 0, 0, 1.5, SignalFound::Dc, SignalFound::None, false},
    {"noise_only", "noise:0:0.004", "dc:0:0", 1, 8, 8, 0, 0, 0, SignalFound::None, SignalFound::None, false},
    // B's square is the larger periodic signal: the trigger and the time base follow it.
    {"a_1kHz_b_5kHz", "sine:1000:1", "square:5000:2", 1, 3, 4, 1, 5000, 0, SignalFound::Periodic,
     SignalFound::Periodic, false},
    {"clips_every_range", "sine:1000:40", "dc:0:0", 1, 6, 8, 0, 1000, 0, SignalFound::Periodic, SignalFound::None,
     true},
    {"sine_10Hz_2V", "sine:10:2", "dc:0:0", 1, 4, 8, 0, 10, 0, SignalFound::Periodic, SignalFound::None, false},
};

// Autoset ends within this long for signals of 50 Hz and faster.
inline constexpr double kAutosetSecondsLimit = 1.5;
inline constexpr int kTickMs = 40;

// Ticks the engine every 40 ms, as the programs do, until Autoset ends or `limit` ticks passed.
inline void run_autoset(Scope& scope, panel::Autoset& autoset, int limit = 600) {
    for (int i = 0; i < limit && autoset.running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
        scope.ReadTimerTimer();
        autoset.tick();
    }
}

} // namespace orv::sim::testing
