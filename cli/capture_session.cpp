// SPDX-License-Identifier: MIT
#include "cli/capture_session.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/calibration/offset_table.h"
#include "core/logic/logic_rates.h"
#include "core/logic/trigger_byte.h"
#include "core/scope/setup_files.h"
#include "sim/options.h"
#include "sim/signal.h"
#include "sim/simulator_host.h"

namespace orv::cli {
namespace {

// Parses the whole of `text` as a number in lo..hi with std::from_chars; `out` is written only on
// success. For example "12x" fails because parsing stops at the 'x', and "5" with lo 0 and hi 3
// fails on range. The same template serves the int and the double options.
template <class T>
bool parse_number(std::string_view text, T& out, T lo, T hi) {
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Case-sensitive mapping from the option text to the coupling code; any other word gives -1, which
// the caller treats as an error.
int coupling_code(std::string_view v) {
    return v == "dc" ? kCouplingDC : v == "gnd" ? kCouplingGND : v == "ac" ? kCouplingAC : -1;
}

} // namespace

// Walks the arguments once, left to right, and returns the first error it meets. Each option that
// takes a value consumes the next argument, and the checks that span several options run only
// after the loop. A later repeat of an option overwrites the earlier one.
std::string parse_capture_options(Args args, CaptureOptions& o, bool needs_out) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // Takes the argument after the option and advances `i` past it, so the loop does not read
        // the value as an option; it fails when the option is the last argument.
        auto value = [&](std::string_view& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string_view v;
        // The optional is set only when the value parses and lies in lo..hi, so an unset optional
        // later means "not given".
        auto int_option = [&](std::optional<int>& target, int lo, int hi) {
            int n = 0;
            if (!value(v) || !parse_number(v, n, lo, hi)) return false;
            target = n;
            return true;
        };
        const std::string bad = std::string("bad value for ") + std::string(a);
        if (a == "--simulate" || a.starts_with("--simulate=")) {
            o.simulate = true;
            // "--simulate" is 10 characters long, so only the "--simulate=MODEL" form gets here.
            // "--simulate=" with nothing after it parses an empty string and is rejected, and
            // plain "--simulate" keeps the default model.
            if (a.size() > 10 && !parse_number(a.substr(11), o.model, 0, 5)) return "--simulate=MODEL needs 0..5";
        } else if (a == "--device") {
            // The device is parsed straight into the int whose default of -1 marks it as not
            // given, which the check after the loop relies on.
            if (!value(v) || !parse_number(v, o.device, 0, 3)) return "--device needs 0..3";
        } else if (a == "--timebase") {
            if (!int_option(o.time_base, 0, kTimeBases - 1)) return bad;
        } else if (a == "--volts-a") {
            if (!int_option(o.volts_a, 0, kVoltDivs - 1)) return bad;
        } else if (a == "--volts-b") {
            if (!int_option(o.volts_b, 0, kVoltDivs - 1)) return bad;
        } else if (a == "--coupling-a" || a == "--coupling-b") {
            if (!value(v) || coupling_code(v) < 0) return bad;
            (a == "--coupling-a" ? o.coupling_a : o.coupling_b) = coupling_code(v);
        } else if (a == "--position-a") {
            if (!int_option(o.position_a, -126, 126)) return bad;
        } else if (a == "--position-b") {
            if (!int_option(o.position_b, -126, 126)) return bad;
        } else if (a == "--trigger-source") {
            if (!value(v) || (v != "a" && v != "b")) return bad;
            o.trigger_source = v == "b" ? 1 : 0;
        } else if (a == "--trigger-edge") {
            if (!value(v)) return bad;
            if (v == "rising") o.trigger_edge = kTriggerEdgeRising;
            else if (v == "falling") o.trigger_edge = kTriggerEdgeFalling;
            else if (v == "level") o.trigger_edge = kTriggerEdgeLevel;
            else return bad;
        } else if (a == "--trigger-level") {
            if (!int_option(o.trigger_level, -126, 126)) return bad;
        } else if (a == "--trigger-percent") {
            double p = 0;
            if (!value(v) || !parse_number(v, p, 0.0, 100.0)) return bad;
            o.trigger_percent = p;
        } else if (a == "--mode") {
            if (!value(v)) return bad;
            if (v == "auto") o.mode = RunMode::Auto;
            else if (v == "normal") o.mode = RunMode::Normal;
            else if (v == "single") o.mode = RunMode::Single;
            else return bad;
        } else if (a == "--frames") {
            // Parsed in place; on a bad value the default of one frame stays, but the error is
            // returned anyway.
            if (!value(v) || !parse_number(v, o.frames, 1, 1000000)) return bad;
        } else if (a == "--timeout") {
            double t = 0;
            if (!value(v) || !parse_number(v, t, 0.0, 86400.0)) return bad;
            o.timeout_s = t;
        } else if (a == "--logic") {
            o.logic = true;
        } else if (a == "--rate") {
            if (!int_option(o.logic_rate, 0, kLogicRates - 1)) return "--rate needs 0..14";
        } else if (a == "--trigger-byte") {
            // Only validated here and kept as text; start_logic parses it again and dereferences
            // the result without checking, relying on this test.
            if (!value(v) || !parse_trigger_byte(v)) return "--trigger-byte needs eight of X, 1 and 0, bit 7 first";
            o.trigger_byte = std::string(v);
        } else if (a == "--sim-logic-a" || a == "--sim-logic-b") {
            std::string error;
            // The parser's own message is preferred; "bad value" is used when the value is missing
            // or the parser gives no message. start() later dereferences the parse of the kept
            // text, as it does for the signal and bus options.
            if (!value(v) || !sim::parse_logic(v, &error)) return error.empty() ? bad : error;
            (a == "--sim-logic-a" ? o.sim_logic_a : o.sim_logic_b) = std::string(v);
        } else if (a == "--sim-signal-a" || a == "--sim-signal-b") {
            std::string error;
            if (!value(v) || !sim::parse_signal(v, &error)) return error.empty() ? bad : error;
            (a == "--sim-signal-a" ? o.sim_signal_a : o.sim_signal_b) = std::string(v);
        } else if (a == "--sim-bus") {
            std::string error;
            if (!value(v) || !sim::parse_bus(v, &error)) return error.empty() ? bad : error;
            o.sim_bus = std::string(v);
        } else if (a == "--sim-glitch-every") {
            if (!value(v) || !parse_number(v, o.sim_glitch_every, 1, 1000000)) return "--sim-glitch-every needs 1..1000000";
        } else if (a == "--out") {
            // Any non-empty value is accepted, including "-", which the autoset command passes.
            if (!value(v) || v.empty()) return bad;
            o.out = std::string(v);
        } else {
            return "unknown argument " + std::string(a);
        }
    }
    // Exactly one source is required: the two sides are equal when both are given (true == true)
    // or when neither is (false == false).
    if (o.simulate == (o.device >= 0)) return "give either --simulate or --device N";
    if (needs_out && o.out.empty()) return "--out is required";
    if (!needs_out && !o.out.empty()) return "unknown argument --out";
    // The optionals test for presence, so "--rate 0" without --logic is still rejected.
    if (!o.logic && (o.logic_rate || o.trigger_byte)) return "--rate and --trigger-byte need --logic";
    // For the glitch option, 0 (the default) counts as not given.
    if ((o.sim_logic_a || o.sim_logic_b) && !o.simulate) return "--sim-logic-a/b need --simulate";
    if ((o.sim_signal_a || o.sim_signal_b || o.sim_bus || o.sim_glitch_every) && !o.simulate)
        return "--sim-signal-a/b, --sim-bus and --sim-glitch-every need --simulate";
    // Presence is what counts here too, so even "--trigger-level 0" or "--trigger-percent 50" is
    // refused with --logic.
    if (o.logic && (o.trigger_edge == kTriggerEdgeLevel || o.trigger_level || o.trigger_percent))
        return "--logic triggers on an edge or a trigger byte";
    // An empty string means success.
    return {};
}

CaptureSession::CaptureSession(const GlobalOptions& global, EngineHooks& hooks) {
    ctx_.program_folder = global.program_folder;
    apply_startup_defaults(ctx_);
    // The setup files are read only when the language file loads. A failure in either step falls
    // back to the nominal offset table.
    SetupLoadResult setup = read_language_file(ctx_);
    if (setup.ok()) setup = load_setup_files(ctx_);
    if (!setup.ok()) {
        // Without a program folder the tool still captures, with the nominal calibration.
        ctx_.offset_table = calibration::nominal_offset_table();
        // Recomputed after the table is replaced, so the scale follows the nominal calibration.
        recompute_scale(ctx_);
    }
    // The user preferences are applied on both paths, after the calibration is settled, and before
    // the engine is built on this context.
    apply_user_prefs(ctx_);
    scope_ = std::make_unique<Scope>(ctx_, orblink_library(), ui_, hooks);
}

CaptureSession::~CaptureSession() {
    // The engine before the simulator: it may still hold the device open.
    scope_.reset();
    // Reset explicitly here, while the other members are still alive; by declaration order the
    // host would otherwise be destroyed last.
    host_.reset();
}

// Takes the options by non-const reference because the simulator path sets o.device to 0. The
// analog settings are applied only after a successful connect; logic mode branches off to
// start_logic.
int CaptureSession::start(CaptureOptions& o, const char* verb) {
    if (o.simulate) {
        std::string error;
        sim::SimulatorOptions so;
        so.quiet = true;
        so.devices[0].instrument.model = o.model;
        so.devices[0].instrument.id = sim::default_id(0);
        // These dereferences rely on parse_capture_options having accepted the same text.
        if (o.sim_logic_a) so.devices[0].instrument.logic[0] = *sim::parse_logic(*o.sim_logic_a);
        if (o.sim_logic_b) so.devices[0].instrument.logic[1] = *sim::parse_logic(*o.sim_logic_b);
        auto& signal = so.devices[0].instrument.signal;
        if (o.sim_signal_a) signal[0] = *sim::parse_signal(*o.sim_signal_a);
        if (o.sim_signal_b) signal[1] = *sim::parse_signal(*o.sim_signal_b);
        // The bus runs after the single-channel options, so it overwrites both channels' logic
        // lines and analog signals.
        if (o.sim_bus) {
            const auto lines = *sim::parse_bus(*o.sim_bus);
            for (std::size_t ch = 0; ch < 2; ++ch) {
                so.devices[0].instrument.logic[ch] = lines[ch];
                signal[ch] = sim::pattern_signal(lines[ch]);
            }
        }
        // Applied to every analog signal, including 0 when --sim-glitch-every was not given.
        for (auto& s : signal) s.glitch_every = o.sim_glitch_every;
        host_ = sim::SimulatorHost::start(so, &error);
        if (!host_) return fail(verb, "cannot start the simulator: " + error);
        ::setenv("ORBLINK_DEVICE_DIR", host_->directory().c_str(), 1);
        // From here on the simulated instrument is handled as device 0.
        o.device = 0;
    }
    Scope& scope = *scope_;
    scope.set_home_device(o.device);
    scope.search().only_device(o.device);
    scope.start();
    if (!scope.connect(device_name(o.device)))
        return fail(verb, "no device " + std::string(device_name(o.device)));

    if (o.logic) return start_logic(o);

    // The capture's settings, then the trigger point at the centre of the view.
    Torv& cur = ctx_.current_settings;
    // Only the options given overwrite the settings loaded from the setup folder; the others keep
    // their loaded values.
    if (o.time_base) cur.time_base = static_cast<uint8_t>(*o.time_base);
    if (o.volts_a) cur.a_volt_div = static_cast<uint8_t>(*o.volts_a);
    if (o.volts_b) cur.b_volt_div = static_cast<uint8_t>(*o.volts_b);
    if (o.coupling_a) cur.a_coupling = *o.coupling_a;
    if (o.coupling_b) cur.b_coupling = *o.coupling_b;
    if (o.position_a) cur.a_position = static_cast<int16_t>(*o.position_a);
    if (o.position_b) cur.b_position = static_cast<int16_t>(*o.position_b);
    if (o.trigger_source) cur.trigger_source = static_cast<uint8_t>(*o.trigger_source);
    if (o.trigger_edge) cur.trigger_edge = static_cast<uint8_t>(*o.trigger_edge);
    if (o.trigger_level) cur.trigger_level = static_cast<int16_t>(*o.trigger_level);
    // Unlike the other settings, the trigger position is always set, to 50 % when not given.
    cur.trigger_x_percent = o.trigger_percent.value_or(50.0);
    cur.view_offset = scope.timebar_position();
    cur.run_mode = o.mode;
    cur.single_armed = 1;
    scope.first_frame_pending = false;
    // Derived values are refreshed after every edit above and before anything is sent.
    refresh_derived(ctx_, cur);
    // The trigger position is not sent if the settings fail, thanks to short-circuiting. A failure
    // leads to a reconnect, but start still returns kExitOk.
    if (!scope.send_settings() || !scope.send_trigger_position()) scope.reconnect();
    scope.clear_traces();
    return kExitOk;
}

int CaptureSession::start_logic(const CaptureOptions& o) {
    Scope& scope = *scope_;
    LogicSettings& l = ctx_.logic_settings;
    // The logic settings start from the defaults, not from the setup folder. A rising edge
    // therefore keeps the default trigger.
    l = default_logic_settings();
    if (o.trigger_source) l.trigger_source = static_cast<int16_t>(*o.trigger_source);
    if (o.trigger_edge == kTriggerEdgeFalling) {
        l.trigger_mode = kLogicTriggerNegativeEdge;
        l.trigger_value = kLogicNegativeEdgeValue;
    }
    // Handled after the edge, so a trigger byte replaces a falling-edge trigger.
    if (o.trigger_byte) {
        const TriggerPattern p = *parse_trigger_byte(*o.trigger_byte);
        l.trigger_mode = kLogicTriggerByte;
        l.trigger_mask = p.mask;
        l.trigger_value = p.value;
    }
    scope.first_frame_pending = false;
    // As the window enters logic mode with the knob at the capture's rate (models without the
    // knob keep theirs unless told), then a run key picks the mode, with the trigger in the middle
    // of the centred view.
    const auto rate = static_cast<int16_t>(o.logic_rate.value_or(0));
    // Rate 0 is still passed to enter_logic_mode when no rate is given, but the stored rate index
    // changes only when --rate was given.
    if (o.logic_rate) l.rate_index = rate;
    bool ok = scope.logic().enter_logic_mode(rate);
    // The run key is pressed only if entering logic mode succeeded; either failure leads to a
    // reconnect, yet kExitOk is returned.
    ok = ok && scope.logic().run_key(o.mode, 50.0);
    if (!ok) scope.reconnect();
    return kExitOk;
}

int CaptureSession::run(const CaptureOptions& o, const std::function<bool()>& finished, const char* verb,
                        const volatile int* stop) {
    using Clock = std::chrono::steady_clock;
    // The timeout defaults to 10 s. A timeout of 0 puts the deadline at now, so the loop fails on
    // its first pass unless `finished` is already true.
    const double timeout_s = o.timeout_s.value_or(10.0);
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout_s));
    auto next_tick = Clock::now();
    auto next_search = next_tick;
    Scope& scope = *scope_;
    // `finished` is called before every tick, and `stop` is read afresh each pass; a null `stop`
    // is never read.
    while (!finished() && !(stop && *stop)) {
        if (Clock::now() >= deadline) {
            scope.stop();
            return fail(verb, "timeout", kExitTimeout);
        }
        std::this_thread::sleep_until(next_tick);
        // Ticks follow a fixed 40 ms schedule from the start rather than from each wake-up. A late
        // tick makes the next sleep_until return at once, so missed ticks catch up.
        next_tick += std::chrono::milliseconds(40);
        scope.ReadTimerTimer();
        if (scope.search().running() && Clock::now() >= next_search) {
            scope.search().tick();
            // The device search, while it runs, is ticked at its own interval, measured from the
            // end of the last search tick.
            next_search = Clock::now() + std::chrono::milliseconds(kSearchIntervalMs);
        }
    }
    // The instrument is stopped on both exits: here, and before the timeout return above.
    scope.stop();
    return kExitOk;
}

} // namespace orv::cli
