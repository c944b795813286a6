// SPDX-License-Identifier: MIT
// "calibrate (--simulate | --device N) [--save]": the automatic offset calibration without the
// windows, through the same procedure the "&Auto Calibrate" command drives. The engine ticks as
// soon as a frame may be there rather than every 40 ms; the sweep is paced by the instrument.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "cli/capture_session.h"
#include "cli/command.h"
#include "core/calibration/auto_calibration.h"
#include "core/calibration/calibration_analysis.h"
#include "core/scope/acquisition.h"

namespace orv::cli {
namespace {

constexpr const char* kVerb = "calibrate";
// Pause between engine ticks in the wait loops below. It is kept short so that a frame which has
// arrived is handled almost at once, and the instrument sets the pace of the sweep.
constexpr auto kFastTick = std::chrono::milliseconds(2);
// Time limits in seconds, checked against seconds(). Identification has 5 s. The sweep has 600 s,
// after which the procedure is aborted.
constexpr double kIdentifyTimeoutS = 5.0;
constexpr double kSweepTimeoutS = 600.0;
// The countdown is printed when the remaining count is a multiple of this. For example, 300 and
// 200 are printed and 350 is not. The count is also printed at 2 and at the starting value.
constexpr int kProgressEvery = 100;

// Observer that only records the outcome. The wait loop polls done and failed_ after each tick,
// and the error path prints device_text when it is not empty.
class Printer final : public calibration::CalibrationObserver {
public:
    bool done = false;
    bool failed_ = false;
    std::string device_text;
    void progress(int remaining) override {
        if (remaining % kProgressEvery == 0 || remaining == 2 || remaining == calibration::kProgressStart)
            std::printf("About Remained %d Cycles\n", remaining);
    }
    void failed(std::string_view text) override {
        failed_ = true;
        device_text = std::string(text);
    }
    void completed() override { done = true; }
};

// Seconds on the monotonic clock. Only differences between two readings mean anything, so it
// serves only for deadlines.
double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The order matters: parse the options, start the session, wait until the instrument identifies
// itself, then start, prepare and begin the procedure. After that it ticks until the observer
// reports an end, then finishes and prints the statistics.
int calibrate(const GlobalOptions& global, Args args) {
    CaptureOptions o;
    bool save = false;
    std::vector<std::string_view> rest;
    // --save is taken out here because the capture option parser would not know it. Everything
    // else goes to that parser.
    for (std::string_view a : args) {
        if (a == "--save") save = true;
        else rest.push_back(a);
    }
    rest.push_back("--out");
    rest.push_back("-"); // the capture options require one; nothing is written to it
    if (const std::string error = parse_capture_options(Args(rest.data(), rest.size()), o); !error.empty()) {
        return usage_error(kVerb, error);
    }

    // The hooks are handed to the session before the procedure exists, because the procedure needs
    // the session's scope. The pointer is filled in once the procedure is built.
    calibration::CalibrationHooks hooks;
    CaptureSession session(global, hooks);
    if (const int rc = session.start(o, kVerb); rc != kExitOk) return rc;
    Scope& scope = session.scope();
    Printer printer;
    calibration::AutoCalibration procedure(scope, printer);
    hooks.procedure = &procedure;

    // Checks the condition before every tick and gives up once the deadline has passed. Each pass
    // sleeps, runs the engine's timer handler by hand, then gives the procedure's watchdog the
    // current time.
    const auto tick_until = [&](auto done, double limit_s) {
        const double end = seconds() + limit_s;
        while (!done()) {
            if (seconds() > end) return false;
            std::this_thread::sleep_for(kFastTick);
            scope.ReadTimerTimer();
            procedure.watchdog(seconds());
        }
        return true;
    };
    if (!tick_until([&] { return scope.info_received; }, kIdentifyTimeoutS)) {
        scope.stop();
        return fail(kVerb, "the instrument did not identify itself", kExitTimeout);
    }
    std::printf("%s\n", scope.cal_name().c_str());

    // The device's own failure text, if any, is printed before the general calibration error. The
    // scope is stopped before the failure code is returned.
    const auto error = [&] {
        if (!printer.device_text.empty()) fail(kVerb, printer.device_text);
        scope.stop();
        return fail(kVerb, calibration::kCalibrationErrorMessage);
    };
    // When the procedure did not start, prepare and begin are never called, so only the scope
    // needs stopping.
    if (procedure.start() != calibration::AutoCalibration::StartResult::Started) {
        scope.stop();
        return fail(kVerb, "the instrument is not running");
    }
    // begin runs only if prepare succeeded. Either one failing takes the common error path.
    if (!procedure.prepare() || !procedure.begin()) return error();
    // On timeout the procedure is aborted before the scope stops, so it is left in an ended state.
    if (!tick_until([&] { return printer.done || printer.failed_; }, kSweepTimeoutS)) {
        procedure.abort();
        scope.stop();
        return fail(kVerb, "timeout", kExitTimeout);
    }
    if (printer.failed_) return error();

    // The flag is raised only for the duration of finish. It is cleared again whatever finish
    // returns.
    hooks.completion_showing = true;
    const bool written = procedure.finish(save);
    hooks.completion_showing = false;
    // The statistics of the table in use: the new one after --save, else the previous one.
    const calibration::StatisticsLines lines =
        calibration::statistics_lines(calibration::analyse_offsets(session.context().offset_table));
    std::printf("%s\n%s\n%s\n%s\n%s\n", lines.x.c_str(), lines.d1.c_str(), lines.d2.c_str(), lines.px.c_str(),
                lines.zx.c_str());
    scope.stop();
    // A failed write is reported only after the statistics are printed and the scope is stopped.
    if (!written) return fail(kVerb, "Can't perform file operations: Create, Write or Close.");
    std::printf(save ? "saved %s.vit, ucal.vit and cali_const.vit\n" : "discarded (run with --save to write)\n",
                scope.cal_name().c_str());
    return kExitOk;
}

} // namespace

ORV_CLI_COMMAND("calibrate", "(--simulate[=MODEL] | --device N) [--save]",
                "auto-calibrate the offsets (probes removed); --save writes the calibration files", calibrate);

} // namespace orv::cli
