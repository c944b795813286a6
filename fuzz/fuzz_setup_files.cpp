// SPDX-License-Identifier: MIT
// Arbitrary bytes as every setup file at once (each reader sees the same bytes, shorter or longer
// than its record), through the start-up load and the per-instrument calibration load: a load
// that succeeds leaves the values the arithmetic and the controls rely on in range. The seeds
// are the shipped .vit images.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "core/calibration/calibration_data.h"
#include "core/scope/scope_context.h"
#include "core/scope/setup_files.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCalName = "FUZZ";

const fs::path& folder() {
    static const fs::path root = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string tmpl = (base / "orv-fuzz-setup-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        fs::create_directories(fs::path(tmpl) / "setup");
        return fs::path(tmpl);
    }();
    return root;
}

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orv;
    const auto bytes = std::as_bytes(std::span<const uint8_t>(data, size));
    const ProgramFolder program(folder());
    for (std::string_view name : {kLanguageFile, kUserPrefsFile, kDefaultPrefsFile, kUserCalFile, kFactoryCalFile,
                                  kCalConstantFile, kFactoryConstantFile, kUserAdjustFile, kLogicPrefsFile})
        check(write_raw_file_atomic(program.setup_file(name), bytes));
    check(write_raw_file_atomic(program.setup_file(calibration::instrument_calibration_file(kCalName)), bytes));

    auto ctx = std::make_unique<ScopeContext>();
    ctx->program_folder = program;
    if (!read_language_file(*ctx).ok()) return 0;
    check(ctx->language == 0 || ctx->language == 1);
    if (!load_setup_files(*ctx).ok()) return 0;
    check(std::isfinite(ctx->cal_constant) && ctx->cal_constant > 0.0);
    check(std::isfinite(ctx->counts_per_div) && ctx->counts_per_div > 0.0);
    check(std::isfinite(ctx->volts_scale) && ctx->volts_scale > 0.0);
    check(ctx->user_prefs.measure_count >= 0 && ctx->user_prefs.measure_count <= 12);
    for (double f : ctx->user_prefs.cursor_fractions) check(f >= 0.0 && f <= 1.0);
    calibration::load_instrument_calibration(*ctx, kCalName);
    return 0;
}
