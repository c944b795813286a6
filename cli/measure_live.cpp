// SPDX-License-Identifier: MIT
#include "cli/measure_live.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/capture_session.h"
#include "core/files/measurement_log.h"
#include "core/panel/panel_controller.h"
#include "core/panel/statistics_feeder.h"

namespace orv::cli {
namespace {

constexpr const char* kVerb = "measure";

// Set by on_signal and handed to session.run by address. sig_atomic_t and volatile make the write
// from the handler well defined.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

struct LiveOptions {
    bool stats = false;
    std::string log;
    double interval_s = 0.0;
    std::optional<double> duration_s;
    std::optional<double> timeout_s;
    bool frames_given = false;
    std::vector<int> items;
};

// A positive number, then an optional unit: "0.2" and "0.2s" give 0.2, "500ms" gives 0.5, "10min"
// gives 600, and "10h" gives 36000. Zero, negatives and NaN fail the `!(v > 0.0)` test, and any
// other suffix is rejected.
std::optional<double> parse_seconds(std::string_view text) {
    double v = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || !(v > 0.0)) return std::nullopt;
    const std::string_view unit = text.substr(static_cast<std::size_t>(end - text.data()));
    if (unit.empty() || unit == "s") return v;
    if (unit == "ms") return v / 1000.0;
    if (unit == "min") return v * 60.0;
    if (unit == "h") return v * 3600.0;
    return std::nullopt;
}

// Splits on commas and passes each piece to parse_stat_item. One bad piece rejects the whole list.
// An empty piece, as in "A:VPP,,B:FREQ", is judged by parse_stat_item like any other, and repeated
// items are kept.
std::optional<std::vector<int>> parse_items(std::string_view list) {
    std::vector<int> items;
    while (true) {
        const std::size_t comma = list.find(',');
        const auto item = parse_stat_item(list.substr(0, comma));
        if (!item) return std::nullopt;
        items.push_back(*item);
        if (comma == std::string_view::npos) return items;
        list.remove_prefix(comma + 1);
    }
}

// The figures as `--stats` prints them: the decimal point, "nan" where there is none.
void append_figure(std::string& out, double v) {
    // The leading space separates this figure from the previous column.
    out += ' ';
    if (has_value(v)) files::append_log_number(out, v);
    else out += "nan";
}

} // namespace

bool measure_live_requested(Args args) {
    return std::any_of(args.begin(), args.end(), [](std::string_view a) {
        return a == "--simulate" || a.starts_with("--simulate=") || a == "--device" || a == "--stats" || a == "--log";
    });
}

