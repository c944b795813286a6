// SPDX-License-Identifier: MIT
// What "capture" and "record" share: their options, and the engine run on its own 40 ms timer
// against the simulator or a device with the capture's settings applied.
#pragma once

#include "sim/simulator_host.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cli/command.h"
#include "core/scope/acquisition.h"
#include "core/scope/null_ports.h"

namespace orv::sim {
class SimulatorHost;
}

namespace orv::cli {

struct CaptureOptions {
    bool simulate = false;
    int model = sim::kSimulatedModel;
    int device = -1;
    std::optional<int> time_base, volts_a, volts_b, coupling_a, coupling_b, position_a, position_b;
    std::optional<int> trigger_source, trigger_edge, trigger_level;
    std::optional<double> trigger_percent;
    RunMode mode = RunMode::Auto;
    int frames = 1;
    std::optional<double> timeout_s;
    std::string out;
    // Logic analyser: --logic, --rate I, --trigger-byte PATTERN; the simulator's logic inputs.
    bool logic = false;
    std::optional<int> logic_rate;
    std::optional<std::string> trigger_byte;
    std::optional<std::string> sim_logic_a, sim_logic_b;
    // The simulator's analog inputs (--sim-signal-a/b SIGNAL, --sim-glitch-every N) and a bus on
    // both (--sim-bus BUS).
    std::optional<std::string> sim_signal_a, sim_signal_b, sim_bus;
    int sim_glitch_every = 0;
};

// The options after the verb. Returns an empty string on success, else the message. Without
// `needs_out` the command writes no file of --out (and takes none).
std::string parse_capture_options(Args args, CaptureOptions& o, bool needs_out = true);

// One program's engine for a command: the simulator when asked, the settings from the setup
// folder, and the engine itself with the command's hooks.
class CaptureSession {
public:
    CaptureSession(const GlobalOptions& global, EngineHooks& hooks);
    ~CaptureSession();

    // Starts the simulator when asked, connects and applies the options. kExitOk or the exit
    // code, with the message printed under `verb`.
    int start(CaptureOptions& o, const char* verb);
    // Ticks every 40 ms until `finished` (asked after every tick) returns true, `stop` is set or
    // the time-out passes (kExitTimeout). The instrument is stopped at the end.
    int run(const CaptureOptions& o, const std::function<bool()>& finished, const char* verb,
            const volatile int* stop = nullptr);

    Scope& scope() { return *scope_; }
    ScopeContext& context() { return ctx_; }

private:
    int start_logic(const CaptureOptions& o);

    std::unique_ptr<sim::SimulatorHost> host_;
    ScopeContext ctx_;
    NullUiPort ui_;
    std::unique_ptr<Scope> scope_;
};

} // namespace orv::cli
