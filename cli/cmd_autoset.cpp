// SPDX-License-Identifier: MIT
// "autoset (--simulate[=MODEL] | --device N) [--timeout S]": Autoset as the window's AUTOSET key
// runs it, then what it chose: each channel's range and what it carries, the time base and the
// trigger.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/capture_session.h"
#include "cli/command.h"
#include "core/panel/autoset.h"
#include "core/panel/panel_controller.h"
#include "core/remote/engine_control.h"
#include "core/scope/tables.h"
#include "core/scope/value_text.h"

namespace orv::cli {
namespace {

constexpr const char* kVerb = "autoset";
constexpr const char* kUsage =
    "usage: orv5800-cli [--home DIR] autoset (--simulate[=MODEL] | --device N) [--timeout S]\n"
    "  Frames the inputs as the window's AUTOSET key does (ranges, time base, a rising-edge\n"
    "  trigger at the middle of the larger periodic signal, Auto) and prints what it chose.\n"
    "  --timeout S  give up after S seconds (default 10; slow signals take a few)\n";

// Picks the unit by magnitude and scales into it. For example, 1500 Hz is at least 1e3, so it is
// printed as 1.5 scaled into kHz.
std::string frequency_text(double hz) {
    if (hz >= 1e6) return format_fixed(hz * 1e-6, 3) + " MHz";
    if (hz >= 1e3) return format_fixed(hz * 1e-3, 3) + " kHz";
    return format_fixed(hz, 3) + " Hz";
}

// Prints one line per channel: its range per division, the kind of signal found, and the
// low-to-high span. A frequency is added only for a periodic signal with a positive frequency, and
// a note is added when the signal clipped at the largest range.
void print_channel(char name, const panel::AutosetChannel& c, double volts_per_div) {
    std::string line(1, name);
    line += ": " + format_volts_no_decimals(volts_per_div) + "/div, ";
    switch (c.found) {
    case panel::SignalFound::Periodic:
        line += "periodic";
        if (c.frequency_hz > 0) line += " " + frequency_text(c.frequency_hz);
        break;
    case panel::SignalFound::Dc: line += "dc level"; break;
    case panel::SignalFound::None: line += "no signal"; break;
    }
    line += ", " + format_volts(c.low_v) + " to " + format_volts(c.high_v);
    if (c.clipped) line += ", clipped at the largest range";
    std::printf("%s\n", line.c_str());
}

// Only the source and --timeout options are passed through. A --device or --timeout without a
// following value falls into the "unexpected argument" branch.
int autoset(const GlobalOptions& global, Args args) {
    // The device and the time-out are the capture commands' own options.
    std::vector<std::string_view> pass;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--simulate" || a.starts_with("--simulate=")) {
            pass.push_back(a);
        } else if ((a == "--device" || a == "--timeout") && i + 1 < args.size()) {
            pass.push_back(a);
            pass.push_back(args[++i]);
        } else {
            return usage_error(kVerb, "unexpected argument " + std::string(a));
        }
    }
    // parse_capture_options is called with needs_out left true, so an --out value has to be
    // supplied.
    pass.push_back("--out");
    pass.push_back("-"); // the capture options require one; nothing is written to it
    CaptureOptions o;
    if (const std::string error = parse_capture_options(Args(pass.data(), pass.size()), o); !error.empty())
        return usage_error(kVerb, error);

    EngineHooks hooks;
    CaptureSession session(global, hooks);
    if (const int rc = session.start(o, kVerb); rc != kExitOk) return rc;
    Scope& scope = session.scope();
    panel::PanelController panel(scope);
    panel::Autoset autoset(scope, panel);
    // Once the instrument has said what it is (the time bases its knob offers); then one engine
    // tick after another, Autoset after each.
    bool started = false;
    // `finished` has three phases. Until the instrument's info arrives, it returns false so the
    // engine keeps ticking. On the first call after that, it starts Autoset, and a refused start
    // ends the run at once. After that, each engine tick is followed by one Autoset tick until
    // Autoset stops running.
    const int rc = session.run(o, [&] {
        if (started) {
            autoset.tick();
            return !autoset.running();
        }
        if (!scope.info_received) return false;
        started = true;
        return !autoset.start(remote::EngineControl::kHeadlessViewWidth);
    }, kVerb);
    if (rc != kExitOk) return rc;
    // A refused start also leaves run() returning kExitOk, so it is the state, not the return
    // code, that tells the outcomes apart.
    switch (autoset.state()) {
    case panel::AutosetState::Done: break;
    case panel::AutosetState::Failed: return fail(kVerb, "the instrument stopped delivering frames");
    default: return fail(kVerb, "Autoset could not run (the instrument is not running)");
    }

    // The volts per division are read from the settings Autoset left in the context; the rest
    // comes from its result.
    const Torv& s = session.context().current_settings;
    const panel::AutosetResult& r = autoset.result();
    print_channel('A', r.channels[0], s.a_volts_per_div);
    print_channel('B', r.channels[1], s.b_volts_per_div);
    std::printf("time base: %s\n", std::string(time_base_label(r.time_base)).c_str());
    // The edge and the mode are printed as fixed text; only the source and the level come from the
    // result.
    std::printf("trigger: %c, rising, %s, Auto\n", r.trigger_source == 1 ? 'B' : 'A',
                format_volts(r.trigger_level_v).c_str());
    return kExitOk;
}

} // namespace

ORV_CLI_COMMAND("autoset", "(--simulate[=MODEL] | --device N) [--timeout S]",
                "frame the inputs as the AUTOSET key does and print the ranges, time base and trigger", autoset,
                kUsage);

} // namespace orv::cli
