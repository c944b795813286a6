// SPDX-License-Identifier: MIT
// A data file opened as the window opens it: the program folder's setup files and preferences
// loaded, the file's frame in a load buffer and its trailer in both settings records (derived
// fields with the preferences' probe factors), the run mode Hold.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/command.h"
#include "core/files/dat_file.h"
#include "core/scope/scope_context.h"

namespace orv::cli {

struct OpenedDatFile {
    ScopeContext ctx;
    std::vector<uint16_t> buffer; // the load buffer; `samples` views its first entries
    std::span<const uint16_t> samples;
};

// Reports why a data file could not be read under `command`; returns kExitFailure.
int dat_file_error(const char* command, const std::string& path, files::DatStatus status);

// The program folder's setup files and preferences loaded into `ctx` as the window starts. False
// after printing the reason to stderr.
bool open_program_context(const GlobalOptions& options, int model, const char* command, ScopeContext& ctx);

// nullptr after printing the reason to stderr (prefixed with "orv5800-cli `command`").
std::unique_ptr<OpenedDatFile> open_dat_file(const GlobalOptions& options, const std::string& path, int model,
                                             const char* command);

} // namespace orv::cli