int measure_live(const GlobalOptions& global, Args args) {
    LiveOptions l;
    std::vector<std::string_view> capture_args;
    // Options that belong only to the live form are consumed here; everything else, including
    // `--frames` and its value, is collected for parse_capture_options.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--stats") {
            l.stats = true;
        } else if (a == "--log") {
            if (!has_value || args[i + 1].empty()) return usage_error(kVerb, "--log needs OUT.csv");
            l.log = std::string(args[++i]);
        } else if (a == "--interval" || a == "--duration" || a == "--timeout") {
            // The value is consumed only when one exists. A missing value and an unparsable one
            // give the same usage error.
            const auto s = has_value ? parse_seconds(args[++i]) : std::nullopt;
            if (!s) return usage_error(kVerb, std::string(a) + " needs a time such as 0.2s, 500ms, 10min or 10h");
            if (a == "--interval") l.interval_s = *s;
            else (a == "--duration" ? l.duration_s : l.timeout_s) = *s;
        } else if (a == "--items") {
            const auto items = has_value ? parse_items(args[++i]) : std::nullopt;
            if (!items) return usage_error(kVerb, "--items needs a list such as A:VPP,B:FREQ");
            l.items = *items;
        } else {
            l.frames_given = l.frames_given || a == "--frames";
            capture_args.push_back(a);
        }
    }
    CaptureOptions o;
    if (const std::string error = parse_capture_options(capture_args, o, false); !error.empty())
        return usage_error(kVerb, error);
    if (o.logic) return usage_error(kVerb, "the statistics are of the oscilloscope's channels: no --logic");
    // Exactly one of the two modes is required: both given, or neither, fails.
    if (l.stats == !l.log.empty()) return usage_error(kVerb, "give either --stats or --log OUT.csv");
    if (l.stats && !l.frames_given) return usage_error(kVerb, "--stats needs --frames N");
    if (l.stats && (l.interval_s > 0.0 || l.duration_s))
        return usage_error(kVerb, "--interval and --duration are for --log");
    // Without `--items`, every statistic item is reported, in index order.
    if (l.items.empty())
        for (int item = 0; item < kStatItems; ++item) l.items.push_back(item);

    EngineHooks hooks;
    CaptureSession session(global, hooks);
    // A nonzero code from start is already the command's exit status, so it is returned as is.
    if (const int code = session.start(o, kVerb); code != kExitOk) return code;
    Scope& scope = session.scope();
    const ScopeContext& ctx = session.context();
    panel::PanelController panel(scope);
    panel::StatisticsFeeder feeder(scope, panel);

    // The log's times: the wall clock at the start plus the steady clock since, so they never
    // step back when the system clock is set.
    using Steady = std::chrono::steady_clock;
    const auto wall_start = files::LogClock::now();
    const auto steady_start = Steady::now();
    const auto wall_now = [&] {
        return wall_start + std::chrono::duration_cast<files::LogClock::duration>(Steady::now() - steady_start);
    };
    files::MeasurementLog log;
    if (!l.log.empty()) {
        const std::string settings = files::describe_settings(ctx.current_settings, ctx.user_prefs);
        if (!log.open(l.log, l.items, l.interval_s, wall_start, settings)) {
            // The session has started the instrument, so it is stopped before the early return.
            scope.stop();
            return file_error(kVerb, l.log, "cannot be written (" + log.error() + ")");
        }
        // Each time the feeder resets the statistics, a settings-change line with the new settings
        // goes into the log. The lambda holds `log` and `ctx` by reference, and both outlive
        // session.run.
        feeder.on_reset = [&](panel::Change groups, int channel) {
            log.settings_changed(wall_now(), panel::reset_cause(groups, channel),
                                 files::describe_settings(ctx.current_settings, ctx.user_prefs));
        };
    }

    // --stats waits at most --timeout (10 s) for each frame; a log waits as long as it runs
    // unless told.
    const auto to_steady = [](double s) {
        return std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(s));
    };
    // `--stats` always has a per-frame timeout, `--timeout` or 10 s by default. A log has one only
    // when `--timeout` is given.
    const std::optional<Steady::duration> frame_timeout =
        l.timeout_s || l.stats ? std::optional(to_steady(l.timeout_s.value_or(10.0))) : std::nullopt;
    uint64_t counted = 0;
    bool timed_out = false;
    bool write_failed = false;
    auto last_frame = steady_start;
    StatValues values{};
    // session.run calls this to ask whether to stop. A fed frame is counted and written to the
    // log. With no frame, the gap since the last frame (or since the start) is checked against the
    // timeout. The run ends on a timeout, a failed write, the `--frames` count being reached, or
    // `--duration` elapsing.
    const auto finished = [&] {
        const auto now = Steady::now();
        if (feeder.feed_display()) {
            ++counted;
            last_frame = now;
            if (log.is_open()) {
                const MeasurementStatistics& stats = feeder.statistics();
                for (int item = 0; item < kStatItems; ++item)
                    values[static_cast<std::size_t>(item)] = stats.item(item).current();
                write_failed = !log.add_frame(wall_now(), values);
            }
        } else if (frame_timeout && now - last_frame > *frame_timeout) {
            timed_out = true;
        }
        return timed_out || write_failed || (l.frames_given && counted >= static_cast<uint64_t>(o.frames)) ||
               (l.duration_s && now - steady_start >= to_steady(*l.duration_s));
    };
    o.timeout_s = 1e9; // the checks above end the run
    // Cleared before the run, so a signal from an earlier run cannot end this one at once.
    g_stop = 0;
    // Handlers are installed only for a log, so Ctrl-C or SIGTERM sets g_stop and the run returns
    // normally, and the log is still closed below. With `--stats` the default handling stays.
    if (log.is_open()) {
        std::signal(SIGINT, on_signal);
        std::signal(SIGTERM, on_signal);
    }
    const int code = session.run(o, finished, kVerb, &g_stop);
    // Default handling is restored whether or not handlers were installed.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (code != kExitOk) return code;
    // close is attempted even after a failed write, and either failure reports the same file
    // error.
    if (log.is_open() && (!log.close() || write_failed))
        return file_error(kVerb, l.log, "write failed (" + log.error() + ")");
    // Checked after the log is closed, so a log that timed out is still finished before the
    // timeout is reported.
    if (timed_out) return fail(kVerb, "timeout: no whole frame from the instrument", kExitTimeout);
    if (!l.stats) return kExitOk;

    // One row per chosen item. For example, a row reads "A:VPP 1.2 1.1 1.3 1.2 0.05 10", with
    // "nan" for any figure that has no value.
    std::string out = "item current min max mean sigma n\n";
    const MeasurementStatistics& stats = feeder.statistics();
    for (const int item : l.items) {
        const RunningStatistics& s = stats.item(item);
        out += stat_item_name(item);
        for (const double v : {s.current(), s.min(), s.max(), s.mean(), s.sigma()}) append_figure(out, v);
        out += ' ' + std::to_string(s.count()) + '\n';
    }
    std::fputs(out.c_str(), stdout);
    return kExitOk;
}

} // namespace orv::cli
