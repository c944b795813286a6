// SPDX-License-Identifier: MIT
#include "cli/opened_dat_file.h"

#include "core/files/dat_file.h"
#include "core/scope/setup_files.h"

namespace orv::cli {

// Only a Rejected status gets the data-file module's own message; every other non-Ok status gets
// the generic file-operation message.
int dat_file_error(const char* command, const std::string& path, files::DatStatus status) {
    if (status == files::DatStatus::Rejected)
        return file_error(command, path, files::kDatFileRejected);
    return file_error(command, path, "Can't perform file operations: Open, Read or Close.");
}

// The steps run in a fixed order: startup defaults, then the language file, then the setup files
// only if the language file loaded, then user preferences. The first failure reports its file and
// message, and the preferences are then not applied.
bool open_program_context(const GlobalOptions& options, int model, const char* command, ScopeContext& ctx) {
    ctx.program_folder = options.program_folder;
    ctx.device_model = model;
    apply_startup_defaults(ctx);
    SetupLoadResult setup = read_language_file(ctx);
    if (setup.ok()) setup = load_setup_files(ctx);
    if (!setup.ok()) {
        file_error(command, setup.file.string(), setup.message());
        return false;
    }
    apply_user_prefs(ctx);
    return true;
}

std::unique_ptr<OpenedDatFile> open_dat_file(const GlobalOptions& options, const std::string& path, int model,
                                             const char* command) {
    if (!input_file_ok(command, path)) return nullptr;
    auto opened = std::make_unique<OpenedDatFile>();
    ScopeContext& ctx = opened->ctx;
    if (!open_program_context(options, model, command, ctx)) return nullptr;

    // The buffer is filled with 256 before loading, so entries beyond what the file holds keep
    // that code rather than zero.
    opened->buffer.assign(files::kDatLoadBufferEntries, 256);
    const files::DatLoad load = files::read_dat_file(
        path, std::span<uint16_t, files::kDatLoadBufferEntries>(opened->buffer.data(), opened->buffer.size()));
    if (load.status != files::DatStatus::Ok) {
        dat_file_error(command, path, load.status);
        return nullptr;
    }
    // `samples` points into `buffer`. The object lives behind a unique_ptr, so passing the pointer
    // around keeps the view valid for as long as the OpenedDatFile exists.
    opened->samples = std::span<const uint16_t>(opened->buffer.data(), load.entries);
    // Both records take the trailer; the window is in Hold.
    for (Torv* s : {&ctx.current_settings, &ctx.frame_settings}) {
        s->time_base = load.settings.time_base;
        s->a_volt_div = load.settings.a_volt_div;
        s->b_volt_div = load.settings.b_volt_div;
        s->a_position = load.settings.a_position;
        s->b_position = load.settings.b_position;
        s->run_mode = RunMode::Hold;
        // Recomputed after the trailer's fields are copied in, so the derived fields follow the
        // file's scales and positions.
        refresh_derived(ctx, *s);
    }
    return opened;
}

} // namespace orv::cli
