// SPDX-License-Identifier: MIT
// "measure FILE.dat [--model M]": the twelve measurement texts of a data file's frame, one a line,
// in selection-index order, read as the window reads the file after opening it. With an
// instrument: the statistics or a log (measure_live.cpp).
#include <cstdio>
#include <string>

#include "cli/command.h"
#include "cli/measure_live.h"
#include "cli/opened_dat_file.h"
#include "core/analysis/measurements.h"
#include "core/scope/tables.h"

namespace orv::cli {
namespace {

// The long help covers three forms: a data file, live statistics over N frames, and a CSV log.
constexpr const char* kUsage =
    "usage: orv5800-cli [--home DIR] measure FILE.dat [--model M]\n"
    "       orv5800-cli [--home DIR] measure (--simulate[=MODEL] | --device N) [settings] --stats --frames N\n"
    "                   [--items A:VPP,B:FREQ,...] [--timeout 10s]\n"
    "       orv5800-cli [--home DIR] measure (--simulate[=MODEL] | --device N) [settings] --log OUT.csv\n"
    "                   [--interval 0.2s] [--duration 10h] [--frames N] [--items ...] [--timeout T]\n"
    "  FILE.dat       the twelve measurement texts of a data file's frame, one a line\n"
    "  --stats        over N whole frames: a heading line, then per item\n"
    "                 ITEM current min max mean sigma n\n"
    "  --log OUT.csv  CSV: the items of every frame, or per --interval their mean, min and max,\n"
    "                 with ISO 8601 UTC times; until --duration, --frames N, SIGINT or SIGTERM\n"
    "  --items LIST   A: or B: with VAVG VRMS VMAX VMIN VPP FREQ PERIOD PWIDTH DUTY (default all)\n"
    "                 in V, Hz, s and DUTY in %, with the decimal point\n"
    "  --timeout T    no whole frame for T (10s with --stats): exit status 3\n"
    "  settings       as capture's: --timebase I --volts-a I --volts-b I --coupling-a dc|gnd|ac\n"
    "                 --coupling-b ... --position-a N --position-b N --trigger-source a|b\n"
    "                 --trigger-edge rising|falling|level --trigger-level N --trigger-percent P\n"
    "                 --mode auto|normal|single\n";

// Reads one data file and prints its measurement texts; only a path and an optional --model are
// accepted.
int measure_file(const GlobalOptions& options, Args args) {
    std::string path;
    int model = kDefaultDeviceModel;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--model") {
            if (i + 1 >= args.size() || !parse_model_code(args[++i], model))
                return usage_error("measure", "--model needs a model code 0..5");
        } else if (path.empty() && !a.starts_with("-")) {
            path = std::string(a);
        } else {
            return usage_error("measure", "unexpected argument " + std::string(a));
        }
    }
    if (path.empty()) return usage_error("measure", "needs FILE.dat");

    // As the window reads the file after opening it: the trailer in the settings with the probe
    // factors of the program folder's preferences.
    const auto opened = open_dat_file(options, path, model, "measure");
    // On failure no further message is printed here.
    if (!opened) return kExitFailure;
    const ScopeContext& ctx = opened->ctx;
    // The result holds one text for each measurement, filled by measure_frame.
    MeasureResult result;
    // Every loaded entry is measured, using the frame settings taken from the file rather than the
    // current view settings, together with the model and the counts per division.
    measure_frame(opened->samples, static_cast<uint32_t>(opened->samples.size()),
                  measure_frame_from(ctx.frame_settings, model, ctx.counts_per_div), result);
    // Each text is printed with its own length, because its view is not relied on to end with a
    // null character.
    for (const ReadoutText& t : result.texts) std::printf("%.*s\n", static_cast<int>(t.size()), t.view().data());
    return kExitOk;
}

// The live form, with an instrument or the simulator, is chosen by measure_live_requested; any
// other arguments are read as the data-file form.
int measure(const GlobalOptions& options, Args args) {
    return measure_live_requested(args) ? measure_live(options, args) : measure_file(options, args);
}

} // namespace

// Registered with the long help, so both the file form and the live forms are shown.
ORV_CLI_COMMAND("measure", "FILE.dat [--model M] | (--simulate | --device N) (--stats --frames N | --log OUT.csv)",
                "a data file's twelve measurement texts; an instrument's statistics or CSV log",
                measure, kUsage);

} // namespace orv::cli
