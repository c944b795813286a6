// SPDX-License-Identifier: MIT
// "measure FILE.dat [--model M]": the twelve measurement texts of a data file's frame, one a line,
// in selection-index order, read as the window reads the file after opening it.
#include <cstdio>
#include <string>

#include "cli/command.h"
#include "cli/opened_dat_file.h"
#include "core/analysis/measurements.h"
#include "core/scope/tables.h"

namespace orv::cli {
namespace {

int measure(const GlobalOptions& options, Args args) {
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
    if (!opened) return kExitFailure;
    const ScopeContext& ctx = opened->ctx;
    MeasureResult result;
    measure_frame(opened->samples, static_cast<uint32_t>(opened->samples.size()),
                  measure_frame_from(ctx.frame_settings, model, ctx.counts_per_div), result);
    for (const ReadoutText& t : result.texts) std::printf("%.*s\n", static_cast<int>(t.size()), t.view().data());
    return kExitOk;
}

} // namespace

ORV_CLI_COMMAND("measure", "FILE.dat [--model M]", "the twelve measurement texts of a data file's frame", measure);

} // namespace orv::cli
